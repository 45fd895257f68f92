// The pick through the cells of the diagram's nodes against the engine's own walk over every node
// of the scene: the same node and the same point at every point of a grid of the screen, over a
// generated diagram (turned and scaled elements, selected ones with their handles, shown hook
// markers, elements of other groups, connectors with bend handles, hidden nodes), from several
// cameras; and after the changes that move nodes between frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/diagram_groups.h"
#include "model/object_ids.h"
#include "model/pick.h"
#include "tests/model/test_nodes_fixture.h"

namespace topo::testing {
namespace {

const Rgb kGrey{90, 90, 90};

class PickCellsTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    context.camera = context.sceneManager->addCameraSceneNode(nullptr, V(0, 25, -40), V(0, 0, 0), 10);
    // A floor at the root, outside every cell, as the program has it.
    irr::scene::IMesh* plane = context.sceneManager->getGeometryCreator()->createPlaneMesh(
        irr::core::dimension2df(200, 200), irr::core::dimension2du(1, 1));
    floor = context.sceneManager->addMeshSceneNode(plane, nullptr, 100);
    irr::scene::ITriangleSelector* selector = context.sceneManager->createTriangleSelector(plane, floor);
    floor->setTriangleSelector(selector);
    selector->drop();
    plane->drop();
  }

  // A diagram of `count` elements on a grid, each third turned, each fifth scaled, some selected
  // (handles shown), some with hooks shown, some in group 2; connectors between neighbours with
  // bend points (handles shown while editable).
  void generate(int columns, int rows) {
    for (int i = 0; i < columns * rows; ++i) {
      const V at(float(i % columns) * 3.0f - float(columns) * 1.5f, 0, float(i / columns) * 3.0f - float(rows) * 1.5f);
      const V rotation(0, i % 3 == 0 ? 35.0f * float(i % 7) : 0.0f, 0);
      const V scale = i % 5 == 0 ? V(1.5f, 0.6f + 0.2f * float(i % 4), 0.8f) : V(1, 1, 1);
      const int32_t e = addElement(d, at, rotation, scale, kGrey, i % 4 == 1 ? kCube : kBox, &meshes, nodes.get());
      ASSERT_GE(e, 0);
      if (i % 6 == 2) ASSERT_TRUE(setElementSelected(d, e, true, nodes.get()));
      if (i % 9 == 4) ASSERT_TRUE(toggleHooks(d, e, nodes.get()));
      if (i % 11 == 3) ASSERT_TRUE(setElementGroup(d, e, 2, nodes.get()));
    }
    for (int i = 0; i + 1 < columns * rows; ++i) {
      if (i % columns == columns - 1 || i % 2 == 1) continue;
      const V a = d.elementSlots[size_t(i)]->position, b = d.elementSlots[size_t(i + 1)]->position;
      const int32_t c = addConnector(d, i, -1, i + 1, -1, i % 4, kGrey, 0.2f, V(), V(), nodes.get());
      ASSERT_GE(c, 0);
      ASSERT_GE(insertPoint(d, c, 0, a + (b - a) * 0.5f + V(0, 2.5f, 0), nodes.get()), 0);
    }
    // Two free connectors crossing the grid high up, long enough to reach over many cells.
    addConnector(d, -1, -1, -1, -1, 0, kGrey, 0.3f, V(-20, 4, -9), V(20, 4, 9), nodes.get());
    addConnector(d, -1, -1, -1, -1, 2, kGrey, 0.3f, V(-20, 6, 9), V(20, 1, -9), nodes.get());
  }

  void frame() {
    context.driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    context.sceneManager->drawAll();
    context.driver->endScene();
  }

  // The engine's walk over the whole scene: the reference.
  PickHit engine(const irr::core::position2di& p) {
    PickHit hit;
    irr::scene::ISceneCollisionManager* collisions = context.sceneManager->getSceneCollisionManager();
    const irr::core::line3df ray = collisions->getRayFromScreenCoordinates(p, context.camera);
    irr::core::triangle3df triangle;
    irr::scene::ISceneNode* node = collisions->getSceneNodeAndCollisionPointFromRay(ray, hit.point, triangle);
    if (!node) return hit;
    hit.rawId = node->getID();
    hit.code = filterPick(d, hit.rawId);
    return hit;
  }

