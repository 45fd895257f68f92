// Hook bindings: the cycle check, snapping, and how moves, rotations and the three scale forms
// travel through a tree of bound elements.
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

// Hook 0 of the cube is (1, 0, 0), hook 1 is (-1, 0, 0).
constexpr int32_t kRight = 0;
constexpr int32_t kLeft = 1;

class BoundChain : public ::testing::Test {
 protected:
  // n cubes; cube i + 1 hangs with its left hook on cube i's right hook.
  void makeChain(int n, const V& scale = V(1, 1, 1)) { makeChainIn(d, n, scale); }
  void makeChainIn(Diagram& in, int n, const V& scale) {
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(addElement(in, V(float(10 * i), 3, 0), V(), scale, kGrey, kCube, &meshes), i);
    for (int i = 1; i < n; ++i) ASSERT_TRUE(bindElements(in, i, kLeft, i - 1, kRight));
  }
  // Every binding's two hooks are at the same place.
  void expectClosed() { expectClosedIn(d); }
  void expectClosedIn(Diagram& d) {
    for (auto& slot : d.elementSlots) {
      if (!slot->used) continue;
      for (const Binding& b : slot->bindings) {
        if (!b.element) continue;
        expectNear(hookWorldPosition(*slot, b.ownHook), hookWorldPosition(*b.element, b.otherHook));
      }
    }
    EXPECT_DIAGRAM_SOUND(d);
  }
  TestCatalog meshes;
  Diagram d;
};

TEST_F(BoundChain, BindingSnapsTheFirstElementOntoTheSecond) {
  makeChain(2);
  // cube 1's left hook (x - 1) on cube 0's right hook (0 + 1): x = 2.
  expectNear(elementPosition(d, 1), V(2, 3, 0));
  expectNear(elementPosition(d, 0), V(0, 3, 0));
  ASSERT_NE(findBinding(*d.elementSlots[1], d.elementSlots[0]), nullptr);
  EXPECT_EQ(findBinding(*d.elementSlots[1], d.elementSlots[0])->ownHook, kLeft);
  EXPECT_EQ(findBinding(*d.elementSlots[0], d.elementSlots[1])->ownHook, kRight);
  expectClosed();
}

TEST_F(BoundChain, CycleCheckRefusesWhatWouldCloseALoop) {
  makeChain(3);  // 0 - 1 - 2
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), 3);
  struct Case {
    int32_t a, hookA, b, hookB;
    bool ok;
  } cases[] = {
      {0, kLeft, 2, kRight, false},  // 2 - 0 joined through 1 already
      {2, kRight, 0, kLeft, false},
      {1, kRight, 0, kLeft, false},  // the same pair again through other hooks
      {1, kLeft, 1, kRight, false},  // an element with itself
      {3, 2, 0, kLeft, false},       // hook index out of range
      {3, -1, 0, kLeft, false},      // the origin is no hook to bind
      {3, kLeft, 4, kRight, false},  // a free slot
      {3, kLeft, 99, kRight, false}, // out of range
      {3, kLeft, 2, kRight, true},   // a new leaf
      {3, kRight, 0, kLeft, false},  // now 3 is in the tree too
  };
  for (const Case& c : cases) {
    const V before = elementPosition(d, c.a);
    EXPECT_EQ(bindElements(d, c.a, c.hookA, c.b, c.hookB), c.ok) << c.a << "->" << c.b;
    if (!c.ok) expectNear(elementPosition(d, c.a), before);
  }
  EXPECT_EQ(d.elementSlots[0]->bindingCount(), 1);
  EXPECT_EQ(d.elementSlots[2]->bindingCount(), 2);
  expectClosed();
}

TEST_F(BoundChain, JoiningTwoTreesBringsTheWholeBoundTreeAlong) {
  makeChain(2);  // 0 - 1
  ASSERT_EQ(addElement(d, V(50, 3, 50), V(), V(1, 1, 1), kGrey, kCube, &meshes), 2);
  ASSERT_EQ(addElement(d, V(60, 3, 50), V(), V(1, 1, 1), kGrey, kCube, &meshes), 3);
  ASSERT_TRUE(bindElements(d, 3, kLeft, 2, kRight));  // 2 - 3
  // 2 joins 1: 2 snaps, and 3 follows it.
  ASSERT_TRUE(bindElements(d, 2, kLeft, 1, kRight));
  expectNear(elementPosition(d, 2), V(4, 3, 0));
  expectNear(elementPosition(d, 3), V(6, 3, 0));
  expectClosed();
}

