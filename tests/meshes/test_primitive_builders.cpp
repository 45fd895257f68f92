#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "meshes/piece.h"
#include "meshes/primitive_builders.h"

using namespace topo;
using irr::core::vector3df;

namespace {

struct Built {
  irr::scene::SMesh* mesh = nullptr;
  ~Built() {
    if (mesh) mesh->drop();
  }
  irr::scene::SMeshBuffer* buffer() const {
    return static_cast<irr::scene::SMeshBuffer*>(mesh->getMeshBuffer(0));
  }
  const irr::video::S3DVertex& v(unsigned i) const { return buffer()->Vertices[i]; }
  unsigned vertexCount() const { return buffer()->getVertexCount(); }
  unsigned indexCount() const { return buffer()->getIndexCount(); }
  irr::core::aabbox3df box() const { return buffer()->getBoundingBox(); }
};

void expectNear(const vector3df& a, const vector3df& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.X, b.X, eps);
  EXPECT_NEAR(a.Y, b.Y, eps);
  EXPECT_NEAR(a.Z, b.Z, eps);
}

// Every index must address a vertex, every normal be unit length (or zero for a face without
// area) and nothing may be NaN.
void expectSound(const Built& b) {
  ASSERT_NE(b.mesh, nullptr);
  ASSERT_EQ(b.mesh->getMeshBufferCount(), 1u);
  for (unsigned i = 0; i < b.indexCount(); ++i) ASSERT_LT(b.buffer()->Indices[i], b.vertexCount());
  for (unsigned i = 0; i < b.vertexCount(); ++i) {
    const auto& v = b.v(i);
    ASSERT_FALSE(std::isnan(v.Pos.X + v.Pos.Y + v.Pos.Z + v.Normal.X + v.Normal.Y + v.Normal.Z));
    float len = v.Normal.getLength();
    EXPECT_TRUE(std::fabs(len - 1) < 1e-4f || len == 0) << "vertex " << i;
    EXPECT_EQ(v.Color.color, 0xFFFFFFFFu);
  }
}

// The normal of a triangle as the engine's clockwise front faces see it, checked against the
// vertex normals: a front face and its vertex normals must agree wherever the surface is smooth.
int facesAgainstNormals(const Built& b) {
  int wrong = 0;
  for (unsigned t = 0; t + 2 < b.indexCount(); t += 3) {
    const auto& a = b.v(b.buffer()->Indices[t]);
    const auto& c1 = b.v(b.buffer()->Indices[t + 1]);
    const auto& c2 = b.v(b.buffer()->Indices[t + 2]);
    vector3df n = (c1.Pos - a.Pos).crossProduct(c2.Pos - a.Pos);
    if (n.getLengthSQ() < 1e-12f) continue;  // no area
    // Across a sharp edge (a bowl's rim, a tube's lip) the vertex normals belong to different
    // surfaces and say nothing about the face.
    if (a.Normal.dotProduct(c1.Normal) <= 0 || a.Normal.dotProduct(c2.Normal) <= 0 ||
        c1.Normal.dotProduct(c2.Normal) <= 0)
      continue;
    vector3df avg = a.Normal + c1.Normal + c2.Normal;
    if (n.dotProduct(avg) < 0) {
      ++wrong;
      if (getenv("SHOW_WRONG")) printf("tri %u: %u %u %u\n", t / 3, b.buffer()->Indices[t], b.buffer()->Indices[t + 1], b.buffer()->Indices[t + 2]);
    }
  }
  return wrong;
}

}  // namespace

