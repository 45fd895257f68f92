#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// The commands that change the diagram at once: the toolbar's Copy, Paste, Delete, Undo, Redo,
// groups and hooks, and the "Apply to Selected" buttons of the settings windows. Each records
// one change with the ChangeTracker; failures are shown in the message window.
namespace topo {

// "Copy": the first selected object's look goes into the settings windows, the selection into
// the diagram's clipboard.
void copySelection(AppState& app);
// "Paste" at the point under the centre of the screen (floor or object only).
void pasteAtScreenCentre(AppState& app, EditorHost& host);
// "Paste" at a given point: one compound change. False when nothing was pasted.
bool pasteAt(AppState& app, const irr::core::vector3df& point);
// "Delete": every selected object in selection order, one compound change; the selection is
// cleared. False when nothing was deleted.
bool deleteSelection(AppState& app);
// "Undo" and "Redo" with their messages. A step that went well closes every object window and
// opens again, with the restored values, the one its change was made in.
void undoChange(AppState& app, EditorHost& host);
void redoChange(AppState& app, EditorHost& host);
// Groups 163 to 167: the selection is cleared and group g becomes the active one.
void chooseActiveGroup(AppState& app, int32_t group);
// "Show/Hide Hooks" for every element: all are hidden when any is shown, else all shown.
void toggleAllHooks(AppState& app);

// "Connector Settings" button: only with exactly one connector selected (and nothing else).
bool applyConnectorSettings(AppState& app);
// "Element Settings" button: every selected element takes the colour (one change, kind 74).
bool applyElementSettings(AppState& app);
// "Name Position" button.
bool applyNamePosition(AppState& app);
// "Actions": the layer (row 0 background, 1-4 groups) of every selected element and connector
// (kind 75), and unhooking every selected element (kind 80).
bool applyLayerChange(AppState& app);
bool unhookSelection(AppState& app);

}  // namespace topo