TEST_F(BoundChain, MovingAnyMemberMovesTheWholeChain) {
  makeChain(3);
  ASSERT_TRUE(moveElementTo(d, 0, V(5, 1, 5)));
  expectNear(elementPosition(d, 1), V(7, 1, 5));
  expectNear(elementPosition(d, 2), V(9, 1, 5));
  // From the middle both neighbours follow.
  ASSERT_TRUE(moveElementTo(d, 1, V(0, 2, 0)));
  expectNear(elementPosition(d, 0), V(-2, 2, 0));
  expectNear(elementPosition(d, 2), V(2, 2, 0));
  ASSERT_TRUE(dragElement(d, 2, 1, 0, 90));
  expectNear(elementPosition(d, 0), V(-2, 2, -1));
  ASSERT_TRUE(raiseElement(d, 0, 3));
  expectNear(elementPosition(d, 2), V(2, 5, -1));
  // setElementPosition moves only the element itself.
  ASSERT_TRUE(setElementPosition(d, 0, V(100, 5, -1)));
  expectNear(elementPosition(d, 1), V(0, 5, -1));
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(BoundChain, MovesTellTheSceneAboutEveryMemberAndItsConnectors) {
  makeChain(3);
  ASSERT_EQ(addElement(d, V(0, 0, 9), V(), V(1, 1, 1), kGrey, kCube, &meshes), 3);
  ASSERT_EQ(addConnector(d, 2, kRight, 3, -1, ShapeLine, kGrey, 0.05f, V(), V()), 0);
  RecordingScene scene;
  ASSERT_TRUE(moveElementTo(d, 0, V(1, 3, 0), &scene));
  EXPECT_EQ(scene.count("moved:0"), 1);
  EXPECT_EQ(scene.count("moved:1"), 1);
  EXPECT_EQ(scene.count("moved:2"), 1);
  EXPECT_EQ(scene.count("moved:3"), 0);
  EXPECT_EQ(scene.count("cplaced:0"), 1);
}

TEST_F(BoundChain, RotationTurnsTheTreeAndResnapsEachMember) {
  makeChain(3);
  ASSERT_TRUE(rotateElementBy(d, 0, 90));
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(elementRotation(d, i).Y, 90.0f);
  // At 90 degrees the right hook points to -z: each next cube sits 2 further along -z.
  expectNear(elementPosition(d, 0), V(0, 3, 0));
  expectNear(elementPosition(d, 1), V(0, 3, -2));
  expectNear(elementPosition(d, 2), V(0, 3, -4));
  // Turning the middle one: the root moves, the middle stays.
  ASSERT_TRUE(rotateElementBy(d, 1, 90));
  expectNear(elementPosition(d, 1), V(0, 3, -2));
  expectNear(elementPosition(d, 0), V(2, 3, -2));
  expectNear(elementPosition(d, 2), V(-2, 3, -2));
  expectClosed();
}

TEST_F(BoundChain, WidthAndDepthDragScalesTheTreeBySameFactors) {
  struct Case {
    float a, b, cameraYaw, elementYaw;
    V scale;  // of the dragged element, from 2 2 2 on a 2-wide box
  } cases[] = {
      {10, 0, 0, 0, V(2.5f, 2, 2)},    // factor (10 x 0.1 / 2 + 2) / 2 = 1.25
      {0, 10, 0, 0, V(2, 2, 2.5f)},
      {10, 0, 90, 0, V(2, 2, 2.5f)},   // turned by camera minus element angle: x becomes z
      {10, 0, 90, 90, V(2.5f, 2, 2)},
      {-100, 0, 0, 0, V(2, 2, 2)},     // would go below 0.1: factor 1
  };
  for (const Case& c : cases) {
    Diagram fresh;
    makeChainIn(fresh, 2, V(2, 2, 2));
    ASSERT_TRUE(rotateElementBy(fresh, 0, c.elementYaw));
    ASSERT_TRUE(scaleElementWidthDepth(fresh, 0, c.a, c.b, c.cameraYaw));
    expectNear(elementScale(fresh, 0), c.scale);
    expectNear(elementScale(fresh, 1), c.scale);  // the bound cube was also 2 2 2
    expectClosedIn(fresh);
  }
}

TEST_F(BoundChain, HeightDragKeepsTheBottomAndScalesBoundElements) {
  makeChain(2, V(2, 2, 2));
  ASSERT_TRUE(moveElementTo(d, 0, V(0, 5, 0)));
  ASSERT_TRUE(setElementScale(d, 1, V(2, 4, 2)));
  // The cube is 2 high from y = -1: dy 10 grows scale.y by 10 x 0.1 / 2 = 0.5.
  ASSERT_TRUE(scaleElementHeight(d, 0, 10));
  EXPECT_FLOAT_EQ(elementScale(d, 0).Y, 2.5f);
  EXPECT_FLOAT_EQ(elementPosition(d, 0).Y, 5.5f);  // bottom stays at 5 - 2 = 3
  EXPECT_FLOAT_EQ(elementScale(d, 1).Y, 5.0f);     // 4 x 2.5 / 2
  // Refusals: below 0.1, and a flat box.
  EXPECT_FALSE(scaleElementHeight(d, 0, -48));
  EXPECT_FLOAT_EQ(elementScale(d, 0).Y, 2.5f);
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kFlat, &meshes), 2);
  EXPECT_FALSE(scaleElementHeight(d, 2, 10));
  expectClosed();
}

