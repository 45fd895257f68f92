#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// Small services the diagram-mode commands share.
namespace topo {

// The message window with the error icon and the button "OK"; modal state 8.
void showError(AppState& app, EditorHost& host, const char* title, const char* text);
void showError2(AppState& app, EditorHost& host, const char* title, const char* line1,
                const char* line2);

// Opens one of the fixed windows (non-modal) with the current time; an open window stays where
// it is.
void openFixedWindow(AppState& app, EditorHost& host, int fixedIndex);

// Tells the toolkit's mesh panel and icon catalog which mesh groups the library now holds.
void refreshMeshCatalog(AppState& app);

}  // namespace topo
