// Element geometry: hook world positions, drags turned by the camera, raising, rotation, the
// setters and accessors, and what the scene is told.
#include <cmath>
#include <limits>

#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

// The hook is scaled first, then turned about Y, then added to the position. With the angle t, x'
// = x cos t + z sin t and z' = z cos t - x sin t. At 90 degrees the scaled (2, 1.5, 1) becomes (1,
// 1.5, -2), which gives (11, 2.5, -4).
TEST(ElementGeometry, HookWorldPositionFollowsYRotationAndScaleOnly) {
  struct Case {
    V rotation;
    int32_t hook;
    V expected;
  } cases[] = {
      // position (10, 1, -2), scale (2, 3, 4), hook 0 = (1, 0.5, 0.25) -> scaled (2, 1.5, 1)
      {V(0, 0, 0), 0, V(12, 2.5f, -1)},
      {V(0, 90, 0), 0, V(11, 2.5f, -4)},
      {V(0, 180, 0), 0, V(8, 2.5f, -3)},
      {V(0, 30, 0), 0, V(12.2320508f, 2.5f, -2.1339746f)},
      {V(0, -90, 0), 0, V(9, 2.5f, 0)},
      {V(45, 90, 30), 0, V(11, 2.5f, -4)},  // X and Z angles do not turn hooks
      {V(0, 90, 0), -1, V(10, 1, -2)},       // hook -1 is the origin
      {V(0, 90, 0), 5, V(10, 1, -2)},        // a hook the element lacks gives the origin too
  };
  for (const Case& c : cases) {
    // The functions take a bare Element, so the record is filled by hand without a diagram or a
    // mesh.
    Element e;
    e.position = V(10, 1, -2);
    e.rotation = c.rotation;
    e.scale = V(2, 3, 4);
    // With one hook only index 0 is valid, which is what makes hook 5 in the table one that the
    // element lacks.
    e.hookCount = 1;
    e.hooks[0] = V(1, 0.5f, 0.25f);
    SCOPED_TRACE(::testing::Message() << "rotation.y " << c.rotation.Y << " hook " << c.hook);
    expectNear(hookWorldPosition(e, c.hook), c.expected);
    // The offset is the world position less the element's own position, so it is zero for hook -1
    // and for a missing hook.
    expectNear(hookOffset(e, c.hook), c.expected - e.position);
  }
}

