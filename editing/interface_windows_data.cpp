// The interface data window ("Interface %s Data"): the interface's name, its IPv4 and IPv6
// addresses with "ADD" boxes and the Delete key on a list entry, and the predefined monitor.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editing/commands_common.h"
#include "editing/interface_windows_common.h"
#include "history/change_capture.h"
#include "history/change_payloads.h"

namespace topo {

namespace {

enum InterfaceDataWidget : uint16_t {
  kNameBox = 1, kIPv4List = 2, kIPv6List = 3, kNewIPv4Box = 4, kAddIPv4 = 5, kNewIPv6Box = 6, kAddIPv6 = 7,
  kMonitorList = 8,
};
constexpr UiRect kIPv4ListRect{10, 45, 170, 135};
constexpr UiRect kIPv6ListRect{180, 45, 390, 135};

std::string titleOf(const L3Interface& iface) {
  return "Interface " + iface.name + " Data";
}

std::string ipv4Text(const InterfaceIPv4& a) { return formatIPv4(a.address, a.prefix); }
std::string ipv6Text(const InterfaceIPv6& a) { return formatIPv6(ipv6FromBytes(a.address), a.prefix); }

std::vector<ListRow> ipv4Rows(const L3Interface& iface) {
  std::vector<ListRow> rows;
  for (const auto& a : iface.ipv4) rows.push_back({kNoRowIcon, ipv4Text(a)});
  return rows;
}

std::vector<ListRow> ipv6Rows(const L3Interface& iface) {
  std::vector<ListRow> rows;
  for (const auto& a : iface.ipv6) rows.push_back({kNoRowIcon, ipv6Text(a)});
  return rows;
}

// Puts the interface's current addresses into the two lists, in place, so that what the user
// typed into the other boxes and the widget order (Tab, focus) stay as they are.
void refreshAddressLists(Window& w, const L3Interface& iface) {
  Window scratch;
  if (!buildWindow(scratch, "", 0, {0, 0, 1, 1}, 0) || !addListBox(scratch, kIPv4List, kIPv4ListRect, ipv4Rows(iface), -1) ||
      !addListBox(scratch, kIPv6List, kIPv6ListRect, ipv6Rows(iface), -1))
    return;
  for (auto& wd : w.widgets) {
    if (wd->kind != WidgetKind::ListBox || (wd->id != kIPv4List && wd->id != kIPv6List)) continue;
    for (auto& fresh : scratch.widgets) {
      if (fresh->id == wd->id && fresh->data) {
        wd->data = std::move(fresh->data);
        break;
      }
    }
  }
}

// Changes the interface's data through `change` and records one interface-data change holding
// the data before and after it; nothing is recorded when nothing changed.
template <typename F>
bool changeInterfaceData(AppState& app, EditorHost& host, L3Interface& iface, int32_t slot, F change) {
  auto payload = std::make_unique<InterfaceDataPayload>(slot);
  captureInterfaceData(iface, *payload, false);
  if (!change()) return false;
  captureInterfaceData(iface, *payload, true);
  const L3InterfaceData& a = payload->before;
  const L3InterfaceData& b = payload->after;
  auto sameV4 = [](const InterfaceIPv4& x, const InterfaceIPv4& y) {
    return x.address == y.address && x.prefix == y.prefix && x.seen == y.seen;
  };
  auto sameV6 = [](const InterfaceIPv6& x, const InterfaceIPv6& y) {
    return x.address == y.address && x.prefix == y.prefix && x.seen == y.seen;
  };
  const bool same = payload->networkBefore.ipv4 == payload->networkAfter.ipv4 &&
                    payload->networkBefore.ipv6 == payload->networkAfter.ipv6 && a.name == b.name && a.predefinedMonitor == b.predefinedMonitor &&
                    std::equal(a.ipv4.begin(), a.ipv4.end(), b.ipv4.begin(), b.ipv4.end(), sameV4) &&
                    std::equal(a.ipv6.begin(), a.ipv6.end(), b.ipv6.begin(), b.ipv6.end(), sameV6);
  if (!same) recordInterfaceChange(app, host, ChangeInterfaceData, std::move(payload));
  return true;
}

bool addAddress(AppState& app, EditorHost& host, L3Interface& iface, int32_t slot, Window& w, bool v6) {
  const char* text = widgetText(w, v6 ? kNewIPv6Box : kNewIPv4Box);
  bool ok = false;
  if (v6) {
    IPv6Groups address{};
    int prefix = 0;
    if (text && parseIPv6(text, address, prefix))
      ok = changeInterfaceData(app, host, iface, slot, [&] { return addIPv6(iface, ipv6ToBytes(address), 64); });
    if (!ok) showError(app, host, "Error IPv6", "The IP is not valid. Valid format: x:x:x:x:x:x:x:x");
  } else {
    IPv4Bytes address{};
    int prefix = 0;
    if (text && parseIPv4(text, address, prefix))
      ok = changeInterfaceData(app, host, iface, slot, [&] { return addIPv4(iface, address, prefix); });
    if (!ok) showError(app, host, "Error IPv4", "The IP is not valid. Valid format: a.b.c.d/m");
  }
  if (ok) refreshAddressLists(w, iface);
  return ok;
}

// OK and APPLY: the name and the monitor choice; the addresses are the interface's own (the
// "ADD" buttons and the Delete key have already changed them).
bool applyInterfaceWindow(AppState& app, EditorHost& host, L3Interface& iface, int32_t slot, Window& w) {
  const char* name = widgetText(w, kNameBox);
  const auto* monitor = widgetDataAs<OptionListData>(w, kMonitorList);
  if (!name || !monitor) return false;
  // The box holds at most 255 characters: a longer name that the user left alone stays whole.
  std::string newName = name;
  if (iface.name.size() > static_cast<size_t>(kEditBoxMaxText) && iface.name.compare(0, newName.size(), newName) == 0 &&
      newName.size() == static_cast<size_t>(kEditBoxMaxText))
    newName = iface.name;
  const int32_t newMonitor = (monitor->selected >= 0 && monitor->selected <= 2) ? monitor->selected : 0;
  if (iface.device) {
    for (const L3Interface* other : iface.device->interfaces) {
      if (other != &iface && other->name == newName) {
        showError(app, host, "Error naming L3 Interface", "The devices has another interface with that name");
        return false;
      }
    }
  }
  // The address lists stay as they are: only the name and the monitor choice come from here.
  const bool changed = changeInterfaceData(app, host, iface, slot, [&] {
    if (!renameInterface(iface, newName)) return false;
    iface.predefinedMonitor = newMonitor;
    return true;
  });
  if (!changed) return false;
  setWindowTitle(w, titleOf(iface).c_str());
  refreshAddressLists(w, iface);
  return true;
}

}  // namespace

bool openInterfaceDataWindow(AppState& app, EditorHost& host, int32_t slot) {
  Connector* c = app.diagram ? liveConnector(*app.diagram, slot) : nullptr;
  if (!c || !c->l3Interface) return false;
  const L3Interface& iface = *c->l3Interface.get();
  const int32_t id = objectWindowId(OBJWIN_INTERFACE_DATA, static_cast<uint16_t>(slot));
  Window* w = makeInterfaceWindow(app, host, id, titleOf(iface).c_str(), {300, 120, 700, 420});
  const int monitor = (iface.predefinedMonitor >= 0 && iface.predefinedMonitor <= 2) ? iface.predefinedMonitor : 0;
  const bool built =
      w && addLabel(*w, kInterfaceLabelId, {10, 5, 120, 20}, "Interface Name") &&
      addEditBox(*w, kNameBox, {120, 5, 390, 20}, iface.name.c_str(), VALIDATE_ANY, 0, 0) &&
      addLabel(*w, kInterfaceLabelId, {10, 28, 170, 43}, "IPv4 addresses") &&
      addListBox(*w, kIPv4List, kIPv4ListRect, ipv4Rows(iface), -1) &&
      addLabel(*w, kInterfaceLabelId, {180, 28, 390, 43}, "IPv6 addresses") &&
      addListBox(*w, kIPv6List, kIPv6ListRect, ipv6Rows(iface), -1) &&
      addLabel(*w, kInterfaceLabelId, {10, 145, 80, 160}, "New IPv4") &&
      addEditBox(*w, kNewIPv4Box, {80, 145, 320, 160}, "1.0.0.0/24", VALIDATE_IPV4, 0, 0) &&
      addButton(*w, kAddIPv4, {330, 143, 390, 162}, "ADD", "ADD") &&
      addLabel(*w, kInterfaceLabelId, {10, 170, 80, 185}, "New IPv6") &&
      addEditBox(*w, kNewIPv6Box, {80, 170, 320, 185}, "FC00:0:0:0:0:0:0:1", VALIDATE_IPV6, 0, 0) &&
      addButton(*w, kAddIPv6, {330, 168, 390, 187}, "ADD", "ADD") &&
      addLabel(*w, kInterfaceLabelId, {10, 195, 120, 210}, "Monitor Type") &&
      addOptionList(*w, kMonitorList, {120, 195, 300, 240}, {"No Monitor", "Ping IPv4", "Get SNMP Status"}, monitor) &&
      addApplyButtons(*w, 255);
  if (!built) {
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", "Error opening Connector Interface Window.");
    return false;
  }
  return showInterfaceWindow(app, host, id, {c->end1, c->end2, c->l3Interface.get()});
}

bool interfaceDataClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, Window& w, uint16_t widget) {
  L3Interface& iface = *c.l3Interface.get();
  switch (widget) {
    case kAddIPv4: addAddress(app, host, iface, slot, w, false); return false;
    case kAddIPv6: addAddress(app, host, iface, slot, w, true); return false;
    case kObjectWindowApply: applyInterfaceWindow(app, host, iface, slot, w); return false;
    case kObjectWindowOk: return applyInterfaceWindow(app, host, iface, slot, w);
    default: return false;
  }
}

