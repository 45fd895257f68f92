// Slot arrays of the diagram: defaults, growth by 100, the 65536 cap, slot reuse and filling an
// element from its mesh.
#include <cmath>
#include <limits>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/object_ids.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

// Filler colour for elements and connectors whose colour the test does not check.
const Rgb kGrey{128, 128, 128};

// A new diagram already owns five records of each kind. A free slot is a record with used or live
// at 0, not a null pointer, which is why the loops can dereference each entry unchecked.
TEST(DiagramSlots, NewDiagramHasFiveFreeSlotsOfEachKindAndTheDefaults) {
  Diagram d;
  ASSERT_EQ(d.elementSlotCount(), 5);
  ASSERT_EQ(d.connectorSlotCount(), 5);
  for (auto& e : d.elementSlots) EXPECT_EQ(e->used, 0);
  for (auto& c : d.connectorSlots) EXPECT_EQ(c->live, 0);
  EXPECT_EQ(d.activeGroup, 0);
  EXPECT_FLOAT_EQ(d.floor.sx, 25.0f);
  EXPECT_FLOAT_EQ(d.floor.tx, 50.0f);
  EXPECT_FLOAT_EQ(d.floor.height, 5.0f);
  EXPECT_EQ(d.floor.nodeId, 100);
  EXPECT_EQ(d.floor.nlevels, 1);
  EXPECT_EQ(d.ambientColor[0], 96);
  EXPECT_EQ(d.defaultLightShadows, 1);
  for (const LightSlot& l : d.lights) {
    EXPECT_EQ(l.enabled, 0);
    EXPECT_FLOAT_EQ(l.position.Y, 5.0f);
    EXPECT_EQ(l.rotationX, 45);
    EXPECT_EQ(l.rotationY, -30);
    EXPECT_FLOAT_EQ(l.radius, 10000.0f);
    EXPECT_FLOAT_EQ(l.outerCone, 10.0f);
    EXPECT_EQ(l.color[2], 255);
    EXPECT_EQ(l.castsShadows, 1);
  }
  EXPECT_TRUE(d.fileName.empty());
  EXPECT_DIAGRAM_SOUND(d);
}

