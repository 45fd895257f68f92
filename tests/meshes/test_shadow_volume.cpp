// Shadow volumes of element meshes: the edge neighbours every element of a mesh shares, the
// volume built from them, and the node that draws it (on the NULL driver, which keeps the
// frame's lights but draws nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meshes/primitive_builders.h"
#include "meshes/shadow_volume.h"
#include "null_engine.h"
#include "platform/ticks.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

// The neighbours as a direct search finds them: for each edge, the first other triangle that has
// both of its end points. An edge whose two ends are one point (the poles of a sphere) bounds no
// area and casts nothing whatever its neighbour: those are marked and left out of the comparison.
constexpr uint32_t kDegenerate = 0xFFFFFFFFu;
std::vector<uint32_t> searchedNeighbours(const ShadowGeometry& g) {
  const uint32_t faces = g.triangleCount();
  std::vector<uint32_t> out(g.indices.size());
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint32_t e = 0; e < 3; ++e) {
      const V& a = g.positions[g.indices[3 * f + e]];
      const V& b = g.positions[g.indices[3 * f + (e + 1) % 3]];
      out[3 * f + e] = f;
      if (a == b) {
        out[3 * f + e] = kDegenerate;
        continue;
      }
      for (uint32_t o = 0; o < faces; ++o) {
        if (o == f) continue;
        bool hasA = false, hasB = false;
        for (uint32_t k = 0; k < 3; ++k) {
          const V& p = g.positions[g.indices[3 * o + k]];
          hasA = hasA || (p.X == a.X && p.Y == a.Y && p.Z == a.Z);
          hasB = hasB || (p.X == b.X && p.Y == b.Y && p.Z == b.Z);
        }
        if (hasA && hasB) {
          out[3 * f + e] = o;
          break;
        }
      }
    }
  }
  return out;
}

irr::scene::SMesh* quadMesh() {
  auto* mesh = new irr::scene::SMesh();
  auto* buffer = new irr::scene::SMeshBuffer();
  const irr::video::S3DVertex v[4] = {
      {0, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 0}, {1, 0, 0, 0, 1, 0, 0xFFFFFFFF, 1, 0},
      {1, 0, 1, 0, 1, 0, 0xFFFFFFFF, 1, 1}, {0, 0, 1, 0, 1, 0, 0xFFFFFFFF, 0, 1}};
  const irr::u16 i[6] = {0, 2, 1, 0, 3, 2};
  buffer->append(v, 4, i, 6);
  mesh->addMeshBuffer(buffer);
  buffer->drop();
  return mesh;
}

CubeParams cubeOf(float height, float bottomWidth, float bottomDepth, float topWidth, float topDepth) {
  CubeParams p;
  p.height = height;
  p.bottomWidth = bottomWidth;
  p.bottomDepth = bottomDepth;
  p.topWidth = topWidth;
  p.topDepth = topDepth;
  return p;
}

TEST(ShadowGeometry, NeighboursMatchADirectSearchOnEveryBuiltShape) {
  CubeParams frustum = cubeOf(1.0f, 1.0f, 0.5f, 0.4f, 0.2f);
  frustum.dx = 0.1f;
  frustum.dz = -0.1f;
  SphereParams bowl;
  bowl.bottom = false;
  TorusParams openTorus;
  openTorus.revolutionAngle = 270;
  openTorus.rings = 12;
  openTorus.circlePoints = 8;
  struct Case {
    const char* what;
    irr::scene::SMesh* mesh;
  } cases[] = {
      {"cube", buildCube(CubeParams{})},
      {"frustum", buildCube(frustum)},
      {"sphere", buildSphere(SphereParams{})},
      {"bowl", buildSphere(bowl)},
      {"cylinder", buildCylinder(CylinderParams{})},
      {"torus", buildTorus(TorusParams{})},
      {"open torus", buildTorus(openTorus)},
      {"cone", buildCone(ConeParams{})},
      {"server", buildServer(ServerParams{})},
      {"quad", quadMesh()},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.mesh, nullptr) << c.what;
    const ShadowGeometry g = makeShadowGeometry(*c.mesh);
    EXPECT_GT(g.triangleCount(), 0u) << c.what;
    std::vector<uint32_t> expected = searchedNeighbours(g), got = g.neighbour;
    for (size_t k = 0; k < expected.size(); ++k)
      if (expected[k] == kDegenerate) got[k] = kDegenerate;
    EXPECT_EQ(got, expected) << c.what;
    c.mesh->drop();
  }
}