// With the yaw t, the drag (a, b) moves the element by x = a cos t + b sin t and z = b cos t - a
// sin t. For (3, 0) at 30 degrees that is (2.598, 0, -1.5). Y stays as it was whatever the yaw.
TEST(ElementGeometry, DragTurnsTheFloorVectorByMinusTheCameraYaw) {
  struct Case {
    float a, b, yaw;
    V moved;
  } cases[] = {
      {1, 0, 0, V(1, 0, 0)},
      {1, 0, 90, V(0, 0, -1)},
      {0, 2, 90, V(2, 0, 0)},
      {1, 1, 180, V(-1, 0, -1)},
      {3, 0, 30, V(2.5980762f, 0, -1.5f)},
  };
  TestCatalog meshes;
  for (const Case& c : cases) {
    Diagram d;
    ASSERT_EQ(addElement(d, V(5, 1, 5), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
    ASSERT_TRUE(dragElement(d, 0, c.a, c.b, c.yaw));
    expectNear(elementPosition(d, 0), V(5, 1, 5) + c.moved);
    EXPECT_DIAGRAM_SOUND(d);
  }
}

TEST(ElementGeometry, DragAndRaiseActOnlyOnEditableElements) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(0, 1, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
  // The active group is still 0, so moving the element to group 3 is what clears editable.
  ASSERT_TRUE(setElementGroup(d, 0, 3));
  EXPECT_EQ(d.elementSlots[0]->editable, 0);
  // Both tools must report the refusal and leave the position alone, which is read back below.
  EXPECT_FALSE(dragElement(d, 0, 1, 0, 0));
  EXPECT_FALSE(raiseElement(d, 0, 1));
  expectNear(elementPosition(d, 0), V(0, 1, 0));
  // moveElementTo is not a mouse tool and moves it anyway.
  EXPECT_TRUE(moveElementTo(d, 0, V(2, 1, 0)));
  EXPECT_DIAGRAM_SOUND(d);
}

// The bottom is y plus scale times the box's lowest y. The check looks at where the move would
// end: from 3, a step of -1.5 gives 1.5 - 2 = -0.5 and is refused whole, not shortened to stop at
// the floor.
TEST(ElementGeometry, RaiseRefusesToTakeTheBottomBelowTheFloor) {
  struct Case {
    float startY, dy;
    bool done;
    float endY;
  } cases[] = {
      // the cube's box starts at y = -1 with scale 2: bottom = y - 2
      {3, -1, true, 2},      // bottom 0: allowed
      {3, -1.5f, false, 3},  // bottom -0.5: refused
      {-5, 1, true, -4},     // raising is always allowed, even while still below the floor
      {3, 0, true, 3},
  };
  TestCatalog meshes;
  for (const Case& c : cases) {
    Diagram d;
    // addElement takes a start of y = -5, with the bottom at -7, so being below the floor is not
    // refused at creation; only the later downward move is tested against it.
    ASSERT_EQ(addElement(d, V(0, c.startY, 0), V(), V(2, 2, 2), kGrey, kCube, &meshes), 0);
    EXPECT_EQ(raiseElement(d, 0, c.dy), c.done) << c.startY << " " << c.dy;
    EXPECT_FLOAT_EQ(elementPosition(d, 0).Y, c.endY);
  }
}

// The refused calls run one after another on the same element, and the record is read back
// afterwards, so a setter that stored its value before checking it would be caught.
TEST(ElementGeometry, SettersRefuseBadValuesAndLeaveTheRecord) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(1, 2, 3), V(0, 10, 0), V(1, 1, 1), Rgb{10, 20, 30}, kBox, &meshes), 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(setElementPosition(d, 0, V(nan, 0, 0)));
  EXPECT_FALSE(setElementRotation(d, 0, V(0, nan, 0)));
  // A zero component is refused here, while addElement would put the mesh's default scale in its
  // place.
  EXPECT_FALSE(setElementScale(d, 0, V(1, 0, 1)));
  EXPECT_FALSE(setElementScale(d, 0, V(1, -2, 1)));
  // Colour channels run from 0 to 255; this call and the next step just outside either end.
  EXPECT_FALSE(setElementColor(d, 0, 256, 0, 0));
  EXPECT_FALSE(setElementColor(d, 0, 0, -1, 0));
  // Name positions run from 0 to 6, and the groups tested next from 0 to 4, so 7 and 5 are the
  // first bad values.
  EXPECT_FALSE(setNamePosition(d, 0, 7));
  EXPECT_FALSE(setElementGroup(d, 0, 5));
  EXPECT_FALSE(rotateElementBy(d, 0, nan));
  expectNear(elementPosition(d, 0), V(1, 2, 3));
  expectNear(elementRotation(d, 0), V(0, 10, 0));
  expectNear(elementScale(d, 0), V(1, 1, 1));
  EXPECT_EQ(elementColor(d, 0).r, 10);
  EXPECT_EQ(d.elementSlots[0]->namePosition, 0);
  EXPECT_EQ(d.elementSlots[0]->group, 0);
  // The top of the range, 6 here and 255 below, is still accepted.
  EXPECT_TRUE(setNamePosition(d, 0, 6));
  EXPECT_TRUE(setElementColor(d, 0, 255, 0, 0));
  EXPECT_EQ(elementColor(d, 0).r, 255);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(ElementGeometry, NameIsCutTo127CharactersAndText3dCanBeRemoved) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
  const std::string longName(300, 'x');
  // A name that is too long is shortened and still reported as set, so a caller cannot tell from
  // the result that 173 of the 300 characters were dropped.
  ASSERT_TRUE(setElementName(d, 0, longName.c_str()));
  EXPECT_EQ(elementName(d, 0), std::string(127, 'x'));
  ASSERT_TRUE(setText3d(d, 0, "line 1\nline 2", V(0, 2, 0), V(0, 45, 0)));
  ASSERT_TRUE(d.elementSlots[0]->text3d.has_value());
  EXPECT_EQ(*d.elementSlots[0]->text3d, "line 1\nline 2");
  // A null text removes the 3D text altogether: the optional becomes empty instead of holding an
  // empty string.
  ASSERT_TRUE(setText3d(d, 0, nullptr, V(), V()));
  EXPECT_FALSE(d.elementSlots[0]->text3d.has_value());
}

