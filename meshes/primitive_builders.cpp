/*
 * Computes the geometry of the six primitives. Each build function appends positions, normals and
 * texture coordinates to a local Builder, adds index triples, and lets finish() pack everything
 * into a mesh with one buffer. Indices are worked out from the order in which vertices were
 * appended, so vertex calls and index formulas or tables have to change together. Y points up. A
 * null result means that the parameters give no mesh; otherwise the caller holds the one reference
 * and has to drop it.
 */
#include "meshes/primitive_builders.h"

#include <cmath>
#include <vector>

namespace topo {

using irr::core::vector2df;
using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = kPi / 180.0f;
// 65536 vertices have indices 0 to 65535, which is just what an unsigned 16-bit index can hold.
constexpr unsigned kMaxVertices = 65536;  // 16-bit indices

const SColor kWhite(255, 255, 255, 255);

struct Builder {
  std::vector<S3DVertex> vertices;
  std::vector<irr::u16> indices;

  void vertex(const vector3df& pos, const vector3df& normal, float u, float v) {
    vertices.emplace_back(pos, normal, kWhite, vector2df(u, v));
  }
  // The indices are narrowed without a check; the vertex limit tested in finish() is what rules
  // out wrapped values in a finished mesh.
  void triangle(unsigned a, unsigned b, unsigned c) {
    indices.push_back(static_cast<irr::u16>(a));
    indices.push_back(static_cast<irr::u16>(b));
    indices.push_back(static_cast<irr::u16>(c));
  }
  // Refuses an empty or oversized mesh before allocating anything, so the early return has nothing
  // to release.
  irr::scene::SMesh* finish() const {
    if (vertices.empty() || vertices.size() > kMaxVertices || indices.empty()) return nullptr;
    auto* buffer = new irr::scene::SMeshBuffer();
    buffer->append(vertices.data(), static_cast<irr::u32>(vertices.size()), indices.data(),
                   static_cast<irr::u32>(indices.size()));
    // Has to come before the mesh's own box is computed, since that one is merged from the boxes
    // of its buffers.
    buffer->recalculateBoundingBox();
    auto* mesh = new irr::scene::SMesh();
    mesh->addMeshBuffer(buffer);
    // The mesh took its own reference when the buffer was added; dropping the one from new leaves
    // the mesh as sole owner.
    buffer->drop();
    mesh->recalculateBoundingBox();
    return mesh;
  }
};

// Works on a copy because normalize() changes the vector in place. A zero vector stays zero.
vector3df normalised(vector3df v) { return v.normalize(); }

// Texture corners (X1, Y1), (X2, Y1), (X2, Y2), (X1, Y2) of a rectangle, optionally mirrored
// ((X2, Y1), (X1, Y1), (X1, Y2), (X2, Y2)).
vector2df corner(const TexRect& r, int i, bool mirrored) {
  float a = mirrored ? r.x2 : r.x1;
  float b = mirrored ? r.x1 : r.x2;
  switch (i) {
    case 0: return {a, r.y1};
    case 1: return {b, r.y1};
    case 2: return {b, r.y2};
    default: return {a, r.y2};
  }
}

// Adds four vertices but no indices; the caller's index table supplies those. Corners 0 and 1 get
// Y1, corners 2 and 3 get Y2, so the points have to be passed in that order around the face.
void quad(Builder& b, const vector3df (&p)[4], const vector3df& normal, const TexRect& r,
          bool mirrored) {
  for (int i = 0; i < 4; ++i) {
    vector2df t = corner(r, i, mirrored);
    b.vertex(p[i], normal, t.X, t.Y);
  }
}

// Maps lo..hi onto X1..X2: with a rectangle from 0 to 1, the value 0.25 in -0.5..0.5 gives 0.75.
// An empty range returns X1 instead of dividing by zero.
float lerpU(const TexRect& r, float value, float lo, float hi) {
  if (hi - lo == 0.0f) return r.x1;
  return r.x1 + (r.x2 - r.x1) * (value - lo) / (hi - lo);
}

}  // namespace

// ---- Cube ---------------------------------------------------------------------------------

