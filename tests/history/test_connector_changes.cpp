// Connector kinds: every row of the linking table recorded and taken back by its result code,
// merges split back, deleted connectors made again in their slot, colour and width, shape, bend
// points and end hooks.
#include "history/link_records.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "tests/history/history_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};
// Differs from the fixture's grey, so that a colour that is not put back shows in the snapshot.
const Rgb kRed{200, 0, 0};

class ConnectorChanges : public HistoryTest {
 protected:
  // Elements A (0) and C (1); connectors H (0) and M (1), each with two free ends and three points.
  void SetUp() override {
    ASSERT_EQ(addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
    ASSERT_EQ(addElement(d, V(10, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 1);
    // An element slot of -1 makes a free end, which is itself a point at the given position. The
    // point inserted next at index 1 lies between the two, so index 0 is the start, 1 the bend and
    // 2 the end.
    ASSERT_EQ(addConnector(d, -1, -1, -1, -1, ShapeLine, kGrey, 0.1f, V(0, 0, 5), V(4, 0, 5)), 0);
    ASSERT_NE(insertPoint(d, 0, 1, V(2, 1, 5)), -1);
    ASSERT_EQ(addConnector(d, -1, -1, -1, -1, ShapeLine, kGrey, 0.1f, V(10, 0, 5), V(14, 0, 5)), 1);
    ASSERT_NE(insertPoint(d, 1, 1, V(12, 1, 5)), -1);
  }
  // Counts live flags rather than slots, because the slot of a removed connector stays in the
  // array.
  int liveConnectors() const {
    int n = 0;
    for (const auto& c : d.connectorSlots) n += c->live;
    return n;
  }
  // Links, records and checks the code and the round trip; returns the payload's slot.
  int32_t linkAndCheck(uint32_t pick1, uint32_t pick2, int32_t expectedCode) {
    // Taken before performLink, which changes the diagram at once and returns the payload that
    // describes what it did. The two positions passed to it are used where a pick is free.
    const DiagramSnapshot before = now();
    auto p = performLink(d, pick1, V(-3, 0, -3), pick2, V(20, 0, -3), ShapeArrow, kRed, 0.3f);
    if (!p) {
      ADD_FAILURE() << "link changed nothing";
      return -1;
    }
    EXPECT_EQ(linkCode(p->result), expectedCode);
    // Saved now, because the payload is moved into the tracker on the next line.
    const int32_t slot = p->slot;
    EXPECT_TRUE(record(ChangeLink, std::move(p)));
    EXPECT_SOUND(d);
    // now() is taken here as the state after the link. The round trip ends with a redo, so the
    // link is in place when the caller goes on.
    roundTrip(before, now());
    return slot;
  }
};

struct LinkCase {
  const char* name;
  uint32_t pick1;
  uint32_t pick2;
  int32_t code;
  // 1 when a connector is made, 0 when an end of an existing one is attached or extended, -1 when
  // two are merged into one.
  int connectorChange;  // live connectors after the link minus before
};

// The codes run from 1 to 25, with the second pick choosing a block of five and the first pick the
// place in it, both in the order hook, body, start, end, free. For start-end the second pick is
// the fourth block and the first pick the third place: 3 * 5 + 3 = 18.
TEST_F(ConnectorChanges, EveryRowOfTheLinkingTableIsUndoneByItsCode) {
  // The body is picked through its name label here and through the plain element id for C; both
  // have to count as a body.
  const uint32_t hookA = hookMarkerId(0, 1), bodyA = elementPartId(0, PartNameLabel);
  const uint32_t hookC = hookMarkerId(1, 2), bodyC = elementId(1);
  const uint32_t startH = bendHandleId(0, 0), endH = bendHandleId(0, 2);
  const uint32_t startM = bendHandleId(1, 0), endM = bendHandleId(1, 2);
  // Floor, an inner bend point and the id 0xFFFFFFFF in the table are different picks that must
  // all be treated as free.
  const uint32_t floor = 0, innerH = bendHandleId(0, 1), innerM = bendHandleId(1, 1);
  const LinkCase cases[] = {
      {"hook-hook", hookA, hookC, 1, 1},         {"body-hook", bodyA, hookC, 2, 1},
      {"start-hook", startH, hookC, 3, 0},       {"end-hook", endH, hookC, 4, 0},
      {"free-hook", floor, hookC, 5, 1},         {"hook-body", hookA, bodyC, 6, 1},
      {"body-body", bodyA, bodyC, 7, 1},         {"start-body", startH, bodyC, 8, 0},
      {"end-body", endH, bodyC, 9, 0},           {"inner-body", innerH, bodyC, 10, 1},
      {"hook-start", hookA, startM, 11, 0},      {"body-start", bodyA, startM, 12, 0},
      {"start-start", startH, startM, 13, -1},   {"end-start", endH, startM, 14, -1},
      {"free-start", floor, startM, 15, 0},      {"hook-end", hookA, endM, 16, 0},
      {"body-end", bodyA, endM, 17, 0},          {"start-end", startH, endM, 18, -1},
      {"end-end", endH, endM, 19, -1},           {"free-end", 0xFFFFFFFFu, endM, 20, 0},
      {"hook-free", hookA, floor, 21, 1},        {"body-free", bodyA, innerM, 22, 1},
      {"start-free", startH, floor, 23, 0},      {"end-free", endH, floor, 24, 0},
      {"free-free", floor, floor, 25, 1},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The undo at the end of the previous row left a change that could be redone; each row starts
    // without it.
    tracker.clearHistory();
    const int connectorsBefore = liveConnectors();
    const int pointsBefore = d.connectorSlots[0]->pointCount + d.connectorSlots[1]->pointCount;
    const DiagramSnapshot before = now();
    const int32_t slot = linkAndCheck(c.pick1, c.pick2, c.code);
    EXPECT_EQ(liveConnectors() - connectorsBefore, c.connectorChange);
    // These four rows join a free pick to a free end of H or M, which lengthens that connector by
    // one point: the total goes from 6 to 7.
    if (c.code == 15 || c.code == 20 || c.code == 23 || c.code == 24) {
      EXPECT_EQ(d.connectorSlots[0]->pointCount + d.connectorSlots[1]->pointCount, pointsBefore + 1);
    }
    if (linkCreatesConnector(c.code)) {
      // H and M hold slots 0 and 1. The undo that closes each row frees slot 2 again, so each new
      // connector lands there.
      EXPECT_EQ(slot, 2);
      EXPECT_EQ(d.connectorSlots[2]->shape, ShapeArrow);
    }
    // Back to the fixture for the next row.
    ASSERT_TRUE(tracker.undo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(before, now());
  }
}

// The three links build on each other, since linkAndCheck leaves its link in place. They show one
// new connector, one attached end and one extended end.
TEST_F(ConnectorChanges, AttachedEndsAndNewConnectorsLandWhereTheTableSays) {
  linkAndCheck(hookMarkerId(0, 1), hookMarkerId(1, 2), LinkHookHook);
  const Connector& made = *d.connectorSlots[2];
  EXPECT_EQ(made.end1, d.elementSlots[0]);
  EXPECT_EQ(made.hook1, 1);
  EXPECT_EQ(made.end2, d.elementSlots[1]);
  EXPECT_EQ(made.hook2, 2);
  // Both ends sit on elements, so there are no end points, and a new connector has no bends.
  EXPECT_EQ(made.pointCount, 0);

  linkAndCheck(bendHandleId(0, 2), elementId(1), LinkEndBody);
  EXPECT_EQ(d.connectorSlots[0]->end2, d.elementSlots[1]);
  // Attached to the body rather than to a hook, which is stored as -1.
  EXPECT_EQ(d.connectorSlots[0]->hook2, -1);

  linkAndCheck(0, bendHandleId(1, 2), LinkFreeEnd);
  EXPECT_EQ(d.connectorSlots[1]->pointCount, 4);
  // The fourth point is the position of the first pick, added behind M's old end at index 2.
  EXPECT_EQ(d.connectorSlots[1]->points[3].position, V(-3, 0, -3));
}

TEST_F(ConnectorChanges, AMergeOfTwoLongConnectorsIsSplitBackWithAllTheirPoints) {
  // Seven more points each bring both connectors from 3 to 10, so that together they exceed what
  // one connector can hold.
  for (int i = 0; i < 7; ++i) {
    ASSERT_NE(insertPoint(d, 0, 1, V(1, 2, float(i))), -1);
    ASSERT_NE(insertPoint(d, 1, 1, V(11, 2, float(i))), -1);
  }
  ASSERT_TRUE(attachEnd2(d, 1, 1, 3));  // M's far end is on C
  ASSERT_EQ(d.connectorSlots[0]->pointCount, 10);
  ASSERT_EQ(d.connectorSlots[1]->pointCount, 10);
  const DiagramSnapshot before = now();
  auto p = performLink(d, bendHandleId(0, 0), V(), bendHandleId(1, 0), V(), ShapeLine, kGrey, 0.1f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(linkCode(p->result), LinkStartStart);
  // The result carries the point counts of both connectors from before the merge beside the code,
  // which tells undo where to split.
  EXPECT_EQ(linkFirstCount(p->result), 10);
  EXPECT_EQ(linkSecondCount(p->result), 10);
  // Twenty points do not fit: the merged connector keeps 16, starts on C and M is gone.
  const Connector& h = *d.connectorSlots[0];
  EXPECT_EQ(h.pointCount, 16);
  // H was joined at its start, so the far end of M, on hook 3 of C, takes the place of H's start.
  EXPECT_EQ(h.end1, d.elementSlots[1]);
  EXPECT_EQ(h.hook1, 3);
  EXPECT_FALSE(d.connectorSlots[1]->live);
  ASSERT_TRUE(record(ChangeLink, std::move(p)));
  const DiagramSnapshot after = now();
  EXPECT_SOUND(d);
  // Four of the twenty points are no longer in the merged connector, so this passes only if undo
  // brings those back too.
  roundTrip(before, after);
  ASSERT_TRUE(tracker.undo(d, &meshes));
  EXPECT_EQ(d.connectorSlots[0]->pointCount, 10);
  EXPECT_EQ(d.connectorSlots[1]->pointCount, 10);
  EXPECT_EQ(d.connectorSlots[1]->end2, d.elementSlots[1]);
}

TEST_F(ConnectorChanges, RefusedLinksChangeNothing) {
  ASSERT_TRUE(attachEnd1(d, 0, 0, -1));  // H runs from A to a free end
  ASSERT_TRUE(attachEnd2(d, 1, 0, 2));   // M runs from a free start to A
  const DiagramSnapshot before = now();
  // H's end joined to M's start would make a connector from A to A.
  EXPECT_EQ(performLink(d, bendHandleId(0, 2), V(), bendHandleId(1, 0), V(), ShapeLine, kGrey, 0.1f), nullptr);
  EXPECT_SAME_RECORDS(before, now());
  // A connector merged with itself.
  ASSERT_TRUE(detachEnd1(d, 0));
  const DiagramSnapshot free = now();
  EXPECT_EQ(performLink(d, bendHandleId(0, 0), V(), bendHandleId(0, 2), V(), ShapeLine, kGrey, 0.1f), nullptr);
  EXPECT_SAME_RECORDS(free, now());
  // A connector from an element to itself.
  EXPECT_EQ(performLink(d, hookMarkerId(0, 0), V(), elementId(0), V(), ShapeLine, kGrey, 0.1f), nullptr);
  EXPECT_SAME_RECORDS(free, now());
  EXPECT_SOUND(d);
}

TEST_F(ConnectorChanges, RedoOfALinkFailsWhenItsSlotWasTaken) {
  linkAndCheck(elementId(0), elementId(1), LinkBodyBody);
  ASSERT_TRUE(tracker.undo(d, &meshes));
  // Takes slot 2, which the undo has just freed. Redo has to use the slot it recorded, so it must
  // refuse instead of choosing another or overwriting this connector.
  ASSERT_EQ(addConnector(d, 0, 0, 1, 0, ShapeLine, kGrey, 0.1f, V(), V()), 2);
  const DiagramSnapshot taken = now();
  EXPECT_FALSE(tracker.redo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Add connector redo error");
  EXPECT_EQ(tracker.position, 0);
  EXPECT_SAME_RECORDS(taken, now());
}

struct DeletedCase {
  const char* name;
  // An element slot of -1 is a free end; a hook of -1 on an element means its body.
  int32_t end1, hook1, end2, hook2;
  int bendPoints;
};

TEST_F(ConnectorChanges, ADeletedConnectorComesBackInItsSlotForEveryKindOfEnd) {
  const DeletedCase cases[] = {
      {"hook to hook", 0, 1, 1, 3, 2},
      {"body to free end", 0, -1, -1, -1, 3},
      {"free start to hook", -1, -1, 1, 0, 0},
      {"two free ends", -1, -1, -1, -1, 4},
  };
  for (const DeletedCase& c : cases) {
    SCOPED_TRACE(c.name);
    tracker.clearHistory();
    const int32_t slot = addConnector(d, c.end1, c.hook1, c.end2, c.hook2, ShapeDoubleArrow, kRed, 0.25f,
                                      V(1, 0, 1), V(7, 0, 7));
    ASSERT_EQ(slot, 2);
    // With a free start, point 0 is the start itself and bends go in from index 1. With the start
    // on an element there is no such point, and index 0 is the first bend.
    for (int i = 0; i < c.bendPoints; ++i)
      ASSERT_NE(insertPoint(d, slot, c.end1 < 0 ? 1 : 0, V(float(i), 2, 3)), -1);
    // The group and the data field give the connector content beyond its ends and points, so the
    // snapshot also shows whether those come back.
    ASSERT_TRUE(setConnectorGroup(d, slot, 4));
    ASSERT_TRUE(addIPv4Field(d.connectorSlots[2]->dataValues, "Link", "10.0.0.1/30"));
    const DiagramSnapshot before = now();
    // Captured while the connector still exists; after deleteConnector its ends, points and data
    // could not be read from it.
    auto p = captureConnectorDeleted(d, slot);
    ASSERT_TRUE(deleteConnector(d, slot));
    ASSERT_TRUE(record(ChangeConnectorDeleted, std::move(p)));
    const DiagramSnapshot after = now();
    roundTrip(before, after);
    ASSERT_TRUE(tracker.undo(d, &meshes));
    // Removes the connector that the undo restored, so that the next case gets slot 2 again.
    ASSERT_TRUE(deleteConnector(d, slot));
  }
}

TEST_F(ConnectorChanges, UndoAndRedoRebuildTheConnectorNodes) {
  // The helper's own round trip runs without a scene, so the counts below come from the single
  // undo and redo that follow.
  linkAndCheck(hookMarkerId(0, 0), elementId(1), LinkHookBody);
  CountingScene scene;
  ASSERT_TRUE(tracker.undo(d, &meshes, &scene));
  EXPECT_EQ(scene.calls["cremoved"], 1);
  ASSERT_TRUE(tracker.redo(d, &meshes, &scene));
  EXPECT_EQ(scene.calls["cbuilt"], 1);
  // A merge taken back rebuilds the survivor and builds the absorbed connector again.
  scene.calls.clear();
  linkAndCheck(bendHandleId(0, 2), bendHandleId(1, 0), LinkEndStart);
  ASSERT_TRUE(tracker.undo(d, &meshes, &scene));
  // The surviving connector accounts for the one removal and one of the two builds; the other
  // build is the connector that the merge had absorbed.
  EXPECT_EQ(scene.calls["cremoved"], 1);
  EXPECT_EQ(scene.calls["cbuilt"], 2);
}

TEST_F(ConnectorChanges, ADeletedConnectorCannotComeBackWithoutItsEndElement) {
  ASSERT_EQ(addConnector(d, 0, 1, 1, 3, ShapeLine, kGrey, 0.1f, V(), V()), 2);
  auto p = captureConnectorDeleted(d, 2);
  ASSERT_TRUE(deleteConnector(d, 2));
  ASSERT_TRUE(record(ChangeConnectorDeleted, std::move(p)));
  // Deleted outside the history, so the recorded connector still names slot 1 as its end. The undo
  // has to refuse before it builds anything, which the snapshot comparison confirms.
  ASSERT_TRUE(deleteElement(d, 1));
  const DiagramSnapshot without = now();
  EXPECT_FALSE(tracker.undo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Delete Connector undo error");
  EXPECT_SAME_RECORDS(without, now());
}

// Five different changes are made one after another, so each undo depends on the later ones having
// been undone first. Every step puts the old values in a payload, edits the diagram and then
// records.
TEST_F(ConnectorChanges, LookShapeBendPointsAndEndHooks) {
  ASSERT_EQ(addConnector(d, 0, 0, 1, 1, ShapeLine, kGrey, 0.1f, V(), V()), 2);
  ASSERT_NE(insertPoint(d, 2, 0, V(5, 3, 0)), -1);
  const DiagramSnapshot start = now();

  auto look = std::make_unique<ConnectorLookPayload>(2);
  look->colorBefore = kGrey;
  look->widthBefore = 0.1f;
  look->colorAfter = kRed;
  look->widthAfter = 0.125f;
  ASSERT_TRUE(setConnectorColor(d, 2, 200, 0, 0));
  ASSERT_TRUE(setConnectorWidth(d, 2, 0.125f));
  ASSERT_TRUE(record(ChangeConnectorLook, std::move(look)));

  auto shape = std::make_unique<ConnectorShapePayload>(2);
  shape->before = ShapeLine;
  shape->after = ShapeLightning;
  ASSERT_TRUE(setConnectorShape(d, 2, ShapeLightning));
  ASSERT_TRUE(record(ChangeConnectorShape, std::move(shape)));

  auto inserted = std::make_unique<BendPointPayload>(2);
  // Placed behind the bend at (5, 3, 0), so the connector has two points until the next step
  // deletes the first.
  inserted->index = 1;
  inserted->position = V(7, 1, 1);
  ASSERT_NE(insertPoint(d, 2, 1, V(7, 1, 1)), -1);
  ASSERT_TRUE(record(ChangePointInserted, std::move(inserted)));

  auto deleted = std::make_unique<BendPointPayload>(2);
  deleted->index = 0;
  // Read before deletePoint, which removes the point that undo must insert again.
  deleted->position = d.connectorSlots[2]->points[0].position;
  ASSERT_TRUE(deletePoint(d, 2, 0));
  ASSERT_TRUE(record(ChangePointDeleted, std::move(deleted)));

  auto hook = std::make_unique<EndHookPayload>(2);
  hook->end = 2;
  // The hook that addConnector gave to the second end above.
  hook->before = 1;
  hook->after = 3;
  ASSERT_TRUE(setEndHook(d, 2, 1, 3));
  ASSERT_TRUE(record(ChangeEndHook, std::move(hook)));
  const DiagramSnapshot end = now();
  // One bend at the start, one inserted and one deleted leave one.
  EXPECT_EQ(d.connectorSlots[2]->pointCount, 1);

  // The second pass undoes changes that were themselves redone, so a redo that leaves a payload or
  // the diagram slightly different is caught.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tracker.undo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(start, now());
    EXPECT_SOUND(d);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tracker.redo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(end, now());
    EXPECT_SOUND(d);
  }

  // The hook change names an end: once the connector is gone it fails with its own text.
  ASSERT_TRUE(deleteConnector(d, 2));
  EXPECT_FALSE(tracker.undo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Change Hook undo error");
  // The failed undo left the position at 5, behind the last change. Index 4 is the hook change, so
  // redo now tries that one.
  tracker.position = 4;
  EXPECT_FALSE(tracker.redo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Change Hook redo error");
}

}  // namespace
}  // namespace topo
