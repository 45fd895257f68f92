/*
 * Turns member points into triangle lists without touching any scene. areaShape picks the outline
 * for a style: a box, or a flat polygon, ellipse or circle rim that addFan fills from its centre.
 * Triangles are made by addTriangle, which settles winding and normal, so the builders can list
 * corners in either direction. In the flat helpers a vector2df holds (x, z), its Y being the
 * scene's z. linkBar stands apart: it builds an arrow along +x and then turns and moves it into
 * place.
 */
#include "routing/area_geometry.h"

#include <algorithm>
#include <cmath>

namespace topo {

using irr::core::vector2df;
using irr::core::vector3df;

namespace {

constexpr int kRimPoints = 32;
constexpr float kTwoPi = 6.283185307f;

// A triangle whose face looks along `outward` (its winding flipped when needed).
void addTriangle(std::vector<AreaTriangle>& out, const vector3df& a, const vector3df& b, const vector3df& c,
                 const vector3df& outward) {
  // With a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0); for an upward face
  // that points the wrong way, so b and c change places and the normal becomes (0,1,0).
  vector3df n = (b - a).crossProduct(c - a);
  AreaTriangle t{{a, b, c}, n};
  if (n.dotProduct(outward) < 0) {
    t.p[1] = c;
    t.p[2] = b;
    n = -n;
  }
  t.normal = n.normalize();
  out.push_back(t);
}

// A flat fan from the centre to the rim at height y, facing up.
void addFan(std::vector<AreaTriangle>& out, const vector2df& centre, const std::vector<vector2df>& rim, float y) {
  const vector3df c(centre.X, y, centre.Y);
  for (size_t i = 0; i < rim.size(); ++i) {
    const vector2df& a = rim[i];
    // The modulo joins the last rim point to the first. The fan covers the outline once only if
    // the centre sees the whole rim, which holds for the convex rims used here.
    const vector2df& b = rim[(i + 1) % rim.size()];
    addTriangle(out, c, vector3df(a.X, y, a.Y), vector3df(b.X, y, b.Y), vector3df(0, 1, 0));
  }
}

// Adds the six faces of the box between the corners, looking outward.
void addBox(std::vector<AreaTriangle>& out, const vector3df corner[8], const vector3df& centre) {
  // Corner numbers are three bits: 1 for the high x, 2 for the high z, 4 for the high y. Each row
  // goes round its face, so corners 0-1-2 and 0-2-3 of a row cover it without overlap.
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    const vector3df middle = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) * 0.25f;
    addTriangle(out, corner[f[0]], corner[f[1]], corner[f[2]], middle - centre);
    addTriangle(out, corner[f[0]], corner[f[2]], corner[f[3]], middle - centre);
  }
}

float cross2(const vector2df& o, const vector2df& a, const vector2df& b) {
  return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// 3 x 3 inverse through the adjugate; false for a determinant of 0 or one that is not finite.
bool invert3(const float m[3][3], float inv[3][3]) {
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  if (det == 0.0f || !std::isfinite(det)) return false;
  inv[0][0] = c00 / det;
  inv[1][0] = c01 / det;
  inv[2][0] = c02 / det;
  inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return true;
}

}  // namespace

// Neighbouring segments share an end, so points can occur twice; surroundingPolygon removes such
// doubles, circleRim counts them in its mean.
std::vector<vector3df> areaPoints(const RoutingArea& area) {
  std::vector<vector3df> points;
  points.reserve(area.members.size() * 2);
  for (const AreaSegment& s : area.members) {
    points.push_back(s.a);
    points.push_back(s.b);
  }
  return points;
}

// Overlapping areas on different steps do not fight in depth. There are four steps, so identifiers
// 4 apart, such as 5 and 9, share one.
float areaDepthStep(uint32_t id) { return static_cast<float>(id % 4) * 0.0025f; }

float areaFloorHeight(const std::vector<vector3df>& points, uint32_t id) {
  float y = points.empty() ? 0.035f : points[0].Y;
  for (const vector3df& p : points) y = std::min(y, p.Y);
  // The limit comes before the step, so the result may be a little lower than 0.035: members at
  // 0.02 with id 3 give 0.035 - 0.0075 = 0.0275.
  y = std::max(y, 0.035f);
  return y - areaDepthStep(id);
}

