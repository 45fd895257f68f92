// "Routing Protocols of %s": the router-level OSPF, OSPFv3, IS-IS and BGP settings of a layer-3
// device. The BGP peers have their own window ("Edit Peers"); applying here keeps them as they
// are in the device.
#include "editing/device_windows_common.h"
#include "history/change_payloads.h"

namespace topo::devwin {

namespace {

// Fills the routing window from a device's stored settings, reads the fields back and applies them
// as one recorded change. Opening the window and refilling it after Apply both go through
// fillRouting, so the layout exists once. OK and Apply lead to applyRouting, which has readRouting
// parse the fields into a copy of the settings and replaces the device's own only when every field
// was accepted. The ids below tie the two directions together: a field is added and read back
// under the same id, while labels and group boxes take kLabelId.
enum : uint16_t {
  kEnable = 20,
  kOspf = 30,    // enabled, ASBR, router id, has virtual link, destination: base + 0..4
  kOspfv3 = 40,  // the same
  kIsisEnabled = 50, kIsisAsbr = 51, kIsisArea = 52, kIsisSystem = 53,
  kBgpEnabled = 60, kBgpAsHigh = 61, kBgpAsLow = 62, kEditPeers = 63,
};
// Added to kOspf or kOspfv3, so one function can build or read either group: the OSPFv3
// destination is 40 + 4 = 44. The bases are ten apart, so an offset must stay below 10 or the two
// groups would share ids.
enum : uint16_t { kEnabledOffset = 0, kAsbrOffset = 1, kRouterIdOffset = 2, kVirtualLinkOffset = 3,
                  kDestinationOffset = 4 };

constexpr int kWidth = 480;
constexpr UiRect kRect{270, 80, 270 + kWidth, 415};
// Two groups fit side by side in kWidth: 10 to 235 and 245 to 470, with a margin of 10 on each
// side. Two rows end at 160 + 115 = 275, above the button row at 290. Changing either size means
// checking these sums.
constexpr int kGroupWidth = 225, kGroupHeight = 115;

// A check box takes clicks in the top 15 pixels of its rectangle, where its square is drawn.
bool addCheck(Window& w, uint16_t id, int x, int y, int width, uint8_t state, const char* caption) {
  return addCheckBox(w, id, {x, y, x + width, y + 16}, state, caption);
}

// `x` is the left edge of the group box, not of the field: the label starts 5 pixels inside it and
// the edit box runs from 100 to 215 in a group 225 wide.
bool addField(Window& w, int x, int y, const char* label, uint16_t id, const std::string& text,
              uint8_t validation, int32_t minimum = 0, int32_t maximum = 0) {
  return addLabel(w, kLabelId, {x + 5, y + 2, x + 95, y + 17}, label) &&
         addEditBox(w, id, {x + 100, y, x + kGroupWidth - 10, y + 17}, text.c_str(), validation, minimum, maximum);
}

bool addOspfGroup(Window& w, int x, int y, const char* title, uint16_t base, const OspfRouter& r) {
  return addGroupBox(w, kLabelId, {x, y, x + kGroupWidth, y + kGroupHeight}, title) &&
         addCheck(w, base + kEnabledOffset, x + 5, y + 20, 95, r.enabled, "Enabled") &&
         addCheck(w, base + kAsbrOffset, x + 110, y + 20, 105, r.asbr, "ASBR") &&
         addField(w, x, y + 40, "Router ID", base + kRouterIdOffset, formatIPv4(r.routerId), VALIDATE_IPV4) &&
         addCheck(w, base + kVirtualLinkOffset, x + 5, y + 65, 210, r.hasVirtualLink, "Has VirtualLink") &&
         addField(w, x, y + 85, "VL Destination", base + kDestinationOffset, formatIPv4(r.virtualLinkDestination),
                  VALIDATE_IPV4);
}

// The additions are chained with &&, so the first one that fails ends the filling and makes the
// result false. It reads only `r`, which lets the same function serve a new window and a refill.
bool fillRouting(Window& w, const RoutingSettings& r) {
  const int left = 10, right = 245, top = 35, bottom = 160;
  const int bx = right, by = bottom;
  return addCheck(w, kEnable, 10, 10, 150, r.enabled, "Enable") &&
         addOspfGroup(w, left, top, "OSPF", kOspf, r.ospf) &&
         addOspfGroup(w, right, top, "OSPFV3", kOspfv3, r.ospfv3) &&
         addGroupBox(w, kLabelId, {left, bottom, left + kGroupWidth, bottom + kGroupHeight}, "IS-IS") &&
         addCheck(w, kIsisEnabled, left + 5, bottom + 20, 95, r.isis.enabled, "Enabled") &&
         addCheck(w, kIsisAsbr, left + 110, bottom + 20, 105, r.isis.asbr, "ASBR") &&
         addField(w, left, bottom + 40, "Area ID", kIsisArea, formatIsisArea(r.isis.area, r.isis.areaLength),
                  VALIDATE_ISIS_AREA) &&
         addField(w, left, bottom + 65, "System ID", kIsisSystem, formatIsisSystemId(r.isis.systemId),
                  VALIDATE_ISIS_SYSTEM) &&
         addGroupBox(w, kLabelId, {bx, by, bx + kGroupWidth, by + kGroupHeight}, "BGP") &&
         addCheck(w, kBgpEnabled, bx + 5, by + 20, 95, r.bgp.enabled, "Enabled") &&
         addLabel(w, kLabelId, {bx + 5, by + 42, bx + 80, by + 57}, "AS Number") &&
         addEditBox(w, kBgpAsHigh, {bx + 80, by + 40, bx + 140, by + 57}, std::to_string(bgpAsHigh(r.bgp)).c_str(),
                    VALIDATE_INTEGER, 0, 65535) &&
         addLabel(w, kLabelId, {bx + 143, by + 42, bx + 150, by + 57}, ".") &&
         addEditBox(w, kBgpAsLow, {bx + 152, by + 40, bx + 215, by + 57}, std::to_string(bgpAsLow(r.bgp)).c_str(),
                    VALIDATE_INTEGER, 0, 65535) &&
         addButton(w, kEditPeers, {bx + 60, by + 75, bx + 165, by + 95}, "EDITPEERS", "Edit Peers") &&
         addButtonRow(w, kWidth, 290, true);
}

// Writes into `r` as it goes, so after a refusal `r` already holds the new check box states and
// perhaps a new router ID. Callers must therefore pass a copy, as applyRouting does. `name` tells
// the two groups apart in the message, for example "OSPFV3 Router ID".
bool readOspf(AppState& app, EditorHost& host, const Window& w, uint16_t base, const std::string& name,
              OspfRouter& r) {
  r.enabled = checked(w, base + kEnabledOffset) ? 1 : 0;
  r.asbr = checked(w, base + kAsbrOffset) ? 1 : 0;
  r.hasVirtualLink = checked(w, base + kVirtualLinkOffset) ? 1 : 0;
  if (!parseAddressIPv4(editText(w, base + kRouterIdOffset), false, r.routerId)) {
    refuseField(app, host, kErrorIPv4Title, kIPv4Format, (name + " Router ID").c_str());
    return false;
  }
  if (!parseAddressIPv4(editText(w, base + kDestinationOffset), false, r.virtualLinkDestination)) {
    refuseField(app, host, kErrorIPv4Title, kIPv4Format, (name + " VL Destination").c_str());
    return false;
  }
  return true;
}

// Reads every field of the window over `r`; false (the message shown) at the first that is not
// valid.
bool readRouting(AppState& app, EditorHost& host, const Window& w, RoutingSettings& r) {
  r.enabled = checked(w, kEnable) ? 1 : 0;
  // The || stops at the first refused group, so the user gets one message at a time.
  if (!readOspf(app, host, w, kOspf, "OSPF", r.ospf) || !readOspf(app, host, w, kOspfv3, "OSPFV3", r.ospfv3))
    return false;
  r.isis.enabled = checked(w, kIsisEnabled) ? 1 : 0;
  r.isis.asbr = checked(w, kIsisAsbr) ? 1 : 0;
  if (!setIsisArea(r.isis, editText(w, kIsisArea))) {
    refuseField(app, host, "Error IS-IS", "The Area ID is not valid. Valid format: 49.0001", "IS-IS Area ID");
    return false;
  }
  if (!setIsisSystemId(r.isis, editText(w, kIsisSystem))) {
    refuseField(app, host, "Error IS-IS", "The System ID is not valid. Valid format: 1270.0000.0001",
                "IS-IS System ID");
    return false;
  }
  r.bgp.enabled = checked(w, kBgpEnabled) ? 1 : 0;
  int64_t high = 0, low = 0;
  // Both halves have to parse before setBgpAsNumber sees them; the || order keeps it from being
  // called with a half that was refused.
  if (!parseDecimal(editText(w, kBgpAsHigh), 0, 65535, high) || !parseDecimal(editText(w, kBgpAsLow), 0, 65535, low) ||
      !setBgpAsNumber(r.bgp, high, low)) {
    refuseField(app, host, "Error BGP", "The AS Number is not valid. Each part is 0 to 65535.", "BGP AS Number");
    return false;
  }
  return true;
}

// The copy is taken at the moment of applying, not when the window opened, so peers edited in
// their own window meanwhile are kept. A refused field returns before the device is touched.
bool applyRouting(AppState& app, EditorHost& host, const Window& w, L3Device& device, int32_t slot) {
  RoutingSettings next = device.routing;  // the peers stay as the device has them
  if (!readRouting(app, host, w, next)) return false;
  auto payload = std::make_unique<RoutingSettingsPayload>(slot);
  payload->before = device.routing;
  payload->after = next;
  // A second copy of the old settings is needed because the payload, with its own `before`, is
  // moved away below, while the lambda must still be able to restore the device.
  RoutingSettings before = device.routing;
  // Has to come after `payload->after` was copied from `next`, since the move leaves `next`
  // without dependable contents.
  device.routing = std::move(next);
  return recordOrTakeBack(app, host, ChangeRoutingSettings, std::move(payload),
                          [&] { device.routing = std::move(before); });
}

}  // namespace

bool openRoutingWindow(AppState& app, EditorHost& host, int32_t slot) {
  L3Device* device = deviceInSlot(app, slot);
  if (!device) return false;
  const int32_t id = objectWindowId(OBJWIN_ROUTING, static_cast<uint16_t>(slot));
  return openFilledWindow(app, host, id, windowTitle("Routing Protocols of %s", *device), kRect, *device,
                          "Error opening Routing Window.",
                          [device](Window& w) { return fillRouting(w, device->routing); });
}

void routingWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action, L3Device& device) {
  Window& w = *action.window;
  switch (action.widgetId) {
    case kEditPeers:
      // Opens the peers window without applying this one: edits made here stay in the widgets
      // until OK or Apply.
      openPeersWindow(app, host, action.objectIndex);
      return;
    case kObjectWindowOk:
    case kObjectWindowApply:
      // After a refusal the window stays open with what the user typed, for OK as well as Apply.
      if (!applyRouting(app, host, w, device, action.objectIndex)) return;
      if (action.widgetId == kObjectWindowOk) {
        app.extraWindows.closeObjectWindow(w.id);
        return;
      }
      // Shows the settings as they are now stored and formatted, in place of the text that was
      // typed.
      refillWindow(w, [&device](Window& win) { return fillRouting(win, device.routing); });
      return;
    default:
      return;
  }
}

}  // namespace topo::devwin
