#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>

#include "model/diagram.h"
#include "scene/camera.h"
#include "scene/lights.h"

using namespace irr;
using namespace topo;

namespace {

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    g.device = device;
    g.driver = device->getVideoDriver();
    g.sceneManager = device->getSceneManager();
    resetScene(g);
  }
  void TearDown() override { device->drop(); }

  scene::ISceneNode* node(s32 id) { return g.sceneManager->getSceneNodeFromId(id); }

  IrrlichtDevice* device = nullptr;
  GraphicsContext g;
};

void expectNear(const core::vector3df& a, const core::vector3df& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.X, b.X, eps);
  EXPECT_NEAR(a.Y, b.Y, eps);
  EXPECT_NEAR(a.Z, b.Z, eps);
}

// near and far planes of a left-handed projection matrix built by the program
void planes(const core::matrix4& m, bool ortho, float& zn, float& zf) {
  if (ortho) {
    zn = -m[14] / m[10];
    zf = (1.f - m[14]) / m[10];
  } else {
    zn = -m[14] / m[10];
    zf = m[14] / (1.f - m[10]);
  }
}

}  // namespace

TEST_F(SceneTest, ResetBuildsTheCamerasLightAndSky) {
  ASSERT_EQ(node(NODE_MAIN_CAMERA), g.camera);
  EXPECT_EQ(g.sceneManager->getActiveCamera(), g.camera);
  expectNear(g.camera->getPosition(), {0, 5, -5});
  expectNear(g.camera->getTarget(), {0, 0, 0});
  const core::matrix4& p = g.camera->getProjectionMatrix();
  EXPECT_FLOAT_EQ(p[0], 1 / 0.7f);
  EXPECT_FLOAT_EQ(p[5], 1 / 0.45f);
  float zn, zf;
  planes(p, false, zn, zf);
  EXPECT_NEAR(zn, 0.5f, 1e-3);
  EXPECT_NEAR(zf, 1000.f, 0.5);
  EXPECT_FLOAT_EQ(g.viewExtentX, 0.7f);
  EXPECT_FLOAT_EQ(g.viewExtentY, 0.45f);

  ASSERT_EQ(node(NODE_ICON_CAMERA), g.iconCamera);
  expectNear(g.iconCamera->getPosition(), {0.2f, -49.5f, -0.5f});
  EXPECT_FLOAT_EQ(g.iconCamera->getProjectionMatrix()[0], 2 / 1.5f);
  ASSERT_EQ(node(NODE_AUTOVIEW_CAMERA), g.autoViewCamera);
  expectNear(g.autoViewCamera->getPosition(), {0, 10, 10});

  ASSERT_EQ(node(NODE_DEFAULT_LIGHT), g.defaultLight);
  EXPECT_EQ(g.defaultLight->getLightType(), video::ELT_DIRECTIONAL);
  EXPECT_TRUE(g.defaultLight->getCastShadow());
  expectNear(g.defaultLight->getPosition(), directionalLightPosition(45, -30));
  // (45, -30) turns +Z towards -X and down: the light stands above, behind and to the right.
  core::vector3df pos = g.defaultLight->getPosition();
  EXPECT_GT(pos.Y, 0);
  EXPECT_GT(pos.X, 0);
  EXPECT_LT(pos.Z, 0);
  EXPECT_NEAR(pos.getLength(), 1000.f, 0.01);
  video::SColorf ambient = g.sceneManager->getAmbientLight();
  EXPECT_NEAR(ambient.r, 96 / 255.f, 1e-4);
  EXPECT_EQ(g.frameDelta, 1u);
}

// The direction a directional light shines in, as the engine works it out from the node's
// rotation when the scene is drawn (the position does not enter into it).
core::vector3df shiningDirection(scene::ILightSceneNode* light) {
  light->updateAbsolutePosition();
  light->OnRegisterSceneNode();
  return light->getLightData().Direction;
}

