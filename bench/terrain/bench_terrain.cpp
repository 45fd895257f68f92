// Elevation figures on the NULL driver: 200 elevations of the three kinds and up to 15 floors
// (a fifth with their own picture), the time to build their nodes, the CPU time of a frame
// with them (the camera still and circling, the shadows' light moving with it), rebuilding one
// elevation after an edit, and a floor change that rebuilds the elevations continuing the
// floor's texture. Prints figures only; nothing here passes or fails.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "history/change_terrain.h"
#include "model/graphics_context.h"
#include "model/object_ids.h"
#include "scene/terrain.h"
#include "terrain/elevation_geometry.h"
#include "terrain/elevation_ops.h"
#include "terrain/terrain_nodes.h"

using namespace topo;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
double cpuMs(std::clock_t a, std::clock_t b) { return 1000.0 * double(b - a) / CLOCKS_PER_SEC; }

void frames(GraphicsContext& g, int count, bool orbit, const char* what) {
  const irr::core::vector3df start = g.camera->getPosition();
  const std::clock_t c0 = std::clock();
  const auto t = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (orbit) {
      irr::core::vector3df p = start;
      p.rotateXZBy(double(i + 1));
      g.camera->setPosition(p);
    }
    g.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
    g.sceneManager->drawAll();
    g.driver->endScene();
  }
  std::printf("one frame %s: %.2f ms CPU, %.2f ms wall (mean of %d)\n", what, cpuMs(c0, std::clock()) / count,
              msSince(t) / count, count);
  g.camera->setPosition(start);
}

}  // namespace

int main() {
  irr::SIrrlichtCreationParameters p;
  p.DriverType = irr::video::EDT_NULL;
  p.WindowSize = irr::core::dimension2du(1280, 800);
  p.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(p);
  GraphicsContext g;
  g.device = device;
  g.driver = device->getVideoDriver();
  g.sceneManager = device->getSceneManager();
  for (int i = 0; i < 4; ++i)
    g.floorTextures[i] = g.driver->addTexture(irr::core::dimension2du(256, 256), ("floor" + std::to_string(i)).c_str());
  g.elevationTexture = g.driver->addTexture(irr::core::dimension2du(64, 64), "elevation");
  g.camera = g.sceneManager->addCameraSceneNode(nullptr, irr::core::vector3df(0, 20, -40), irr::core::vector3df(0, 0, 0), 10);
  irr::scene::ILightSceneNode* light = g.sceneManager->addLightSceneNode(nullptr, irr::core::vector3df(10, 40, -10));
  light->enableCastShadow(true);

  Diagram d;
  setTerrain(d, &g, 0, 1, TerrainNodeId, 50, 50, 50, 50, 5, 0);
  ImageData picture;
  picture.width = picture.height = 64;
  picture.format = irr::video::ECF_A8R8G8B8;
  picture.pixels.assign(64 * 64 * 4, 0x80);
  int vertices = 0;
  for (int32_t s = 0; s < 200; ++s) {
    Elevation e = makeElevation(static_cast<int32_t>(ElevationIdBase + s), 0.1f * (s % 3), 0, -45.0f + 6.5f * (s % 15),
                                -45.0f + 6.5f * (s / 15), 4, 3, 1);
    e.kind = s % 3;
    e.floors = 1 + s % 15;
    e.textureType = s % 5;
    if (e.usesCustomTexture()) {
      e.hasCustomTexture = true;
      e.customTextureName = "picture.png";
      e.customImage = picture;
      e.customImage.pixels[0] = static_cast<uint8_t>(s);  // each its own picture
    }
    putElevation(d, s, e);
    irr::scene::SMeshBuffer* a = makeElevationSides(e);
    vertices += static_cast<int>(a->getVertexCount()) + 4 * (e.kind == ElevationTerrain ? 1 : e.floors);
    a->drop();
  }

  TerrainNodes nodes(g);
  std::clock_t c0 = std::clock();
  auto t = Clock::now();
  nodes.buildAll(d);
  std::printf("driver: NULL\n");
  std::printf("elevations: 200 (COLUMN, BUILDING, TERRAIN in turn, 1 to 15 floors), %d vertices\n", vertices);
  std::printf("build their nodes: %.1f ms wall, %.1f ms CPU\n", msSince(t), cpuMs(c0, std::clock()));

  device->run();
  frames(g, 20, false, "with 200 elevations, the camera still");
  frames(g, 20, true, "with 200 elevations, the camera circling");
  light->setPosition(irr::core::vector3df(-10, 40, 10));
  frames(g, 20, false, "after the light moved");

  // One edit: the tallest building (14 floors) rebuilt, as an undo or a drag does.
  Elevation* tall = elevationAt(d, 13);
  c0 = std::clock();
  t = Clock::now();
  const int edits = 50;
  for (int i = 0; i < edits; ++i) {
    tall->centreX += 0.01f;
    nodes.elevationChanged(d, 13);
  }
  std::printf("rebuild one BUILDING of %d floors: %.3f ms wall, %.3f ms CPU (mean of %d)\n", tall->floors,
              msSince(t) / edits, cpuMs(c0, std::clock()) / edits, edits);
  // One with its own picture: the picture stays the same, so its texture is kept.
  c0 = std::clock();
  t = Clock::now();
  for (int i = 0; i < edits; ++i) nodes.elevationChanged(d, 3);
  std::printf("rebuild one elevation with its own picture: %.3f ms wall, %.3f ms CPU (mean of %d)\n",
              msSince(t) / edits, cpuMs(c0, std::clock()) / edits, edits);

  // A floor change: the floor and the elevations that continue its texture are built again.
  FloorSettings f = d.floor;
  c0 = std::clock();
  t = Clock::now();
  setTerrain(d, &g, TerrainPiramid, 3, TerrainNodeId, f.sx, f.sy, f.tx, f.ty, f.height, 1);
  nodes.elevationsFollowFloor(d);
  std::printf("floor change with 40 elevations continuing its texture: %.1f ms wall, %.1f ms CPU\n", msSince(t),
              cpuMs(c0, std::clock()));
  device->drop();
  return 0;
}
