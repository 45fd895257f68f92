// What the window's antialiasing costs: the program's creation parameters with each level of
// antialiasing, the samples the window really got (GL_SAMPLES), the time to create the device and
// the mean frame of a lit, shadowed grid of 2,500 cubes over a floor, with a 1024 x 700 window.
// Needs a display (tests/with_xvfb.sh on a headless machine).
#include <GL/gl.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdio>

#include "meshes/shadow_volume.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void measure(int antialias) {
  irr::SIrrlichtCreationParameters p;
  p.DriverType = irr::video::EDT_OPENGL;
  p.WindowSize = irr::core::dimension2du(1024, 700);
  p.Bits = 16;
  p.ZBufferBits = 24;
  p.Stencilbuffer = true;
  p.AntiAlias = static_cast<irr::u8>(antialias);
  p.Doublebuffer = true;
  p.LoggingLevel = irr::ELL_ERROR;
  const auto t0 = Clock::now();
  irr::IrrlichtDevice* device = irr::createDeviceEx(p);
  const double createMs = msSince(t0);
  if (!device) {
    std::printf("antialias %d: no device\n", antialias);
    return;
  }
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  irr::scene::ISceneManager* smgr = device->getSceneManager();
  irr::video::IVideoDriver* driver = device->getVideoDriver();
  smgr->addCameraSceneNode(nullptr, irr::core::vector3df(0, 40, -90), irr::core::vector3df(0, 0, 0));
  irr::scene::ILightSceneNode* light =
      smgr->addLightSceneNode(nullptr, irr::core::vector3df(-300, 500, -300), irr::video::SColorf(1, 1, 1), 10000);
  light->enableCastShadow(true);
  irr::scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh(irr::core::vector3df(1, 1, 1));
  irr::scene::IMesh* floor = smgr->getGeometryCreator()->createPlaneMesh(irr::core::dimension2df(4, 4),
                                                                        irr::core::dimension2du(50, 50));
  smgr->addMeshSceneNode(floor);
  for (int i = 0; i < 2500; ++i) {
    irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(
        cube, nullptr, -1, irr::core::vector3df(float(i % 50) * 4 - 100, 0.5f, float(i / 50) * 4 - 100),
        irr::core::vector3df(0, float(i % 7) * 13, 0));
    topo::addShadowVolume(node, 1000.0f);
  }
  cube->drop();
  floor->drop();
  auto frame = [&] {
    device->run();
    driver->beginScene(true, true, irr::video::SColor(0xFFC0C0FF));
    smgr->drawAll();
    driver->endScene();
  };
  frame();
  const int frames = 10;
  const auto t1 = Clock::now();
  for (int i = 0; i < frames; ++i) frame();
  std::printf("antialias asked %d: got %d samples; device %.0f ms; frame %.1f ms (mean of %d)\n", antialias,
              samples, createMs, msSince(t1) / frames, frames);
  device->closeDevice();
  device->run();
  device->drop();
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Twice, in opposite orders, so that a slower moment of a shared machine shows as a spread.
  for (int antialias : {0, 2, 4, 8}) measure(antialias);
  for (int antialias : {8, 4, 2, 0}) measure(antialias);
  return 0;
}
