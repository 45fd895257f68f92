// The history itself: the limit of 100, the redo tail, messages of an empty history, kinds that
// do not exist, pending drags, groups that stop at their first failing member, and clearing.
#include <cstring>

#include "history/change_apply.h"
#include "model/diagram_bindings.h"
#include "model/diagram_elements.h"
#include "tests/history/history_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

// Each test starts with one black element in slot 0. Adding it is not recorded, so the history is
// empty, and the red channel then shows which recorded change is in force.
class Tracker : public HistoryTest {
 protected:
  void SetUp() override { ASSERT_EQ(addElement(d, V(0, 0, 0), V(), V(1, 1, 1), Rgb{0, 0, 0}, kBox, &meshes), 0); }

  // Recolours element 0 to (value, 0, 0) and records it.
  void recolour(int value) {
    auto p = std::make_unique<ElementColorsPayload>();
    // The old colour is read here, before setElementColor below; in the other order before and
    // after would be equal and an undo would change nothing.
    p->entries.push_back(ColorEntry{0, elementColor(d, 0), Rgb{value, 0, 0}});
    ASSERT_TRUE(setElementColor(d, 0, value, 0, 0));
    ASSERT_TRUE(record(ChangeElementColors, std::move(p)));
  }
  int red() const { return d.elementSlots[0]->color[0]; }
};

// Covers both ends of the history: position 0 has nothing to undo, and position 1 of one change
// has nothing to redo. The two texts are compared exactly, and just the undo text ends in a full
// stop.
TEST_F(Tracker, EmptyHistoryReportsNothingToUndoOrRedo) {
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "No undo changes on buffer.");
  EXPECT_FALSE(tracker.redo(d));
  EXPECT_STREQ(tracker.message, "No redo changes on buffer");
  recolour(10);
  EXPECT_FALSE(tracker.redo(d));
  EXPECT_STREQ(tracker.message, "No redo changes on buffer");
  ASSERT_TRUE(tracker.undo(d));
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "No undo changes on buffer.");
  EXPECT_EQ(tracker.position, 0);
}

// With 101 changes recorded, the oldest is dropped and position stays at 100 instead of reaching
// 101.
TEST_F(Tracker, KeepsTheLastHundredChanges) {
  for (int i = 1; i <= 101; ++i) recolour(i);
  EXPECT_EQ(tracker.changeCount(), 100);
  EXPECT_EQ(tracker.position, 100);
  int undone = 0;
  while (tracker.undo(d)) ++undone;
  EXPECT_EQ(undone, 100);
  // The first change (0 -> 1) was dropped, so the colour stops at the value it set.
  EXPECT_EQ(red(), 1);
  EXPECT_STREQ(tracker.message, "No undo changes on buffer.");
  // Runs until redo reports failure at the end of the list, which leaves the colour of the last
  // change.
  while (tracker.redo(d)) {
  }
  EXPECT_EQ(red(), 101);
  EXPECT_EQ(tracker.position, 100);
}

// After two undos the position is 1 and the colour 1. Recording 7 there discards the changes to 2
// and 3, leaving 0 -> 1 and 1 -> 7, which is why the two undos at the end give 1 and then 0.
TEST_F(Tracker, RecordingAfterUndoDropsTheRedoTail) {
  recolour(1);
  recolour(2);
  recolour(3);
  ASSERT_TRUE(tracker.undo(d));
  ASSERT_TRUE(tracker.undo(d));
  EXPECT_EQ(red(), 1);
  recolour(7);
  EXPECT_EQ(tracker.changeCount(), 2);
  EXPECT_FALSE(tracker.redo(d));
  EXPECT_STREQ(tracker.message, "No redo changes on buffer");
  ASSERT_TRUE(tracker.undo(d));
  EXPECT_EQ(red(), 1);
  ASSERT_TRUE(tracker.undo(d));
  EXPECT_EQ(red(), 0);
}