TEST_F(BoundChain, AbsoluteScaleKeepsTheBottomAndAppliesRatiosToTheTree) {
  makeChain(3, V(2, 2, 2));
  ASSERT_TRUE(moveElementTo(d, 1, V(0, 5, 0)));
  ASSERT_TRUE(scaleElementTo(d, 1, V(4, 1, 2)));
  expectNear(elementScale(d, 1), V(4, 1, 2));
  EXPECT_FLOAT_EQ(elementPosition(d, 1).Y, 4.0f);  // 5 + (2 - 1) x -1: bottom stays at 3
  expectNear(elementScale(d, 0), V(4, 1, 2));      // ratios 2, 0.5, 1
  expectNear(elementScale(d, 2), V(4, 1, 2));
  EXPECT_FALSE(scaleElementTo(d, 1, V(0, 1, 1)));
  expectClosed();
}

TEST_F(BoundChain, UnbindRemovesBothSidesAndStopsPropagation) {
  makeChain(3);
  EXPECT_FALSE(unbindPair(d, 0, 2));  // not bound directly
  ASSERT_TRUE(unbindPair(d, 2, 1));
  EXPECT_EQ(d.elementSlots[1]->bindingCount(), 1);
  EXPECT_EQ(d.elementSlots[2]->bindingCount(), 0);
  ASSERT_TRUE(moveElementTo(d, 0, V(0, 0, 0)));
  expectNear(elementPosition(d, 2), V(4, 3, 0));  // stays where it was
  // Now 2 may join 0's tree again elsewhere.
  EXPECT_TRUE(bindElements(d, 2, kRight, 0, kLeft));
  ASSERT_TRUE(unbindAll(d, 0));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.elementSlots[i]->bindingCount(), 0);
  expectClosed();
}

TEST_F(BoundChain, DeletingAnElementClearsBindingsOnBothSides) {
  makeChain(3);
  ASSERT_TRUE(deleteElement(d, 1));
  EXPECT_EQ(d.elementSlots[0]->bindingCount(), 0);
  EXPECT_EQ(d.elementSlots[2]->bindingCount(), 0);
  EXPECT_EQ(d.elementSlots[1]->bindingCount(), 0);
  EXPECT_TRUE(bindElements(d, 2, kLeft, 0, kRight));
  expectClosed();
}

TEST_F(BoundChain, BindingsArrayGrowsByTenAndLongChainsDoNotExhaustTheStack) {
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kManyHooks, &meshes), 0);
  for (int i = 1; i <= 25; ++i) {
    ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), i);
    ASSERT_TRUE(bindElements(d, i, kLeft, 0, i));
  }
  EXPECT_EQ(d.elementSlots[0]->bindings.size(), 30u);
  EXPECT_EQ(d.elementSlots[0]->bindingCount(), 25);
  expectClosed();

  Diagram longChain;
  const int n = 20000;
  for (int i = 0; i < n; ++i) ASSERT_EQ(addElement(longChain, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), i);
  // The cycle check searches the second element's tree: binding onto the new singleton keeps it short.
  for (int i = 1; i < n; ++i) ASSERT_TRUE(addStoredBinding(longChain, i - 1, kRight, i, kLeft));
  ASSERT_TRUE(moveElementTo(longChain, 0, V(0, 0, 0)));
  expectNear(elementPosition(longChain, n - 1), V(2.0f * (n - 1), 0, 0), 0.05f);
  EXPECT_FALSE(addStoredBinding(longChain, 0, kLeft, n - 1, kRight));
  EXPECT_DIAGRAM_SOUND(longChain);
}

TEST(BindingWalk, EndsOnRecordsThatBreakTheForestRule) {
  // A damaged file could hand us a loop; the walk must still end and visit each element once.
  Element a, b, c;
  for (Element* e : {&a, &b, &c}) {
    e->hookCount = 2;
    e->hooks[0] = V(1, 0, 0);
    e->hooks[1] = V(-1, 0, 0);
  }
  addBindingEntry(a, &b, 0, 1);
  addBindingEntry(b, &a, 1, 0);
  addBindingEntry(b, &c, 0, 1);
  addBindingEntry(c, &b, 1, 0);
  addBindingEntry(c, &a, 0, 1);
  addBindingEntry(a, &c, 1, 0);
  int visits = 0;
  walkBoundTree(a, nullptr, [&](Element&, Element&, const Binding&) { ++visits; });
  EXPECT_EQ(visits, 2);
}

}  // namespace
}  // namespace topo