TEST_F(SceneTest, DirectionalLightsShineFromWhereTheyStandTowardsTheOrigin) {
  // A light whose rotation disagreed with its position would light every diagram from the
  // other side while the shadows still fell as before.
  expectNear(shiningDirection(g.defaultLight), -core::vector3df(g.defaultLight->getPosition()).normalize());
  EXPECT_LT(shiningDirection(g.defaultLight).Y, -0.5f) << "the default light shines downwards";
  Diagram d;
  d.lights[2].enabled = 1;
  d.lights[2].rotationX = 30;
  d.lights[2].rotationY = 120;
  applyLights(g, d);
  auto* l = static_cast<scene::ILightSceneNode*>(node(NODE_USER_LIGHT0 + 2));
  ASSERT_NE(l, nullptr);
  expectNear(shiningDirection(l), -directionalLightPosition(30, 120).normalize());
}

TEST_F(SceneTest, PresetsPlaceTheCameraAndSetTheProjection) {
  struct Expect {
    core::vector3df pos;
    bool ortho;
    float ex, ey;
    const char *type, *w, *h;
  } table[5] = {
      {{0.01f, 5, -5}, false, 0.5f, 0.3f, "Perspective", "700", "450"},
      {{0.01f, 5, -5}, false, 0.35f, 0.225f, "Perspective", "350", "225"},
      {{0.01f, 5, -5}, true, 20, 12, "Orthogonal", "2000", "1200"},
      {{0.01f, 2, -2}, true, 5, 3, "Orthogonal", "500", "300"},
      {{0.01f, 100, -1}, true, 37.5f, 22.5f, "Orthogonal", "37500", "22500"},
  };
  for (int i = 0; i < 5; ++i) {
    const CameraPreset* p = applyCameraPreset(g, i);
    ASSERT_NE(p, nullptr);
    expectNear(g.camera->getPosition(), table[i].pos);
    expectNear(g.camera->getTarget(), {0, 0, 0});
    EXPECT_EQ(g.orthographic, table[i].ortho);
    EXPECT_FLOAT_EQ(g.viewExtentX, table[i].ex);
    EXPECT_FLOAT_EQ(g.viewExtentY, table[i].ey);
    const core::matrix4& m = g.camera->getProjectionMatrix();
    EXPECT_FLOAT_EQ(m[0], (table[i].ortho ? 2.f : 1.f) / table[i].ex);
    EXPECT_FLOAT_EQ(m[5], (table[i].ortho ? 2.f : 1.f) / table[i].ey);
    float zn, zf;
    planes(m, table[i].ortho, zn, zf);
    EXPECT_NEAR(zn, table[i].ortho ? 0.5f : 1.f, 1e-3);
    EXPECT_NEAR(zf, 500.f, 0.5);
    EXPECT_STREQ(p->typeText, table[i].type);
    EXPECT_STREQ(p->widthText, table[i].w);
    EXPECT_STREQ(p->heightText, table[i].h);
  }
  core::vector3df before = g.camera->getPosition();
  EXPECT_EQ(applyCameraPreset(g, 5), nullptr);
  EXPECT_EQ(applyCameraPreset(g, -1), nullptr);
  expectNear(g.camera->getPosition(), before);
}

