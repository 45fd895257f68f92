// Picking through the engine's ray on the NULL driver: the first node hit, filtered by the active
// group, with the world point under the pointer.
#include <gtest/gtest.h>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/diagram_groups.h"
#include "model/object_ids.h"
#include "model/pick.h"
#include "tests/model/test_nodes_fixture.h"

namespace topo::testing {
namespace {

const Rgb kGrey{90, 90, 90};
const irr::core::position2di kCentre(400, 300);

class PickTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    // Looking down at the origin from above and a little behind.
    context.camera = context.sceneManager->addCameraSceneNode(nullptr, V(0, 10, -0.01f), V(0, 0, 0), 10);
    // A plain floor quad with id 100, big enough to lie under every ray of the view.
    irr::scene::IMesh* plane = context.sceneManager->getGeometryCreator()->createPlaneMesh(
        irr::core::dimension2df(100, 100), irr::core::dimension2du(1, 1));
    irr::scene::IMeshSceneNode* floor = context.sceneManager->addMeshSceneNode(plane, nullptr, PickFloor);
    irr::scene::ITriangleSelector* selector = context.sceneManager->createTriangleSelector(plane, floor);
    floor->setTriangleSelector(selector);
    selector->drop();
    plane->drop();
  }
  PickHit pickAt(const irr::core::position2di& p) {
    context.sceneManager->drawAll();  // the camera's view and the nodes' places as a frame leaves them
    return pickFiltered(context, d, p);
  }
};

TEST_F(PickTest, HitsTheTopmostNodeWithItsPoint) {
  const int32_t e = addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes, nodes.get());
  PickHit hit = pickAt(kCentre);
  EXPECT_EQ(hit.code, static_cast<int32_t>(elementId(e)));
  EXPECT_NEAR(hit.point.Y, 2.0f, 1e-3f) << "the top of the box (0..2)";
  // The rotation handle shows on a selected element and sits above the box: it is hit first.
  ASSERT_TRUE(setElementSelected(d, e, true, nodes.get()));
  hit = pickAt(kCentre);
  EXPECT_EQ(hit.code, static_cast<int32_t>(elementPartId(e, PartRotateHandle)));
  ASSERT_TRUE(setElementSelected(d, e, false, nodes.get()));
  EXPECT_EQ(pickAt(kCentre).code, static_cast<int32_t>(elementId(e))) << "hidden handles are not hit";
  // The element moves away: the floor is under the pointer.
  ASSERT_TRUE(moveElementTo(d, e, V(30, 0, 30), nodes.get()));
  hit = pickAt(kCentre);
  EXPECT_EQ(hit.code, PickFloor);
  EXPECT_NEAR(hit.point.Y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.point.X, 0.0f, 0.05f);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(PickTest, ObjectsOfAnotherGroupAreNoObject) {
  const int32_t e = addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes, nodes.get());
  ASSERT_TRUE(setElementGroup(d, e, 2, nodes.get()));
  PickHit hit = pickAt(kCentre);
  EXPECT_EQ(hit.code, PickNoObject);
  EXPECT_EQ(hit.rawId, static_cast<int32_t>(elementId(e)));
  ASSERT_TRUE(setActiveGroup(d, 2, nodes.get()));
  EXPECT_EQ(pickAt(kCentre).code, static_cast<int32_t>(elementId(e)));
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(PickTest, ARayIntoTheSkyHitsNothing) {
  context.camera->setTarget(V(0, 20, 0.01f));
  EXPECT_EQ(pickAt(kCentre).code, PickNothing);
  GraphicsContext empty;
  EXPECT_EQ(pickFiltered(empty, d, kCentre).code, PickNothing);
}

TEST(PickFilter, ByTypeGroupAndSlot) {
  Diagram d;
  TestCatalog meshes;
  const int32_t e0 = addElement(d, V(), V(), V(1, 1, 1), kGrey, kBox, &meshes);
  const int32_t e1 = addElement(d, V(5, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes);
  ASSERT_TRUE(setElementGroup(d, e1, 3));
  const int32_t c0 = addConnector(d, e0, -1, e1, -1, 0, kGrey, 0.1f, V(), V());
  const int32_t c1 = addConnector(d, -1, -1, -1, -1, 0, kGrey, 0.1f, V(0, 0, 1), V(0, 0, 2));
  ASSERT_TRUE(setConnectorGroup(d, c1, 4));
  const auto id = [](uint32_t v) { return static_cast<int32_t>(v); };
  const struct {
    const char* what;
    int32_t pick;
    int32_t active;
    int32_t want;
  } cases[] = {
      {"element of the active group", id(elementId(e0)), 0, id(elementId(e0))},
      {"a hook of it", id(hookMarkerId(e0, 2)), 0, id(hookMarkerId(e0, 2))},
      {"element of another group", id(elementId(e1)), 0, PickNoObject},
      {"its handle", id(elementPartId(e1, PartScaleHandle)), 0, PickNoObject},
      {"same element, its group active", id(elementId(e1)), 3, id(elementId(e1))},
      {"connector segment", id(segmentId(c0, 0)), 0, id(segmentId(c0, 0))},
      {"bend handle of another group", id(bendHandleId(c1, 1)), 0, PickNoObject},
      {"bend handle, group active", id(bendHandleId(c1, 1)), 4, id(bendHandleId(c1, 1))},
      {"a free element slot", id(elementId(4)), 0, PickNoObject},
      {"a slot past the array", id(elementId(900)), 0, PickNoObject},
      {"a free connector slot", id(segmentId(3, 0)), 0, PickNoObject},
      {"a free slot while the group is -1", id(elementId(4)), -1, id(elementId(4))},
      {"the floor", PickFloor, 0, PickFloor},
      {"nothing", PickNothing, 0, PickNothing},
      {"a monitor marker", 0x09000001, 0, 0x09000001},
      {"a text element", id(TextElementIdBase + 2), 1, id(TextElementIdBase + 2)},
  };
  for (const auto& k : cases) {
    d.activeGroup = k.active;
    EXPECT_EQ(filterPick(d, k.pick), k.want) << k.what;
  }
}

}  // namespace
}  // namespace topo::testing
