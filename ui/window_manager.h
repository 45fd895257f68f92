#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/image_catalog.h"
#include "ui/window.h"

// The window manager holds everything of the program's own user interface that is not the 3D
// scene: the menu bar (y 0-20), the toolbar (y 20-46), the mesh panel (x 10-200 from y 56), up
// to 16 open windows, one modal window, one pop-up, the information overlay, a cursor icon and
// a rubber band. It draws them every frame and turns clicks into a UiHit; it knows nothing of
// what the commands mean.
namespace topo {

enum UiHitCode {
  HIT_NONE = -1,
  HIT_MENU = 0,
  HIT_TOOLBAR = 1,
  HIT_MESH_PANEL = 2,
  HIT_MESH_DELETE = 4,
  HIT_WINDOW = 5,
  HIT_CLOSE_BOX = 6,
  HIT_TITLE_BAR = 7,
  HIT_POPUP = 8,
};

struct UiHit {
  int code = HIT_NONE;
  int32_t id = -1;             // see UiHitCode: command id, window id, item id, mesh, group
  Window* window = nullptr;    // for codes 5 to 7: the window that took the click
};

constexpr int kMaxMenus = 16, kMaxMenuItems = 14, kMaxToolbarGroups = 64, kMaxGroupOptions = 8;
constexpr int kMaxOpenWindows = 16, kToolbarSets = 4, kMeshesPerPage = 28;
constexpr int kMenuBarHeight = 20, kToolbarBottom = 46, kMeshPanelTop = 56;

struct MenuItem {
  int32_t commandId = 0;
  char text[32] = {};
  uint8_t enabled = 1;
  int32_t value = 0;
};
struct Menu {
  char name[32] = {};
  uint8_t enabled = 1;
  int itemCount = 0;
  MenuItem items[kMaxMenuItems];
};

struct ToolbarOption {
  int32_t source = 0, index = 0;
  int32_t commandId = 0;
  char name[32] = {};
};
struct ToolbarGroup {
  char name[32] = {};
  uint8_t separator = 0;
  int set = 0;
  int optionCount = 0;
  int selected = 0;
  ToolbarOption options[kMaxGroupOptions];
};

struct PopupItem {
  char text[32] = {};
  int32_t source = 0, index = 0;  // icon grids
  int32_t id = 0;
  uint8_t flag = 0;               // 1: the item opens a further list ("+")
};
struct Popup {
  bool open = false;
  int kind = 0;                   // 0 text list, 1 icon grid
  int x = 0, y = 0, width = 0, height = 0;
  char header[32] = {};
  std::vector<PopupItem> items;
  int cellWidth = 32, cellHeight = 32, columns = 1;
  int hovered = -1;
  uint64_t openTime = 0;
  int32_t context1 = 0, context2 = 0;  // the opener's context values
  int32_t extra1 = 0, extra2 = 0;      // a second pair kept for the opener
};

enum OverlayMode {
  OVERLAY_NONE = 0, OVERLAY_POSITION = 1, OVERLAY_TWO_POSITIONS = 2, OVERLAY_ANGLE = 3,
  OVERLAY_SCALE = 4, OVERLAY_ELEMENT = 5, OVERLAY_DEVICE = 6, OVERLAY_NETWORK = 7,
  OVERLAY_INTERFACE = 8, OVERLAY_CONNECTOR = 9, OVERLAY_MONITOR = 10,
};
struct InfoOverlay {
  int mode = OVERLAY_NONE;
  float values[6] = {};
  char name[256] = {};
  char line2[256] = {};
  char line3[256] = {};
  uint8_t state = 0;
  int screenX = 0, screenY = 0;
  uint64_t setTime = 0;  // the description appears from this time on
};

struct MeshPanel {
  bool visible = true;
  uint64_t visibleChangeTime = 0;
  int expandedGroup = -1;
  int meshCount = 0, pageCount = 0, page = 0;
  int previousGroup = -1;
  uint64_t changeTime = 0;
};

class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // ---- menus ----
  int addMenu(const char* name);  // the menu's index, -1 when 16 exist
  bool addMenuItem(int menu, int32_t commandId, const char* text);  // refused at 14 items
  void setMenuEnabled(int menu, bool enabled);
  void setMenuItemEnabled(int menu, int item, bool enabled);

  // ---- toolbar ----
  int addToolbarGroup(const char* name, int set, int32_t source, int32_t index,
                      int32_t commandId, const char* optionName);  // -1 when refused
  bool addToolbarOption(int group, int32_t source, int32_t index, int32_t commandId,
                        const char* optionName);
  bool addToolbarSeparator();
  bool selectToolbarCommand(int32_t commandId);

  // ---- windows ----
  bool openWindow(Window& w, uint64_t now);
  void closeWindow(Window& w);
  bool isOpen(const Window& w) const;
  Window* windowInSlot(int slot) const { return slots_[slot]; }
  void showModal(Window* w);
  void closeModal();
  Window* modal() const { return modal_; }
  void closeAll();
  void reset();
  // Moves the open window with the id by at most (dx, dy) within the screen; returns the applied
  // movement in outDx, outDy (false when no open window has the id).
  bool dragWindow(int32_t id, int dx, int dy, int& outDx, int& outDy);

