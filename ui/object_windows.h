#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/window.h"

// Object windows: a window that shows one object of the diagram carries the window type in
// the top byte of its id and the object's slot in the low 16 bits, so an object has at most
// one window of each type. The application keeps them in one list (its extraWindows).
namespace topo {

enum ObjectWindowType : uint8_t {
  OBJWIN_ELEMENT_PROPERTIES = 0x01, OBJWIN_ELEMENT_DATA = 0x02, OBJWIN_REMOTE_ACCESS = 0x03,
  OBJWIN_MGMT_LOOPBACK = 0x04, OBJWIN_INTERFACES = 0x05, OBJWIN_CONNECTOR_PROPERTIES = 0x06,
  OBJWIN_CONNECTOR_DATA = 0x07, OBJWIN_INTERFACE_DATA = 0x08, OBJWIN_ELEVATION = 0x09,
  OBJWIN_GRAPHS = 0x0A, OBJWIN_MONITORS = 0x0B, OBJWIN_OSPF = 0x0C, OBJWIN_OSPFV3 = 0x0D,
  OBJWIN_ISIS = 0x0E, OBJWIN_ROUTING = 0x0F, OBJWIN_BGP_PEERS = 0x10, OBJWIN_EDIT_TEXT = 0x11,
  OBJWIN_TEXT_PROPERTIES = 0x12,
};
constexpr int32_t kFirstObjectWindowId = 0x1000000;
constexpr uint16_t kObjectWindowOk = 10, kObjectWindowCancel = 11, kObjectWindowApply = 12;

inline int32_t objectWindowId(uint8_t type, uint16_t index) {
  return static_cast<int32_t>((static_cast<uint32_t>(type) << 24) | index);
}
inline uint8_t objectWindowType(int32_t id) { return static_cast<uint32_t>(id) >> 24; }
inline uint16_t objectWindowIndex(int32_t id) { return static_cast<uint32_t>(id) & 0xFFFF; }
// The title format of a type ("Properties of %s", ...), null for unknown types.
const char* objectWindowTitleFormat(uint8_t type);

class ObjectWindows {
 public:
  ObjectWindows() = default;
  ObjectWindows(const ObjectWindows&) = delete;
  ObjectWindows& operator=(const ObjectWindows&) = delete;
  ~ObjectWindows() { closeAllObjectWindows(); }

  // Destroys a window with the same id first (closed if shown), builds a new one with the title,
  // id, rectangle and opening time, appends it; returns its position, -1 when memory runs out.
  int openObjectWindow(int32_t id, const char* title, UiRect rect, uint64_t now);
  void closeObjectWindow(int32_t id);
  void closeAllObjectWindows();

  Window* find(int32_t id) const;
  int count() const { return static_cast<int>(windows_.size()); }
  Window* at(int i) const { return windows_[i].get(); }

 private:
  std::vector<std::unique_ptr<Window>> windows_;
};

// What the dispatcher decided for a window click (hit code 5) or close-box click (hit code 6)
// on an object window: either it closed the window itself, or the click belongs to the owner of
// the window type, which reads `window` back by widget id.
struct ObjectWindowAction {
  enum Kind { Ignored, Closed, ForOwner } kind = Ignored;
  uint8_t type = 0;
  uint16_t objectIndex = 0;
  Window* window = nullptr;
  uint16_t widgetId = kNoFocusedWidget;
};
ObjectWindowAction dispatchObjectWindow(ObjectWindows& list, int hitCode, int32_t windowId);

}  // namespace topo
