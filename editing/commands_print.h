#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// "Print...": one frame of the scene is drawn without the interface, cleared to light blue, and
// its picture goes to the print window (a CUPS printer, or a PDF or PNG file). While the window
// is open the modal state is MODAL_PRINT and the modal handler passes clicks and keys here.
namespace topo {

constexpr uint32_t kPrintBackground = 0xFF8080FF;

// Draws the frame and opens the print window; without a picture in the 24-bit format (or
// without an engine) it shows "Error" / "This platform does not yet support printing.".
void startPrint(AppState& app, EditorHost& host);
// The modal state's clicks and key presses; when the window has ended, the modal state goes back
// to none and a failure shows "Error" with its reason.
void printWindowClick(AppState& app, EditorHost& host, const UiHit& hit, bool doubleClick);
void printWindowKey(AppState& app, EditorHost& host, int key, wchar_t character, bool control, bool shift,
                    const char* clipboard);

}  // namespace topo
