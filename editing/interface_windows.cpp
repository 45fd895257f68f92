/*
 * Opens, checks and dispatches the windows of a connector's layer-3 side, and implements the
 * connector properties window, which creates or removes the connector's layer-3 interface. When a
 * window is shown, the two end elements and the interface it was built for go into a table shared
 * by these windows. Clicks and keys are let through to a handler only when that entry still
 * matches the connector now in the slot. A click handler reports whether its window should close,
 * and interfaceWindowEvent does the closing.
 */
#include "editing/interface_windows.h"

#include <algorithm>
#include <map>
#include <utility>

#include "editing/commands_common.h"
#include "editing/interface_windows_common.h"
#include "editing/object_window_events.h"
#include "history/change_capture.h"
#include "history/change_tracker.h"

namespace topo {

namespace {

// Keyed by the object-window list and the window id: a window is rebuilt (and its target
// remembered again) every time it opens, so an entry is always the one of the window shown.
using TargetKey = std::pair<const ObjectWindows*, int32_t>;
// The table is created on first use and lives until the program ends. The list's address is part
// of the key, so equal window ids in two lists do not collide.
std::map<TargetKey, InterfaceWindowTarget>& targets() {
  static std::map<TargetKey, InterfaceWindowTarget> table;
  return table;
}

// Rows of the "Connector type" list.
enum ConnectorType { TypeUnspecified = 0, TypeL3Interface = 1 };
constexpr uint16_t kConnectorTypeList = 1;

// The device and the network at the two ends of a connector, in either order; both null unless
// the ends are exactly one layer-3 device and one layer-3 network.
std::pair<L3Device*, L3Network*> deviceAndNetwork(const Connector& c) {
  if (!c.end1 || !c.end2) return {nullptr, nullptr};
  // The kind and the pointer must both be right: an element marked as a device but without device
  // data counts as no device, and the connector is then refused.
  auto deviceOf = [](const Element* e) { return e->l3Kind == L3KindDevice ? e->l3Device.get() : nullptr; };
  auto networkOf = [](const Element* e) { return e->l3Kind == L3KindNetwork ? e->l3Network.get() : nullptr; };
  if (deviceOf(c.end1) && networkOf(c.end2)) return {deviceOf(c.end1), networkOf(c.end2)};
  if (deviceOf(c.end2) && networkOf(c.end1)) return {deviceOf(c.end2), networkOf(c.end1)};
  return {nullptr, nullptr};
}

// Applies the chosen connector type; false when it was refused (the user has been told why).
bool applyConnectorType(AppState& app, EditorHost& host, Connector& c, int32_t slot, const Window& w) {
  const auto* list = widgetDataAs<OptionListData>(w, kConnectorTypeList);
  if (!list || !app.diagram) return false;
  if (list->selected == TypeL3Interface) {
    // Counts as success, so OK still closes the window, but no empty step enters the history.
    if (c.l3Interface) return true;  // already one: nothing to change
    auto [device, network] = deviceAndNetwork(c);
    if (!device || !network) {
      showError(app, host, "Error creating L3 Interface", "Both ends have to be L3 device and L3 Network");
      return false;
    }
    // The capture has to come before the interface is created, because the payload's `before` side
    // must show the connector without one.
    std::unique_ptr<ConnectorL3Payload> payload = captureConnectorL3(*app.diagram, slot);
    if (!payload || !createConnectorInterface(c.l3Interface, &c, device, network)) {
      showError(app, host, "Error creating L3 Interface", "Both ends have to be L3 device and L3 Network");
      return false;
    }
    payload->after = captureInterface(c);
    recordInterfaceChange(app, host, ChangeConnectorL3, std::move(payload));
    return true;
  }
  if (list->selected == TypeUnspecified && c.l3Interface) {
    std::unique_ptr<ConnectorL3Payload> payload = captureConnectorL3(*app.diagram, slot);
    if (!payload) return false;
    // An empty snapshot stands for a connector without an interface.
    payload->after = InterfaceSnapshot{};
    // Other windows open on this interface are not closed here. Their next click finds no
    // interface on the connector in interfaceWindowConnector, and interfaceWindowEvent closes them
    // then.
    c.l3Interface.reset();
    recordInterfaceChange(app, host, ChangeConnectorL3, std::move(payload));
  }
  return true;
}

}  // namespace

// ---- shared by the windows ----------------------------------------------------------------

void rememberInterfaceWindowTarget(const AppState& app, int32_t id, const InterfaceWindowTarget& target) {
  auto& table = targets();
  // Entries of windows that have left the list are of no use any more.
  for (auto it = table.begin(); it != table.end();) {
    // Only entries of this application's list are tested, since the ids of another list cannot be
    // looked up here. erase returns the next entry, so the iterator advances only in the other
    // branch.
    if (it->first.first == &app.extraWindows && !app.extraWindows.find(it->first.second)) it = table.erase(it);
    else ++it;
  }
  // Replaces an older entry under the same id, which is what happens when a window is opened again
  // for the same slot.
  table[{&app.extraWindows, id}] = target;
}

Connector* interfaceWindowConnector(AppState& app, int32_t id, int32_t slot) {
  if (!app.diagram) return nullptr;
  auto it = targets().find({&app.extraWindows, id});
  if (it == targets().end()) return nullptr;
  const InterfaceWindowTarget& t = it->second;
  Connector* c = liveConnector(*app.diagram, slot);
  // A slot can come to hold a different connector, so finding a live one is not enough: its ends
  // must be the same elements in the same order.
  if (!c || c->end1 != t.end1 || c->end2 != t.end2) return nullptr;
  // The properties window is exempt because it adds and removes the interface itself and must
  // survive its own Apply. The remembered interface is compared by address only and must not be
  // dereferenced, as it may be gone.
  if (objectWindowType(id) != OBJWIN_CONNECTOR_PROPERTIES && (!c->l3Interface || c->l3Interface.get() != t.iface))
    return nullptr;
  return c;
}

Window* makeInterfaceWindow(AppState& app, EditorHost& host, int32_t id, const char* title, UiRect rect) {
  if (app.extraWindows.openObjectWindow(id, title, rect, host.now()) < 0) return nullptr;
  return app.extraWindows.find(id);
}

// Three buttons 60 wide with gaps of 10 end at 210, so the window needs a content width of about
// 220.
bool addApplyButtons(Window& w, int32_t top) {
  return addButton(w, kObjectWindowOk, {10, top, 70, top + 20}, "", "OK") &&
         addButton(w, kObjectWindowApply, {80, top, 140, top + 20}, "", "APPLY") &&
         addButton(w, kObjectWindowCancel, {150, top, 210, top + 20}, "", "CANCEL");
}

// The target is stored before the window is shown; without an entry, the first click would be
// taken for one on a stale window and close it.
bool showInterfaceWindow(AppState& app, EditorHost& host, int32_t id, const InterfaceWindowTarget& target) {
  rememberInterfaceWindowTarget(app, id, target);
  return showObjectWindow(app, host, id);
}

// Callers have already made the change when they get here. Without a tracker, or when the tracker
// refuses, the change stays and only the history lacks it.
void recordInterfaceChange(AppState& app, EditorHost& host, int32_t kind, std::unique_ptr<ChangePayload> payload) {
  if (!app.changeTracker) return;
  if (!app.changeTracker->recordChange(kind, std::move(payload)))
    showError(app, host, "Error", app.changeTracker->message);
}

// ---- the connector properties window --------------------------------------------------------

bool openConnectorPropertiesWindow(AppState& app, EditorHost& host, int32_t slot) {
  Connector* c = app.diagram ? liveConnector(*app.diagram, slot) : nullptr;
  if (!c) return false;
  const int32_t id = objectWindowId(OBJWIN_CONNECTOR_PROPERTIES, static_cast<uint16_t>(slot));
  Window* w = makeInterfaceWindow(app, host, id, "Conn. Properties", {400, 150, 620, 305});
  // The || chain stops at the first failure, and a null window is tested first because the later
  // calls dereference it. A partly built window is closed before the error is shown.
  if (!w || !addLabel(*w, kInterfaceLabelId, {10, 5, 210, 20}, "Connector type") ||
      !addOptionList(*w, kConnectorTypeList, {30, 25, 190, 55}, {"Unspecified", "L3 Interface"},
                     c->l3Interface ? TypeL3Interface : TypeUnspecified) ||
      !addApplyButtons(*w, 110)) {
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", "Error opening Connector Name Window.");
    return false;
  }
  return showInterfaceWindow(app, host, id, {c->end1, c->end2, nullptr});
}

bool connectorPropertiesClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, const Window& w,
                                uint16_t widget) {
  if (widget != kObjectWindowOk && widget != kObjectWindowApply) return false;
  // Applying comes first in the && so that it runs for both buttons. APPLY then gives false and
  // leaves the window open; OK gives true only if the change was accepted.
  return applyConnectorType(app, host, c, slot, w) && widget == kObjectWindowOk;
}

