// Connectors: filling a slot, bend points, ends, the look setters, deletion, and deleting the
// elements they end on.
#include <limits>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/object_ids.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kRed{200, 0, 0};

// Every test starts with elements 0, 1 and 2 live and no connectors. Some cases rely on element
// slot 4 existing but being free, so adding elements here would change what they test.
class Connectors : public ::testing::Test {
 protected:
  // addElement returns the slot it filled, and the tests name elements by these numbers, so the
  // assertion stops a test whose numbering is off. With two hooks per cube, the valid hook numbers
  // are 0 and 1, plus -1 for an end that names no hook.
  void SetUp() override {
    // Three cubes (two hooks each) at x = 0, 10, 20.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(addElement(d, V(float(10 * i), 1, 0), V(), V(1, 1, 1), kRed, kCube, &meshes), i);
  }
  // Reads a slot whether or not it is live, so tests can inspect a record after deletion. The slot
  // must exist, since the index is not checked.
  const Connector& c(int slot) { return *d.connectorSlots[static_cast<size_t>(slot)]; }
  TestCatalog meshes;
  Diagram d;
};

TEST_F(Connectors, ConnectFillsTheRecordAndListsItOnBothEnds) {
  d.activeGroup = 0;
  d.elementSlots[1]->group = 0;
  // connect fills the slot the caller names, here 3 while 0 to 2 are still free; addConnector,
  // used further down, picks the slot itself and returns it. An end on an element may carry hook
  // -1, as end2 does here.
  ASSERT_TRUE(connect(d, 3, 0, 1, 1, -1, ShapeDoubleArrow, kRed, 0.1f, V(), V(), false));
  const Connector& k = c(3);
  EXPECT_EQ(k.live, 1);
  EXPECT_EQ(k.editable, 1);
  EXPECT_EQ(k.handlesShown, 1);
  EXPECT_EQ(k.selected, 0);
  EXPECT_EQ(k.hasMonitors, 0);
  // A connector's identifier is 0x02000000 plus its slot, so slot 3 gives 0x02000003.
  EXPECT_EQ(k.sceneId, 0x02000003u);
  EXPECT_EQ(k.shape, ShapeDoubleArrow);
  EXPECT_EQ(k.end1, d.elementSlots[0]);
  EXPECT_EQ(k.end2, d.elementSlots[1]);
  EXPECT_EQ(k.hook1, 1);
  EXPECT_EQ(k.hook2, -1);
  EXPECT_EQ(k.pointCount, 0);
  EXPECT_FLOAT_EQ(k.width, 0.1f);
  EXPECT_EQ(d.elementSlots[0]->connectorCount(), 1);
  EXPECT_EQ(d.elementSlots[1]->connectorCount(), 1);
  EXPECT_EQ(d.elementSlots[2]->connectorCount(), 0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, FreeEndsBecomeTheFirstAndLastPoints) {
  // Element -1 makes an end free, and the position argument for that end becomes a point. The
  // position given for an attached end adds no point, so the count here is 1.
  ASSERT_TRUE(connect(d, 0, -1, 0, 2, 0, ShapeLine, kRed, 0.05f, V(1, 2, 3), V(), false));
  EXPECT_EQ(c(0).pointCount, 1);
  expectNear(c(0).points[0].position, V(1, 2, 3));
  ASSERT_TRUE(connect(d, 1, 1, -1, -1, 0, ShapeLine, kRed, 0.05f, V(), V(4, 5, 6), false));
  EXPECT_EQ(c(1).pointCount, 1);
  expectNear(c(1).points[0].position, V(4, 5, 6));
  // With both ends free the start is stored first and the end last, which gives two points before
  // any bend is added.
  ASSERT_TRUE(connect(d, 2, -1, 0, -1, 0, ShapeLine, kRed, 0.05f, V(1, 0, 1), V(2, 0, 2), false));
  EXPECT_EQ(c(2).pointCount, 2);
  expectNear(c(2).points[0].position, V(1, 0, 1));
  expectNear(c(2).points[1].position, V(2, 0, 2));
  // The call passed hook 0 for this end, but a free end has no element to hook onto, so -1 is
  // stored.
  EXPECT_EQ(c(2).hook1, -1);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, ConnectRefusesBadRequestsAndChangesNothing) {
  // Occupies slot 0 for the "live slot" case and leaves slot 1 free, so the rows that name slot 1
  // cannot fail because of the slot.
  ASSERT_TRUE(connect(d, 0, 0, 0, 1, 0, ShapeLine, kRed, 0.05f, V(), V(), false));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row spoils one argument and keeps the others valid, so a refusal can be put down to that
  // argument. For example, hook 2 fails on a cube because its two hooks are numbered 0 and 1.
  struct Case {
    const char* what;
    int32_t slot, end1, hook1, end2, hook2, shape;
    Rgb color;
    float width;
    V free1;
  } cases[] = {
      {"live slot", 0, 1, 0, 2, 0, ShapeLine, kRed, 0.05f, V()},
      {"slot out of range", 5, 1, 0, 2, 0, ShapeLine, kRed, 0.05f, V()},
      {"same element", 1, 1, 0, 1, 1, ShapeLine, kRed, 0.05f, V()},
      {"hook below -1", 1, 1, -2, 2, 0, ShapeLine, kRed, 0.05f, V()},
      {"hook not below hookCount", 1, 1, 0, 2, 2, ShapeLine, kRed, 0.05f, V()},
      {"single end with bad hook", 1, 1, 7, -1, 0, ShapeLine, kRed, 0.05f, V()},
      {"free element slot", 1, 4, 0, 2, 0, ShapeLine, kRed, 0.05f, V()},
      {"element out of range", 1, 1, 0, 99, 0, ShapeLine, kRed, 0.05f, V()},
      {"shape", 1, 1, 0, 2, 0, 4, kRed, 0.05f, V()},
      {"colour", 1, 1, 0, 2, 0, ShapeLine, Rgb{0, 256, 0}, 0.05f, V()},
      {"width", 1, 1, 0, 2, 0, ShapeLine, kRed, nan, V()},
      {"free point", 1, -1, 0, 2, 0, ShapeLine, kRed, 0.05f, V(nan, 0, 0)},
  };
  for (const Case& k : cases) {
    EXPECT_FALSE(connect(d, k.slot, k.end1, k.hook1, k.end2, k.hook2, k.shape, k.color, k.width, k.free1, V(), false))
        << k.what;
  }
  // A refused call must not leave a half-filled record or a listing on one end. Element 1 still
  // counts only connector 0, and element 2, named by most rows, counts none.
  EXPECT_EQ(c(1).live, 0);
  EXPECT_EQ(d.elementSlots[1]->connectorCount(), 1);
  EXPECT_EQ(d.elementSlots[2]->connectorCount(), 0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, InsertPointReturnsTheHandleIdentifierAndStopsAt16) {
  ASSERT_EQ(addConnector(d, 0, 0, 1, 1, ShapeLine, kRed, 0.05f, V(), V()), 0);
  // Connector 1 is used so that the slot shows up in the handle identifiers. Both its ends are
  // attached, so it starts without points and index 0 is the first bend.
  ASSERT_EQ(addConnector(d, 0, 1, 2, 0, ShapeLine, kRed, 0.05f, V(), V()), 1);
  // A handle identifier is 0x02800000 plus the point index shifted left by 16 plus the connector
  // slot. Point 0 of connector 1 gives 0x02800001 and point 1 gives 0x02810001.
  EXPECT_EQ(insertPoint(d, 1, 0, V(5, 1, 0)), 0x02800001);
  EXPECT_EQ(insertPoint(d, 1, 1, V(7, 1, 0)), 0x02810001);
  // Inserting at 1 pushes the point at x = 7 to index 2. The identifier equals the previous one
  // because it names a position in the list, not a particular point, so handles have to be looked
  // up again after an insertion.
  EXPECT_EQ(insertPoint(d, 1, 1, V(6, 1, 0)), 0x02810001);
  // Three points exist here, so index 3 would append and 4 would leave a gap.
  EXPECT_EQ(insertPoint(d, 1, 4, V()), -1);  // beyond pointCount
  EXPECT_EQ(insertPoint(d, 1, -1, V()), -1);
  expectNear(c(1).points[0].position, V(5, 1, 0));
  expectNear(c(1).points[1].position, V(6, 1, 0));
  expectNear(c(1).points[2].position, V(7, 1, 0));
  // Each i equals the current point count, so every call appends. Indexes 3 to 15 bring the total
  // from 3 to 16.
  for (int i = 3; i < 16; ++i) ASSERT_NE(insertPoint(d, 1, i, V(float(i), 0, 0)), -1);
  EXPECT_EQ(c(1).pointCount, 16);
  // Index 16 would be the append position, so this refusal comes from the limit of 16 points and
  // not from the index.
  EXPECT_EQ(insertPoint(d, 1, 16, V()), -1);
  EXPECT_EQ(insertPoint(d, 1, 0, V()), -1);
  EXPECT_EQ(insertPoint(d, 3, 0, V()), -1);  // free connector slot
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, DeletePointKeepsEnoughToDraw) {
  // The flags say which ends sit on elements, points is the count before the deletion and index is
  // the point to delete. Two free ends need two points, so neither of two can go, while with three
  // points either outer one can, because its neighbour becomes the new end.
  struct Case {
    const char* what;
    bool end1, end2;
    int points;
    int index;
    bool ok;
  } cases[] = {
      {"only point of a connector with free end2", true, false, 1, 0, false},
      {"only point of a connector with free end1", false, true, 1, 0, false},
      {"free end point of two", true, false, 2, 1, false},
      {"inner point before a free end", true, false, 2, 0, true},
      {"free start of two free ends", false, false, 2, 0, false},
      {"free start of three", false, false, 3, 0, true},
      {"free end of three", false, false, 3, 2, true},
      {"bend point between two elements", true, true, 1, 0, true},
      {"index out of range", true, true, 1, 1, false},
      {"negative index", true, true, 1, -1, false},
  };
  for (const Case& k : cases) {
    Diagram fresh;
    for (int i = 0; i < 2; ++i) addElement(fresh, V(float(i), 0, 0), V(), V(1, 1, 1), kRed, kCube, &meshes);
    // The connector starts with one point for each free end: none, one or two.
    const int32_t slot =
        addConnector(fresh, k.end1 ? 0 : -1, -1, k.end2 ? 1 : -1, -1, ShapeLine, kRed, 0.05f, V(0, 0, 7), V(0, 0, 9));
    ASSERT_EQ(slot, 0);
    // Held by reference so the count is current after each insertion and after the deletion. New
    // points go in at 0 when end1 is attached and at 1 when it is free, which keeps the free end
    // points outermost, where the cases expect them.
    const Connector& kc = *fresh.connectorSlots[0];
    while (kc.pointCount < k.points) ASSERT_NE(insertPoint(fresh, 0, kc.end1 ? 0 : 1, V(0, 0, 8)), -1);
    ASSERT_EQ(kc.pointCount, k.points) << k.what;
    EXPECT_EQ(deletePoint(fresh, 0, k.index), k.ok) << k.what;
    EXPECT_EQ(kc.pointCount, k.ok ? k.points - 1 : k.points) << k.what;
    EXPECT_DIAGRAM_SOUND(fresh);
  }
}

TEST_F(Connectors, PointMovesNeedAnEditableConnectorAndStayAboveTheFloor) {
  ASSERT_EQ(addConnector(d, -1, 0, -1, 0, ShapeLine, kRed, 0.05f, V(0, 1, 0), V(0, 3, 0)), 0);
  // The vector is an offset, not a target: (0, 1, 0) plus (1, 0, 1) gives (1, 1, 1).
  ASSERT_TRUE(movePoint(d, 0, 0, V(1, 0, 1)));
  expectNear(c(0).points[0].position, V(1, 1, 1));
  EXPECT_FALSE(movePoint(d, 0, 2, V(1, 0, 1)));
  // From height 1 this would end at -0.5, so the move is refused as a whole and not clamped. The
  // next call lands exactly on 0, which is allowed.
  EXPECT_FALSE(raisePoint(d, 0, 0, -1.5f));
  EXPECT_TRUE(raisePoint(d, 0, 0, -1.0f));
  EXPECT_FLOAT_EQ(c(0).points[0].position.Y, 0.0f);
  // Only the points that stay at or above the floor move.
  ASSERT_TRUE(raiseAllPoints(d, 0, -2));
  // The first point would go from 0 to -2 and stays, while the second goes from 3 to 1. The call
  // still succeeds when only some points move.
  EXPECT_FLOAT_EQ(c(0).points[0].position.Y, 0.0f);
  EXPECT_FLOAT_EQ(c(0).points[1].position.Y, 1.0f);
  ASSERT_TRUE(moveAllPoints(d, 0, V(2, 0.5f, 0)));
  expectNear(c(0).points[0].position, V(3, 0.5f, 1));
  expectNear(c(0).points[1].position, V(2, 1.5f, 0));
  // Changing the group clears editable, and from here all four point operations have to refuse.
  ASSERT_TRUE(setConnectorGroup(d, 0, 1));
  EXPECT_EQ(c(0).editable, 0);
  EXPECT_FALSE(movePoint(d, 0, 0, V(1, 0, 0)));
  EXPECT_FALSE(raisePoint(d, 0, 0, 1));
  EXPECT_FALSE(moveAllPoints(d, 0, V(1, 0, 0)));
  EXPECT_FALSE(raiseAllPoints(d, 0, 1));
  expectNear(c(0).points[0].position, V(3, 0.5f, 1));
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, AttachAndDetachEnds) {
  ASSERT_EQ(addConnector(d, -1, 0, 1, 0, ShapeLine, kRed, 0.05f, V(3, 0, 3), V()), 0);
  EXPECT_FALSE(attachEnd2(d, 0, 2, 0));   // end2 is not free
  EXPECT_FALSE(attachEnd1(d, 0, 1, 0));   // the other end's element
  EXPECT_FALSE(attachEnd1(d, 0, 2, 2));   // hook out of range
  EXPECT_FALSE(attachEnd1(d, 0, 4, 0));   // free element slot
  // Attaching needs a free end, a live element other than the one at the opposite end, and a hook
  // within range; the four refusals above each break one of these.
  ASSERT_TRUE(attachEnd1(d, 0, 2, 1));
  EXPECT_EQ(c(0).end1, d.elementSlots[2]);
  EXPECT_EQ(c(0).hook1, 1);
  EXPECT_EQ(c(0).pointCount, 1);  // the former free point stays as a bend point
  EXPECT_DIAGRAM_SOUND(d);
  // Detaching end2 leaves one point, enough for a free end beside an attached one.
  ASSERT_TRUE(detachEnd2(d, 0));
  EXPECT_EQ(d.elementSlots[1]->connectorCount(), 0);
  EXPECT_DIAGRAM_SOUND(d);
  // Detaching end1 too would need two points.
  EXPECT_FALSE(detachEnd1(d, 0));
  EXPECT_FALSE(detachEnd2(d, 0));
  // Supplies the second point, so that the detach refused a moment ago can now succeed.
  ASSERT_NE(insertPoint(d, 0, 0, V(1, 0, 1)), -1);
  ASSERT_TRUE(detachEnd1(d, 0));
  EXPECT_EQ(c(0).freeEndCount(), 2);
  EXPECT_EQ(d.elementSlots[2]->connectorCount(), 0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, SetEndHookFindsWhicheverEndIsTheElement) {
  ASSERT_EQ(addConnector(d, 0, -1, 1, -1, ShapeLine, kRed, 0.05f, V(), V()), 0);
  // The arguments are connector, element and hook. Element 1 is end2, so hook2 changes; element 0
  // below is end1, so hook1 does.
  ASSERT_TRUE(setEndHook(d, 0, 1, 1));
  EXPECT_EQ(c(0).hook2, 1);
  ASSERT_TRUE(setEndHook(d, 0, 0, 0));
  EXPECT_EQ(c(0).hook1, 0);
  EXPECT_FALSE(setEndHook(d, 0, 2, 0));  // not an end
  EXPECT_FALSE(setEndHook(d, 0, 0, 2));  // hook out of range
  EXPECT_EQ(c(0).hook1, 0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, LookSettersRebuildTheNodes) {
  RecordingScene scene;
  ASSERT_EQ(addConnector(d, 0, -1, 1, -1, ShapeLine, kRed, 0.05f, V(), V(), &scene), 0);
  EXPECT_EQ(scene.calls, std::vector<std::string>{"cbuilt:0"});
  scene.clear();
  EXPECT_TRUE(setConnectorShape(d, 0, ShapeLightning, &scene));
  EXPECT_FALSE(setConnectorShape(d, 0, -1, &scene));
  EXPECT_TRUE(setConnectorColor(d, 0, 1, 2, 3, &scene));
  EXPECT_FALSE(setConnectorColor(d, 0, 1, 2, 300, &scene));
  EXPECT_TRUE(setConnectorWidth(d, 0, 0.2f, &scene));
  // Five setter calls were made but only the three accepted ones reach the scene; a refused value
  // must not cause a rebuild.
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"crebuilt:0", "crebuilt:0", "crebuilt:0"}));
  EXPECT_EQ(c(0).shape, ShapeLightning);
  EXPECT_EQ(c(0).color[2], 3);
  EXPECT_FLOAT_EQ(c(0).width, 0.2f);
}

TEST_F(Connectors, DeleteConnectorFreesTheSlotAndBothListings) {
  RecordingScene scene;
  ASSERT_EQ(addConnector(d, 0, 0, 1, 1, ShapeLine, kRed, 0.05f, V(), V()), 0);
  ASSERT_NE(insertPoint(d, 0, 0, V(5, 1, 1)), -1);
  // Set by hand so the test can see that deletion clears it, since a slot that is taken again must
  // not inherit it.
  d.connectorSlots[0]->hasMonitors = 1;
  ASSERT_TRUE(deleteConnector(d, 0, &scene));
  EXPECT_EQ(scene.calls, std::vector<std::string>{"cremoved:0"});
  // The scene is told while the record still has its point, so it can tell how many point handles
  // to remove. Clearing the count before the call would report 0 here.
  EXPECT_EQ(scene.pointsAtRemoval, std::vector<int32_t>{1});
  EXPECT_EQ(c(0).live, 0);
  EXPECT_EQ(c(0).pointCount, 0);
  EXPECT_EQ(c(0).hasMonitors, 0);
  EXPECT_EQ(d.elementSlots[0]->connectorCount(), 0);
  EXPECT_EQ(d.elementSlots[1]->connectorCount(), 0);
  EXPECT_FALSE(deleteConnector(d, 0));
  // The slot is taken again first.
  EXPECT_EQ(addConnector(d, 1, -1, 2, -1, ShapeLine, kRed, 0.05f, V(), V()), 0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, DeletingAnElementDeletesItsConnectorsAndTheirListings) {
  ASSERT_EQ(addElement(d, V(30, 1, 0), V(), V(1, 1, 1), kRed, kCube, &meshes), 3);
  // Connectors 0 to 2 touch element 0 as end1, as end2 and with their other end free. Connector 3
  // joins elements 1 and 3 and has to survive.
  ASSERT_EQ(addConnector(d, 0, 0, 1, 1, ShapeLine, kRed, 0.05f, V(), V()), 0);
  ASSERT_EQ(addConnector(d, 2, -1, 0, 1, ShapeLine, kRed, 0.05f, V(), V()), 1);
  ASSERT_EQ(addConnector(d, 0, -1, -1, 0, ShapeLine, kRed, 0.05f, V(), V(9, 0, 9)), 2);
  ASSERT_EQ(addConnector(d, 1, 0, 3, 0, ShapeLine, kRed, 0.05f, V(), V()), 3);
  RecordingScene scene;
  ASSERT_TRUE(deleteElement(d, 0, &scene));
  for (int s = 0; s < 3; ++s) EXPECT_EQ(c(s).live, 0) << s;
  EXPECT_EQ(c(3).live, 1);
  // Element 1 loses connector 0 but keeps connector 3, so deletion must take out single entries of
  // the other element's list and not empty it.
  EXPECT_EQ(d.elementSlots[1]->connectorCount(), 1);
  EXPECT_EQ(d.elementSlots[2]->connectorCount(), 0);
  EXPECT_EQ(scene.count("cremoved:0") + scene.count("cremoved:1") + scene.count("cremoved:2"), 3);
  // The connectors leave the scene before the element they end on.
  EXPECT_EQ(scene.calls.back(), "removed:0");
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Connectors, ConnectorListOfAnElementGrowsByTen) {
  for (int i = 0; i < 12; ++i) ASSERT_EQ(addConnector(d, 0, -1, -1, 0, ShapeLine, kRed, 0.05f, V(), V(float(i), 0, 0)), i);
  // Twelve entries do not fit in ten, so the list grows once more to 20. Its size is therefore
  // capacity, and connectorCount gives the number in use.
  EXPECT_EQ(d.elementSlots[0]->connectors.size(), 20u);
  EXPECT_EQ(d.elementSlots[0]->connectorCount(), 12);
  ASSERT_TRUE(deleteConnector(d, 4));
  ASSERT_EQ(addConnector(d, 0, -1, 1, -1, ShapeLine, kRed, 0.05f, V(), V()), 4);
  EXPECT_EQ(d.elementSlots[0]->connectors.size(), 20u);  // the freed entry was reused
  EXPECT_DIAGRAM_SOUND(d);
}

}  // namespace
}  // namespace topo
