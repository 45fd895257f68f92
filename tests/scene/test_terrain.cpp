// The terrain floor on the NULL driver: the settings' ranges, the 50 x 50 grid vertex by vertex,
// the floor's mesh against the engine's own tangent mesh, tangents, textures and materials, the levels of both shapes, and picks on the floor.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstring>

#include "model/diagram.h"
#include "model/graphics_context.h"
#include "scene/terrain.h"

using namespace irr;
using namespace topo;

namespace {

// Each TEST_F starts with a fresh NULL device and a default Diagram, so no floor or setting
// carries over between tests. The driver and scene manager in g are borrowed from the device,
// which is the only thing the fixture drops.
class TerrainTest : public testing::Test {
 protected:
  void SetUp() override {
    device = createDevice(video::EDT_NULL, core::dimension2du(640, 480));
    ASSERT_NE(device, nullptr);
    g.device = device;
    g.driver = device->getVideoDriver();
    g.sceneManager = device->getSceneManager();
    // Slots 0 to 3 are filled, which lets a test tell by pointer which floor texture a material
    // shows. The custom texture is left alone here, because one test depends on it being absent at
    // first.
    for (int i = 0; i < 4; ++i)
      g.floorTextures[i] = g.driver->addTexture(core::dimension2du(8, 8), ("floor" + std::to_string(i)).c_str());
  }
  // Dropping the device also ends the scene and its nodes, so pointers obtained through g or
  // floorNode() must not outlive the test body.
  void TearDown() override { device->drop(); }

  // Gives null when no node has the floor's id. The cast is unchecked, so it holds only while that
  // id belongs to a mesh node.
  scene::IMeshSceneNode* floorNode() {
    return static_cast<scene::IMeshSceneNode*>(g.sceneManager->getSceneNodeFromId(TerrainNodeId));
  }
  // Counts the root's direct children by id. A lookup by id stops at its first match and would
  // hide a second floor left behind by a rebuild.
  int floorsInScene() {
    int n = 0;
    for (scene::ISceneNode* c : g.sceneManager->getRootSceneNode()->getChildren()) n += c->getID() == TerrainNodeId;
    return n;
  }

