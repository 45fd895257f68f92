// The board of a live graph in the scene (engine NULL driver): its framed, two-sided chart quad,
// its node named by the graph's id, and the move, rotate and resize steps with their limits.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "monitoring/graph_board.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    scene = device->getSceneManager();
  }
  void TearDown() override {
    if (device) device->drop();
  }
  irr::IrrlichtDevice* device = nullptr;
  irr::scene::ISceneManager* scene = nullptr;
};

void expectBox(const irr::core::aabbox3df& b, V lo, V hi) {
  EXPECT_NEAR(b.MinEdge.X, lo.X, 1e-5f);
  EXPECT_NEAR(b.MinEdge.Y, lo.Y, 1e-5f);
  EXPECT_NEAR(b.MinEdge.Z, lo.Z, 1e-5f);
  EXPECT_NEAR(b.MaxEdge.X, hi.X, 1e-5f);
  EXPECT_NEAR(b.MaxEdge.Y, hi.Y, 1e-5f);
  EXPECT_NEAR(b.MaxEdge.Z, hi.Z, 1e-5f);
}

TEST_F(Board, TheChartQuadSitsInAWhiteFrameOfWidthPointZeroFive) {
  irr::scene::SMesh* mesh = buildBoardMesh(3.0f, 2.0f, nullptr);
  ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
  expectBox(mesh->getBoundingBox(), V(-1.55f, 0, -0.05f), V(1.55f, 2.1f, 0.05f));
  auto* quad = static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
  expectBox(quad->getBoundingBox(), V(-1.5f, 0.05f, 0), V(1.5f, 2.05f, 0));
  // Two faces, each two triangles: one facing the front (-z), one facing back, and the left edge
  // of the chart (u = 0) is on the viewer's left from both sides.
  ASSERT_EQ(quad->Indices.size(), 12u);
  for (int face = 0; face < 2; ++face) {
    const irr::video::S3DVertex* v = &quad->Vertices[face * 4];
    const float normalZ = face == 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].Normal.Z, normalZ);
      // From the front the viewer's left is -x; from behind it is +x.
      const bool leftForViewer = face == 0 ? v[i].Pos.X < 0 : v[i].Pos.X > 0;
      EXPECT_EQ(v[i].TCoords.X, leftForViewer ? 0.0f : 1.0f);
      EXPECT_EQ(v[i].TCoords.Y, v[i].Pos.Y > 1.0f ? 0.0f : 1.0f);  // the chart's top row at the top
    }
    // Triangle winding: the triangle's normal, seen the engine's way, is the face's normal.
    const auto& idx = quad->Indices;
    irr::core::triangle3df t(quad->Vertices[idx[face * 6]].Pos, quad->Vertices[idx[face * 6 + 1]].Pos,
                             quad->Vertices[idx[face * 6 + 2]].Pos);
    EXPECT_GT(t.getNormal().Z * normalZ, 0.0f) << "face " << face;
  }
  auto* frame = mesh->getMeshBuffer(1);
  for (irr::u32 i = 0; i < frame->getVertexCount(); ++i)
    EXPECT_EQ(static_cast<irr::video::S3DVertex*>(frame->getVertices())[i].Color, irr::video::SColor(255, 255, 255, 255));
  // The bars leave the quad's area open: no frame vertex lies strictly inside it.
  for (irr::u32 i = 0; i < frame->getVertexCount(); ++i) {
    const V p = static_cast<irr::video::S3DVertex*>(frame->getVertices())[i].Pos;
    EXPECT_FALSE(p.X > -1.5f + 1e-4f && p.X < 1.5f - 1e-4f && p.Y > 0.05f + 1e-4f && p.Y < 2.05f - 1e-4f);
  }
  mesh->drop();
}

TEST_F(Board, TheNodeCarriesTheGraphIdAndFollowsMovesRotationsAndSizes) {
  LiveGraph g;
  g.nodeId = elementGraphId(2, 17);
  EXPECT_EQ(g.nodeId >> 24, 8u);
  EXPECT_EQ(g.nodeId, 0x08020011u);
  EXPECT_EQ(connectorGraphId(5) >> 24, 7u);
  g.position = V(1, 2, 3);
  ASSERT_TRUE(buildGraphBoard(g, scene));
  ASSERT_NE(g.node, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(g.node->getID()), g.nodeId);
  EXPECT_EQ(scene->getSceneNodeFromId(static_cast<irr::s32>(g.nodeId)), g.node);
  EXPECT_NE(g.node->getTriangleSelector(), nullptr);  // picked by its triangles

  moveGraphBy(g, 0.5f, -5.0f, -1.0f);  // y stops at the floor
  EXPECT_EQ(g.position, V(1.5f, 0, 2));
  EXPECT_EQ(g.node->getPosition(), g.position);
  rotateGraphBy(g, 10, 20, 0);
  rotateGraphBy(g, 10, 0, 5);
  EXPECT_EQ(g.rotation, V(20, 20, 5));
  EXPECT_EQ(g.node->getRotation(), g.rotation);

  resizeGraphBy(g, scene, 1.0f, -5.0f);  // the height stops at 0.1
  EXPECT_FLOAT_EQ(g.width, 3.0f);
  EXPECT_FLOAT_EQ(g.height, 0.1f);
  ASSERT_NE(g.node, nullptr);
  // Rebuilt at its size, still at its place and with its id; the old node is gone.
  expectBox(g.node->getBoundingBox(), V(-1.55f, 0, -0.05f), V(1.55f, 0.2f, 0.05f));
  EXPECT_EQ(g.node->getPosition(), g.position);
  EXPECT_EQ(static_cast<uint32_t>(g.node->getID()), g.nodeId);
  irr::core::array<irr::scene::ISceneNode*> nodes;
  scene->getSceneNodesFromType(irr::scene::ESNT_MESH, nodes);
  EXPECT_EQ(nodes.size(), 1u);

  resizeGraphBy(g, scene, -10.0f, 0.0f);
  EXPECT_FLOAT_EQ(g.width, 0.1f);
  removeGraphBoard(g);
  EXPECT_EQ(g.node, nullptr);
  EXPECT_EQ(scene->getSceneNodeFromId(static_cast<irr::s32>(g.nodeId)), nullptr);
}

}  // namespace
