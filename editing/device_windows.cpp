/*
 * Sends the opening, clicks and keys of four kinds of device window to their own handlers, and
 * holds the helpers for building, reading and refilling such windows. openFilledWindow notes the
 * device a window was built for, and deviceOfWindow checks that note before a click reaches a
 * handler, closing the window when it no longer fits. recordOrTakeBack ties an edit to the change
 * history, so that an edit that cannot be recorded does not stay.
 */
#include "editing/device_windows.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "editing/commands_common.h"
#include "editing/device_windows_common.h"
#include "editing/object_window_events.h"
#include "history/change_tracker.h"
#include "model/diagram.h"
#include "model/element.h"

namespace topo {

// A slot without a device gives an error message before the type is looked at; an unknown type
// just returns false.
bool openDeviceWindow(AppState& app, EditorHost& host, uint8_t type, int32_t elementSlot) {
  if (!app.diagram || !app.windowManager) return false;
  if (!devwin::deviceInSlot(app, elementSlot)) {
    showError(app, host, "Error", "Element not a L3 Device.");
    return false;
  }
  switch (type) {
    case OBJWIN_MGMT_LOOPBACK: return devwin::openManagementWindow(app, host, elementSlot);
    case OBJWIN_INTERFACES: return devwin::openInterfacesWindow(app, host, elementSlot);
    case OBJWIN_ROUTING: return devwin::openRoutingWindow(app, host, elementSlot);
    case OBJWIN_BGP_PEERS: return devwin::openPeersWindow(app, host, elementSlot);
    default: return false;
  }
}

void deviceWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  if (action.kind != ObjectWindowAction::ForOwner || !action.window || !app.diagram) return;
  // Any click on a window whose device is gone closes it.
  L3Device* device = devwin::deviceOfWindow(app, action);
  // On null, deviceOfWindow has already closed the window, so there is nothing left to handle.
  if (!device) return;
  switch (action.type) {
    case OBJWIN_MGMT_LOOPBACK: devwin::managementWindowEvent(app, host, action, *device); return;
    case OBJWIN_INTERFACES: devwin::interfacesWindowEvent(app, host, action, *device); return;
    case OBJWIN_ROUTING: devwin::routingWindowEvent(app, host, action, *device); return;
    case OBJWIN_BGP_PEERS: devwin::peersWindowEvent(app, host, action, *device); return;
    default: return;
  }
}

bool deviceWindowKey(AppState& app, EditorHost& host, int32_t windowId, int key) {
  if (!app.diagram || objectWindowType(windowId) != OBJWIN_BGP_PEERS) return false;
  return devwin::peersWindowKey(app, host, windowId, key);
}

