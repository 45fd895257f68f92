/*
 * Computes where scene nodes go from plain values, keeping no state between calls. connectorChain
 * yields a connector's points, placeSegment fits a mesh between two points, and anchorPosition
 * reads the start of such a chain. The label and handle functions work in an element's local
 * space, so their fixed gaps are divided by the scale that the node multiplies back in.
 */
#include "model/nodes_geometry.h"

#include <cmath>

namespace topo {

using irr::core::vector3df;

namespace {
constexpr double kDegrees = 57.29577951308232;

// A zero scale yields 1, so the offsets stay finite.
float safeInverse(float v) { return v != 0.0f ? 1.0f / v : 1.0f; }
}  // namespace

// The length goes into the Y scale, which suits a mesh one unit tall. From (0,0,0) to (3,0,0) the
// result is position (1.5,0,0), rotation (90,90,0) and scale (width,3,width).
SegmentPlacement placeSegment(const vector3df& a, const vector3df& b, float width) {
  SegmentPlacement out;
  const vector3df d = b - a;
  out.position = a + d / 2.0f;
  const double length = std::sqrt(double(d.X) * d.X + double(d.Y) * d.Y + double(d.Z) * d.Z);
  double angleX = 0.0;
  double angleY = 0.0;
  // Equal end points skip the division by zero: the angles stay 0 and the Y scale is 0.
  if (length > 0.0) {
    if (d.X != 0.0f)
      angleY = std::atan2(double(d.Z), double(d.X)) * kDegrees;
    else
      angleY = d.Z < 0.0f ? 180.0 : 0.0;
    double cosine = double(d.Y) / length;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    angleX = std::acos(cosine) * kDegrees;
  }
  // A segment along Z keeps its Y angle at 0: the mesh stands along Y and is tipped over X only.
  out.rotation = vector3df(static_cast<float>(angleX), d.X != 0.0f ? static_cast<float>(90.0 - angleY) : 0.0f, 0.0f);
  out.scale = vector3df(width, static_cast<float>(length), width);
  return out;
}

std::vector<vector3df> connectorChain(const Connector& c) {
  std::vector<vector3df> chain;
  chain.reserve(static_cast<size_t>(c.pointCount) + 2);
  // A missing end adds no point, so the chain may start at a bend point or be empty.
  if (c.end1) chain.push_back(hookWorldPosition(*c.end1, c.hook1));
  const int32_t count = c.pointCount < 0 ? 0 : (c.pointCount > MaxPoints ? MaxPoints : c.pointCount);
  for (int32_t i = 0; i < count; ++i) chain.push_back(c.points[i].position);
  if (c.end2) chain.push_back(hookWorldPosition(*c.end2, c.hook2));
  return chain;
}

bool nameLabelOffset(const Element& e, vector3df& offset) {
  // With a Y scale of 2, the 0.3 gap becomes 0.15 here and 0.3 again once the node is scaled.
  const float ix = safeInverse(e.scale.X);
  const float iy = safeInverse(e.scale.Y);
  const float iz = safeInverse(e.scale.Z);
  switch (e.namePosition) {
    case 0: offset = vector3df(0, e.boxMax.Y + 0.3f * iy, 0); return true;
    case 1: offset = vector3df(e.boxMin.X - 0.6f * ix, 0, 0); return true;
    case 2: offset = vector3df(e.boxMax.X + 0.6f * ix, 0, 0); return true;
    case 3: offset = vector3df(0, 0, e.boxMin.Z - 0.6f * iz); return true;
    case 4: offset = vector3df(e.boxMin.X - 0.5f * ix, 0, e.boxMin.Z - 0.4f * iz); return true;
    case 5: offset = vector3df(e.boxMax.X + 0.5f * ix, 0, e.boxMin.Z - 0.4f * iz); return true;
    default: return false;
  }
}

vector3df scaleHandlePosition(const Element& e) {
  return vector3df(e.boxMax.X + 0.1f * safeInverse(e.scale.X), e.boxMin.Y, e.boxMin.Z - 0.1f * safeInverse(e.scale.Z));
}

vector3df rotateHandlePosition(const Element& e) {
  return vector3df(0, e.boxMax.Y + 0.1f * safeInverse(e.scale.Y), 0);
}

vector3df heightHandlePosition(const Element& e) {
  return vector3df(0, e.boxMin.Y, e.boxMin.Z - 0.1f * safeInverse(e.scale.Z));
}

vector3df inverseScale(const Element& e) {
  return vector3df(safeInverse(e.scale.X), safeInverse(e.scale.Y), safeInverse(e.scale.Z));
}

vector3df anchorPosition(const std::vector<vector3df>& chain) {
  vector3df p;
  // A single point stands in for the middle; an empty chain gives (0, 0.2, 0).
  if (chain.size() >= 2)
    p = chain[0] + (chain[1] - chain[0]) / 2.0f;
  else if (!chain.empty())
    p = chain[0];
  return p + vector3df(0, 0.2f, 0);
}

}  // namespace topo
