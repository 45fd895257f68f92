#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ui/widget.h"

// The program's windows: plain records built by code (a sequence of add calls with explicit
// pixel rectangles), shown and hidden by the WindowManager, some stored in diagram and
// mesh-group files. There are no callbacks: a click reports the window id and the focused
// widget, and the window's owner reads the widget values back by id.
namespace topo {

struct GraphicsContext;
struct MeshImageCatalog;
class WindowManager;
struct Element;

struct UiRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr int kTitleBarHeight = 15;
constexpr size_t kWindowTitleSize = 128;
constexpr uint16_t kNoFocusedWidget = 0xFFFF;

// Hit codes a window reports for a click.
enum WindowHitCode { WINDOW_HIT_CONTENT = 5, WINDOW_HIT_CLOSE_BOX = 6, WINDOW_HIT_TITLE_BAR = 7 };

// Engine key codes the toolkit handles.
enum ToolkitKey {
  KEY_CODE_BACKSPACE = 0x08, KEY_CODE_TAB = 0x09, KEY_CODE_RETURN = 0x0D, KEY_CODE_END = 0x23,
  KEY_CODE_HOME = 0x24, KEY_CODE_LEFT = 0x25, KEY_CODE_UP = 0x26, KEY_CODE_RIGHT = 0x27,
  KEY_CODE_DOWN = 0x28, KEY_CODE_DELETE = 0x2E, KEY_CODE_V = 0x56,
};

struct Window {
  char title[kWindowTitleSize] = {};
  int32_t id = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<std::unique_ptr<Widget>> widgets;
  int focusIndex = -1;
  uint8_t isBuilt = 0;
  uint64_t openTime = 0;                 // real time in ms of the last opening (fade-in)
  WindowManager* owner = nullptr;        // the manager showing the window, null when hidden
  Element* linkedObject = nullptr;       // the element a window read from a file belongs to

  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();  // a window that is still shown takes itself out of its manager
};

// ---- building (false when the window is not built, or memory runs out; texts are copied) ----
bool buildWindow(Window& w, const char* title, int32_t id, UiRect rect, uint64_t openTime);
bool addLabel(Window& w, uint16_t id, UiRect r, const char* text);
bool addEditBox(Window& w, uint16_t id, UiRect r, const char* text, uint8_t validation,
                int32_t minimum, int32_t maximum);
bool addTextArea(Window& w, uint16_t id, UiRect r, const char* text, uint8_t flag,
                 const int32_t values[6]);
bool addButton(Window& w, uint16_t id, UiRect r, const char* command, const char* caption);
bool addIcon(Window& w, uint16_t id, UiRect r, int32_t source, int32_t index);
bool addGroupBox(Window& w, uint16_t id, UiRect r, const char* title);
bool addColorPicker(Window& w, uint16_t id, UiRect r, uint8_t red, uint8_t green, uint8_t blue);
// texts: count consecutive 32-byte cells.
bool addOptionList(Window& w, uint16_t id, UiRect r, int32_t count, int32_t selected,
                   const char* texts);
bool addOptionList(Window& w, uint16_t id, UiRect r, std::initializer_list<const char*> texts,
                   int32_t selected);
// rows: count consecutive entries of an icon byte, the text and a zero byte, in `size` bytes.
bool addListBox(Window& w, uint16_t id, UiRect r, int32_t count, int32_t selected,
                const uint8_t* rows, size_t size);
struct ListRow {
  uint8_t icon = kNoRowIcon;
  std::string text;
};
bool addListBox(Window& w, uint16_t id, UiRect r, const std::vector<ListRow>& rows,
                int32_t selected);
bool addCheckBox(Window& w, uint16_t id, UiRect r, uint8_t state, const char* caption);
bool addTextureView(Window& w, uint16_t id, UiRect r, irr::video::ITexture* texture);
// Appends copies of every widget of `from` to `to` (texture views keep their texture).
bool copyWidgets(const Window& from, Window& to);

// ---- queries (by widget id: the first widget with the id) ----
WidgetData* widgetData(const Window& w, uint16_t id);
int widgetKind(const Window& w, uint16_t id);  // 0 when there is none
// Label, GroupBox: text; EditBox: text when valid else null; TextArea: text; Button: caption;
// ListBox: selected row's text (null when none); others null.
const char* widgetText(const Window& w, uint16_t id);
bool isWidgetValid(const Window& w, uint16_t id);
uint16_t focusedWidgetId(const Window& w);  // 0xFFFF when none
WidgetData* widgetDataAt(const Window& w, int index);
int widgetKindAt(const Window& w, int index);
// Typed payload of the first widget with the id, null when missing or of another kind.
template <typename T>
T* widgetDataAs(const Window& w, uint16_t id) {
  for (const auto& wd : w.widgets)
    if (wd->id == id) return wd->as<T>();
  return nullptr;
}

// ---- changing ----
void removeWidgets(Window& w, uint16_t id);
void clearWindow(Window& w);  // closes the window first when shown
void releaseButtons(Window& w);
bool setWindowTitle(Window& w, const char* title);
// Replaces an edit box's text (cut to 255 characters), puts the cursor at 0, revalidates.
bool setEditText(Window& w, uint16_t id, const char* text);

// Recomputes an edit box's valid flag from its text.
void revalidateEditBox(EditBoxData& box);

// ---- input ----
// Mouse position in screen pixels. False when the point is outside the window; otherwise the
// hit code (5, 6 or 7) is stored. ctx gives the fonts that place the cursor of edit boxes and
// text areas (null: an 8-pixel fixed width is assumed).
bool clickWindow(Window& w, int x, int y, const GraphicsContext* ctx, int& hitCode);
// A key for the focused widget; clipboard is consulted only for Control+V (null: empty).
// True (hit code 5) when the widget used the key.
bool keyToWindow(Window& w, int key, wchar_t character, bool control, bool shift,
                 const char* clipboard = nullptr);

// ---- drawing ----
// Pulls the window back on screen: right of 0, left of the width, above the height, and never
// above 46 (the menu bar and the toolbar). The stored rectangle changes.
void keepWindowOnScreen(Window& w, int screenWidth, int screenHeight);
// The fade-in: 0 at the opening time, rising to 1 over 600 ms.
float windowFade(const Window& w, uint64_t now);
void drawWindow(GraphicsContext& ctx, Window& w, bool active, uint64_t now,
                const MeshImageCatalog* catalog = nullptr);

}  // namespace topo