TEST(CubeBuilder, EqualTopAndBottomIsABoxWithFullSideTextures) {
  CubeParams p;
  p.height = 1.0f;
  p.bottomWidth = p.topWidth = 2.0f;
  p.bottomDepth = p.topDepth = 0.5f;
  p.front = {0.25f, 0.75f, 0.1f, 0.9f};
  Built b{buildCube(p)};
  expectSound(b);
  EXPECT_EQ(b.vertexCount(), 24u);
  EXPECT_EQ(b.indexCount(), 36u);
  expectNear(b.box().MinEdge, {-1, -0.5f, -0.25f});
  expectNear(b.box().MaxEdge, {1, 0.5f, 0.25f});
  // Front face: vertices 8..11, top edge first.
  EXPECT_FLOAT_EQ(b.v(8).TCoords.X, 0.25f);
  EXPECT_FLOAT_EQ(b.v(9).TCoords.X, 0.75f);
  EXPECT_FLOAT_EQ(b.v(8).TCoords.Y, 0.1f);
  EXPECT_FLOAT_EQ(b.v(10).TCoords.Y, 0.9f);
  expectNear(b.v(8).Normal, {0, 0, -1});
  expectNear(b.v(20).Normal, {1, 0, 0});
  expectNear(b.v(16).Normal, {-1, 0, 0});
  expectNear(b.v(12).Normal, {0, 0, 1});
  EXPECT_EQ(facesAgainstNormals(b), 0);
}

TEST(CubeBuilder, DisplacedTopMapsFrontTextureOverWholeXRange) {
  CubeParams p;  // 0.5 everywhere
  p.dx = 0.2f;
  Built b{buildCube(p)};
  expectSound(b);
  // x range: min(-0.25, 0.2 - 0.25) = -0.25 .. max(0.25, 0.45) = 0.45
  EXPECT_NEAR(b.v(8).Pos.X, -0.05f, 1e-6f);
  EXPECT_NEAR(b.v(8).TCoords.X, (-0.05f + 0.25f) / 0.7f, 1e-6f);
  EXPECT_NEAR(b.v(9).TCoords.X, 1.0f, 1e-6f);   // top right at 0.45
  EXPECT_NEAR(b.v(11).TCoords.X, 0.0f, 1e-6f);  // bottom left at -0.25
  EXPECT_NEAR(b.v(10).TCoords.X, 0.5f / 0.7f, 1e-6f);
  // The slanted right face leans outwards and left inwards; both normals still point out.
  EXPECT_GT(b.v(20).Normal.X, 0.5f);
  EXPECT_LT(b.v(16).Normal.X, -0.5f);
  EXPECT_EQ(facesAgainstNormals(b), 0);
}

TEST(ConeBuilder, ThreePointsIsATriangularPyramid) {
  ConeParams p;
  p.points = 3;
  Built b{buildCone(p)};
  expectSound(b);
  EXPECT_EQ(b.vertexCount(), 12u);
  EXPECT_EQ(b.indexCount(), 12u);
  expectNear(b.v(1).Pos, {0, 0.25f, 0});  // apex
  EXPECT_FLOAT_EQ(b.v(1).TCoords.Y, 0.0f);
  EXPECT_FLOAT_EQ(b.v(0).TCoords.Y, 0.5f);
  EXPECT_FLOAT_EQ(b.v(9).Normal.Y, -1.0f);
}

TEST(ConeBuilder, CountsFollowPointsAndRefuseTooFew) {
  for (int n : {4, 8, 32}) {
    ConeParams p;
    p.points = n;
    Built b{buildCone(p)};
    expectSound(b);
    EXPECT_EQ(b.vertexCount(), 4u * n);
    EXPECT_EQ(b.indexCount(), 6u * n - 6);
  }
  for (int n : {2, 0, -5, 20000}) {
    ConeParams p;
    p.points = n;
    EXPECT_EQ(buildCone(p), nullptr) << n;
  }
}