// Each bad vector goes through both ways in: addElement, which picks a slot itself, and
// placeElement, which is told to use slot 2. One non-finite component in position, rotation or
// scale is enough for -1.
TEST(DiagramSlots, NonFiniteValuesAreRefusedAndTakeNoSlot) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    V position, rotation, scale;
  } cases[] = {
      {V(nan, 0, 0), V(), V(1, 1, 1)}, {V(0, 0, nan), V(), V(1, 1, 1)}, {V(), V(0, nan, 0), V(1, 1, 1)},
      {V(), V(), V(1, nan, 1)},         {V(inf, 0, 0), V(), V(1, 1, 1)}, {V(), V(), V(1, 1, -inf)},
  };
  TestCatalog meshes;
  Diagram d;
  for (const Case& c : cases) {
    EXPECT_EQ(addElement(d, c.position, c.rotation, c.scale, kGrey, kBox, &meshes), -1);
    EXPECT_EQ(placeElement(d, 2, c.position, c.rotation, c.scale, kGrey, kBox, false, &meshes), -1);
  }
  // placeElement named slot 2 outright, so this also shows that its refusal comes without marking
  // that record used.
  for (auto& e : d.elementSlots) EXPECT_EQ(e->used, 0);
  // The next good element still gets slot 0.
  EXPECT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(DiagramSlots, DeletedSlotIsReusedAndOtherIdentifiersStay) {
  TestCatalog meshes;
  Diagram d;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(addElement(d, V(float(i), 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), i);
  // The record addresses are noted before the deletion, so the loop at the end can tell a reused
  // record from a newly allocated one.
  std::vector<const Element*> records;
  for (Element* e : d.elementSlots) records.push_back(e);
  ASSERT_TRUE(deleteElement(d, 3));
  EXPECT_EQ(d.elementSlots[3]->used, 0);
  // Slot 3 is the only free one, so the search has to land there; missing it would grow the array
  // to 105.
  EXPECT_EQ(addElement(d, V(9, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 3);
  EXPECT_EQ(d.elementSlotCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d.elementSlots[i], records[i]) << "records are reused, never moved";
    // The scene id is 0x01000000 plus the slot index, so slot 3 has 0x01000003 both before its
    // deletion and after it is filled again.
    EXPECT_EQ(d.elementSlots[i]->sceneId, 0x01000000u + i);
  }
  EXPECT_FLOAT_EQ(d.elementSlots[3]->position.X, 9.0f);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(DiagramSlots, SixthElementGrowsTheArrayTo105AndSixthConnectorLikewise) {
  TestCatalog meshes;
  Diagram d;
  for (int i = 0; i < 5; ++i) addElement(d, V(float(i), 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes);
  EXPECT_EQ(d.elementSlotCount(), 5);
  // This copies the pointers, not the records. The array may reallocate its own buffer when it
  // grows, but each pointer in it must still lead to the same record.
  const std::vector<Element*> before = d.elementSlots;
  EXPECT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kBox, &meshes), 5);
  // 5 slots plus one growth step of 100.
  EXPECT_EQ(d.elementSlotCount(), 105);
  // Growing keeps every record where it was: the scene and the undo history hold them.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d.elementSlots[i], before[i]);
    EXPECT_FLOAT_EQ(d.elementSlots[i]->position.X, float(i));
  }
  // Slot 5 went to the sixth element, so the untouched new slots start at 6.
  for (int i = 6; i < 105; ++i) EXPECT_EQ(d.elementSlots[i]->used, 0);

  // The second end runs 1, 2, 3, 4, 5, 1, so no connector joins element 0 to itself, and
  // connectors 0 and 5 join the same pair: a duplicate link is accepted and takes its own slot.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(addConnector(d, 0, -1, 1 + (i % 5), -1, ShapeLine, kGrey, 0.05f, V(), V()), i);
  EXPECT_EQ(d.connectorSlotCount(), 105);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(DiagramSlots, SlotArraysStopAt65536) {
  TestCatalog meshes;
  Diagram d;
  // A request one past the cap is refused whole; it is not clamped to 65536, and the array keeps
  // its 5 slots.
  EXPECT_FALSE(growElementSlots(d, MaxSlots + 1));
  EXPECT_EQ(d.elementSlotCount(), 5);
  // Growth by 100 from 5 reaches 65505; the last step stops at 65536 exactly.
  for (int i = 0; i < MaxSlots; ++i) ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kMissing, nullptr), i);
  // The last growth step adds only 31 slots, 65505 + 31 = 65536, because a full step would reach
  // 65605.
  EXPECT_EQ(d.elementSlotCount(), MaxSlots);
  // The highest index, 65535, is 0xFFFF and just fills the low 16 bits of the scene id. A larger
  // index would carry into the 0x0100 part above them.
  EXPECT_EQ(d.elementSlots[65535]->sceneId, 0x0100FFFFu);
  // With each slot used and no growth left, adding fails with -1 and leaves the array as it was.
  EXPECT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kMissing, nullptr), -1);
  EXPECT_EQ(d.elementSlotCount(), MaxSlots);
  // A freed slot is found again.
  ASSERT_TRUE(deleteElement(d, 40000));
  // Used slots lie on both sides of 40000, so the search must find a single gap in the middle of a
  // full array.
  EXPECT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kMissing, nullptr), 40000);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(DiagramSlots, PlaceElementFillsTheRecordFromTheMesh) {
  TestCatalog meshes;
  Diagram d;
  // Set before placing, because the new record takes its group from the active one. Matching
  // groups are also what makes it editable below.
  d.activeGroup = 2;
  RecordingScene scene;
  ASSERT_EQ(placeElement(d, 4, V(1, 2, 3), V(0, 30, 0), V(1, 1, 1), Rgb{1, 2, 3}, kCube, true, &meshes, &scene), 4);
  const Element& e = *d.elementSlots[4];
  EXPECT_EQ(e.used, 1);
  EXPECT_EQ(e.editable, 1);
  EXPECT_EQ(e.selected, 0);
  EXPECT_EQ(e.group, 2);
  // 0x01000000 plus slot 4.
  EXPECT_EQ(e.sceneId, 0x01000004u);
  EXPECT_EQ(e.meshRef, kCube);
  EXPECT_EQ(e.color[2], 3);
  EXPECT_EQ(e.name[0], '\0');
  EXPECT_EQ(e.namePosition, 0);
  EXPECT_EQ(e.hookCount, 2);
  // The element is turned by 30 degrees about Y, yet the hook reads (-1, 0, 0): hooks and box are
  // kept in mesh coordinates, and rotation is applied only when a world position is asked for.
  expectNear(e.hooks[1], V(-1, 0, 0));
  expectNear(e.boxMin, V(-1, -1, -1));
  ASSERT_EQ(e.dataValues.size(), 2u);
  EXPECT_EQ(e.dataValues.fields[0].intValue, 24);
  EXPECT_EQ(e.dataValues.fields[1].dataId, 3);
  ASSERT_EQ(e.remoteAccess.size(), 1u);
  EXPECT_EQ(e.remoteAccess.entries[0].port, 22);
  // The list is compared whole, so placing must tell the scene exactly once and make no other
  // call.
  EXPECT_EQ(scene.calls, std::vector<std::string>{"placed:4"});
  // Placing into a used slot or one out of range is refused.
  EXPECT_EQ(placeElement(d, 4, V(), V(), V(1, 1, 1), kGrey, kBox, true, &meshes, &scene), -1);
  // Slot 5 is one past the end of the five slots. Unlike addElement, placeElement does not grow
  // the array to make room.
  EXPECT_EQ(placeElement(d, 5, V(), V(), V(1, 1, 1), kGrey, kBox, true, &meshes, &scene), -1);
  EXPECT_EQ(placeElement(d, -1, V(), V(), V(1, 1, 1), kGrey, kBox, true, &meshes, &scene), -1);
  // Without buildNode the scene is not asked to make nodes.
  scene.clear();
  ASSERT_EQ(placeElement(d, 0, V(), V(), V(1, 1, 1), kGrey, kBox, false, &meshes, &scene), 0);
  EXPECT_TRUE(scene.calls.empty());
  EXPECT_DIAGRAM_SOUND(d);
}