  IrrlichtDevice* device = nullptr;
  GraphicsContext g;
  Diagram d;
};

TEST(TerrainGrid, VerticesIndicesAndTextureCoordinates) {
  scene::SMeshBuffer* grid = makeTerrainGrid(10.0f, 4.0f);
  // 50 x 50 quads with four vertices of their own make 10000, and six indices each make 15000.
  // Neighbours share no vertices at this stage, and every index still fits in 16 bits.
  ASSERT_EQ(grid->getVertexCount(), 10000u);
  ASSERT_EQ(grid->getIndexCount(), 15000u);
  // Quad (i, j) starts at vertex 4 i + 200 j.
  const struct {
    // Four corners and one inner quad. For (17, 33) the first vertex is 4 * 17 + 200 * 33 = 6668
    // and the first index sits at 6 * (17 + 50 * 33) = 10002.
    int i, j;
  } quads[] = {{0, 0}, {49, 0}, {0, 49}, {17, 33}, {49, 49}};
  for (const auto& q : quads) {
    SCOPED_TRACE(testing::Message() << "quad " << q.i << "," << q.j);
    const u32 first = static_cast<u32>(4 * q.i + 200 * q.j);
    // The grid has unit size and is centred on the origin: x rises with i while z falls with j.
    // Quad (49, 49) spans x from 0.48 to 0.5 and z from -0.48 to -0.5.
    const float x0 = q.i / 50.0f - 0.5f, x1 = (q.i + 1) / 50.0f - 0.5f;
    const float z0 = 0.5f - q.j / 50.0f, z1 = 0.5f - (q.j + 1) / 50.0f;
    const float want[4][4] = {{x0, z0, float(q.i), float(q.j)},
                              {x1, z0, float(q.i + 1), float(q.j)},
                              {x1, z1, float(q.i + 1), float(q.j + 1)},
                              {x0, z1, float(q.i), float(q.j + 1)}};
    for (u32 k = 0; k < 4; ++k) {
      const video::S3DVertex& v = grid->Vertices[first + k];
      EXPECT_NEAR(v.Pos.X, want[k][0], 1e-5f);
      EXPECT_EQ(v.Pos.Y, 0.0f);
      EXPECT_NEAR(v.Pos.Z, want[k][1], 1e-5f);
      // Texture coordinates run with the column and row, scaled by the tile counts. The first
      // vertex of quad (17, 33) gets 10 * 17 / 50 = 3.4 and 4 * 33 / 50 = 2.64.
      EXPECT_NEAR(v.TCoords.X, 10.0f * want[k][2] / 50.0f, 1e-5f);
      EXPECT_NEAR(v.TCoords.Y, 4.0f * want[k][3] / 50.0f, 1e-5f);
      EXPECT_EQ(v.Normal, core::vector3df(0, 1, 0));
      EXPECT_EQ(v.Color, video::SColor(255, 255, 255, 255));
    }
    const u32 at = static_cast<u32>(6 * (q.i + 50 * q.j));
    // Both triangles share the diagonal 0-2 and run clockwise seen from above, which Irrlicht
    // takes as the front. Reversing the order would hide the floor from above under back-face
    // culling.
    const u16 order[6] = {0, 1, 2, 0, 2, 3};
    for (u32 k = 0; k < 6; ++k) EXPECT_EQ(grid->Indices[at + k], first + order[k]);
  }
  // The texture repeats tiles X times across the whole width.
  EXPECT_NEAR(grid->Vertices[4 * 49 + 1].TCoords.X, 10.0f, 1e-5f);
  grid->drop();
}

// The floor's mesh is the engine's createMeshWithTangents of the grid, byte for byte.
TEST(TerrainMesh, IsTheEnginesGridWithTangents) {
  IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
  ASSERT_NE(device, nullptr);
  scene::IMeshManipulator* manipulator = device->getSceneManager()->getMeshManipulator();
  const struct {
    // Besides equal and unequal counts, the pairs include fractions and 0 x 0, where all texture
    // coordinates collapse to one point and no tangent direction can be derived.
    float x, z;
  } tiles[] = {{50, 50}, {10, 4}, {1, 1}, {0.5f, 3.25f}, {200, 200}, {0, 0}};
  for (const auto& t : tiles) {
    SCOPED_TRACE(testing::Message() << "tiles " << t.x << " x " << t.z);
    scene::SMeshBuffer* grid = makeTerrainGrid(t.x, t.z);
    auto* plain = new scene::SMesh();
    // The mesh takes its own reference to the buffer, so the test can drop its one right after.
    // Adding a buffer does not update the mesh's box, hence the explicit recalculation.
    plain->addMeshBuffer(grid);
    grid->drop();
    plain->recalculateBoundingBox();
    // The flags leave the normals as the grid set them and ask only for tangents. The result is a
    // new mesh, so the plain one can go at once.
    scene::IMesh* engine = manipulator->createMeshWithTangents(plain, false, false, false, true);
    plain->drop();
    scene::IMesh* ours = makeTerrainMesh(manipulator, t.x, t.z);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(ours->getMeshBufferCount(), 1u);
    ASSERT_EQ(engine->getMeshBufferCount(), 1u);
    const scene::IMeshBuffer* a = engine->getMeshBuffer(0);
    const scene::IMeshBuffer* b = ours->getMeshBuffer(0);
    // Type and counts are asserted before the byte comparison, because its length is computed from
    // the tangent vertex size and the engine's vertex count. A mismatch would make it read past a
    // buffer.
    ASSERT_EQ(b->getVertexType(), video::EVT_TANGENTS);
    ASSERT_EQ(b->getVertexType(), a->getVertexType());
    ASSERT_EQ(b->getVertexCount(), a->getVertexCount());
    // Corners that neighbouring quads have in common are merged, which takes the 10000 grid
    // vertices down to 51 * 51 = 2601.
    EXPECT_EQ(b->getVertexCount(), 51u * 51u);
    EXPECT_EQ(std::memcmp(a->getVertices(), b->getVertices(), a->getVertexCount() * sizeof(video::S3DVertexTangents)), 0);
    ASSERT_EQ(b->getIndexType(), a->getIndexType());
    ASSERT_EQ(b->getIndexCount(), a->getIndexCount());
    EXPECT_EQ(std::memcmp(a->getIndices(), b->getIndices(), a->getIndexCount() * sizeof(u16)), 0);
    EXPECT_TRUE(b->getMaterial() == a->getMaterial());
    EXPECT_EQ(b->getBoundingBox(), a->getBoundingBox());
    EXPECT_EQ(ours->getBoundingBox(), engine->getBoundingBox());
    EXPECT_EQ(b->getHardwareMappingHint_Vertex(), a->getHardwareMappingHint_Vertex());
    EXPECT_EQ(b->getHardwareMappingHint_Index(), a->getHardwareMappingHint_Index());
    // The tangents are there (none where the texture does not repeat at all).
    const float tangent = static_cast<const video::S3DVertexTangents*>(b->getVertices())[0].Tangent.getLength();
    EXPECT_NEAR(tangent, t.x > 0 ? 1.0f : 0.0f, 1e-4f);
    engine->drop();
    ours->drop();
  }
  // Without a manipulator the function returns null, so callers have to check its result.
  EXPECT_EQ(makeTerrainMesh(nullptr, 1, 1), nullptr);
  device->drop();
}

TEST(TerrainLevels, QuadSeenFromBothSidesAndShrinkingForAPyramid) {
  const struct {
    int k, levels, shape;
    float factor;
  } cases[] = {{1, 4, TerrainPiramid, 0.75f}, {3, 4, TerrainPiramid, 0.25f}, {1, 2, TerrainPiramid, 0.5f},
               {2, 4, TerrainBuilding, 1.0f}, {1, 3, TerrainBuilding, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.k << " of " << c.levels << " shape " << c.shape);
    // A pyramid level shrinks by (levels - k) / levels, so level 1 of 4 gives 3 / 4 = 0.75. A
    // building keeps 1.0 at each level tested.
    EXPECT_FLOAT_EQ(terrainLevelFactor(c.k, c.levels, c.shape), c.factor);
    scene::SMeshBuffer* quad = makeTerrainLevel(c.k, c.levels, c.shape, 8.0f, 6.0f);
    ASSERT_EQ(quad->getVertexCount(), 8u);
    // The second half draws vertices 4 to 7 in the opposite order, which makes the quad visible
    // from below without turning culling off.
    const u16 order[12] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
    ASSERT_EQ(quad->getIndexCount(), 12u);
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(quad->Indices[i], order[i]);
    EXPECT_EQ(quad->Vertices[0].Pos, core::vector3df(-0.5f, 0, 0.5f));
    EXPECT_EQ(quad->Vertices[6].Pos, core::vector3df(0.5f, 0, -0.5f));
    // Tile counts shrink with the level: 8 * 0.75 = 6 and 6 * 0.75 = 4.5 for the first case. The
    // pattern therefore keeps the same size as on the floor, although the level is smaller.
    EXPECT_NEAR(quad->Vertices[2].TCoords.X, 8.0f * c.factor, 1e-5f);
    EXPECT_NEAR(quad->Vertices[2].TCoords.Y, 6.0f * c.factor, 1e-5f);
    quad->drop();
  }
}

TEST_F(TerrainTest, BuildMakesOneFloorNodeWithTangentsMaterialsAndSelector) {
  d.floor.sx = 20;
  d.floor.sy = 12;
  d.floor.texture = 2;
  scene::IMeshSceneNode* node = buildTerrain(g, d.floor);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node, floorNode());
  // The floor's sx and sy are half sizes: 20 and 12 stretch the unit grid to 40 x 24, reaching
  // from -20 to 20 in x.
  EXPECT_EQ(node->getScale(), core::vector3df(40, 1, 24));
  EXPECT_EQ(node->getPosition(), core::vector3df(0, 0, 0));
  ASSERT_EQ(node->getMesh()->getMeshBufferCount(), 1u);
  EXPECT_EQ(node->getMesh()->getMeshBuffer(0)->getVertexType(), video::EVT_TANGENTS);
  // The engine's tangent pass shares the vertices the quads have in common; the triangles stay.
  EXPECT_EQ(node->getMesh()->getMeshBuffer(0)->getIndexCount(), 15000u);
  EXPECT_GE(node->getMesh()->getMeshBuffer(0)->getVertexCount(), 51u * 51u);
  const video::SMaterial& m = node->getMaterial(0);
  EXPECT_EQ(m.getTexture(0), g.floorTextures[2]);
  EXPECT_EQ(m.getTexture(1), g.floorTextures[2]);
  EXPECT_TRUE(m.TextureLayer[0].TrilinearFilter);
  EXPECT_EQ(m.TextureLayer[0].AnisotropicFilter, 255);
  EXPECT_TRUE(m.FogEnable);
  EXPECT_EQ(m.MaterialType, video::EMT_SOLID);
  EXPECT_FLOAT_EQ(m.MaterialTypeParam, 1.0f / 64.0f);
  // The mask drops alpha, so only the red, green and blue of the highlight must be zero.
  EXPECT_EQ(m.SpecularColor.color & 0x00FFFFFFu, 0u);
  EXPECT_EQ(m.Shininess, 0.0f);
  // Irrlicht's ray picking considers only nodes with a triangle selector, so without one the floor
  // could not be picked.
  EXPECT_NE(node->getTriangleSelector(), nullptr);
  // Building again replaces the node.
  buildTerrain(g, d.floor);
  EXPECT_EQ(floorsInScene(), 1);
}

