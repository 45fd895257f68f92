// The elevation shapes vertex by vertex on small cases, their counts, the tops' texture
// coordinates for every texture type, and the limits that keep a damaged record's shape bounded.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <limits>

#include "terrain/elevation_geometry.h"
#include "terrain/elevation_ops.h"

using namespace irr;
using namespace topo;

namespace {

constexpr float kEps = 1e-4f;

void expectVertex(const video::S3DVertex& v, core::vector3df pos, float u, float vv, core::vector3df normal) {
  EXPECT_NEAR(v.Pos.X, pos.X, kEps);
  EXPECT_NEAR(v.Pos.Y, pos.Y, kEps);
  EXPECT_NEAR(v.Pos.Z, pos.Z, kEps);
  EXPECT_NEAR(v.TCoords.X, u, kEps);
  EXPECT_NEAR(v.TCoords.Y, vv, kEps);
  EXPECT_NEAR(v.Normal.X, normal.X, kEps);
  EXPECT_NEAR(v.Normal.Y, normal.Y, kEps);
  EXPECT_NEAR(v.Normal.Z, normal.Z, kEps);
}

Elevation sample(int32_t kind, int32_t floors) {
  Elevation e = makeElevation(0x06000000, 0.5f, -0.25f, 2.0f, 3.0f, 4.0f, 2.0f, 1.5f);
  e.kind = kind;
  e.floors = floors;
  e.colour[0] = 10;
  e.colour[1] = 20;
  e.colour[2] = 30;
  return e;
}

struct Buffers {
  scene::SMeshBuffer* sides;
  scene::SMeshBuffer* tops;
  Buffers(const Elevation& e, const FloorSettings& f) : sides(makeElevationSides(e)), tops(makeElevationTops(e, f)) {}
  ~Buffers() {
    sides->drop();
    tops->drop();
  }
};

TEST(ElevationGeometry, CountsPerKindAndFloors) {
  const struct {
    int32_t kind, floors;
    u32 sideVertices, sideIndices, topVertices;
  } cases[] = {
      {ElevationColumn, 1, 34, 66, 4},     {ElevationColumn, 3, 102, 198, 12},
      {ElevationBuilding, 1, 84, 126, 4},  {ElevationBuilding, 15, 1260, 1890, 60},
      {ElevationTerrain, 1, 36, 54, 4},    {ElevationTerrain, 9, 36, 54, 4},  // floors do not count
  };
  FloorSettings floor;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " floors " << c.floors);
    Buffers b(sample(c.kind, c.floors), floor);
    EXPECT_EQ(b.sides->getVertexCount(), c.sideVertices);
    EXPECT_EQ(b.sides->getIndexCount(), c.sideIndices);
    EXPECT_EQ(b.tops->getVertexCount(), c.topVertices);
    EXPECT_EQ(b.tops->getIndexCount(), c.topVertices / 4 * 6);
    for (u32 i = 0; i < b.sides->getVertexCount(); ++i)
      ASSERT_EQ(b.sides->Vertices[i].Color, video::SColor(255, 10, 20, 30)) << "vertex " << i;
    for (u32 i = 0; i < b.tops->getVertexCount(); ++i) ASSERT_EQ(b.tops->Vertices[i].Color, video::SColor(255, 10, 20, 30));
    for (u32 i = 0; i < b.sides->getIndexCount(); ++i) ASSERT_LT(b.sides->Indices[i], b.sides->getVertexCount());
  }
}

