#include "platform/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <time.h>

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

namespace {
long monotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

bool waitForEvents(void* display, int extraFd, unsigned timeoutMs) {
  Display* d = static_cast<Display*>(display);
  if (!d) return false;
  const long deadline = monotonicMs() + static_cast<long>(timeoutMs);
  for (;;) {
    // XPending sends what is buffered and moves whatever the server has sent into the queue; an
    // event already queued (read during an earlier round trip) is never waited on.
    if (XPending(d) > 0) return true;
    const long left = deadline - monotonicMs();
    if (left <= 0) return true;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {extraFd, POLLIN, 0}};
    const int n = poll(fds, extraFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // time-out (or a poll failure: the loop goes on as after a sleep)
    if (extraFd >= 0 && fds[1].revents) return true;
    // A broken connection is the engine's to notice; anything else that arrived is read by
    // XPending above, and data that holds no event (a reply for another reader) waits on.
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return true;
  }
}

void setWindowClass(void* display, unsigned long window) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window) return;
  XClassHint* hint = XAllocClassHint();
  if (!hint) return;
  char instance[] = "topolumina";
  char className[] = "Topolumina";
  hint->res_name = instance;
  hint->res_class = className;
  XSetClassHint(d, window, hint);
  XFree(hint);
  XFlush(d);
}

void warpPointer(void* display, unsigned long window, int x, int y) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window) return;
  XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
  XFlush(d);
}

}  // namespace topo::platform
