#pragma once
#include <cstdint>

#include "ui/window_manager.h"

// The diagram mode's menu bar and toolbar, and the command ids their items carry.
namespace topo {

enum MenuCommand : int32_t {
  CMD_NEW_DIAGRAM = 101, CMD_OPEN_DIAGRAM = 102, CMD_NEW_MESHGROUP = 103, CMD_OPEN_MESHGROUP = 104,
  CMD_SAVE = 105, CMD_SAVE_AS = 106, CMD_PRINT = 107, CMD_QUIT = 108, CMD_CAMERA_TYPE = 109,
  CMD_ADD_MESHGROUP = 110, CMD_CONNECTOR_SETTINGS = 111, CMD_ELEMENT_SETTINGS = 112,
  CMD_NAME_SETTINGS = 113, CMD_ELEMENT_ACTIONS = 114, CMD_MANUAL = 115, CMD_ABOUT = 117,
  CMD_PREDEFINED_CAMERAS = 118, CMD_AUTO_VIEW = 119, CMD_OPEN_XML = 120, CMD_EXPORT_WEBGL = 121,
  CMD_AUTODISCOVERY = 122, CMD_TERRAIN = 123, CMD_LOAD_IP_DATA = 124, CMD_PREFERENCES = 125,
  CMD_START_ALL_MONITORS = 126, CMD_STOP_ALL_MONITORS = 127, CMD_DISCOVERY_PREFERENCES = 128,
  CMD_LIGHTS = 129, CMD_SNMP_PROFILES = 130,
  CMD_FIND = 140,
};

enum ToolbarCommand : int32_t {
  TOOL_MOVE = 150, TOOL_COPY = 153, TOOL_PASTE = 154, TOOL_SELECT = 155, TOOL_DELETE = 156,
  TOOL_LINE = 157, TOOL_LIGHTNING = 158, TOOL_ARROW = 159, TOOL_DOUBLE_ARROW = 160, TOOL_BEND = 161,
  TOOL_SHOW_HOOKS = 162, TOOL_GROUP_BACKGROUND = 163, TOOL_GROUP1 = 164, TOOL_GROUP4 = 167,
  TOOL_SHOW_MESHES = 168, TOOL_CREATE_ELEVATION = 169, TOOL_MOVE_ELEVATION = 170,
  TOOL_RESIZE_ELEVATION = 171, TOOL_HEIGHT_ELEVATION = 172, TOOL_TOP_ELEVATION = 173,
  TOOL_ROTATE_GRAPH = 174, TOOL_RESIZE_GRAPH = 175, TOOL_GRAB_MOVE = 176, TOOL_SHOW_OSPF = 177,
  TOOL_SHOW_OSPFV3 = 178, TOOL_SHOW_ISIS = 179, TOOL_SHOW_BGP = 180, TOOL_UNDO = 181,
  TOOL_REDO = 182, TOOL_CREATE_TEXT = 188,
};

// Fills an empty window manager with the menus "File", "View", "Options", "Actions", "Help" and
// the toolbar groups; the first option of each group is its selection.
void buildDiagramMenuBar(WindowManager& m);
void buildDiagramToolbar(WindowManager& m);
// The mesh-group editor's File menu and its page entries.
void buildMeshEditorMenus(WindowManager& m);

}  // namespace topo
