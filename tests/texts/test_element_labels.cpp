// An element's name label and its own 3D text are text nodes in the element's frame: they turn
// with it, the 3D text keeps its size when the element is scaled, and a rebuild never leaves two.
#include <gtest/gtest.h>

#include "model/diagram_elements.h"
#include "model/object_ids.h"
#include "tests/model/test_nodes_fixture.h"
#include "texts/text_node.h"

namespace topo::testing {
namespace {

const Rgb kGrey{90, 90, 90};

// A point of a node's frame in world coordinates, as the next frame places it.
V worldPoint(irr::scene::ISceneNode* node, const V& local) {
  // Parents first: walk the chain from the root down.
  std::vector<irr::scene::ISceneNode*> chain;
  for (irr::scene::ISceneNode* n = node; n; n = n->getParent()) chain.insert(chain.begin(), n);
  for (irr::scene::ISceneNode* n : chain) n->updateAbsolutePosition();
  V p = local;
  node->getAbsoluteTransformation().transformVect(p);
  return p;
}

class ElementLabelTest : public NodesTest {
 protected:
  C3DText* label(int32_t slot, uint32_t part) { return dynamic_cast<C3DText*>(nodes->findNode(elementPartId(slot, part))); }
};

TEST_F(ElementLabelTest, TheNameIsATextNodeThatTurnsWithItsElement) {
  const int32_t e = addElement(d, V(5, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes, nodes.get());
  ASSERT_TRUE(setElementName(d, e, "core", nodes.get()));
  C3DText* name = label(e, PartNameLabel);
  ASSERT_NE(name, nullptr) << "the label is the program's text node, not a billboard";
  EXPECT_EQ(name->getText(), L"core");
  EXPECT_EQ(name->getParent(), nodes->findNode(elementId(e)));
  EXPECT_EQ(name->getSize(), irr::core::dimension2df(0.1f, 0.2f));
  // The reading direction (the node's +X) follows the element's turn about Y.
  expectNear(worldPoint(name, V(1, 0, 0)) - worldPoint(name, V(0, 0, 0)), V(1, 0, 0));
  ASSERT_TRUE(setElementRotation(d, e, V(0, 90, 0), nodes.get()));
  expectNear(worldPoint(name, V(1, 0, 0)) - worldPoint(name, V(0, 0, 0)), V(0, 0, -1));
  // Renaming replaces the node: still one, with the new text.
  ASSERT_TRUE(setElementName(d, e, "edge", nodes.get()));
  EXPECT_EQ(countWithId(elementPartId(e, PartNameLabel)), 1);
  EXPECT_EQ(label(e, PartNameLabel)->getText(), L"edge");
}

TEST_F(ElementLabelTest, ThreeDTextSitsAtItsOffsetAndKeepsItsSizeWhenTheElementIsScaled) {
  const int32_t e = addElement(d, V(0, 0, 0), V(), V(2, 4, 5), kGrey, kBox, &meshes, nodes.get());
  ASSERT_TRUE(setText3d(d, e, "rack\nrow 2", V(1, 2, 0), V(0, 0, 0), nodes.get()));
  C3DText* text = label(e, PartText3d);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getText(), L"rack\nrow 2");
  // The offset is in world units: divided by the scale the element's node applies.
  expectNear(text->getPosition(), V(0.5f, 0.5f, 0));
  expectNear(worldScale(text), V(1, 1, 1));
  expectNear(worldPoint(text, V(0, 0, 0)), V(1, 2, 0));
  // Turned text: the inverse scale is turned into the text's frame, here by -90 about Y.
  ASSERT_TRUE(setText3d(d, e, "t", V(0, 0, 0), V(0, 90, 0), nodes.get()));
  text = label(e, PartText3d);
  ASSERT_NE(text, nullptr);
  V inverse(0.5f, 0.25f, 0.2f);
  inverse.rotateXZBy(-90.0f);
  expectNear(text->getScale(), inverse);
  EXPECT_EQ(text->getRotation(), V(0, 90, 0));
  // Removing the text removes its node; the name label is untouched by it.
  ASSERT_TRUE(setElementName(d, e, "n", nodes.get()));
  ASSERT_TRUE(setText3d(d, e, nullptr, V(), V(), nodes.get()));
  EXPECT_EQ(nodes->findNode(elementPartId(e, PartText3d)), nullptr);
  EXPECT_EQ(countWithId(elementPartId(e, PartNameLabel)), 1);
  // A name change with a 3D text present leaves exactly one of each.
  ASSERT_TRUE(setText3d(d, e, "x", V(), V(), nodes.get()));
  ASSERT_TRUE(setElementName(d, e, "m", nodes.get()));
  EXPECT_EQ(countWithId(elementPartId(e, PartText3d)), 1);
  EXPECT_EQ(countWithId(elementPartId(e, PartNameLabel)), 1);
}

// Rescaling an element re-places its name label and its 3D text exactly as building the element
// afresh at the new scale would: same positions, same scales, one node of each.
TEST_F(ElementLabelTest, RescaledElementPlacesItsLabelsAsAFreshlyBuiltOne) {
  struct Case {
    const char* what;
    int32_t namePosition;
    V text3dRotation;
    V from, to;
  };
  const Case cases[] = {
      {"name above, text not turned", 0, V(0, 0, 0), V(1, 1, 1), V(2, 4, 5)},
      {"name to the left, text turned about Y", 1, V(0, 90, 0), V(2, 4, 5), V(0.5f, 1, 3)},
      {"name in front, text turned about two axes", 3, V(30, 45, 0), V(1, 1, 1), V(3, 0.25f, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t rescaled = addElement(d, V(0, 0, 0), V(), c.from, kGrey, kBox, &meshes, nodes.get());
    const int32_t fresh = addElement(d, V(0, 0, 0), V(), c.to, kGrey, kBox, &meshes, nodes.get());
    for (int32_t slot : {rescaled, fresh}) {
      ASSERT_TRUE(setNamePosition(d, slot, c.namePosition, nodes.get()));
      ASSERT_TRUE(setElementName(d, slot, "core", nodes.get()));
      ASSERT_TRUE(setText3d(d, slot, "rack", V(1, 2, 0.5f), c.text3dRotation, nodes.get()));
    }
    ASSERT_TRUE(setElementScale(d, rescaled, c.to, nodes.get()));
    for (uint32_t part : {PartNameLabel, PartText3d}) {
      SCOPED_TRACE(part == PartNameLabel ? "name label" : "3D text");
      C3DText* moved = label(rescaled, part);
      C3DText* built = label(fresh, part);
      ASSERT_NE(moved, nullptr);
      ASSERT_NE(built, nullptr);
      EXPECT_EQ(countWithId(elementPartId(rescaled, part)), 1);
      expectNear(moved->getPosition(), built->getPosition());
      expectNear(moved->getScale(), built->getScale());
      expectNear(moved->getRotation(), built->getRotation());
      expectNear(worldScale(moved), worldScale(built));
    }
    // The 3D text keeps its world size and its world offset from the element.
    C3DText* text = label(rescaled, PartText3d);
    expectNear(worldPoint(text, V(0, 0, 0)), V(1, 2, 0.5f));
  }
}

}  // namespace
}  // namespace topo::testing