TEST_F(TerrainTest, LevelsAreChildrenAtTheirHeights) {
  ASSERT_TRUE(setTerrain(d, &g, TerrainPiramid, 4, TerrainNodeId, 25, 25, 50, 50, 5, 0));
  scene::ISceneNode* floor = floorNode();
  ASSERT_NE(floor, nullptr);
  // The floor itself counts as the lowest level, which leaves three children for four levels.
  ASSERT_EQ(floor->getChildren().size(), 3u);
  int k = 1;
  for (scene::ISceneNode* level : floor->getChildren()) {
    // The levels do not carry the floor's id, so a lookup by that id finds the floor alone.
    EXPECT_EQ(level->getID(), -1);
    EXPECT_EQ(level->getPosition(), core::vector3df(0, 5.0f * k, 0));
    // Scales are relative to the parent: level 1 has 0.75 of a floor 50 wide, so 37.5. The floor's
    // own y scale is 1, which keeps the heights at 5, 10 and 15.
    const float f = (4.0f - k) / 4.0f;
    EXPECT_EQ(level->getScale(), core::vector3df(f, 1, f));
    // Irrlicht divides this bias by 8, so -8 selects a mipmap one step sharper.
    EXPECT_EQ(level->getMaterial(0).TextureLayer[0].LODBias, -8);
    EXPECT_EQ(level->getMaterial(0).getTexture(0), g.floorTextures[0]);
    EXPECT_NE(level->getTriangleSelector(), nullptr);
    ++k;
  }
  ASSERT_TRUE(setTerrain(d, &g, TerrainBuilding, 1, TerrainNodeId, 25, 25, 50, 50, 5, 0));
  EXPECT_EQ(floorNode()->getChildren().size(), 0u);
  EXPECT_EQ(floorsInScene(), 1);
}

