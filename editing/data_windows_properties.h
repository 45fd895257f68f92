#pragma once
#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"

// The element properties window "Properties of %s" (type 0x01): name, name position, device
// type and 3D text. Opened through openElementPropertiesWindow (editing/data_windows.h).
namespace topo {

// Widget ids of the properties window; OK, CANCEL and APPLY are the object windows' 10, 11, 12.
enum PropertiesWidget : uint16_t {
  PROP_NAME = 20, PROP_NAME_POSITION = 21, PROP_DEVICE_TYPE = 22, PROP_SHOW_TEXT = 23, PROP_TEXT = 24,
  PROP_TEXT_X = 25, PROP_TEXT_Y = 26, PROP_TEXT_Z = 27, PROP_ROTATION_X = 28, PROP_ROTATION_Y = 29,
  PROP_ROTATION_Z = 30,
};

void elementPropertiesWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);

}  // namespace topo