irr::scene::SMesh* buildCube(const CubeParams& p) {
  // The bottom is centred on the origin and only the top is shifted by dx and dz. Vertices come in
  // fours: top 0-3, bottom 4-7, front 8-11, back 12-15, left 16-19, right 20-23.
  Builder b;
  const float h = p.height / 2;
  const float tx0 = p.dx - p.topWidth / 2, tx1 = p.dx + p.topWidth / 2;
  const float tz0 = p.dz - p.topDepth / 2, tz1 = p.dz + p.topDepth / 2;
  const float bx0 = -p.bottomWidth / 2, bx1 = p.bottomWidth / 2;
  const float bz0 = -p.bottomDepth / 2, bz1 = p.bottomDepth / 2;

  const vector3df top[4] = {{tx0, h, tz1}, {tx1, h, tz1}, {tx1, h, tz0}, {tx0, h, tz0}};
  quad(b, top, {0, 1, 0}, p.top, false);
  const vector3df bottom[4] = {{bx0, -h, bz1}, {bx1, -h, bz1}, {bx1, -h, bz0}, {bx0, -h, bz0}};
  quad(b, bottom, {0, -1, 0}, p.bottom, false);

  // The range spans both the top and the bottom edge, so the texture is cut off along a slanted
  // side and not squeezed. With bottom width 1, top width 0.5 and no shift, the top edge runs from
  // 0.25 to 0.75 of the rectangle.
  const float xmin = std::min(bx0, tx0), xmax = std::max(bx1, tx1);
  const float zmin = std::min(bz0, tz0), zmax = std::max(bz1, tz1);

  // Each side: top edge (two vertices) then bottom edge, outward direction, rectangle, and
  // whether u follows x (front, back) or z (left, right).
  struct Side {
    vector3df p[4];
    vector3df outward;
    const TexRect* rect;
    bool alongX;
  };
  const Side sides[4] = {
      {{{tx0, h, tz0}, {tx1, h, tz0}, {bx1, -h, bz0}, {bx0, -h, bz0}}, {0, 0, -1}, &p.front, true},
      {{{tx0, h, tz1}, {tx1, h, tz1}, {bx1, -h, bz1}, {bx0, -h, bz1}}, {0, 0, 1}, &p.back, true},
      {{{tx0, h, tz0}, {tx0, h, tz1}, {bx0, -h, bz1}, {bx0, -h, bz0}}, {-1, 0, 0}, &p.left, false},
      {{{tx1, h, tz0}, {tx1, h, tz1}, {bx1, -h, bz1}, {bx1, -h, bz0}}, {1, 0, 0}, &p.right, false},
  };
  for (const Side& s : sides) {
    // The face normal from two of its edges, turned to point outwards; a face without area
    // falls back to its axis.
    vector3df n = (s.p[1] - s.p[0]).crossProduct(s.p[3] - s.p[0]);
    // Reached when the first corner has no usable angle, for example when a top width of 0 makes
    // the upper edge vanish; the lower edge then gives the normal.
    if (n.getLengthSQ() == 0.0f) n = (s.p[2] - s.p[3]).crossProduct(s.p[0] - s.p[3]);
    if (n.getLengthSQ() == 0.0f) n = s.outward;
    // Opposite sides list their corners in the same direction, so the cross product points the
    // same way for both. On an upright cube front and back both yield -Z, and the back is flipped
    // here.
    if (n.dotProduct(s.outward) < 0) n = -n;
    n.normalize();
    for (int i = 0; i < 4; ++i) {
      float u = s.alongX ? lerpU(*s.rect, s.p[i].X, xmin, xmax) : lerpU(*s.rect, s.p[i].Z, zmin, zmax);
      b.vertex(s.p[i], n, u, i < 2 ? s.rect->y1 : s.rect->y2);
    }
  }
  // Bottom, back and left have the last two indices of each triangle swapped, because their
  // corners run the other way round when seen from outside.
  const irr::u16 idx[36] = {0,  1,  2,  0,  2,  3,  4,  6,  5,  4,  7,  6,  8,  9,  10, 8,  10, 11,
                            12, 14, 13, 12, 15, 14, 16, 18, 17, 16, 19, 18, 20, 21, 22, 20, 22, 23};
  b.indices.assign(idx, idx + 36);
  return b.finish();
}

