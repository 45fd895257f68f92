// Element kinds: added, deleted, moved, rotated, rescaled, colours, group assignment, mesh,
// hooks bound and unbound. Each change is made on the records, recorded, and must survive undo
// and redo with every stored field as it was on each side.
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/diagram_groups.h"
#include "tests/history/history_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

class ElementChanges : public HistoryTest {
 protected:
  // A (0) and B (1) are boxes, C (2) a tall mesh; they stand apart on the floor.
  void SetUp() override {
    ASSERT_EQ(addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
    ASSERT_EQ(addElement(d, V(6, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 1);
    ASSERT_EQ(addElement(d, V(12, 0, 3), V(0, 20, 0), V(1, 1, 1), kGrey, kTall, &meshes), 2);
  }
};

TEST_F(ElementChanges, AnAddedElementGoesBackIntoItsSlotWithItsGroup) {
  const DiagramSnapshot before = now();
  ASSERT_TRUE(setActiveGroup(d, 2));
  ASSERT_EQ(addElement(d, V(1, 2, 3), V(0, 45, 0), V(-1, 2, 2), Rgb{1, 2, 3}, kTall, &meshes), 3);
  ASSERT_TRUE(record(ChangeElementAdded, captureElementAdded(d, 3)));
  // Undo and redo run while another group is active: the element still comes back in group 2,
  // not editable, with the mesh's default scale that replaced the negative one.
  ASSERT_TRUE(setActiveGroup(d, 0));
  const DiagramSnapshot after = now();
  EXPECT_EQ(d.elementSlots[3]->group, 2);
  EXPECT_EQ(d.elementSlots[3]->editable, 0);
  EXPECT_EQ(d.elementSlots[3]->scale, V(2, 2, 2));
  roundTrip(before, after);
}

TEST_F(ElementChanges, RedoOfAnAddedElementFailsWhenItsSlotWasTaken) {
  ASSERT_EQ(addElement(d, V(1, 0, 1), V(), V(1, 1, 1), kGrey, kBox, &meshes), 3);
  ASSERT_TRUE(record(ChangeElementAdded, captureElementAdded(d, 3)));
  ASSERT_TRUE(tracker.undo(d, &meshes));
  // Not recorded: the slot is filled by something the history does not know.
  ASSERT_EQ(addElement(d, V(9, 0, 9), V(), V(1, 1, 1), kGrey, kTall, &meshes), 3);
  EXPECT_FALSE(tracker.redo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Element creation could not be redone.");
  EXPECT_EQ(tracker.position, 0);
  EXPECT_EQ(d.elementSlots[3]->meshRef, kTall);
  EXPECT_SOUND(d);
}

TEST_F(ElementChanges, ADeletedElementComesBackWithDataBindingsAndBothConnectors) {
  ASSERT_TRUE(bindElements(d, 0, 0, 1, 1));  // A's right hook onto B's left hook
  ASSERT_EQ(addConnector(d, 1, 2, 2, 0, ShapeArrow, Rgb{9, 8, 7}, 0.2f, V(), V()), 0);
  ASSERT_NE(insertPoint(d, 0, 0, V(8, 3, 1)), -1);
  ASSERT_EQ(addConnector(d, 2, 1, 1, 3, ShapeLine, kGrey, 0.1f, V(), V()), 1);
  ASSERT_TRUE(addTextField(d.connectorSlots[0]->dataValues, "Cable", "CAT6", false, "1"));
  ASSERT_TRUE(addTextField(*elementDataValues(d, 1), "Owner", "ops", false, "1"));
  RemoteAccess web;
  web.name = "Web";
  web.protocol = RemoteHttp;
  web.port = 8080;
  elementRemoteAccess(d, 1)->entries.push_back(web);
  ASSERT_TRUE(setElementName(d, 1, "core"));
  ASSERT_TRUE(setNamePosition(d, 1, 2));
  ASSERT_TRUE(setText3d(d, 1, "rack\nA", V(0, 3, 0), V(0, 90, 0)));
  ASSERT_TRUE(setElementColor(d, 1, 10, 20, 30));
  const DiagramSnapshot before = now();

  auto p = captureElementDeleted(d, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->connectors.members.size(), 2u);
  ASSERT_TRUE(deleteElement(d, 1));
  ASSERT_TRUE(record(ChangeElementDeleted, std::move(p)));
  const DiagramSnapshot after = now();
  EXPECT_EQ(after.connectors.size(), 0u);

  CountingScene scene;
  ASSERT_TRUE(tracker.undo(d, &meshes, &scene));
  EXPECT_SAME_RECORDS(before, now());
  EXPECT_SOUND(d);
  // The nodes are rebuilt from the records: the element and both connectors.
  EXPECT_EQ(scene.calls["placed"], 1);
  EXPECT_EQ(scene.calls["cbuilt"], 2);
  ASSERT_TRUE(tracker.redo(d, &meshes, &scene));
  EXPECT_EQ(scene.calls["removed"], 1);
  EXPECT_SAME_RECORDS(after, now());
  roundTrip(before, after);
}

TEST_F(ElementChanges, MovedElementsConnectorsAndBendPointsGoBackAndForth) {
  ASSERT_TRUE(bindElements(d, 0, 0, 1, 1));  // A follows B
  ASSERT_EQ(addConnector(d, 1, -1, 2, -1, ShapeLine, kGrey, 0.1f, V(), V()), 0);
  ASSERT_NE(insertPoint(d, 0, 0, V(9, 1, 0)), -1);
  ASSERT_NE(insertPoint(d, 0, 1, V(10, 1, 2)), -1);
  ASSERT_EQ(addConnector(d, -1, -1, -1, -1, ShapeLine, kGrey, 0.1f, V(0, 0, 9), V(4, 0, 9)), 1);
  const DiagramSnapshot before = now();

  auto p = captureMove(d, {elementId(1), connectorId(1), bendHandleId(0, 1), 0x10000000u, elementId(40)});
  ASSERT_EQ(p->objects.size(), 3u);  // the text element and the free slot are left out
  EXPECT_EQ(p->objects[1].count, 2);
  ASSERT_TRUE(moveElementTo(d, 1, V(6, 1, -4)));
  ASSERT_TRUE(moveAllPoints(d, 1, V(1, 2, 3)));
  ASSERT_TRUE(movePoint(d, 0, 1, V(0, 0, -5)));
  completeMove(d, *p);
  ASSERT_TRUE(record(ChangeObjectsMoved, std::move(p)));
  const DiagramSnapshot after = now();
  roundTrip(before, after);
}

TEST_F(ElementChanges, RotationTurnsTheBoundTreeBackAndForth) {
  ASSERT_TRUE(bindElements(d, 0, 0, 1, 1));
  const DiagramSnapshot before = now();
  auto p = std::make_unique<ElementRotatedPayload>(1);
  p->before = d.elementSlots[1]->rotation.Y;
  ASSERT_TRUE(rotateElementBy(d, 1, 35.0f));
  p->after = d.elementSlots[1]->rotation.Y;
  ASSERT_TRUE(record(ChangeElementRotated, std::move(p)));
  roundTrip(before, now());
}

TEST_F(ElementChanges, RescaleKeepsTheBottomAndScalesBoundElements) {
  ASSERT_TRUE(bindElements(d, 0, 0, 2, 1));  // A hangs on C
  const DiagramSnapshot before = now();
  auto p = std::make_unique<ElementRescaledPayload>(2);
  p->before = d.elementSlots[2]->scale;
  ASSERT_TRUE(scaleElementTo(d, 2, V(3, 0.5f, 2)));
  p->after = d.elementSlots[2]->scale;
  ASSERT_TRUE(record(ChangeElementRescaled, std::move(p)));
  roundTrip(before, now());
}

TEST_F(ElementChanges, ColoursAndGroupsOfSeveralObjects) {
  ASSERT_EQ(addConnector(d, 0, -1, 1, -1, ShapeLine, kGrey, 0.1f, V(), V()), 0);
  const DiagramSnapshot before = now();

  auto colours = std::make_unique<ElementColorsPayload>();
  for (int32_t slot : {0, 2, 500}) colours->entries.push_back(ColorEntry{slot, elementColor(d, slot), Rgb{255, 0, slot % 256}});
  ASSERT_TRUE(setElementColor(d, 0, 255, 0, 0));
  ASSERT_TRUE(setElementColor(d, 2, 255, 0, 2));
  ASSERT_TRUE(record(ChangeElementColors, std::move(colours)));  // slot 500 is out of range: skipped

  auto groups = std::make_unique<GroupAssignmentPayload>();
  groups->entries.push_back(GroupEntry{elementId(1), 0, 3});
  groups->entries.push_back(GroupEntry{connectorId(0), 0, 3});
  ASSERT_TRUE(setElementGroup(d, 1, 3));
  ASSERT_TRUE(setConnectorGroup(d, 0, 3));
  ASSERT_TRUE(record(ChangeGroupAssignment, std::move(groups)));
  const DiagramSnapshot after = now();
  EXPECT_EQ(d.elementSlots[1]->editable, 0);

  ASSERT_TRUE(tracker.undo(d, &meshes));
  ASSERT_TRUE(tracker.undo(d, &meshes));
  EXPECT_SAME_RECORDS(before, now());
  EXPECT_SOUND(d);
  ASSERT_TRUE(tracker.redo(d, &meshes));
  ASSERT_TRUE(tracker.redo(d, &meshes));
  EXPECT_SAME_RECORDS(after, now());
  EXPECT_SOUND(d);
}

TEST_F(ElementChanges, AnotherMeshAndBackRestoresScaleBindingsAndConnectorHooks) {
  ASSERT_TRUE(bindElements(d, 0, 0, 1, 1));
  ASSERT_EQ(addConnector(d, 1, 3, 2, 0, ShapeLine, kGrey, 0.1f, V(), V()), 0);
  ASSERT_TRUE(moveElementTo(d, 1, V(6, 0.5f, 0)));
  const DiagramSnapshot before = now();
  auto p = captureElementMesh(d, 1, kTall);
  ASSERT_TRUE(changeElementMesh(d, 1, kTall, &meshes));
  completeElementMesh(d, *p);
  EXPECT_EQ(d.connectorSlots[0]->hook1, -1);
  EXPECT_EQ(d.elementSlots[1]->bindingCount(), 0);
  ASSERT_TRUE(record(ChangeElementMesh, std::move(p)));
  roundTrip(before, now());
  // Without the mesh catalog the mesh cannot change: the undo fails with the generic text.
  EXPECT_FALSE(tracker.undo(d, nullptr));
  EXPECT_STREQ(tracker.message, "ROLLBACK - UNDEFINED ERROR");
  EXPECT_EQ(tracker.position, 1);
}

TEST_F(ElementChanges, HooksBoundAndUnbound) {
  ASSERT_TRUE(bindElements(d, 2, 0, 1, 0));  // C hangs on B
  const DiagramSnapshot before = now();
  auto bound = std::make_unique<HooksBoundPayload>(0);
  bound->b = 1;
  bound->hookA = 2;
  bound->hookB = 3;
  bound->positionBefore = d.elementSlots[0]->position;
  ASSERT_TRUE(bindElements(d, 0, 2, 1, 3));
  ASSERT_TRUE(record(ChangeHooksBound, std::move(bound)));
  const DiagramSnapshot boundState = now();
  roundTrip(before, boundState);

  // "Unhook selected element" on A and B: the pair A-B appears twice but is taken once.
  auto unbound = captureHooksUnbound(d, {0, 1});
  ASSERT_EQ(unbound->elements.size(), 2u);
  int taken = 0;
  for (const auto& e : unbound->elements)
    for (const auto& entry : e.entries) taken += entry.taken;
  EXPECT_EQ(taken, 2);
  ASSERT_TRUE(unbindAll(d, 0));
  ASSERT_TRUE(unbindAll(d, 1));
  ASSERT_TRUE(record(ChangeHooksUnbound, std::move(unbound)));
  roundTrip(boundState, now());

  // Undoing both gives back the first state.
  ASSERT_TRUE(tracker.undo(d, &meshes));
  ASSERT_TRUE(tracker.undo(d, &meshes));
  EXPECT_SAME_RECORDS(before, now());
}

TEST_F(ElementChanges, RebindingThatWouldCloseACycleFailsWithItsText) {
  ASSERT_TRUE(bindElements(d, 0, 0, 1, 1));
  auto bound = std::make_unique<HooksBoundPayload>(0);
  bound->b = 1;
  bound->positionBefore = V(0, 0, 0);
  ASSERT_TRUE(record(ChangeHooksBound, std::move(bound)));
  // The change claims A was bound to B; A is already reachable from B, so it cannot happen again.
  tracker.position = 0;
  EXPECT_FALSE(tracker.redo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Hook action could not be re-done");
  EXPECT_SOUND(d);
}

}  // namespace
}  // namespace topo
