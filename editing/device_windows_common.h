#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "history/change.h"
#include "model/l3.h"
#include "ui/object_windows.h"

// What the four windows of a layer-3 device share: finding the device a window was built for,
// refilling a window in place, reading widgets back safely and recording a change.
namespace topo::devwin {

// Widget id of labels and group boxes nobody reads back.
constexpr uint16_t kLabelId = 5;

// The device of the element in `slot`: a used element whose layer-3 kind is a device. Null
// otherwise.
L3Device* deviceInSlot(AppState& app, int32_t slot);

// A window remembers the device it was built for. A click on it acts only while the slot still
// holds that same device; otherwise the window is closed and null returned.
void rememberDevice(const AppState& app, int32_t windowId, const L3Device* device);
L3Device* deviceOfWindow(AppState& app, const ObjectWindowAction& action);

// "<format> of <name>": the device's name, or the element's when the device has none.
std::string windowTitle(const char* format, const L3Device& device);

// Makes the object window (replacing one with the same id), fills it with `fill` and shows it.
// On failure the half-built window is removed and the error text is shown.
bool openFilledWindow(AppState& app, EditorHost& host, int32_t id, const std::string& title,
                      UiRect rect, const L3Device& device, const char* failureText,
                      const std::function<bool(Window&)>& fill);

// Empties the window's widgets and fills them again without moving, re-titling or fading the
// window: list boxes keep the rows scrolled into view and the focus stays on the widget with the
// same id. False when the fill failed (the window then holds what was added).
bool refillWindow(Window& w, const std::function<bool(Window&)>& fill);

// The text of an edit box as typed (valid or not); empty when the widget is missing.
std::string editText(const Window& w, uint16_t id);
// The state of a check box; false when missing.
bool checked(const Window& w, uint16_t id);
// The selected row of a list box, -1 when none or missing.
int selectedRow(const Window& w, uint16_t id);
// The row texts of a list box; empty when missing.
std::vector<std::string> listRows(const Window& w, uint16_t id);

// The OK (10), CANCEL (11) and APPLY (12) buttons in a row, `y` below the content origin, the
// row centred in a window `width` pixels wide. withOk false leaves out OK.
bool addButtonRow(Window& w, int width, int y, bool withOk, const char* applyCaption = "APPLY");
// CANCEL (11) alone, centred.
bool addCancelButton(Window& w, int width, int y);

// Records a change the caller has already made. When the history cannot take it, `undoIt` puts
// the records back and the tracker's text is shown; false then.
bool recordOrTakeBack(AppState& app, EditorHost& host, int32_t kind,
                      std::unique_ptr<ChangePayload> payload, const std::function<void()>& undoIt);

// Address fields. Addresses that carry no prefix (router ids, peers, cluster ids) refuse one.
bool parseAddressIPv4(const std::string& text, bool prefixAllowed, IPv4Bytes& out);
bool parseAddressIPv6(const std::string& text, bool prefixAllowed, IPv6Groups& out);

// The message texts of a refused address.
extern const char* const kErrorIPv4Title;
extern const char* const kErrorIPv6Title;
extern const char* const kIPv4WithPrefixFormat;   // "The IP is not valid. Valid format: a.b.c.d/m"
extern const char* const kIPv4Format;             // the same without "/m"
extern const char* const kIPv6Format;             // "The IP is not valid. Valid format: x:x:...:x"

// A refused field: the format line and a second line naming the field.
void refuseField(AppState& app, EditorHost& host, const char* title, const char* formatLine,
                 const char* fieldLabel);

// The four windows. The events come with the device the window was built for, still in place.
bool openManagementWindow(AppState& app, EditorHost& host, int32_t slot);
void managementWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action,
                           L3Device& device);
bool openInterfacesWindow(AppState& app, EditorHost& host, int32_t slot);
void interfacesWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action,
                           L3Device& device);
bool openRoutingWindow(AppState& app, EditorHost& host, int32_t slot);
void routingWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action,
                        L3Device& device);
bool openPeersWindow(AppState& app, EditorHost& host, int32_t slot);
void peersWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action,
                      L3Device& device);
bool peersWindowKey(AppState& app, EditorHost& host, int32_t windowId, int key);

}  // namespace topo::devwin