TEST(ShadowGeometry, EdgesJoinByPositionAcrossBuffersAndOpenEdgesStayOpen) {
  // A cube has its own vertices per side (for the normals): its sides still join.
  irr::scene::SMesh* cube = buildCube(CubeParams{});
  const ShadowGeometry closed = makeShadowGeometry(*cube);
  for (uint32_t s = 0; s < closed.neighbour.size(); ++s)
    EXPECT_NE(closed.neighbour[s], s / 3) << "edge " << s << " of a closed cube has no neighbour";
  cube->drop();

  // Two triangles of a quad share their diagonal only.
  irr::scene::SMesh* quad = quadMesh();
  const ShadowGeometry open = makeShadowGeometry(*quad);
  ASSERT_EQ(open.triangleCount(), 2u);
  int shared = 0;
  for (uint32_t s = 0; s < 6; ++s) shared += open.neighbour[s] != s / 3 ? 1 : 0;
  EXPECT_EQ(shared, 2);

  // Indices past the buffer's vertices drop their triangle instead of reading beyond it.
  irr::scene::SMeshBuffer* buffer = static_cast<irr::scene::SMeshBuffer*>(quad->getMeshBuffer(0));
  buffer->Indices[4] = 40;
  const ShadowGeometry damaged = makeShadowGeometry(*quad);
  EXPECT_EQ(damaged.triangleCount(), 1u);
  quad->drop();
}

// A cube of side 1 around the origin lit from far above one corner: the lit
// side is the top, +X and +Z faces, and its outline is six edges.
TEST(ShadowVolume, OutlineOfTheLitSideIsPushedAwayFromTheLight) {
  irr::scene::SMesh* cube = buildCube(cubeOf(1.0f, 1.0f, 1.0f, 1.0f, 1.0f));
  const ShadowGeometry g = makeShadowGeometry(*cube);
  const V light(300, 400, 200);
  irr::core::array<V> volume;
  buildShadowVolume(g, light, 1000.0f, volume);
  ASSERT_EQ(volume.size(), 6u * 6u);
  // The normal the mesh gives the triangle that runs from a to b in its own order.
  auto normalOfTriangleWithEdge = [&](const V& a, const V& b) {
    for (irr::u32 m = 0; m < cube->getMeshBufferCount(); ++m) {
      const irr::scene::IMeshBuffer* buffer = cube->getMeshBuffer(m);
      const irr::u16* index = buffer->getIndices();
      for (irr::u32 k = 0; k + 2 < buffer->getIndexCount(); k += 3)
        for (irr::u32 e = 0; e < 3; ++e)
          if (buffer->getPosition(index[k + e]) == a && buffer->getPosition(index[k + (e + 1) % 3]) == b)
            return buffer->getNormal(index[k]);
    }
    return V();
  };
  int topEdges = 0;
  for (irr::u32 q = 0; q < volume.size(); q += 6) {
    const V a = volume[q], b = volume[q + 1], farA = volume[q + 2];
    // The quad follows the edge in the order of the lit triangle, the one facing the light.
    EXPECT_GT(normalOfTriangleWithEdge(a, b).dotProduct(light - a), 0.0f);
    EXPECT_TRUE(volume[q + 3] == b && volume[q + 5] == farA);
    // Near ends are corners of the cube; far ends lie 1000 further along the light's ray.
    for (const V& p : {a, b}) {
      EXPECT_FLOAT_EQ(std::fabs(p.X), 0.5f);
      EXPECT_FLOAT_EQ(std::fabs(p.Y), 0.5f);
      EXPECT_FLOAT_EQ(std::fabs(p.Z), 0.5f);
    }
    const V push = farA - a;
    EXPECT_NEAR(push.getLength(), 1000.0f, 0.01f);
    EXPECT_NEAR(V(push).normalize().dotProduct((a - light).normalize()), 1.0f, 1e-5f);
    // An outline edge between a lit and an unlit face: never the edges inside the lit corner.
    const bool insideLitCorner = (a.X == 0.5f && b.X == 0.5f && a.Y == 0.5f && b.Y == 0.5f) ||
                                 (a.Z == 0.5f && b.Z == 0.5f && a.Y == 0.5f && b.Y == 0.5f) ||
                                 (a.X == 0.5f && b.X == 0.5f && a.Z == 0.5f && b.Z == 0.5f);
    EXPECT_FALSE(insideLitCorner) << a.X << "," << a.Y << "," << a.Z << " - " << b.X << "," << b.Y << "," << b.Z;
    topEdges += a.Y == 0.5f && b.Y == 0.5f ? 1 : 0;
  }
  EXPECT_EQ(topEdges, 2);  // the top's -X and -Z edges
  cube->drop();

  // A light inside the cube sees no face from outside: nothing to extrude from the inner side.
  buildShadowVolume(g, V(0, 0, 0), 1000.0f, volume);
  EXPECT_EQ(volume.size(), 0u);
}