TEST_F(Tracker, KindsThatDoNotExistAndWrongPayloadsFailWithTheGenericTexts) {
  const int32_t kinds[] = {2, 63, 81, 127, 130, 142, 191, 195, 223, 229, 1000, -5};
  for (int32_t kind : kinds) {
    SCOPED_TRACE(kind);
    // A fresh tracker for each kind, so that changes[0] is the change just recorded. Recording
    // accepts an unknown kind; it is refused when it is undone or redone.
    ChangeTracker t;
    ASSERT_TRUE(t.recordChange(kind, std::make_unique<ElementRotatedPayload>(0)));
    EXPECT_FALSE(t.undo(d));
    EXPECT_STREQ(t.message, "ROLLBACK - UNDEFINED ERROR");
    EXPECT_STREQ(t.changes[0]->message, "ROLLBACK - UNDEFINED ERROR");
    EXPECT_EQ(t.position, 1);
    // The failed undo left the position at 1, where there is nothing to redo. Setting it to 0 by
    // hand makes redo reach the same change.
    t.position = 0;
    EXPECT_FALSE(t.redo(d));
    EXPECT_STREQ(t.message, "APPLY - UNDEFINED ERROR");
    EXPECT_EQ(t.position, 0);
  }
  // A payload of another kind's type is refused the same way, and changes nothing.
  ASSERT_TRUE(record(ChangeElementRescaled, std::make_unique<ElementRotatedPayload>(0)));
  const DiagramSnapshot before = now();
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "ROLLBACK - UNDEFINED ERROR");
  EXPECT_SAME_RECORDS(before, now());
}

TEST_F(Tracker, AMissingPayloadIsRefusedAndAMissingChangeIsAPointerError) {
  EXPECT_FALSE(tracker.recordChange(ChangeElementColors, nullptr));
  EXPECT_STREQ(tracker.message, "CTRACK - Memory Error while adding change.");
  EXPECT_EQ(tracker.changeCount(), 0);
  recolour(5);
  // Empties the entry but leaves it in the list, so the position is still 1 and undo meets a null
  // change.
  tracker.changes[0].reset();
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "CTRACK - Undo pointer error.");
  EXPECT_EQ(tracker.position, 1);
}

TEST_F(Tracker, AFailedUndoKeepsThePositionAndTheHandlersText) {
  ASSERT_EQ(addElement(d, V(5, 0, 0), V(), V(1, 1, 1), Rgb{}, kBox, &meshes), 1);
  auto bound = std::make_unique<HooksBoundPayload>(0);
  bound->b = 1;
  bound->hookA = 0;
  bound->hookB = 1;
  // Read before bindElements, because the payload has to hold the position from before the
  // binding.
  bound->positionBefore = d.elementSlots[0]->position;
  ASSERT_TRUE(bindElements(d, 0, 0, 1, 1));
  ASSERT_TRUE(record(ChangeHooksBound, std::move(bound)));
  // Someone unbound the pair behind the tracker's back: the undo cannot find the binding.
  ASSERT_TRUE(unbindPair(d, 0, 1));
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "Hook action could not be undone");
  EXPECT_STREQ(tracker.changes[0]->message, "Hook action could not be undone");
  EXPECT_EQ(tracker.position, 1);
}

// Asking with the wrong kind returns null and leaves the payload parked. The right kind hands over
// the same object, checked by its address, and a second request finds nothing.
TEST_F(Tracker, PendingDragsAreHandedBackOnlyToTheirKind) {
  auto p = captureMove(d, {elementId(0)});
  ObjectsMovedPayload* raw = p.get();
  tracker.beginPending(ChangeObjectsMoved, std::move(p));
  EXPECT_EQ(tracker.pendingKind, ChangeObjectsMoved);
  EXPECT_EQ(tracker.takePending(ChangeElementRotated), nullptr);
  EXPECT_EQ(tracker.pendingKind, ChangeObjectsMoved);
  auto back = tracker.takePendingAs<ObjectsMovedPayload>(ChangeObjectsMoved);
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(tracker.pendingKind, NoPendingChange);
  EXPECT_EQ(tracker.takePending(ChangeObjectsMoved), nullptr);

  // Clearing the history also drops a parked payload.
  tracker.beginPending(ChangeElementRotated, std::make_unique<ElementRotatedPayload>(0));
  // Recorded while a payload is parked, so clearHistory has both a change and a pending drag to
  // drop.
  recolour(3);
  tracker.clearHistory();
  EXPECT_EQ(tracker.position, 0);
  EXPECT_EQ(tracker.changeCount(), 0);
  EXPECT_EQ(tracker.pendingPayload, nullptr);
  EXPECT_EQ(tracker.takePending(ChangeElementRotated), nullptr);
  EXPECT_FALSE(tracker.undo(d));
}