bool squareShape(const std::vector<vector3df>& points, float floor, AreaShape& out, float lowered) {
  out = AreaShape();
  if (points.empty()) return true;
  irr::core::aabbox3df box(points[0]);
  for (const vector3df& p : points) box.addInternalPoint(p);
  const float x0 = box.MinEdge.X - 0.1f, x1 = box.MaxEdge.X + 0.1f;
  const float z0 = box.MinEdge.Z - 0.1f, z1 = box.MaxEdge.Z + 0.1f;
  // The top steps down as the floor did, so that two boxes over the same members do not fight in
  // depth at their tops either.
  const float top = std::max(box.MaxEdge.Y + 0.1f - lowered, floor);
  vector3df corner[8];
  for (int i = 0; i < 8; ++i)
    corner[i] = vector3df((i & 1) ? x1 : x0, (i & 4) ? top : floor, (i & 2) ? z1 : z0);
  const vector3df centre((x0 + x1) / 2, (floor + top) / 2, (z0 + z1) / 2);
  out.kind = AreaShape::Box;
  addBox(out.triangles, corner, centre);
  out.labelPosition = centre + vector3df(0, 0.5f, 0);
  return true;
}

std::vector<vector2df> surroundingPolygon(const std::vector<vector3df>& points) {
  std::vector<vector2df> p;
  for (const vector3df& q : points) p.emplace_back(q.X, q.Z);
  // Both steps below lean on this order: unique removes only adjacent doubles, and the chains need
  // x to grow, with z deciding ties.
  std::sort(p.begin(), p.end(), [](const vector2df& a, const vector2df& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  p.erase(std::unique(p.begin(), p.end(), [](const vector2df& a, const vector2df& b) {
            return a.X == b.X && a.Y == b.Y;
          }), p.end());
  if (p.size() < 2) return {};
  // Monotone chains from the first to the last point: the upper one keeps right turns, the lower
  // one left turns; a point that would make a chain concave is dropped.
  std::vector<vector2df> upper, lower;
  for (const vector2df& q : p) {
    while (upper.size() >= 2 && cross2(upper[upper.size() - 2], upper.back(), q) >= 0) upper.pop_back();
    upper.push_back(q);
    while (lower.size() >= 2 && cross2(lower[lower.size() - 2], lower.back(), q) <= 0) lower.pop_back();
    lower.push_back(q);
  }
  std::vector<vector2df> polygon;
  for (const vector2df& q : upper) polygon.emplace_back(q.X, q.Y + 0.1f);
  // The lower chain is walked backwards to close the round. (0,0), (1,1), (2,0) give (0,0.1),
  // (1,1.1), (2,0.1), (2,-0.1), (0,-0.1): the first and last points stand in both chains, so the
  // outline has width there too.
  for (size_t i = lower.size(); i-- > 0;) polygon.emplace_back(lower[i].X, lower[i].Y - 0.1f);
  return polygon;
}

bool pointsCollinear(const std::vector<vector3df>& points) {
  if (points.empty()) return true;
  double mx = 0, mz = 0;
  for (const vector3df& p : points) {
    mx += p.X;
    mz += p.Z;
  }
  mx /= static_cast<double>(points.size());
  mz /= static_cast<double>(points.size());
  // Entries of a 2 x 2 scatter matrix; its two eigenvalues are the spread along the best line and
  // across it. (0,0), (1,0), (2,0) give 2 and 0, hence collinear.
  double sxx = 0, szz = 0, sxz = 0;
  for (const vector3df& p : points) {
    const double dx = p.X - mx, dz = p.Z - mz;
    sxx += dx * dx;
    szz += dz * dz;
    sxz += dx * dz;
  }
  // The spread across the best line against the spread along it.
  const double trace = sxx + szz, det = sxx * szz - sxz * sxz;
  const double root = std::sqrt(std::max(0.0, trace * trace / 4 - det));
  const double small = trace / 2 - root, large = trace / 2 + root;
  // The spreads are squared lengths: a ratio of 1e-9 is a width of about 1/30000 of the length.
  // The first test catches points on one spot.
  return large <= 1e-12 || small <= large * 1e-9;
}

bool khachiyanEllipse(const std::vector<vector3df>& points, EnclosingEllipse& out) {
  const size_t n = points.size();
  if (n == 0) return false;
  // Worked around the points' mean: the same ellipse, without single precision losing the shape
  // to large coordinates.
  double mx = 0, mz = 0;
  for (const vector3df& p : points) {
    mx += p.X;
    mz += p.Z;
  }
  mx /= static_cast<double>(n);
  mz /= static_cast<double>(n);
  // u holds one weight per point, with sum 1, starting equal. The rounds move weight to the points
  // that end up on the ellipse's edge.
  std::vector<float> px(n), pz(n), u(n, 1.0f / static_cast<float>(n)), next(n);
  for (size_t i = 0; i < n; ++i) {
    px[i] = static_cast<float>(points[i].X - mx);
    pz[i] = static_cast<float>(points[i].Z - mz);
  }
  for (int round = 0; round < 1000; ++round) {
    // The weighted sum of q q^T with q = (x, z, 1). Four corners at (+-1, +-1) with weights 0.25
    // give the unit matrix, so each measures 1 + 1 + 1 = 3 below: the step is 0 and the loop ends
    // in the first round.
    float x[3][3] = {};
    for (size_t i = 0; i < n; ++i) {
      const float q[3] = {px[i], pz[i], 1.0f};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) x[r][c] += u[i] * q[r] * q[c];
    }
    float inv[3][3];
    if (!invert3(x, inv)) return false;
    size_t j = 0;
    float largest = -1.0f;
    for (size_t i = 0; i < n; ++i) {
      const float q[3] = {px[i], pz[i], 1.0f};
      float m = 0;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m += q[r] * inv[r][c] * q[c];
      if (m > largest) {
        largest = m;
        j = i;
      }
    }
    // 3 is the dimension plus one, the value the largest measure falls to at the optimum. A point
    // measuring 6 gets a step of 3 / 15 = 0.2.
    const float step = (largest - 3.0f) / (3.0f * (largest - 1.0f));
    if (!std::isfinite(step)) return false;
    float change = 0;
    for (size_t i = 0; i < n; ++i) {
      next[i] = (1.0f - step) * u[i] + (i == j ? step : 0.0f);
      change += (next[i] - u[i]) * (next[i] - u[i]);
    }
    u.swap(next);
    if (std::sqrt(change) <= 0.0000005f) break;
  }
  float cx = 0, cz = 0;
  for (size_t i = 0; i < n; ++i) {
    cx += px[i] * u[i];
    cz += pz[i] * u[i];
  }
  float sxx = 0, sxz = 0, szz = 0;
  for (size_t i = 0; i < n; ++i) {
    sxx += u[i] * px[i] * px[i];
    sxz += u[i] * px[i] * pz[i];
    szz += u[i] * pz[i] * pz[i];
  }
  // Taking off the centre's part leaves the spread about the centre. Its inverse halved, 2 being
  // the dimension, is the matrix A; for the four corners (+-1, +-1) that is a = c = 0.5, b = 0, a
  // circle of radius 1.414.
  sxx -= cx * cx;
  sxz -= cx * cz;
  szz -= cz * cz;
  const float det = sxx * szz - sxz * sxz;
  if (det == 0.0f || !std::isfinite(det)) return false;
  out.cx = static_cast<float>(cx + mx);
  out.cz = static_cast<float>(cz + mz);
  out.a = 0.5f * szz / det;
  out.b = -0.5f * sxz / det;
  out.c = 0.5f * sxx / det;
  // d > 0 and c > 0 make A positive definite; ellipseRim takes roots of both and divides by them.
  const float d = 4 * out.a * out.c - 4 * out.b * out.b;
  return std::isfinite(out.a) && std::isfinite(out.b) && std::isfinite(out.c) && out.c > 0 && d > 0;
}

std::vector<vector2df> ellipseRim(const EnclosingEllipse& e) {
  const float d = 4 * e.a * e.c - 4 * e.b * e.b;
  const float sd = std::sqrt(d), sc = std::sqrt(e.c);
  std::vector<vector2df> rim;
  for (int i = 0; i < kRimPoints; ++i) {
    const float t = static_cast<float>(i) * kTwoPi / kRimPoints;
    rim.emplace_back(e.cx + std::cos(t) * 2 * sc / sd,
                     e.cz + (1 / sc) * (std::sin(t) - (2 * e.b / sd) * std::cos(t)));
  }
  return rim;
}

std::vector<vector2df> circleRim(const std::vector<vector3df>& points, vector2df& centre) {
  centre = vector2df(0, 0);
  for (const vector3df& p : points) centre += vector2df(p.X, p.Z);
  if (!points.empty()) centre /= static_cast<float>(points.size());
  float radius = 0;
  for (const vector3df& p : points) radius = std::max(radius, vector2df(p.X, p.Z).getDistanceFrom(centre));
  radius += 0.2f;
  std::vector<vector2df> rim;
  for (int i = 0; i < kRimPoints; ++i) {
    const float t = static_cast<float>(i) * kTwoPi / kRimPoints;
    rim.emplace_back(centre.X + radius * std::cos(t), centre.Y + radius * std::sin(t));
  }
  return rim;
}

bool areaShape(const std::vector<vector3df>& points, size_t count, bool bgp, int style, float floor,
               AreaShape& out, float lowered) {
  out = AreaShape();
  if (points.empty()) return true;
  const size_t needed = bgp ? 4 : 2;
  if (style == StyleSurrounding && count >= needed) {
    const std::vector<vector2df> polygon = surroundingPolygon(points);
    if (polygon.size() >= 3) {
      vector2df centre(0, 0);
      for (const vector2df& q : polygon) centre += q;
      centre /= static_cast<float>(polygon.size());
      out.kind = AreaShape::Polygon;
      addFan(out.triangles, centre, polygon, floor);
      out.labelPosition = vector3df(centre.X, floor + 0.5f, centre.Y);
      return true;
    }
  }
  if (style == StyleEllipse && count >= 1) {
    // Asked before the ellipse, because points in a row have no inverse matrix and the failure
    // would cost the caller the whole set.
    if (count >= needed && !pointsCollinear(points)) {
      EnclosingEllipse e;
      if (!khachiyanEllipse(points, e)) return false;
      out.kind = AreaShape::Ellipse;
      addFan(out.triangles, vector2df(e.cx, e.cz), ellipseRim(e), floor);
      out.labelPosition = vector3df(e.cx, floor + 0.5f, e.cz);
      return true;
    }
    // One segment (fewer than four devices), or members in a row: the circle.
    vector2df centre;
    const std::vector<vector2df> rim = circleRim(points, centre);
    out.kind = AreaShape::Circle;
    addFan(out.triangles, centre, rim, floor);
    out.labelPosition = vector3df(centre.X, floor + 0.5f, centre.Y);
    return true;
  }
  // Serves style 0 and is the fallback as well: too few members or no usable outline for the
  // surrounding style, or a style number not listed.
  return squareShape(points, floor, out, lowered);
}

bool linkBar(const vector3df& from, const vector3df& to, bool headAtFrom, std::vector<AreaTriangle>& out) {
  const vector3df d = to - from;
  const float length = d.getLength();
  const float heads = headAtFrom ? 0.8f : 0.4f;
  // Written as a negation so that a NaN length is refused as well.
  if (!(length > heads)) return false;
  std::vector<AreaTriangle> local;
  // Built along +x from the origin: the body between the heads' bases, the heads' apexes at the
  // link's ends.
  const float x0 = headAtFrom ? 0.4f : 0.0f, x1 = length - 0.4f;
  vector3df corner[8];
  for (int i = 0; i < 8; ++i)
    corner[i] = vector3df((i & 1) ? x1 : x0, (i & 4) ? 0.0125f : -0.0125f, (i & 2) ? 0.025f : -0.025f);
  addBox(local, corner, vector3df((x0 + x1) / 2, 0, 0));
  auto head = [&](float baseX, float apexX) {
    const vector3df apex(apexX, 0, 0);
    const vector3df base[4] = {{baseX, -0.05f, -0.1f}, {baseX, 0.05f, -0.1f}, {baseX, 0.05f, 0.1f}, {baseX, -0.05f, 0.1f}};
    const vector3df inside((baseX * 3 + apexX) / 4, 0, 0);
    for (int i = 0; i < 4; ++i) {
      const vector3df& a = base[i];
      const vector3df& b = base[(i + 1) % 4];
      addTriangle(local, apex, a, b, (apex + a + b) / 3 - inside);
    }
    addTriangle(local, base[0], base[1], base[2], vector3df(baseX - apexX, 0, 0));
    addTriangle(local, base[0], base[2], base[3], vector3df(baseX - apexX, 0, 0));
  };
  head(length - 0.4f, length);
  if (headAtFrom) head(0.4f, 0.0f);
  // Turned up by alpha = 90 degrees - theta (theta from +y) in x-y, then by beta = atan2(dz, dx)
  // in x-z, then moved to the first point.
  const float alpha = std::asin(std::max(-1.0f, std::min(1.0f, d.Y / length)));
  const float beta = std::atan2(d.Z, d.X);
  const float ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
  auto turn = [&](const vector3df& v) {
    const float x1r = v.X * ca - v.Y * sa, y1r = v.Y * ca + v.X * sa;
    return vector3df(x1r * cb - v.Z * sb, y1r, v.Z * cb + x1r * sb);
  };
  for (const AreaTriangle& t : local) {
    AreaTriangle w;
    for (int k = 0; k < 3; ++k) w.p[k] = turn(t.p[k]) + from;
    w.normal = turn(t.normal).normalize();
    out.push_back(w);
  }
  return true;
}

}  // namespace topo