// One component at or below zero replaces the whole vector, so (3, 3, -0.5) becomes (2, 2, 2) and
// not (3, 3, 2). This differs from a NaN or infinite scale, for which addElement returns -1, and
// from setElementScale, which refuses a scale that is not positive.
TEST(DiagramSlots, ScaleNotAboveZeroTakesTheMeshDefaultOnAllAxes) {
  struct Case {
    V scale;
    int32_t mesh;
    V expected;
  } cases[] = {
      {V(-1, 2, 2), kBox, V(2, 2, 2)},       // the edge case: one negative component
      {V(3, 3, -0.5f), kBox, V(2, 2, 2)},
      {V(0, 1, 1), kBox, V(2, 2, 2)},        // zero would make the handles' inverse scale infinite
      {V(-1, -1, -1), kMissing, V(1, 1, 1)}, // no mesh: the library's default scale of 1
      {V(0.5f, 4, 1), kBox, V(0.5f, 4, 1)},  // a positive scale is kept
  };
  TestCatalog meshes;
  for (const Case& c : cases) {
    // A new diagram for each case keeps the expected slot at 0.
    Diagram d;
    const int32_t s = addElement(d, V(), V(), c.scale, kGrey, c.mesh, &meshes);
    ASSERT_EQ(s, 0);
    expectNear(d.elementSlots[0]->scale, c.expected);
    EXPECT_DIAGRAM_SOUND(d);
  }
}

TEST(DiagramSlots, MeshWithMoreThan64HooksGivesTheFirst64AndMissingMeshGivesNone) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kManyHooks, &meshes), 0);
  EXPECT_EQ(d.elementSlots[0]->hookCount, 64);
  // The 64th hook has X = 63, so the hooks kept are the leading ones in mesh order and the surplus
  // is dropped from the end.
  EXPECT_FLOAT_EQ(d.elementSlots[0]->hooks[63].X, 63.0f);
  // A mesh that cannot be found does not stop the element from being made: it still takes the next
  // slot, with no hooks, an empty box and no data.
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kMissing, &meshes), 1);
  const Element& none = *d.elementSlots[1];
  EXPECT_EQ(none.hookCount, 0);
  expectNear(none.boxMin, V());
  expectNear(none.boxMax, V());
  EXPECT_TRUE(none.dataValues.empty());
  EXPECT_TRUE(none.remoteAccess.empty());
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(DiagramSlots, RefillingASlotStartsFromACleanRecord) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), 0);
  // These calls dirty the name, name position, 3D text, hook display and selection, so that
  // anything the refill forgets to reset shows up below.
  setElementName(d, 0, "core-1");
  setNamePosition(d, 0, 3);
  setText3d(d, 0, "rack", V(1, 0, 0), V(), nullptr);
  setHooksShown(d, 0, true);
  d.elementSlots[0]->selected = 1;
  ASSERT_TRUE(deleteElement(d, 0));
  // Data values stay until the slot is filled again.
  EXPECT_EQ(d.elementSlots[0]->dataValues.size(), 2u);
  // The second mesh differs on purpose from the first: the hook count must go from 2 to 4 and the
  // data values from 2 to none, so leftovers of the cube cannot pass for fresh values.
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
  const Element& e = *d.elementSlots[0];
  EXPECT_EQ(elementName(d, 0), "");
  EXPECT_EQ(e.namePosition, 0);
  EXPECT_FALSE(e.text3d.has_value());
  EXPECT_EQ(e.hooksShown, 0);
  EXPECT_EQ(e.selected, 0);
  EXPECT_TRUE(e.dataValues.empty());
  EXPECT_EQ(e.hookCount, 4);
  EXPECT_DIAGRAM_SOUND(d);
}

}  // namespace
}  // namespace topo