TEST_F(TerrainTest, SetTerrainRefusesAnyValueOutOfRange) {
  const FloorSettings before = d.floor;
  // Every comparison with NaN is false, so a check that only rejects values below or above the
  // limits would let it through. The range test has to demand that a value lies inside.
  const float nan = std::nanf("");
  const struct {
    const char* what;
    int shape, levels;
    float w, dp, tx, tz, h;
    int texture;
  } bad[] = {
      {"shape 2", 2, 1, 25, 25, 50, 50, 5, 0},      {"shape -1", -1, 1, 25, 25, 50, 50, 5, 0},
      {"levels 0", 0, 0, 25, 25, 50, 50, 5, 0},     {"levels 5", 0, 5, 25, 25, 50, 50, 5, 0},
      {"width 0.5", 0, 1, 0.5f, 25, 50, 50, 5, 0},  {"depth 257", 0, 1, 25, 257, 50, 50, 5, 0},
      {"tiles x 0", 0, 1, 25, 25, 0, 50, 5, 0},     {"tiles z 1025", 0, 1, 25, 25, 50, 1025, 5, 0},
      {"height 0.9", 0, 1, 25, 25, 50, 50, 0.9f, 0}, {"height 21", 0, 1, 25, 25, 50, 50, 21, 0},
      {"texture 5", 0, 1, 25, 25, 50, 50, 5, 5},    {"texture -1", 0, 1, 25, 25, 50, 50, 5, -1},
      {"width not a number", 0, 1, nan, 25, 50, 50, 5, 0},
  };
  // Each row breaks a single setting and keeps the others valid, so a failure names its cause. The
  // scene starts without a floor, and finding none afterwards shows that the refusal comes before
  // any building.
  for (const auto& b : bad) {
    EXPECT_FALSE(setTerrain(d, &g, b.shape, b.levels, TerrainNodeId, b.w, b.dp, b.tx, b.tz, b.h, b.texture)) << b.what;
    EXPECT_EQ(floorNode(), nullptr) << b.what << ": nothing built";
  }
  EXPECT_EQ(d.floor.sx, before.sx);
  EXPECT_EQ(d.floor.nlevels, before.nlevels);
  // The edges of every range are accepted.
  EXPECT_TRUE(setTerrain(d, &g, 1, 4, TerrainNodeId, 1, 256, 1, 1024, 20, 3));
  // This call swaps the extremes of the previous one, covering both ends of each range. The record
  // then holds the values of this last call.
  EXPECT_TRUE(setTerrain(d, &g, 0, 1, TerrainNodeId, 256, 1, 1024, 1, 1, 0));
  EXPECT_EQ(d.floor.sx, 256.0f);
  EXPECT_EQ(d.floor.ty, 1.0f);
}

