#include "platform/x11_window.h"

#include <X11/Xlib.h>

#include <vector>

namespace topo::platform {

static Atom deleteAtom(Display* d) { return XInternAtom(d, "WM_DELETE_WINDOW", False); }

bool takeCloseRequest(void* display, unsigned long window) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window) return false;
  Atom del = deleteAtom(d);
  bool found = false;
  // A round trip first: every event the server has sent so far is then in the local queue, so
  // the engine, which reads the queue right after this, finds no close request we missed.
  XSync(d, False);
  std::vector<XEvent> others;
  XEvent ev;
  while (XCheckTypedWindowEvent(d, window, ClientMessage, &ev)) {
    if (ev.xclient.format == 32 && static_cast<Atom>(ev.xclient.data.l[0]) == del)
      found = true;
    else
      others.push_back(ev);
  }
  for (auto it = others.rbegin(); it != others.rend(); ++it) XPutBackEvent(d, &*it);
  return found;
}

bool takeExposure(void* display, unsigned long window) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window) return false;
  std::vector<XEvent> seen;
  XEvent ev;
  while (XCheckTypedWindowEvent(d, window, Expose, &ev)) seen.push_back(ev);
  for (auto it = seen.rbegin(); it != seen.rend(); ++it) XPutBackEvent(d, &*it);
  return !seen.empty();
}

void postCloseRequest(void* display, unsigned long window) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(deleteAtom(d));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &ev);
  XSync(d, False);
}

void warpPointer(void* display, unsigned long window, int x, int y) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window) return;
  XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
  XFlush(d);
}

}  // namespace topo::platform
