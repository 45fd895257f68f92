// How a click and a key act on a window and its widgets.
#include <algorithm>
#include <cstring>
#include <new>

#include "model/graphics_context.h"
#include "ui/text_measure.h"
#include "ui/window.h"

namespace topo {
namespace {

// Both edges count as inside, so a span from 10 to 20 accepts 11 positions.
bool inside(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// The character boundary of text (n characters) nearest to pixel offset px.
int nearestBoundary(irr::gui::IGUIFont* font, const char* text, int n, int px) {
  // Positions at or left of the text's start map to the first boundary.
  if (px <= 0) return 0;
  int previous = 0;
  for (int c = 1; c <= n; ++c) {
    int wc = textWidth(font, text, c);
    // Stops at the first prefix reaching px and picks the closer side. With characters 8 wide, px
    // 19 lies 3 past 16 and 5 short of 24, so the answer is 2. A tie such as px 20 goes to the
    // right, giving 3.
    if (wc >= px) return (px - previous < wc - px) ? c - 1 : c;
    previous = wc;
  }
  return n;
}

// Returns the position just after the previous line break, or 0 on the first line.
int lineStartOf(const char* t, int pos) {
  while (pos > 0 && t[pos - 1] != '\r' && t[pos - 1] != '\n') --pos;
  return pos;
}
// Returns the position of the line break itself or of the terminating zero, so callers test the
// character there to learn whether another line follows. The text must be terminated.
int lineEndOf(const char* t, int pos) {
  while (t[pos] && t[pos] != '\r' && t[pos] != '\n') ++pos;
  return pos;
}

void clickEditBox(const Widget& wd, EditBoxData& e, int rx, const GraphicsContext* ctx) {
  irr::gui::IGUIFont* font = toolkitFont(ctx, FONT_COURIER);
  // Capping the length at one less than the field keeps the cursor off the last byte, which is
  // reserved for the zero.
  int len = static_cast<int>(strnlen(e.text, kWidgetTextSize - 1));
  int boxWidth = wd.right - wd.left;
  int full = textWidth(font, e.text, len);
  int shift = full > boxWidth - 5 ? full - (boxWidth - 5) : 0;
  e.cursor = nearestBoundary(font, e.text, len, rx - wd.left - 5 + shift);
}

void clickTextArea(const Widget& wd, TextAreaData& t, int rx, int ry, const GraphicsContext* ctx) {
  irr::gui::IGUIFont* font = toolkitFont(ctx, FONT_COURIER);
  const char* text = t.text();
  int line = (ry - kTitleBarHeight - wd.top) / lineHeight(font) + t.scrollY;
  int start = 0;
  for (int l = 0; l < line; ++l) {
    int end = lineEndOf(text, start);
    if (!text[end]) {  // below the last line: the end of the text
      t.cursor = end;
      return;
    }
    // Steps over the single line break character to the next line's start.
    start = end + 1;
  }
  int end = lineEndOf(text, start);
  // Undoes the 5 pixel margin and the scroll offset that drawTextArea applied, then measures
  // within this line only.
  t.cursor = start + nearestBoundary(font, text + start, end - start, rx - wd.left - 5 + t.scrollX);
}

void clickColorPicker(const Widget& wd, ColorPickerData& c, int rx, int ry) {
  // The bars are measured from the window's top edge plus the widget's top (no title offset).
  int d = rx - wd.left;
  int dy = ry - wd.top;
  // Limiting d to 0 to 127 keeps the doubled value between 0 and 254, so the cast to a byte loses
  // nothing. A click 50 pixels in sets 100.
  if (d < 0 || d >= 128) return;
  uint8_t value = static_cast<uint8_t>(2 * d);
  if (dy >= 20 && dy < 35) c.red = value;
  else if (dy >= 35 && dy < 45) c.green = value;
  else if (dy >= 50 && dy < 60) c.blue = value;
}

void clickListBox(const Widget& wd, ListBoxData& l, int rx, int ry) {
  int height = wd.bottom - wd.top;
  int visible = std::max(1, height / 15);
  // The highest first row that still fills the box; 0 when all rows fit.
  int maxFirst = std::max(0, l.rowCount - visible);
  if (static_cast<int64_t>(l.rowCount) * 15 > height && rx >= wd.right - 15) {
    // The scroll bar: arrows at both ends, a thumb proportional to the first visible row.
    int sy = ry - kTitleBarHeight - wd.top;
    int track = std::max(1, height - 32);
    int thumb = std::max(8, std::min(track, track * visible / std::max(1, l.rowCount)));
    // Same thumb geometry as drawListBox, but measured from the widget's top. With height 100, 20
    // rows and firstVisible 7 the thumb covers 40 to 59, so a click at 30 pages back 6 rows to row
    // 1.
    int thumbTop = 16 + (maxFirst > 0 ? (track - thumb) * l.firstVisible / maxFirst : 0);
    // The arrows are tested before the track, and a click on the thumb itself matches no branch
    // and scrolls nothing.
    if (sy < 16) l.firstVisible -= 1;
    else if (sy >= height - 16) l.firstVisible += 1;
    else if (sy < thumbTop) l.firstVisible -= visible;
    else if (sy >= thumbTop + thumb) l.firstVisible += visible;
    // The steps above may overshoot either end, and this one clamp corrects them all.
    l.firstVisible = std::clamp(l.firstVisible, 0, maxFirst);
    // Tells whoever reads lastHit that this click landed on the scroll bar and not on a row. The
    // selection is kept.
    l.lastHit = -1;
    return;
  }
  int dy = ry - wd.top;  // rows span 16 to 30 pixels (plus 15 per row) below the widget top
  if (dy < 16) return;
  // With firstVisible 4 and dy 47 this is 4 + 31 / 15 = 6. A click below the last row fails the
  // next test and leaves the selection as it was.
  int row = l.firstVisible + (dy - 16) / 15;
  if (row >= 0 && row < l.rowCount) {
    l.selected = row;
    l.lastHit = row;
  }
}

// rx and ry are relative to the window's corner, not the widget's, so each handler subtracts the
// widget's position itself. Kinds without a case take the focus but do nothing.
void widgetClick(Widget& wd, int rx, int ry, const GraphicsContext* ctx) {
  switch (wd.kind) {
    case WidgetKind::EditBox: clickEditBox(wd, *wd.as<EditBoxData>(), rx, ctx); break;
    case WidgetKind::TextArea: clickTextArea(wd, *wd.as<TextAreaData>(), rx, ry, ctx); break;
    // Only records the press, which drawButton shows; the button's command isn't run here.
    case WidgetKind::Button: wd.as<ButtonData>()->pressed = 1; break;
    case WidgetKind::ColorPicker: clickColorPicker(wd, *wd.as<ColorPickerData>(), rx, ry); break;
    case WidgetKind::OptionList: {
      auto* o = wd.as<OptionListData>();
      int row = (ry - wd.top - kTitleBarHeight) / 15;
      if (row >= 0 && row < o->count) o->selected = row;
      break;
    }
    case WidgetKind::ListBox: clickListBox(wd, *wd.as<ListBoxData>(), rx, ry); break;
    case WidgetKind::CheckBox: {
      auto* c = wd.as<CheckBoxData>();
      // Only the 15 columns of the box toggle it, not the caption. Any nonzero state turns to 0,
      // so the state is 0 or 1 after a click.
      if (rx - wd.left < 15 && ry - wd.top < 30) c->state = c->state ? 0 : 1;
      break;
    }
    default: break;
  }
}

// ---- keys ----

bool editBoxKey(EditBoxData& e, int key, wchar_t ch, bool control, const char* clipboard) {
  // The terminated text and the clamped cursor are what keep the memmove lengths below from going
  // negative or past the field.
  e.text[kWidgetTextSize - 1] = 0;
  int len = static_cast<int>(std::strlen(e.text));
  e.cursor = std::clamp(e.cursor, 0, len);
  bool used = true;
  if (control && key == KEY_CODE_V) {
    // A null clipboard pastes nothing. Pasting stops at 254 characters, the same limit that typing
    // reaches with its test for at most 253 before the insert.
    for (const char* p = clipboard ? clipboard : ""; *p && len < 254; ++p) {
      // The cast matters where char is signed: bytes above 127 would otherwise look negative and
      // be dropped as control codes.
      if (static_cast<unsigned char>(*p) <= 31) continue;
      // The + 1 carries the terminating zero along. With "abcd" and the cursor at 1, the 4 bytes
      // "bcd" and its zero move up.
      std::memmove(e.text + e.cursor + 1, e.text + e.cursor, len - e.cursor + 1);
      e.text[e.cursor++] = *p;
      ++len;
    }
  } else {
    switch (key) {
      case KEY_CODE_BACKSPACE:
        if (e.cursor > 0) {
          std::memmove(e.text + e.cursor - 1, e.text + e.cursor, len - e.cursor + 1);
          --e.cursor;
        }
        break;
      case KEY_CODE_DELETE:
        if (e.cursor < len) std::memmove(e.text + e.cursor, e.text + e.cursor + 1, len - e.cursor);
        break;
      case KEY_CODE_HOME: e.cursor = 0; break;
      case KEY_CODE_END: e.cursor = len; break;
      case KEY_CODE_LEFT: if (e.cursor > 0) --e.cursor; break;
      case KEY_CODE_RIGHT: if (e.cursor < len) ++e.cursor; break;
      // Return is reported as unused, so the caller can give it a meaning of its own.
      case KEY_CODE_RETURN: used = false; break;
      default:
        // Characters are stored as bytes; codes above 255 have no glyph in the fonts.
        if (ch >= 32 && ch <= 255 && len <= 253) {
          std::memmove(e.text + e.cursor + 1, e.text + e.cursor, len - e.cursor + 1);
          e.text[e.cursor++] = static_cast<char>(ch);
        } else {
          used = false;
        }
    }
  }
  // Runs after each key, used or not, so the valid flag that colours the box follows the text.
  revalidateEditBox(e);
  return used;
}

// Inserts one byte at the cursor and keeps the caller's len in step. When memory runs out it
// returns false with the text unchanged.
bool textAreaInsert(TextAreaData& t, int& len, char c) {
  // The longer text needs len + 2 bytes with its zero. At capacity 256 a length of 254 still fits,
  // while 255 grows the buffer to 511.
  if (len + 1 >= t.capacity) {
    try {
      t.buffer.resize(static_cast<size_t>(len) + 256, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    t.capacity = static_cast<int32_t>(t.buffer.size());
  }
  // Fetched only now because resize may have moved the storage.
  char* b = t.buffer.data();
  std::memmove(b + t.cursor + 1, b + t.cursor, len - t.cursor + 1);
  b[t.cursor++] = c;
  ++len;
  return true;
}

bool textAreaKey(TextAreaData& t, int key, wchar_t ch, bool control, const char* clipboard) {
  if (t.buffer.empty()) {
    t.buffer.assign(256, 0);
    t.capacity = 256;
  }
  t.buffer.back() = 0;
  char* b = t.buffer.data();
  int len = static_cast<int>(std::strlen(b));
  t.cursor = std::clamp(t.cursor, 0, len);
  if (control && key == KEY_CODE_V) {
    // Line ends are kept as carriage returns: a lone line feed (the X11 clipboard's line end)
    // becomes one, the line feed of a CR LF pair is dropped; other control codes are skipped.
    const char* p = clipboard ? clipboard : "";
    // For example, "a", CR, LF, "b", LF, "c" is stored as "a", CR, "b", CR, "c".
    for (const char* q = p; *q; ++q) {
      unsigned char c = static_cast<unsigned char>(*q);
      if (c == '\n') {
        if (q > p && q[-1] == '\r') continue;
        c = '\r';
      } else if (c <= 31 && c != '\r') {
        continue;
      }
      // If memory runs out midway, the part already inserted stays.
      if (!textAreaInsert(t, len, static_cast<char>(c))) break;
    }
    return true;
  }
  switch (key) {
    case KEY_CODE_BACKSPACE:
      if (t.cursor > 0) {
        std::memmove(b + t.cursor - 1, b + t.cursor, len - t.cursor + 1);
        --t.cursor;
      }
      return true;
    case KEY_CODE_DELETE:
      if (t.cursor < len) std::memmove(b + t.cursor, b + t.cursor + 1, len - t.cursor);
      return true;
    case KEY_CODE_LEFT: if (t.cursor > 0) --t.cursor; return true;
    case KEY_CODE_RIGHT: if (t.cursor < len) ++t.cursor; return true;
    case KEY_CODE_HOME: t.cursor = lineStartOf(b, t.cursor); return true;
    case KEY_CODE_END: t.cursor = lineEndOf(b, t.cursor); return true;
    // The column is counted in characters and cut to the shorter line. In "ab", CR, "cdef" with
    // the cursor at 6, column 3, it lands at 2, the end of "ab". The former column isn't
    // remembered.
    case KEY_CODE_UP: {
      int start = lineStartOf(b, t.cursor);
      if (start == 0) return true;
      int column = t.cursor - start;
      int prevEnd = start - 1;
      int prevStart = lineStartOf(b, prevEnd);
      t.cursor = prevStart + std::min(column, prevEnd - prevStart);
      return true;
    }
    case KEY_CODE_DOWN: {
      int start = lineStartOf(b, t.cursor);
      int end = lineEndOf(b, t.cursor);
      // A zero at the line's end means this is the last line, so the key is used up without
      // moving.
      if (!b[end]) return true;
      int column = t.cursor - start;
      int nextStart = end + 1;
      int nextEnd = lineEndOf(b, nextStart);
      t.cursor = nextStart + std::min(column, nextEnd - nextStart);
      return true;
    }
    default:
      // Typed line ends are stored as they come, 10 or 13, as both break a line. The key counts as
      // used even if the insert fails for lack of memory.
      if (ch == 10 || ch == 13 || (ch >= 32 && ch <= 127)) {
        textAreaInsert(t, len, static_cast<char>(ch));
        return true;
      }
      return false;
  }
}

bool listBoxKey(const Widget& wd, ListBoxData& l, int key) {
  if (key != KEY_CODE_UP && key != KEY_CODE_DOWN) return false;
  if (l.rowCount <= 0) return false;
  int visible = std::max(1, (wd.bottom - wd.top) / 15);
  int maxFirst = std::max(0, l.rowCount - visible);
  if (key == KEY_CODE_UP) {
    // Also covers -1, no selection, so Up then starts at the last row.
    if (l.selected <= 0) {
      l.selected = l.rowCount - 1;  // wrapped from the first row: show the end of the list
      l.firstVisible = maxFirst;
      return true;
    }
    --l.selected;
  } else {
    l.selected = (l.selected + 1 >= l.rowCount) ? 0 : l.selected + 1;
  }
  // Scrolls by the least amount that shows the selection: with 6 visible rows from 0, moving down
  // to row 6 makes firstVisible 1.
  if (l.selected < l.firstVisible) l.firstVisible = l.selected;
  if (l.selected >= l.firstVisible + visible) l.firstVisible = l.selected - visible + 1;
  l.firstVisible = std::clamp(l.firstVisible, 0, maxFirst);
  return true;
}

}  // namespace

// Returns false only for a point outside the window, and hitCode is then left untouched. Any click
// inside first drops the focus, so a title bar click leaves no widget focused.
bool clickWindow(Window& w, int x, int y, const GraphicsContext* ctx, int& hitCode) {
  if (!inside(x, y, w.left, w.top, w.right, w.bottom)) return false;
  w.focusIndex = -1;
  if (y < w.top + kTitleBarHeight) {
    if (x >= w.right - 15) {
      hitCode = WINDOW_HIT_CLOSE_BOX;
      // A window read with its element names it: the first edit box's text becomes the
      // element's name (applied by the owner from the title) and the window's title.
      if (w.linkedObject && !w.widgets.empty()) {
        if (auto* e = w.widgets[0]->as<EditBoxData>()) {
          e->text[kWidgetTextSize - 1] = 0;
          copyFixedText(w.title, kWindowTitleSize, e->text);
        }
      }
    } else {
      hitCode = WINDOW_HIT_TITLE_BAR;
    }
    return true;
  }
  hitCode = WINDOW_HIT_CONTENT;
  int rx = x - w.left, ry = y - w.top;
  for (size_t i = 0; i < w.widgets.size(); ++i) {
    Widget& wd = *w.widgets[i];
    // Skipped so that a group box listed earlier doesn't take clicks meant for the widgets inside
    // it.
    if (wd.kind == WidgetKind::GroupBox) continue;
    if (!inside(rx, ry, wd.left, wd.top + kTitleBarHeight, wd.right, wd.bottom + kTitleBarHeight))
      continue;
    widgetClick(wd, rx, ry, ctx);
    w.focusIndex = static_cast<int>(i);
    // The first match in list order takes the click, so at most one widget reacts.
    break;
  }
  return true;
}

bool keyToWindow(Window& w, int key, wchar_t character, bool control, bool shift,
                 const char* clipboard) {
  int n = static_cast<int>(w.widgets.size());
  // A key is refused when nothing has the focus or when the index no longer fits the list.
  if (w.focusIndex < 0 || w.focusIndex >= n) return false;
  if (key == KEY_CODE_TAB) {
    for (int step = 1; step <= n; ++step) {
      // The extra + n is needed because % keeps the sign: with 4 widgets, going back from 0 gives
      // -1, then 3. The last step returns to the start, so a lone edit box keeps the focus.
      int i = ((w.focusIndex + (shift ? -step : step)) % n + n) % n;
      if (auto* e = w.widgets[i]->as<EditBoxData>()) {
        w.focusIndex = i;
        e->text[kWidgetTextSize - 1] = 0;
        e->cursor = static_cast<int32_t>(std::strlen(e->text));
        return true;
      }
    }
    // Tab never reaches the focused widget. Without an edit box to go to, it is reported as
    // unused.
    return false;
  }
  Widget& wd = *w.widgets[w.focusIndex];
  switch (wd.kind) {
    case WidgetKind::EditBox: return editBoxKey(*wd.as<EditBoxData>(), key, character, control, clipboard);
    case WidgetKind::TextArea: return textAreaKey(*wd.as<TextAreaData>(), key, character, control, clipboard);
    case WidgetKind::ListBox: return listBoxKey(wd, *wd.as<ListBoxData>(), key);
    default: return false;
  }
}

}  // namespace topo
