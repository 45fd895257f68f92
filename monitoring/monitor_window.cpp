// "Monitors of %s": the monitor definitions of a layer-3 device, edited one at a time. The window
// shows the device's records; what the user typed into the group lives in its widgets until
// "Save" stores it (or "Test Now" tries it without storing).
#include "monitoring/monitor_window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editing/commands_common.h"
#include "editing/device_windows_common.h"
#include "history/change_payloads.h"
#include "model/address.h"
#include "monitoring/monitor_check.h"
#include "net/snmp_varbind.h"

namespace topo {

namespace {

using namespace devwin;

enum : uint16_t {
  kList = 20, kAdd = 21, kDelete = 22,
  kName = 30, kType = 31, kFrequency = 32, kSave = 33, kTestNow = 34, kResult = 35,
  kPort = 40, kOid = 41, kLow = 42, kHigh = 43, kInterface = 44,
};

constexpr int kWidth = 560;
constexpr UiRect kRect{120, 110, 120 + kWidth, 110 + 330};
// The group of the chosen monitor: its sides, the labels' left edge and the fields' edges.
constexpr int gl = 260, gr = kWidth - 10, lx = 270, bx = 365, br = kWidth - 20;

// What a new choice of type starts from.
constexpr const char* kDefaultPort = "80";
constexpr const char* kDefaultOid = ".1.3.6.1.2.1...";
constexpr const char* kDefaultLow = "0";
constexpr const char* kDefaultHigh = "85";
constexpr const char* kDefaultInterface = "eth0";
constexpr int64_t kLimitRange = 100000;
constexpr int64_t kMaxFrequencySeconds = 600;
constexpr size_t kNameChars = 255, kOidChars = 511, kInterfaceChars = 254;

constexpr const char* kRefusedTitle = "Error Monitor";
constexpr const char* kOpenFailure = "Error opening monitors window.";

bool snmpValueKind(int kind) { return kind >= MonitorSnmpInt32 && kind <= MonitorSnmpUInt64; }

// The group's contents as text: the chosen monitor's values, or what the user typed over them.
struct Form {
  int chosen = -1;
  int kind = MonitorPing;
  std::string name, frequency, port = kDefaultPort, oid = kDefaultOid, low = kDefaultLow,
                               high = kDefaultHigh, iface = kDefaultInterface;
  std::string result;  // "UP" or "DOWN" after "Test Now"
};

// Kinds 3 and 4 keep 32 bits of each limit; UINT64 shows them unsigned, as "%llu".
std::string limitText(int kind, int64_t value) {
  char text[32];
  if (kind == MonitorSnmpInt32) std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
  else if (kind == MonitorSnmpUInt32) std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(value));
  else std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
  return text;
}

Form formOf(const Monitor& m, int chosen) {
  Form f;
  f.chosen = chosen;
  f.kind = m.kind <= MonitorInterfaceStatus ? int{m.kind} : int{MonitorPing};
  f.name = m.name;
  f.frequency = std::to_string(m.frequencyMs / 1000);
  if (f.kind == MonitorTcpService) f.port = std::to_string(m.port);
  if (snmpValueKind(f.kind)) {
    f.oid = m.text;
    f.low = limitText(f.kind, m.low);
    f.high = limitText(f.kind, m.high);
  }
  if (f.kind == MonitorInterfaceStatus) f.iface = m.text;
  return f;
}

// Takes over what the window's fields hold now; fields the window does not show keep `f`'s.
void readTyped(const Window& w, Form& f) {
  auto take = [&](uint16_t id, std::string& into) {
    if (widgetDataAs<EditBoxData>(w, id)) into = editText(w, id);
  };
  take(kName, f.name);
  take(kFrequency, f.frequency);
  take(kPort, f.port);
  take(kOid, f.oid);
  take(kLow, f.low);
  take(kHigh, f.high);
  take(kInterface, f.iface);
  if (const auto* type = widgetDataAs<OptionListData>(w, kType))
    if (type->selected >= MonitorPing && type->selected <= MonitorInterfaceStatus) f.kind = type->selected;
}

bool fillMonitors(Window& w, const L3Device& device, const Form& f) {
  if (!addLabel(w, kLabelId, {10, 5, 250, 20}, "Monitor List")) return false;
  if (device.monitors.empty()) {
    if (!addLabel(w, kLabelId, {10, 25, 250, 40}, "No monitors")) return false;
  } else {
    std::vector<ListRow> rows;
    for (const Monitor& m : device.monitors) rows.push_back({kNoRowIcon, m.name});
    if (!addListBox(w, kList, {10, 22, 250, 262}, rows, f.chosen)) return false;
  }
  if (!addButton(w, kAdd, {10, 272, 122, 292}, "", "ADD MONITOR") ||
      !addButton(w, kDelete, {128, 272, 250, 292}, "", "DELETE MONITOR"))
    return false;
  if (f.chosen < 0 || f.chosen >= static_cast<int>(device.monitors.size())) return true;

  char title[kWidgetTextSize];
  std::snprintf(title, sizeof title, "Monitor %s", device.monitors[static_cast<size_t>(f.chosen)].name.c_str());
  // The type list takes its labels as consecutive 32-byte cells.
  char typeCells[7 * kOptionTextSize] = {};
  for (size_t k = 0; k < 7; ++k) std::snprintf(typeCells + k * kOptionTextSize, kOptionTextSize, "%s", kMonitorKindLabels[k]);
  auto row = [&](int y, const char* label, uint16_t id, const std::string& text, uint8_t validation, int32_t lo,
                 int32_t hi, int right = br) {
    return addLabel(w, kLabelId, {lx, y, bx - 5, y + 15}, label) &&
           addEditBox(w, id, {bx, y - 2, right, y + 15}, text.c_str(), validation, lo, hi);
  };
  bool built = addGroupBox(w, kLabelId, {gl, 5, gr, 300}, title) &&
               row(25, "Name", kName, f.name, VALIDATE_ANY, 0, 0) &&
               addLabel(w, kLabelId, {lx, 47, bx - 5, 62}, "Monitor Type") &&
               addOptionList(w, kType, {bx, 47, br, 47 + 7 * 15}, 7, f.kind, typeCells) &&
               row(160, "Frecuency (s):", kFrequency, f.frequency, VALIDATE_INTEGER, 10,
                   static_cast<int32_t>(kMaxFrequencySeconds), bx + 60);
  if (!built) return false;
  if (f.kind == MonitorTcpService) {
    built = row(185, "Port:", kPort, f.port, VALIDATE_INTEGER, 0, 65535, bx + 60);
  } else if (snmpValueKind(f.kind)) {
    const int32_t lowest = f.kind == MonitorSnmpUInt32 ? 0 : static_cast<int32_t>(-kLimitRange);
    // UINT64 limits are shown unsigned, so a negative one reads as a 20-digit number there.
    const uint8_t check = f.kind == MonitorSnmpUInt64 ? VALIDATE_ANY : VALIDATE_INTEGER;
    built = row(185, "OID:", kOid, f.oid, VALIDATE_ANY, 0, 0) &&
            row(210, "Low:", kLow, f.low, check, lowest, static_cast<int32_t>(kLimitRange), bx + 160) &&
            row(235, "High:", kHigh, f.high, check, lowest, static_cast<int32_t>(kLimitRange), bx + 160);
  } else if (f.kind == MonitorInterfaceStatus) {
    built = row(185, "Interface:", kInterface, f.iface, VALIDATE_ANY, 0, 0);
  }
  if (!built) return false;
  // "Save" and "Test Now" sit below the fields of every type; the test's answer beside them.
  const int by = 268;
  return addButton(w, kSave, {lx, by, lx + 70, by + 20}, "", "Save") &&
         addButton(w, kTestNow, {lx + 80, by, lx + 170, by + 20}, "", "Test Now") &&
         (f.result.empty() || addLabel(w, kResult, {lx + 180, by + 3, gr, by + 18}, f.result.c_str()));
}

// A UINT64 limit is entered from -100000 to 100000 and kept widened with its sign; the same
// value as the window shows it ("%llu") is taken too, so a monitor saved again stays as it was.
bool parseWideLimit(const std::string& text, int64_t& value) {
  if (parseDecimal(text, -kLimitRange, kLimitRange, value)) return true;
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const unsigned long long shown = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  const auto widened = static_cast<int64_t>(shown);
  if (widened < -kLimitRange || widened > kLimitRange) return false;
  value = widened;
  return true;
}

// The monitor the form describes, on top of `base` (its id and running fields); false, with the
// message shown, when a field is refused.
bool monitorOfForm(AppState& app, EditorHost& host, const Form& f, const Monitor& base, Monitor& out) {
  int64_t seconds = 0;
  if (!parseDecimal(f.frequency, INT32_MIN, kMaxFrequencySeconds, seconds)) {
    refuseField(app, host, kRefusedTitle, "The frequency is not valid. Valid range: 10 to 600 s.", "Frecuency (s)");
    return false;
  }
  Monitor m = base;
  m.name = f.name.substr(0, kNameChars);
  m.kind = static_cast<uint8_t>(f.kind);
  // Periods below ten seconds become ten seconds.
  setMonitorFrequency(m, static_cast<uint64_t>(seconds < 10 ? 10 : seconds) * 1000);
  // Fields of other types go back to their defaults: the stored form keeps only the type's own.
  const Monitor defaults;
  m.port = defaults.port;
  m.text.clear();
  m.low = m.high = 0;
  m.ifIndex = -1;
  if (m.kind == MonitorTcpService) {
    int64_t port = 0;
    if (!parseDecimal(f.port, 0, 65535, port)) {
      refuseField(app, host, kRefusedTitle, "The port is not valid. Valid range: 0 to 65535.", "Port");
      return false;
    }
    m.port = static_cast<uint16_t>(port);
  } else if (snmpValueKind(m.kind)) {
    m.text = f.oid.substr(0, kOidChars);
    SnmpVarBind probe(".1");
    if (!oidFromText(probe, m.text.c_str())) {
      refuseField(app, host, kRefusedTitle, "The OID is not valid. Valid format: .1.3.6.1.2.1.1.3.0", "OID");
      return false;
    }
    const bool unsignedKind = m.kind == MonitorSnmpUInt32;
    const char* range = unsignedKind ? "The limit is not valid. Valid range: 0 to 100000."
                                     : "The limit is not valid. Valid range: -100000 to 100000.";
    const std::pair<const std::string*, const char*> limits[] = {{&f.low, "Low"}, {&f.high, "High"}};
    int64_t values[2] = {};
    for (int i = 0; i < 2; ++i) {
      const std::string& text = *limits[i].first;
      const bool ok = m.kind == MonitorSnmpUInt64 ? parseWideLimit(text, values[i])
                                                  : parseDecimal(text, unsignedKind ? 0 : -kLimitRange, kLimitRange,
                                                                 values[i]);
      if (!ok) {
        refuseField(app, host, kRefusedTitle, range, limits[i].second);
        return false;
      }
    }
    m.low = values[0];
    m.high = values[1];
  } else if (m.kind == MonitorInterfaceStatus) {
    m.text = f.iface.substr(0, kInterfaceChars);
  }
  out = std::move(m);
  return true;
}

// Replaces the device's monitor list and records it as one change; false when the history
// could not take it (the list is then as it was).
bool changeMonitors(AppState& app, EditorHost& host, L3Device& device, int32_t slot, std::vector<Monitor> after) {
  auto payload = std::make_unique<DeviceMonitorsPayload>(slot);
  payload->before = device.monitors;
  payload->after = after;
  std::vector<Monitor> before = device.monitors;
  device.monitors = std::move(after);
  return recordOrTakeBack(app, host, ChangeDeviceMonitors, std::move(payload),
                          [&] { device.monitors = std::move(before); });
}

// "Test Now": the check once, here and now, against the device's management address with its
// SNMP community and port. A device without an IPv4 management address cannot be checked.
bool testNow(const Monitor& shown, const L3Device& device) {
  Monitor probe = shown;
  probe.ifIndex = -1;
  probe.up = false;
  probe.changed = false;
  uint32_t address = 0;
  std::memcpy(&address, device.mgmtIPv4.data(), 4);  // most significant byte first: network order
  if (!device.mgmtIsIPv4 || address == 0) return false;
  runMonitorCheck(probe, device.community.c_str(), address, device.snmpPort);
  return probe.up;
}

std::string titleOf(const L3Device& device) {
  std::string name;
  if (device.element) name.assign(device.element->name, strnlen(device.element->name, sizeof device.element->name));
  if (name.empty()) name = device.name;
  char title[kWindowTitleSize];
  std::snprintf(title, sizeof title, "Monitors of %s", name.c_str());
  return title;
}

}  // namespace

