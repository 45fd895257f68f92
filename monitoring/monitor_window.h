#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"

// "Monitors of %s" (object window type 0x0B): the monitor definitions of a layer-3 device. The
// list with "ADD MONITOR" and "DELETE MONITOR"; the chosen monitor in the group "Monitor %s" with
// its name, type, period and the fields of its type, "Save" and "Test Now". ADD, DELETE and Save
// each record one change of the device's monitors (kind 72).
namespace topo {

// Opens the window of the device in `elementSlot` (nothing chosen); false, with
// "Error opening monitors window." shown, when it cannot be made.
bool openMonitorsWindow(AppState& app, EditorHost& host, int32_t elementSlot);

// A click on the window (hit code 5), handed on by the object-window dispatcher.
void monitorsWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);

}  // namespace topo