// ---- Cone ---------------------------------------------------------------------------------

irr::scene::SMesh* buildCone(const ConeParams& p) {
  const int n = p.points;
  // Tested before the division by n. There are 3 vertices for each side face and 1 for each base
  // corner, so 4 points make 16 vertices.
  if (n < 3 || 4u * static_cast<unsigned>(n) > kMaxVertices) return nullptr;
  Builder b;
  const float t = 2 * kPi / n;
  const float h = p.height / 2;
  const vector3df apex(p.dx, h, p.dz);
  auto basePoint = [&](float a) { return vector3df(p.width / 2 * std::cos(a), -h, p.depth / 2 * std::sin(a)); };
  const TexRect& f = p.front;
  for (int k = 0; k < n; ++k) {
    // Half a step back puts the middle of face 0 on the +X axis. With 4 points the corners lie at
    // -45, 45, 135 and 225 degrees, so the base edges are parallel to the axes.
    float a = t * (k - 0.5f);
    vector3df first = basePoint(a), second = basePoint(a + t);
    vector3df normal = normalised((apex - first).crossProduct(second - first));
    b.vertex(first, normal, f.x1 + (f.x2 - f.x1) * k / n, f.y2);
    // The apex is repeated for every face, so each face keeps its own flat normal and its own u,
    // halfway between its base corners.
    b.vertex(apex, normal, f.x1 + (f.x2 - f.x1) * (k + 0.5f) / n, f.y1);
    b.vertex(second, normal, f.x1 + (f.x2 - f.x1) * (k + 1.0f) / n, f.y2);
    b.triangle(3 * k, 3 * k + 1, 3 * k + 2);
  }
  const TexRect& r = p.bottom;
  for (int i = 0; i < n; ++i) {
    float a = t * (i - 0.5f);
    // Places the base outline on the ellipse inscribed in the rectangle: cos = -1 falls on X1 and
    // cos = 1 on X2.
    b.vertex(basePoint(a), {0, -1, 0}, r.x1 + (std::cos(a) + 1) * (r.x2 - r.x1) / 2,
             r.y1 + (std::sin(a) + 1) * (r.y2 - r.y1) / 2);
  }
  // Base vertices start at 3n. For n = 4 the fan is (12, 13, 14) and (12, 14, 15).
  for (int i = 0; i <= n - 3; ++i) b.triangle(3 * n, 3 * n + i + 1, 3 * n + i + 2);
  return b.finish();
}

// ---- Torus --------------------------------------------------------------------------------

irr::scene::SMesh* buildTorus(const TorusParams& p) {
  const int c = p.rings, pc = p.circlePoints;
  // Fewer than two rings or points leave nothing to join (and the ring angle would divide by
  // zero); more than 16-bit indices can address is refused as well.
  if (c < 2 || pc < 2 || static_cast<long long>(c) * pc > kMaxVertices) return nullptr;
  Builder b;
  const TexRect& r = p.texture;
  for (int i = 0; i < c; ++i) {
    // Dividing by c - 1 puts the first and last ring exactly on the two ends of the sweep: 4 rings
    // over 90 degrees stand at 0, 30, 60 and 90.
    float th = static_cast<float>(i) * p.revolutionAngle / (c - 1) * kDegToRad;
    float ct = std::cos(th), st = std::sin(th);
    for (int j = 0; j < pc; ++j) {
      float e = 1.0f, s = 0.0f;
      // The first and last point use exact values, so the circle closes without a rounding gap.
      if (j != 0 && j != pc - 1) {
        float ph = 2 * kPi * j / (pc - 1);
        e = std::cos(ph);
        s = std::sin(ph);
      }
      // Distance from the Y axis. With radius 0.1 and revolution radius 0.4 it runs from 0.3 on
      // the inside to 0.5 on the outside.
      float ring = e * p.radius + p.revolutionRadius;
      b.vertex({ring * ct, p.radius * s, ring * st}, {e * ct, s, e * st},
               r.x1 + (r.x2 - r.x1) * i / c, r.y1 + (r.y2 - r.y1) * j / pc);
    }
  }
  auto joinRings = [&](int k, int k1) {
    for (int l = 0; l <= pc - 2; ++l) {
      int a = l + pc * k, bb = l + pc * k1;
      b.triangle(a, a + 1, bb + 1);
      b.triangle(a, bb + 1, bb);
    }
  };
  for (int k = 0; k + 1 < c; ++k) joinRings(k, k + 1);
  // After a full turn the last ring lies where the first one is, so there are no ends to close.
  // Any other angle leaves two open ends, each closed by a fan over its ring; the fans wind in
  // opposite directions because the ends face away from each other.
  if (p.revolutionAngle == 360) {
    joinRings(c - 1, 0);
  } else {
    const int f = pc * (c - 1);
    for (int k = 0; k <= pc - 3; ++k) b.triangle(0, k + 2, k + 1);
    for (int k = 0; k <= pc - 3; ++k) b.triangle(f, f + k + 1, f + k + 2);
  }
  return b.finish();
}