TEST(ElevationGeometry, ColumnFloorTwoVertexByVertex) {
  // Centre (2, 3), shift (0.5, -0.25), 4 x 2, floor height 1.5: floor 2 stands at y = 3 with
  // its centre at (3, 2.5), so x0 = 1, x1 = 5, z0 = 1.5, z1 = 3.5.
  Elevation e = sample(ElevationColumn, 2);
  e.textureType = ElevationFloorSize;
  FloorSettings floor;
  Buffers b(e, floor);
  const video::S3DVertex* top = &b.tops->Vertices[4];
  const float u1 = 4.0f * 0.5f / 0.5f, v0 = 2.0f * 0.5f / 0.5f;
  expectVertex(top[0], {1, 3, 3.5f}, 0, 0, {0, 1, 0});
  expectVertex(top[1], {5, 3, 3.5f}, u1, 0, {0, 1, 0});
  expectVertex(top[2], {5, 3, 1.5f}, u1, v0, {0, 1, 0});
  expectVertex(top[3], {1, 3, 1.5f}, 0, v0, {0, 1, 0});
  const u16 quad[6] = {4, 5, 6, 4, 6, 7};
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(b.tops->Indices[6 + k], quad[k]);

  const video::S3DVertex* slab = &b.sides->Vertices[34];  // floor 2 starts after floor 1's 34
  const float e3 = 0.03f;
  expectVertex(slab[0], {5 + e3, 3 - e3, 3.5f + e3}, 0, 2, {0, -1, 0});      // underside
  expectVertex(slab[2], {1 - e3, 3 - e3, 1.5f - e3}, 4, 0, {0, -1, 0});
  expectVertex(slab[4], {1, 3, 3.5f}, 0, 0.1f, {-0.85f, 0.85f, 0});         // rim at x0
  expectVertex(slab[6], {1 - e3, 3 - e3, 1.5f - e3}, 4, 0, {-0.85f, 0.85f, 0});
  expectVertex(slab[8], {5, 3, 1.5f}, 0, 0.1f, {0.85f, 0.85f, 0});          // rim at x1
  expectVertex(slab[13], {5, 3, 1.5f}, 4, 0.1f, {0, 0.85f, -0.85f});        // rim at z0
  expectVertex(slab[19], {5 + e3, 3 - e3, 3.5f + e3}, 0, 0, {0, 0.85f, 0.85f});  // rim at z1

  // The pole from the centre of floor 1 (2.5, 2.75) at y = 1.5 to floor 2's centre at y = 2.95.
  const video::S3DVertex* pole = &b.sides->Vertices[34 + 20];
  for (int k = 0; k <= 6; ++k) {
    const float a = k * 6.28f / 6.0f;
    SCOPED_TRACE(k);
    expectVertex(pole[2 * k], {2.5f + 0.05f * std::cos(a), 1.5f, 2.75f + 0.05f * std::sin(a)}, k / 6.0f, 1,
                 {std::cos(a), 0, std::sin(a)});
    expectVertex(pole[2 * k + 1], {3 + 0.05f * std::cos(a), 2.95f, 2.5f + 0.05f * std::sin(a)}, k / 6.0f, 0,
                 {std::cos(a), 0, std::sin(a)});
  }
  // Quad 1 of the pole: bottom 1, top 1, top 2, bottom 2.
  const u32 first = 34 + 20, at = 66 + 30 + 6;
  const u32 want[6] = {first + 2, first + 3, first + 5, first + 2, first + 5, first + 4};
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(b.sides->Indices[at + k], want[k]);
}

TEST(ElevationGeometry, BuildingPostsStandInsideTheCorners) {
  Elevation e = sample(ElevationBuilding, 1);
  e.shiftX = e.shiftZ = 0;
  FloorSettings floor;
  Buffers b(e, floor);
  // Floor 1: x0 = 0, z0 = 2, the first post at (0.1, 2.1); its first face (k = 0) spans the angles
  // -0.785 .. 0.785 from the ground to 1.45.
  const video::S3DVertex* face = &b.sides->Vertices[20];
  const float a = -0.5f * 1.57f, c = 0.5f * 1.57f;
  expectVertex(face[0], {0.1f + 0.08f * std::cos(a), 0, 2.1f + 0.08f * std::sin(a)}, 0, 0, {1, 0, 0});
  expectVertex(face[1], {0.1f + 0.08f * std::cos(a), 1.45f, 2.1f + 0.08f * std::sin(a)}, 0, 1.45f, {1, 0, 0});
  expectVertex(face[2], {0.1f + 0.08f * std::cos(c), 1.45f, 2.1f + 0.08f * std::sin(c)}, 0.1f, 1.45f, {1, 0, 0});
  expectVertex(face[3], {0.1f + 0.08f * std::cos(c), 0, 2.1f + 0.08f * std::sin(c)}, 0.1f, 0, {1, 0, 0});
  // The fourth post (x1, z1 corner) is the last: its face k = 2 faces -X.
  const video::S3DVertex* last = &b.sides->Vertices[20 + 3 * 16 + 2 * 4];
  EXPECT_NEAR(last[0].Normal.X, std::cos(2 * 1.57f), kEps);
  EXPECT_NEAR(last[0].Pos.X, 3.9f + 0.08f * std::cos(1.5f * 1.57f), kEps);
  EXPECT_NEAR(last[0].Pos.Z, 3.9f + 0.08f * std::sin(1.5f * 1.57f), kEps);
}

