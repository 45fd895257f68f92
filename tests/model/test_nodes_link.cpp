// Linking by the 25-row table: every row applied to a small diagram, the merges with their point
// order and the 16-point cut, and the refusals that must leave the records as they were.
#include <gtest/gtest.h>

#include <vector>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/link.h"
#include "model/object_ids.h"
#include "tests/model/diagram_fixture.h"

namespace topo::testing {
namespace {

const Rgb kBlue{0, 0, 200};
const V kP1(5, 0, 5);
const V kP2(6, 0, 6);
// The values are the slots themselves: the elements are added in this order, and the constructor
// checks that each one lands in the slot of its number.
enum Slot { A = 0, C = 1, X = 2, Y = 3 };
// Start and End mean the bend point at a connector's free end; Other is a pick on the floor.
enum Pick { Hook, Body, Start, End, Other };

// Elements A, C, X, Y (four hooks each). The first pick's connector H ends on X, the second
// pick's M on Y; each has its one free end as the pick wants it.
struct LinkDiagram {
  Diagram d;
  TestCatalog meshes;
  int32_t h = -1;
  int32_t m = -1;

  // An attached end has no point of its own, so each connector made here has exactly one point, at
  // its free end. For Start, end1 is free and end2 attached; for End it is the other way round.
  // Any other pick leaves h or m at -1.
  LinkDiagram(Pick first, Pick second) {
    const V at[4] = {V(0, 0, 0), V(10, 0, 0), V(0, 0, 10), V(10, 0, 10)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(addElement(d, at[i], V(), V(1, 1, 1), kBlue, kBox, &meshes), i);
    if (first == Start) h = addConnector(d, -1, -1, X, -1, 0, kBlue, 0.1f, V(1, 0, 1), V());
    if (first == End) h = addConnector(d, X, -1, -1, -1, 0, kBlue, 0.1f, V(), V(2, 0, 2));
    if (second == Start) m = addConnector(d, -1, -1, Y, -1, 0, kBlue, 0.1f, V(3, 0, 3), V());
    if (second == End) m = addConnector(d, Y, -1, -1, -1, 0, kBlue, 0.1f, V(), V(4, 0, 4));
  }

  // The first pick uses A with hook 1 or connector h, the second C with hook 2 or connector m, so
  // that swapped picks show up in the expected ends and hooks.
  int64_t pick(Pick p, bool first) {
    const int32_t element = first ? A : C;
    const int32_t connector = first ? h : m;
    switch (p) {
      case Hook: return hookMarkerId(element, first ? 1 : 2);
      case Body: return elementId(element);
      case Start: return bendHandleId(connector, 0);
      // With a single point this is index 0, the same identifier that Start gives. What tells the
      // two roles apart is which end of the connector is attached.
      case End: return bendHandleId(connector, liveConnector(d, connector)->pointCount - 1);
      default: return 100;  // the floor
    }
  }

  // Counts by the live flag, because a slot can stay in the list after its connector is gone.
  int32_t liveCount() const {
    int32_t n = 0;
    for (const auto& c : d.connectorSlots) n += c->live;
    return n;
  }
};

// One row of the table: the two picks and the connector expected afterwards, with its points
// listed from end1 to end2.
struct Row {
  int32_t code;
  Pick first, second;
  int32_t end1, hook1, end2, hook2;  // of the connector made or changed; -1: free
  std::vector<V> points;
  int32_t liveChange;  // +1 made, 0 changed, -1 merged
  bool onFirst;        // the changed connector is the first pick's (else the second's, or new)
};

class LinkTable : public ::testing::TestWithParam<Row> {};

TEST_P(LinkTable, RowChangesTheRecordsAsTabled) {
  const Row& r = GetParam();
  LinkDiagram f(r.first, r.second);
  const int32_t before = f.liveCount();
  // Checks first that the picks are read as the roles the row means, before anything changes. The
  // second pick's role is the first argument. In the order of the Pick enum, the code is 5 *
  // second + first + 1: Start then End gives 5 * 3 + 2 + 1 = 18.
  ASSERT_EQ(linkTableCode(readLinkPick(f.d, f.pick(r.second, false)).role,
                          readLinkPick(f.d, f.pick(r.first, true)).role),
            r.code);
  // kP1 and kP2 are where the picks hit; they become points only in rows where that pick is Other.
  // Shape, colour and width are checked only for a connector that is made.
  const LinkOutcome out = link(f.d, f.pick(r.first, true), kP1, f.pick(r.second, false), kP2, ShapeArrow,
                               Rgb{1, 2, 3}, 0.2f);
  EXPECT_EQ(out.code, r.code);
  ASSERT_GE(out.slot, 0);
  EXPECT_EQ(f.liveCount(), before + r.liveChange);
  if (r.liveChange == 0 || r.liveChange == -1) {
    EXPECT_EQ(out.slot, r.onFirst ? f.h : f.m);
  }
  const Connector* c = liveConnector(f.d, out.slot);
  ASSERT_NE(c, nullptr);
  // Ends are held as element pointers, so they are turned back into slots. A hook is compared only
  // when its end is attached; an attached end may still have hook -1, which is what a pick on the
  // body gives.
  EXPECT_EQ(c->end1 ? slotOf(f.d, c->end1) : -1, r.end1);
  EXPECT_EQ(c->end1 ? c->hook1 : -1, r.hook1);
  EXPECT_EQ(c->end2 ? slotOf(f.d, c->end2) : -1, r.end2);
  EXPECT_EQ(c->end2 ? c->hook2 : -1, r.hook2);
  ASSERT_EQ(c->pointCount, static_cast<int32_t>(r.points.size()));
  for (size_t i = 0; i < r.points.size(); ++i) expectNear(c->points[i].position, r.points[i]);
  if (r.liveChange == 1) {
    EXPECT_EQ(c->shape, ShapeArrow);
    EXPECT_EQ(c->color[2], 3);
    EXPECT_FLOAT_EQ(c->width, 0.2f);
  }
  // A merge keeps the first pick's connector and removes the second's. Each brought one point, so
  // both counts are 1.
  if (r.liveChange == -1) {
    EXPECT_EQ(liveConnector(f.d, f.m), nullptr);
    EXPECT_EQ(out.firstPointCount, 1);
    EXPECT_EQ(out.secondPointCount, 1);
  }
  EXPECT_DIAGRAM_SOUND(f.d);
}

// The free end points that LinkDiagram gives h (s1, e1) and m (s2, e2); the two places must stay
// equal.
const V s1(1, 0, 1), e1(2, 0, 2), s2(3, 0, 3), e2(4, 0, 4);

// The point order shows how lines are joined. In row 13 both free ends are starts, so the second
// line is turned round: Y, s2, s1, X. In row 14 the first line ends where the second starts, and
// nothing turns: X, e1, s2, Y. Attaching an element to a free end keeps the old end point as a
// bend point, as s1 in row 3.
INSTANTIATE_TEST_SUITE_P(
    AllRows, LinkTable,
    ::testing::Values(
        Row{1, Hook, Hook, A, 1, C, 2, {}, 1, false}, Row{2, Body, Hook, A, -1, C, 2, {}, 1, false},
        Row{3, Start, Hook, C, 2, X, -1, {s1}, 0, true}, Row{4, End, Hook, X, -1, C, 2, {e1}, 0, true},
        Row{5, Other, Hook, -1, -1, C, 2, {kP1}, 1, false}, Row{6, Hook, Body, A, 1, C, -1, {}, 1, false},
        Row{7, Body, Body, A, -1, C, -1, {}, 1, false}, Row{8, Start, Body, C, -1, X, -1, {s1}, 0, true},
        Row{9, End, Body, X, -1, C, -1, {e1}, 0, true}, Row{10, Other, Body, -1, -1, C, -1, {kP1}, 1, false},
        Row{11, Hook, Start, A, 1, Y, -1, {s2}, 0, false}, Row{12, Body, Start, A, -1, Y, -1, {s2}, 0, false},
        Row{13, Start, Start, Y, -1, X, -1, {s2, s1}, -1, true}, Row{14, End, Start, X, -1, Y, -1, {e1, s2}, -1, true},
        Row{15, Other, Start, -1, -1, Y, -1, {kP1, s2}, 0, false}, Row{16, Hook, End, Y, -1, A, 1, {e2}, 0, false},
        Row{17, Body, End, Y, -1, A, -1, {e2}, 0, false}, Row{18, Start, End, Y, -1, X, -1, {e2, s1}, -1, true},
        Row{19, End, End, X, -1, Y, -1, {e1, e2}, -1, true}, Row{20, Other, End, Y, -1, -1, -1, {e2, kP1}, 0, false},
        Row{21, Hook, Other, A, 1, -1, -1, {kP2}, 1, false}, Row{22, Body, Other, A, -1, -1, -1, {kP2}, 1, false},
        Row{23, Start, Other, -1, -1, X, -1, {kP2, s1}, 0, true}, Row{24, End, Other, X, -1, -1, -1, {e1, kP2}, 0, true},
        Row{25, Other, Other, -1, -1, -1, -1, {kP1, kP2}, 1, false}),
    [](const ::testing::TestParamInfo<Row>& info) { return "Code" + std::to_string(info.param.code); });

// Builds a connector with a free start made of `count` points running along x from `x0`, ending
// on element `end`.
int32_t freeStartConnector(Diagram& d, int32_t end, float x0, int32_t count) {
  // The connector starts with the one point at its free start. Each further point goes in at index
  // i, after those already there, so x0 = 100 with a count of 10 gives x from 100 to 109, the last
  // one nearest to the attached element.
  const int32_t slot = addConnector(d, -1, -1, end, -1, 0, kBlue, 0.1f, V(x0, 0, 0), V());
  for (int32_t i = 1; i < count; ++i) EXPECT_NE(insertPoint(d, slot, i, V(x0 + float(i), 0, 0)), -1);
  return slot;
}

TEST(Link, MergeOfTwoTenPointConnectorsKeepsSixteenPointsInLineOrder) {
  LinkDiagram f(Other, Other);
  const int32_t h = freeStartConnector(f.d, X, 100, 10);
  const int32_t m = freeStartConnector(f.d, Y, 200, 10);
  const LinkOutcome out = link(f.d, bendHandleId(h, 0), V(), bendHandleId(m, 0), V(), 0, kBlue, 0.1f);
  EXPECT_EQ(out.code, 13);
  EXPECT_EQ(out.slot, h);
  // The counts are those before the cut: 10 + 10 = 20 points, of which 16 stay. The four lost are
  // H's last, 106 to 109, next to X.
  EXPECT_EQ(out.firstPointCount, 10);
  EXPECT_EQ(out.secondPointCount, 10);
  const Connector* c = liveConnector(f.d, h);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->pointCount, 16);
  // M reversed (209 .. 200) leads from Y to the joint, then H's first six points.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(c->points[i].position.X, 209.0f - float(i));
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(c->points[10 + i].position.X, 100.0f + float(i));
  // Turning M round puts its element Y at end1, while H keeps X at end2.
  EXPECT_EQ(c->end1, usedElement(f.d, Y));
  EXPECT_EQ(c->end2, usedElement(f.d, X));
  EXPECT_EQ(liveConnector(f.d, m), nullptr);
  EXPECT_DIAGRAM_SOUND(f.d);
}

// Refusals: the table names a row, but nothing may change.
struct Refusal {
  const char* what;
  int32_t code;
};

TEST(Link, RefusedLinksChangeNothing) {
  {
    SCOPED_TRACE("a connector merged with itself (both ends free)");
    LinkDiagram f(Other, Other);
    const int32_t c = addConnector(f.d, -1, -1, -1, -1, 0, kBlue, 0.1f, V(1, 0, 0), V(2, 0, 0));
    // Point 1 is the free end and point 0 the free start of the same connector, so the roles give
    // code 14. A refusal still reports the code of its row; the slot of -1 is what tells that
    // nothing was done.
    const LinkOutcome out = link(f.d, bendHandleId(c, 1), V(), bendHandleId(c, 0), V(), 0, kBlue, 0.1f);
    EXPECT_EQ(out.code, 14);
    EXPECT_EQ(out.slot, -1);
    EXPECT_EQ(liveConnector(f.d, c)->pointCount, 2);
    EXPECT_DIAGRAM_SOUND(f.d);
  }
  {
    SCOPED_TRACE("a merge that would join an element to itself");
    LinkDiagram f(Other, Other);
    const int32_t h = addConnector(f.d, -1, -1, X, -1, 0, kBlue, 0.1f, V(1, 0, 0), V());
    // Both connectors end on X, so the merged one would have X at both ends. The differing hooks,
    // -1 and 0, do not make it acceptable.
    const int32_t m = addConnector(f.d, -1, -1, X, 0, 0, kBlue, 0.1f, V(2, 0, 0), V());
    const LinkOutcome out = link(f.d, bendHandleId(h, 0), V(), bendHandleId(m, 0), V(), 0, kBlue, 0.1f);
    EXPECT_EQ(out.code, 13);
    EXPECT_EQ(out.slot, -1);
    EXPECT_NE(liveConnector(f.d, m), nullptr);
    EXPECT_EQ(liveConnector(f.d, h)->pointCount, 1);
    EXPECT_DIAGRAM_SOUND(f.d);
  }
  {
    SCOPED_TRACE("a point added to a connector that has 16");
    LinkDiagram f(Other, Other);
    const int32_t h = freeStartConnector(f.d, X, 0, 16);
    // The floor pick would add kP1 before the free start as a 17th point. Unlike a merge, which
    // cuts to 16, this is refused.
    const LinkOutcome out = link(f.d, 100, kP1, bendHandleId(h, 0), kP2, 0, kBlue, 0.1f);
    EXPECT_EQ(out.code, 15);
    EXPECT_EQ(out.slot, -1);
    EXPECT_EQ(liveConnector(f.d, h)->pointCount, 16);
  }
  {
    SCOPED_TRACE("the second element is the one already at the other end");
    LinkDiagram f(Start, Other);
    // Connector h already has X at end2, so X cannot also be taken at its free start; end1 has to
    // stay null.
    const LinkOutcome out = link(f.d, bendHandleId(f.h, 0), V(), elementId(X), V(), 0, kBlue, 0.1f);
    EXPECT_EQ(out.code, 8);
    EXPECT_EQ(out.slot, -1);
    EXPECT_EQ(liveConnector(f.d, f.h)->end1, nullptr);
    EXPECT_DIAGRAM_SOUND(f.d);
  }
  {
    SCOPED_TRACE("a body linked to itself");
    LinkDiagram f(Other, Other);
    // A body and a hook of the same element are different picks but the same element, so no
    // connector is made.
    const LinkOutcome out = link(f.d, elementId(A), V(), hookMarkerId(A, 0), V(), 0, kBlue, 0.1f);
    EXPECT_EQ(out.code, 2);
    EXPECT_EQ(out.slot, -1);
    EXPECT_EQ(f.liveCount(), 0);
  }
  {
    SCOPED_TRACE("a slot asked for that is live");
    LinkDiagram f(Start, Other);
    // The last argument asks for the slot the new connector should take. That slot holds h, which
    // must not be overwritten, so the live count stays at 1.
    const LinkOutcome out = link(f.d, elementId(A), V(), elementId(C), V(), 0, kBlue, 0.1f, nullptr, f.h);
    EXPECT_EQ(out.code, 7);
    EXPECT_EQ(out.slot, -1);
    EXPECT_EQ(f.liveCount(), 1);
  }
}

TEST(Link, PicksThatAreNoEndCountAsAnythingElse) {
  LinkDiagram f(Start, Other);
  // Now h has points 0 and 1 with end2 attached to X, so only point 0 is a free end. Point 1 is
  // the last one, yet it counts as Other because the line goes on from it to the element.
  ASSERT_EQ(insertPoint(f.d, f.h, 1, V(7, 0, 7)), static_cast<int32_t>(bendHandleId(f.h, 1)));
  const struct {
    const char* what;
    int64_t pick;
    LinkRole role;
  } cases[] = {
      {"an inner bend point", bendHandleId(f.h, 1), LinkRole::Other},
      {"the last point while end2 is attached", bendHandleId(f.h, 1), LinkRole::Other},
      {"a point index past the count", bendHandleId(f.h, 5), LinkRole::Other},
      {"the free start", bendHandleId(f.h, 0), LinkRole::StartHandle},
      {"a segment", segmentId(f.h, 0), LinkRole::Other},
      {"a hook past the hook count", hookMarkerId(A, 9), LinkRole::Body},
      {"a handle of an element", elementPartId(A, PartRotateHandle), LinkRole::Body},
      {"a free element slot", elementId(40), LinkRole::Other},
      {"the floor", 100, LinkRole::Other},
      {"nothing", -1, LinkRole::Other},
      {"an elevation", ElevationIdBase, LinkRole::Other},
  };
  for (const auto& k : cases) EXPECT_EQ(readLinkPick(f.d, k.pick).role, k.role) << k.what;
  // Hook 3 is the last of the four and is kept, whereas the hook 9 above falls back to the body.
  EXPECT_EQ(readLinkPick(f.d, hookMarkerId(A, 3)).hook, 3);
}

// Connectors are made when neither pick is a connector's free end, and merged when both are. The
// 12 codes in neither list change the one connector picked.
TEST(Link, CodesThatMakeConnectorsAndMerges) {
  std::vector<int32_t> makes, merges;
  for (int32_t code = 1; code <= 25; ++code) {
    if (linkMakesConnector(code)) makes.push_back(code);
    if (linkMerges(code)) merges.push_back(code);
  }
  EXPECT_EQ(makes, (std::vector<int32_t>{1, 2, 5, 6, 7, 10, 21, 22, 25}));
  EXPECT_EQ(merges, (std::vector<int32_t>{13, 14, 18, 19}));
}

}  // namespace
}  // namespace topo::testing