TEST(TorusBuilder, FullCircleHasNoCapsHalfCircleHasFans) {
  TorusParams full;  // 16 x 16, 360 degrees
  Built a{buildTorus(full)};
  expectSound(a);
  EXPECT_EQ(a.vertexCount(), 256u);
  EXPECT_EQ(a.indexCount(), 16u * 15 * 6);  // 15 ring pairs + closing pair, 15 quads each
  TorusParams half = full;
  half.revolutionAngle = 180;
  Built b{buildTorus(half)};
  expectSound(b);
  EXPECT_EQ(b.indexCount(), 15u * 15 * 6 + 2 * 14 * 3);
  // Ring 15 of 16 lies at 180 degrees.
  EXPECT_NEAR(b.v(15 * 16).Pos.X, -0.5f, 1e-5f);
  EXPECT_NEAR(b.v(15 * 16).Pos.Z, 0.0f, 1e-5f);
}

TEST(TorusBuilder, TextureStopsOneStepShortAndDegenerateFails) {
  TorusParams p;
  p.rings = 4;
  p.circlePoints = 5;
  p.texture = {0, 1, 0, 1};
  Built b{buildTorus(p)};
  expectSound(b);
  EXPECT_FLOAT_EQ(b.v(3 * 5 + 4).TCoords.X, 0.75f);
  EXPECT_FLOAT_EQ(b.v(3 * 5 + 4).TCoords.Y, 0.8f);
  // First and last point of a ring coincide exactly.
  EXPECT_EQ(b.v(0).Pos, b.v(4).Pos);
  for (auto [c, pc] : {std::pair{0, 16}, {16, 0}, {1, 16}, {16, 1}, {-3, 4}, {1000, 1000}}) {
    TorusParams q;
    q.rings = c;
    q.circlePoints = pc;
    EXPECT_EQ(buildTorus(q), nullptr) << c << "x" << pc;
  }
}

TEST(SphereBuilder, ClosedAndBowlCounts) {
  struct Case {
    bool top, bottom;
    unsigned vertices, triangles;
  } cases[] = {{true, true, 561, 990}, {true, false, 594, 1056}, {false, true, 594, 1056}};
  for (const Case& c : cases) {
    SphereParams p;
    p.height = 2;
    p.width = 1;
    p.depth = 1;
    p.top = c.top;
    p.bottom = c.bottom;
    Built b{buildSphere(p)};
    expectSound(b);
    EXPECT_EQ(b.vertexCount(), c.vertices);
    EXPECT_EQ(b.indexCount(), 3 * c.triangles);
    EXPECT_EQ(facesAgainstNormals(b), 0) << c.top << c.bottom;
  }
  SphereParams none;
  none.top = none.bottom = false;
  EXPECT_EQ(buildSphere(none), nullptr);
}

TEST(SphereBuilder, PolesAndBowlInnermostRing) {
  SphereParams p;
  p.height = 2;
  p.width = 1;
  p.depth = 3;
  Built closed{buildSphere(p)};
  expectNear(closed.v(5).Pos, {0, 1, 0});
  expectNear(closed.v(33 * 16 + 7).Pos, {0, -1, 0});
  expectNear(closed.v(33 * 4).Pos, {0.5f * std::cos(46 * 3.1415927f / 180), std::sin(46 * 3.1415927f / 180), 0});
  EXPECT_EQ(closed.v(33 * 4).Pos, closed.v(33 * 4 + 32).Pos);  // first and last point coincide
  p.bottom = false;
  Built bowl{buildSphere(p)};
  expectNear(bowl.v(33 * 17 + 3).Pos, {0, 1, 0});  // innermost ring on the outer pole
  EXPECT_LT(bowl.v(33 * 10 + 3).Normal.Y, 0);        // inner ring normals point into the bowl
  p.bottom = true;
  p.top = false;
  Built lower{buildSphere(p)};
  expectNear(lower.v(0).Pos, {0, -1, 0});
  EXPECT_LT(lower.box().MaxEdge.Y, 0.1f);
}