  // ---- pop-up ----
  bool openTextPopup(const char* firstText, int32_t firstId, const char* header, int x, int y,
                     int32_t context1, int32_t context2, uint64_t now);
  bool addPopupItem(const char* text, int32_t id, uint8_t flag);
  bool openIconPopup(int columns, const char* header, int x, int y, int32_t source, int32_t index,
                     int32_t id, int32_t context1, int32_t context2, uint64_t now);
  bool addPopupIcon(int32_t source, int32_t index, int32_t id);
  void closePopup();

  // ---- information overlay ----
  void setOverlayPosition(float x, float y, float z, uint64_t now);
  void setOverlayTwoPositions(const float first[3], const float second[3], uint64_t now);
  void setOverlayAngle(float degrees, uint64_t now);
  void setOverlayScale(float x, float y, float z, uint64_t now);
  // Descriptions appear at showTime (the diagram mode passes now + 200 ms).
  void setOverlayElement(const char* name, const char* detail, int screenX, int screenY,
                         uint64_t showTime);
  void setOverlayDevice(const char* name, const uint8_t mgmt[4], int screenX, int screenY,
                        uint64_t showTime);
  // hasNet false: "No IPv4 net defined".
  void setOverlayNetwork(const char* name, bool hasNet, const uint8_t address[4], int prefix,
                         int screenX, int screenY, uint64_t showTime);
  // hasAddress false: "No IPv4 defined".
  // `loadLine` (a link coloured by its load: "Load: 63 %") is shown as a fourth line.
  void setOverlayInterface(const char* name, bool hasAddress, const uint8_t address[4],
                           int prefix, int screenX, int screenY, uint64_t showTime,
                           const char* loadLine = "");
  void setOverlayConnector(int screenX, int screenY, uint64_t showTime);
  void setOverlayMonitor(const char* name, bool hasAddress, const uint8_t address[4], bool up,
                         const char* kindLine, int screenX, int screenY, uint64_t showTime);
  void clearOverlay();

  // ---- cursor icon, rubber band, mesh panel ----
  void setCursorIcon(int32_t source, int32_t index);  // index -1: none
  void startRubberBand(int x, int y);
  void stopRubberBand();
  void setMeshPanelVisible(bool visible, uint64_t now);
  void toggleMeshPanel(uint64_t now) { setMeshPanelVisible(!meshPanel.visible, now); }

  // ---- input ----
  bool routeClick(const GraphicsContext* ctx, int x, int y, uint64_t now, UiHit& hit);
  bool routeMove(int x, int y, uint64_t now);
  // The left mouse button went up: every pressed button of the open windows and the modal
  // window is released, so a button shows pressed only while the mouse button is held on it.
  void routeRelease();
  // Keys go to the modal window, else to the window in slot 0. ctx gives the clipboard for
  // Control+V (null: nothing is pasted). True (hit code 5, the window id) when a widget used it.
  bool routeKey(const GraphicsContext* ctx, int key, wchar_t character, bool control, bool shift,
                UiHit& hit);

  // ---- drawing ----
  void drawUserInterface(GraphicsContext& ctx, int mouseX, int mouseY, uint64_t now);
  // Screen size used by dragWindow between frames (drawUserInterface refreshes it).
  void setScreenSize(int width, int height) { screenWidth_ = width; screenHeight_ = height; }

  // ---- state, readable by owners and tests ----
  Menu menus[kMaxMenus];
  int menuCount = 0;
  int openMenu = -1, hoveredMenu = -1, hoveredItem = -1;

  ToolbarGroup toolbar[kMaxToolbarGroups];
  int toolbarCount = 0;
  int activeGroup[kToolbarSets] = {-1, -1, -1, -1};
  int hoveredGroup = -1;
  uint64_t hoveredGroupTime = 0;
  int unrolledGroup = -1;
  uint64_t unrolledTime = 0;
  int hoveredOption = -1;
  uint64_t hoveredOptionTime = 0;

  MeshPanel meshPanel;
  MeshImageCatalog meshCatalog;  // filled by the owner of the mesh groups

  Popup popup;
  InfoOverlay overlay;
  int32_t cursorIconSource = 0, cursorIconIndex = -1;
  bool rubberBand = false;
  int rubberBandX = 0, rubberBandY = 0;

 private:
  friend struct WindowManagerDraw;
  void setDescription(int mode, const char* name, const char* line2, const char* line3,
                      uint8_t state, int screenX, int screenY, uint64_t showTime);
  bool meshPanelClick(int x, int y, uint64_t now, UiHit& hit);
  bool windowsClick(const GraphicsContext* ctx, int x, int y, UiHit& hit);
  int meshPanelHeight() const;
  void bringToFront(int slot);

  Window* slots_[kMaxOpenWindows] = {};
  Window* modal_ = nullptr;
  int screenWidth_ = 1024, screenHeight_ = 700;
};

}  // namespace topo
