#pragma once
#include <cstdint>
#include <memory>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "history/change.h"
#include "model/connector.h"
#include "ui/object_windows.h"

// What the windows of a connector's layer-3 side share: the widget ids of their common row of
// buttons, the object a window was opened for, and recording a change.
namespace topo {

// Labels share one id that no field of these windows uses, so reading a field back by its id
// never finds a label.
constexpr uint16_t kInterfaceLabelId = 99;

// The connector (and, for the interface windows, its interface) that a window was built for.
// A click on a window whose connector is gone, joins other elements now, or no longer carries
// that interface closes the window and changes nothing.
struct InterfaceWindowTarget {
  Element* end1 = nullptr;
  Element* end2 = nullptr;
  const L3Interface* iface = nullptr;  // null for the connector properties window
};

// Remembers what window `id` of the application's object-window list was opened for.
void rememberInterfaceWindowTarget(const AppState& app, int32_t id, const InterfaceWindowTarget& target);
// The live connector in `slot` when it is still the one window `id` was opened for (and, for
// an interface window, still carries the same interface); null otherwise.
Connector* interfaceWindowConnector(AppState& app, int32_t id, int32_t slot);

// Makes an object window of the application's list; null when it cannot be made.
Window* makeInterfaceWindow(AppState& app, EditorHost& host, int32_t id, const char* title, UiRect rect);
// Adds "OK" (10), "APPLY" (12) and "CANCEL" (11) in a row at content height `top`.
bool addApplyButtons(Window& w, int32_t top);
// Shows the window just built, and remembers its target; false when it could not be shown.
bool showInterfaceWindow(AppState& app, EditorHost& host, int32_t id, const InterfaceWindowTarget& target);

// Records one change; a history that cannot take it says why.
void recordInterfaceChange(AppState& app, EditorHost& host, int32_t kind, std::unique_ptr<ChangePayload> payload);

// The per-window parts.
bool openConnectorPropertiesWindow(AppState& app, EditorHost& host, int32_t slot);
bool openInterfaceDataWindow(AppState& app, EditorHost& host, int32_t slot);
bool openInterfaceOspfWindow(AppState& app, EditorHost& host, int32_t slot, bool v3);
bool openInterfaceIsisWindow(AppState& app, EditorHost& host, int32_t slot);
// Each returns true when the window should close (OK after a successful apply).
bool connectorPropertiesClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, const Window& w,
                                uint16_t widget);
bool interfaceDataClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, Window& w, uint16_t widget);
bool interfaceOspfClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, const Window& w,
                          uint16_t widget, bool v3);
bool interfaceIsisClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, const Window& w,
                          uint16_t widget);
// Delete on a selected address of the interface data window; true when the key was taken.
bool interfaceDataKey(AppState& app, EditorHost& host, Connector& c, int32_t slot, Window& w, int key);

}  // namespace topo
