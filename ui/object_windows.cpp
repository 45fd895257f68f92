/*
 * Owns the open windows of diagram objects and decides what a click on one means. Opening first
 * removes the window with the same id, so lookups can stop at the first match. The dispatcher
 * closes a window itself on Cancel or the close box; other content clicks go to the owner, with
 * type and slot decoded from the id.
 */
#include "ui/object_windows.h"

#include <new>

#include "ui/window_manager.h"

namespace topo {

const char* objectWindowTitleFormat(uint8_t type) {
  // The position is the type value: 0x0C (12) gives "%s OSPF". A new type needs its entry at the
  // matching position.
  static const char* const kTitles[] = {
      nullptr,
      "Properties of %s",
      "%s Data",
      "%s Remote Access",
      "MGMT/Loopback Config of %s",
      "Interfaces of %s",
      "Conn. Properties",
      "Conn. Data",
      "Interface %s Data",
      "Elevation Properties",
      "Graphs of %s",
      "Monitors of %s",
      "%s OSPF",
      "%s OSPFv3",
      "%s ISIS",
      "Routing Protocols of %s",
      "BGP Peers of %s",
      "Edit Text",
      "Edit Text Properties",
  };
  return type < sizeof kTitles / sizeof kTitles[0] ? kTitles[type] : nullptr;
}

// On -1 the old window is already gone. A returned position shifts down when an earlier window is
// closed.
int ObjectWindows::openObjectWindow(int32_t id, const char* title, UiRect rect, uint64_t now) {
  closeObjectWindow(id);
  try {
    auto w = std::make_unique<Window>();
    buildWindow(*w, title, id, rect, now);
    windows_.push_back(std::move(w));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(windows_.size()) - 1;
}

void ObjectWindows::closeObjectWindow(int32_t id) {
  for (size_t i = 0; i < windows_.size(); ++i) {
    if (windows_[i]->id != id) continue;
    // Destroying the window takes it out of its manager's slots first.
    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void ObjectWindows::closeAllObjectWindows() { windows_.clear(); }

Window* ObjectWindows::find(int32_t id) const {
  for (const auto& w : windows_)
    if (w->id == id) return w.get();
  return nullptr;
}

ObjectWindowAction dispatchObjectWindow(ObjectWindows& list, int hitCode, int32_t windowId) {
  ObjectWindowAction action;
  if (static_cast<uint32_t>(windowId) < static_cast<uint32_t>(kFirstObjectWindowId)) return action;
  if (hitCode != WINDOW_HIT_CONTENT && hitCode != WINDOW_HIT_CLOSE_BOX) return action;
  Window* w = list.find(windowId);
  if (!w) return action;
  uint16_t focused = focusedWidgetId(*w);
  // This precedes the type check, so a listed window of an unknown type can still be closed.
  if (hitCode == WINDOW_HIT_CLOSE_BOX ||
      (hitCode == WINDOW_HIT_CONTENT && focused == kObjectWindowCancel)) {
    list.closeObjectWindow(windowId);
    action.kind = ObjectWindowAction::Closed;
    return action;
  }
  uint8_t type = objectWindowType(windowId);
  if (type > OBJWIN_TEXT_PROPERTIES) return action;
  action.kind = ObjectWindowAction::ForOwner;
  action.type = type;
  action.objectIndex = objectWindowIndex(windowId);
  // Borrowed from the list: the pointer dies when this window is closed or reopened.
  action.window = w;
  action.widgetId = focused;
  return action;
}

}  // namespace topo
