// The view controls on the main camera of a NULL-driver scene: panning along the heading and its
// limits, turning in place with the polar angle kept inside 1 to 179 degrees, and zooming.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>

#include "tests/editing/null_engine_app.h"
#include "editing/view_control.h"
#include "scene/camera.h"

using irr::core::vector3df;

namespace topo {
namespace {

// Compares each component against eps with a strict less-than, so a NaN in either vector gives
// false and the expectation fails.
bool near(const vector3df& a, const vector3df& b, float eps = 1e-4f) {
  return std::fabs(a.X - b.X) < eps && std::fabs(a.Y - b.Y) < eps && std::fabs(a.Z - b.Z) < eps;
}

class ViewControlTest : public ::testing::Test {
 protected:
  ViewControlTest() {
    testing::startNullEngine(g);
  }
  // The device goes only here, after the test body, because the camera in g belongs to its scene.
  // Each test gets a new fixture and so starts with a scene of its own.
  ~ViewControlTest() override { g.device->drop(); }
  GraphicsContext g;
};

TEST_F(ViewControlTest, PanMovesCameraAndTargetAlongTheHeading) {
  struct Case {
    vector3df position, target;
    float dx, dy;
    vector3df step;
  };
  // A drag of 20 gives a step of 1 here, 0.05 per unit. In the last case the view looks along +x,
  // so its left is +z and the same right drag changes z instead of x.
  const Case cases[] = {
      {{0, 10, -10}, {0, 0, 0}, 20, 0, {-1, 0, 0}},  // heading 0: right drag moves the view left
      {{0, 10, -10}, {0, 0, 0}, 0, 20, {0, 0, 1}},   // down drag moves it forward
      {{-10, 10, 0}, {0, 0, 0}, 20, 0, {0, 0, 1}},   // looking along +x (heading 90)
  };
  for (const Case& c : cases) {
    placeCamera(g, c.position, c.target);
    // This yaw is 0 towards +z and 90 towards +x: the last case gives atan2(10, 0), or 90. The
    // heading from sphericalAngles differs, being 90 towards +z.
    EXPECT_NEAR(cameraYaw(g), std::atan2(c.target.X - c.position.X, c.target.Z - c.position.Z) * 57.29578f, 1e-3f);
    ASSERT_TRUE(panView(g, c.dx, c.dy));
    EXPECT_TRUE(near(g.camera->getPosition(), c.position + c.step));
    EXPECT_TRUE(near(g.camera->getTarget(), c.target + c.step));
  }
}

TEST_F(ViewControlTest, PanAndZoomAreRefusedAtTheLimits) {
  placeCamera(g, vector3df(999.5f, 10, 0), vector3df(1000, 0, 10));
  const vector3df at = g.camera->getPosition();
  EXPECT_FALSE(panView(g, -20, 0));  // would cross x = 1000
  EXPECT_TRUE(near(g.camera->getPosition(), at));
  placeCamera(g, vector3df(0, 0.2f, -10), vector3df(0, 0, 0));
  EXPECT_FALSE(zoomView(g, -1.0f));  // 0.2 - 0.2 is not above 0.05
  EXPECT_TRUE(zoomView(g, 1.0f));
  // One zoom unit changes the height by 0.2 and leaves x and z alone. Reaching 0.4 also shows that
  // the refused call before it left the height at 0.2.
  EXPECT_TRUE(near(g.camera->getPosition(), vector3df(0, 0.4f, -10)));
}

TEST_F(ViewControlTest, TurnKeepsThePositionAndThePolarAngleInRange) {
  placeCamera(g, vector3df(0, 10, -10), vector3df(0, 0, 0));
  ASSERT_TRUE(turnView(g, 0, 0));
  float p = 0, h = 0;
  sphericalAngles(g.camera->getTarget() - g.camera->getPosition(), p, h);
  EXPECT_NEAR(p, 135.0f, 1e-2f);
  EXPECT_NEAR(h, 90.0f, 1e-2f);
  ASSERT_TRUE(turnView(g, 50, 0));  // heading minus 10
  sphericalAngles(g.camera->getTarget() - g.camera->getPosition(), p, h);
  EXPECT_NEAR(h, 80.0f, 1e-2f);
  EXPECT_NEAR((g.camera->getTarget() - g.camera->getPosition()).getLength(), 1.0f, 1e-4f);
  // A vertical drag of 250 asks for 50 degrees, at 0.2 per unit. The polar angle is not clamped to
  // 179 but stays at 135, and the call still returns true.
  ASSERT_TRUE(turnView(g, 0, 250));  // 135 + 50 would pass 179: the polar angle stays
  sphericalAngles(g.camera->getTarget() - g.camera->getPosition(), p, h);
  EXPECT_NEAR(p, 135.0f, 1e-2f);
  ASSERT_TRUE(turnView(g, 0, -100));
  sphericalAngles(g.camera->getTarget() - g.camera->getPosition(), p, h);
  EXPECT_NEAR(p, 115.0f, 1e-2f);
  EXPECT_TRUE(near(g.camera->getPosition(), vector3df(0, 10, -10)));
}

TEST_F(ViewControlTest, OrthographicZoomScalesBothExtentsOnlyWhileTheyStayAboveOne) {
  // A zoom of -2 scales by 0.8. The x extent alone would pass at 1.2, but 0.96 in y refuses the
  // whole step, so neither changes. A zoom of 5 then scales both by 1.5.
  setOrthographic(g, 1.5f, 1.2f);
  EXPECT_FALSE(zoomView(g, -2.0f));  // 1.2 x 0.8 = 0.96
  EXPECT_FLOAT_EQ(g.viewExtentX, 1.5f);
  EXPECT_TRUE(zoomView(g, 5.0f));
  EXPECT_NEAR(g.viewExtentX, 2.25f, 1e-5f);
  EXPECT_NEAR(g.viewExtentY, 1.8f, 1e-5f);
  EXPECT_TRUE(g.orthographic);
}

TEST_F(ViewControlTest, SphericalAnglesRoundTrip) {
  const vector3df cases[] = {{1, 0, 0}, {0, 0, -2}, {0.3f, -0.5f, 0.8f}, {0, 1, 0}};
  for (const vector3df& v : cases) {
    float p = 0, h = 0;
    sphericalAngles(v, p, h);
    // The angles carry no length, so it is passed back in. For (0, 1, 0) the polar angle is 0 and
    // every heading gives the same vector.
    EXPECT_TRUE(near(fromSpherical(v.getLength(), p, h), v)) << v.X << " " << v.Y << " " << v.Z;
  }
}

}  // namespace
}  // namespace topo
