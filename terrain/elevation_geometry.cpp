/*
 * Turns an elevation record into two Irrlicht mesh buffers of coloured, textured triangles. The
 * builders rely on the limits boundedElevation sets, because they loop over the floor count and
 * divide by the tile sizes. Both place a level with the same floorBox, so the tops meet the slabs'
 * rims although they sit in separate buffers. Levels count from 1, with level 0 the ground, and
 * each slab comes with the supports that reach up to it from the level below. A terrain block is
 * the exception: one solid body, with no levels and no shift.
 */
#include "terrain/elevation_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace topo {

using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

constexpr float kRim = 0.03f;      // e: how far a slab's underside reaches past its top
constexpr float kColumn = 0.05f;   // radius of a column's pole
constexpr float kPost = 0.08f;     // radius of a building's corner post
constexpr float kPostInset = 0.1f; // how far the posts stand inside the corners
// A slab's underside lies kRim below its top, so a support stops 0.02 short of it: at floor height
// 1 the first underside is at 0.97 and the support ends at 0.95. Keep this below
// kMinElevationFloorHeight (0.2), or the lowest permitted floors get supports with no height.
constexpr float kGap = 0.05f;      // the supports end this far below the floor above
// Height of the terrain block's bottom face, slightly above y = 0.
constexpr float kTerrainFoot = 0.01f;

// Replaces both infinities as well as values that are not numbers.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

SColor tint(const Elevation& e) { return SColor(255, e.colour[0], e.colour[1], e.colour[2]); }

// Appends a quad of four vertices with the indices 0, 1, 2, 0, 2, 3.
struct QuadWriter {
  // Held by reference: the buffer must outlive the writer, and other code may append to it between
  // quads, as column does.
  irr::scene::SMeshBuffer& buffer;
  SColor colour;
  // Corners are given in order around the quad. Vertices are not shared between quads, so each
  // face keeps its own normal and texture coordinates along a common edge.
  void quad(const vector3df (&p)[4], const float (&uv)[4][2], const vector3df& normal) {
    // Taken before the vertices are added, so the indices are relative to this quad: the second
    // quad of an empty buffer starts at 4 and gets 4, 5, 6, 4, 6, 7. Sixteen bits are enough,
    // since 15 floors with posts need 15 * 84 = 1260 vertices.
    const irr::u16 first = static_cast<irr::u16>(buffer.Vertices.size());
    for (int k = 0; k < 4; ++k)
      buffer.Vertices.push_back(S3DVertex(p[k], normal, colour, irr::core::vector2df(uv[k][0], uv[k][1])));
    for (irr::u16 i : {0, 1, 2, 0, 2, 3}) buffer.Indices.push_back(static_cast<irr::u16>(first + i));
  }
};

struct Floor {
  float y, x0, x1, z0, z1;
};

// The shift adds up per level: with centreX 1, shiftX 0.5 and width 2, level 2 is centred at x = 2
// and reaches from 1 to 3. Level 0 stands on the unshifted centre.
Floor floorBox(const Elevation& e, int32_t i, float y) {
  const float cx = e.centreX + static_cast<float>(i) * e.shiftX;
  const float cz = e.centreZ + static_cast<float>(i) * e.shiftZ;
  return Floor{y, cx - e.width / 2, cx + e.width / 2, cz - e.depth / 2, cz + e.depth / 2};
}

// Seen from above, the corners run clockwise from (x0, z1). The coordinates are tied to the edges,
// u0 to x0 and v1 to z1, so a change of corner order must be made in both arrays.
void top(QuadWriter& out, const Floor& f, const TopCoordinates& t) {
  const vector3df p[4] = {{f.x0, f.y, f.z1}, {f.x1, f.y, f.z1}, {f.x1, f.y, f.z0}, {f.x0, f.y, f.z0}};
  const float uv[4][2] = {{t.u0, t.v1}, {t.u1, t.v1}, {t.u1, t.v0}, {t.u0, t.v0}};
  out.quad(p, uv, vector3df(0, 1, 0));
}

