#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// The pop-up menus a right click opens on an object, and their further lists. The pop-up keeps
// the menu's kind in its first context value and the object's pick code in the second; icon
// grids of meshes keep the chosen mesh group in the first extra value.
namespace topo {

enum ContextMenuKind : int32_t {
  MENU_ELEMENT = 1, MENU_MESH_GROUPS = 2, MENU_MESHES = 3, MENU_CONNECTOR = 4, MENU_CONN_SHAPE = 5,
  MENU_PASTE_SPECIAL = 6, MENU_ELEVATION = 7, MENU_L3_OPTIONS = 8, MENU_PREDEF_GRAPHS = 9,
  MENU_GRAPHS = 10, MENU_GRAPH = 11, MENU_PREDEF_MONITORS = 12, MENU_L3_INTERFACE = 13, MENU_TEXT = 14,
};

// Where menus open relative to the pointer.
constexpr int kMenuOffset = 1;            // menus of objects: one pixel left of and above
constexpr int kFurtherListLeft = 69, kFurtherListUp = 10;
constexpr int kIconGridLeft = 133;

// Opens the menu of a further list (kinds 2, 3, 5, 6, 8, 9, 10, 12, 13) for the object at the
// pointer; false when it has no items (or the object is gone).
bool openFurtherList(AppState& app, EditorHost& host, int32_t kind, uint32_t pick, int32_t extra,
                     int x, int y);

}  // namespace topo
