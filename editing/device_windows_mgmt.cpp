// "MGMT/Loopback Config of %s": the management address, the two loopbacks, the SNMP version and
// community of a layer-3 device.
#include "editing/commands_common.h"
#include "editing/device_windows_common.h"
#include "history/change_payloads.h"

namespace topo::devwin {

namespace {

enum : uint16_t { kMgmt = 20, kLoopbackV4 = 21, kLoopbackV6 = 22, kSnmpVersion = 23, kCommunity = 24 };

constexpr int kWidth = 320;
constexpr UiRect kRect{350, 150, 350 + kWidth, 345};

bool fillManagement(Window& w, const L3Device& device) {
  const int labelLeft = 10, boxLeft = 125, boxRight = kWidth - 15;
  auto row = [&](int y, const char* label, uint16_t id, const std::string& text, uint8_t validation) {
    return addLabel(w, kLabelId, {labelLeft, y, boxLeft - 5, y + 15}, label) &&
           addEditBox(w, id, {boxLeft, y - 2, boxRight, y + 15}, text.c_str(), validation, 0, 0);
  };
  const bool mgmtV4 = device.mgmtIsIPv4 != 0;
  // The community is shown as typed: the toolkit's edit boxes have no hidden form.
  return row(10, "MGMT IP:", kMgmt, mgmtV4 ? formatIPv4(device.mgmtIPv4) : formatIPv6(device.mgmtIPv6),
             mgmtV4 ? VALIDATE_IPV4 : VALIDATE_IPV6) &&
         row(35, "Loopback IPv4:", kLoopbackV4, formatIPv4(device.loopbackIPv4), VALIDATE_IPV4) &&
         row(60, "Loopback IPv6:", kLoopbackV6, formatIPv6(device.loopbackIPv6), VALIDATE_IPV6) &&
         addLabel(w, kLabelId, {labelLeft, 90, boxLeft - 5, 105}, "SNMP Version") &&
         addOptionList(w, kSnmpVersion, {boxLeft, 88, boxRight, 103}, {"Version 2c"}, 0) &&
         row(115, "SNMP Community", kCommunity, device.community, VALIDATE_ANY) &&
         addButtonRow(w, kWidth, 150, true);
}

// Reads the window back; false (with the message shown) when an address does not parse.
bool readManagement(AppState& app, EditorHost& host, const Window& w, L3DeviceProperties& next) {
  // `next` starts as the device's properties.
  const auto* mgmt = widgetDataAs<EditBoxData>(w, kMgmt);
  if (mgmt && mgmt->validation == VALIDATE_IPV6) {
    if (!parseAddressIPv6(editText(w, kMgmt), true, next.mgmtIPv6)) {
      refuseField(app, host, kErrorIPv6Title, kIPv6Format, "MGMT IP");
      return false;
    }
    next.mgmtIsIPv4 = 0;
  } else {
    if (!parseAddressIPv4(editText(w, kMgmt), true, next.mgmtIPv4)) {
      refuseField(app, host, kErrorIPv4Title, kIPv4WithPrefixFormat, "MGMT IP");
      return false;
    }
    next.mgmtIsIPv4 = 1;
  }
  if (!parseAddressIPv4(editText(w, kLoopbackV4), true, next.loopbackIPv4)) {
    refuseField(app, host, kErrorIPv4Title, kIPv4WithPrefixFormat, "Loopback IPv4");
    return false;
  }
  if (!parseAddressIPv6(editText(w, kLoopbackV6), true, next.loopbackIPv6)) {
    refuseField(app, host, kErrorIPv6Title, kIPv6Format, "Loopback IPv6");
    return false;
  }
  // A community longer than an edit box holds is shown cut; left as shown, it is kept whole.
  const std::string community = editText(w, kCommunity);
  if (!(next.community.size() > community.size() && next.community.compare(0, community.size(), community) == 0 &&
        community.size() == static_cast<size_t>(kEditBoxMaxText)))
    next.community = community;
  // "Version 2c" is the list's one entry and the only version the program speaks.
  next.snmpVersion = 0;
  return true;
}

bool applyManagement(AppState& app, EditorHost& host, Window& w, L3Device& device, int32_t slot) {
  const L3DeviceProperties before = getDeviceProperties(device);
  L3DeviceProperties next = before;
  if (!readManagement(app, host, w, next)) return false;
  auto payload = std::make_unique<DevicePropertiesPayload>(slot);
  payload->before = before;
  payload->after = next;
  setDeviceProperties(device, next);
  return recordOrTakeBack(app, host, ChangeDeviceProperties, std::move(payload),
                          [&] { setDeviceProperties(device, before); });
}

}  // namespace

bool openManagementWindow(AppState& app, EditorHost& host, int32_t slot) {
  L3Device* device = deviceInSlot(app, slot);
  if (!device) return false;
  const int32_t id = objectWindowId(OBJWIN_MGMT_LOOPBACK, static_cast<uint16_t>(slot));
  return openFilledWindow(app, host, id, windowTitle("MGMT/Loopback Config of %s", *device), kRect, *device,
                          "Error opening Element SNMP Window.",
                          [device](Window& w) { return fillManagement(w, *device); });
}

void managementWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action,
                           L3Device& device) {
  if (action.widgetId != kObjectWindowOk && action.widgetId != kObjectWindowApply) return;
  Window& w = *action.window;
  if (!applyManagement(app, host, w, device, action.objectIndex)) return;
  if (action.widgetId == kObjectWindowOk) {
    app.extraWindows.closeObjectWindow(w.id);
    return;
  }
  // Show the addresses as they are now stored.
  refillWindow(w, [&device](Window& win) { return fillManagement(win, device); });
}

}  // namespace topo::devwin