TEST(ShadowVolumeNode, ElementsOfOneMeshShareTheGeometryAndRebuildOnlyWhenTheLightMoves) {
  topo::testing::NullEngine engine;
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  irr::scene::SMesh* mesh = buildCube(CubeParams{});
  const int64_t madeBefore = shadowGeometriesMade();
  std::vector<ShadowVolumeNode*> shadows;
  std::vector<irr::scene::IMeshSceneNode*> nodes;
  for (int i = 0; i < 50; ++i) {
    irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, i, V(float(i) * 2, 0, 0));
    nodes.push_back(node);
    shadows.push_back(addShadowVolume(node, 1000.0f));
    ASSERT_NE(shadows.back(), nullptr);
    EXPECT_EQ(shadows.back()->getParent(), node);
  }
  EXPECT_EQ(shadowGeometriesMade(), madeBefore + 1);
  // The NULL driver takes no lights in the engine's light pass: each frame here gives the driver
  // the light as that pass would, then draws the shadow nodes as the shadow pass does.
  irr::video::SLight light;
  light.Position = V(-500, 700, -500);
  light.Radius = 10000.0f;
  light.CastShadows = true;
  auto frame = [&] {
    irr::video::IVideoDriver* driver = engine.context.driver;
    driver->deleteAllDynamicLights();
    driver->addDynamicLight(light);
    smgr->getRootSceneNode()->OnAnimate(0);
    for (ShadowVolumeNode* s : shadows) s->render();
  };
  frame();
  for (ShadowVolumeNode* s : shadows) {
    ASSERT_EQ(s->volumeCount(), 1u);
    EXPECT_GT(s->volumes()[0].size(), 0u);
    EXPECT_EQ(s->rebuilds(), 1);
  }
  frame();
  EXPECT_EQ(shadows[3]->rebuilds(), 1) << "an unchanged scene rebuilt its volume";
  nodes[3]->setPosition(V(6, 0, 5));
  frame();
  EXPECT_EQ(shadows[3]->rebuilds(), 2);
  EXPECT_EQ(shadows[4]->rebuilds(), 1);
  // A light that casts no shadow gives no volume.
  light.CastShadows = false;
  frame();
  EXPECT_EQ(shadows[4]->volumeCount(), 0u);
  EXPECT_EQ(shadows[4]->rebuilds(), 1);
  smgr->clear();
  mesh->drop();
  // The geometry went with the last node: a new node of a new mesh makes a new one.
  irr::scene::SMesh* again = buildCube(CubeParams{});
  irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(again);
  addShadowVolume(node, 1000.0f);
  EXPECT_EQ(shadowGeometriesMade(), madeBefore + 2);
  again->drop();
}