TEST_F(TerrainTest, CustomTextureOnlyWhenOneIsLoaded) {
  // Unlike an out-of-range value, a missing custom texture still applies the call: false here
  // means that texture 0 was put in its place.
  EXPECT_FALSE(setTerrain(d, &g, 0, 2, TerrainNodeId, 30, 30, 20, 20, 5, CustomFloorTexture));
  EXPECT_EQ(d.floor.texture, 0) << "the record says what is shown";
  EXPECT_EQ(d.floor.sx, 30.0f) << "the other settings still apply";
  ASSERT_NE(floorNode(), nullptr);
  EXPECT_EQ(floorNode()->getMaterial(0).getTexture(0), g.floorTextures[0]);
  g.customFloorTexture = g.driver->addTexture(core::dimension2du(8, 8), "custom");
  EXPECT_TRUE(setTerrain(d, &g, 0, 2, TerrainNodeId, 30, 30, 20, 20, 5, CustomFloorTexture));
  EXPECT_EQ(d.floor.texture, CustomFloorTexture);
  EXPECT_EQ(floorNode()->getMaterial(0).getTexture(0), g.customFloorTexture);
  EXPECT_EQ((*floorNode()->getChildren().begin())->getMaterial(0).getTexture(0), g.customFloorTexture);
  // Records only, without a scene.
  Diagram plain;
  // A null graphics context is allowed and updates the record alone.
  EXPECT_TRUE(setTerrain(plain, nullptr, 1, 3, TerrainNodeId, 10, 10, 5, 5, 2, 1));
  EXPECT_EQ(plain.floor.nlevels, 3);
}

TEST_F(TerrainTest, ANewNodeIdTakesTheOldFloorAwayButNeverAnotherKindOfNode) {
  // The camera gets id 10, which the last setTerrain call below reuses for the floor.
  g.sceneManager->addCameraSceneNode(nullptr, core::vector3df(0, 5, -5), core::vector3df(), 10);
  ASSERT_TRUE(setTerrain(d, &g, 0, 1, TerrainNodeId, 25, 25, 50, 50, 5, 0));
  ASSERT_TRUE(setTerrain(d, &g, 0, 1, 77, 25, 25, 50, 50, 5, 0));
  EXPECT_EQ(floorNode(), nullptr);
  EXPECT_NE(g.sceneManager->getSceneNodeFromId(77), nullptr);
  // A floor id that names the camera builds a floor beside it and leaves the camera.
  ASSERT_TRUE(setTerrain(d, &g, 0, 1, 10, 25, 25, 50, 50, 5, 0));
  EXPECT_EQ(g.sceneManager->getSceneNodeFromId(77), nullptr);
  int cameras = 0;
  // Cameras are counted by type because id 10 now belongs to two nodes and a lookup by id could
  // return either.
  for (scene::ISceneNode* c : g.sceneManager->getRootSceneNode()->getChildren())
    cameras += c->getType() == scene::ESNT_CAMERA;
  EXPECT_EQ(cameras, 1);
}

TEST_F(TerrainTest, PicksOnTheFloorReturnItsId) {
  ASSERT_TRUE(setTerrain(d, &g, 0, 1, TerrainNodeId, 25, 25, 50, 50, 5, 0));
  scene::ISceneCollisionManager* collisions = g.sceneManager->getSceneCollisionManager();
  core::vector3df point;
  core::triangle3df triangle;
  const struct {
    core::vector3df from;
    // Each ray falls straight from y = 10 to y = -10. The floor reaches 25 from the centre, so
    // 24.5 hits while 26 and -25.5 miss.
    bool hits;
  } rays[] = {{core::vector3df(3, 10, -7), true}, {core::vector3df(-24.5f, 10, 24.5f), true},
              {core::vector3df(26, 10, 0), false}, {core::vector3df(0, 10, -25.5f), false}};
  // Drawing once brings the nodes' absolute transformations up to date, and the ray test works
  // with those. Before that, the floor's scale might not count yet.
  g.sceneManager->drawAll();
  for (const auto& r : rays) {
    const core::line3df ray(r.from, r.from - core::vector3df(0, 20, 0));
    scene::ISceneNode* hit = collisions->getSceneNodeAndCollisionPointFromRay(ray, point, triangle);
    if (r.hits) {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->getID(), TerrainNodeId);
      EXPECT_NEAR(point.X, r.from.X, 1e-3f);
      EXPECT_NEAR(point.Y, 0.0f, 1e-3f);
      EXPECT_NEAR(point.Z, r.from.Z, 1e-3f);
    } else {
      EXPECT_EQ(hit, nullptr) << r.from.X << "," << r.from.Z << " lies off the floor";
    }
  }
}

}  // namespace
