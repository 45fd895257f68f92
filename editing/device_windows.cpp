#include "editing/device_windows.h"

#include "editing/commands_common.h"

namespace topo {

bool openDeviceWindow(AppState& app, EditorHost& host, uint8_t type, int32_t) {
  switch (type) {
    case OBJWIN_MGMT_LOOPBACK: showNotAvailable(app, host, "The device's management window"); break;
    case OBJWIN_INTERFACES: showNotAvailable(app, host, "The device's interfaces window"); break;
    default: showNotAvailable(app, host, "The routing window"); break;
  }
  return false;
}

void deviceWindowEvent(AppState&, EditorHost&, const ObjectWindowAction&) {}

bool deviceWindowKey(AppState&, EditorHost&, int32_t, int) { return false; }

}  // namespace topo
