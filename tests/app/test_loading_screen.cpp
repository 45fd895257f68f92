/*
 * Checks the loading screen on Irrlicht's null driver, so no window is needed: a progress frame
 * leaves the scene graph undrawn, refreshes the frame timing and picks its text from the index.
 */
#include "app/loading_screen.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>

#include "model/graphics_context.h"

using namespace topo;
using namespace irr;

namespace {

// A node that counts how often the scene manager registers and draws it.
class CountingNode : public scene::ISceneNode {
 public:
  CountingNode(scene::ISceneNode* parent, scene::ISceneManager* manager) : ISceneNode(parent, manager, -1) {
    // Without this, the scene manager could cull the node against the camera and the render count
    // would depend on the view.
    setAutomaticCulling(scene::EAC_OFF);
  }
  void OnRegisterSceneNode() override {
    if (IsVisible) SceneManager->registerNodeForRendering(this);
    ISceneNode::OnRegisterSceneNode();
  }
  void render() override { ++renders; }
  const core::aabbox3df& getBoundingBox() const override { return box_; }
  int renders = 0;

 private:
  core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
};

struct NullEngine {
  GraphicsContext g;
  NullEngine() {
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_NULL;
    p.LoggingLevel = ELL_NONE;
    g.device = createDeviceEx(p);
    g.driver = g.device->getVideoDriver();
    g.sceneManager = g.device->getSceneManager();
    g.sceneManager->addCameraSceneNode(nullptr, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
  }
  // The driver and scene manager belong to the device, so this one drop releases them too.
  ~NullEngine() { g.device->drop(); }
};

}  // namespace

TEST(LoadingScreen, DrawsNoSceneNode) {
  NullEngine e;
  auto* node = new CountingNode(e.g.sceneManager->getRootSceneNode(), e.g.sceneManager);
  // The parent holds its own reference, so the node stays valid until the engine goes.
  node->drop();
  // The node is drawn by a whole-scene frame...
  e.g.driver->beginScene(true, true, video::SColor(0));
  e.g.sceneManager->drawAll();
  e.g.driver->endScene();
  // Proves the node is drawable; otherwise the unchanged count below would prove nothing.
  ASSERT_EQ(node->renders, 1);
  // ...and by no progress frame, whatever its index.
  for (int32_t index : {0, 50, 100, 9950}) drawLoadingScreen(e.g, index);
  EXPECT_EQ(node->renders, 1);
}

TEST(LoadingScreen, UpdatesTheFrameTiming) {
  NullEngine e;
  const uint32_t before = e.g.device->getTimer()->getRealTime();
  e.g.lastFrameTime = before - 300;
  drawLoadingScreen(e.g, 0);
  EXPECT_GE(e.g.lastFrameTime, before);
  // The delta is 300 ms plus whatever passed between the two timer readings.
  EXPECT_EQ(e.g.frameDelta, e.g.lastFrameTime - (before - 300));
}

// The number of extra dots is index / 50 modulo 3: 49 gives 0, 100 gives 2, 150 wraps to 0, and
// 10000 gives 200 % 3 = 2.
TEST(LoadingScreen, DotsFollowTheIndexInStepsOfFifty) {
  const std::string one = "Please wait while we load the Diagrams.";
  const struct {
    int32_t index;
    std::string text;
  } cases[] = {{0, one}, {49, one}, {50, one + "."}, {99, one + "."}, {100, one + ".."},
               {150, one}, {10000, one + ".."}};
  for (const auto& c : cases) EXPECT_EQ(loadingText(c.index), c.text) << c.index;
}

TEST(LoadingScreen, WithoutADriverDoesNothing) {
  GraphicsContext g;
  // An arbitrary marker: any timing update would overwrite it.
  g.lastFrameTime = 7;
  drawLoadingScreen(g, 0);
  EXPECT_EQ(g.lastFrameTime, 7u);
}
