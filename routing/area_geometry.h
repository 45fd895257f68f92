#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <vector>

#include "routing/routing_records.h"

// The shapes of the areas, free of the engine's scene: floor heights, the box of the square
// style, the hull of the surrounding-area style, the minimum-area enclosing ellipse (Khachiyan's
// algorithm) of the bounding-ellipse style with its circle fallback, and the bars of virtual and
// peering links. Everything is triangles in world coordinates, faces wound to look outward (up
// for the flat shapes) by the engine's clockwise rule.
namespace topo {

enum AreaStyle : int { StyleSquare = 0, StyleSurrounding = 1, StyleEllipse = 2 };

struct AreaTriangle {
  irr::core::vector3df p[3];
  irr::core::vector3df normal;
};

struct AreaShape {
  enum Kind { None, Box, Polygon, Ellipse, Circle } kind = None;
  std::vector<AreaTriangle> triangles;
  irr::core::vector3df labelPosition;
};

// The member points of an area: both ends of every segment.
std::vector<irr::core::vector3df> areaPoints(const RoutingArea& area);

// The lowest member y, not below 0.035, lowered by the area's depth step (id mod 4) x 0.0025.
float areaDepthStep(uint32_t id);
float areaFloorHeight(const std::vector<irr::core::vector3df>& points, uint32_t id);

// Style 0: the members' box widened by 0.1 in x and z, its top raised by 0.1, from the floor up;
// the top is `lowered` as the floor was.
bool squareShape(const std::vector<irr::core::vector3df>& points, float floor, AreaShape& out, float lowered = 0.0f);
// Style 1: the convex hull by monotone chains, its upper chain moved 0.1 in +z, its lower chain
// 0.1 in -z; the polygon (x, z) in order. Empty when the points have no two distinct places.
std::vector<irr::core::vector2df> surroundingPolygon(const std::vector<irr::core::vector3df>& points);

// The minimum-area ellipse around the points (x, z): (p - c)^T A (p - c) <= 1, A = [[a, b], [b, c]].
struct EnclosingEllipse {
  float cx = 0, cz = 0;
  float a = 0, b = 0, c = 0;
};
// Khachiyan's algorithm (at most 1000 rounds, stops when u moves by no more than 0.0000005).
// False when a matrix has no inverse (all points on one straight line) or the result is no
// ellipse.
bool khachiyanEllipse(const std::vector<irr::core::vector3df>& points, EnclosingEllipse& out);
// Whether the points (x, z) lie on one straight line (or on one spot), within float precision.
bool pointsCollinear(const std::vector<irr::core::vector3df>& points);
// 32 rim points at theta = i * 2 pi / 32.
std::vector<irr::core::vector2df> ellipseRim(const EnclosingEllipse& e);
// Centre the mean of the points, radius the greatest distance from it + 0.2, 32 rim points.
std::vector<irr::core::vector2df> circleRim(const std::vector<irr::core::vector3df>& points,
                                           irr::core::vector2df& centre);

// The shape of an area in a style. `count` is the number of member segments of an area, or of
// member devices of a BGP group (`bgp`); the fallbacks: the surrounding area needs 2 segments
// (4 devices), else the square; the ellipse needs 2 segments (4 devices), with 1 segment (1 to 3
// devices) the circle, with none the square. Points on one straight line get the circle where an
// ellipse was asked for. An area without points has no shape (kind None, true). False only when
// a shape cannot be made.
bool areaShape(const std::vector<irr::core::vector3df>& points, size_t count, bool bgp, int style,
               float floor, AreaShape& out, float lowered = 0.0f);

// A virtual link (one arrow head, at `to`) or a BGP peering (heads at both ends): a bar from
// `from` to `to`, body 0.025 high and 0.05 wide, heads 0.4 long with a 0.1 x 0.2 base. False when
// the link is not longer than its heads.
bool linkBar(const irr::core::vector3df& from, const irr::core::vector3df& to, bool headAtFrom,
             std::vector<AreaTriangle>& out);

}  // namespace topo