TEST_F(SceneTest, LightsFollowTheDiagramSlots) {
  Diagram d;
  // Light2 alone: the default light goes dark, a directional light 97 appears.
  d.lights[1].enabled = 1;
  applyLights(g, d);
  EXPECT_FALSE(g.defaultLight->isVisible());
  auto* l = static_cast<scene::ILightSceneNode*>(node(NODE_USER_LIGHT0 + 1));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getLightType(), video::ELT_DIRECTIONAL);
  expectNear(l->getPosition(), directionalLightPosition(45, -30));
  EXPECT_EQ(node(NODE_USER_LIGHT0), nullptr);

  // Slot 0 as a point light: a light at (0, 5, 0) with radius 10 and a marker sphere 90.
  d.lights[0].enabled = 1;
  d.lights[0].type = 1;
  d.lights[0].position = core::vector3df(0, 5, 0);
  d.lights[0].radius = 10;
  applyLights(g, d);
  l = static_cast<scene::ILightSceneNode*>(node(NODE_USER_LIGHT0));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getLightType(), video::ELT_POINT);
  EXPECT_FLOAT_EQ(l->getRadius(), 10.f);
  ASSERT_NE(node(NODE_LIGHT_MARKER0), nullptr);
  expectNear(node(NODE_LIGHT_MARKER0)->getPosition(), {0, 5, 0});
  // Back to directional: the marker goes.
  d.lights[0].type = 0;
  applyLights(g, d);
  EXPECT_EQ(node(NODE_LIGHT_MARKER0), nullptr);

  // A spot light in slot 3 with its cones and falloff.
  d.lights[3].enabled = 1;
  d.lights[3].type = 2;
  applyLights(g, d);
  l = static_cast<scene::ILightSceneNode*>(node(NODE_USER_LIGHT0 + 3));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getLightType(), video::ELT_SPOT);
  EXPECT_FLOAT_EQ(l->getLightData().InnerCone, 1.f);
  EXPECT_FLOAT_EQ(l->getLightData().OuterCone, 10.f);
  EXPECT_FLOAT_EQ(l->getLightData().Falloff, 128.f);

  // Every slot off: the default light returns with the diagram's shadow flag.
  for (auto& s : d.lights) s.enabled = 0;
  d.defaultLightShadows = 0;
  d.ambientColor[0] = 255;
  applyLights(g, d);
  EXPECT_TRUE(g.defaultLight->isVisible());
  EXPECT_FALSE(g.defaultLight->getCastShadow());
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(node(NODE_USER_LIGHT0 + k), nullptr);
    EXPECT_EQ(g.userLights[k], nullptr);
  }
  EXPECT_NEAR(g.sceneManager->getAmbientLight().r, 1.f, 1e-4);
  // An index above 3 makes nothing.
  makeDirectionalLight(g, 4, d.lights[0]);
  EXPECT_EQ(node(NODE_USER_LIGHT0 + 4), nullptr);
}

TEST_F(SceneTest, AutoViewOrbitZoomAndTurn) {
  // Start 45 degrees from the vertical, heading 0 (on +X).
  g.autoViewCamera->setPosition(core::vector3df(10, 10, 0));
  g.autoViewCamera->setTarget(core::vector3df(0, 0, 0));
  float dist = std::sqrt(200.f);
  // dy = 440 would take the angle to 89 or beyond: the angle stays, the heading still turns.
  orbitAutoView(g, 100, 440);
  core::vector3df v = g.autoViewCamera->getPosition();
  EXPECT_NEAR(v.getLength(), dist, 1e-3);
  EXPECT_NEAR(std::acos(v.Y / dist) * 180 / M_PI, 45, 1e-2);
  EXPECT_NEAR(headingDegrees(v), -10, 1e-2);
  // dy = 100: 45 + 10 degrees.
  orbitAutoView(g, 0, 100);
  v = g.autoViewCamera->getPosition();
  EXPECT_NEAR(std::acos(v.Y / dist) * 180 / M_PI, 55, 1e-2);

  // Zoom: the distance grows by the amount; 5 or less is refused.
  g.autoViewCamera->setPosition(core::vector3df(0, 0, 5.5f));
  zoomAutoView(g, -1);
  expectNear(g.autoViewCamera->getPosition(), {0, 0, 5.5f});
  zoomAutoView(g, 2);
  expectNear(g.autoViewCamera->getPosition(), {0, 0, 7.5f});

  // The per-frame turn: a quarter turn in 8 seconds.
  g.autoViewCamera->setPosition(core::vector3df(10, 3, 0));
  turnAutoViewCamera(g, 8000);
  expectNear(g.autoViewCamera->getPosition(), {0, 3, 10});
  expectNear(turnAboutY({1, 0, 0}, 90), {0, 0, 1});

  // Right-button drag moves the target, but only inside the allowed box.
  g.autoViewCamera->setPosition(core::vector3df(0, 10, -10));
  panAutoView(g, -100, 0);  // heading 180: the drag vector (10, 0, 0) turns by 90
  expectNear(g.autoViewCamera->getTarget(), {0, 0, 10});
  panAutoView(g, -1000, 0);  // would leave the box: refused
  expectNear(g.autoViewCamera->getTarget(), {0, 0, 10});
}

TEST_F(SceneTest, HeadingHandlesTheVerticalPlane) {
  EXPECT_FLOAT_EQ(headingDegrees({0, 1, -3}), 180.f);
  EXPECT_FLOAT_EQ(headingDegrees({0, 1, 3}), 0.f);
  EXPECT_NEAR(headingDegrees({1, 0, 1}), 45.f, 1e-4);
}