// ---- entry points -------------------------------------------------------------------------

bool openInterfaceWindow(AppState& app, EditorHost& host, uint8_t type, int32_t connectorSlot) {
  // Window ids carry the slot in 16 bits. Without this check, slot 65536 would be cast to 0 and
  // the window would get the id belonging to slot 0.
  if (connectorSlot < 0 || connectorSlot > 0xFFFF) return false;
  switch (type) {
    case OBJWIN_CONNECTOR_PROPERTIES: return openConnectorPropertiesWindow(app, host, connectorSlot);
    case OBJWIN_INTERFACE_DATA: return openInterfaceDataWindow(app, host, connectorSlot);
    case OBJWIN_OSPF: return openInterfaceOspfWindow(app, host, connectorSlot, false);
    case OBJWIN_OSPFV3: return openInterfaceOspfWindow(app, host, connectorSlot, true);
    case OBJWIN_ISIS: return openInterfaceIsisWindow(app, host, connectorSlot);
    default: return false;
  }
}

void interfaceWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  if (action.kind != ObjectWindowAction::ForOwner || !action.window) return;
  const int32_t id = action.window->id;
  const int32_t slot = action.objectIndex;
  // This check must precede the handlers: those of the interface windows may then rely on the
  // connector having its interface, as interfaceDataClicked does when it dereferences it untested.
  Connector* c = interfaceWindowConnector(app, id, slot);
  if (!c) {
    // The connector (or its interface) this window showed is gone.
    app.extraWindows.closeObjectWindow(id);
    return;
  }
  Window& w = *action.window;
  bool close = false;
  switch (action.type) {
    case OBJWIN_CONNECTOR_PROPERTIES: close = connectorPropertiesClicked(app, host, *c, slot, w, action.widgetId); break;
    case OBJWIN_INTERFACE_DATA: close = interfaceDataClicked(app, host, *c, slot, w, action.widgetId); break;
    case OBJWIN_OSPF: close = interfaceOspfClicked(app, host, *c, slot, w, action.widgetId, false); break;
    case OBJWIN_OSPFV3: close = interfaceOspfClicked(app, host, *c, slot, w, action.widgetId, true); break;
    case OBJWIN_ISIS: close = interfaceIsisClicked(app, host, *c, slot, w, action.widgetId); break;
    default: break;
  }
  // Closing waits until the handler has returned, because handlers work on the window through a
  // reference.
  if (close) app.extraWindows.closeObjectWindow(id);
}

// Only the interface data window takes keys. A stale target just leaves the key unused here; the
// window is closed at its next click instead.
bool interfaceWindowKey(AppState& app, EditorHost& host, int32_t windowId, int key) {
  if (objectWindowType(windowId) != OBJWIN_INTERFACE_DATA) return false;
  Window* w = app.extraWindows.find(windowId);
  if (!w) return false;
  const int32_t slot = objectWindowIndex(windowId);
  Connector* c = interfaceWindowConnector(app, windowId, slot);
  if (!c) return false;
  return interfaceDataKey(app, host, *c, slot, *w, key);
}

}  // namespace topo
