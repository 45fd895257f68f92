// Copy and paste: what the clipboard takes, the paste offsets, bindings and connectors among the
// pasted elements, and the all-or-nothing rule.
#include "model/diagram_bindings.h"
#include "model/diagram_clipboard.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/object_ids.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kBlue{0, 0, 200};

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cubes (box y from -1, default scale 1) at x = 0, 4, 8, 12, all 2 high at y = 3.
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(addElement(d, V(float(4 * i), 3, float(i)), V(0, 15, 0), V(1, 2, 1), kBlue, kCube, &meshes), i);
  }
  std::vector<uint32_t> ids(std::initializer_list<int32_t> slots) {
    std::vector<uint32_t> out;
    for (int32_t s : slots) out.push_back(elementId(s));
    return out;
  }
  TestCatalog meshes;
  Diagram d;
};

TEST_F(Clipboard, CopyTakesOnlyConnectorsBetweenCopiedElements) {
  ASSERT_EQ(addConnector(d, 0, 0, 1, 1, ShapeArrow, Rgb{1, 2, 3}, 0.2f, V(), V()), 0);  // inside
  ASSERT_EQ(addConnector(d, 1, -1, 2, -1, ShapeLine, kBlue, 0.05f, V(), V()), 1);       // leaves the selection
  ASSERT_EQ(addConnector(d, 0, -1, -1, 0, ShapeLine, kBlue, 0.05f, V(), V(1, 0, 1)), 2); // free end
  ASSERT_NE(insertPoint(d, 0, 0, V(2, 5, 0)), -1);
  ASSERT_TRUE(copy(d, ids({0, 1})));
  ASSERT_EQ(d.clipboardElements.size(), 2u);
  ASSERT_EQ(d.clipboardConnectors.size(), 1u);
  const Connector& k = *d.clipboardConnectors[0];
  EXPECT_EQ(k.end1, d.clipboardElements[0].get());
  EXPECT_EQ(k.end2, d.clipboardElements[1].get());
  EXPECT_EQ(k.hook1, 0);
  EXPECT_EQ(k.hook2, 1);
  EXPECT_EQ(k.shape, ShapeArrow);
  EXPECT_EQ(k.color[2], 3);
  EXPECT_EQ(k.pointCount, 1);
  expectNear(k.points[0].position, V(2, 5, 0));
  // The copies keep their sources' identifiers and data.
  EXPECT_EQ(d.clipboardElements[1]->sceneId, elementId(1));
  EXPECT_EQ(d.clipboardElements[0]->dataValues.size(), 2u);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Clipboard, CopyIgnoresOtherTypesAndDuplicatesAndFailsOnBadSlots) {
  std::vector<uint32_t> list = ids({2, 2});
  list.push_back(connectorId(0));
  list.push_back(0x10000001u);
  ASSERT_TRUE(copy(d, list));
  EXPECT_EQ(d.clipboardElements.size(), 1u);
  // A free slot or one out of range fails and leaves the clipboard empty.
  EXPECT_FALSE(copy(d, ids({0, 4})));
  EXPECT_TRUE(d.clipboardElements.empty());
  ASSERT_TRUE(copy(d, ids({0})));
  ASSERT_TRUE(deleteElement(d, 3));
  EXPECT_FALSE(copy(d, ids({3})));
  EXPECT_TRUE(d.clipboardElements.empty());
}

TEST_F(Clipboard, PasteCentresOnThePointAndPutsTheLowestBottomAtItsHeight) {
  ASSERT_TRUE(setElementName(d, 0, "a"));
  ASSERT_TRUE(setText3d(d, 0, "text", V(), V(), nullptr));
  ASSERT_TRUE(moveElementTo(d, 1, V(4, 7, 1)));
  ASSERT_TRUE(copy(d, ids({0, 1})));
  // Means: cx = 2, cz = 0.5; bottoms 3 - 2 = 1 and 7 - 2 = 5, lowest 1.
  PasteResult result;
  ASSERT_TRUE(paste(d, 100, 0, 50, &meshes, nullptr, &result));
  ASSERT_EQ(result.elements, (std::vector<int32_t>{4, 5}));
  expectNear(elementPosition(d, 4), V(98, 2, 49.5f));
  expectNear(elementPosition(d, 5), V(102, 6, 50.5f));
  expectNear(elementRotation(d, 5), V(0, 15, 0));
  expectNear(elementScale(d, 5), V(1, 2, 1));
  EXPECT_EQ(elementColor(d, 5).b, 200);
  // Names and 3D text do not travel; data values do.
  EXPECT_EQ(elementName(d, 4), "");
  EXPECT_FALSE(d.elementSlots[4]->text3d.has_value());
  EXPECT_EQ(d.elementSlots[4]->dataValues.size(), 2u);
  // Pasting again makes a second set; the clipboard stays.
  ASSERT_TRUE(paste(d, 0, 10, 0, &meshes, nullptr, &result));
  ASSERT_EQ(result.elements.size(), 2u);
  EXPECT_FLOAT_EQ(elementPosition(d, result.elements[0]).Y, 12.0f);  // bottom 1 lands on 10
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Clipboard, PastedDataValuesAreTheCopiedOnesNotTheMeshDefaults) {
  d.elementSlots[2]->dataValues.fields[0].intValue = 40;
  d.elementSlots[2]->remoteAccess.entries.clear();
  ASSERT_TRUE(copy(d, ids({2})));
  d.elementSlots[2]->dataValues.fields[0].intValue = 1;  // later edits do not reach the clipboard
  PasteResult result;
  ASSERT_TRUE(paste(d, 0, 0, 0, &meshes, nullptr, &result));
  const Element& e = *d.elementSlots[static_cast<size_t>(result.elements[0])];
  EXPECT_EQ(e.dataValues.fields[0].intValue, 40);
  EXPECT_TRUE(e.remoteAccess.empty());
}

