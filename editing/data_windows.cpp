#include "editing/data_windows.h"

#include "editing/commands_common.h"

namespace topo {

bool openElementPropertiesWindow(AppState& app, EditorHost& host, int32_t) {
  showNotAvailable(app, host, "The element's properties window");
  return false;
}

bool openDataWindow(AppState& app, EditorHost& host, uint8_t type, int32_t) {
  showNotAvailable(app, host, type == OBJWIN_ELEMENT_DATA ? "The element's data window"
                                                          : "The connector's data window");
  return false;
}

void dataWindowEvent(AppState&, EditorHost&, const ObjectWindowAction&) {}

}  // namespace topo
