// The selection of the diagram mode: codes normalised to what is kept, the 100-code limit, the
// selected flags on the records, and the move set that leaves out elements carried by others.
#include <gtest/gtest.h>

#include <vector>

#include "editing/selection.h"
#include "model/diagram.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"

using irr::core::vector3df;

namespace topo {
namespace {

// One mesh with two hooks on its sides.
class TwoHookCatalog : public MeshCatalog {
 public:
  // The box is one unit along each axis and stands on y = 0. Hook 0 is on the low x side and hook
  // 1 on the high x side, both at half height. Two hooks let an element sit in the middle of a
  // chain.
  TwoHookCatalog() {
    info_.boxMin = vector3df(-0.5f, 0, -0.5f);
    info_.boxMax = vector3df(0.5f, 1, 0.5f);
    info_.hooks = {vector3df(-0.5f, 0.5f, 0), vector3df(0.5f, 0.5f, 0)};
  }
  // The result points into this object, so it is valid only as long as the catalog lives. Any mesh
  // number but 0 gives null.
  const MeshInfo* findMesh(int32_t meshRef) const override { return meshRef == 0 ? &info_ : nullptr; }

 private:
  MeshInfo info_;
};

// GoogleTest makes a new fixture for each test, so every test starts with an empty diagram and
// selection. The catalog is declared first and therefore outlives the diagram, whose elements are
// added with a pointer to it.
class SelectionTest : public ::testing::Test {
 protected:
  int32_t add(float x) {
    return addElement(d, vector3df(x, 0, 0), vector3df(), vector3df(1, 1, 1), Rgb{}, 0, &catalog);
  }
  TwoHookCatalog catalog;
  Diagram d;
  Selection s;
};

TEST_F(SelectionTest, CodesAreNormalisedToWhatTheSelectionKeeps) {
  struct Case {
    uint32_t pick;
    uint32_t kept;
  };
  // A result of 0 means the pick cannot be selected. Parts and hooks fall back to their element
  // and segments to their connector, but a bend handle keeps its own code. For the text, the 1 in
  // bit 16 is dropped and the slot number 4 stays.
  const Case cases[] = {
      {elementPartId(3, PartRotateHandle), elementId(3)},
      {hookMarkerId(3, 1), elementId(3)},
      {elementPartId(3, PartNameLabel), elementId(3)},
      {segmentId(2, 5), connectorId(2)},
      {bendHandleId(2, 5), bendHandleId(2, 5)},
      {TextElementIdBase + (1u << 16) + 4, TextElementIdBase + 4},  // a text's turning handle
      {100, 0},                                                    // the floor
      {0x06000001, 0},                                             // an elevation
  };
  for (const Case& c : cases) EXPECT_EQ(selectionCode(c.pick), c.kept) << std::hex << c.pick;
}

// Of the 101 elements, slot 0 goes in through its hook marker and slots 1 to 99 follow, which
// makes 100. The three refused calls in between must not use up room, or the loop would fail
// before its end.
TEST_F(SelectionTest, AddingSetsFlagsRefusesDuplicatesFreeSlotsAndTheHundredAndFirst) {
  std::vector<int32_t> slots;
  for (int i = 0; i < 101; ++i) slots.push_back(add(static_cast<float>(i)));
  EXPECT_TRUE(addToSelection(d, s, hookMarkerId(slots[0], 1), nullptr));
  EXPECT_TRUE(d.elementSlots[slots[0]]->selected);
  EXPECT_FALSE(addToSelection(d, s, elementId(slots[0]), nullptr));  // the same element again
  EXPECT_FALSE(addToSelection(d, s, elementId(500), nullptr));       // no such slot
  EXPECT_FALSE(addToSelection(d, s, 100, nullptr));                  // the floor
  for (int i = 1; i < 100; ++i) ASSERT_TRUE(addToSelection(d, s, elementId(slots[i]), nullptr));
  EXPECT_FALSE(addToSelection(d, s, elementId(slots[100]), nullptr));
  EXPECT_EQ(s.codes.size(), 100u);
  // A refused code must leave the record untouched, otherwise an element would look selected
  // without being in the list.
  EXPECT_FALSE(d.elementSlots[slots[100]]->selected);
  clearSelection(d, s, nullptr);
  EXPECT_TRUE(s.codes.empty());
  EXPECT_TRUE(s.moveSet.empty());
  for (int32_t slot : slots) EXPECT_FALSE(d.elementSlots[slot]->selected);
}

TEST_F(SelectionTest, PointsAndConnectorsCarryTheirOwnFlags) {
  const int32_t a = add(0);
  // This connector is attached to one element and runs to (3, 0, 3). It has one point, index 0,
  // which the handle checks below rely on.
  const int32_t c = addConnector(d, a, -1, -1, -1, 0, Rgb{}, 0.5f, vector3df(), vector3df(3, 0, 3));
  ASSERT_GE(c, 0);
  EXPECT_TRUE(addToSelection(d, s, bendHandleId(c, 0), nullptr));
  EXPECT_TRUE(d.connectorSlots[c]->points[0].selected);
  EXPECT_FALSE(d.connectorSlots[c]->selected);
  EXPECT_FALSE(addToSelection(d, s, bendHandleId(c, 1), nullptr));  // no second point
  // Selecting the connector is separate from selecting its point: the two have different codes and
  // different flags, so this is no duplicate.
  EXPECT_TRUE(addToSelection(d, s, segmentId(c, 0), nullptr));
  EXPECT_TRUE(d.connectorSlots[c]->selected);
  // The query normalises its code as adding does, so segment 3 answers for the connector that was
  // picked by segment 0.
  EXPECT_TRUE(isSelected(s, segmentId(c, 3)));
  clearSelection(d, s, nullptr);
  EXPECT_FALSE(d.connectorSlots[c]->points[0].selected);
  EXPECT_FALSE(d.connectorSlots[c]->selected);
}

TEST_F(SelectionTest, MoveSetListsOneElementPerBoundTreeAndEveryConnector) {
  const int32_t a = add(0), b = add(2), c = add(4), lone = add(8);
  // The chain is a - b - c, with b using hook 0 towards a and hook 1 towards c. a and c are joined
  // only through b.
  ASSERT_TRUE(bindElements(d, b, 0, a, 1));
  ASSERT_TRUE(bindElements(d, c, 0, b, 1));
  const int32_t k = addConnector(d, a, -1, lone, -1, 0, Rgb{}, 0.5f, vector3df(), vector3df());
  for (int32_t slot : {c, a, lone}) ASSERT_TRUE(addToSelection(d, s, elementId(slot), nullptr));
  ASSERT_TRUE(addToSelection(d, s, connectorId(k), nullptr));
  // b is added last on purpose: until then c and a are both selected while the link between them
  // is not, and c must still stand for the tree.
  ASSERT_TRUE(addToSelection(d, s, elementId(b), nullptr));
  // c came first and carries a and b through the chain; lone and the connector are listed.
  EXPECT_EQ(s.moveSet, (std::vector<uint32_t>{elementId(c), elementId(lone), connectorId(k)}));
}

TEST_F(SelectionTest, PruningDropsObjectsThatWentAway) {
  const int32_t a = add(0), b = add(2);
  const int32_t k = addConnector(d, a, -1, b, -1, 0, Rgb{}, 0.5f, vector3df(), vector3df());
  ASSERT_TRUE(addToSelection(d, s, elementId(a), nullptr));
  ASSERT_TRUE(addToSelection(d, s, connectorId(k), nullptr));
  ASSERT_TRUE(addToSelection(d, s, elementId(b), nullptr));
  ASSERT_TRUE(deleteElement(d, a));  // takes the connector with it
  // Deleting leaves the codes of a and k in the selection, so pruning has to follow it. Both lists
  // must then hold b alone.
  pruneSelection(d, s, nullptr);
  EXPECT_EQ(s.codes, std::vector<uint32_t>{elementId(b)});
  EXPECT_EQ(s.moveSet, std::vector<uint32_t>{elementId(b)});
}

}  // namespace
}  // namespace topo