TEST(ElevationGeometry, TerrainKindIgnoresFloorsAndShifts) {
  Elevation e = sample(ElevationTerrain, 6);  // shift (0.5, -0.25) must not move anything
  e.textureType = ElevationFloorTiles;
  FloorSettings floor;
  Buffers b(e, floor);
  // Top at y = h over the base: x 0..4, z 2..4.
  expectVertex(b.tops->Vertices[0], {0, 1.5f, 4}, 0, 0, {0, 1, 0});
  expectVertex(b.tops->Vertices[2], {4, 1.5f, 2}, 8, 8, {0, 1, 0});
  // Rim at x0 from the top edge to 0.03 outside and lower; its texture v from h + 0.1 to h.
  expectVertex(b.sides->Vertices[0], {0, 1.5f, 4}, 0, 1.6f, {-0.8f, 0.8f, 0});
  expectVertex(b.sides->Vertices[2], {-0.03f, 1.47f, 1.97f}, 4, 1.5f, {-0.8f, 0.8f, 0});
  // Wall at x0 down to 0.01 (quad 4), bottom (quad 8).
  expectVertex(b.sides->Vertices[16], {-0.03f, 1.47f, 4.03f}, 0, 1.5f, {-1, 0, 0});
  expectVertex(b.sides->Vertices[18], {-0.03f, 0.01f, 1.97f}, 4, 0, {-1, 0, 0});
  expectVertex(b.sides->Vertices[32], {4.03f, 0.01f, 4.03f}, 0, 2, {0, -1, 0});
  core::aabbox3df box = b.sides->getBoundingBox();
  EXPECT_NEAR(box.MinEdge.Y, 0.01f, kEps);
  EXPECT_NEAR(box.MaxEdge.Y, 1.5f, kEps);
}