  // Every `step` pixels of the screen: the same node, code and point. Returns the points on
  // objects, so a case can tell that it tried some.
  int compareEverywhere(const char* what, int step = 16) {
    int onObjects = 0, mismatches = 0;
    const irr::core::dimension2du screen = context.driver->getScreenSize();
    for (int y = 0; y < int(screen.Height); y += step)
      for (int x = 0; x < int(screen.Width); x += step) {
        const irr::core::position2di p(x, y);
        const PickHit want = engine(p);
        const PickHit got = pickFiltered(context, d, p);
        onObjects += want.code > 100 ? 1 : 0;
        if (got.rawId == want.rawId && got.code == want.code && got.point.equals(want.point, 1e-4f)) continue;
        if (++mismatches <= 5)
          ADD_FAILURE() << what << " at (" << x << ", " << y << "): engine " << std::hex << want.rawId << " cells "
                        << got.rawId;
      }
    EXPECT_EQ(mismatches, 0) << what;
    return onObjects;
  }

  irr::scene::IMeshSceneNode* floor = nullptr;
};

TEST_F(PickCellsTest, TheSameNodeAndPointAsTheEnginesWalkFromEveryCamera) {
  generate(12, 8);
  ASSERT_TRUE(setActiveGroup(d, 0, nodes.get()));
  // Some nodes hidden as a move hides them (invisible nodes are not picked).
  nodes->findNode(elementId(7))->setVisible(false);
  nodes->findNode(segmentId(0, 1))->setVisible(false);
  const struct {
    const char* name;
    V position, target;
    bool orthographic;
  } cameras[] = {
      {"from above and behind", V(0, 25, -40), V(0, 0, 0), false},
      {"low over the floor", V(-30, 2, -15), V(10, 1, 5), false},
      {"straight down", V(0, 40, 0.01f), V(0, 0, 0), false},
      {"among the objects", V(1, 1.5f, 0.5f), V(8, 1, 6), false},
      {"orthographic", V(10, 30, -30), V(0, 0, 0), true},
  };
  for (const auto& c : cameras) {
    context.camera->setPosition(c.position);
    context.camera->setTarget(c.target);
    if (c.orthographic) {
      irr::core::matrix4 projection;
      projection.buildProjectionMatrixOrthoLH(60, 45, 1, 2000);
      context.camera->setProjectionMatrix(projection, true);
    }
    frame();
    EXPECT_GT(compareEverywhere(c.name), 0) << c.name << ": no point on an object";
  }
}

TEST_F(PickCellsTest, ChangesBetweenFramesArePickedAsTheEngineSeesThem) {
  generate(8, 6);
  frame();
  const struct {
    const char* name;
    std::function<void()> change;
    bool drawn;  // a frame comes between the change and the picks
  } cases[] = {
      {"an element moved far away", [&] { moveElementTo(d, 3, V(15, 0, 10), nodes.get()); }, true},
      {"an element moved, no frame yet", [&] { moveElementTo(d, 4, V(-14, 0, 9), nodes.get()); }, false},
      {"an element turned and scaled", [&] {
         rotateElementBy(d, 10, 40.0f, nodes.get());
         setElementScale(d, 10, V(3, 2, 1), nodes.get());
       }, true},
      {"selected: handles shown", [&] { setElementSelected(d, 12, true, nodes.get()); }, false},
      {"bend points moved", [&] { moveAllPoints(d, 2, V(3, 4, 1), nodes.get()); }, false},
      {"a connector deleted", [&] { deleteConnector(d, 4, nodes.get()); }, false},
      {"an element deleted", [&] { deleteElement(d, 20, nodes.get()); }, true},
      {"a new element far outside", [&] {
         addElement(d, V(-16, 0, -10), V(0, 20, 0), V(2, 2, 2), kGrey, kBox, &meshes, nodes.get());
       }, false},
  };
  for (const auto& c : cases) {
    c.change();
    if (c.drawn) frame();
    EXPECT_GT(compareEverywhere(c.name, 12), 0) << c.name;
  }
}

TEST_F(PickCellsTest, AnObjectHiddenForAPickIsFoundOnceShownAgain) {
  // As a move does it: the moving element and its connector's segments are hidden for the pick
  // beneath them, then shown again; the next pick must find them where they are.
  generate(6, 4);
  frame();
  ASSERT_TRUE(moveElementTo(d, 0, V(-2, 0, -12), nodes.get()));
  frame();
  irr::scene::ISceneNode* moved = nodes->findNode(elementId(0));
  irr::scene::ISceneNode* segment = nodes->findNode(segmentId(0, 0));
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(segment, nullptr);
  moved->setVisible(false);
  segment->setVisible(false);
  pickFiltered(context, d, irr::core::position2di(400, 300));
  moved->setVisible(true);
  segment->setVisible(true);
  compareEverywhere("shown again", 8);
  // The element itself, picked through its own middle.
  const irr::core::position2di at =
      context.sceneManager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(V(-2, 1, -12),
                                                                                           context.camera);
  EXPECT_EQ(pickFiltered(context, d, at).rawId, static_cast<int32_t>(elementId(0)));
}

}  // namespace
}  // namespace topo::testing