// Shadows cost what the view shows: a shadow that cannot fall into the active camera's view is
// neither built nor drawn, and is built once it can.
TEST(ShadowVolumeNode, ShadowsThatCannotReachTheViewAreNotBuilt) {
  topo::testing::NullEngine engine;
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  irr::video::IVideoDriver* driver = engine.context.driver;
  irr::scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, V(0, 60, -120), V(0, 0, 0));
  irr::scene::SMesh* mesh = buildCube(CubeParams{});  // 2 units on each side once scaled: 10 pixels from the camera
  struct Case {
    const char* what;
    V position, scale, light;
    bool built;
  } cases[] = {
      {"in the view", V(0, 0, 0), V(4, 4, 4), V(-500, 700, -500), true},
      {"far beside the view, light above", V(2000, 0, 0), V(4, 4, 4), V(-500, 700, -500), false},
      {"behind the camera, light above", V(0, 0, -400), V(4, 4, 4), V(0, 700, -400), false},
      {"beyond the far plane", V(0, 0, 5000), V(4, 4, 4), V(0, 700, 5000), false},
      // A tall element beside the view with a low light: its long shadow crosses the view.
      {"beside the view, shadow across it", V(300, 0, 0), V(4, 100, 4), V(2000, 200, 0), true},
      // A light below the caster's top: the shadow has no end, so it is always built.
      {"beside the view, light below its top", V(2000, 0, 0), V(4, 100, 4), V(3000, 50, 0), true},
  };
  for (const Case& c : cases) {
    irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, -1, c.position, V(0, 0, 0), c.scale);
    ShadowVolumeNode* shadow = addShadowVolume(node, 1000.0f);
    ASSERT_NE(shadow, nullptr);
    irr::video::SLight light;
    light.Position = c.light;
    light.Radius = 100000.0f;
    light.CastShadows = true;
    driver->deleteAllDynamicLights();
    driver->addDynamicLight(light);
    smgr->setActiveCamera(camera);
    camera->setPosition(V(0, 60, -120));
    camera->setTarget(V(0, 0, 0));
    smgr->getRootSceneNode()->OnAnimate(0);
    camera->render();  // the view of this frame
    shadow->render();
    EXPECT_EQ(shadow->rebuilds(), c.built ? 1 : 0) << c.what;
    EXPECT_EQ(shadow->volumeCount(), c.built ? 1u : 0u) << c.what;
    EXPECT_EQ(shadow->skipped(), c.built ? 0 : 1) << c.what;
    if (!c.built) {
      // Turning the camera towards the element brings its shadow.
      camera->setPosition(c.position + V(0, 60, -120));
      camera->setTarget(c.position);
      smgr->getRootSceneNode()->OnAnimate(0);
      camera->render();
      shadow->render();
      EXPECT_EQ(shadow->rebuilds(), 1) << c.what;
      EXPECT_EQ(shadow->volumeCount(), 1u) << c.what;
    }
    node->remove();
  }
  mesh->drop();
}

