/*
 * Fills a window manager with the menus and toolbar of the diagram mode or of the mesh-group
 * editor. The contents are written as tables that pair a command id with a text, and for the
 * toolbar also a picture. Small helpers walk these tables and make the manager calls, so entries
 * are added in the order they are written. buildDiagramMenus is the entry point for the diagram
 * mode and builds the settings windows before it touches the manager.
 */
#include "editing/menus.h"

#include "editing/commands.h"
#include "editing/settings_windows.h"
#include "meshedit/mesh_editor.h"
#include "model/graphics_context.h"

namespace topo {

namespace {

// One menu entry. The texts used here are string literals, so the pointers stay valid for the
// whole run.
struct Item {
  int32_t id;
  const char* text;
};

void addMenuWith(WindowManager& m, const char* name, std::initializer_list<Item> items) {
  int menu = m.addMenu(name);
  // A negative index means the menu could not be added, and its items are skipped rather than sent
  // to an invalid menu.
  if (menu < 0) return;
  for (const Item& i : items) m.addMenuItem(menu, i.id, i.text);
}

// One toolbar choice. The tables below fill it by position, and since picture and id are both
// integers, swapping them would still compile.
struct Option {
  int32_t picture;
  int32_t id;
  const char* name;
};

// A group whose options all show texture-table pictures; set 0 unless given.
void addGroup(WindowManager& m, const char* name, std::initializer_list<Option> options, int set = 0) {
  // The list must hold at least one option, because the first is read without a test.
  const Option* first = options.begin();
  int g = m.addToolbarGroup(name, set, IMAGE_TEXTURE_TABLE, first->picture, first->id, first->name);
  if (g < 0) return;
  // Starts at the second option, as the first went in with the group itself. The "Connector" group
  // with its five options makes one addToolbarGroup call and four addToolbarOption calls.
  for (const Option* o = first + 1; o != options.end(); ++o)
    m.addToolbarOption(g, IMAGE_TEXTURE_TABLE, o->picture, o->id, o->name);
}

// A group of one option named like the group.
void addSingle(WindowManager& m, const char* name, int32_t picture, int32_t id) {
  // With a single option the loop in addGroup does not run, and the name serves both the group and
  // the option.
  addGroup(m, name, {{picture, id, name}});
}

}  // namespace

void buildDiagramMenuBar(WindowManager& m) {
  // The order of the items is independent of their ids: CMD_OPEN_XML is 120 but sits third,
  // between 102 and 103. An item can be moved without renumbering.
  addMenuWith(m, "File",
              {{CMD_NEW_DIAGRAM, "New Diagram..."}, {CMD_OPEN_DIAGRAM, "Open Diagram..."},
               {CMD_OPEN_XML, "Open XML Diagram..."}, {CMD_NEW_MESHGROUP, "New Mesh Group"},
               {CMD_OPEN_MESHGROUP, "Open Mesh Group..."}, {CMD_SAVE, "Save"},
               {CMD_SAVE_AS, "Save As..."}, {CMD_EXPORT_WEBGL, "Export WebGL..."},
               {CMD_PRINT, "Print..."}, {CMD_PREFERENCES, "Preferences"}, {CMD_QUIT, "Quit"}});
  addMenuWith(m, "View",
              {{CMD_CAMERA_TYPE, "Camera Type"}, {CMD_PREDEFINED_CAMERAS, "Predefined Cameras"},
               {CMD_AUTO_VIEW, "Auto View"}, {CMD_FIND, "Find..."}});
  addMenuWith(m, "Options",
              {{CMD_ADD_MESHGROUP, "Add MeshGroup"}, {CMD_CONNECTOR_SETTINGS, "Connector Settings"},
               {CMD_ELEMENT_SETTINGS, "Element Settings"}, {CMD_NAME_SETTINGS, "Element Name Settings"},
               {CMD_ELEMENT_ACTIONS, "Element Actions"}, {CMD_TERRAIN, "Terrain/Floor"},
               {CMD_LIGHTS, "Lights"}, {CMD_SNMP_PROFILES, "SNMPv3 Profiles"}});
  addMenuWith(m, "Actions",
              {{CMD_AUTODISCOVERY, "SNMP Autodiscovery"},
               {CMD_DISCOVERY_PREFERENCES, "Autodiscovery Preferences"},
               {CMD_LOAD_IP_DATA, "Load IP Data File"}, {CMD_START_ALL_MONITORS, "Start all Monitors"},
               {CMD_STOP_ALL_MONITORS, "Stop all Monitors"},
               {CMD_START_ALL_LINK_LOADS, "Start all Link Loads"},
               {CMD_STOP_ALL_LINK_LOADS, "Stop all Link Loads"},
               {CMD_THICKEN_LINK_LOADS, "Thicken Loaded Links"}});
  addMenuWith(m, "Help", {{CMD_MANUAL, "Manual"}, {CMD_ABOUT, "About..."}});
}

// Groups and separators are added in call order, so a separator belongs to the gap between the
// calls around it.
void buildDiagramToolbar(WindowManager& m) {
  // "Move" has to stay first to remain the group's initial selection.
  addGroup(m, "Move", {{TEXTURE_MOVE, TOOL_MOVE, "Move"}, {TEXTURE_GRAB, TOOL_GRAB_MOVE, "Grab & Move"}});
  m.addToolbarSeparator();
  addSingle(m, "Create Text", TEXTURE_TEXT, TOOL_CREATE_TEXT);
  addGroup(m, "Connector",
           {{TEXTURE_CONN1, TOOL_LINE, "Line"}, {TEXTURE_CONN2, TOOL_LIGHTNING, "Lightning"},
            {TEXTURE_CONN3, TOOL_ARROW, "Arrow"}, {TEXTURE_CONN4, TOOL_DOUBLE_ARROW, "D Arrow"},
            {TEXTURE_BEND, TOOL_BEND, "Bend"}});
  m.addToolbarSeparator();
  addSingle(m, "Select", TEXTURE_SELECT, TOOL_SELECT);
  addSingle(m, "Copy", TEXTURE_COPY, TOOL_COPY);
  addSingle(m, "Paste", TEXTURE_PASTE, TOOL_PASTE);
  addSingle(m, "Delete", TEXTURE_DELETE, TOOL_DELETE);
  addSingle(m, "Undo", TEXTURE_UNDO, TOOL_UNDO);
  addSingle(m, "Redo", TEXTURE_REDO, TOOL_REDO);
  // Groups 2 and 3 have no ids of their own and are counted from TOOL_GROUP1: 164 + 1 = 165 and
  // 164 + 2 = 166, just below TOOL_GROUP4 at 167. Renumbering has to keep these four in a row.
  // This is the one group that passes set 1 instead of the default 0.
  addGroup(m, "Group",
           {{TEXTURE_GROUPBACKGROUND, TOOL_GROUP_BACKGROUND, "Background"},
            {TEXTURE_GROUP1, TOOL_GROUP1, "Group 1"}, {TEXTURE_GROUP2, TOOL_GROUP1 + 1, "Group 2"},
            {TEXTURE_GROUP3, TOOL_GROUP1 + 2, "Group 3"}, {TEXTURE_GROUP4, TOOL_GROUP4, "Group 4"}},
           1);
  m.addToolbarSeparator();
  addSingle(m, "Show/Hide Hooks", TEXTURE_SHOWHOOKS, TOOL_SHOW_HOOKS);
  addSingle(m, "Show/Hide Meshes", TEXTURE_MESHGROUP, TOOL_SHOW_MESHES);
  m.addToolbarSeparator();
  addSingle(m, "Create Elevation", TEXTURE_CREATEELEV, TOOL_CREATE_ELEVATION);
  addSingle(m, "Move Elevation", TEXTURE_MOVEELEV, TOOL_MOVE_ELEVATION);
  addSingle(m, "Resize Elevation", TEXTURE_RESIZEELEV, TOOL_RESIZE_ELEVATION);
  addSingle(m, "Height Elevation", TEXTURE_RESIZEVELEV, TOOL_HEIGHT_ELEVATION);
  addSingle(m, "Top Elevation", TEXTURE_MOVEELEVTOP, TOOL_TOP_ELEVATION);
  m.addToolbarSeparator();
  addSingle(m, "Rotate Graph", TEXTURE_ROTATEGRAPH, TOOL_ROTATE_GRAPH);
  addSingle(m, "Resize Graph", TEXTURE_RESIZEGRAPH, TOOL_RESIZE_GRAPH);
  m.addToolbarSeparator();
  addSingle(m, "Show/Hide OSPF", TEXTURE_OSPF, TOOL_SHOW_OSPF);
  addSingle(m, "Show/Hide OSPFv3", TEXTURE_OSPFV3, TOOL_SHOW_OSPFV3);
  addSingle(m, "Show/Hide ISIS", TEXTURE_ISIS, TOOL_SHOW_ISIS);
  addSingle(m, "Show/Hide BGP", TEXTURE_BGP, TOOL_SHOW_BGP);
}

void buildMeshEditorMenus(WindowManager& m) {
  // Uses the same command ids as the diagram's File menu, so an id means the same command in both
  // modes even where the text differs, as with CMD_OPEN_XML. Export, print and preferences are
  // left out.
  addMenuWith(m, "File",
              {{CMD_NEW_DIAGRAM, "New Diagram..."}, {CMD_OPEN_DIAGRAM, "Open Diagram..."},
               {CMD_OPEN_XML, "Load XML Diagram"}, {CMD_NEW_MESHGROUP, "New Mesh Group"},
               {CMD_OPEN_MESHGROUP, "Open Mesh Group..."}, {CMD_SAVE, "Save"},
               {CMD_SAVE_AS, "Save As..."}, {CMD_QUIT, "Quit"}});
  // The four page entries get their ids from pageCommand instead of the ToolbarCommand list.
  addSingle(m, "Mesh Group", TEXTURE_MESHGROUP, pageCommand(PAGE_GROUP_PROPERTIES));
  addSingle(m, "Mesh", TEXTURE_MESH, pageCommand(PAGE_MESHES));
  addSingle(m, "Window", TEXTURE_WINDOW, pageCommand(PAGE_LEGACY_FORMS));
  addSingle(m, "Hooks", TEXTURE_HOOKS, pageCommand(PAGE_HOOKS));
}

void buildDiagramMenus(AppState& app) {
  // The settings windows are built once, with the first diagram, and keep their values for the
  // diagrams after it.
  if (app.fixedWindows[WIN_CONNECTOR_SETTINGS].widgets.empty()) buildSettingsWindows(app);
  // Tested after the settings windows, so those are built even when there is no window manager
  // yet.
  if (!app.windowManager) return;
  // Neither builder removes existing entries, so a manager that was already filled has to be
  // emptied before this runs again.
  buildDiagramMenuBar(*app.windowManager);
  buildDiagramToolbar(*app.windowManager);
}

}  // namespace topo
