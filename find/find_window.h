#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/object_windows.h"
#include "ui/window_manager.h"

// The "Find" window (Control+F): a box whose text is looked up as it is typed in element names,
// data-field values and layer-3 addresses, and a list of the elements found. Enter, or a click on
// a row, flies the camera to the element and selects it.
namespace topo {

// An object-window id of a type no object window uses, so the window lives in the application's
// window list beside the others and is routed here before the object-window owners.
constexpr int32_t kFindWindowId = static_cast<int32_t>(0x7Fu << 24);
enum FindWindowWidget : uint16_t { FIND_QUERY = 20, FIND_RESULTS = 21, FIND_GO = 22, FIND_COUNT = 23 };
constexpr size_t kFindResultLimit = 200;
constexpr uint64_t kFindFlightMs = 600;

// Opens the window (or brings it back with its text), gathering the diagram's texts once.
bool openFindWindow(AppState& app, EditorHost& host);
// A key or click taken by the window: the list follows the text; a changed row choice flies.
void findWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);
// Enter (fly to the chosen row, else the first) and Escape (close) while the window is in front.
bool findWindowKey(AppState& app, EditorHost& host, int key);
// Moves a running flight on; called once per frame.
void findFrame(AppState& app, EditorHost& host);
// Flies to the element in `slot` and makes it the only selection; false when it is not there.
bool flyToElement(AppState& app, EditorHost& host, int32_t slot);
// The slots listed in the window, in row order (for the program's tests).
std::vector<int32_t> findResultSlots(const AppState& app);

}  // namespace topo