bool openMonitorsWindow(AppState& app, EditorHost& host, int32_t elementSlot) {
  if (!app.diagram || !app.windowManager) return false;
  L3Device* device = deviceInSlot(app, elementSlot);
  if (!device) {
    showError(app, host, "Error", "Element not a L3 Device.");
    return false;
  }
  const int32_t id = objectWindowId(OBJWIN_MONITORS, static_cast<uint16_t>(elementSlot));
  return openFilledWindow(app, host, id, titleOf(*device), kRect, *device, kOpenFailure,
                          [device](Window& w) { return fillMonitors(w, *device, Form{}); });
}

void monitorsWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  if (action.kind != ObjectWindowAction::ForOwner || !action.window || !app.diagram) return;
  // A click on a window whose device is gone closes it.
  L3Device* device = deviceOfWindow(app, action);
  if (!device) return;
  Window& w = *action.window;
  const int32_t slot = action.objectIndex;
  const int count = static_cast<int>(device->monitors.size());
  int chosen = selectedRow(w, kList);
  if (chosen >= count) chosen = -1;
  auto show = [&](const Form& f) { refillWindow(w, [&](Window& win) { return fillMonitors(win, *device, f); }); };
  auto stored = [&](int row) { return formOf(device->monitors[static_cast<size_t>(row)], row); };

  switch (action.widgetId) {
    case kList:
      show(chosen >= 0 ? stored(chosen) : Form{});
      return;
    case kType: {
      // Another type: the fields of that type, with what was typed into the others kept.
      if (chosen < 0) return;
      Form f = stored(chosen);
      readTyped(w, f);
      show(f);
      return;
    }
    case kAdd: {
      std::vector<Monitor> after = device->monitors;
      after.push_back(makeMonitor());
      if (!changeMonitors(app, host, *device, slot, std::move(after))) return;
      show(stored(count));
      return;
    }
    case kDelete: {
      if (chosen < 0) return;
      std::vector<Monitor> after = device->monitors;
      after.erase(after.begin() + chosen);
      if (!changeMonitors(app, host, *device, slot, std::move(after))) return;
      show(Form{});
      return;
    }
    case kSave: {
      if (chosen < 0) return;
      Form f = stored(chosen);
      readTyped(w, f);
      Monitor next;
      if (!monitorOfForm(app, host, f, device->monitors[static_cast<size_t>(chosen)], next)) return;
      std::vector<Monitor> after = device->monitors;
      after[static_cast<size_t>(chosen)] = std::move(next);
      if (!changeMonitors(app, host, *device, slot, std::move(after))) return;
      show(stored(chosen));  // as stored now: a period below ten seconds reads 10
      return;
    }
    case kTestNow: {
      if (chosen < 0) return;
      Form f = stored(chosen);
      readTyped(w, f);
      Monitor shown;
      if (!monitorOfForm(app, host, f, device->monitors[static_cast<size_t>(chosen)], shown)) return;
      f.result = testNow(shown, *device) ? "UP" : "DOWN";
      show(f);
      return;
    }
    default:
      return;
  }
}

}  // namespace topo
