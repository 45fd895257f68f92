// "AutoDiscovered Data": what a finished run found. The window is laid out again from the
// session's selections and DRAW flags after every change, in place and with its fade-in kept.
#include "discovery/results_window.h"

#include <string>
#include <vector>

#include "discovery/discovered_diagram.h"
#include "discovery/discovery_session.h"
#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "model/diagram_elements.h"
#include "model/object_ids.h"

namespace topo {

namespace {

// fillWindow gives these ids to the widgets and discoveryResultsEvent switches on them. The five
// captions share kLabel, so an id lookup cannot tell them apart; the other ids must stay unique.
enum : uint16_t {
  kLabel = 5,
  kDevices = 10, kInterfaces = 11, kAddresses = 12, kNetworks = 13, kNetworkAddresses = 14,
  kDeviceDraw = 20, kNetworkDraw = 21,
  kCreate = 30, kCancel = 31,
};

constexpr int kWidth = 700, kHeight = 450;
// Used only until the window is built; later layouts take left and top from the window and only
// the size from here.
constexpr UiRect kDefaultRect{50, 60, 50 + kWidth, 60 + kHeight};

std::string prefixText(const NetworkPrefix4& p) { return formatIPv4(p.address, p.prefix); }
std::string prefixText(const NetworkPrefix6& p) { return formatIPv6(ipv6FromBytes(p.address), p.prefix); }

// The first IPv4 prefix names the network, then the first IPv6 prefix; a network with neither gets
// an empty label but keeps its row.
std::string networkLabel(const L3Network& n) {
  if (!n.ipv4Prefixes.empty()) return prefixText(n.ipv4Prefixes[0]);
  if (!n.ipv6Prefixes.empty()) return prefixText(n.ipv6Prefixes[0]);
  return std::string();
}

bool valid(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// Selections that no longer name a row fall back to none.
void clampSelections(DiscoverySession& s) {
  // The order matters: the interface test indexes the device list, so the device must be clamped
  // first.
  const DiscoveryEngine& e = *s.engine;
  if (!valid(s.selectedDevice, e.devices.size()) || !e.devices[static_cast<size_t>(s.selectedDevice)])
    s.selectedDevice = -1;
  // The test for a negative device short-circuits the lookup behind it. With three interfaces, a
  // selected interface of 3 is out of range and becomes -1.
  if (s.selectedDevice < 0 ||
      !valid(s.selectedInterface, e.devices[static_cast<size_t>(s.selectedDevice)]->interfaces.size()))
    s.selectedInterface = -1;
  if (!valid(s.selectedNetwork, e.networks.size()) || !e.networks[static_cast<size_t>(s.selectedNetwork)])
    s.selectedNetwork = -1;
}

// Fills the lists from the top down: devices and networks in full, interfaces for the selected
// device, addresses for the selected interface or network. Clamping first is what keeps the
// unchecked indexing below in range. On false the window may be half filled, and layOut clears it.
bool fillWindow(Window& w, DiscoverySession& s) {
  const DiscoveryEngine& e = *s.engine;
  clampSelections(s);
  std::vector<ListRow> devices, interfaces, addresses, networks, networkAddresses;
  // A null record still gets an empty row, so a row number equals the index in the engine's list;
  // discoveryResultsEvent stores rows directly as selections.
  for (const auto& d : e.devices) devices.push_back({kNoRowIcon, d ? d->name : std::string()});
  for (const auto& n : e.networks) networks.push_back({kNoRowIcon, n ? networkLabel(*n) : std::string()});
  const L3Device* device = s.selectedDevice >= 0 ? e.devices[static_cast<size_t>(s.selectedDevice)].get() : nullptr;
  if (device) {
    for (const L3Interface* i : device->interfaces) interfaces.push_back({kNoRowIcon, i ? i->name : std::string()});
    if (s.selectedInterface >= 0) {
      const L3Interface* i = device->interfaces[static_cast<size_t>(s.selectedInterface)];
      // A null interface keeps its row above but contributes no addresses.
      if (i) {
        for (const InterfaceIPv4& a : i->ipv4) addresses.push_back({kNoRowIcon, formatIPv4(a.address, a.prefix)});
        for (const InterfaceIPv6& a : i->ipv6)
          addresses.push_back({kNoRowIcon, formatIPv6(ipv6FromBytes(a.address), a.prefix)});
      }
    }
  }
  const L3Network* network =
      s.selectedNetwork >= 0 ? e.networks[static_cast<size_t>(s.selectedNetwork)].get() : nullptr;
  if (network) {
    for (const NetworkPrefix4& p : network->ipv4Prefixes) networkAddresses.push_back({kNoRowIcon, prefixText(p)});
    for (const NetworkPrefix6& p : network->ipv6Prefixes) networkAddresses.push_back({kNoRowIcon, prefixText(p)});
  }

  // The chain stops at the first widget that cannot be added. The two address lists get -1 as
  // their selection because the event handler keeps none for them.
  bool built = addLabel(w, kLabel, {10, 5, 170, 20}, "Devices") &&
               addListBox(w, kDevices, {10, 22, 170, 337}, devices, s.selectedDevice) &&
               addLabel(w, kLabel, {180, 5, 340, 20}, "Dev. Interfaces") &&
               addListBox(w, kInterfaces, {180, 22, 340, 337}, interfaces, s.selectedInterface) &&
               addLabel(w, kLabel, {350, 5, 510, 20}, "If. Addresses") &&
               addListBox(w, kAddresses, {350, 22, 510, 337}, addresses, -1) &&
               addLabel(w, kLabel, {520, 5, 690, 20}, "Networks") &&
               addListBox(w, kNetworks, {520, 22, 690, 187}, networks, s.selectedNetwork) &&
               addLabel(w, kLabel, {520, 192, 690, 207}, "Net. Addresses") &&
               addListBox(w, kNetworkAddresses, {520, 209, 690, 337}, networkAddresses, -1);
  if (!built) return false;
  // The box exists only while a device is selected, so the flag lookup never sees -1. It also
  // relies on deviceDraw having one entry per device, as showDiscoveryResults sets it up.
  if (device && !addCheckBox(w, kDeviceDraw, {10, 347, 170, 362},
                             s.deviceDraw[static_cast<size_t>(s.selectedDevice)] ? 1 : 0, "DRAW"))
    return false;
  if (network && !addCheckBox(w, kNetworkDraw, {520, 347, 690, 362},
                              s.networkDraw[static_cast<size_t>(s.selectedNetwork)] ? 1 : 0, "DRAW"))
    return false;
  return addButton(w, kCreate, {250, 395, 340, 417}, "CREATE", "CREATE") &&
         addButton(w, kCancel, {360, 395, 450, 417}, "CANCEL", "CANCEL");
}

// Lays the window out where it stands (or at its first place), keeping the focused widget and
// the scroll position of every list so that the keys keep moving the same list.
bool layOut(AppState& app, DiscoverySession& s) {
  Window& w = app.fixedWindows[WIN_DISCOVERY_RESULTS];
  UiRect rect = kDefaultRect;
  uint16_t focused = kNoFocusedWidget;
  std::vector<std::pair<uint16_t, int32_t>> scrolls;
  // Focus and scroll positions live in the widgets, so they are collected before clearWindow. A
  // window dragged to (200, 100) is rebuilt at (200, 100, 900, 550).
  if (w.isBuilt) {
    rect = {w.left, w.top, w.left + kWidth, w.top + kHeight};
    focused = focusedWidgetId(w);
    for (const auto& wd : w.widgets)
      if (const auto* list = wd->as<ListBoxData>()) scrolls.emplace_back(wd->id, list->firstVisible);
  }
  // Both are copied ahead of clearWindow because they are needed after the rebuild.
  const uint64_t opened = w.openTime;
  WindowManager* owner = w.owner;
  clearWindow(w);
  if (!buildWindow(w, "AutoDiscovered Data", fixedWindowId(WIN_DISCOVERY_RESULTS), rect, opened) ||
      !fillWindow(w, s)) {
    clearWindow(w);
    return false;
  }
  // Focus is matched by id, not by index, since the DRAW boxes come and go with the selections and
  // shift the widgets after them. A focused label is not restored: its id would match all five.
  for (size_t i = 0; i < w.widgets.size(); ++i) {
    Widget& wd = *w.widgets[i];
    if (wd.id == focused && focused != kLabel) w.focusIndex = static_cast<int>(i);
    // A scroll position survives only while it still names a row: 12 is kept in a list of 20 rows
    // but becomes 0 in one of 5.
    if (auto* list = wd.as<ListBoxData>())
      for (const auto& [id, first] : scrolls)
        if (id == wd.id) list->firstVisible = first < list->rowCount ? first : 0;
  }
  if (owner && !owner->isOpen(w)) owner->openWindow(w, opened);
  // Set last, so that the fade-in goes on from the original time whatever the rebuild stored.
  w.openTime = opened;
  return true;
}

// Carries out CREATE: a run started from an element is merged into that element, any other run
// becomes a diagram of its own. The discovery ends whether or not this succeeds.
void draw(AppState& app, EditorHost& host, DiscoverySession& s) {
  DiscoveryEngine& engine = *s.engine;
  // The window goes before the drawing, so the frames of the gravity layout show the diagram.
  Window& w = app.fixedWindows[WIN_DISCOVERY_RESULTS];
  if (app.windowManager->isOpen(w)) app.windowManager->closeWindow(w);
  bool done = false;
  if (s.fromElement) {
    // The slot may hold another element by now, so the scene id is compared as well; a mismatch
    // leaves `done` false and leads to the message below.
    Element* e = app.diagram ? usedElement(*app.diagram, objectSlot(static_cast<uint32_t>(s.elementId))) : nullptr;
    if (e && e->sceneId == static_cast<uint32_t>(s.elementId))
      done = mergeDiscoveredDevice(app, host, *e, engine, &s.networkDraw);
  } else {
    done = createDiscoveredDiagram(app, host, engine, &s.deviceDraw, &s.networkDraw);
  }
  // This drops the engine, so `engine` and the results must not be read from here on; only `done`
  // is carried over.
  endDiscovery(app);
  // A modal state set while drawing is left alone, so its window is not replaced by this message.
  if (!done && app.modalState == MODAL_NONE) {
    // The element was deleted meanwhile, or the run did not find exactly one device.
    host.showMessageBox("SNMP DISCOVERY ERROR", "Error processing discovery data", "CLOSE", false);
    app.modalState = MODAL_MESSAGE;
  }
}

}  // namespace

bool showDiscoveryResults(AppState& app, EditorHost& host) {
  if (!app.discovery || !app.discovery->engine || !app.windowManager) return false;
  DiscoverySession& s = *app.discovery;
  try {
    // One flag per record, null ones included, so that a selection indexes the flags and the
    // engine's list alike.
    s.deviceDraw.assign(s.engine->devices.size(), 1);
    s.networkDraw.assign(s.engine->networks.size(), 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  s.selectedDevice = s.selectedInterface = s.selectedNetwork = -1;
  Window& w = app.fixedWindows[WIN_DISCOVERY_RESULTS];
  if (app.windowManager->isOpen(w)) app.windowManager->closeWindow(w);
  clearWindow(w);
  // Set before layOut, which reads it and carries it through the rebuild.
  w.openTime = host.now();
  if (!layOut(app, s)) return false;
  // layOut may already have opened the window through its owner, so it is opened here only if it
  // is still closed.
  return app.windowManager->isOpen(w) || app.windowManager->openWindow(w, host.now());
}

// The focused widget tells what was used. A changed selection leaves the switch and has the window
// laid out again; the other cases return directly.
void discoveryResultsEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window || !app.windowManager) return;
  Window& w = *hit.window;
  if (hit.code == HIT_CLOSE_BOX) {
    app.windowManager->closeWindow(w);
    return;
  }
  if (hit.code != HIT_WINDOW || !app.discovery || !app.discovery->engine) return;
  DiscoverySession& s = *app.discovery;
  const uint16_t widget = focusedWidgetId(w);
  auto listChoice = [&](uint16_t id) {
    const auto* list = widgetDataAs<ListBoxData>(w, id);
    return list ? list->selected : -1;
  };
  switch (widget) {
    case kDevices: {
      const int row = listChoice(kDevices);
      // Choosing the same row again returns early, so the interface selection is kept and nothing
      // is rebuilt.
      if (row == s.selectedDevice) return;
      s.selectedDevice = row;
      // The interface index belonged to the previous device; kept, row 2 of the old device would
      // show as row 2 of the new one.
      s.selectedInterface = -1;
      break;
    }
    case kInterfaces: {
      const int row = listChoice(kInterfaces);
      if (row == s.selectedInterface) return;
      s.selectedInterface = row;
      break;
    }
    case kNetworks: {
      const int row = listChoice(kNetworks);
      if (row == s.selectedNetwork) return;
      s.selectedNetwork = row;
      break;
    }
    case kDeviceDraw:
    case kNetworkDraw: {
      const auto* box = widgetDataAs<CheckBoxData>(w, widget);
      const bool forDevice = widget == kDeviceDraw;
      std::vector<uint8_t>& flags = forDevice ? s.deviceDraw : s.networkDraw;
      const int row = forDevice ? s.selectedDevice : s.selectedNetwork;
      if (!box || !valid(row, flags.size())) return;
      flags[static_cast<size_t>(row)] = box->state ? 1 : 0;
      return;  // the box already shows its new state
    }
    case kCreate:
      // Drawing ends the discovery, so `s` must not be used after this call.
      draw(app, host, s);
      return;
    case kCancel:
      endDiscovery(app);
      return;
    default:
      return;
  }
  // layOut has already cleared the window when it fails, so the run is ended and the user told.
  if (!layOut(app, s)) {
    endDiscovery(app);
    host.showMessageBox("SNMP DISCOVERY ERROR", "Error processing discovery data", "CLOSE", false);
    app.modalState = MODAL_MESSAGE;
  }
}

}  // namespace topo
