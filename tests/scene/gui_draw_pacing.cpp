// Pacing the draws of a software OpenGL (scene/draw_pacing.h), under a private X server: the
// engine's draws reach the program's own glDrawElements and glDrawArrays, every one of them is
// counted, a fence goes in after every so many triangles and the drawing waits while too many
// are unfinished, and the frame is the same picture, to the byte, as without pacing.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>

#include "meshes/primitive_builders.h"
#include "meshes/shadow_volume.h"
#include "scene/draw_pacing.h"
#include "scene/frame_capture.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

struct Frame {
  irr::video::IImage* picture = nullptr;
  DrawPacingCounts counts;
  ~Frame() {
    if (picture) picture->drop();
  }
};

class DrawPacingPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = {320, 240};
    params.Stencilbuffer = true;
    params.AntiAlias = 4;
    params.LoggingLevel = irr::ELL_NONE;
    device_ = irr::createDeviceEx(params);
    ASSERT_NE(device_, nullptr) << "no OpenGL device";
    driver_ = device_->getVideoDriver();
    smgr_ = device_->getSceneManager();
    smgr_->addCameraSceneNode(nullptr, V(0, 16, -20), V(0, 0, 0));
    irr::scene::ILightSceneNode* light = smgr_->addLightSceneNode(nullptr, V(-40, 60, -20), {1, 1, 1, 1}, 1000);
    light->enableCastShadow(true);
    smgr_->setShadowColor(irr::video::SColor(64, 0, 0, 0));
    // 20 x 20 boxes of 12 triangles each, with shadows (drawn by glDrawArrays), on a floor.
    irr::scene::SMesh* box = buildCube(CubeParams{});
    for (int i = 0; i < 400; ++i) {
      irr::scene::IMeshSceneNode* node =
          smgr_->addMeshSceneNode(box, nullptr, -1, V(float(i % 20) * 1.5f - 15, 1, float(i / 20) * 1.5f - 15),
                                  V(0, float(i % 7) * 13, 0), V(2, 4, 2));
      addShadowVolume(node, 1000.0f);
    }
    box->drop();
    irr::scene::IMesh* floor = smgr_->getGeometryCreator()->createPlaneMesh({40, 40});
    smgr_->addMeshSceneNode(floor);
    floor->drop();
  }
  void TearDown() override {
    setDrawPacing({});
    if (device_) device_->drop();
  }

  void drawFrame(Frame& frame) {
    device_->run();
    driver_->beginScene(true, true, irr::video::SColor(255, 150, 160, 170));
    smgr_->drawAll();
    frame.counts = drawPacingCounts();
    frame.picture = captureBackBuffer(driver_);
    driver_->endScene();
    endPacedFrame();
  }

  irr::IrrlichtDevice* device_ = nullptr;
  irr::video::IVideoDriver* driver_ = nullptr;
  irr::scene::ISceneManager* smgr_ = nullptr;
};

TEST_F(DrawPacingPicture, EveryDrawIsCountedAndPacedAndThePictureStaysTheSame) {
  std::printf("renderer: %s, queues its work: %s\n", glGetString(GL_RENDERER), rendererQueuesWork() ? "yes" : "no");
  setDrawPacing({});
  Frame plain;
  drawFrame(plain);
  ASSERT_NE(plain.picture, nullptr);
  driver_->writeImageToFile(plain.picture, "scene_draw_pacing.png");
  // 400 boxes and their shadows (each volume drawn twice, its faces turned either way), the floor.
  EXPECT_GE(plain.counts.draws, 400 + 800 + 1);
  EXPECT_GE(plain.counts.triangles, 400 * 12 + 2);
  EXPECT_EQ(plain.counts.fences, 0);
  EXPECT_EQ(plain.counts.waits, 0);
  // The counts start afresh with each frame.
  EXPECT_EQ(drawPacingCounts().draws, 0);

  struct Case {
    DrawPacing pacing;
  } cases[] = {{{1000, 2}}, {{100, 1}}, {{2000, 8}}};
  for (const Case& c : cases) {
    setDrawPacing(c.pacing);
    Frame paced;
    drawFrame(paced);
    const std::string what = std::to_string(c.pacing.trianglesPerFence) + "/" + std::to_string(c.pacing.fencesAhead);
    ASSERT_NE(paced.picture, nullptr) << what;
    EXPECT_EQ(paced.counts.draws, plain.counts.draws) << what;
    EXPECT_EQ(paced.counts.triangles, plain.counts.triangles) << what;
    // A fence after each run of at least trianglesPerFence triangles; the largest draw (the
    // volumes of a box, or the floor) can overshoot one.
    const int64_t per = c.pacing.trianglesPerFence;
    EXPECT_LE(paced.counts.fences, plain.counts.triangles / per) << what;
    EXPECT_GE(paced.counts.fences, plain.counts.triangles / (per + 64)) << what;
    EXPECT_GT(paced.counts.fences, 0) << what;
    // Waited for all but the last fencesAhead.
    EXPECT_EQ(paced.counts.waits, std::max<int64_t>(0, paced.counts.fences - c.pacing.fencesAhead)) << what;
    const auto size = plain.picture->getDimension();
    ASSERT_EQ(paced.picture->getDimension(), size) << what;
    EXPECT_EQ(std::memcmp(paced.picture->lock(), plain.picture->lock(), plain.picture->getImageDataSizeInBytes()),
              0)
        << what << ": the paced frame is another picture";
  }
}

}  // namespace