// Shadows cost what the user can see: in the view, a shadow too small on screen to be seen (a far
// element a pixel or two tall) is neither built nor drawn, and comes back when the camera comes
// close. The window is 800 x 600 and the camera's vertical view 72 degrees: a unit at distance 1
// is about 413 pixels tall.
TEST(ShadowVolumeNode, ShadowsTooSmallOnScreenAreNotBuiltUntilTheCameraComesClose) {
  topo::testing::NullEngine engine;
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  irr::video::IVideoDriver* driver = engine.context.driver;
  irr::scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, V(0, 60, -120), V(0, 0, 0));
  camera->setFarValue(10000.0f);
  irr::scene::SMesh* mesh = buildCube(CubeParams{});  // 0.5 on each side
  const V high(-500, 700, -500);
  struct Case {
    const char* what;
    V position, scale, light;
    float orthoHeight;  // the view's height in world units when orthogonal, else 0
    bool drawn;
  } cases[] = {
      {"near, 2 units: about 10 pixels", V(0, 0, 0), V(4, 4, 4), high, 0, true},
      {"far, 2 units: under a pixel", V(0, 0, 1500), V(4, 4, 4), high, 0, false},
      {"far and tall: its height is seen", V(0, 0, 1500), V(4, 400, 4), high, 0, true},
      {"far and wide: its breadth is seen", V(0, 0, 1500), V(100, 1, 100), high, 0, true},
      // A light just above the top: the shadow runs far over the floor, and its far end is near.
      {"far, light just above it: a long shadow", V(0, 0, 1500), V(4, 4, 4), V(0, 2.2f, 1400), 0, true},
      {"orthogonal, 40 units high: 15 pixels a unit", V(0, 0, 1500), V(4, 4, 4), high, 40, true},
      {"orthogonal, 4000 units high: a unit is a sixth of a pixel", V(0, 0, 0), V(4, 4, 4), high, 4000, false},
  };
  for (const Case& c : cases) {
    irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, -1, c.position, V(0, 0, 0), c.scale);
    ShadowVolumeNode* shadow = addShadowVolume(node, 1000.0f);
    ASSERT_NE(shadow, nullptr);
    irr::video::SLight light;
    light.Position = c.light;
    light.Radius = 100000.0f;
    light.CastShadows = true;
    driver->deleteAllDynamicLights();
    driver->addDynamicLight(light);
    smgr->setActiveCamera(camera);
    irr::core::matrix4 projection;
    if (c.orthoHeight > 0) {  // the orthogonal cases come last: the camera stays orthogonal
      projection.buildProjectionMatrixOrthoLH(c.orthoHeight * 4 / 3, c.orthoHeight, 1.0f, 10000.0f);
      camera->setProjectionMatrix(projection, true);
    }
    camera->setPosition(V(0, 60, -120));
    camera->setTarget(c.position);
    smgr->getRootSceneNode()->OnAnimate(0);
    camera->render();
    shadow->render();
    EXPECT_EQ(shadow->skipped(), 0) << c.what;  // every case lies in the view
    EXPECT_EQ(shadow->rebuilds(), c.drawn ? 1 : 0) << c.what;
    EXPECT_EQ(shadow->volumeCount(), c.drawn ? 1u : 0u) << c.what;
    EXPECT_EQ(shadow->tooSmall(), c.drawn ? 0 : 1) << c.what;
    if (!c.drawn) {
      // Coming close brings the shadow back: 60 units away (or a view 40 units high).
      if (c.orthoHeight > 0) {
        projection.buildProjectionMatrixOrthoLH(40 * 4 / 3.0f, 40, 1.0f, 10000.0f);
        camera->setProjectionMatrix(projection, true);
      }
      camera->setPosition(c.position + V(0, 30, -50));
      smgr->getRootSceneNode()->OnAnimate(0);
      camera->render();
      shadow->render();
      EXPECT_EQ(shadow->rebuilds(), 1) << c.what;
      EXPECT_EQ(shadow->volumeCount(), 1u) << c.what;
      EXPECT_EQ(shadow->tooSmall(), 1) << c.what;
      // Going away again drops it from the frame; its volume is kept for the way back.
      camera->setPosition(c.position + V(0, 1500, -3000));
      smgr->getRootSceneNode()->OnAnimate(0);
      camera->render();
      shadow->render();
      if (c.orthoHeight > 0) EXPECT_EQ(shadow->tooSmall(), 1) << c.what;  // the zoom, not the distance, decides
      else EXPECT_EQ(shadow->tooSmall(), 2) << c.what;
      EXPECT_EQ(shadow->rebuilds(), 1) << c.what;
    }
    node->remove();
  }
  mesh->drop();
}

