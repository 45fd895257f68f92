#include "editing/object_window_events.h"

#include <vector>

#include "editing/commands_common.h"
#include "editing/data_windows.h"
#include "editing/device_windows.h"
#include "editing/interface_windows.h"

namespace topo {

namespace {

enum class Owner { None, Data, Device, Interface };

Owner ownerOf(uint8_t type) {
  switch (type) {
    case OBJWIN_ELEMENT_PROPERTIES: case OBJWIN_ELEMENT_DATA: case OBJWIN_CONNECTOR_DATA:
      return Owner::Data;
    case OBJWIN_MGMT_LOOPBACK: case OBJWIN_INTERFACES: case OBJWIN_ROUTING: case OBJWIN_BGP_PEERS:
      return Owner::Device;
    case OBJWIN_CONNECTOR_PROPERTIES: case OBJWIN_INTERFACE_DATA: case OBJWIN_OSPF: case OBJWIN_OSPFV3:
    case OBJWIN_ISIS:
      return Owner::Interface;
    default:
      return Owner::None;
  }
}

}  // namespace

bool openObjectWindowFor(AppState& app, EditorHost& host, uint8_t type, int32_t slot) {
  switch (ownerOf(type)) {
    case Owner::Data:
      return type == OBJWIN_ELEMENT_PROPERTIES ? openElementPropertiesWindow(app, host, slot)
                                               : openDataWindow(app, host, type, slot);
    case Owner::Device: return openDeviceWindow(app, host, type, slot);
    case Owner::Interface: return openInterfaceWindow(app, host, type, slot);
    case Owner::None: break;
  }
  return false;
}

void objectWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window) return;
  const ObjectWindowAction action = dispatchObjectWindow(app.extraWindows, hit.code, hit.window->id);
  if (action.kind != ObjectWindowAction::ForOwner) return;
  switch (ownerOf(action.type)) {
    case Owner::Data: dataWindowEvent(app, host, action); return;
    case Owner::Device: deviceWindowEvent(app, host, action); return;
    case Owner::Interface: interfaceWindowEvent(app, host, action); return;
    case Owner::None: return;
  }
}

bool objectWindowKey(AppState& app, EditorHost& host, int key) {
  if (!app.windowManager) return false;
  const Window* front = app.windowManager->windowInSlot(0);
  if (!front || front->id < kFirstObjectWindowId || !app.extraWindows.find(front->id)) return false;
  const int32_t id = front->id;
  switch (ownerOf(objectWindowType(id))) {
    case Owner::Device: return deviceWindowKey(app, host, id, key);
    case Owner::Interface: return interfaceWindowKey(app, host, id, key);
    default: return false;
  }
}

void closeWindowsOfMissingObjects(AppState& app) {
  if (!app.diagram) return;
  std::vector<int32_t> gone;
  for (int i = 0; i < app.extraWindows.count(); ++i) {
    const int32_t id = app.extraWindows.at(i)->id;
    const uint8_t type = objectWindowType(id);
    const int32_t slot = objectWindowIndex(id);
    bool ofConnector = false;
    switch (type) {
      case OBJWIN_CONNECTOR_PROPERTIES: case OBJWIN_CONNECTOR_DATA: case OBJWIN_INTERFACE_DATA:
      case OBJWIN_OSPF: case OBJWIN_OSPFV3: case OBJWIN_ISIS:
        ofConnector = true;
        break;
      case OBJWIN_ELEMENT_PROPERTIES: case OBJWIN_ELEMENT_DATA: case OBJWIN_REMOTE_ACCESS:
      case OBJWIN_MGMT_LOOPBACK: case OBJWIN_INTERFACES: case OBJWIN_GRAPHS: case OBJWIN_MONITORS:
      case OBJWIN_ROUTING: case OBJWIN_BGP_PEERS:
        break;
      default:
        continue;  // windows of other objects (elevations, texts)
    }
    const bool exists = ofConnector ? liveConnector(*app.diagram, slot) != nullptr
                                    : usedElement(*app.diagram, slot) != nullptr;
    if (!exists) gone.push_back(id);
  }
  for (int32_t id : gone) app.extraWindows.closeObjectWindow(id);
}

bool showObjectWindow(AppState& app, EditorHost& host, int32_t id) {
  Window* w = app.extraWindows.find(id);
  if (!w || !app.windowManager) return false;
  if (app.windowManager->openWindow(*w, host.now())) return true;
  app.extraWindows.closeObjectWindow(id);
  showError(app, host, "Error", "Too many windows are open.");
  return false;
}

}  // namespace topo