// ---- Sphere -------------------------------------------------------------------------------

irr::scene::SMesh* buildSphere(const SphereParams& p) {
  if (!p.top && !p.bottom) return nullptr;
  const bool closed = p.top && p.bottom;
  const bool lower = !p.top;  // the bowl below the equator
  const float ySign = lower ? -1.0f : 1.0f;
  Builder b;
  const TexRect& r = p.texture;
  // The ellipsoid's gradient (x/W², y/H², z/D² up to a factor) written without dividing, so a
  // zero size gives a zero normal instead of infinities.
  const float wd = p.height * p.depth, hd = p.width * p.depth, wh = p.width * p.height;
  // The normal computed in ring() is the gradient multiplied by W*H*D. A negative product would
  // turn it inwards, and this sign turns it back.
  const float volumeSign = (p.width * p.height * p.depth) < 0 ? -1.0f : 1.0f;

  auto ring = [&](int l, bool inner, bool pole) {
    // Rings are 11 degrees apart, from the pole at 90 down: ring 8 lies at 2 degrees, and ring 16
    // would stop at -86 if it were not set to the pole.
    float lat = (90.0f - 11.0f * l) * kDegToRad;
    float cl = std::cos(lat), sl = std::sin(lat);
    if (closed && l == 16) {  // the closed ellipsoid ends exactly on the south pole
      cl = 0.0f;
      sl = -1.0f;
    }
    if (l == 0) {
      cl = 0.0f;
      sl = 1.0f;
    }
    // The inner wall of a half sphere is slightly smaller, which gives the shell its thickness:
    // for width 1 the radius is 0.476 against 0.5.
    const float div = inner ? 2.1f : 2.0f;
    for (int m = 0; m <= 32; ++m) {
      float co = 1.0f, so = 0.0f;
      // Column 32 repeats column 0 so that the seam can carry both ends of the texture. Steps of
      // 11 degrees reach 341 at column 31, so the last strip is 19 degrees wide.
      if (m != 0 && m != 32) {
        float lon = 11.0f * m * kDegToRad;
        co = std::cos(lon);
        so = std::sin(lon);
      }
      vector3df pos(p.width * cl * co / div, ySign * p.height * sl / div, p.depth * cl * so / div);
      if (pole) pos = vector3df(0, ySign * sl * p.height / 2, 0);
      vector3df n(cl * co * wd, sl * hd, cl * so * wh);
      n *= volumeSign;
      n.Y *= ySign;
      n.normalize();
      if (inner) n = -n;
      b.vertex(pos, n, r.x1 + (r.x2 - r.x1) * m / 32.0f, r.y1 + (r.y2 - r.y1) * l / 16.0f);
    }
  };

  int lastRing;
  if (closed) {
    for (int l = 0; l <= 16; ++l) ring(l, false, l == 0 || l == 16);
    lastRing = 16;
  } else {
    // A half runs from the pole down the outer wall and back up the inner one, 18 rings in all.
    // Joining ring 8 to ring 9, the same latitude outside and inside, makes the rim.
    for (int l = 0; l <= 8; ++l) ring(l, false, l == 0);
    for (int l = 8; l >= 0; --l) ring(l, true, l == 0);
    lastRing = 17;
  }
  for (int rr = 1; rr <= lastRing; ++rr) {
    for (int m = 0; m <= 32; ++m) {
      int m1 = (m + 1) % 33;
      int cur = 33 * rr, prev = 33 * (rr - 1);
      // The lower half mirrors Y, which reverses the winding, so its triangles are listed the
      // other way round. The tests on rr leave out triangles with two corners on a pole, as those
      // have no area.
      if (!lower) {
        if (rr != lastRing) b.triangle(cur + m, prev + m1, cur + m1);
        if (rr != 1) b.triangle(cur + m, prev + m, prev + m1);
      } else {
        if (rr != lastRing) b.triangle(cur + m, cur + m1, prev + m1);
        if (rr != 1) b.triangle(cur + m, prev + m1, prev + m);
      }
    }
  }
  return b.finish();
}

