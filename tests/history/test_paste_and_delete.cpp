// The compound changes of the diagram mode: a paste recorded as one group, and a deletion of a
// selection holding one change per deleted element, connector and bend point.
#include "model/diagram_bindings.h"
#include "model/diagram_clipboard.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "tests/history/history_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

class Compound : public HistoryTest {
 protected:
  // Three boxes: B (1) bound to A (0), a connector with a bend point between A and C (2).
  void SetUp() override {
    ASSERT_EQ(addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
    ASSERT_EQ(addElement(d, V(5, 0, 0), V(0, 30, 0), V(1, 2, 1), Rgb{1, 2, 3}, kBox, &meshes), 1);
    ASSERT_EQ(addElement(d, V(10, 0, 4), V(), V(1, 1, 1), kGrey, kTall, &meshes), 2);
    ASSERT_TRUE(bindElements(d, 1, 1, 0, 0));
    ASSERT_EQ(addConnector(d, 0, 3, 2, 1, ShapeArrow, kGrey, 0.2f, V(), V()), 0);
    ASSERT_NE(insertPoint(d, 0, 0, V(4, 3, 2)), -1);
    ASSERT_TRUE(setIntegerValue(*elementDataValues(d, 0), 0, "7"));
  }
};

TEST_F(Compound, APasteOfThreeElementsAndAConnectorIsOneStep) {
  ASSERT_TRUE(copy(d, {elementId(0), elementId(1), elementId(2)}));
  const DiagramSnapshot before = now();
  PasteResult result;
  ASSERT_TRUE(paste(d, 30, 0, 30, &meshes, nullptr, &result));
  ASSERT_EQ(result.elements, (std::vector<int32_t>{3, 4, 5}));
  ASSERT_EQ(result.connectors.size(), 1u);
  auto group = capturePaste(d, result, &meshes);
  ASSERT_TRUE(record(ChangeGroup, std::move(group)));
  const DiagramSnapshot after = now();
  EXPECT_EQ(elementDataValues(d, 3)->fields[0].intValue, 7);

  ASSERT_TRUE(tracker.undo(d, &meshes)) << tracker.message;
  EXPECT_SAME_RECORDS(before, now());
  EXPECT_FALSE(d.elementSlots[3]->used);
  EXPECT_FALSE(d.connectorSlots[result.connectors[0]]->live);
  ASSERT_TRUE(tracker.redo(d, &meshes)) << tracker.message;
  EXPECT_SAME_RECORDS(after, now());
  EXPECT_TRUE(d.elementSlots[5]->used);
  EXPECT_EQ(elementDataValues(d, 3)->fields[0].intValue, 7);
  roundTrip(before, after);
}

TEST_F(Compound, DeletingASelectionIsTakenBackAtOnce) {
  ASSERT_EQ(addConnector(d, 1, -1, -1, -1, ShapeLine, kGrey, 0.1f, V(), V(1, 1, 9)), 1);
  ASSERT_NE(insertPoint(d, 1, 0, V(3, 2, 9)), -1);
  ASSERT_EQ(addConnector(d, -1, -1, -1, -1, ShapeLine, kGrey, 0.1f, V(20, 0, 0), V(24, 0, 0)), 2);
  ASSERT_NE(insertPoint(d, 2, 1, V(22, 1, 0)), -1);
  const DiagramSnapshot before = now();

  // The selection: element A (takes connector 0 with it), element C, the free connector 2 and
  // the bend point of connector 1, in that order.
  auto group = std::make_unique<GroupPayload>();
  ASSERT_TRUE(addToGroup(*group, ChangeElementDeleted, captureElementDeleted(d, 0)));
  ASSERT_TRUE(deleteElement(d, 0));
  ASSERT_TRUE(addToGroup(*group, ChangeElementDeleted, captureElementDeleted(d, 2)));
  ASSERT_TRUE(deleteElement(d, 2));
  ASSERT_TRUE(addToGroup(*group, ChangeConnectorDeleted, captureConnectorDeleted(d, 2)));
  ASSERT_TRUE(deleteConnector(d, 2));
  auto point = std::make_unique<BendPointPayload>(1);
  point->index = 0;
  point->position = d.connectorSlots[1]->points[0].position;
  ASSERT_TRUE(deletePoint(d, 1, 0));
  ASSERT_TRUE(addToGroup(*group, ChangePointDeleted, std::move(point)));
  ASSERT_TRUE(record(ChangeGroup, std::move(group)));
  EXPECT_EQ(tracker.changeCount(), 1);
  roundTrip(before, now());
}

}  // namespace
}  // namespace topo