namespace devwin {

namespace {

// Which device each open device window was built for. The key names the window list too, so
// two application states (tests make many) never see each other's windows. A device freed and
// another made in the same slot may well get the same address, so the name is kept as well to
// tell a device made for another element apart (the windows here never rename a device).
using WindowKey = std::pair<const ObjectWindows*, int32_t>;
// The pointer is only compared with the device now in the slot and not followed, because the
// device it names may have been freed.
struct BuiltFor {
  const L3Device* device = nullptr;
  std::string name;
};
std::map<WindowKey, BuiltFor>& builtFor() {
  static std::map<WindowKey, BuiltFor> windows;
  return windows;
}

}  // namespace

const char* const kErrorIPv4Title = "Error IPv4";
const char* const kErrorIPv6Title = "Error IPv6";
const char* const kIPv4WithPrefixFormat = "The IP is not valid. Valid format: a.b.c.d/m";
const char* const kIPv4Format = "The IP is not valid. Valid format: a.b.c.d";
const char* const kIPv6Format = "The IP is not valid. Valid format: x:x:x:x:x:x:x:x";

// Null also when the element is marked as a device but holds no device object, so callers need
// just this one check.
L3Device* deviceInSlot(AppState& app, int32_t slot) {
  if (!app.diagram || slot < 0 || slot >= app.diagram->elementSlotCount()) return nullptr;
  Element& e = *app.diagram->elementSlots[static_cast<size_t>(slot)];
  if (!e.used || e.l3Kind != L3KindDevice) return nullptr;
  return e.l3Device.get();
}

void rememberDevice(const AppState& app, int32_t windowId, const L3Device* device) {
  auto& windows = builtFor();
  // Forget the windows of this list that are gone.
  for (auto it = windows.begin(); it != windows.end();) {
    if (it->first.first == &app.extraWindows && !app.extraWindows.find(it->first.second))
      it = windows.erase(it);
    else
      ++it;
  }
  // A null device is stored with an empty name and can never match in deviceOfWindow, so the first
  // click closes that window.
  windows[{&app.extraWindows, windowId}] = BuiltFor{device, device ? device->name : std::string()};
}

// A window without a record is treated like one whose device is gone, so rememberDevice must have
// run for it before its first click.
L3Device* deviceOfWindow(AppState& app, const ObjectWindowAction& action) {
  const int32_t id = action.window->id;
  L3Device* device = deviceInSlot(app, action.objectIndex);
  auto& windows = builtFor();
  auto it = windows.find({&app.extraWindows, id});
  if (device && it != windows.end() && it->second.device == device && it->second.name == device->name)
    return device;
  // The element was deleted, is no longer a device, or another object fills the slot: the
  // window speaks of something that is gone.
  if (it != windows.end()) windows.erase(it);
  app.extraWindows.closeObjectWindow(id);
  return nullptr;
}

// The format must take exactly one string. The device's own name comes first and the element's
// name stands in when it is empty; a title too long for the buffer is cut.
std::string windowTitle(const char* format, const L3Device& device) {
  std::string name = device.name;
  if (name.empty() && device.element)
    name.assign(device.element->name, strnlen(device.element->name, sizeof device.element->name));
  char title[kWindowTitleSize];
  std::snprintf(title, sizeof title, format, name.c_str());
  return title;
}

// The device is remembered only after the fill succeeded, and before the window is shown, so a
// click finds its record. A failed fill closes the half-built window again.
bool openFilledWindow(AppState& app, EditorHost& host, int32_t id, const std::string& title,
                      UiRect rect, const L3Device& device, const char* failureText,
                      const std::function<bool(Window&)>& fill) {
  const int position = app.extraWindows.openObjectWindow(id, title.c_str(), rect, host.now());
  if (position < 0) {
    showError(app, host, "Error", failureText);
    return false;
  }
  Window& w = *app.extraWindows.at(position);
  if (!fill(w)) {
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", failureText);
    return false;
  }
  rememberDevice(app, id, &device);
  return showObjectWindow(app, host, id);
}

// Rebuilds the widgets in place while keeping focus and list scrolling. These are matched by
// widget id, so the fill must give the same ids again; edit box texts are not carried over and
// come from the fill.
bool refillWindow(Window& w, const std::function<bool(Window&)>& fill) {
  const uint16_t focused = focusedWidgetId(w);
  struct ListView {
    int32_t firstVisible, selected;
  };
  std::map<uint16_t, ListView> scrolled;
  for (const auto& wd : w.widgets)
    if (const auto* list = wd->as<ListBoxData>()) scrolled.emplace(wd->id, ListView{list->firstVisible, list->selected});
  w.widgets.clear();
  w.focusIndex = -1;
  const bool filled = fill(w);
  for (size_t i = 0; i < w.widgets.size(); ++i) {
    Widget& wd = *w.widgets[i];
    if (auto* list = wd.as<ListBoxData>()) {
      auto it = scrolled.find(wd.id);
      // Rows count as 15 high: a list 150 high shows 10, so with 30 rows the last useful first row
      // is 20, and an earlier first row of 25 becomes 20.
      const int visible = std::max(1, (wd.bottom - wd.top) / 15);
      const int maxFirst = std::max(0, list->rowCount - visible);
      // Keep the rows the user scrolled to, unless a newly chosen row would be out of sight.
      if (it != scrolled.end()) {
        const int first = std::clamp(it->second.firstVisible, 0, maxFirst);
        // With first 5 and 10 visible rows, a newly selected row 12 keeps the scroll position,
        // while row 20 leaves the one the fill chose.
        if (list->selected < 0 || list->selected == it->second.selected ||
            (list->selected >= first && list->selected < first + visible))
          list->firstVisible = first;
      }
    }
    // A focus set by the fill wins; otherwise the first widget with the old id gets it, even if
    // several share that id.
    if (focused != kNoFocusedWidget && wd.id == focused && w.focusIndex < 0)
      w.focusIndex = static_cast<int>(i);
  }
  return filled;
}

// A missing box and an empty one both give an empty string.
std::string editText(const Window& w, uint16_t id) {
  const auto* box = widgetDataAs<EditBoxData>(w, id);
  if (!box) return std::string();
  return std::string(box->text, strnlen(box->text, sizeof box->text));
}

bool checked(const Window& w, uint16_t id) {
  const auto* box = widgetDataAs<CheckBoxData>(w, id);
  return box && box->state != 0;
}

// Gives -1 for a missing list, no selection, or a selection beyond the rows really stored, so a
// result of 0 or more can index rowStart.
int selectedRow(const Window& w, uint16_t id) {
  const auto* list = widgetDataAs<ListBoxData>(w, id);
  if (!list || list->selected < 0 || list->selected >= list->rowCount ||
      static_cast<size_t>(list->selected) >= list->rowStart.size())
    return -1;
  return list->selected;
}

std::vector<std::string> listRows(const Window& w, uint16_t id) {
  std::vector<std::string> rows;
  const auto* list = widgetDataAs<ListBoxData>(w, id);
  if (!list) return rows;
  for (int i = 0; i < list->rowCount && static_cast<size_t>(i) < list->rowStart.size(); ++i) {
    // The text starts one byte after the row's offset. The length is limited to the bytes left, so
    // a last row without a terminator is not read past the buffer.
    const size_t start = list->rowStart[static_cast<size_t>(i)] + 1;
    if (start > list->rows.size()) break;
    const char* text = reinterpret_cast<const char*>(list->rows.data() + start);
    rows.emplace_back(text, strnlen(text, list->rows.size() - start));
  }
  return rows;
}

// Centres the buttons: at width 400 three of them take 230, so they start at 85, 165 and 245;
// without OK two take 150 and start at 125 and 205.
bool addButtonRow(Window& w, int width, int y, bool withOk, const char* applyCaption) {
  constexpr int kButtonWidth = 70, kGap = 10;
  const int count = withOk ? 3 : 2;
  int x = (width - (count * kButtonWidth + (count - 1) * kGap)) / 2;
  auto next = [&](uint16_t id, const char* caption) {
    UiRect r{x, y, x + kButtonWidth, y + 20};
    x += kButtonWidth + kGap;
    return addButton(w, id, r, "", caption);
  };
  if (withOk && !next(kObjectWindowOk, "OK")) return false;
  return next(kObjectWindowApply, applyCaption) && next(kObjectWindowCancel, "CANCEL");
}

bool addCancelButton(Window& w, int width, int y) {
  return addButton(w, kObjectWindowCancel, {width / 2 - 35, y, width / 2 + 35, y + 20}, "", "CANCEL");
}

// Call this after the edit has been made. The payload is moved to the tracker, so undoIt must
// carry its own copy of the former values. Without a tracker the edit stays and counts as a
// success.
bool recordOrTakeBack(AppState& app, EditorHost& host, int32_t kind,
                      std::unique_ptr<ChangePayload> payload, const std::function<void()>& undoIt) {
  if (!app.changeTracker) return true;  // no history to keep it in
  if (app.changeTracker->recordChange(kind, std::move(payload))) return true;
  undoIt();
  showError(app, host, "Error", app.changeTracker->message[0] ? app.changeTracker->message
                                                               : "CTRACK - Memory Error while adding change.");
  return false;
}

// The prefix length is parsed but not handed back; a caller that needs it has to parse the text
// itself.
bool parseAddressIPv4(const std::string& text, bool prefixAllowed, IPv4Bytes& out) {
  if (!prefixAllowed) return parseIPv4Address(text, out);
  int prefix = 0;
  return parseIPv4(text, out, prefix);
}

bool parseAddressIPv6(const std::string& text, bool prefixAllowed, IPv6Groups& out) {
  // parseIPv6 serves both cases here, so a text such as 2001:db8::1/64 has to be turned away
  // beforehand when no prefix is allowed.
  if (!prefixAllowed && text.find('/') != std::string::npos) return false;
  int prefix = 0;
  return parseIPv6(text, out, prefix);
}

// Only reports the refused field, with the expected format above its label; stopping the edit is
// up to the caller.
void refuseField(AppState& app, EditorHost& host, const char* title, const char* formatLine,
                 const char* fieldLabel) {
  const std::string field = std::string("Field: ") + fieldLabel;
  showError2(app, host, title, formatLine, field.c_str());
}

}  // namespace devwin
}  // namespace topo
