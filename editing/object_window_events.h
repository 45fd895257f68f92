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

struct Change;

// Opens (or brings back, rebuilt from the records) the window of `type` for the element or
// connector in `slot`; false when the object is gone or the window cannot be made (the owner has
// then said why).
bool openObjectWindowFor(AppState& app, EditorHost& host, uint8_t type, int32_t slot);

// A click (hit code 5) or close-box click (6) on an object window.
void objectWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);

// A key the front window did not use (Delete on a list entry, for example); true when an object
// window took it.
bool objectWindowKey(AppState& app, EditorHost& host, int key);

// Closes the windows whose element or connector no longer exists (after a deletion), and the
// device and interface windows of an element that is no longer a device or a connector that no
// longer carries an interface.
void closeWindowsOfMissingObjects(AppState& app);

// The window a change of `kind` is made in, for the object in `slot` (the one the change names
// first): its window id, or 0 for a kind that no object window records. Element properties (69),
// data (70), remote access (71), monitors (72) and graphs (73); a connector's data (137), its
// interface data (138), OSPF (139), OSPFv3 (140) and IS-IS (141).
int32_t windowOfChange(int32_t kind, int32_t slot);

// After an undo or a redo: every object window closes (each may show values the step just
// replaced), and the window `change` was made in opens again, built from the restored records,
// where it stood when it was still open. Nothing is said when that window cannot be shown now
// (the object is gone, or the window is one this version does not have).
void reopenAfterHistoryStep(AppState& app, EditorHost& host, const Change* change);

// Shows a window that ObjectWindows just made through the window manager; closes it again and
// returns false when the manager has no free slot.
bool showObjectWindow(AppState& app, EditorHost& host, int32_t id);

}  // namespace topo