TEST(CylinderBuilder, ShapeByCheckBoxes) {
  struct Case {
    bool top, bottom, side;
    unsigned vertices, indices;
  } cases[] = {{true, true, true, 132, 378},
               {false, true, true, 231, 972},
               {true, false, true, 198, 1188},
               {false, false, true, 198, 1188}};
  for (const Case& c : cases) {
    CylinderParams p;
    p.topExternal = c.top;
    p.bottomExternal = c.bottom;
    Built b{buildCylinder(p)};
    expectSound(b);
    EXPECT_EQ(b.vertexCount(), c.vertices);
    EXPECT_EQ(b.indexCount(), c.indices);
  }
  CylinderParams p;
  p.sideExternal = false;
  EXPECT_EQ(buildCylinder(p), nullptr);
}

TEST(CylinderBuilder, ClosedGeometryTexturesAndNormals) {
  CylinderParams p;
  p.side = {0.1f, 0.9f, 0.2f, 0.8f};
  Built b{buildCylinder(p)};
  expectSound(b);
  EXPECT_FLOAT_EQ(b.v(1).TCoords.X, 0.1f);
  EXPECT_FLOAT_EQ(b.v(4 * 32 + 1).TCoords.X, 0.9f);
  EXPECT_EQ(b.v(1).Pos, b.v(4 * 32 + 1).Pos);  // the closing column repeats column 0
  EXPECT_FLOAT_EQ(b.v(1).TCoords.Y, 0.2f);
  EXPECT_FLOAT_EQ(b.v(2).TCoords.Y, 0.8f);
  expectNear(b.v(1).Normal, {1, 0, 0}, 1e-4f);
  expectNear(b.v(0).Normal, {0, 1, 0});
  expectNear(b.box().MinEdge, {-0.25f, -0.25f, -0.25f}, 1e-5f);
  EXPECT_EQ(facesAgainstNormals(b), 0);
}

TEST(CylinderBuilder, SlantedTopAndTaperedTubeLip) {
  CylinderParams p;
  p.height1 = 1;
  p.height2 = 2;
  Built b{buildCylinder(p)};
  // Column 0 (cos 1) reaches H2 - H1/2 above the centre, column 16 (cos -1) stays at H1/2.
  EXPECT_NEAR(b.v(0).Pos.Y, 1.5f, 1e-5f);
  EXPECT_NEAR(b.v(4 * 16).Pos.Y, 0.5f, 1e-5f);
  EXPECT_LT(b.v(0).Normal.X, 0);  // the raised side tilts the top normal backwards

  CylinderParams t;
  t.topExternal = false;
  t.bottomExternal = false;
  t.bottomWidth = 1.0f;
  t.topWidth = 0.4f;
  Built tube{buildCylinder(t)};
  expectSound(tube);
  EXPECT_NEAR(tube.v(0).Pos.X, 0.4f / 2.05f, 1e-6f);  // lower lip at the top's radius
  EXPECT_NEAR(tube.v(0).Pos.Y, -1.05f * 0.25f, 1e-6f);
  EXPECT_NEAR(tube.v(1).Pos.X, 0.5f, 1e-6f);
  // A straight tube and a cup are closed wall profiles whose faces all look outwards.
  CylinderParams straight;
  straight.bottomExternal = false;
  Built straightTube{buildCylinder(straight)};
  EXPECT_EQ(facesAgainstNormals(straightTube), 0);
  straight.bottomExternal = true;
  straight.topExternal = false;
  Built cup{buildCylinder(straight)};
  EXPECT_EQ(facesAgainstNormals(cup), 0);
}

