/*
 * Moves, turns and zooms the main camera in response to mouse deltas. Panning and the perspective
 * zoom both go through moveCamera, which checks the new position before it changes anything, so a
 * refused step leaves the camera untouched. Turning converts the viewing direction to spherical
 * angles, changes them and converts back.
 */
#include "editing/view_control.h"

#include <cmath>

#include "model/element.h"
#include "scene/camera.h"

using irr::core::vector3df;

namespace topo {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Where the camera may stand: above 0.05 and strictly inside +-1000 horizontally.
bool cameraPositionAllowed(const vector3df& p) {
  return p.Y > 0.05f && p.X > -1000.0f && p.X < 1000.0f && p.Z > -1000.0f && p.Z < 1000.0f;
}

bool moveCamera(GraphicsContext& g, const vector3df& step) {
  if (!g.camera || !std::isfinite(step.X) || !std::isfinite(step.Y) || !std::isfinite(step.Z)) return false;
  const vector3df position = g.camera->getPosition() + step;
  if (!cameraPositionAllowed(position)) return false;
  // Position and target shift by the same step, which keeps the viewing direction.
  const vector3df target = g.camera->getTarget() + step;
  g.camera->setPosition(position);
  g.camera->setTarget(target);
  g.camera->updateAbsolutePosition();
  return true;
}

}  // namespace

float cameraYaw(const GraphicsContext& g) {
  if (!g.camera) return 0.0f;
  const vector3df d = g.camera->getTarget() - g.camera->getPosition();
  // Looking along +z gives 0 degrees, along +x 90.
  return std::atan2(d.X, d.Z) * kRadToDeg;
}

void sphericalAngles(const vector3df& v, float& p, float& h) {
  const float r = v.getLength();
  // Rounding can push the quotient slightly past 1, where acos would return NaN, hence the clamp.
  p = r > 0.0f ? std::acos(irr::core::clamp(v.Y / r, -1.0f, 1.0f)) * kRadToDeg : 0.0f;
  // The plain atan2: a direction straight along the z axis (x exactly 0, as the default camera
  // looks) keeps its heading of +-90 degrees instead of jumping to 0 or 180.
  h = std::atan2(v.Z, v.X) * kRadToDeg;
}

vector3df fromSpherical(float r, float p, float h) {
  const float pr = p * kDegToRad, hr = h * kDegToRad;
  return vector3df(std::sin(pr) * std::cos(hr), std::cos(pr), std::sin(pr) * std::sin(hr)) * r;
}

bool panView(GraphicsContext& g, float dx, float dy) {
  if (!g.camera) return false;
  return moveCamera(g, turnFloorVector(-0.05f * dx, 0.05f * dy, -cameraYaw(g)));
}

bool turnView(GraphicsContext& g, float dx, float dy) {
  if (!g.camera || !std::isfinite(dx) || !std::isfinite(dy)) return false;
  const vector3df position = g.camera->getPosition();
  float p = 0.0f, h = 0.0f;
  sphericalAngles(g.camera->getTarget() - position, p, h);
  const float p2 = p + 0.2f * dy;
  // The angle stays strictly between 1 and 179 degrees, away from straight up or down. At 178 with
  // dy = 10 the result would be 180, so the tilt is kept while the heading still turns.
  if (p2 > 1.0f && p2 < 179.0f) p = p2;
  h -= 0.2f * dx;
  // The target ends up at distance 1 from the camera, whatever the distance was before.
  g.camera->setTarget(position + fromSpherical(1.0f, p, h));
  g.camera->updateAbsolutePosition();
  return true;
}

bool zoomView(GraphicsContext& g, float wheel) {
  if (!g.camera || !std::isfinite(wheel)) return false;
  if (g.orthographic) {
    const float f = 1.0f + 0.1f * wheel;
    const float ex = g.viewExtentX * f, ey = g.viewExtentY * f;
    // Both extents are tested before either is applied: a wheel step of 1 turns 20 into 22, while
    // -10 gives a factor of 0 and is refused.
    if (!(ex > 1.0f && ey > 1.0f)) return false;
    setOrthographic(g, ex, ey);
    return true;
  }
  return moveCamera(g, vector3df(0.0f, 0.2f * wheel, 0.0f));
}

}  // namespace topo