TEST(ElementGeometry, AccessorsAnswerNothingForFreeOrOutOfRangeSlots) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(1, 2, 3), V(), V(1, 1, 1), kGrey, kCube, &meshes), 0);
  // Slot -1 lies before the array, 1 and 4 are free slots inside it, 5 is the first index past its
  // end, and 70000 is beyond even the largest array allowed.
  for (int32_t slot : {-1, 1, 4, 5, 70000}) {
    expectNear(elementPosition(d, slot), V());
    expectNear(elementScale(d, slot), V());
    expectNear(elementHookWorldPosition(d, slot, 0), V());
    EXPECT_EQ(elementName(d, slot), "");
    // -1 means that there is no element here, whereas an element without a layer-3 record answers
    // 0, as slot 0 does below.
    EXPECT_EQ(elementL3Kind(d, slot), -1);
    EXPECT_EQ(elementDataValues(d, slot), nullptr);
    EXPECT_EQ(elementRemoteAccess(d, slot), nullptr);
    EXPECT_EQ(elementL3Device(d, slot), nullptr);
    EXPECT_EQ(elementL3Network(d, slot), nullptr);
    EXPECT_FALSE(setElementPosition(d, slot, V()));
    EXPECT_FALSE(deleteElement(d, slot));
  }
  EXPECT_EQ(elementL3Kind(d, 0), 0);
  ASSERT_NE(elementDataValues(d, 0), nullptr);
  EXPECT_EQ(elementDataValues(d, 0)->size(), 2u);
  // The cube's hook 0 at (1, 0, 0), with scale 1 and no rotation, is added to the position (1, 2,
  // 3).
  expectNear(elementHookWorldPosition(d, 0, 0), V(2, 2, 3));
}

TEST(ElementGeometry, SceneFollowsMovesTurnsAndScalesWithTheConnectors) {
  TestCatalog meshes;
  Diagram d;
  RecordingScene scene;
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kBox, &meshes, &scene), 0);
  ASSERT_EQ(addElement(d, V(5, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes, &scene), 1);
  ASSERT_EQ(addConnector(d, 0, 0, 1, 1, ShapeArrow, kGrey, 0.05f, V(), V(), &scene), 0);
  // Drops the calls made while building, so each list below holds only what one change caused.
  scene.clear();
  ASSERT_TRUE(setElementPosition(d, 0, V(1, 0, 0), &scene));
  // The element is reported before the connector on it. A move only places the connector anew,
  // while a turn or a change of scale, below, has it rebuilt.
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"moved:0", "cplaced:0"}));
  scene.clear();
  ASSERT_TRUE(setElementRotation(d, 1, V(0, 90, 0), &scene));
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"turned:1", "crebuilt:0"}));
  scene.clear();
  ASSERT_TRUE(setElementScale(d, 1, V(3, 3, 3), &scene));
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"scaled:1", "crebuilt:0"}));
  scene.clear();
  setElementColor(d, 1, 1, 2, 3, &scene);
  setElementName(d, 1, "edge", &scene);
  setText3d(d, 1, "t", V(), V(), &scene);
  setHooksShown(d, 1, true, &scene);
  // Colour, name, text and hook display do not affect where a connector ends, so no connector call
  // may appear among these.
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"recoloured:1", "label:1", "text:1", "hooks:1"}));
  EXPECT_EQ(d.elementSlots[1]->hooksShown, 1);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(ElementGeometry, ChangingTheMeshRescalesLiftsAndResetsHooks) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(0, 0.5f, 0), V(), V(4, 4, 4), kGrey, kBox, &meshes), 0);
  ASSERT_EQ(addElement(d, V(6, 0, 0), V(), V(2, 2, 2), kGrey, kBox, &meshes), 1);
  // The connector uses hook 2 of the element whose mesh will change and hook 1 of its neighbour,
  // so the two ends can be told apart afterwards.
  ASSERT_EQ(addConnector(d, 0, 2, 1, 1, ShapeLine, kGrey, 0.05f, V(), V()), 0);
  ASSERT_TRUE(bindElements(d, 1, 1, 0, 0));
  ASSERT_TRUE(changeElementMesh(d, 0, kCube, &meshes));
  const Element& e = *d.elementSlots[0];
  // The box mesh's default scale is 2, the cube's 1: the scale halves.
  expectNear(e.scale, V(2, 2, 2));
  // Four hooks became two, numbered 0 and 1, so hook 2, which the connector was using, no longer
  // exists.
  EXPECT_EQ(e.hookCount, 2);
  // The cube reaches 1 below its origin: y is lifted to 2 so its bottom sits on the floor.
  EXPECT_FLOAT_EQ(e.position.Y, 2.0f);
  // Only the end on the changed element falls back to -1, its origin; the neighbour's mesh is the
  // same, so its end keeps hook 1.
  EXPECT_EQ(d.connectorSlots[0]->hook1, -1);
  EXPECT_EQ(d.connectorSlots[0]->hook2, 1);
  EXPECT_EQ(e.bindingCount(), 0);
  // A binding is counted on both elements, so dropping it has to clear the partner's side too.
  EXPECT_EQ(d.elementSlots[1]->bindingCount(), 0);
  // An unknown mesh is refused here, although addElement would make an element without one.
  EXPECT_FALSE(changeElementMesh(d, 0, kMissing, &meshes));
  EXPECT_DIAGRAM_SOUND(d);
}

}  // namespace
}  // namespace topo
