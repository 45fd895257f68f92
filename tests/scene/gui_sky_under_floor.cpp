// The sky dome left out where the floor covers the whole view, drawn by OpenGL in the program's
// kind of window (8x antialiasing, stencil) under a private X server: in every view the check
// calls covered, the frame without the sky is the frame with it, pixel for pixel, even when the
// frame before ended in 3D (an AutoView frame draws no interface); in the others the sky shows,
// so leaving it out there would be seen.
#include <gtest/gtest.h>

#include <string>

#include "app/window_parameters.h"
#include "model/diagram.h"
#include "scene/camera.h"
#include "scene/frame_capture.h"
#include "scene/lights.h"
#include "scene/sky.h"
#include "scene/terrain.h"
#include "tests/scene/gl_pictures.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

using topo::testing::Picture;

int differingPixels(irr::video::IImage* a, irr::video::IImage* b) { return topo::testing::differingPixels(a, b, 0); }

// A picture whose every pixel differs from its neighbours.
irr::video::ITexture* pattern(irr::video::IVideoDriver* d, const char* name, irr::u32 w, irr::u32 h, int seed) {
  irr::video::IImage* image = d->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(w, h));
  for (irr::u32 y = 0; y < h; ++y)
    for (irr::u32 x = 0; x < w; ++x)
      image->setPixel(x, y, irr::video::SColor(255, (x * 7 + seed) & 255, (y * 13 + seed) & 255, ((x + y) * 29) & 255));
  irr::video::ITexture* t = d->addTexture(name, image);
  image->drop();
  return t;
}

TEST(SkyUnderFloor, LeavingTheSkyOutChangesNoPixelWhereTheFloorCoversTheView) {
  irr::SIrrlichtCreationParameters p = programWindowParameters();
  p.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(p);
  ASSERT_NE(device, nullptr) << "no OpenGL device";
  GraphicsContext g;
  g.device = device;
  g.driver = device->getVideoDriver();
  g.sceneManager = device->getSceneManager();
  g.textures[TEXTURE_SKY] = pattern(g.driver, "sky", 128, 64, 3);
  g.floorTextures[0] = pattern(g.driver, "floor", 64, 64, 90);
  resetScene(g);
  Diagram d;  // the floor of a new diagram, as start-up makes it
  ASSERT_TRUE(setTerrain(d, &g, 0, 1, 100, 25.f, 25.f, 50.f, 50.f, 5.f, 0));
  applyLights(g, d);
  irr::scene::ISceneNode* floor = g.sceneManager->getSceneNodeFromId(d.floor.nodeId);
  ASSERT_NE(floor, nullptr);
  irr::scene::ISceneNode* sky = nullptr;
  for (irr::scene::ISceneNode* n : g.sceneManager->getRootSceneNode()->getChildren())
    if (n->getType() == irr::scene::ESNT_SKY_DOME) sky = n;
  ASSERT_NE(sky, nullptr);

  struct Case {
    const char* what;
    int preset;  // a camera preset, or -1 for the camera given
    V position, target;
    bool covered;
    bool skyShows = !covered;  // a view the floor leaves open may still show no sky
  } cases[] = {
      {"preset 0, the start-up view", 0, {}, {}, true},
      {"preset 1", 1, {}, {}, true},
      {"preset 2", 2, {}, {}, true},
      {"preset 3", 3, {}, {}, true},
      {"preset 4, the 2D view", 4, {}, {}, true},
      {"straight down from high up", -1, {0.01f, 40.f, 0}, {0, 0, 0}, true},
      {"towards the horizon", -1, {0.01f, 2.f, -5.f}, {0, 1.5f, 20}, false},
      {"from so high the floor's edges show", -1, {0.01f, 150.f, -1.f}, {0, 0, 0}, false},
      {"near a corner, looking out", -1, {22.f, 3.f, 22.f}, {30, 0, 30}, false},
      {"from below", -1, {0.01f, -5.f, -5.f}, {0, 0, 0}, false},
      {"the floor cut by the near plane", -1, {0.01f, 0.6f, -0.6f}, {0, -0.6f, 0.6f}, false, false},
  };
  // A frame as the program draws one: the scene, then (unless in AutoView) the interface, here a
  // rectangle that covers no pixel.
  auto draw = [&](Picture* out, bool underFloor, bool interface) {
    g.driver->beginScene(true, true, irr::video::SColor(0xFFC0C0FF));
    {
      const SkyUnderFloor under(g.driver, g.sceneManager, underFloor ? d.floor.nodeId : -1);
      g.sceneManager->drawAll();
    }
    if (interface) g.driver->draw2DRectangle(irr::video::SColor(0, 0, 0, 0), irr::core::recti(0, 0, 0, 0));
    if (out) out->image = captureBackBuffer(g.driver);
    g.driver->endScene();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.preset >= 0) {
      ASSERT_NE(applyCameraPreset(g, c.preset), nullptr);
    } else {
      setPerspective(g, 0.5f, 0.3f);
      placeCamera(g, c.position, c.target);
    }
    EXPECT_EQ(floorCoversView(g.camera, floor), c.covered);
    Picture withSky, afterInterface, afterScene, withoutSky;
    draw(&withSky, false, true);
    draw(&afterInterface, true, true);
    draw(nullptr, false, false);  // as AutoView: the frame ends with the scene
    draw(&afterScene, true, true);
    ASSERT_TRUE(sky->isVisible()) << "the sky is shown again after the frame";
    sky->setVisible(false);
    draw(&withoutSky, false, true);
    sky->setVisible(true);
    ASSERT_TRUE(withSky.image && afterInterface.image && afterScene.image && withoutSky.image);
    EXPECT_EQ(differingPixels(withSky.image, afterInterface.image), 0);
    EXPECT_EQ(differingPixels(withSky.image, afterScene.image), 0);
    if (c.skyShows) {
      EXPECT_GT(differingPixels(withSky.image, withoutSky.image), 0) << "the sky shows in this view";
    }
  }
  // No floor, or a hidden one: the sky stays.
  EXPECT_FALSE(floorCoversView(g.camera, nullptr));
  ASSERT_NE(applyCameraPreset(g, 0), nullptr);
  floor->setVisible(false);
  EXPECT_FALSE(floorCoversView(g.camera, floor));
  floor->setVisible(true);
  EXPECT_TRUE(SkyUnderFloor(g.driver, g.sceneManager, d.floor.nodeId).hidden());
  EXPECT_FALSE(SkyUnderFloor(g.driver, g.sceneManager, d.floor.nodeId + 1).hidden());
  device->drop();
}

}  // namespace
