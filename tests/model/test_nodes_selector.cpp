// The shared triangle selector against the engine's own: the same triangles for every query and
// the same node, point and triangle for every pick, on several meshes and transformations.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <vector>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/nodes_selector.h"
#include "model/object_ids.h"
#include "tests/model/test_nodes_fixture.h"

namespace topo::testing {
namespace {

using irr::core::aabbox3df;
using irr::core::line3df;
using irr::core::matrix4;
using irr::core::triangle3df;

// Components are compared with plain ==, because the engine's own vector comparison allows a
// rounding tolerance and would accept results that differ in the last bits.
bool same(const V& a, const V& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
bool same(const triangle3df& a, const triangle3df& b) {
  return same(a.pointA, b.pointA) && same(a.pointB, b.pointB) && same(a.pointC, b.pointC);
}

// The buffer has one slot more than the reported count, so a selector that writes one triangle too
// many shows up as a wrong size. n starts at -1: if the call left it unset, the resize would throw
// instead of passing as an empty list. A null transform adds nothing to the node's own placement.
std::vector<triangle3df> all(const irr::scene::ITriangleSelector& s, const matrix4* transform) {
  std::vector<triangle3df> out(static_cast<size_t>(s.getTriangleCount()) + 1);
  irr::s32 n = -1;
  s.getTriangles(out.data(), static_cast<irr::s32>(out.size()), n, transform);
  out.resize(static_cast<size_t>(n));
  return out;
}

// room is the limit handed to the selector and may be smaller than the number of matches. The
// vector keeps at least one element so that data() is usable even for a room of 0.
std::vector<triangle3df> inBox(const irr::scene::ITriangleSelector& s, const aabbox3df& box, irr::s32 room) {
  std::vector<triangle3df> out(static_cast<size_t>(room > 0 ? room : 1));
  irr::s32 n = -1;
  s.getTriangles(out.data(), room, n, box);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::vector<triangle3df> onLine(const irr::scene::ITriangleSelector& s, const line3df& line) {
  std::vector<triangle3df> out(static_cast<size_t>(s.getTriangleCount()) + 1);
  irr::s32 n = -1;
  s.getTriangles(out.data(), static_cast<irr::s32>(out.size()), n, line);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Triangles are compared index by index, so their order has to agree as well as their content. The
// size assertion returns from this helper before the loop could index past the shorter list, but
// the calling test goes on.
void expectSame(const std::vector<triangle3df>& engine, const std::vector<triangle3df>& shared, const char* what) {
  ASSERT_EQ(engine.size(), shared.size()) << what;
  for (size_t i = 0; i < engine.size(); ++i) EXPECT_TRUE(same(engine[i], shared[i])) << what << " triangle " << i;
}

// The caller of makeMeshes() owns one reference to each mesh in the returned vector and must drop
// it.
class SelectorTest : public NodesTest {
 protected:
  // Meshes of the engine's geometry creator, and one of two buffers where the second is turned.
  std::vector<irr::scene::IMesh*> makeMeshes() {
    const irr::scene::IGeometryCreator* g = context.sceneManager->getGeometryCreator();
    std::vector<irr::scene::IMesh*> meshes = {
        g->createCubeMesh(V(1, 2, 3)),
        g->createSphereMesh(1.5f, 12, 10),
        g->createArrowMesh(4, 8, 2.0f, 1.2f, 0.1f, 0.4f),
        g->createCylinderMesh(0.5f, 3.0f, 9, irr::video::SColor(255, 255, 255, 255), false, 0.0f),
    };
    auto* two = new irr::scene::SMesh();
    irr::scene::IMesh* a = g->createCubeMesh(V(1, 1, 1));
    irr::scene::IMesh* b = g->createSphereMesh(0.7f, 8, 8);
    matrix4 shift;
    shift.setTranslation(V(2, 0.5f, -1));
    // The move is baked into the sphere's vertices, since a mesh buffer has no placement of its
    // own within a mesh.
    context.sceneManager->getMeshManipulator()->transform(b, shift);
    // addMeshBuffer() takes its own reference, so the buffers outlive the two source meshes
    // dropped below.
    two->addMeshBuffer(a->getMeshBuffer(0));
    two->addMeshBuffer(b->getMeshBuffer(0));
    // Adding buffers does not update the mesh's box, and node boxes, from which the queries are
    // aimed, derive from it.
    two->recalculateBoundingBox();
    a->drop();
    b->drop();
    meshes.push_back(two);
    return meshes;
  }
};

// The position, rotation and scale are relative to the node's parent. The pick test puts its nodes
// under its own roots and does not read the parented flag.
struct Placement {
  V position, rotation, scale;
  bool parented;
};

const Placement kPlacements[] = {
    {V(0, 0, 0), V(0, 0, 0), V(1, 1, 1), false},
    {V(3.5f, -1, 2.25f), V(0, 37, 0), V(1, 1, 1), false},
    {V(-2, 0.5f, 7), V(15, 200, -40), V(0.3f, 2.5f, 1.7f), false},
    {V(1, 2, 3), V(0, 90, 0), V(0.05f, 4, 0.05f), true},  // a thin segment shape under a turned parent
};

// Both selectors are made for the same mesh and node, so a difference can only come from how they
// gather triangles. Five meshes in four placements give 20 such pairs.
TEST_F(SelectorTest, QueriesGiveTheEnginesTrianglesForEveryMeshAndPlacement) {
  SharedTriangleCache cache;
  irr::scene::ISceneNode* parent =
      context.sceneManager->addEmptySceneNode(nullptr, -1);
  parent->setPosition(V(-4, 1, 2));
  parent->setRotation(V(0, -30, 10));
  parent->setScale(V(2, 1, 0.5f));
  matrix4 extra;
  extra.setRotationDegrees(V(10, 20, 30));
  extra.setTranslation(V(0.5f, 0, -0.25f));
  for (irr::scene::IMesh* mesh : makeMeshes()) {
    for (const Placement& p : kPlacements) {
      irr::scene::IMeshSceneNode* node = context.sceneManager->addMeshSceneNode(
          mesh, p.parented ? parent : nullptr, -1, p.position, p.rotation, p.scale);
      node->updateAbsolutePosition();
      parent->updateAbsolutePosition();
      // A child's absolute matrix is built from the one stored in its parent, so this update has
      // to follow the parent's; otherwise the parented placement could be computed from an
      // outdated parent.
      node->updateAbsolutePosition();
      irr::scene::ITriangleSelector* engine = context.sceneManager->createTriangleSelector(mesh, node);
      irr::scene::ITriangleSelector* shared = cache.createSelector(mesh, node);
      ASSERT_EQ(engine->getTriangleCount(), shared->getTriangleCount());
      EXPECT_EQ(shared->getSceneNodeForTriangle(0), node);
      expectSame(all(*engine, nullptr), all(*shared, nullptr), "all");
      expectSame(all(*engine, &extra), all(*shared, &extra), "all, transformed");
      const V centre = node->getTransformedBoundingBox().getCenter();
      // A small box around the middle, a larger one reaching out from it to one side, and one far
      // from the placements for the empty result.
      const aabbox3df boxes[] = {aabbox3df(centre - V(0.3f, 0.3f, 0.3f), centre + V(0.3f, 0.3f, 0.3f)),
                                 aabbox3df(centre, centre + V(5, 5, 5)), aabbox3df(V(90, 90, 90), V(91, 91, 91))};
      for (const aabbox3df& box : boxes) {
        expectSame(inBox(*engine, box, engine->getTriangleCount()), inBox(*shared, box, shared->getTriangleCount()),
                   "box");
        // With room for three triangles, both selectors must cut the list at the same place, which
        // depends on the order in which they visit triangles.
        expectSame(inBox(*engine, box, 3), inBox(*shared, box, 3), "box, little room");
      }
      for (int k = 0; k < 12; ++k) {
        // The lines run from above the node to below it and swing across it: at k = 0 x goes from
        // -6 to +3 around the centre, at k = 11 from +5 to -2.5.
        const line3df line(centre + V(-6.0f + k, 8, -5), centre + V(3.0f - 0.5f * k, -6, 4));
        expectSame(onLine(*engine, line), onLine(*shared, line), "line");
      }
      // Neither selector was attached to the node, so the references from creation are the last
      // ones the test has to release.
      engine->drop();
      shared->drop();
      node->remove();
    }
    mesh->drop();
  }
  // Each mesh was asked for four times, once per placement, yet counts once.
  EXPECT_EQ(cache.meshCount(), 5u);
}

TEST_F(SelectorTest, PicksFindTheSameNodePointAndTriangle) {
  // Two scenes of the same nodes, one with the engine's selectors and one with shared ones,
  // picked along the same rays.
  std::vector<irr::scene::IMesh*> meshes = makeMeshes();
  SharedTriangleCache cache;
  irr::scene::ISceneNode* roots[2];
  for (int side = 0; side < 2; ++side) {
    roots[side] = context.sceneManager->addEmptySceneNode(nullptr, -1);
    // Numbering restarts for each side, so twin nodes carry the same id, from 1 to 20. The picks
    // return different node objects and can be matched only through it.
    int id = 1;
    for (size_t m = 0; m < meshes.size(); ++m)
      for (const Placement& p : kPlacements) {
        // Each mesh gets its own offset in x and each placement its own in z: the first node, with
        // m = 0 and id = 1, is shifted by (-5, 0, -2).
        const V at = p.position + V(float(m) * 2.5f - 5, 0, float(id % 4) * 2.0f - 4);
        irr::scene::IMeshSceneNode* node =
            context.sceneManager->addMeshSceneNode(meshes[m], roots[side], id++, at, p.rotation, p.scale);
        irr::scene::ITriangleSelector* s = side == 0 ? context.sceneManager->createTriangleSelector(meshes[m], node)
                                                     : cache.createSelector(meshes[m], node);
        node->setTriangleSelector(s);
        // The node holds its own reference from here on.
        s->drop();
      }
  }
  irr::scene::ISceneCollisionManager* collisions = context.sceneManager->getSceneCollisionManager();
  int hits = 0;
  for (int x = -12; x <= 12; ++x)
    for (int z = -10; z <= 10; ++z) {
      const line3df ray(V(x * 0.5f, 30, z * 0.5f - 3), V(x * 0.45f + 1, -30, z * 0.55f));
      V point[2];
      triangle3df triangle[2];
      irr::scene::ISceneNode* hit[2];
      for (int side = 0; side < 2; ++side) {
        roots[side]->setVisible(true);
        roots[1 - side]->setVisible(false);
        // Drawing brings the absolute transformations up to date, which the ray pick relies on.
        context.sceneManager->drawAll();
        hit[side] = collisions->getSceneNodeAndCollisionPointFromRay(ray, point[side], triangle[side]);
      }
      // Both sides must agree on hit or miss first; after that, testing hit[0] alone is enough to
      // protect the getID() calls below.
      ASSERT_EQ(hit[0] != nullptr, hit[1] != nullptr) << x << "," << z;
      if (!hit[0]) continue;
      ++hits;
      EXPECT_EQ(hit[0]->getID(), hit[1]->getID()) << x << "," << z;
      EXPECT_TRUE(same(point[0], point[1])) << x << "," << z;
      EXPECT_TRUE(same(triangle[0], triangle[1])) << x << "," << z;
    }
  EXPECT_GT(hits, 50) << "the rays must meet the nodes for the comparison to mean anything";
  for (irr::scene::IMesh* mesh : meshes) mesh->drop();
}

TEST_F(SelectorTest, CacheSharesOneCopyPerMeshAndReadsAChangedMeshAgain) {
  irr::scene::IMesh* mesh = context.sceneManager->getGeometryCreator()->createCubeMesh(V(1, 1, 1));
  // Taken before nodes and cache add their references, so the later checks can tell who still
  // holds the mesh.
  const irr::s32 before = mesh->getReferenceCount();
  {
    SharedTriangleCache cache;
    irr::scene::ISceneNode* a = context.sceneManager->addMeshSceneNode(mesh);
    irr::scene::ISceneNode* b = context.sceneManager->addMeshSceneNode(mesh);
    auto* sa = static_cast<SharedTriangleSelector*>(cache.createSelector(mesh, a));
    auto* sb = static_cast<SharedTriangleSelector*>(cache.createSelector(mesh, b));
    EXPECT_EQ(&sa->shared(), &sb->shared());
    // Six faces of two triangles each.
    EXPECT_EQ(sa->shared().triangles.size(), 12u);
    // The mesh grows by a buffer: the next selector sees it, the older ones keep their copy.
    irr::scene::IMesh* sphere = context.sceneManager->getGeometryCreator()->createSphereMesh(1, 6, 6);
    static_cast<irr::scene::SMesh*>(mesh)->addMeshBuffer(sphere->getMeshBuffer(0));
    sphere->drop();
    // Same mesh pointer and same node as for sa, so only the changed content can lead to a new
    // copy.
    auto* sc = static_cast<SharedTriangleSelector*>(cache.createSelector(mesh, a));
    EXPECT_NE(&sc->shared(), &sa->shared());
    EXPECT_GT(sc->shared().triangles.size(), 12u);
    EXPECT_EQ(sa->shared().triangles.size(), 12u);
    // The new copy replaces the mesh's entry rather than adding a second one.
    EXPECT_EQ(cache.meshCount(), 1u);
    sa->drop();
    sb->drop();
    sc->drop();
    // The nodes hold the mesh too, so they must go before the count can show the cache's own
    // reference.
    a->remove();
    b->remove();
    EXPECT_GT(mesh->getReferenceCount(), before) << "a cached mesh is held";
  }
  EXPECT_EQ(mesh->getReferenceCount(), before) << "the cache lets go of its meshes";
  mesh->drop();
}

// The two elements differ in position, rotation and scale, so sharing works only if the triangles
// are kept free of any node's placement.
TEST_F(SelectorTest, DiagramNodesOfOneMeshShareTheirTriangles) {
  const int32_t a = addElement(d, V(0, 0, 0), V(), V(1, 1, 1), Rgb{1, 2, 3}, kBox, &meshes, nodes.get());
  const int32_t b = addElement(d, V(5, 0, 0), V(0, 45, 0), V(2, 1, 1), Rgb{1, 2, 3}, kBox, &meshes, nodes.get());
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  const int32_t c = addConnector(d, a, 0, b, 1, 0, Rgb{}, 0.2f, V(), V(), nodes.get());
  ASSERT_GE(c, 0);
  // Two inserted points split the connector into segments 0 to 2 and give it bend handles 0 and 1,
  // which the pairs below use.
  ASSERT_GE(insertPoint(d, c, 0, V(2, 1, 0), nodes.get()), 0);
  ASSERT_GE(insertPoint(d, c, 1, V(3, 1, 0), nodes.get()), 0);
  // Gives null for a missing node and for a selector of another type, so the ASSERT_NE below
  // catches both before two nulls could compare equal.
  auto shared = [&](uint32_t id) -> const SharedTriangles* {
    irr::scene::ISceneNode* node = nodes->findNode(id);
    if (!node) return nullptr;
    auto* s = dynamic_cast<SharedTriangleSelector*>(node->getTriangleSelector());
    return s ? &s->shared() : nullptr;
  };
  const uint32_t pairs[][2] = {
      {elementId(a), elementId(b)},
      {elementPartId(a, PartRotateHandle), elementPartId(b, PartRotateHandle)},
      {hookMarkerId(a, 0), hookMarkerId(b, 1)},
      {segmentId(c, 0), segmentId(c, 2)},
      {bendHandleId(c, 0), bendHandleId(c, 1)},
  };
  for (const auto& p : pairs) {
    const SharedTriangles* first = shared(p[0]);
    ASSERT_NE(first, nullptr) << std::hex << p[0];
    EXPECT_EQ(first, shared(p[1])) << std::hex << p[0];
  }
  // Different meshes must not end up with one copy, which the equal pairs alone would not reveal.
  EXPECT_NE(shared(elementId(a)), shared(elementPartId(a, PartRotateHandle)));
}

}  // namespace
}  // namespace topo::testing
