// The shadow of an element, drawn by OpenGL with a stencil buffer under a private X server: our
// shadow node must darken the floor where the engine's own z-pass shadow node does, and nowhere
// else.
#include <gtest/gtest.h>

#include <cstdlib>

#include "meshes/mesh_group_library.h"
#include "meshes/primitive_builders.h"
#include "meshes/shadow_volume.h"
#include "scene/frame_capture.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

struct Picture {
  irr::video::IImage* image = nullptr;
  ~Picture() {
    if (image) image->drop();
  }
};

// Where the picture has a surface: not the background colour (60, 60, 60).
enum class Where { Anywhere, OnSurfaces, OffSurfaces };
bool onSurface(irr::video::IImage* bare, irr::u32 x, irr::u32 y) {
  const irr::video::SColor c = bare->getPixel(x, y);
  return std::abs(int(c.getRed()) - 60) + std::abs(int(c.getGreen()) - 60) + std::abs(int(c.getBlue()) - 60) > 6;
}

int differingPixels(irr::video::IImage* a, irr::video::IImage* b, Where where = Where::Anywhere,
                    irr::video::IImage* bare = nullptr) {
  const auto size = a->getDimension();
  int n = 0;
  for (irr::u32 y = 0; y < size.Height; ++y)
    for (irr::u32 x = 0; x < size.Width; ++x) {
      if (where != Where::Anywhere && onSurface(bare, x, y) != (where == Where::OnSurfaces)) continue;
      const irr::video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
      if (std::abs(int(p.getRed()) - int(q.getRed())) + std::abs(int(p.getGreen()) - int(q.getGreen())) +
              std::abs(int(p.getBlue()) - int(q.getBlue())) > 24)
        ++n;
    }
  return n;
}

irr::scene::SMesh* box(float height, float width, float depth) {
  CubeParams p;
  p.height = height;
  p.bottomWidth = p.topWidth = width;
  p.bottomDepth = p.topDepth = depth;
  return buildCube(p);
}

TEST(ShadowPicture, OurShadowFallsWhereTheEnginesZPassShadowFalls) {
  irr::SIrrlichtCreationParameters params;
  params.DriverType = irr::video::EDT_OPENGL;
  params.WindowSize = {320, 240};
  params.Stencilbuffer = true;
  params.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  ASSERT_NE(device, nullptr) << "no OpenGL device";
  irr::video::IVideoDriver* driver = device->getVideoDriver();
  irr::scene::ISceneManager* smgr = device->getSceneManager();
  smgr->setShadowColor(irr::video::SColor(128, 0, 0, 0));
  smgr->addCameraSceneNode(nullptr, V(0, 8, -6), V(0, 0, 0));
  smgr->addLightSceneNode(nullptr, V(-4, 5, -2), {1, 1, 1, 1}, 100.0f);

  irr::scene::SMesh* floorMesh = box(0.1f, 12.0f, 12.0f);
  irr::scene::SMesh* cubeMesh = box(1.0f, 1.0f, 1.0f);
  irr::scene::IMeshSceneNode* floor = smgr->addMeshSceneNode(floorMesh, nullptr, -1, V(0, -0.05f, 0));
  irr::scene::IMeshSceneNode* cube = smgr->addMeshSceneNode(cubeMesh, nullptr, -1, V(0, 1.0f, 0), V(0, 30, 0));
  smgr->getMeshManipulator()->setVertexColors(cubeMesh, irr::video::SColor(255, 200, 40, 40));
  for (irr::scene::IMeshSceneNode* n : {floor, cube}) n->setMaterialFlag(irr::video::EMF_LIGHTING, false);

  auto draw = [&](Picture& out) {
    driver->beginScene(true, true, irr::video::SColor(255, 60, 60, 60));
    smgr->drawAll();
    out.image = captureBackBuffer(driver);
    driver->endScene();
  };
  Picture none, engines, ours;
  draw(none);
  irr::scene::IShadowVolumeSceneNode* engineShadow = cube->addShadowVolumeSceneNode(nullptr, -1, false, 1000.0f);
  draw(engines);
  engineShadow->remove();
  ShadowVolumeNode* shadow = addShadowVolume(cube, 1000.0f);
  ASSERT_NE(shadow, nullptr);
  draw(ours);
  ASSERT_TRUE(none.image && engines.image && ours.image);

  // For people to look at: the scene with our shadow, in the build folder.
  driver->writeImageToFile(ours.image, "meshes_shadow.png");
  const int shadowed = differingPixels(none.image, engines.image);
  EXPECT_GT(shadowed, 300) << "the engine's shadow was not drawn: the comparison would show nothing";
  EXPECT_GT(differingPixels(none.image, ours.image), 300);
  // On the floor and the cube, edges may round differently by a pixel here and there.
  EXPECT_LT(differingPixels(engines.image, ours.image, Where::OnSurfaces, none.image), shadowed / 50 + 10);
  // Our volume ends below the floor, so no shadow falls where nothing stands: the engine's, pushed
  // 1000 units away, darkens the background beside the floor.
  EXPECT_GT(differingPixels(none.image, engines.image, Where::OffSurfaces, none.image), 300);
  EXPECT_EQ(differingPixels(none.image, ours.image, Where::OffSurfaces, none.image), 0);

  // Moving the light moves the shadow.
  ASSERT_EQ(shadow->volumeCount(), 1u);
  const int64_t rebuilt = shadow->rebuilds();
  cube->setPosition(V(1.5f, 1.0f, 0));
  Picture moved;
  draw(moved);
  EXPECT_EQ(shadow->rebuilds(), rebuilt + 1);
  EXPECT_GT(differingPixels(ours.image, moved.image), 300);

  floorMesh->drop();
  cubeMesh->drop();
  device->drop();
}

}  // namespace