bool interfaceDataKey(AppState& app, EditorHost& host, Connector& c, int32_t slot, Window& w, int key) {
  if (key != KEY_CODE_DELETE) return false;
  const uint16_t focused = focusedWidgetId(w);
  if (focused != kIPv4List && focused != kIPv6List) return false;
  const char* row = widgetText(w, focused);  // the selected entry, null when none
  if (!row) return false;
  L3Interface& iface = *c.l3Interface.get();
  // The entry is found by its text: the records may have changed (undo) since the list was
  // filled, and an entry that is no longer there removes nothing.
  int index = -1;
  if (focused == kIPv4List) {
    for (size_t i = 0; i < iface.ipv4.size() && index < 0; ++i)
      if (ipv4Text(iface.ipv4[i]) == row) index = static_cast<int>(i);
  } else {
    for (size_t i = 0; i < iface.ipv6.size() && index < 0; ++i)
      if (ipv6Text(iface.ipv6[i]) == row) index = static_cast<int>(i);
  }
  if (index >= 0) {
    changeInterfaceData(app, host, iface, slot, [&] {
      return focused == kIPv4List ? removeIPv4(iface, index) : removeIPv6(iface, index);
    });
  }
  refreshAddressLists(w, iface);
  return true;
}

}  // namespace topo