// A shadow that goes undrawn (out of the view, too small, its light gone) gives its volumes back
// once it has been so for kShadowKeepFrames frames and kShadowKeepMs milliseconds, both, and
// builds the same volume again when it is drawn again; a shadow drawn in between keeps them.
TEST(ShadowVolumeNode, VolumesUndrawnForAWhileAreGivenBackAndBuiltAgain) {
  uint32_t clock = 1000;
  platform::setTickSource([&clock] { return clock; });
  topo::testing::NullEngine engine;
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  irr::video::IVideoDriver* driver = engine.context.driver;
  irr::scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, V(0, 60, -120), V(0, 0, 0));
  camera->setFarValue(10000.0f);
  irr::scene::SMesh* mesh = buildCube(CubeParams{});
  irr::video::SLight light;
  light.Position = V(-500, 700, -500);
  light.Radius = 100000.0f;
  enum Away { TooSmall, Outside, NoLight };
  struct Case {
    const char* what;
    Away away;
    int frames;  // undrawn frames in a row
    uint32_t ms;  // from the first of them to the last
    bool drawnBetween;  // drawn once more halfway through
    bool released;
  } cases[] = {
      {"too small, long enough", TooSmall, kShadowKeepFrames, kShadowKeepMs, false, true},
      {"outside the view, long enough", Outside, kShadowKeepFrames, kShadowKeepMs, false, true},
      {"its light no longer casts shadows", NoLight, kShadowKeepFrames, kShadowKeepMs, false, true},
      {"many frames, too short a time", TooSmall, 10 * kShadowKeepFrames, kShadowKeepMs - 10, false, false},
      {"a long time, too few frames", TooSmall, kShadowKeepFrames - 1, 10 * kShadowKeepMs, false, false},
      {"drawn again halfway", TooSmall, kShadowKeepFrames, kShadowKeepMs, true, false},
  };
  for (const Case& c : cases) {
    irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, -1, V(0, 0, 0), V(0, 0, 0), V(4, 4, 4));
    ShadowVolumeNode* shadow = addShadowVolume(node, 1000.0f);
    ASSERT_NE(shadow, nullptr);
    auto frame = [&](const V& eye, const V& target, bool casts) {
      light.CastShadows = casts;
      driver->deleteAllDynamicLights();
      driver->addDynamicLight(light);
      camera->setPosition(eye);
      camera->setTarget(target);
      smgr->getRootSceneNode()->OnAnimate(0);
      camera->render();
      shadow->render();
    };
    const V nearEye(0, 60, -120), origin(0, 0, 0);
    frame(nearEye, origin, true);
    ASSERT_EQ(shadow->volumeCount(), 1u) << c.what;
    const irr::core::array<V> first = shadow->volumes()[0];
    // The undrawn frames from the first to the last span c.ms.
    const uint32_t start = clock + 16;
    for (int f = 0; f < c.frames; ++f) {
      clock = start + static_cast<uint32_t>(uint64_t{c.ms} * static_cast<uint64_t>(f) / uint64_t(c.frames - 1));
      if (c.drawnBetween && f == c.frames / 2) frame(nearEye, origin, true);
      if (c.away == TooSmall) frame(V(0, 1500, -3000), origin, true);
      else if (c.away == Outside) frame(nearEye, V(0, 0, -1000), true);
      else frame(nearEye, origin, false);
    }
    EXPECT_EQ(shadow->releases(), c.released ? 1 : 0) << c.what;
    EXPECT_EQ(shadow->volumes().empty(), c.released) << c.what;
    EXPECT_EQ(shadow->rebuilds(), 1) << c.what;
    // Near again: the volume is the one built first, made again only when it was given back.
    frame(nearEye, origin, true);
    ASSERT_EQ(shadow->volumeCount(), 1u) << c.what;
    EXPECT_EQ(shadow->rebuilds(), c.released ? 2 : 1) << c.what;
    ASSERT_EQ(shadow->volumes()[0].size(), first.size()) << c.what;
    for (irr::u32 k = 0; k < first.size(); ++k) EXPECT_TRUE(shadow->volumes()[0][k] == first[k]) << c.what << " " << k;
    node->remove();
  }
  mesh->drop();
  platform::setTickSource({});
}

