#include "editing/interface_windows.h"

#include "editing/commands_common.h"

namespace topo {

bool openInterfaceWindow(AppState& app, EditorHost& host, uint8_t type, int32_t) {
  switch (type) {
    case OBJWIN_CONNECTOR_PROPERTIES: showNotAvailable(app, host, "The connector's properties window"); break;
    case OBJWIN_OSPF: showNotAvailable(app, host, "The interface's OSPF window"); break;
    case OBJWIN_OSPFV3: showNotAvailable(app, host, "The interface's OSPFv3 window"); break;
    case OBJWIN_ISIS: showNotAvailable(app, host, "The interface's IS-IS window"); break;
    default: showNotAvailable(app, host, "The interface window"); break;
  }
  return false;
}

void interfaceWindowEvent(AppState&, EditorHost&, const ObjectWindowAction&) {}

bool interfaceWindowKey(AppState&, EditorHost&, int32_t, int) { return false; }

}  // namespace topo