// Recording a move without effect returns true yet adds nothing, so a true result does not prove
// that the history grew.
TEST_F(Tracker, ADragThatEndsWhereItStartedRecordsNothing) {
  auto still = captureMove(d, {elementId(0)});
  completeMove(d, *still);
  ASSERT_TRUE(record(ChangeObjectsMoved, std::move(still)));
  EXPECT_EQ(tracker.changeCount(), 0);

  auto moved = captureMove(d, {elementId(0)});
  ASSERT_TRUE(moveElementTo(d, 0, V(3, 0, 1)));
  // Must run after the element has moved: it completes the payload with the end of the drag, which
  // is compared with the start taken by captureMove.
  completeMove(d, *moved);
  ASSERT_TRUE(record(ChangeObjectsMoved, std::move(moved)));
  EXPECT_EQ(tracker.changeCount(), 1);
}

// A group of three recolourings whose middle member names a free element slot.
TEST_F(Tracker, AGroupStopsAtItsFirstFailingMemberAndKeepsWhatWasDone) {
  ASSERT_EQ(addElement(d, V(5, 0, 0), V(), V(1, 1, 1), Rgb{}, kBox, &meshes), 1);
  ASSERT_EQ(addElement(d, V(9, 0, 0), V(), V(1, 1, 1), Rgb{}, kBox, &meshes), 2);
  auto group = std::make_unique<GroupPayload>();
  // Each member changes the integer field from the catalog's 24 to 40, 41 or 42. The new values go
  // into the payloads alone; the diagram is not touched here.
  for (int32_t slot : {0, 1, 2}) {
    auto p = std::make_unique<DataValuesPayload>(slot);
    p->before = *elementDataValues(d, slot);
    p->after = p->before;
    p->after.fields[0].intValue = 40 + slot;
    ASSERT_TRUE(addToGroup(*group, ChangeElementData, std::move(p)));
  }
  ASSERT_TRUE(record(ChangeGroup, std::move(group)));
  // Deleted without being recorded, so that the middle member has no element to work on.
  ASSERT_TRUE(deleteElement(d, 1));

  EXPECT_FALSE(tracker.redo(d));  // position is 1: nothing to redo
  // Undo walks last to first: element 2 is restored, element 1 fails, element 0 is not reached.
  elementDataValues(d, 0)->fields[0].intValue = 40;
  elementDataValues(d, 2)->fields[0].intValue = 42;
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "Data undo error");
  // The position stays at 1 even though element 2 has already been restored: a group that fails
  // halfway is not rolled forward again.
  EXPECT_EQ(tracker.position, 1);
  EXPECT_EQ(elementDataValues(d, 2)->fields[0].intValue, 24);
  EXPECT_EQ(elementDataValues(d, 0)->fields[0].intValue, 40);

  // A group whose member fails without a text of its own carries the generic text.
  auto quiet = std::make_unique<GroupPayload>();
  // No handler exists for this kind, so the member has no text that the group could pass on.
  ASSERT_TRUE(addToGroup(*quiet, 77777, std::make_unique<ElementRotatedPayload>(0)));
  ChangeTracker t;
  ASSERT_TRUE(t.recordChange(ChangeGroup, std::move(quiet)));
  EXPECT_FALSE(t.undo(d));
  EXPECT_STREQ(t.message, "ROLLBACK - UNDEFINED ERROR");
}

TEST_F(Tracker, AnEmptyGroupSucceedsAndAddToGroupRefusesAMissingPayload) {
  GroupPayload group;
  EXPECT_FALSE(addToGroup(group, ChangeElementColors, nullptr));
  EXPECT_TRUE(group.members.empty());
  // Unlike a move without effect, an empty group is kept in the history; otherwise the undo below
  // would find nothing and fail.
  ASSERT_TRUE(record(ChangeGroup, std::make_unique<GroupPayload>()));
  EXPECT_TRUE(tracker.undo(d));
  EXPECT_TRUE(tracker.redo(d));
}

}  // namespace
}  // namespace topo
