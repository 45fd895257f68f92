#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"
#include "ui/window_manager.h"

// The windows of single elements and connectors (properties, data fields, layer-3 settings):
// opening one from a context menu, and handing its clicks and keys to the code that owns its
// window type.
namespace topo {

// Opens (or brings back, rebuilt from the records) the window of `type` for the element or
// connector in `slot`; false when the object is gone or the window cannot be made (the owner has
// then said why).
bool openObjectWindowFor(AppState& app, EditorHost& host, uint8_t type, int32_t slot);

// A click (hit code 5) or close-box click (6) on an object window.
void objectWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);

// A key the front window did not use (Delete on a list entry, for example); true when an object
// window took it.
bool objectWindowKey(AppState& app, EditorHost& host, int key);

// Closes the windows whose element or connector no longer exists (after a deletion).
void closeWindowsOfMissingObjects(AppState& app);

// Shows a window that ObjectWindows just made through the window manager; closes it again and
// returns false when the manager has no free slot.
bool showObjectWindow(AppState& app, EditorHost& host, int32_t id);

}  // namespace topo