// The slab of a floor: its underside and four rims from the top's edge to the underside's.
void slab(QuadWriter& out, const Floor& f, float w, float d) {
  const float e = kRim, y = f.y;
  // Capitals mark the underside's edges, wider by kRim on each side and lower by the same amount,
  // which makes the rims slope at 45 degrees.
  const float X0 = f.x0 - e, X1 = f.x1 + e, Z0 = f.z0 - e, Z1 = f.z1 + e, Y = y - e;
  {
    // The corners run the opposite way round to those in top, so this face is turned downwards.
    const vector3df p[4] = {{X1, Y, Z1}, {X0, Y, Z1}, {X0, Y, Z0}, {X1, Y, Z0}};
    const float uv[4][2] = {{0, d}, {w, d}, {w, 0}, {0, 0}};
    out.quad(p, uv, vector3df(0, -1, 0));
  }
  // The rims use a strip 0.1 high of the side texture, repeated along the edge by the floor's
  // width.
  const float uv[4][2] = {{0, 0.1f}, {w, 0.1f}, {w, 0}, {0, 0}};
  {
    const vector3df p[4] = {{f.x0, y, f.z1}, {f.x0, y, f.z0}, {X0, Y, Z0}, {X0, Y, Z1}};
    out.quad(p, uv, vector3df(-0.85f, 0.85f, 0));
  }
  {
    const vector3df p[4] = {{f.x1, y, f.z0}, {f.x1, y, f.z1}, {X1, Y, Z1}, {X1, Y, Z0}};
    out.quad(p, uv, vector3df(0.85f, 0.85f, 0));
  }
  {
    const vector3df p[4] = {{f.x0, y, f.z0}, {f.x1, y, f.z0}, {X1, Y, Z0}, {X0, Y, Z0}};
    out.quad(p, uv, vector3df(0, 0.85f, -0.85f));
  }
  {
    const vector3df p[4] = {{f.x1, y, f.z1}, {f.x0, y, f.z1}, {X0, Y, Z1}, {X1, Y, Z1}};
    out.quad(p, uv, vector3df(0, 0.85f, 0.85f));
  }
}

// One hexagonal pole from the centre of the floor below to 0.05 under floor i.
void column(irr::scene::SMeshBuffer& b, SColor colour, const Elevation& e, int32_t i) {
  // The lower end uses the centre of level i - 1 and the upper end that of level i, so a shifted
  // elevation gets leaning poles.
  const float h = e.floorHeight;
  const float bx = e.centreX + static_cast<float>(i - 1) * e.shiftX, bz = e.centreZ + static_cast<float>(i - 1) * e.shiftZ;
  const float tx = e.centreX + static_cast<float>(i) * e.shiftX, tz = e.centreZ + static_cast<float>(i) * e.shiftZ;
  const float yb = static_cast<float>(i - 1) * h, yt = static_cast<float>(i) * h - kGap;
  const irr::u16 first = static_cast<irr::u16>(b.Vertices.size());
  // Seven vertex pairs for six sides: the last pair returns to the starting angle but carries u =
  // 1, so the texture runs once round instead of jumping back to 0 on the last side.
  for (int k = 0; k <= 6; ++k) {
    // 6.28, as the poles were always drawn: the seam closes to within a thousandth.
    const float a = static_cast<float>(k) * 6.28f / 6.0f;
    const float c = std::cos(a), s = std::sin(a);
    const vector3df n(c, 0, s);
    b.Vertices.push_back(S3DVertex(vector3df(bx + kColumn * c, yb, bz + kColumn * s), n, colour,
                                   irr::core::vector2df(static_cast<float>(k) / 6.0f, 1)));
    b.Vertices.push_back(S3DVertex(vector3df(tx + kColumn * c, yt, tz + kColumn * s), n, colour,
                                   irr::core::vector2df(static_cast<float>(k) / 6.0f, 0)));
  }
  for (int q = 0; q < 6; ++q) {
    // Bottom vertices have even offsets and top ones odd. With first = 0 and q = 1 this gives bq
    // 2, tq 3, bn 4 and tn 5, the two triangles of one side.
    const irr::u16 bq = static_cast<irr::u16>(first + 2 * q), tq = static_cast<irr::u16>(bq + 1);
    const irr::u16 tn = static_cast<irr::u16>(bq + 3), bn = static_cast<irr::u16>(bq + 2);
    for (irr::u16 i : {bq, tq, tn, bq, tn, bn}) b.Indices.push_back(i);
  }
}

