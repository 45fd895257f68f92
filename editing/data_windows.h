#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"

// The element properties window (type 0x01) and the edit window of a data-field list: the
// element's data (0x02) and the connector's data (0x07).
namespace topo {

bool openElementPropertiesWindow(AppState& app, EditorHost& host, int32_t slot);
// type: OBJWIN_ELEMENT_DATA or OBJWIN_CONNECTOR_DATA.
bool openDataWindow(AppState& app, EditorHost& host, uint8_t type, int32_t slot);
void dataWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);

}  // namespace topo
