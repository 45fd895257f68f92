#pragma once
#include <cstdint>
#include <string>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/window_manager.h"

// What the user commands in diagram mode: the menu bar and the toolbar, the pop-up menus a right
// click opens on an object, the settings windows of the diagram mode and the second step of the
// file commands (the file chosen in the file chooser, acted on by the modal state).
namespace topo {

// The menu bar and toolbar of the diagram mode, built into the (freshly reset) window manager.
void buildDiagramMenus(AppState& app);

// A menu item (hit code 0) or a toolbar option (hit code 1) was chosen; -1 does nothing.
void runMenuCommand(AppState& app, EditorHost& host, int32_t commandId);

// The right-button context menu for the picked object at the pointer (x, y); 0 or a code that
// names no object opens nothing.
void openContextMenu(AppState& app, EditorHost& host, int x, int y, uint32_t pickedId);

// A pop-up item was chosen (hit code 8); the pop-up's context values name the menu and object.
void popupItemChosen(AppState& app, EditorHost& host, const UiHit& hit);

// A click or key in one of the diagram mode's non-modal windows (hit codes 5 to 7).
void diagramWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);

// Clicks in the modal windows the diagram-mode commands show ("About Topolumina...").
void modalWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);

// The outcome of a file choice, acted on by app.modalState.
void fileChosen(AppState& app, EditorHost& host, const std::string& path);
void fileChoiceCancelled(AppState& app, EditorHost& host);

}  // namespace topo