TEST(ShadowVolume, ProjectedPixelsFollowDistanceAndZoom) {
  const irr::core::aabbox3df box(V(-1, 0, -1), V(1, 2, 1));
  const float halfDiagonal = std::sqrt(12.0f) / 2;
  ScreenScale perspective{V(0, 1, -100), 400.0f, false};
  // Seen from 100 units away, at the box's nearest possible point.
  EXPECT_NEAR(projectedPixels(box, 2.0f, perspective), 2.0f * 400.0f / (100.0f - halfDiagonal), 1e-3f);
  perspective.eye = V(0, 1, -1000);
  EXPECT_NEAR(projectedPixels(box, 2.0f, perspective), 2.0f * 400.0f / (1000.0f - halfDiagonal), 1e-3f);
  // From within the box's reach nothing is too small.
  perspective.eye = V(0, 1, 0);
  EXPECT_GT(projectedPixels(box, 2.0f, perspective), 1e30f);
  const ScreenScale orthogonal{V(0, 1, -100000), 3.0f, true};
  EXPECT_FLOAT_EQ(projectedPixels(box, 2.0f, orthogonal), 6.0f);
  // A camera without a usable projection hides nothing.
  EXPECT_GT(projectedPixels(box, 2.0f, ScreenScale{V(0, 0, -10), 0.0f, false}), 1e30f);
  // The shadow's length past the caster: a light straight above at 4 lands each top corner of a
  // box 2 high on the floor one unit further out in x and in z, sqrt(6) from where it starts.
  const float length = shadowLength(box, V(0, 4, 0), 0.0f);
  EXPECT_NEAR(length, std::sqrt(2.0f + 4.0f), 1e-4f);
  EXPECT_LT(shadowLength(box, V(10, 2, 0), 0.0f), 0.0f);  // a light level with its top: no end
}

