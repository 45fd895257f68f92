#pragma once

// What the program needs from the X11 window that the engine does not offer: taking a close
// request out of the event queue before the engine acts on it (the engine would otherwise end its
// device), posting one (the way a window manager's close button does), and waiting for input
// instead of sleeping while idle.
namespace topo::platform {

// Removes every pending WM_DELETE_WINDOW message for the window from the display's queue and
// returns true when there was at least one. Other events stay queued in their order.
bool takeCloseRequest(void* display, unsigned long window);

// True when part of the window was uncovered since the last call and must be drawn again (the
// Expose events stay queued for the engine).
bool takeExposure(void* display, unsigned long window);

// Sends the window a WM_DELETE_WINDOW message, as a window manager does for its close button.
void postCloseRequest(void* display, unsigned long window);

// Waits until the display has an event for the program, `extraFd` (when not negative) can be
// read, or `timeoutMs` have passed, whichever comes first; output still buffered for the server
// is sent first. Returns false at once when there is no display (the caller then sleeps).
bool waitForEvents(void* display, int extraFd, unsigned timeoutMs);

// Names the window's class (WM_CLASS: instance "topolumina", class "Topolumina"), by which
// desktops match a running window to its menu entry.
void setWindowClass(void* display, unsigned long window);

// Moves the pointer to (x, y) inside the window (used to hold the pointer still while a view is
// turned or dragged).
void warpPointer(void* display, unsigned long window, int x, int y);

}  // namespace topo::platform