// ---- Cylinder -----------------------------------------------------------------------------

irr::scene::SMesh* buildCylinder(const CylinderParams& p) {
  if (!p.sideExternal) return nullptr;
  constexpr float kStep = 0.19634955f;  // 2 pi / 32
  // Wraps in both directions: -1 becomes 31 and 32 becomes 0. wallNormal can therefore ask for the
  // neighbours of any column, and column 32 meets column 0 exactly.
  auto angleOf = [](int k) { return ((k % 32 + 32) % 32) * kStep; };
  // Slopes the top along X. With height1 = 1 and height2 = 2 it lies at 0.5 for c = -1 and at 1.5
  // for c = 1; the bottom is at -0.5, so the wall is 1 and 2 high.
  auto yTop = [&](float c) { return p.height1 / 2 + (c + 1) / 2 * (p.height2 - p.height1); };
  auto topRim = [&](int k, float div) {
    float a = angleOf(k), c = std::cos(a), s = std::sin(a);
    return vector3df(p.dx + p.topWidth * c / div, yTop(c), p.dz + p.topDepth * s / div);
  };
  auto bottomRim = [&](int k, float div) {
    float a = angleOf(k), c = std::cos(a), s = std::sin(a);
    // The divisor also applies to Y, so a value of 2.1 lifts the inner floor a little above the
    // outer one.
    return vector3df(p.bottomWidth * c / div, -p.height1 / div, p.bottomDepth * s / div);
  };
  // The outward normal of the wall at column k: the rim's tangent crossed with the wall line.
  auto wallNormal = [&](int k, bool atTop) {
    vector3df tangent = atTop ? topRim(k + 1, 2) - topRim(k - 1, 2) : bottomRim(k + 1, 2) - bottomRim(k - 1, 2);
    return normalised(tangent.crossProduct(bottomRim(k, 2) - topRim(k, 2)));
  };
  auto capUV = [](const TexRect& r, float c, float s) {
    return vector2df(r.x1 + (r.x2 - r.x1) * (c / 2 + 0.5f), r.y1 + (r.y2 - r.y1) * (s / 2 + 0.5f));
  };
  const TexRect& side = p.side;
  auto sideU = [&](int k) { return side.x1 + (side.x2 - side.x1) * k / 32.0f; };

  Builder b;
  if (p.topExternal && p.bottomExternal) {
    // The top plane rises by H2 - H1 across the top's width: its normal leans against the slope.
    const vector3df topNormal = normalised(vector3df(-(p.height2 - p.height1), p.topWidth, 0));
    // Each column adds four vertices: top cap 4k, wall top 4k+1, wall bottom 4k+2, bottom cap
    // 4k+3. The rim points are doubled because cap and wall need different normals.
    for (int k = 0; k <= 32; ++k) {
      float a = angleOf(k), c = std::cos(a), s = std::sin(a);
      vector3df t = topRim(k, 2), bt = bottomRim(k, 2);
      vector2df tt = capUV(p.top, c, s), bb = capUV(p.bottom, c, s);
      b.vertex(t, topNormal, tt.X, tt.Y);
      b.vertex(t, wallNormal(k, true), sideU(k), side.y1);
      b.vertex(bt, wallNormal(k, false), sideU(k), side.y2);
      b.vertex(bt, {0, -1, 0}, bb.X, bb.Y);
    }
    // 30 triangles close a cap of 32 corners. The fan ends at column 31, since column 32 coincides
    // with column 0.
    for (int i = 0; i <= 29; ++i) {
      b.triangle(0, 4 * (i + 2), 4 * (i + 1));
      b.triangle(3, 4 * (i + 1) + 3, 4 * (i + 2) + 3);
    }
    for (int i = 0; i <= 32; ++i) {
      int n = (i + 1) % 33;
      b.triangle(4 * i + 1, 4 * n + 1, 4 * n + 2);
      b.triangle(4 * i + 1, 4 * n + 2, 4 * i + 2);
    }
    return b.finish();
  }

  const bool cup = p.bottomExternal;  // open at the top only; otherwise a tube open at both ends
  // Vertices of one column follow the wall's profile: 1 outer bottom, 2 outer top, 3 lip, 4 inner
  // top, 5 inner bottom. Slot 0 is the underside of a cup or the lower lip of a tube, and slot 6
  // is the cup's inner floor. The push order below must keep to this.
  const int per = cup ? 7 : 6;
  for (int k = 0; k <= 32; ++k) {
    float a = angleOf(k), c = std::cos(a), s = std::sin(a);
    float yt = yTop(c);
    vector3df outerTop = topRim(k, 2), outerBottom = bottomRim(k, 2);
    // The lip lies between the outer and inner wall, at divisor 2.05 between 2 and 2.1, and is
    // raised by the factor 1.05.
    vector3df lip(p.dx + p.topWidth * c / 2.05f, 1.05f * yt, p.dz + p.topDepth * s / 2.05f);
    vector3df innerTop = topRim(k, 2.1f);
    vector3df innerBottom = bottomRim(k, 2.1f);
    vector3df outwardTop = wallNormal(k, true), outwardBottom = wallNormal(k, false);
    vector2df bottomCap = capUV(p.bottom, c, s);
    float u = sideU(k);
    if (cup) {
      b.vertex(outerBottom, {0, -1, 0}, bottomCap.X, bottomCap.Y);
    } else {
      vector3df lowerLip(p.dx + p.topWidth * c / 2.05f, -1.05f * p.height1 / 2, p.dz + p.topDepth * s / 2.05f);
      b.vertex(lowerLip, {0, -1, 0}, u, side.y1);
    }
    b.vertex(outerBottom, outwardBottom, u, side.y2);
    b.vertex(outerTop, outwardTop, u, side.y1);
    b.vertex(lip, {0, 1, 0}, u, side.y1);
    b.vertex(innerTop, -outwardTop, u, side.y1);
    b.vertex(innerBottom, -outwardBottom, u, side.y2);
    if (cup) b.vertex(innerBottom, {0, 1, 0}, bottomCap.X, bottomCap.Y);
  }
  // Makes the quad between profile points j and j1 of column i and the next column.
  auto join = [&](int i, int j, int j1) {
    int n = (i + 1) % 33;
    b.triangle(per * i + j, per * n + j1, per * n + j);
    b.triangle(per * i + j, per * i + j1, per * n + j1);
  };
  if (cup) {
    // The underside and the inner floor face opposite ways, hence the reversed order in the second
    // fan.
    for (int i = 0; i <= 29; ++i) {
      b.triangle(0, 7 * (i + 1), 7 * (i + 2));
      b.triangle(6, 7 * (i + 2) + 6, 7 * (i + 1) + 6);
    }
    // Joins points 1 to 5 only; points 0 and 6 belong to the two floor fans.
    for (int i = 0; i <= 32; ++i)
      for (int j = 1; j <= 4; ++j) join(i, j, j + 1);
  } else {
    // The step from 5 back to 0 closes the profile, so inner and outer wall also meet at the lower
    // end.
    for (int i = 0; i <= 32; ++i)
      for (int j = 0; j <= 5; ++j) join(i, j, (j + 1) % 6);
  }
  return b.finish();
}

