#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"

// "%s Remote Access" (object window type 0x03): one button per remote-access definition of an
// element, 30 pixels apart, that starts it. With "Edit Window" checked each definition also has
// "DEL", "^" (not the first) and "v" (not the last), and the group "New Remote Access" makes a
// new one from "Protocol:", "Address Type:", "Name" and the fields of that combination. NEW, DEL,
// ^ and v each record one change of the element's definitions (kind 71).
namespace topo {

// Widget ids, for the program's tests.
enum RemoteWindowWidget : uint16_t {
  RA_NEW = 20, RA_PROTOCOL = 21, RA_ADDRESS_TYPE = 22, RA_NAME = 23, RA_DATA_FIELD = 24,
  RA_INTERFACE = 25, RA_IPV4 = 26, RA_IPV6 = 27, RA_HOSTNAME = 28, RA_PORT = 29, RA_DIR = 30,
  RA_COMMAND = 31, RA_EDIT_MODE = 32,
  // Definition i: its button 100 + 10 i, then DEL, "^" and "v".
  RA_FIRST_ENTRY = 100, RA_ENTRY_STRIDE = 10,
};
enum RemoteEntryPart { RA_ENTRY_RUN = 0, RA_ENTRY_DELETE = 1, RA_ENTRY_UP = 2, RA_ENTRY_DOWN = 3 };

// Where the window is first shown, and the button rows inside it (content coordinates).
constexpr int kRemoteWindowLeft = 220, kRemoteWindowTop = 100, kRemoteWindowWidth = 560;
constexpr int kRemoteFirstRowTop = 20, kRemoteRowStep = 30;

// Opens the window of the element in `slot`, not in edit mode; false, with "Error opening
// Element RA Window." shown, when it cannot be made.
bool openRemoteAccessWindow(AppState& app, EditorHost& host, int32_t slot);

// A click on the window, handed on by the object-window dispatcher.
void remoteAccessWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);

// Help > Manual: the documentation page through the small launcher.
void openManualPage(AppState& app, EditorHost& host);

}  // namespace topo
