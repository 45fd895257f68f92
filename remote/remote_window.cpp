// "%s Remote Access": the element's definitions as buttons that start them, and in edit mode
// the form that makes new ones. The window keeps nothing of its own: the records are the
// element's, the form lives in the widgets and is read back before the window is laid out again.
#include "remote/remote_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editing/commands_common.h"
#include "editing/device_windows_common.h"
#include "editing/object_window_events.h"
#include "history/change_payloads.h"
#include "model/address.h"
#include "model/data_definition.h"
#include "model/diagram.h"
#include "remote/remote_command.h"

namespace topo {

namespace {

using devwin::checked;
using devwin::editText;
using devwin::refillWindow;
using devwin::selectedRow;

// Shared by the labels and the group box, so it does not identify a single widget.
constexpr uint16_t kLabelId = 5;
constexpr const char* kOpenFailure = "Error opening Element RA Window.";
// The documentation page opened from Help > Manual, in the launcher's "http" form.
constexpr const char* kManualAddress = "topolumina.org/manual/";

// The "New Remote Access" group as the user left it.
struct Form {
  // The defaults belong together: the port is the one for the protocol selected at first.
  int protocol = RemoteSsh;
  int addressType = AddressElementName;
  std::string name;
  // A row of the data list, not a data id; definitionOf translates it. -1 means nothing is
  // selected.
  int dataRow = -1;
  std::string iface = "loopback";
  std::string ipv4 = "127.0.0.1";
  std::string ipv6 = "FC00:0:0:0:0:0:0:1";
  std::string hostname = "localhost";  // the local machine's loopback name
  std::string port = "22";
  std::string dir;
  std::string command;
};

UiRect R(int left, int top, int right, int bottom) { return UiRect{left, top, right, bottom}; }

// remoteAccessWindowEvent undoes this with a division and a remainder, so `part` must stay below
// RA_ENTRY_STRIDE.
uint16_t entryWidget(int index, int part) {
  return static_cast<uint16_t>(RA_FIRST_ENTRY + RA_ENTRY_STRIDE * index + part);
}

// Decides both whether the form shows a port row and whether definitionOf demands a valid port,
// which keeps the two in step.
bool hasPort(int protocol) { return protocol != RemotePing && protocol != RemoteCustom; }
bool hasDir(int protocol) { return protocol == RemoteHttp || protocol == RemoteHttps; }

// A default of 0 means the protocol has no port and gives an empty text.
std::string portDefault(int protocol) {
  const uint16_t p = defaultRemotePort(static_cast<uint8_t>(protocol));
  return p ? std::to_string(p) : std::string();
}

// A widget missing from the current layout leaves its field as it was in `previous`; one that is
// present wins even when its text is empty. List selections outside the known range are ignored in
// the same way.
Form readForm(const Window& w, const Form& previous) {
  Form f = previous;
  auto take = [&](uint16_t id, std::string& into) {
    if (widgetDataAs<EditBoxData>(w, id)) into = editText(w, id);
  };
  if (const auto* list = widgetDataAs<OptionListData>(w, RA_PROTOCOL))
    if (list->selected >= RemoteSsh && list->selected <= RemoteCustom) f.protocol = list->selected;
  if (const auto* list = widgetDataAs<OptionListData>(w, RA_ADDRESS_TYPE))
    if (list->selected >= AddressElementName && list->selected <= AddressHostName) f.addressType = list->selected;
  if (widgetDataAs<ListBoxData>(w, RA_DATA_FIELD)) f.dataRow = selectedRow(w, RA_DATA_FIELD);
  take(RA_NAME, f.name);
  take(RA_INTERFACE, f.iface);
  take(RA_IPV4, f.ipv4);
  take(RA_IPV6, f.ipv6);
  take(RA_HOSTNAME, f.hostname);
  take(RA_PORT, f.port);
  take(RA_DIR, f.dir);
  take(RA_COMMAND, f.command);
  return f;
}

std::string cells(const char* const* labels, int count) {
  // The option list takes its labels as one block of equal cells, label k starting at k *
  // kOptionTextSize. The block is zeroed and at most kOptionTextSize - 1 characters are copied, so
  // every cell stays terminated and longer labels are cut.
  std::string out(static_cast<size_t>(count) * kOptionTextSize, '\0');
  for (int k = 0; k < count; ++k) std::strncpy(&out[static_cast<size_t>(k) * kOptionTextSize], labels[k], kOptionTextSize - 1);
  return out;
}

// The form's fields sit in a column right of the two lists.
constexpr int kFieldLabel = 245, kFieldBox = 335, kFieldRight = kRemoteWindowWidth - 15;

// A label and an edit box in the fields' column; moves y down a row.
bool row(Window& w, int& y, const char* label, uint16_t id, const std::string& text, uint8_t validation = VALIDATE_ANY,
         int32_t lo = 0, int32_t hi = 0) {
  const bool ok = addLabel(w, kLabelId, R(kFieldLabel, y, kFieldBox - 5, y + 15), label) &&
                  addEditBox(w, id, R(kFieldBox, y - 2, kFieldRight, y + 15), text.c_str(), validation, lo, hi);
  // Moves on even when a widget could not be added; callers look at the result and give up.
  y += 22;
  return ok;
}

bool addNewGroup(Window& w, const Element& e, int g, const Form& f, int& bottom) {
  // The group box goes first so that it is drawn below its contents; its height is known at
  // the end.
  if (!addGroupBox(w, kLabelId, R(5, g, kRemoteWindowWidth - 5, g + 1), "New Remote Access")) return false;
  // Must directly follow addGroupBox, while the box is still the last widget. The reference is to
  // the widget itself, not to its place in the list, so adding more widgets does not disturb it.
  Widget& group = *w.widgets.back();
  const std::string protocols = cells(kRemoteProtocolLabels, 7);
  const std::string types = cells(kRemoteAddressTypeLabels, 7);
  // Seven rows of 15 pixels, one for each label passed to the two lists.
  const int listTop = g + 35, listBottom = listTop + 7 * 15;
  bool ok = addLabel(w, kLabelId, R(15, g + 18, 110, g + 33), "Protocol:") &&
            addOptionList(w, RA_PROTOCOL, R(15, listTop, 110, listBottom), 7, f.protocol, protocols.data());
  // A CUSTOM line names its own target, so the address type is not asked for.
  if (ok && f.protocol != RemoteCustom)
    ok = addLabel(w, kLabelId, R(120, g + 18, 235, g + 33), "Address Type:") &&
         addOptionList(w, RA_ADDRESS_TYPE, R(120, listTop, 235, listBottom), 7, f.addressType, types.data());
  int y = g + 20;
  ok = ok && row(w, y, "Name", RA_NAME, f.name);
  if (!ok) return false;
  if (f.protocol == RemoteCustom) {
    ok = row(w, y, "Command:", RA_COMMAND, f.command);
  } else {
    switch (f.addressType) {
      case AddressDataField:
        if (e.dataValues.empty()) {
          ok = addLabel(w, kLabelId, R(kFieldLabel, y, kFieldRight, y + 15), "No DATA");
          y += 22;
        } else {
          std::vector<ListRow> rows;
          for (const DataDefinition& d : e.dataValues.fields)
            rows.push_back({kNoRowIcon, d.label + " (" + std::to_string(d.dataId) + ")"});
          // The box is at most four rows high, however many data fields there are.
          const int shown = static_cast<int>(std::min<size_t>(rows.size(), 4));
          ok = addLabel(w, kLabelId, R(kFieldLabel, y, kFieldBox - 5, y + 15), "Data Field") &&
               addListBox(w, RA_DATA_FIELD, R(kFieldBox, y, kFieldRight, y + shown * 15), rows,
                          f.dataRow < static_cast<int>(rows.size()) ? f.dataRow : -1);
          // Three rows take 3 * 15 + 7 = 52 pixels; the 7 is the same gap that row() leaves below
          // a 15 pixel line.
          y += shown * 15 + 7;
        }
        break;
      case AddressInterfaceIPv4: case AddressInterfaceIPv6: ok = row(w, y, "Interface Name", RA_INTERFACE, f.iface); break;
      case AddressIPv4: ok = row(w, y, "IPv4", RA_IPV4, f.ipv4, VALIDATE_IPV4); break;
      case AddressIPv6: ok = row(w, y, "IPv6", RA_IPV6, f.ipv6, VALIDATE_IPV6); break;
      case AddressHostName: ok = row(w, y, "Hostname", RA_HOSTNAME, f.hostname); break;
      default: break;
    }
    if (ok && hasPort(f.protocol)) ok = row(w, y, "Port", RA_PORT, f.port, VALIDATE_INTEGER, 1, 65535);
    if (ok && hasDir(f.protocol)) ok = row(w, y, "Dir", RA_DIR, f.dir);
  }
  // The button goes below whichever column is longer. HTTP with a host name has four rows ending
  // at g + 108, so the lists' g + 140 decides and the button sits at g + 148. With four data rows
  // the fields end at g + 153 and push it to g + 161.
  y = std::max(y, listBottom) + 8;
  ok = ok && addButton(w, RA_NEW, R(kFieldBox, y, kFieldBox + 100, y + 20), "NEW", "NEW");
  bottom = y + 30;
  // Replaces the placeholder height of one pixel now that the contents are laid out.
  group.bottom = bottom - 5;
  return ok;
}

// The window's widgets for the element's list; also sets the window's height.
bool fillWindow(Window& w, const Element& e, bool editMode, const Form& f) {
  // The number of definitions fixes the widget ids and positions, so the window must be filled
  // again after every change to the list.
  const int count = static_cast<int>(e.remoteAccess.size());
  if (!addCheckBox(w, RA_EDIT_MODE, R(kRemoteWindowWidth - 120, 2, kRemoteWindowWidth - 5, 14), editMode ? 1 : 0, "Edit Window")) return false;
  for (int i = 0; i < count; ++i) {
    const int y = kRemoteFirstRowTop + kRemoteRowStep * i;
    const std::string& name = e.remoteAccess.entries[static_cast<size_t>(i)].name;
    if (!addButton(w, entryWidget(i, RA_ENTRY_RUN), R(45, y, kRemoteWindowWidth - 115, y + 20), "RUN", name.c_str())) return false;
    if (!editMode) continue;
    if (!addButton(w, entryWidget(i, RA_ENTRY_DELETE), R(kRemoteWindowWidth - 105, y, kRemoteWindowWidth - 60, y + 20), "DEL", "DEL")) return false;
    // The first entry gets no UP button and the last no DOWN button, as they have nowhere to go.
    if (i > 0 && !addButton(w, entryWidget(i, RA_ENTRY_UP), R(5, y, 20, y + 20), "UP", "^")) return false;
    if (i + 1 < count && !addButton(w, entryWidget(i, RA_ENTRY_DOWN), R(24, y, 39, y + 20), "DOWN", "v"))
      return false;
  }
  int bottom = kRemoteFirstRowTop + kRemoteRowStep * count;
  // `bottom` goes in as the group's top and comes back as its lower edge. That works because the
  // top is passed by value.
  if (editMode && !addNewGroup(w, e, bottom, f, bottom)) return false;
  // The top edge stays where it is, so a window the user has moved grows or shrinks downwards.
  w.bottom = w.top + kTitleBarHeight + bottom + 5;
  return true;
}

std::string titleOf(const Element& e) {
  char title[kWindowTitleSize];
  // The precision keeps the read inside the name array even without a terminating zero; a title
  // that is too long is cut.
  std::snprintf(title, sizeof title, "%.*s Remote Access", static_cast<int>(strnlen(e.name, sizeof e.name)), e.name);
  return title;
}

// The definition the form describes; false when a field the combination needs is missing or
// empty, or the port is not 1 to 65535.
bool definitionOf(const Element& e, const Form& f, RemoteAccess& out) {
  // Values the chosen combination does not use keep these neutral settings, so leftovers in the
  // form do not get into the record.
  int32_t dataField = -1;
  std::string iface, address;
  int64_t port = 0;
  if (f.protocol == RemoteCustom) {
    if (f.command.empty()) return false;
    address = f.command;
  } else {
    switch (f.addressType) {
      case AddressElementName: break;
      case AddressDataField:
        if (f.dataRow < 0 || f.dataRow >= static_cast<int>(e.dataValues.size())) return false;
        // The id is stored rather than the row, because the host is later looked up by id and rows
        // can shift when fields are added or removed.
        dataField = e.dataValues.fields[static_cast<size_t>(f.dataRow)].dataId;
        break;
      case AddressInterfaceIPv4: case AddressInterfaceIPv6: iface = f.iface; break;
      case AddressIPv4: address = f.ipv4; break;
      case AddressIPv6: address = f.ipv6; break;
      case AddressHostName: address = f.hostname; break;
      default: return false;
    }
    if ((f.addressType == AddressInterfaceIPv4 || f.addressType == AddressInterfaceIPv6) && iface.empty()) return false;
    // Relies on the order of the enumeration: the types with a typed address are those from
    // AddressIPv4 upwards.
    if (f.addressType >= AddressIPv4 && address.empty()) return false;
    // For PING there is no port row, so `port` stays 0 and is not checked.
    if (hasPort(f.protocol) && !parseDecimal(f.port, 1, 65535, port)) return false;
  }
  return makeRemoteAccess(out, f.name, f.protocol, f.addressType, dataField, iface, address, static_cast<int>(port),
                          hasDir(f.protocol) ? f.dir : std::string());
}

// Replaces the element's list and records it as one change; false when the history could not
// take it (the list is then as it was).
bool changeList(AppState& app, EditorHost& host, Element& e, int32_t slot, RemoteAccessList after) {
  auto payload = std::make_unique<RemoteAccessPayload>(slot);
  // The old list is copied twice, and both copies must be made before the element changes: the
  // payload's goes to the history, the local one is for putting the list back if recording fails.
  payload->before = e.remoteAccess;
  payload->after = after;
  RemoteAccessList before = e.remoteAccess;
  e.remoteAccess = std::move(after);
  return devwin::recordOrTakeBack(app, host, ChangeElementRemoteAccess, std::move(payload),
                                  [&] { e.remoteAccess = std::move(before); });
}

void runEntry(AppState& app, EditorHost& host, const Element& e, int index) {
  RemoteFailure why = RemoteFailure::None;
  if (runRemoteAccess(e, index, app.installPath, &why)) return;
  // Only a missing program gets its own text, since the user can install it; all other failures
  // share the general message.
  const char* text = why == RemoteFailure::NoRdpClient ? kNoRdpClientText
                     : why == RemoteFailure::NoTerminal ? kNoTerminalText
                                                         : kRemoteRunError;
  showError(app, host, "Error", text);
}

}  // namespace

bool openRemoteAccessWindow(AppState& app, EditorHost& host, int32_t slot) {
  // The slot becomes a 16-bit part of the window id, so a larger one would name another element's
  // window.
  if (!app.diagram || !app.windowManager || slot < 0 || slot > 0xFFFF) return false;
  const Element* e = usedElement(*app.diagram, slot);
  if (!e) {
    showError(app, host, "Error", kOpenFailure);
    return false;
  }
  const int32_t id = objectWindowId(OBJWIN_REMOTE_ACCESS, static_cast<uint16_t>(slot));
  bool built = false;
  try {
    const std::string title = titleOf(*e);
    // The height of 60 is provisional; fillWindow sets the real one from the number of entries.
    const UiRect rect{kRemoteWindowLeft, kRemoteWindowTop, kRemoteWindowLeft + kRemoteWindowWidth, kRemoteWindowTop + 60};
    built = app.extraWindows.openObjectWindow(id, title.c_str(), rect, host.now()) >= 0;
    Window* w = app.extraWindows.find(id);
    // The window opens outside edit mode, where the form is not laid out, so a default Form is
    // enough.
    built = built && w && fillWindow(*w, *e, false, Form{});
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) {
    // Also removes a window that was opened but only partly filled.
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", kOpenFailure);
    return false;
  }
  return showObjectWindow(app, host, id);
}

void remoteAccessWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  if (action.kind != ObjectWindowAction::ForOwner || !action.window || !app.diagram) return;
  Window& w = *action.window;
  const int32_t slot = action.objectIndex;
  Element* e = usedElement(*app.diagram, slot);
  if (!e) {  // the element is gone: its window goes too
    app.extraWindows.closeObjectWindow(w.id);
    return;
  }
  // The check box in the window is where the mode is kept; it is read before any new layout
  // replaces it.
  const bool editMode = checked(w, RA_EDIT_MODE);
  // Has to happen before layOut, which rebuilds the widgets that hold the form. Fields not on
  // display come back as defaults.
  const Form shown = readForm(w, Form{});
  auto layOut = [&](const Form& f) {
    bool ok = false;
    try {
      ok = refillWindow(w, [&](Window& win) { return fillWindow(win, *e, editMode, f); });
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (!ok) {
      // A window that could not be filled is closed rather than left half built. `w` must not be
      // used after this, so callers return straight after layOut.
      app.extraWindows.closeObjectWindow(w.id);
      showError(app, host, "Error", kRemoteWindowError);
    }
  };
  const uint16_t widget = action.widgetId;
  const bool button = widgetKind(w, widget) == static_cast<int>(WidgetKind::Button);
  switch (widget) {
    case RA_EDIT_MODE:
      // Switching the mode off drops what was typed in the form.
      layOut(editMode ? shown : Form{});
      return;
    case RA_PROTOCOL: {
      // Another protocol brings its own port; the name and addresses typed so far stay.
      Form f = shown;
      // A port counts as typed by the user only if it is neither empty nor the default of some
      // protocol. Going from SSH to HTTPS replaces "22", while "2222" matches no default and is
      // kept.
      bool typedByUser = !f.port.empty();
      for (int p = RemoteSsh; p <= RemoteCustom; ++p)
        if (f.port == portDefault(p)) typedByUser = false;
      if (!typedByUser) f.port = portDefault(f.protocol);
      layOut(f);
      return;
    }
    case RA_ADDRESS_TYPE:
      layOut(shown);
      return;
    case RA_NEW: {
      if (!button || !editMode) return;
      RemoteAccess entry;
      // The entry is added to a copy, so a rejected form or a lack of memory leaves the element's
      // list untouched.
      RemoteAccessList after;
      bool made = false;
      try {
        made = definitionOf(*e, shown, entry);
        after = e->remoteAccess;
        made = made && addRemoteAccess(after, entry);
      } catch (const std::bad_alloc&) {
        made = false;
      }
      if (!made) {
        app.extraWindows.closeObjectWindow(w.id);
        showError(app, host, "Error", kRemoteWindowError);
        return;
      }
      // The element still has its old list when this fails, so the window already shows the right
      // entries.
      if (!changeList(app, host, *e, slot, std::move(after))) return;
      // Protocol, address type and port carry over to make a run of similar entries quicker; the
      // name and the other fields start afresh.
      Form next;
      next.protocol = shown.protocol;
      next.addressType = shown.addressType;
      next.port = shown.port;
      layOut(next);
      return;
    }
    default:
      break;
  }
  // Entry widgets have the highest ids, so anything below the first one has been dealt with above
  // or needs no action.
  if (!button || widget < RA_FIRST_ENTRY) return;
  const int index = (widget - RA_FIRST_ENTRY) / RA_ENTRY_STRIDE;
  const int part = (widget - RA_FIRST_ENTRY) % RA_ENTRY_STRIDE;
  // Guards against an id that no longer has an entry behind it.
  if (index >= static_cast<int>(e->remoteAccess.size())) return;
  if (part == RA_ENTRY_RUN) {
    runEntry(app, host, *e, index);
    return;
  }
  // Running works in either mode; deleting and moving need edit mode.
  if (!editMode) return;
  // As with NEW, the change is made to a copy. If it does nothing, no history record is made and
  // the window is not rebuilt.
  RemoteAccessList after = e->remoteAccess;
  bool changed = false;
  switch (part) {
    case RA_ENTRY_DELETE: changed = removeRemoteAccess(after, index); break;
    case RA_ENTRY_UP: changed = moveRemoteAccessUp(after, index); break;
    case RA_ENTRY_DOWN: changed = moveRemoteAccessDown(after, index); break;
    default: break;
  }
  if (!changed || !changeList(app, host, *e, slot, std::move(after))) return;
  // The form as read at the start is passed back in, so moving or deleting an entry does not lose
  // a definition being typed.
  layOut(shown);
}

void openManualPage(AppState& app, EditorHost& host) {
  // Goes through the same launcher line as a typed command: "http" and the address make the two
  // words it expects, and the page opens through xdg-open.
  if (!launchCommandLine(std::string("http ") + kManualAddress, app.installPath))
    showError(app, host, "Error", kRemoteRunError);
}

}  // namespace topo