TEST(ServerBuilder, TwoUnitsWithEars) {
  ServerParams p;
  p.heightUnits = 2;
  Built b{buildServer(p)};
  expectSound(b);
  EXPECT_EQ(b.vertexCount(), 40u);
  EXPECT_EQ(b.indexCount(), 96u);
  auto box = b.box();
  EXPECT_NEAR(box.MaxEdge.Y - box.MinEdge.Y, 0.18f, 1e-5f);
  EXPECT_NEAR(box.MaxEdge.Z - box.MinEdge.Z, 0.6f, 1e-5f);
  EXPECT_NEAR(box.MaxEdge.X - box.MinEdge.X, 0.98f, 1e-5f);
  // Without the ears (vertices 0..23) the box is 0.9 wide.
  float minX = 0, maxX = 0;
  for (unsigned i = 0; i < 24; ++i) {
    minX = std::min(minX, b.v(i).Pos.X);
    maxX = std::max(maxX, b.v(i).Pos.X);
  }
  EXPECT_NEAR(maxX - minX, 0.9f, 1e-5f);
  // Rear face mirrored: its first vertex takes (X2, Y1) of "Texture Rear".
  EXPECT_FLOAT_EQ(b.v(12).TCoords.X, 1.0f);
  EXPECT_FLOAT_EQ(b.v(12).TCoords.Y, 0.25f);
  EXPECT_FLOAT_EQ(b.v(16).TCoords.X, 1.0f);  // left side X1 = 1.0
  EXPECT_EQ(facesAgainstNormals(b), 0);
}

// Building from the form: defaults build, every stored field parses strictly.
TEST(PieceForm, DefaultFormsBuildAndBadTextsFail) {
  for (int type = PIECE_CUBE; type <= PIECE_SERVER; ++type) {
    Piece piece;
    piece.type = type;
    buildPieceForm(piece, 3);
    EXPECT_EQ(piece.pieceForm.windowId, 0x4000003);
    EXPECT_TRUE(buildPieceMesh(piece)) << type;
    EXPECT_TRUE(piece.mesh);
    for (int field : pieceStoredTextFields(type)) {
      if (field < 20) continue;  // position and rotation are read when the mesh is compiled
      Piece bad = piece;
      bad.pieceForm.texts[field] = "1e3";
      EXPECT_FALSE(buildPieceMesh(bad)) << type << " field " << field;
      EXPECT_FALSE(bad.mesh);
    }
  }
  Piece unknown;
  unknown.type = 7;
  buildPieceForm(unknown);
  EXPECT_FALSE(buildPieceMesh(unknown));
}

TEST(PieceForm, StoredFieldListsAndDefaults) {
  EXPECT_EQ(pieceStoredTextFields(PIECE_CUBE).size(), 6u + 7 + 24);
  EXPECT_EQ(pieceStoredTextFields(PIECE_SPHERE).size(), 6u + 7);
  EXPECT_EQ(pieceStoredTextFields(PIECE_CYLINDER).size(), 6u + 8 + 12);
  EXPECT_EQ(pieceStoredTextFields(PIECE_TORUS).size(), 6u + 9);
  EXPECT_EQ(pieceStoredTextFields(PIECE_CONE).size(), 6u + 14);
  EXPECT_EQ(pieceStoredTextFields(PIECE_SERVER).size(), 6u + 31);
  // Every stored text field is a field of the form, and every form text is stored.
  for (int type = PIECE_CUBE; type <= PIECE_SERVER; ++type) {
    std::set<int> formTexts, stored(pieceStoredTextFields(type).begin(), pieceStoredTextFields(type).end());
    std::set<int> formChecks, storedChecks(pieceStoredCheckBoxes(type).begin(), pieceStoredCheckBoxes(type).end());
    for (const auto& f : pieceFormFields(type))
      (f.kind == PieceFieldKind::CheckBox ? formChecks : formTexts).insert(f.id);
    EXPECT_EQ(formTexts, stored) << type;
    EXPECT_EQ(formChecks, storedChecks) << type;
  }
  Piece server;
  server.type = PIECE_SERVER;
  buildPieceForm(server);
  EXPECT_EQ(server.pieceForm.text(22), "1");
  EXPECT_EQ(server.pieceForm.text(39), "1.0");
  EXPECT_EQ(server.pieceForm.text(40), "0.0");
  Piece cone;
  cone.type = PIECE_CONE;
  buildPieceForm(cone);
  EXPECT_EQ(cone.pieceForm.text(20), "4");
  EXPECT_EQ(cone.pieceForm.text(27), "0.5");
  EXPECT_EQ(std::string(pieceFrameTitle(PIECE_TORUS)), "Torus Data");
}