// Four square corner posts from floor i - 1 up to 0.05 under floor i.
void posts(QuadWriter& out, const Elevation& e, int32_t i) {
  const float h = e.floorHeight;
  const Floor below = floorBox(e, i - 1, static_cast<float>(i - 1) * h);
  const Floor above = floorBox(e, i, static_cast<float>(i) * h);
  const float yb = below.y, yt = above.y - kGap;
  // The Y of these two-dimensional points holds the world's Z. Low and high corners are listed in
  // the same order, so index c joins the two ends of one post.
  const auto corners = [](const Floor& f) {
    return std::array<irr::core::vector2df, 4>{
        irr::core::vector2df(f.x0 + kPostInset, f.z0 + kPostInset), irr::core::vector2df(f.x1 - kPostInset, f.z0 + kPostInset),
        irr::core::vector2df(f.x0 + kPostInset, f.z1 - kPostInset), irr::core::vector2df(f.x1 - kPostInset, f.z1 - kPostInset)};
  };
  const auto low = corners(below), high = corners(above);
  for (size_t c = 0; c < 4; ++c) {
    for (int k = 0; k < 4; ++k) {
      // The edges of face k lie 45 degrees either side of its normal (1.57 is about a quarter
      // turn), so kPost reaches to the post's corners and a face is about 0.11 wide.
      const float a = (static_cast<float>(k) - 0.5f) * 1.57f, bAngle = (static_cast<float>(k) + 0.5f) * 1.57f;
      const float n = static_cast<float>(k) * 1.57f;
      const vector3df p[4] = {
          {low[c].X + kPost * std::cos(a), yb, low[c].Y + kPost * std::sin(a)},
          {high[c].X + kPost * std::cos(a), yt, high[c].Y + kPost * std::sin(a)},
          {high[c].X + kPost * std::cos(bAngle), yt, high[c].Y + kPost * std::sin(bAngle)},
          {low[c].X + kPost * std::cos(bAngle), yb, low[c].Y + kPost * std::sin(bAngle)}};
      const float uv[4][2] = {{0, 0}, {0, h - kGap}, {0.1f, h - kGap}, {0.1f, 0}};
      out.quad(p, uv, vector3df(std::cos(n), 0, std::sin(n)));
    }
  }
}

// The solid block of a "TERRAIN" elevation: rims, walls and the bottom.
void block(QuadWriter& out, const Elevation& e) {
  const float h = e.floorHeight, w = e.width, r = kRim;
  // Level 0 leaves out the shift, while the height passed in puts the top at one floor height. The
  // floor count plays no part.
  const Floor f = floorBox(e, 0, h);
  const float X0 = f.x0 - r, X1 = f.x1 + r, Z0 = f.z0 - r, Z1 = f.z1 + r, Y = h - r, B = kTerrainFoot;
  const float rimUv[4][2] = {{0, h + 0.1f}, {w, h + 0.1f}, {w, h}, {0, h}};
  const float wallUv[4][2] = {{0, h}, {w, h}, {w, 0}, {0, 0}};
  // One entry per side in the order -X, +X, -Z, +Z. The lower edge of each rim is the upper edge
  // of its wall, so the two must change together.
  const struct {
    vector3df rim[4];
    vector3df wall[4];
    vector3df rimNormal, wallNormal;
  } sides[4] = {
      {{{f.x0, h, f.z1}, {f.x0, h, f.z0}, {X0, Y, Z0}, {X0, Y, Z1}},
       {{X0, Y, Z1}, {X0, Y, Z0}, {X0, B, Z0}, {X0, B, Z1}},
       {-0.8f, 0.8f, 0}, {-1, 0, 0}},
      {{{f.x1, h, f.z0}, {f.x1, h, f.z1}, {X1, Y, Z1}, {X1, Y, Z0}},
       {{X1, Y, Z0}, {X1, Y, Z1}, {X1, B, Z1}, {X1, B, Z0}},
       {0.8f, 0.8f, 0}, {1, 0, 0}},
      {{{f.x0, h, f.z0}, {f.x1, h, f.z0}, {X1, Y, Z0}, {X0, Y, Z0}},
       {{X0, Y, Z0}, {X1, Y, Z0}, {X1, B, Z0}, {X0, B, Z0}},
       {0, 0.8f, -0.8f}, {0, 0, -1}},
      {{{f.x1, h, f.z1}, {f.x0, h, f.z1}, {X0, Y, Z1}, {X1, Y, Z1}},
       {{X1, Y, Z1}, {X0, Y, Z1}, {X0, B, Z1}, {X1, B, Z1}},
       {0, 0.8f, 0.8f}, {0, 0, 1}},
  };
  for (const auto& s : sides) out.quad(s.rim, rimUv, s.rimNormal);
  for (const auto& s : sides) out.quad(s.wall, wallUv, s.wallNormal);
  const vector3df bottom[4] = {{X1, B, Z1}, {X0, B, Z1}, {X0, B, Z0}, {X1, B, Z0}};
  const float bottomUv[4][2] = {{0, e.depth}, {w, e.depth}, {w, 0}, {0, 0}};
  out.quad(bottom, bottomUv, vector3df(0, -1, 0));
}

}  // namespace