// ---- Server -------------------------------------------------------------------------------

irr::scene::SMesh* buildServer(const ServerParams& p) {
  // These are half sizes. A width of 45 gives hw = 0.45 and a body 0.9 wide, so one centimetre is
  // 0.02 units; one height unit is 0.09, or 4.5 cm.
  const float hh = p.heightUnits * 0.045f, hw = p.widthCm * 0.01f, hd = p.depthCm * 0.01f;
  Builder b;
  const vector3df top[4] = {{-hw, hh, hd}, {hw, hh, hd}, {hw, hh, -hd}, {-hw, hh, -hd}};
  quad(b, top, {0, 1, 0}, p.top, false);
  const vector3df bottom[4] = {{-hw, -hh, hd}, {hw, -hh, hd}, {hw, -hh, -hd}, {-hw, -hh, -hd}};
  quad(b, bottom, {0, -1, 0}, p.bottom, false);
  const vector3df front[4] = {{-hw, hh, -hd}, {hw, hh, -hd}, {hw, -hh, -hd}, {-hw, -hh, -hd}};
  quad(b, front, {0, 0, -1}, p.front, false);
  const vector3df rear[4] = {{-hw, hh, hd}, {hw, hh, hd}, {hw, -hh, hd}, {-hw, -hh, hd}};
  // Mirrored so that X1 is on the left for someone looking at the rear.
  quad(b, rear, {0, 0, 1}, p.rear, true);
  const vector3df left[4] = {{-hw, hh, -hd}, {-hw, hh, hd}, {-hw, -hh, hd}, {-hw, -hh, -hd}};
  quad(b, left, {-1, 0, 0}, p.leftSide, false);
  const vector3df right[4] = {{hw, hh, -hd}, {hw, hh, hd}, {hw, -hh, hd}, {hw, -hh, -hd}};
  quad(b, right, {1, 0, 0}, p.rightSide, true);
  // The ears are plates 0.01 thick, flush with the front. They stick out 0.04 on each side and
  // reach 0.001 into the body, which avoids a gap at the joint.
  const float back = 0.01f - hd;
  const float lo = -hw - 0.04f, li = 0.001f - hw, ri = hw - 0.001f, ro = hw + 0.04f;
  const vector3df leftEarFront[4] = {{lo, hh, -hd}, {li, hh, -hd}, {li, -hh, -hd}, {lo, -hh, -hd}};
  quad(b, leftEarFront, {0, 0, -1}, p.ears, false);
  const vector3df leftEarBack[4] = {{lo, hh, back}, {li, hh, back}, {li, -hh, back}, {lo, -hh, back}};
  quad(b, leftEarBack, {0, 0, 1}, p.ears, false);
  const vector3df rightEarFront[4] = {{ri, hh, -hd}, {ro, hh, -hd}, {ro, -hh, -hd}, {ri, -hh, -hd}};
  // Mirroring gives both ears X1 at the outer edge and X2 next to the body.
  quad(b, rightEarFront, {0, 0, -1}, p.ears, true);
  const vector3df rightEarBack[4] = {{ri, hh, back}, {ro, hh, back}, {ro, -hh, back}, {ri, -hh, back}};
  quad(b, rightEarBack, {0, 0, 1}, p.ears, true);
  // The first 36 indices are the six body faces, then 30 for each ear. An ear has front, back,
  // top, outer and bottom faces; the one turned to the body is left out. The narrow faces reuse
  // the vertices of the front and back plates.
  const irr::u16 idx[96] = {
      0,  1,  2,  0,  2,  3,  4,  6,  5,  4,  7,  6,  8,  9,  10, 8,  10, 11, 12, 14, 13, 12, 15, 14,
      16, 18, 17, 16, 19, 18, 20, 21, 22, 20, 22, 23,
      24, 25, 26, 24, 26, 27, 28, 30, 29, 28, 31, 30, 24, 29, 25, 24, 28, 29, 27, 28, 24, 27, 31, 28,
      26, 31, 27, 26, 30, 31,
      32, 33, 34, 32, 34, 35, 36, 38, 37, 36, 39, 38, 32, 37, 33, 32, 36, 37, 33, 38, 34, 33, 37, 38,
      34, 39, 35, 34, 38, 39};
  b.indices.assign(idx, idx + 96);
  return b.finish();
}

}  // namespace topo