TEST(ElevationGeometry, TopTextureCoordinatesByType) {
  FloorSettings floor;  // W = D = 25, 50 x 50 tiles
  Elevation e = makeElevation(0x06000000, 0, 0, 5, -4, 2, 3, 1);
  e.tilesX = 3;
  e.tilesZ = 7;
  e.tileSizeX = 0.25f;
  e.tileSizeZ = 2.0f;
  const struct {
    int32_t type;
    float u0, u1, v1, v0;
  } cases[] = {
      {0, 50 * (5 - 1 + 25) / 50.0f, 50 * (5 + 1 + 25) / 50.0f, 50 * (25 + 4 - 1.5f) / 50.0f,
       50 * (25 + 4 + 1.5f) / 50.0f},
      {1, 0, 3, 0, 7},
      {2, 0, 2 * 0.5f / 0.25f, 0, 3 * 0.5f / 2.0f},
      {3, 0, 3, 0, 7},
      {4, 0, 4, 0, 0.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    e.textureType = c.type;
    const TopCoordinates t = topCoordinates(e, floor);
    EXPECT_NEAR(t.u0, c.u0, kEps);
    EXPECT_NEAR(t.u1, c.u1, kEps);
    EXPECT_NEAR(t.v1, c.v1, kEps);
    EXPECT_NEAR(t.v0, c.v0, kEps);
  }
}

TEST(ElevationGeometry, MimicTerrainContinuesTheFloorTexture) {
  // The floor grid gives world x the coordinate tiles X * (x + W) / 2W, world z tiles Z * (D - z) / 2D:
  // each corner of a mimicking top must carry exactly the floor's coordinate at that point.
  FloorSettings floor;
  floor.sx = 30;
  floor.sy = 12;
  floor.tx = 17;
  floor.ty = 5;
  for (const auto& at : {core::vector2df(0, 0), core::vector2df(-20, 7.5f), core::vector2df(28, -11)}) {
    Elevation e = makeElevation(0x06000000, 0, 0, at.X, at.Y, 3, 1.5f, 1);
    e.kind = ElevationTerrain;
    e.textureType = ElevationMimicTerrain;
    scene::SMeshBuffer* tops = makeElevationTops(e, floor);
    for (u32 i = 0; i < 4; ++i) {
      const video::S3DVertex& v = tops->Vertices[i];
      EXPECT_NEAR(v.TCoords.X, floor.tx * (v.Pos.X + floor.sx) / (2 * floor.sx), kEps);
      EXPECT_NEAR(v.TCoords.Y, floor.ty * (floor.sy - v.Pos.Z) / (2 * floor.sy), kEps);
    }
    tops->drop();
  }
}

TEST(ElevationOps, SizesAreClampedAndTexturesReplaced) {
  Elevation e = makeElevation(0x06000003, 0, 0, 0, 0, -0.05f, 0.0f, -0.1f);
  EXPECT_FLOAT_EQ(e.width, 0.1f);  // absolute values, then the minimum
  EXPECT_FLOAT_EQ(e.depth, 0.1f);
  EXPECT_FLOAT_EQ(e.floorHeight, 0.2f);
  EXPECT_EQ(e.kind, 0);
  EXPECT_EQ(e.textureType, 2);
  EXPECT_EQ(e.floors, 1);
  EXPECT_EQ(e.tilesX, 8);
  EXPECT_FLOAT_EQ(e.tileSizeX, 0.5f);
  e = makeElevation(0x06000003, 0, 0, 0, 0, -3, 2, 1);
  EXPECT_FLOAT_EQ(e.width, 3.0f);

  const struct {
    int32_t floors;
    float width, depth, height;
    int32_t wantFloors;
    float wantWidth, wantDepth, wantHeight;
  } sizes[] = {{20, 0.05f, 5, 3, 15, 0.1f, 5, 3}, {0, 1, 0.09f, 0.1f, 1, 1, 0.1f, 0.2f},
               {-4, std::nanf(""), 2, 0.2f, 1, 0.1f, 2, 0.2f}, {15, 0.1f, 0.1f, 0.2f, 15, 0.1f, 0.1f, 0.2f}};
  for (const auto& s : sizes) {
    setElevationSize(e, s.floors, s.width, s.depth, s.height);
    EXPECT_EQ(e.floors, s.wantFloors);
    EXPECT_FLOAT_EQ(e.width, s.wantWidth);
    EXPECT_FLOAT_EQ(e.depth, s.wantDepth);
    EXPECT_FLOAT_EQ(e.floorHeight, s.wantHeight);
  }

  const struct {
    int32_t asked;
    bool customLoaded;
    int32_t kept;
  } textures[] = {{0, false, 0}, {3, false, 3}, {4, false, 1}, {4, true, 4}, {5, true, 1}, {-1, false, 1}};
  for (const auto& t : textures) {
    setElevationFloorTiles(e, t.asked, 4, 6, t.customLoaded);
    EXPECT_EQ(e.textureType, 1);
    EXPECT_EQ(e.floorTexture, t.kept) << t.asked;
    setElevationFloorTileSize(e, t.asked, 0.75f, 2, t.customLoaded);
    EXPECT_EQ(e.textureType, 2);
    EXPECT_EQ(e.floorTexture, t.kept) << t.asked;
  }
  EXPECT_EQ(e.tilesX, 4);
  EXPECT_FLOAT_EQ(e.tileSizeX, 0.75f);
}

TEST(ElevationGeometry, ADamagedRecordBuildsABoundedShape) {
  Elevation e;
  e.kind = 7;
  e.textureType = -3;
  e.floors = 1 << 30;
  e.width = std::numeric_limits<float>::infinity();
  e.depth = std::nanf("");
  e.floorHeight = -5;
  e.centreX = std::nanf("");
  e.tileSizeX = 0;
  e.tilesZ = -9;
  const Elevation b = boundedElevation(e);
  EXPECT_EQ(b.kind, ElevationColumn);
  EXPECT_EQ(b.textureType, ElevationFloorSize);
  EXPECT_EQ(b.floors, 15);
  EXPECT_FLOAT_EQ(b.width, 0.1f);
  EXPECT_FLOAT_EQ(b.depth, 0.1f);
  EXPECT_FLOAT_EQ(b.floorHeight, 0.2f);
  EXPECT_EQ(b.centreX, 0.0f);
  EXPECT_GT(b.tileSizeX, 0.0f);
  EXPECT_EQ(b.tilesZ, 1);
  Buffers built(b, FloorSettings());
  EXPECT_EQ(built.sides->getVertexCount(), 15u * 34u);
  const core::aabbox3df box = built.sides->getBoundingBox();
  EXPECT_TRUE(std::isfinite(box.MaxEdge.X) && std::isfinite(box.MaxEdge.Y) && std::isfinite(box.MaxEdge.Z));
}

}  // namespace
