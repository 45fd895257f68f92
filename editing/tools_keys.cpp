/*
 * Maps key presses to the same commands and tools the toolbar offers. A press is handled in four
 * resting states and ignored during a drag. Delete, copy, paste, find and hook display run as menu
 * commands, the function keys F1 to F7 arm tools, and the digits open mesh groups. The state found
 * on entry is put back when a command leaves a one-shot state behind.
 */
#include <algorithm>

#include "editing/commands.h"
#include "editing/menus.h"
#include "editing/tools.h"
#include "editing/tools_support.h"

namespace topo {

namespace {

// Expands the n-th loaded mesh group (0-based) in the mesh panel, as a click on its row does.
void expandMeshGroup(AppState& app, int group, uint64_t now) {
  if (!app.windowManager) return;
  WindowManager& wm = *app.windowManager;
  if (group < 0 || group >= static_cast<int>(wm.meshCatalog.groups.size())) return;
  MeshPanel& panel = wm.meshPanel;
  // Pressing the digit of the group already open keeps its current page and change time.
  if (panel.expandedGroup == group) return;
  panel.previousGroup = panel.expandedGroup;
  panel.changeTime = now;
  panel.expandedGroup = group;
  panel.meshCount = static_cast<int>(wm.meshCatalog.groups[group].meshes.size());
  // Rounds up, so one mesh more than a full page gives two pages; an empty group still counts as
  // one page.
  panel.pageCount = std::max(1, (panel.meshCount + kMeshesPerPage - 1) / kMeshesPerPage);
  panel.page = 0;
}

void armFromKey(AppState& app, int32_t command) {
  armToolbarCommand(app, command);
  reselectTool(app);
}

}  // namespace

bool keyPressed(AppState& app, EditorHost& host, const irr::SEvent::SKeyInput& key) {
  const int state = app.interactionState;
  if (state != STATE_IDLE && state != STATE_CONNECTOR_ARMED && state != STATE_SELECT_ARMED &&
      state != STATE_BEND_ARMED)
    return false;
  const irr::EKEY_CODE code = key.Key;
  if (code == irr::KEY_DELETE) {
    runMenuCommand(app, host, CMD_DELETE);
  } else if (code >= irr::KEY_KEY_1 && code <= irr::KEY_KEY_9 && !key.Control) {
    // The digit keys count from 1 and the groups from 0: key 3 opens group 2.
    expandMeshGroup(app, code - irr::KEY_KEY_1, host.now());
  } else if (key.Control && code == irr::KEY_KEY_C) {
    runMenuCommand(app, host, CMD_COPY);
  } else if (key.Control && code == irr::KEY_KEY_V) {
    runMenuCommand(app, host, CMD_PASTE);
  } else if (key.Control && code == irr::KEY_KEY_F) {
    runMenuCommand(app, host, CMD_FIND);
  } else if (code == irr::KEY_F1) {
    armFromKey(app, app.grabMoveDefault ? CMD_GRAB_MOVE : CMD_MOVE);
  } else if (code == irr::KEY_F2) {
    armFromKey(app, CMD_SELECT);
  } else if (code >= irr::KEY_F3 && code <= irr::KEY_F6) {
    // Relies on the four connector commands being consecutive: F5 gives 157 + 2 = 159, the arrow.
    armFromKey(app, CMD_LINE + (code - irr::KEY_F3));
  } else if (code == irr::KEY_F7) {
    armFromKey(app, CMD_BEND);
  } else if (code == irr::KEY_F12) {
    runMenuCommand(app, host, CMD_SHOW_HOOKS);
  }
  // One-shot commands run from a key hold no state: the state stays what it was.
  if (app.interactionState == STATE_COPY || app.interactionState == STATE_PASTE ||
      app.interactionState == STATE_DELETE || app.interactionState == STATE_TOGGLE_HELD) {
    app.interactionState = state;
    reselectTool(app);
  }
  return false;
}

}  // namespace topo
