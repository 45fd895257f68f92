// Groups: the active group decides what is editable.
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/diagram_groups.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

// The group is switched before anything is made, so the new objects must copy 3 from the diagram;
// a fixed default of 0 would leave them not editable.
TEST(Groups, NewObjectsTakeTheActiveGroup) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_TRUE(setActiveGroup(d, 3));
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), 0);
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), 1);
  ASSERT_EQ(addConnector(d, 0, -1, 1, -1, ShapeLine, kGrey, 0.05f, V(), V()), 0);
  EXPECT_EQ(d.elementSlots[0]->group, 3);
  EXPECT_EQ(d.elementSlots[0]->editable, 1);
  EXPECT_EQ(d.connectorSlots[0]->group, 3);
  EXPECT_EQ(d.connectorSlots[0]->editable, 1);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST(Groups, SwitchingTheActiveGroupFlipsOnlyTheTwoGroupsInvolved) {
  TestCatalog meshes;
  Diagram d;
  // Elements 0-4 in groups 0-4, connectors between neighbours in the group of the first.
  for (int g = 0; g < 5; ++g) {
    // Group 0 is active during the setup, so of these five only element 0 ends up editable.
    ASSERT_EQ(addElement(d, V(float(g), 0, 0), V(), V(1, 1, 1), kGrey, kCube, &meshes), g);
    ASSERT_TRUE(setElementGroup(d, g, g));
  }
  for (int g = 0; g < 4; ++g) {
    ASSERT_EQ(addConnector(d, g, -1, g + 1, -1, ShapeLine, kGrey, 0.05f, V(), V()), g);
    ASSERT_TRUE(setConnectorGroup(d, g, g));
  }
  RecordingScene scene;
  ASSERT_TRUE(setActiveGroup(d, 2, &scene));
  EXPECT_EQ(d.activeGroup, 2);
  for (int g = 0; g < 5; ++g) EXPECT_EQ(d.elementSlots[g]->editable, g == 2 ? 1 : 0) << g;
  // Connector 2 becomes editable by its own group, although element 3 at its other end, in group
  // 3, is not.
  for (int g = 0; g < 4; ++g) EXPECT_EQ(d.connectorSlots[g]->editable, g == 2 ? 1 : 0) << g;
  // Only the old group (0) and the new one (2) were touched.
  EXPECT_EQ(scene.calls,
            (std::vector<std::string>{"editable:0", "editable:2", "crebuilt:0", "crebuilt:2"}));
  // By now the scene calls have shown elements first and then connectors, with a connector's
  // change of state reported as a rebuild.
  EXPECT_DIAGRAM_SOUND(d);

  scene.clear();
  ASSERT_TRUE(setActiveGroup(d, 2, &scene));  // the current group: nothing changes
  EXPECT_TRUE(scene.calls.empty());
  // Groups run from 0 to 4. A bad number on either side is refused without a scene call, and group
  // 2 stays active.
  EXPECT_FALSE(setActiveGroup(d, 5, &scene));
  EXPECT_FALSE(setActiveGroup(d, -1, &scene));
  EXPECT_EQ(d.activeGroup, 2);
  EXPECT_TRUE(scene.calls.empty());
  EXPECT_DIAGRAM_SOUND(d);
}

// Editable is worked out again at each change by comparing the object's group with the active one,
// here 1: group 0 gives 0, group 1 gives 1 and group 4 gives 0.
TEST(Groups, MovingAnObjectToAnotherGroupSetsEditableAgainstTheActiveGroup) {
  TestCatalog meshes;
  Diagram d;
  ASSERT_EQ(addElement(d, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), 0);
  ASSERT_TRUE(setActiveGroup(d, 1));
  EXPECT_EQ(d.elementSlots[0]->editable, 0);
  ASSERT_TRUE(setElementGroup(d, 0, 1));
  EXPECT_EQ(d.elementSlots[0]->editable, 1);
  ASSERT_TRUE(setElementGroup(d, 0, 4));
  EXPECT_EQ(d.elementSlots[0]->editable, 0);
  EXPECT_DIAGRAM_SOUND(d);
}

}  // namespace
}  // namespace topo