// Works on a copy and leaves the source as it was. Colour and floor texture pass through
// unchanged.
Elevation boundedElevation(const Elevation& source) {
  Elevation e = source;
  if (e.kind < ElevationColumn || e.kind > ElevationTerrain) e.kind = ElevationColumn;
  if (e.textureType < ElevationMimicTerrain || e.textureType > ElevationCustomSize) e.textureType = ElevationFloorSize;
  e.floors = std::clamp(e.floors, 1, kMaxElevationFloors);
  e.shiftX = finiteOr(e.shiftX, 0);
  e.shiftZ = finiteOr(e.shiftZ, 0);
  e.centreX = finiteOr(e.centreX, 0);
  e.centreZ = finiteOr(e.centreZ, 0);
  // finiteOr has to come first: std::max compares with <, which is false for a NaN, so it would
  // return the NaN. An infinite width therefore becomes the minimum, not something large.
  e.width = std::max(finiteOr(e.width, kMinElevationSide), kMinElevationSide);
  e.depth = std::max(finiteOr(e.depth, kMinElevationSide), kMinElevationSide);
  e.floorHeight = std::max(finiteOr(e.floorHeight, kMinElevationFloorHeight), kMinElevationFloorHeight);
  e.tilesX = std::max(e.tilesX, 1);
  e.tilesZ = std::max(e.tilesZ, 1);
  // Written as a negation so that a NaN, for which every comparison is false, also gets the
  // default.
  if (!(e.tileSizeX > 0) || !std::isfinite(e.tileSizeX)) e.tileSizeX = 0.5f;
  if (!(e.tileSizeZ > 0) || !std::isfinite(e.tileSizeZ)) e.tileSizeZ = 0.5f;
  return e;
}

// The coordinates are worked out once for the unshifted centre, and makeElevationTops gives them
// to each level. Outside the mimic case u0 and v1 stay 0.
TopCoordinates topCoordinates(const Elevation& e, const FloorSettings& floor) {
  TopCoordinates t;
  switch (e.textureType) {
    case ElevationMimicTerrain: {
      // The floor's texture runs from 0 at x = -W to tx at x = W, and from 0 at z = D to ty at z =
      // -D. With W = 10, tx = 20, centre 0 and width 2, u goes from 9 to 11. Both W and D are
      // divisors and must not be 0.
      const float W = floor.sx, D = floor.sy;
      const float w = e.width, d = e.depth, cx = e.centreX, cz = e.centreZ;
      t.u0 = floor.tx * (cx - w / 2 + W) / (2 * W);
      t.u1 = floor.tx * (cx + w / 2 + W) / (2 * W);
      t.v1 = floor.ty * (D - cz - d / 2) / (2 * D);
      t.v0 = floor.ty * (D - cz + d / 2) / (2 * D);
      return t;
    }
    case ElevationFloorTiles:
    case ElevationCustomTiles:
      t.u1 = static_cast<float>(e.tilesX);
      t.v0 = static_cast<float>(e.tilesZ);
      return t;
    default:
      // Half the side divided by the tile size: width 2 with tile size 0.5 gives u1 = 2, two
      // repeats of the texture. Types 2 and 4 come here, as does an unlisted type.
      t.u1 = (e.width * 0.5f) / e.tileSizeX;
      t.v0 = (e.depth * 0.5f) / e.tileSizeZ;
      return t;
  }
}

irr::scene::SMeshBuffer* makeElevationSides(const Elevation& e) {
  // Created with a reference count of one, which passes to the caller, who releases it with
  // drop().
  auto* b = new irr::scene::SMeshBuffer();
  QuadWriter out{*b, tint(e)};
  if (e.kind == ElevationTerrain) {
    block(out, e);
  } else {
    for (int32_t i = 1; i <= e.floors; ++i) {
      slab(out, floorBox(e, i, static_cast<float>(i) * e.floorHeight), e.width, e.depth);
      if (e.kind == ElevationColumn) column(*b, out.colour, e, i);
      else posts(out, e, i);
    }
  }
  // Vertices pushed straight into the array do not update the box, and Irrlicht uses it for
  // culling.
  b->recalculateBoundingBox();
  return b;
}

irr::scene::SMeshBuffer* makeElevationTops(const Elevation& e, const FloorSettings& floor) {
  auto* b = new irr::scene::SMeshBuffer();
  QuadWriter out{*b, tint(e)};
  const TopCoordinates t = topCoordinates(e, floor);
  if (e.kind == ElevationTerrain) {
    // The same box and height as in block, so the top closes the solid exactly at its rims.
    top(out, floorBox(e, 0, e.floorHeight), t);
  } else {
    for (int32_t i = 1; i <= e.floors; ++i) top(out, floorBox(e, i, static_cast<float>(i) * e.floorHeight), t);
  }
  b->recalculateBoundingBox();
  return b;
}

}  // namespace topo
