/*
 * Fills a window manager with a fixed set of menus and toolbar buttons. Each menu or toolbar group
 * is added first, and the number it returns is then used to attach its items or options. The calls
 * follow the order in which the entries are listed, with separators added between runs of groups.
 * Every entry carries an id, and no id occurs twice across the two functions: the menus use ids
 * from 101 to 130, the toolbar from 150 to 188. Both functions only add to the manager they are
 * given, and they don't depend on each other.
 */
#pragma once
// The diagram mode's menu bar and toolbar, as the editing layer builds them: the tests and the
// benchmark use the real tables to check that the manager holds them and routes them right.
#include "model/graphics_context.h"
#include "ui/window_manager.h"

namespace topo::testing {

// Adds five menus with 29 items in total. Calling it twice on one manager would issue the same ids
// again.
inline void buildDiagramMenus(WindowManager& m) {
  int file = m.addMenu("File");
  // The ids don't rise with the position: 120 stands between 102 and 103, and 108 comes last. Code
  // that looks for an item has to go by its id, not by its place in the menu.
  const struct { int id; const char* text; } fileItems[] = {
      {101, "New Diagram..."}, {102, "Open Diagram..."}, {120, "Open XML Diagram..."},
      {103, "New Mesh Group"}, {104, "Open Mesh Group..."}, {105, "Save"}, {106, "Save As..."},
      {121, "Export WebGL..."}, {107, "Print..."}, {125, "Preferences"}, {108, "Quit"}};
  for (const auto& i : fileItems) m.addMenuItem(file, i.id, i.text);
  int view = m.addMenu("View");
  m.addMenuItem(view, 109, "Camera Type");
  m.addMenuItem(view, 118, "Predefined Cameras");
  m.addMenuItem(view, 119, "Auto View");
  int options = m.addMenu("Options");
  // Here too the order is that of the list, with 123 directly after 114.
  const struct { int id; const char* text; } optionItems[] = {
      {110, "Add MeshGroup"}, {111, "Connector Settings"}, {112, "Element Settings"},
      {113, "Element Name Settings"}, {114, "Element Actions"}, {123, "Terrain/Floor"}, {129, "Lights"},
      {130, "SNMPv3 Profiles"}};
  for (const auto& i : optionItems) m.addMenuItem(options, i.id, i.text);
  int actions = m.addMenu("Actions");
  m.addMenuItem(actions, 122, "SNMP Autodiscovery");
  m.addMenuItem(actions, 128, "Autodiscovery Preferences");
  m.addMenuItem(actions, 124, "Load IP Data File");
  m.addMenuItem(actions, 126, "Start all Monitors");
  m.addMenuItem(actions, 127, "Stop all Monitors");
  int help = m.addMenu("Help");
  m.addMenuItem(help, 115, "Manual");
  m.addMenuItem(help, 117, "About...");
}

// Adds 23 groups and 9 further options, which makes 32 ids, and six separators.
inline void buildDiagramToolbar(WindowManager& m) {
  // The group call already carries a texture, an id and a text of its own, so only further choices
  // are added as options. The returned number is kept only for groups that get some.
  int g = m.addToolbarGroup("Move", 0, 0, TEXTURE_MOVE, 150, "Move");
  m.addToolbarOption(g, 0, TEXTURE_GRAB, 176, "Grab & Move");
  m.addToolbarSeparator();
  m.addToolbarGroup("Create Text", 0, 0, TEXTURE_TEXT, 188, "Create Text");
  // The variable g is reused from here on, so the options of a group must be added before the next
  // group overwrites it. Line has id 157 through the group itself, and the four options continue
  // with 158 to 161.
  g = m.addToolbarGroup("Connector", 0, 0, TEXTURE_CONN1, 157, "Line");
  m.addToolbarOption(g, 0, TEXTURE_CONN2, 158, "Lightning");
  m.addToolbarOption(g, 0, TEXTURE_CONN3, 159, "Arrow");
  m.addToolbarOption(g, 0, TEXTURE_CONN4, 160, "D Arrow");
  m.addToolbarOption(g, 0, TEXTURE_BEND, 161, "Bend");
  m.addToolbarSeparator();
  m.addToolbarGroup("Select", 0, 0, TEXTURE_SELECT, 155, "Select");
  m.addToolbarGroup("Copy", 0, 0, TEXTURE_COPY, 153, "Copy");
  m.addToolbarGroup("Paste", 0, 0, TEXTURE_PASTE, 154, "Paste");
  m.addToolbarGroup("Delete", 0, 0, TEXTURE_DELETE, 156, "Delete");
  m.addToolbarGroup("Undo", 0, 0, TEXTURE_UNDO, 181, "Undo");
  m.addToolbarGroup("Redo", 0, 0, TEXTURE_REDO, 182, "Redo");
  // This is the only group that passes 1 instead of 0 as its second argument.
  g = m.addToolbarGroup("Group", 1, 0, TEXTURE_GROUPBACKGROUND, 163, "Background");
  m.addToolbarOption(g, 0, TEXTURE_GROUP1, 164, "Group 1");
  m.addToolbarOption(g, 0, TEXTURE_GROUP2, 165, "Group 2");
  m.addToolbarOption(g, 0, TEXTURE_GROUP3, 166, "Group 3");
  m.addToolbarOption(g, 0, TEXTURE_GROUP4, 167, "Group 4");
  m.addToolbarSeparator();
  m.addToolbarGroup("Show/Hide Hooks", 0, 0, TEXTURE_SHOWHOOKS, 162, "Show/Hide Hooks");
  m.addToolbarGroup("Show/Hide Meshes", 0, 0, TEXTURE_MESHGROUP, 168, "Show/Hide Meshes");
  m.addToolbarSeparator();
  m.addToolbarGroup("Create Elevation", 0, 0, TEXTURE_CREATEELEV, 169, "Create Elevation");
  m.addToolbarGroup("Move Elevation", 0, 0, TEXTURE_MOVEELEV, 170, "Move Elevation");
  m.addToolbarGroup("Resize Elevation", 0, 0, TEXTURE_RESIZEELEV, 171, "Resize Elevation");
  m.addToolbarGroup("Height Elevation", 0, 0, TEXTURE_RESIZEVELEV, 172, "Height Elevation");
  m.addToolbarGroup("Top Elevation", 0, 0, TEXTURE_MOVEELEVTOP, 173, "Top Elevation");
  m.addToolbarSeparator();
  // Ids 174 and 175 are followed by 177 in the next run, because 176 is already taken by the Grab
  // & Move option of the first group.
  m.addToolbarGroup("Rotate Graph", 0, 0, TEXTURE_ROTATEGRAPH, 174, "Rotate Graph");
  m.addToolbarGroup("Resize Graph", 0, 0, TEXTURE_RESIZEGRAPH, 175, "Resize Graph");
  m.addToolbarSeparator();
  m.addToolbarGroup("Show/Hide OSPF", 0, 0, TEXTURE_OSPF, 177, "Show/Hide OSPF");
  m.addToolbarGroup("Show/Hide OSPFv3", 0, 0, TEXTURE_OSPFV3, 178, "Show/Hide OSPFv3");
  m.addToolbarGroup("Show/Hide ISIS", 0, 0, TEXTURE_ISIS, 179, "Show/Hide ISIS");
  m.addToolbarGroup("Show/Hide BGP", 0, 0, TEXTURE_BGP, 180, "Show/Hide BGP");
}

}  // namespace topo::testing
