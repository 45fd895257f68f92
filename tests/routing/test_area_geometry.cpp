// The shapes of the three styles, their fallbacks, the floor heights and the link bars.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "routing/area_geometry.h"

using namespace topo;
using irr::core::vector2df;
using irr::core::vector3df;

namespace {

using Points = std::vector<vector3df>;

float inside(const EnclosingEllipse& e, const vector3df& p) {
  const float x = p.X - e.cx, z = p.Z - e.cz;
  return e.a * x * x + 2 * e.b * x * z + e.c * z * z;
}

// Every triangle's winding agrees with its normal, and the normal has unit length.
void expectConsistentWinding(const std::vector<AreaTriangle>& triangles) {
  for (const AreaTriangle& t : triangles) {
    const vector3df n = (t.p[1] - t.p[0]).crossProduct(t.p[2] - t.p[0]);
    EXPECT_GT(n.dotProduct(t.normal), 0.0f);
    EXPECT_NEAR(t.normal.getLength(), 1.0f, 1e-4);
  }
}

TEST(AreaGeometry, FloorHeights) {
  // Three areas stacked at one spot differ by their ids.
  const Points floorPoints{{0, 0, 0}, {1, 0, 0}};
  EXPECT_FLOAT_EQ(areaFloorHeight(floorPoints, 4), 0.035f);
  EXPECT_FLOAT_EQ(areaFloorHeight(floorPoints, 5), 0.0325f);
  EXPECT_FLOAT_EQ(areaFloorHeight(floorPoints, 6), 0.03f);
  EXPECT_FLOAT_EQ(areaFloorHeight(floorPoints, 7), 0.0275f);
  // The lowest member counts.
  EXPECT_FLOAT_EQ(areaFloorHeight(Points{{0, 2, 0}, {0, 1.5f, 0}}, 8), 1.5f);
}

TEST(AreaGeometry, SquareIsTheWidenedBoxFromTheFloor) {
  AreaShape shape;
  ASSERT_TRUE(squareShape(Points{{0, 0.5f, 0}, {2, 1, 3}}, 0.035f, shape));
  ASSERT_EQ(shape.kind, AreaShape::Box);
  ASSERT_EQ(shape.triangles.size(), 12u);
  irr::core::aabbox3df box(shape.triangles[0].p[0]);
  for (const AreaTriangle& t : shape.triangles)
    for (const vector3df& p : t.p) box.addInternalPoint(p);
  EXPECT_NEAR(box.MinEdge.X, -0.1f, 1e-5);
  EXPECT_NEAR(box.MaxEdge.Z, 3.1f, 1e-5);
  EXPECT_NEAR(box.MinEdge.Y, 0.035f, 1e-5);
  EXPECT_NEAR(box.MaxEdge.Y, 1.1f, 1e-5);
  expectConsistentWinding(shape.triangles);
  // Each face looks away from the box centre.
  const vector3df centre = box.getCenter();
  for (const AreaTriangle& t : shape.triangles)
    EXPECT_GT(((t.p[0] + t.p[1] + t.p[2]) / 3 - centre).dotProduct(t.normal), 0.0f);
  EXPECT_NEAR(shape.labelPosition.Y, centre.Y + 0.5f, 1e-5);
  // Two boxes over the same members differ at the top as at the floor.
  AreaShape lower;
  ASSERT_TRUE(squareShape(Points{{0, 0.5f, 0}, {2, 1, 3}}, 0.0325f, lower, 0.0025f));
  float top = 0;
  for (const AreaTriangle& t : lower.triangles)
    for (const vector3df& p : t.p) top = std::max(top, p.Y);
  EXPECT_NEAR(top, 1.0975f, 1e-5);
  ASSERT_TRUE(squareShape(Points{}, 0.035f, shape));
  EXPECT_EQ(shape.kind, AreaShape::None);
}

TEST(AreaGeometry, SurroundingPolygonDropsInnerPointsAndMovesTheChainsOut) {
  const Points points{{0, 0, 0}, {2, 0, 2}, {2, 0, 0.5f}, {4, 0, 0}, {2, 0, -2}, {1, 0, 0.2f}};
  const std::vector<vector2df> polygon = surroundingPolygon(points);
  // Upper chain (0,0) (2,2) (4,0) up by 0.1, lower chain (4,0) (2,-2) (0,0) down by 0.1.
  const std::vector<vector2df> expected{{0, 0.1f}, {2, 2.1f}, {4, 0.1f}, {4, -0.1f}, {2, -2.1f}, {0, -0.1f}};
  ASSERT_EQ(polygon.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(polygon[i].X, expected[i].X, 1e-5) << i;
    EXPECT_NEAR(polygon[i].Y, expected[i].Y, 1e-5) << i;
  }
  EXPECT_TRUE(surroundingPolygon(Points{{1, 0, 1}, {1, 0, 1}}).empty());
}

TEST(AreaGeometry, KhachiyanEnclosesThePoints) {
  // The corners of a square: the smallest ellipse is the circle through them.
  EnclosingEllipse e;
  ASSERT_TRUE(khachiyanEllipse(Points{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, e));
  EXPECT_NEAR(e.cx, 0.0f, 1e-3);
  EXPECT_NEAR(e.cz, 0.0f, 1e-3);
  EXPECT_NEAR(e.a, 0.5f, 1e-3);
  EXPECT_NEAR(e.b, 0.0f, 1e-3);
  EXPECT_NEAR(e.c, 0.5f, 1e-3);
  // A turned, stretched cloud far from the origin: every point within the rim (up to the
  // algorithm's tolerance), and the rim's points on the ellipse.
  const Points cloud{{100, 0, 200}, {104, 0, 203}, {103, 0, 201}, {101, 0, 202}, {106, 0, 204.5f}, {102, 0, 200.2f}};
  ASSERT_TRUE(khachiyanEllipse(cloud, e));
  for (const vector3df& p : cloud) EXPECT_LE(inside(e, p), 1.01f);
  for (const vector2df& r : ellipseRim(e)) EXPECT_NEAR(inside(e, vector3df(r.X, 0, r.Y)), 1.0f, 1e-2);
  EXPECT_EQ(ellipseRim(e).size(), 32u);
}

TEST(AreaGeometry, PointsOnOneLineHaveNoEllipse) {
  const Points lines[] = {
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}},
      {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {7, 0, 7}},
      {{0.3f, 0, 0.7f}, {0.6f, 0, 1.4f}, {1.2f, 0, 2.8f}, {3.3f, 0, 7.7f}},
      {{2, 0, 2}, {2, 0, 2}, {2, 0, 2}, {2, 0, 2}},
  };
  for (const Points& line : lines) {
    EXPECT_TRUE(pointsCollinear(line));
    // Drawn as a circle around them instead of failing (and hiding the protocol).
    AreaShape shape;
    ASSERT_TRUE(areaShape(line, 2, false, StyleEllipse, 0.035f, shape));
    EXPECT_EQ(shape.kind, AreaShape::Circle);
    EXPECT_EQ(shape.triangles.size(), 32u);
  }
  EnclosingEllipse e;
  EXPECT_FALSE(khachiyanEllipse(lines[0], e));
  EXPECT_FALSE(pointsCollinear(Points{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
}

TEST(AreaGeometry, StylesAndTheirFallbacks) {
  const Points one{{0, 0, 0}, {2, 0, 1}};
  const Points two{{0, 0, 0}, {2, 0, 1}, {2, 0, 1}, {1, 0, 3}};
  const Points three{{0, 1, 0}, {2, 1, 1}, {1, 1, 3}};
  const Points four{{0, 1, 0}, {2, 1, 1}, {1, 1, 3}, {-1, 1, 2}};
  struct Case {
    const char* name;
    const Points* points;
    size_t count;
    bool bgp;
    int style;
    AreaShape::Kind kind;
  } cases[] = {
      {"area square", &two, 2, false, StyleSquare, AreaShape::Box},
      {"area surrounding", &two, 2, false, StyleSurrounding, AreaShape::Polygon},
      {"area surrounding, one segment", &one, 1, false, StyleSurrounding, AreaShape::Box},
      {"area ellipse", &two, 2, false, StyleEllipse, AreaShape::Ellipse},
      {"area ellipse, one segment", &one, 1, false, StyleEllipse, AreaShape::Circle},
      {"bgp square", &three, 3, true, StyleSquare, AreaShape::Box},
      {"bgp of three, surrounding", &three, 3, true, StyleSurrounding, AreaShape::Box},
      {"bgp of three, ellipse", &three, 3, true, StyleEllipse, AreaShape::Circle},
      {"bgp of four, surrounding", &four, 4, true, StyleSurrounding, AreaShape::Polygon},
      {"bgp of four, ellipse", &four, 4, true, StyleEllipse, AreaShape::Ellipse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaShape shape;
    ASSERT_TRUE(areaShape(*c.points, c.count, c.bgp, c.style, 0.035f, shape));
    EXPECT_EQ(shape.kind, c.kind);
    expectConsistentWinding(shape.triangles);
    if (c.kind != AreaShape::Box) {
      // Flat shapes lie at the floor height and face up.
      for (const AreaTriangle& t : shape.triangles) {
        EXPECT_GT(t.normal.Y, 0.99f);
        for (const vector3df& p : t.p) EXPECT_FLOAT_EQ(p.Y, 0.035f);
      }
      EXPECT_FLOAT_EQ(shape.labelPosition.Y, 0.535f);
    }
  }
  for (int style : {StyleSquare, StyleSurrounding, StyleEllipse}) {
    AreaShape shape;
    ASSERT_TRUE(areaShape(Points{}, 0, true, style, 0.035f, shape));
    EXPECT_EQ(shape.kind, AreaShape::None);
    EXPECT_TRUE(shape.triangles.empty());
  }
  // The circle of one device: its radius is 0.2.
  AreaShape circle;
  ASSERT_TRUE(areaShape(Points{{3, 1, 4}}, 1, true, StyleEllipse, 1.0f, circle));
  for (const AreaTriangle& t : circle.triangles)
    for (const vector3df& p : t.p) EXPECT_LE(vector2df(p.X - 3, p.Z - 4).getLength(), 0.2001f);
}

TEST(AreaGeometry, LinkBars) {
  std::vector<AreaTriangle> bar;
  // A virtual link has one head (6 faces), a peering two; the body is a box (12 faces).
  ASSERT_TRUE(linkBar({0, 1, 0}, {3, 2, 4}, false, bar));
  EXPECT_EQ(bar.size(), 18u);
  bar.clear();
  ASSERT_TRUE(linkBar({0, 1, 0}, {3, 2, 4}, true, bar));
  EXPECT_EQ(bar.size(), 24u);
  expectConsistentWinding(bar);
  // Both apexes are at the link's ends, and nothing lies farther than 0.11 from the link's line.
  const vector3df from(0, 1, 0), to(3, 2, 4);
  const irr::core::line3df line(from, to);
  bool fromReached = false, toReached = false;
  for (const AreaTriangle& t : bar)
    for (const vector3df& p : t.p) {
      fromReached = fromReached || p.getDistanceFrom(from) < 1e-4f;
      toReached = toReached || p.getDistanceFrom(to) < 1e-4f;
      EXPECT_LE(line.getClosestPoint(p).getDistanceFrom(p), 0.1119f);
    }
  EXPECT_TRUE(fromReached);
  EXPECT_TRUE(toReached);
  // A level bar is 0.025 high in its body: the body's vertices near the middle.
  bar.clear();
  ASSERT_TRUE(linkBar({0, 0, 0}, {2, 0, 0}, false, bar));
  float top = -1;
  for (const AreaTriangle& t : bar)
    for (const vector3df& p : t.p)
      if (p.X < 1.5f) top = std::max(top, p.Y);  // the body, before the head's base at 1.6
  EXPECT_NEAR(top, 0.0125f, 1e-5);
  // Not longer than its heads: no bar.
  EXPECT_FALSE(linkBar({0, 0, 0}, {0.4f, 0, 0}, false, bar));
  EXPECT_FALSE(linkBar({0, 0, 0}, {0.79f, 0, 0}, true, bar));
  EXPECT_FALSE(linkBar({1, 1, 1}, {1, 1, 1}, true, bar));
  EXPECT_TRUE(linkBar({0, 0, 0}, {0, 0.81f, 0}, true, bar));  // straight up
}

}  // namespace