TEST_F(Clipboard, BindingsAndConnectorsAreRecreatedAmongThePastedElements) {
  ASSERT_TRUE(bindElements(d, 1, 1, 0, 0));
  ASSERT_TRUE(bindElements(d, 2, 1, 1, 0));
  ASSERT_TRUE(bindElements(d, 3, 1, 2, 0));  // 3 hangs on 2 but is not copied
  ASSERT_EQ(addConnector(d, 0, -1, 2, 1, ShapeLine, kBlue, 0.05f, V(), V()), 0);
  ASSERT_NE(insertPoint(d, 0, 0, V(1, 6, 1)), -1);
  ASSERT_TRUE(copy(d, ids({2, 0, 1})));
  EXPECT_EQ(d.clipboardConnectors.size(), 1u);
  const V before0 = elementPosition(d, 0);
  const V before1 = elementPosition(d, 1);
  PasteResult result;
  RecordingScene scene;
  ASSERT_TRUE(paste(d, 20, 0, 20, &meshes, &scene, &result));
  ASSERT_EQ(result.elements.size(), 3u);
  ASSERT_EQ(result.bindings.size(), 2u);
  ASSERT_EQ(result.connectors.size(), 1u);
  const int32_t p2 = result.elements[0], p0 = result.elements[1], p1 = result.elements[2];
  // Relative placement survives the paste exactly.
  expectNear(elementPosition(d, p1) - elementPosition(d, p0), before1 - before0);
  EXPECT_NE(findBinding(*d.elementSlots[p1], d.elementSlots[p0]), nullptr);
  EXPECT_NE(findBinding(*d.elementSlots[p2], d.elementSlots[p1]), nullptr);
  EXPECT_EQ(d.elementSlots[p2]->bindingCount(), 1);  // not to the uncopied element
  const Connector& k = *d.connectorSlots[static_cast<size_t>(result.connectors[0])];
  EXPECT_EQ(k.end1, d.elementSlots[p0]);
  EXPECT_EQ(k.end2, d.elementSlots[p2]);
  EXPECT_EQ(k.hook2, 1);
  ASSERT_EQ(k.pointCount, 1);
  const V offset = elementPosition(d, p0) - before0;
  expectNear(k.points[0].position, V(1, 6, 1) + offset);
  EXPECT_EQ(scene.count("placed:" + std::to_string(p0)), 1);
  EXPECT_EQ(scene.count("cbuilt:" + std::to_string(result.connectors[0])), 1);
  // Moving a pasted element moves its pasted partners, not the originals.
  ASSERT_TRUE(moveElementTo(d, p0, elementPosition(d, p0) + V(0, 0, 5)));
  expectNear(elementPosition(d, 0), before0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Clipboard, EmptyClipboardOrFullSlotsPasteNothing) {
  EXPECT_FALSE(paste(d, 0, 0, 0, &meshes));
  ASSERT_TRUE(copy(d, ids({0, 1})));
  clearClipboard(d);
  EXPECT_FALSE(paste(d, 0, 0, 0, &meshes));

  // With one slot left in a full array, a two-element paste adds nothing at all.
  ASSERT_TRUE(copy(d, ids({0, 1})));
  while (d.elementSlotCount() < MaxSlots || findFreeElementSlot(d) != MaxSlots - 1)
    ASSERT_GE(addElement(d, V(), V(), V(1, 1, 1), kBlue, kMissing, nullptr), 0);
  ASSERT_EQ(findFreeElementSlot(d), MaxSlots - 1);
  PasteResult result;
  EXPECT_FALSE(paste(d, 0, 0, 0, &meshes, nullptr, &result));
  EXPECT_TRUE(result.elements.empty());
  EXPECT_EQ(d.elementSlots[MaxSlots - 1]->used, 0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(Clipboard, ClearingTheClipboardFreesItsRecords) {
  ASSERT_EQ(addConnector(d, 0, -1, 1, -1, ShapeLine, kBlue, 0.05f, V(), V()), 0);
  ASSERT_TRUE(copy(d, ids({0, 1})));
  clearClipboard(d);
  EXPECT_TRUE(d.clipboardElements.empty());
  EXPECT_TRUE(d.clipboardConnectors.empty());
  // The diagram itself is untouched.
  EXPECT_EQ(d.connectorSlots[0]->live, 1);
  EXPECT_DIAGRAM_SOUND(d);
}

}  // namespace
}  // namespace topo
