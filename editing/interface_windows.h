#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"

// The windows of a connector's layer-3 side: connector properties (0x06), interface data (0x08)
// and the interface's OSPF (0x0C), OSPFv3 (0x0D) and IS-IS (0x0E) settings.
namespace topo {

bool openInterfaceWindow(AppState& app, EditorHost& host, uint8_t type, int32_t connectorSlot);
void interfaceWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);
// A key the window's widgets did not use (Delete on an address list entry); true when taken.
bool interfaceWindowKey(AppState& app, EditorHost& host, int32_t windowId, int key);

}  // namespace topo
