// "Interfaces of %s": the interfaces of a layer-3 device and, for the chosen one, its IPv4 and
// IPv6 addresses. The window only shows; the interfaces are edited in their connectors' windows.
#include "editing/device_windows_common.h"

namespace topo::devwin {

namespace {

// Events carry these ids, and of the three only kInterfaceList gets a reaction; clicks in the
// address lists leave the window as it is.
enum : uint16_t { kInterfaceList = 20, kIPv4List = 21, kIPv6List = 22 };

constexpr int kWidth = 460;
constexpr UiRect kRect{300, 120, 300 + kWidth, 347};

// A null entry gives an empty name instead of being skipped, so a row number in the list is also
// the index into device.interfaces.
std::vector<std::string> interfaceNames(const L3Device& device) {
  std::vector<std::string> names;
  for (const L3Interface* iface : device.interfaces) names.push_back(iface ? iface->name : std::string());
  return names;
}

bool addAddressList(Window& w, uint16_t id, UiRect r, const std::vector<std::string>& texts,
                    const char* emptyText) {
  // With no texts a label takes the place of the list box, so the window then has no widget with
  // this id.
  if (texts.empty()) return addLabel(w, kLabelId, {r.left, r.top + 2, r.right, r.top + 17}, emptyText);
  std::vector<ListRow> rows;
  for (const std::string& t : texts) rows.push_back({kNoRowIcon, t});
  return addListBox(w, id, r, rows, -1);
}

bool fillInterfaces(Window& w, const L3Device& device, int chosen) {
  if (!addLabel(w, kLabelId, {10, 5, 160, 20}, "Interface List")) return false;
  const std::vector<std::string> names = interfaceNames(device);
  if (names.empty()) {
    if (!addLabel(w, kLabelId, {10, 25, 160, 40}, "Device has no interfaces")) return false;
  } else {
    std::vector<ListRow> rows;
    for (const std::string& n : names) rows.push_back({kNoRowIcon, n});
    // The list may have shrunk since the choice was made; -1 then clears both the highlighted row
    // and the right half.
    if (chosen >= static_cast<int>(names.size())) chosen = -1;
    if (!addListBox(w, kInterfaceList, {10, 22, 160, 172}, rows, chosen)) return false;
  }
  // Testing for a negative row first keeps the index valid. A null interface can stay highlighted
  // but has no data to show.
  if (chosen < 0 || !device.interfaces[static_cast<size_t>(chosen)]) return addCancelButton(w, kWidth, 182);
  const L3Interface& iface = *device.interfaces[static_cast<size_t>(chosen)];
  std::vector<std::string> v4, v6;
  for (const InterfaceIPv4& a : iface.ipv4) v4.push_back(formatIPv4(a.address, a.prefix));
  for (const InterfaceIPv6& a : iface.ipv6) v6.push_back(formatIPv6(ipv6FromBytes(a.address), a.prefix));
  return addGroupBox(w, kLabelId, {170, 5, kWidth - 10, 172}, "Interface data") &&
         addLabel(w, kLabelId, {175, 22, kWidth - 15, 37}, "Interface IPv4") &&
         addAddressList(w, kIPv4List, {175, 38, kWidth - 15, 98}, v4, "No IPv4 Data") &&
         addLabel(w, kLabelId, {175, 102, kWidth - 15, 117}, "Interface IPv6") &&
         addAddressList(w, kIPv6List, {175, 118, kWidth - 15, 168}, v6, "No IPv6 Data") &&
         addCancelButton(w, kWidth, 182);
}

}  // namespace

bool openInterfacesWindow(AppState& app, EditorHost& host, int32_t slot) {
  L3Device* device = deviceInSlot(app, slot);
  if (!device) return false;
  const int32_t id = objectWindowId(OBJWIN_INTERFACES, static_cast<uint16_t>(slot));
  return openFilledWindow(app, host, id, windowTitle("Interfaces of %s", *device), kRect, *device,
                          "Error opening Element Intf Window.",
                          [device](Window& w) { return fillInterfaces(w, *device, -1); });
}

// Runs on a click in the interface list. The rows and the selection are read before the refill,
// because the refill empties the widgets.
void interfacesWindowEvent(AppState&, EditorHost&, const ObjectWindowAction& action, L3Device& device) {
  if (action.widgetId != kInterfaceList) return;
  Window& w = *action.window;
  const std::vector<std::string> shown = listRows(w, kInterfaceList);
  const std::vector<std::string> names = interfaceNames(device);
  int row = selectedRow(w, kInterfaceList);
  // If the list shows A, B, C and A has since been removed, a click on C gives row 2 while C is
  // now at index 1. A changed list is therefore searched by name.
  if (row >= 0 && shown != names) {
    // The interfaces changed since the list was drawn: find the chosen one by its name.
    const std::string name = static_cast<size_t>(row) < shown.size() ? shown[static_cast<size_t>(row)] : "";
    row = findInterface(device, name);
  }
  // Rebuilding the whole window updates the names on the left as well as the addresses on the
  // right; row -1 leaves the right half empty.
  refillWindow(w, [&](Window& win) { return fillInterfaces(win, device, row); });
}

}  // namespace topo::devwin
