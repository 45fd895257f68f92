// The diagram mode's menu bar and toolbar hold exactly the items of the program's tables, in
// order, enabled, with their command ids, pictures and sets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editing/commands.h"
#include "editing/menus.h"
#include "model/graphics_context.h"

namespace topo {
namespace {

// The expected menus and toolbar groups are written out as plain tables, and the tests build the
// real bars into a WindowManager and walk both side by side. Two tests compare the stored fields,
// such as ids, texts, pictures and sets. The third builds both bars through an AppState and clicks
// at pixel positions, so it also depends on the order and count of the entries. Counts are
// asserted before the loops because the expected size drives the indexing into the built arrays.
struct ExpectedMenu {
  const char* name;
  std::vector<std::pair<int, const char*>> items;
};

// Items are compared by position, not looked up by id, and the ids do not rise in display order:
// in File, 120 stands between 102 and 103. Moving a row therefore fails the test even when its id
// and text stay the same.
const std::vector<ExpectedMenu> kMenus = {
    {"File",
     {{101, "New Diagram..."}, {102, "Open Diagram..."}, {120, "Open XML Diagram..."}, {103, "New Mesh Group"},
      {104, "Open Mesh Group..."}, {105, "Save"}, {106, "Save As..."}, {121, "Export WebGL..."},
      {107, "Print..."}, {125, "Preferences"}, {108, "Quit"}}},
    {"View", {{109, "Camera Type"}, {118, "Predefined Cameras"}, {119, "Auto View"}, {140, "Find..."}}},
    {"Options",
     {{110, "Add MeshGroup"}, {111, "Connector Settings"}, {112, "Element Settings"},
      {113, "Element Name Settings"}, {114, "Element Actions"}, {123, "Terrain/Floor"}, {129, "Lights"},
      {130, "SNMPv3 Profiles"}}},
    {"Actions",
     {{122, "SNMP Autodiscovery"}, {128, "Autodiscovery Preferences"}, {124, "Load IP Data File"},
      {126, "Start all Monitors"}, {127, "Stop all Monitors"}, {145, "Start all Link Loads"},
      {146, "Stop all Link Loads"}, {147, "Thicken Loaded Links"}}},
    {"Help", {{115, "Manual"}, {117, "About..."}}},
};

TEST(DiagramMenus, MenuBarMatchesTheTable) {
  WindowManager m;
  buildDiagramMenuBar(m);
  ASSERT_EQ(m.menuCount, static_cast<int>(kMenus.size()));
  for (size_t i = 0; i < kMenus.size(); ++i) {
    const Menu& menu = m.menus[i];
    SCOPED_TRACE(kMenus[i].name);
    EXPECT_STREQ(menu.name, kMenus[i].name);
    EXPECT_EQ(menu.enabled, 1);
    // This has to be a fatal check, since the inner loop reads as many built items as the table
    // lists: 11 for File, so items[10] must exist.
    ASSERT_EQ(menu.itemCount, static_cast<int>(kMenus[i].items.size()));
    for (size_t j = 0; j < kMenus[i].items.size(); ++j) {
      EXPECT_EQ(menu.items[j].commandId, kMenus[i].items[j].first) << j;
      EXPECT_STREQ(menu.items[j].text, kMenus[i].items[j].second) << j;
      EXPECT_EQ(menu.items[j].enabled, 1) << j;
      EXPECT_EQ(menu.items[j].value, 0) << j;
    }
  }
}

struct ExpectedOption {
  int picture;
  int id;
  const char* name;
};
// The order of the options matters: an option's index is the number that a group's selected field
// holds. The set is the index into activeGroup under which the group becomes active.
struct ExpectedGroup {
  const char* name;  // null: a separator
  int set;
  std::vector<ExpectedOption> options;
};

// Separators take up a position like any group, so "Group" is entry 11 and the bar has 29 entries.
// The click test below relies on both numbers. "Group" is also the one entry in set 1.
const std::vector<ExpectedGroup> kToolbar = {
    {"Move", 0, {{TEXTURE_MOVE, 150, "Move"}, {TEXTURE_GRAB, 176, "Grab & Move"}}},
    {nullptr, 0, {}},
    {"Create Text", 0, {{TEXTURE_TEXT, 188, "Create Text"}}},
    {"Connector", 0,
     {{TEXTURE_CONN1, 157, "Line"}, {TEXTURE_CONN2, 158, "Lightning"}, {TEXTURE_CONN3, 159, "Arrow"},
      {TEXTURE_CONN4, 160, "D Arrow"}, {TEXTURE_BEND, 161, "Bend"}}},
    {nullptr, 0, {}},
    {"Select", 0, {{TEXTURE_SELECT, 155, "Select"}}},
    {"Copy", 0, {{TEXTURE_COPY, 153, "Copy"}}},
    {"Paste", 0, {{TEXTURE_PASTE, 154, "Paste"}}},
    {"Delete", 0, {{TEXTURE_DELETE, 156, "Delete"}}},
    {"Undo", 0, {{TEXTURE_UNDO, 181, "Undo"}}},
    {"Redo", 0, {{TEXTURE_REDO, 182, "Redo"}}},
    {"Group", 1,
     {{TEXTURE_GROUPBACKGROUND, 163, "Background"}, {TEXTURE_GROUP1, 164, "Group 1"},
      {TEXTURE_GROUP2, 165, "Group 2"}, {TEXTURE_GROUP3, 166, "Group 3"}, {TEXTURE_GROUP4, 167, "Group 4"}}},
    {nullptr, 0, {}},
    {"Show/Hide Hooks", 0, {{TEXTURE_SHOWHOOKS, 162, "Show/Hide Hooks"}}},
    {"Show/Hide Meshes", 0, {{TEXTURE_MESHGROUP, 168, "Show/Hide Meshes"}}},
    {nullptr, 0, {}},
    {"Create Elevation", 0, {{TEXTURE_CREATEELEV, 169, "Create Elevation"}}},
    {"Move Elevation", 0, {{TEXTURE_MOVEELEV, 170, "Move Elevation"}}},
    {"Resize Elevation", 0, {{TEXTURE_RESIZEELEV, 171, "Resize Elevation"}}},
    {"Height Elevation", 0, {{TEXTURE_RESIZEVELEV, 172, "Height Elevation"}}},
    {"Top Elevation", 0, {{TEXTURE_MOVEELEVTOP, 173, "Top Elevation"}}},
    {nullptr, 0, {}},
    {"Rotate Graph", 0, {{TEXTURE_ROTATEGRAPH, 174, "Rotate Graph"}}},
    {"Resize Graph", 0, {{TEXTURE_RESIZEGRAPH, 175, "Resize Graph"}}},
    {nullptr, 0, {}},
    {"Show/Hide OSPF", 0, {{TEXTURE_OSPF, 177, "Show/Hide OSPF"}}},
    {"Show/Hide OSPFv3", 0, {{TEXTURE_OSPFV3, 178, "Show/Hide OSPFv3"}}},
    {"Show/Hide ISIS", 0, {{TEXTURE_ISIS, 179, "Show/Hide ISIS"}}},
    {"Show/Hide BGP", 0, {{TEXTURE_BGP, 180, "Show/Hide BGP"}}},
};

TEST(DiagramMenus, ToolbarMatchesTheTable) {
  WindowManager m;
  buildDiagramToolbar(m);
  ASSERT_EQ(m.toolbarCount, static_cast<int>(kToolbar.size()));
  for (size_t i = 0; i < kToolbar.size(); ++i) {
    const ToolbarGroup& g = m.toolbar[i];
    const ExpectedGroup& e = kToolbar[i];
    SCOPED_TRACE("group " + std::to_string(i));
    // Only the flag and the empty option list matter for a separator, so its name and set are not
    // compared.
    if (!e.name) {
      EXPECT_EQ(g.separator, 1);
      EXPECT_EQ(g.optionCount, 0);
      continue;
    }
    EXPECT_EQ(g.separator, 0);
    EXPECT_STREQ(g.name, e.name);
    EXPECT_EQ(g.set, e.set);
    EXPECT_EQ(g.selected, 0) << "the first option is selected initially";
    ASSERT_EQ(g.optionCount, static_cast<int>(e.options.size()));
    for (size_t k = 0; k < e.options.size(); ++k) {
      EXPECT_EQ(g.options[k].source, IMAGE_TEXTURE_TABLE) << k;
      EXPECT_EQ(g.options[k].index, e.options[k].picture) << k;
      EXPECT_EQ(g.options[k].commandId, e.options[k].id) << k;
      EXPECT_STREQ(g.options[k].name, e.options[k].name) << k;
    }
  }
  // -1 means that no group of the set is active. Building gives each group a selected option but
  // activates none of them.
  for (int set = 0; set < kToolbarSets; ++set) EXPECT_EQ(m.activeGroup[set], -1);
}

// Built into the application's freshly reset window manager, the bar and toolbar answer clicks
// with their command ids, and "Grab & Move" can be chosen from code as a new diagram does.
TEST(DiagramMenus, BuiltBarsRouteTheirCommands) {
  AppState app;
  app.windowManager = std::make_unique<WindowManager>();
  // One call fills both bars, and it needs the window manager created just before, because that is
  // where they are stored.
  buildDiagramMenus(app);
  WindowManager& m = *app.windowManager;
  EXPECT_EQ(m.menuCount, 5);
  EXPECT_EQ(m.toolbarCount, 29);
  UiHit hit;
  // Menu titles are 90 wide, so x = 190 falls in column 2, counted from 0. The menu must be open
  // before the next click can reach an item.
  ASSERT_TRUE(m.routeClick(nullptr, 90 * 2 + 10, 10, 0, hit));  // opens "Options"
  // Items start at y = 20 and are 22 high: y = 96 gives (96 - 20) / 22 = 3, the fourth row.
  ASSERT_TRUE(m.routeClick(nullptr, 90 * 2 + 20, 20 + 22 * 3 + 10, 0, hit));
  EXPECT_EQ(hit.code, HIT_MENU);
  EXPECT_EQ(hit.id, 113) << "fourth item of Options is Element Name Settings";
  // 176 is the second option of the first group, so choosing it both activates group 0 in set 0
  // and moves that group's selected index to 1.
  ASSERT_TRUE(m.selectToolbarCommand(176));
  EXPECT_EQ(m.activeGroup[0], 0);
  EXPECT_EQ(m.toolbar[0].selected, 1);
  // Toolbar entries are 24 wide, separators included, so x = 274 lands in entry 11.
  ASSERT_TRUE(m.routeClick(nullptr, 24 * 11 + 10, 30, 0, hit));  // the "Group" group
  EXPECT_EQ(hit.code, HIT_TOOLBAR);
  // A click on a group reports its selected option, which is still the first one here:
  // "Background", 163.
  EXPECT_EQ(hit.id, 163);
  EXPECT_EQ(m.activeGroup[1], 11);
  EXPECT_EQ(m.activeGroup[0], 0) << "the group control has its own set";
}

}  // namespace
}  // namespace topo
