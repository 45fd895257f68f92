// The default light of a new diagram, drawn by OpenGL under a private X server: a lit box on a
// floor, seen through the main camera after a scene reset, must look like the stored picture.
// The light shines from above, behind and to the right of the viewer, so the floor, the box's
// top and the faces turned to the viewer are lit and the shadow falls away from the viewer, to
// the left. A light turned the other way leaves all of them in ambient light only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "meshes/primitive_builders.h"
#include "meshes/shadow_volume.h"
#include "model/diagram.h"
#include "scene/camera.h"
#include "scene/frame_capture.h"
#include "scene/lights.h"
#include "tests/scene/gl_pictures.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

using topo::testing::differingPixels;
using topo::testing::Picture;

irr::scene::IMeshSceneNode* addBox(irr::scene::ISceneManager* smgr, float height, float width, const V& position,
                                   const V& rotation, irr::video::SColor colour) {
  CubeParams p;
  p.height = height;
  p.bottomWidth = p.topWidth = p.bottomDepth = p.topDepth = width;
  irr::scene::SMesh* mesh = buildCube(p);
  smgr->getMeshManipulator()->setVertexColors(mesh, colour);
  irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, -1, position, rotation);
  mesh->drop();
  // The look of an element's first material: lit, with a specular highlight.
  irr::video::SMaterial& m = node->getMaterial(0);
  m.Lighting = true;
  m.NormalizeNormals = true;
  m.SpecularColor = irr::video::SColor(128, 128, 128, 128);
  m.Shininess = 32.f;
  return node;
}

TEST(DefaultLightPicture, ANewDiagramIsLitFromAboveBehindAndRight) {
  irr::SIrrlichtCreationParameters params;
  params.DriverType = irr::video::EDT_OPENGL;
  params.WindowSize = {210, 135};  // the main camera's 0.7 by 0.45
  params.Stencilbuffer = true;
  params.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  ASSERT_NE(device, nullptr) << "no OpenGL device";
  GraphicsContext g;
  g.device = device;
  g.driver = device->getVideoDriver();
  g.sceneManager = device->getSceneManager();
  resetScene(g);
  g.sceneManager->setShadowColor(irr::video::SColor(64, 0, 0, 0));  // as the program sets it
  Diagram diagram;  // no user light: the default light shines, casting shadows
  applyLights(g, diagram);
  ASSERT_TRUE(g.defaultLight && g.defaultLight->isVisible());

  addBox(g.sceneManager, 0.1f, 6.f, V(0, -0.1f, 0), V(0, 0, 0), irr::video::SColor(255, 140, 140, 140));
  irr::scene::IMeshSceneNode* box =
      addBox(g.sceneManager, 1.2f, 1.2f, V(0.4f, 0, 0.6f), V(0, 30, 0), irr::video::SColor(255, 200, 120, 60));
  ASSERT_NE(addShadowVolume(box, 1000.f), nullptr);

  auto draw = [&](Picture& out) {
    g.driver->beginScene(true, true, irr::video::SColor(255, 40, 60, 90));
    g.sceneManager->drawAll();
    out.image = captureBackBuffer(g.driver);
    g.driver->endScene();
  };
  Picture lit, ambientOnly;
  draw(lit);
  g.defaultLight->setVisible(false);
  draw(ambientOnly);
  ASSERT_TRUE(lit.image && ambientOnly.image);
  // For people to look at, in the build folder: the picture as drawn now.
  g.driver->writeImageToFile(lit.image, "scene_default_light.png");

  const auto size = lit.image->getDimension();
  const int pixels = static_cast<int>(size.Width * size.Height);
  EXPECT_GT(differingPixels(lit.image, ambientOnly.image), pixels / 3)
      << "the default light lights little of the scene";

  const std::string referencePath = std::string(TOPO_SOURCE_DIR) + "/tests/scene/data/default_light.png";
  Picture reference;
  reference.image = g.driver->createImageFromFile(referencePath.c_str());
  ASSERT_NE(reference.image, nullptr) << referencePath;
  ASSERT_EQ(reference.image->getDimension(), size);
  // Drivers may round an edge or a shade differently here and there.
  EXPECT_LT(differingPixels(lit.image, reference.image), pixels / 50)
      << "compare scene_default_light.png in the build folder with " << referencePath;
  device->drop();
}

}  // namespace
