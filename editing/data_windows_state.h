#pragma once
#include <cstdint>
#include <string>

#include "editing/app_state.h"
#include "editing/data_windows.h"
#include "model/data_definition.h"

// What the element properties and data windows keep beside their widgets while they are open:
// which object they were opened for (so that a click after the object went away, or after
// another object took its slot, changes nothing) and, for the data windows, the working copy of
// the list and the mode. The toolkit keeps no owner data in a window, so the records live here,
// keyed by the application and the window id, and are dropped once their window is gone.
namespace topo {

struct DataWindowState {
  uint8_t type = 0;
  int32_t slot = -1;
  // The element as it was when the window opened (properties and element data) ...
  std::string name;
  int32_t meshRef = 0;
  // ... or the connector's ends (connector data), as element slots, -1 for a free end.
  int32_t end1 = -1, end2 = -1;
  // Data windows only.
  DataDefinitionList working;
  bool editMode = false;
  NewEntryForm form;
};

// A fresh record for the window (replacing any earlier one of the same id); records of windows
// that no longer exist are dropped on the way.
DataWindowState& resetDataWindowState(const AppState& app, int32_t windowId);
DataWindowState* findDataWindowState(const AppState& app, int32_t windowId);
void forgetDataWindowState(const AppState& app, int32_t windowId);

// Fills the identity fields from the object in the state's slot; false when it is gone.
bool rememberObject(const AppState& app, DataWindowState& state);
// True while the object the window was opened for still fills its slot.
bool sameObject(const AppState& app, const DataWindowState& state);

}  // namespace topo
