/*
 * Keeps the state of the on-screen controls in fixed arrays and indices, and decides which layer
 * takes each click, pointer move and key. Setup calls fill the menus and toolbar, whose pixel
 * positions follow from the array index alone. routeClick and routeMove test the layers in a fixed
 * order, and a false result leaves the input to the caller. Open windows sit packed in slots_ with
 * the topmost in slot 0, while modal_ holds the modal window apart. Both hold plain pointers that
 * are never deleted here, so a window must stay alive until it is closed.
 */
#include "ui/window_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/graphics_context.h"
#include "ui/clipboard.h"

namespace topo {

WindowManager::WindowManager() = default;

WindowManager::~WindowManager() {
  // Clears the owner pointer of windows still open or modal, which would otherwise go on pointing
  // to a destroyed manager.
  closeAll();
}

// ---- menus ----

int WindowManager::addMenu(const char* name) {
  if (menuCount >= kMaxMenus) return -1;
  Menu& m = menus[menuCount];
  // The entry may hold a menu from before a reset, which only sets the count to zero, so it is
  // cleared first.
  m = Menu{};
  copyFixedText(m.name, sizeof m.name, name);
  return menuCount++;
}

// Items keep the order in which they are added, and routeClick finds them again by that position,
// 22 pixels to an item.
bool WindowManager::addMenuItem(int menu, int32_t commandId, const char* text) {
  if (menu < 0 || menu >= menuCount) return false;
  Menu& m = menus[menu];
  if (m.itemCount >= kMaxMenuItems) return false;
  MenuItem& item = m.items[m.itemCount++];
  item = MenuItem{};
  item.commandId = commandId;
  copyFixedText(item.text, sizeof item.text, text);
  return true;
}

void WindowManager::setMenuEnabled(int menu, bool enabled) {
  if (menu >= 0 && menu < menuCount) menus[menu].enabled = enabled ? 1 : 0;
}

void WindowManager::setMenuItemEnabled(int menu, int item, bool enabled) {
  if (menu >= 0 && menu < menuCount && item >= 0 && item < menus[menu].itemCount)
    menus[menu].items[item].enabled = enabled ? 1 : 0;
}

// ---- toolbar ----

int WindowManager::addToolbarGroup(const char* name, int set, int32_t source, int32_t index,
                                   int32_t commandId, const char* optionName) {
  // The set is later used as an index into activeGroup, so a value outside 0 to kToolbarSets - 1
  // is refused here once and not checked again on a click.
  if (toolbarCount >= kMaxToolbarGroups || set < 0 || set >= kToolbarSets) return -1;
  ToolbarGroup& g = toolbar[toolbarCount];
  g = ToolbarGroup{};
  copyFixedText(g.name, sizeof g.name, name);
  g.set = set;
  // A group starts with one option already selected, so a click on its button can read
  // options[selected] without a check.
  g.optionCount = 1;
  g.selected = 0;
  ToolbarOption& o = g.options[0];
  o.source = source;
  o.index = index;
  o.commandId = commandId;
  copyFixedText(o.name, sizeof o.name, optionName);
  return toolbarCount++;
}

bool WindowManager::addToolbarOption(int group, int32_t source, int32_t index, int32_t commandId,
                                     const char* optionName) {
  if (group < 0 || group >= toolbarCount) return false;
  ToolbarGroup& g = toolbar[group];
  // A separator has no options and must stay that way, because the toolbar code passes over it.
  if (g.separator || g.optionCount >= kMaxGroupOptions) return false;
  ToolbarOption& o = g.options[g.optionCount++];
  o = ToolbarOption{};
  o.source = source;
  o.index = index;
  o.commandId = commandId;
  copyFixedText(o.name, sizeof o.name, optionName);
  return true;
}

// A separator uses up a toolbar index like a group does, so everything added after it sits 24
// pixels further right.
bool WindowManager::addToolbarSeparator() {
  if (toolbarCount >= kMaxToolbarGroups) return false;
  ToolbarGroup& g = toolbar[toolbarCount++];
  g = ToolbarGroup{};
  g.separator = 1;
  return true;
}

// Searches groups and options in the order they were added and stops at the first match.
// Separators have an option count of zero and drop out by themselves. False means no option
// carries the command, and nothing has changed.
bool WindowManager::selectToolbarCommand(int32_t commandId) {
  for (int i = 0; i < toolbarCount; ++i) {
    ToolbarGroup& g = toolbar[i];
    for (int k = 0; k < g.optionCount; ++k) {
      if (g.options[k].commandId != commandId) continue;
      g.selected = k;
      activeGroup[0] = i;
      return true;
    }
  }
  return false;
}

// ---- windows ----

bool WindowManager::isOpen(const Window& w) const {
  for (Window* s : slots_)
    if (s == &w) return true;
  return false;
}

bool WindowManager::openWindow(Window& w, uint64_t now) {
  if (isOpen(w)) return false;  // neither brought forward nor reopened
  // Because the slots are packed, the first empty one lies directly behind the last open window.
  int freeSlot = -1;
  for (int i = 0; i < kMaxOpenWindows; ++i)
    if (!slots_[i]) {
      freeSlot = i;
      break;
    }
  if (freeSlot < 0) return false;
  // Moves the windows in front of the free slot back by one to clear slot 0. With A and B open,
  // the free slot is 2, and the result is the new window, A, B. The loop runs downwards so that no
  // pointer is overwritten before it is copied.
  for (int i = freeSlot; i > 0; --i) slots_[i] = slots_[i - 1];
  slots_[0] = &w;
  w.openTime = now;
  w.owner = this;
  return true;
}

// Also accepts a window that is in no slot: the search then finds nothing, and only the owner and
// the pressed buttons are dealt with.
void WindowManager::closeWindow(Window& w) {
  for (int i = 0; i < kMaxOpenWindows; ++i) {
    if (slots_[i] != &w) continue;
    // The windows behind move up, so slot 0 always holds the topmost open window.
    for (int k = i; k + 1 < kMaxOpenWindows; ++k) slots_[k] = slots_[k + 1];
    slots_[kMaxOpenWindows - 1] = nullptr;
    break;
  }
  // A window can be in a slot and modal at once. While it is still modal it keeps its owner, and
  // closeModal clears it later.
  if (modal_ != &w) w.owner = nullptr;
  releaseButtons(w);
}

// Makes w the one modal window without giving it a slot. The buttons of a replaced modal window
// are released, since it will get no more input through modal_. Null leaves no window modal.
void WindowManager::showModal(Window* w) {
  if (modal_ && modal_ != w) {
    modal_->owner = nullptr;
    releaseButtons(*modal_);
  }
  modal_ = w;
  if (w) w->owner = this;
}

void WindowManager::closeModal() {
  if (!modal_) return;
  Window* w = modal_;
  // modal_ is cleared before the rest, and the window keeps its owner if it also occupies a slot,
  // the counterpart of the test in closeWindow.
  modal_ = nullptr;
  if (!isOpen(*w)) w->owner = nullptr;
  releaseButtons(*w);
}

// Each closeWindow moves the remaining windows up, so slot 0 is refilled until none is left. This
// ends only because the slots have no gaps. The modal window comes last, when it is in no slot any
// more, so closeModal clears its owner too.
void WindowManager::closeAll() {
  while (slots_[0]) closeWindow(*slots_[0]);
  closeModal();
}

// Returns to an interface without menus, toolbar groups or windows. Old array entries stay in
// memory but lie beyond the zeroed counts. The mesh catalog, the visibility of the mesh panel and
// the cursor icon are left as they are.
void WindowManager::reset() {
  closeAll();
  closePopup();
  menuCount = 0;
  openMenu = hoveredMenu = hoveredItem = -1;
  toolbarCount = 0;
  for (int& g : activeGroup) g = -1;
  hoveredGroup = unrolledGroup = hoveredOption = -1;
  hoveredGroupTime = unrolledTime = hoveredOptionTime = 0;
  meshPanel.expandedGroup = -1;
  meshPanel.previousGroup = -1;
  meshPanel.meshCount = meshPanel.pageCount = meshPanel.page = 0;
  clearOverlay();
  stopRubberBand();
}

// Each axis is applied in full or not at all. With left at 10 and dx at -15 the window would start
// at -5, so outDx stays 0, while dy can still be applied. The caller reads the movement that
// really happened from outDx and outDy.
bool WindowManager::dragWindow(int32_t id, int dx, int dy, int& outDx, int& outDy) {
  outDx = outDy = 0;
  for (Window* w : slots_) {
    if (!w || w->id != id) continue;
    if (w->left + dx >= 0 && w->right + dx < screenWidth_) outDx = dx;
    if (w->top + dy >= kToolbarBottom && w->bottom + dy < screenHeight_) outDy = dy;
    w->left += outDx;
    w->right += outDx;
    w->top += outDy;
    w->bottom += outDy;
    return true;
  }
  return false;
}

// Slots A, B, C with slot 2 become C, A, B: the windows in front move back by one and keep their
// order. The slot must be a valid index.
void WindowManager::bringToFront(int slot) {
  Window* w = slots_[slot];
  for (int i = slot; i > 0; --i) slots_[i] = slots_[i - 1];
  slots_[0] = w;
}

// ---- pop-up ----

bool WindowManager::openTextPopup(const char* firstText, int32_t firstId, const char* header,
                                  int x, int y, int32_t context1, int32_t context2, uint64_t now) {
  // An open pop-up is not replaced; it has to be closed first.
  if (popup.open) return false;
  popup = Popup{};
  popup.kind = 0;
  popup.x = x;
  popup.y = y;
  popup.width = 210;
  // Room for the 16 pixel header, one 16 pixel row and 5 pixels below. addPopupItem adds 16 for
  // each further row, and routeClick relies on the same sizes.
  popup.height = 37;
  copyFixedText(popup.header, sizeof popup.header, header);
  popup.context1 = context1;
  popup.context2 = context2;
  popup.openTime = now;
  try {
    PopupItem item;
    copyFixedText(item.text, sizeof item.text, firstText);
    item.id = firstId;
    popup.items.push_back(item);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Set only once the first item is stored, so running out of memory leaves the pop-up closed
  // instead of open and empty.
  popup.open = true;
  return true;
}

bool WindowManager::addPopupItem(const char* text, int32_t id, uint8_t flag) {
  if (!popup.open || popup.kind != 0) return false;
  try {
    PopupItem item;
    copyFixedText(item.text, sizeof item.text, text);
    item.id = id;
    item.flag = flag;
    popup.items.push_back(item);
  } catch (const std::bad_alloc&) {
    // A list that could not be completed is closed as a whole, so the user does not choose from
    // part of it.
    closePopup();
    return false;
  }
  popup.height += 16;
  return true;
}

bool WindowManager::openIconPopup(int columns, const char* header, int x, int y, int32_t source,
                                  int32_t index, int32_t id, int32_t context1, int32_t context2,
                                  uint64_t now) {
  // At least one column is required because addPopupIcon divides by the column count.
  if (popup.open || columns < 1) return false;
  popup = Popup{};
  popup.kind = 1;
  popup.columns = columns;
  popup.x = x;
  popup.y = y;
  // 32 pixels for each cell and a margin of 5 on both sides: 4 columns give 138. The height below
  // is the 16 pixel header, one row of 32 and 5 pixels at the bottom.
  popup.width = columns * 32 + 10;
  popup.height = 53;
  copyFixedText(popup.header, sizeof popup.header, header);
  popup.context1 = context1;
  popup.context2 = context2;
  popup.openTime = now;
  try {
    PopupItem item;
    item.source = source;
    item.index = index;
    item.id = id;
    popup.items.push_back(item);
  } catch (const std::bad_alloc&) {
    return false;
  }
  popup.open = true;
  return true;
}

bool WindowManager::addPopupIcon(int32_t source, int32_t index, int32_t id) {
  if (!popup.open || popup.kind != 1) return false;
  // Tested before the icon is added. With 4 columns and 4 icons, 4 % 4 is 0, so the fifth icon
  // starts a row and the box grows by 32; with 5 icons the sixth still fits.
  bool newRow = popup.items.size() % static_cast<size_t>(popup.columns) == 0;
  try {
    PopupItem item;
    item.source = source;
    item.index = index;
    item.id = id;
    popup.items.push_back(item);
  } catch (const std::bad_alloc&) {
    closePopup();
    return false;
  }
  if (newRow) popup.height += 32;
  return true;
}

// Only the open flag and the hovered item change. Items and context values remain until the next
// pop-up is opened.
void WindowManager::closePopup() {
  popup.open = false;
  popup.hovered = -1;
}

// ---- information overlay ----

void WindowManager::setOverlayPosition(float x, float y, float z, uint64_t now) {
  // Each setter starts from an empty overlay, so no text or value of the previous mode remains.
  overlay = InfoOverlay{};
  overlay.mode = OVERLAY_POSITION;
  overlay.values[0] = x;
  overlay.values[1] = y;
  overlay.values[2] = z;
  overlay.setTime = now;
}

void WindowManager::setOverlayTwoPositions(const float first[3], const float second[3], uint64_t now) {
  overlay = InfoOverlay{};
  overlay.mode = OVERLAY_TWO_POSITIONS;
  for (int i = 0; i < 3; ++i) {
    overlay.values[i] = first[i];
    overlay.values[3 + i] = second[i];
  }
  overlay.setTime = now;
}

void WindowManager::setOverlayAngle(float degrees, uint64_t now) {
  overlay = InfoOverlay{};
  overlay.mode = OVERLAY_ANGLE;
  // Brings the angle into 0 to below 360. fmod keeps the sign, so -30 stays -30 and becomes 330 by
  // the addition. A tiny negative angle such as -0.000001 rounds to exactly 360 in float when 360
  // is added, which the last test turns into 0.
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a = 0.0f;
  overlay.values[0] = a;
  overlay.setTime = now;
}

void WindowManager::setOverlayScale(float x, float y, float z, uint64_t now) {
  overlay = InfoOverlay{};
  overlay.mode = OVERLAY_SCALE;
  overlay.values[0] = x;
  overlay.values[1] = y;
  overlay.values[2] = z;
  overlay.setTime = now;
}

// Common end of the description setters. It replaces the whole overlay, so a caller that needs
// further fields must set them after this call.
void WindowManager::setDescription(int mode, const char* name, const char* line2, const char* line3,
                                   uint8_t state, int screenX, int screenY, uint64_t showTime) {
  overlay = InfoOverlay{};
  overlay.mode = mode;
  copyFixedText(overlay.name, sizeof overlay.name, name);
  copyFixedText(overlay.line2, sizeof overlay.line2, line2);
  copyFixedText(overlay.line3, sizeof overlay.line3, line3);
  overlay.state = state;
  overlay.screenX = screenX;
  overlay.screenY = screenY;
  overlay.setTime = showTime;
}

void WindowManager::setOverlayElement(const char* name, const char* detail, int screenX, int screenY,
                                      uint64_t showTime) {
  setDescription(OVERLAY_ELEMENT, name, detail, "", 0, screenX, screenY, showTime);
}

void WindowManager::setOverlayDevice(const char* name, const uint8_t mgmt[4], int screenX, int screenY,
                                     uint64_t showTime) {
  char line[64];
  std::snprintf(line, sizeof line, "Mgmt IP: %i.%i.%i.%i", mgmt[0], mgmt[1], mgmt[2], mgmt[3]);
  setDescription(OVERLAY_DEVICE, name, line, "", 0, screenX, screenY, showTime);
}

void WindowManager::setOverlayNetwork(const char* name, bool hasNet, const uint8_t a[4], int prefix,
                                      int screenX, int screenY, uint64_t showTime) {
  // The default text stands when there is no net, and the address is then not read.
  char line[64] = "No IPv4 net defined";
  if (hasNet)
    std::snprintf(line, sizeof line, "Net Address: %i.%i.%i.%i/%i", a[0], a[1], a[2], a[3], prefix);
  setDescription(OVERLAY_NETWORK, name, line, "", 0, screenX, screenY, showTime);
}

void WindowManager::setOverlayInterface(const char* name, bool hasAddress, const uint8_t a[4],
                                        int prefix, int screenX, int screenY, uint64_t showTime,
                                        const char* loadLine) {
  char line[64] = "No IPv4 defined";
  if (hasAddress) std::snprintf(line, sizeof line, "IPv4 address: %i.%i.%i.%i", a[0], a[1], a[2], a[3]);
  setDescription(OVERLAY_INTERFACE, name, line, loadLine ? loadLine : "", 0, screenX, screenY, showTime);
  // Must follow setDescription, which clears the values.
  overlay.values[0] = static_cast<float>(prefix);
}

void WindowManager::setOverlayConnector(int screenX, int screenY, uint64_t showTime) {
  setDescription(OVERLAY_CONNECTOR, "", "", "", 0, screenX, screenY, showTime);
}

void WindowManager::setOverlayMonitor(const char* name, bool hasAddress, const uint8_t a[4], bool up,
                                      const char* kindLine, int screenX, int screenY,
                                      uint64_t showTime) {
  char line[64] = "No IPv4 defined";
  if (hasAddress) std::snprintf(line, sizeof line, "IPv4 address: %i.%i.%i.%i", a[0], a[1], a[2], a[3]);
  setDescription(OVERLAY_MONITOR, name, line, kindLine, up ? 1 : 0, screenX, screenY, showTime);
}

void WindowManager::clearOverlay() { overlay = InfoOverlay{}; }

// ---- cursor icon, rubber band, mesh panel ----

void WindowManager::setCursorIcon(int32_t source, int32_t index) {
  cursorIconSource = source;
  cursorIconIndex = index;
}

void WindowManager::startRubberBand(int x, int y) {
  rubberBand = true;
  rubberBandX = x;
  rubberBandY = y;
}

void WindowManager::stopRubberBand() { rubberBand = false; }

void WindowManager::setMeshPanelVisible(bool visible, uint64_t now) {
  // Setting the same state again must not restart the time of the last change.
  if (meshPanel.visible == visible) return;
  meshPanel.visible = visible;
  meshPanel.visibleChangeTime = now;
}

// ---- input ----

namespace {
bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

int WindowManager::meshPanelHeight() const {
  int groups = static_cast<int>(meshCatalog.groups.size());
  return 15 * groups + (meshPanel.expandedGroup >= 0 ? 400 : 0);
}

// Tries the group rows, then the tiles and the foot of the unfolded group, and last the panel area
// as a whole. That last test keeps a click between the controls from passing through. An id of -1
// means the panel took the click but no mesh was chosen.
bool WindowManager::meshPanelClick(int x, int y, uint64_t now, UiHit& hit) {
  const int groups = static_cast<int>(meshCatalog.groups.size());
  const int e = meshPanel.expandedGroup;
  auto rowTop = [&](int g) { return kMeshPanelTop + 15 * g + (e >= 0 && g > e ? 415 : 0); };
  if (between(x, 10, 200)) {
    for (int g = 0; g < groups; ++g) {
      int top = rowTop(g);
      if (y < top || y >= top + 15) continue;
      meshPanel.previousGroup = e;
      meshPanel.changeTime = now;
      if (g == e) {
        meshPanel.expandedGroup = -1;
      } else {
        meshPanel.expandedGroup = g;
        meshPanel.meshCount = static_cast<int>(meshCatalog.groups[g].meshes.size());
        // Rounds up to whole pages and gives an empty group one page: 30 meshes give (30 + 27) /
        // 28 = 2, and none gives 1.
        meshPanel.pageCount = std::max(1, (meshPanel.meshCount + kMeshesPerPage - 1) / kMeshesPerPage);
        meshPanel.page = 0;
      }
      hit = {HIT_MESH_PANEL, -1, nullptr};
      return true;
    }
  }
  // The unfolded index is checked against the catalog, which its owner fills and may have made
  // shorter since.
  if (e >= 0 && e < groups) {
    int top = rowTop(e);
    // The last page may be partly filled: with 30 meshes, page 1 has min(28, 30 - 28) = 2 tiles,
    // and clicks on empty places find none.
    int onPage = std::min(kMeshesPerPage, meshPanel.meshCount - meshPanel.page * kMeshesPerPage);
    for (int j = 0; j < onPage; ++j) {
      // Four tiles to a row, each 32 pixels wide and high, in steps of 47 across and 50 down. Tile
      // 5 is column 1, row 1: x 62 to 93, and y from 75 to 106 below the top of the group row.
      int col = j % 4, row = j / 4;
      if (between(x, 15 + 47 * col, 46 + 47 * col) &&
          between(y, top + 25 + 50 * row, top + 56 + 50 * row)) {
        // Packs the group and the mesh index into one id. Group 2, page 1, tile 2 gives 2 * 65536
        // + 28 + 2 = 131102. The receiver divides by 65536 to separate them, which holds while a
        // group has fewer than 65536 meshes.
        hit = {HIT_MESH_PANEL, e * 65536 + meshPanel.page * kMeshesPerPage + j, nullptr};
        return true;
      }
    }
    if (between(y, top + 400, top + 413)) {
      if (between(x, 140, 195)) {
        // Only reports the group and folds it; the catalog is not changed here.
        hit = {HIT_MESH_DELETE, e, nullptr};
        meshPanel.previousGroup = e;
        meshPanel.expandedGroup = -1;
        meshPanel.changeTime = now;
        return true;
      }
      // Turning a page does not return at once: the panel test below takes the click with id -1.
      // The limits keep page between 0 and pageCount - 1.
      if (between(x, 15, 30) && meshPanel.page > 0) --meshPanel.page;
      else if (between(x, 110, 125) && meshPanel.page + 1 < meshPanel.pageCount) ++meshPanel.page;
    }
  }
  if (between(x, 10, 200) && between(y, kMeshPanelTop, kMeshPanelTop + meshPanelHeight())) {
    hit = {HIT_MESH_PANEL, -1, nullptr};
    return true;
  }
  return false;
}

// Offers the click to the windows from front to back until one accepts it, and brings that one to
// the front. The loop has to end there, because the slots have been reordered.
bool WindowManager::windowsClick(const GraphicsContext* ctx, int x, int y, UiHit& hit) {
  for (int s = 0; s < kMaxOpenWindows; ++s) {
    Window* w = slots_[s];
    if (!w) continue;
    int code = 0;
    if (!clickWindow(*w, x, y, ctx, code)) continue;
    bringToFront(s);
    hit = {code, w->id, w};
    return true;
  }
  return false;
}

// Layers are tested in the order of the numbered steps, and the first that accepts ends the
// search. True means the click is used up, even if hit names no command; false means it met
// nothing of the interface.
bool WindowManager::routeClick(const GraphicsContext* ctx, int x, int y, uint64_t now, UiHit& hit) {
  hit = UiHit{};
  // 1. What was open before this click, then everything transient is closed.
  const int wasUnrolled = unrolledGroup;
  const int wasOpenMenu = openMenu;
  unrolledGroup = -1;
  openMenu = -1;
  hoveredMenu = -1;
  hoveredItem = -1;

  // 2. A modal window takes every click.
  if (modal_) {
    int code = 0;
    if (clickWindow(*modal_, x, y, ctx, code)) hit = {code, modal_->id, modal_};
    return true;
  }

  // 3. The menu bar.
  if (y <= kMenuBarHeight) {
    // Titles are 90 pixels wide, so x = 200 is menu 2. Negative x needs its own case, since -5 /
    // 90 is 0 in C++ and would pick the first menu.
    int i = x >= 0 ? x / 90 : -1;
    // A click on the title of the menu that was open leaves it closed, so a title works as a
    // switch.
    if (i >= 0 && i < menuCount && menus[i].enabled && i != wasOpenMenu) openMenu = i;
    hit = {HIT_MENU, -1, nullptr};
    return true;
  }

  // 4. The menu that was open: its items, else the click goes on.
  if (wasOpenMenu >= 0 && wasOpenMenu < menuCount) {
    const Menu& m = menus[wasOpenMenu];
    // Items are 22 pixels high and start at y 21: y = 70 gives 49 / 22 = 2, the third item.
    int j = (y - kMenuBarHeight - 1) / 22;
    if (between(x, 90 * wasOpenMenu + 2, 90 * wasOpenMenu + 240) && y > kMenuBarHeight &&
        j < m.itemCount) {
      const MenuItem& item = m.items[j];
      // A disabled item still takes the click, with id -1, so that nothing underneath reacts.
      hit = {HIT_MENU, item.enabled ? item.commandId : -1, nullptr};
      return true;
    }
  }

  // 5. The pop-up.
  if (popup.open) {
    if (x >= popup.x && x < popup.x + popup.width && y >= popup.y && y < popup.y + popup.height) {
      // Stays -1 on the header, the margins and empty cells. Such a click is taken, but the pop-up
      // remains open.
      int id = -1;
      const int n = static_cast<int>(popup.items.size());
      if (popup.kind == 0) {
        if (between(x, popup.x + 5, popup.x + popup.width - 5) && y >= popup.y + 16) {
          int j = (y - popup.y - 16) / 16;
          if (j < n) id = popup.items[j].id;
        }
      } else if (x >= popup.x + 5 && y >= popup.y + 16) {
        int col = (x - popup.x - 5) / popup.cellWidth;
        int row = (y - popup.y - 16) / popup.cellHeight;
        int i = row * popup.columns + col;
        // The column test rejects the right margin. With 4 columns, an x 135 pixels into the box
        // gives 130 / 32 = 4, which would otherwise name the first icon of the next row.
        if (col < popup.columns && i < n) id = popup.items[i].id;
      }
      hit = {HIT_POPUP, id, nullptr};
      // Choosing an item ends the pop-up; its context values stay readable for the opener.
      if (id != -1) closePopup();
      return true;
    }
    // A click outside closes the pop-up and goes on to the layers below, so it is not lost.
    closePopup();
  }

  // 6. The unrolled option list of a toolbar group.
  if (wasUnrolled >= 0 && wasUnrolled < toolbarCount) {
    ToolbarGroup& g = toolbar[wasUnrolled];
    if (between(x, 24 * wasUnrolled + 8, 24 * wasUnrolled + 26) && y >= 44) {
      // Options are 19 pixels high from y 44: y = 70 gives 26 / 19 = 1. The list hangs over the
      // windows and slightly over the toolbar, which is why it is tested before both.
      int k = (y - 44) / 19;
      if (k < g.optionCount) {
        g.selected = k;
        // One group is active in each set, so choosing here replaces the active group of the same
        // set only.
        activeGroup[g.set] = wasUnrolled;
        hit = {HIT_TOOLBAR, g.options[k].commandId, nullptr};
        return true;
      }
    }
  }

  if (y > kToolbarBottom) {
    // 7. The open windows, front to back. They are drawn over the mesh panel, so a window
    // lying over the panel takes the click the user aimed at it before the panel does.
    if (windowsClick(ctx, x, y, hit)) return true;
    // 8. The mesh panel, where no window covers it.
    return meshPanel.visible && meshPanelClick(x, y, now, hit);
  }

  // 9. The toolbar.
  for (int i = 0; i < toolbarCount; ++i) {
    ToolbarGroup& g = toolbar[i];
    if (g.separator) continue;
    // Group 3 has its button at x 80 to 97, and the strip that unrolls its options at 98 to 103.
    if (x >= 24 * i + 8 && x < 24 * i + 26 && between(y, 24, 42)) {
      activeGroup[g.set] = i;
      hit = {HIT_TOOLBAR, g.options[g.selected].commandId, nullptr};
      return true;
    }
    if (g.optionCount > 1 && x >= 24 * i + 26 && x < 24 * i + 32) {
      // The list was already closed at the top, so a click on the strip of the unrolled group just
      // leaves it closed.
      if (wasUnrolled != i) {
        unrolledGroup = i;
        unrolledTime = now;
      }
      break;
    }
  }
  // A click on a gap in the toolbar is still taken and does not reach the scene.
  hit = {HIT_TOOLBAR, -1, nullptr};
  return true;
}

namespace {
// A pressed button whose rectangle the pointer has left shows raised again.
void releaseButtonsAwayFrom(Window& w, int x, int y) {
  for (auto& wd : w.widgets) {
    auto* b = wd->as<ButtonData>();
    if (!b || !b->pressed) continue;
    // Widget rectangles are relative to the area below the title bar, so the pointer is converted
    // before it is compared.
    int rx = x - w.left, ry = y - w.top - kTitleBarHeight;
    if (rx < wd->left || rx > wd->right || ry < wd->top || ry > wd->bottom) b->pressed = 0;
  }
}
}  // namespace

void WindowManager::routeRelease() {
  for (Window* w : slots_)
    if (w) releaseButtons(*w);
  if (modal_) releaseButtons(*modal_);
}

// Updates the hover state and returns true while the pointer is over the interface. Buttons are
// released first, in all windows, because several of the later cases return early. With a modal
// window, the hover state of everything else stays untouched.
bool WindowManager::routeMove(int x, int y, uint64_t now) {
  for (Window* w : slots_)
    if (w) releaseButtonsAwayFrom(*w, x, y);
  if (modal_) {
    releaseButtonsAwayFrom(*modal_, x, y);
    return true;
  }
  hoveredMenu = -1;
  hoveredItem = -1;
  if (y <= kMenuBarHeight) {
    int i = x >= 0 ? x / 90 : -1;
    if (i >= 0 && i < menuCount && menus[i].enabled) hoveredMenu = i;
    if (unrolledGroup >= 0) unrolledGroup = -1;
    hoveredGroup = -1;
    return true;
  }
  // Leaving the item list does not close the menu; only a click or reset does. y is above 20 here,
  // so j cannot be negative.
  if (openMenu >= 0 && openMenu < menuCount) {
    int j = (y - kMenuBarHeight - 1) / 22;
    if (between(x, 90 * openMenu + 2, 90 * openMenu + 240) && j < menus[openMenu].itemCount) {
      hoveredItem = j;
      return true;
    }
  }
  if (popup.open) {
    if (x >= popup.x && x < popup.x + popup.width && y >= popup.y && y < popup.y + popup.height) {
      int hovered = -1;
      const int n = static_cast<int>(popup.items.size());
      if (popup.kind == 0) {
        if (between(x, popup.x + 5, popup.x + popup.width - 5) && y >= popup.y + 16) {
          int j = (y - popup.y - 16) / 16;
          if (j < n) hovered = j;
        }
      } else if (x >= popup.x + 5 && y >= popup.y + 16) {
        int col = (x - popup.x - 5) / popup.cellWidth;
        int i = ((y - popup.y - 16) / popup.cellHeight) * popup.columns + col;
        if (col < popup.columns && i < n) hovered = i;
      }
      popup.hovered = hovered;
      return true;
    }
    closePopup();  // the pointer left the pop-up
  }

  // The toolbar: hovering a group records it and unrolls its options; the list stays unrolled
  // while the pointer is over the group or over the list.
  int overGroup = -1;
  if (y > kMenuBarHeight && y <= kToolbarBottom) {
    // Button and strip together fill 24 pixels, so neighbouring groups meet without a gap.
    for (int i = 0; i < toolbarCount; ++i)
      if (!toolbar[i].separator && x >= 24 * i + 8 && x < 24 * i + 32) overGroup = i;
  }
  bool overList = false;
  if (unrolledGroup >= 0 && unrolledGroup < toolbarCount) {
    const ToolbarGroup& g = toolbar[unrolledGroup];
    // With 3 options the list covers y 44 to 100, and y = 100 gives 56 / 19 = 2, the last option.
    if (between(x, 24 * unrolledGroup + 8, 24 * unrolledGroup + 26) && y >= 44 &&
        y <= 62 + 19 * (g.optionCount - 1)) {
      overList = true;
      int k = std::min((y - 44) / 19, g.optionCount - 1);
      // The time is set only when the option changes, so it tells how long the pointer has rested
      // there. The group times below work the same way.
      if (k != hoveredOption) {
        hoveredOption = k;
        hoveredOptionTime = now;
      }
    }
  }
  if (!overList) hoveredOption = -1;
  if (overGroup != hoveredGroup) {
    hoveredGroup = overGroup;
    hoveredGroupTime = now;
  }
  if (overGroup >= 0) {
    if (toolbar[overGroup].optionCount > 1) {
      if (unrolledGroup != overGroup) {
        unrolledGroup = overGroup;
        unrolledTime = now;
      }
    } else {
      // A group with a single option has nothing to unroll, and moving onto it closes the list of
      // another group.
      unrolledGroup = -1;
    }
  } else if (!overList) {
    unrolledGroup = -1;
  }
  if (overList || y <= kToolbarBottom) return true;

  if (meshPanel.visible && between(x, 10, 200) &&
      between(y, kMeshPanelTop, kMeshPanelTop + meshPanelHeight()))
    return true;
  // The order of the windows does not matter here, since only the fact that one lies under the
  // pointer is reported.
  for (Window* w : slots_)
    if (w && x >= w->left && x <= w->right && y >= w->top && y <= w->bottom) return true;
  return false;
}

bool WindowManager::routeKey(const GraphicsContext* ctx, int key, wchar_t character, bool control,
                             bool shift, UiHit& hit) {
  hit = UiHit{};
  // A modal window keeps the keys to itself: one it does not use is not passed on to slot 0.
  Window* w = modal_ ? modal_ : slots_[0];
  if (!w) return false;
  std::string clip;
  // The clipboard is read only for Control+V; for other keys the text handed on is empty.
  if (control && key == KEY_CODE_V) clip = readClipboardText(ctx);
  if (!keyToWindow(*w, key, character, control, shift, clip.c_str())) return false;
  hit = {HIT_WINDOW, w->id, w};
  return true;
}

}  // namespace topo