// A volume is pushed only until it is just below the floor (or below the caster's own bottom),
// however the element is placed, turned and scaled: beyond that it is hidden under the floor, and
// a volume 1000 units long covered most of the screen in a view from above. Edges whose rays
// never come down (a light below them) are still pushed 1000 units.
TEST(ShadowVolumeNode, VolumesEndJustBelowTheFloor) {
  topo::testing::NullEngine engine;
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  irr::video::IVideoDriver* driver = engine.context.driver;
  smgr->addCameraSceneNode(nullptr, V(0, 60, -120), V(0, 0, 0));
  irr::scene::SMesh* mesh = buildCube(cubeOf(2.0f, 2.0f, 2.0f, 2.0f, 2.0f));  // y from -1 to 1
  struct Case {
    const char* what;
    V position, rotation, scale, light;
    float end;  // the world height the far points come down to
  } cases[] = {
      {"standing on the floor", V(0, 1, 0), V(0, 0, 0), V(1, 1, 1), V(-50, 80, -30), -kShadowBelowFloor},
      {"raised, turned and scaled", V(3, 8, 1), V(30, 45, 10), V(2, 3, 0.5f), V(-50, 80, -30), -kShadowBelowFloor},
      {"sunk below the floor", V(0, -6, 0), V(0, 0, 0), V(1, 1, 1), V(-50, 80, -30), -7 - kShadowBelowFloor},
  };
  for (const Case& c : cases) {
    irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, -1, c.position, c.rotation, c.scale);
    ShadowVolumeNode* shadow = addShadowVolume(node, 1000.0f);
    irr::video::SLight light;
    light.Position = c.light;
    light.Radius = 100000.0f;
    light.CastShadows = true;
    driver->deleteAllDynamicLights();
    driver->addDynamicLight(light);
    smgr->getRootSceneNode()->OnAnimate(0);
    smgr->getActiveCamera()->render();
    shadow->render();
    ASSERT_EQ(shadow->volumeCount(), 1u) << c.what;
    const auto& volume = shadow->volumes()[0];
    ASSERT_GT(volume.size(), 0u) << c.what;
    const irr::core::matrix4& toWorld = node->getAbsoluteTransformation();
    for (irr::u32 k = 0; k < volume.size(); k += 6) {
      for (irr::u32 far : {2u, 4u, 5u}) {
        V p = volume[k + far];
        toWorld.transformVect(p);
        EXPECT_NEAR(p.Y, c.end, 1e-3f) << c.what << ", point " << k + far;
      }
    }
    // Raising the element cuts its volume anew, though the light seen from it barely moves.
    const int64_t built = shadow->rebuilds();
    node->setPosition(c.position + V(0, 1, 0));
    smgr->getRootSceneNode()->OnAnimate(0);
    shadow->render();
    EXPECT_EQ(shadow->rebuilds(), built + 1) << c.what;
    node->remove();
  }
  // A light level with the top of the cube: the rays of its top edges never come down to the
  // ground 3 below, so those are pushed the full 1000 units; those of its bottom edges end there.
  ShadowGeometry g = makeShadowGeometry(*mesh);
  irr::core::array<irr::core::vector3df> volume;
  const irr::core::plane3df ground(V(0, -3, 0), V(0, 1, 0));
  buildShadowVolume(g, V(-50, 1, 0), 1000.0f, volume, &ground);
  bool full = false, cut = false;
  for (irr::u32 k = 0; k < volume.size(); k += 6) {
    const float length = volume[k + 2].getDistanceFrom(volume[k]);
    full = full || std::fabs(length - 1000.0f) < 1e-2f;
    cut = cut || std::fabs(volume[k + 2].Y + 3) < 1e-3f;
    EXPECT_LE(length, 1000.0f + 1e-2f);
  }
  EXPECT_TRUE(full);
  EXPECT_TRUE(cut);
  mesh->drop();
}

TEST(ShadowVolume, ReachBoxRunsFromTheCasterToTheFloorAlongTheLightsRays) {
  const irr::core::aabbox3df caster(V(-1, 0, -1), V(1, 2, 1));
  irr::core::aabbox3df reach(caster);
  // A light straight above at height 4: the top corners (y 2) land at twice their distance.
  ASSERT_TRUE(shadowReachBox(caster, V(0, 4, 0), 0.0f, reach));
  EXPECT_TRUE(reach.MinEdge.equals(V(-2, 0, -2))) << reach.MinEdge.X << " " << reach.MinEdge.Z;
  EXPECT_TRUE(reach.MaxEdge.equals(V(2, 2, 2)));
  // A caster below the floor reaches down to its own bottom.
  const irr::core::aabbox3df sunk(V(-1, -3, -1), V(1, -1, 1));
  irr::core::aabbox3df low(sunk);
  ASSERT_TRUE(shadowReachBox(sunk, V(0, 10, 0), 0.0f, low));
  EXPECT_FLOAT_EQ(low.MinEdge.Y, -3.0f);
  // A light level with the top has no end to its shadow.
  irr::core::aabbox3df open(caster);
  EXPECT_FALSE(shadowReachBox(caster, V(10, 2, 0), 0.0f, open));
}

}  // namespace
