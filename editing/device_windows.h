#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"

// The windows of a layer-3 device: management and loopback (0x04), interfaces (0x05), routing
// protocols (0x0F) and BGP peers (0x10).
namespace topo {

bool openDeviceWindow(AppState& app, EditorHost& host, uint8_t type, int32_t elementSlot);
void deviceWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);
// A key the window's widgets did not use; true when taken.
bool deviceWindowKey(AppState& app, EditorHost& host, int32_t windowId, int key);

}  // namespace topo
