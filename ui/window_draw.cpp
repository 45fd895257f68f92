// Drawing a window and its widgets with the engine's 2D calls.
#include <algorithm>
#include <cstring>

#include "model/graphics_context.h"
#include "ui/draw_2d.h"
#include "ui/image_catalog.h"
#include "ui/text_measure.h"
#include "ui/window.h"

namespace topo {

using draw::rgb;
using draw::SColor;
using irr::core::recti;

namespace {

constexpr int kWindowsTop = 46;  // below the menu bar and the toolbar

// The rectangle is in screen pixels. drawWidget builds it from the window's corner, the title bar
// height and the widget's own window-relative edges.
struct WidgetBox {
  int x1, y1, x2, y2;
};

// Scales the base opacity by alpha and truncates, so base 255 at alpha 0.5 gives 127. Alpha must
// stay between 0 and 1, because a negative float has no defined conversion to an unsigned value.
SColor fade(uint32_t rgbValue, float alpha, uint32_t base = 255) {
  return rgb(rgbValue, static_cast<uint32_t>(base * alpha));
}

// Takes 32 off each channel per step, so (100, 150, 250) at step 2 becomes (36, 86, 186). The
// clamp at 0 comes before the cast, since a negative value would turn into a huge unsigned one.
SColor darker(int r, int g, int b, int steps, float alpha) {
  auto c = [&](int v) { return static_cast<uint32_t>(std::max(0, v - 32 * steps)); };
  return SColor(static_cast<uint32_t>(255 * alpha), c(r), c(g), c(b));
}

// The sunken look shared by edit boxes, text areas and list boxes. The background goes down first
// because the top and left edge lines are painted over it.
void drawEditLike(GraphicsContext& ctx, const WidgetBox& b, SColor background, float a) {
  auto* d = ctx.driver;
  draw::fill(d, b.x1, b.y1, b.x2, b.y2, background);
  draw::fill(d, b.x1, b.y1, b.x2, b.y1 + 1, fade(0x808080, a));
  draw::fill(d, b.x1, b.y1, b.x1 + 1, b.y2, fade(0xC0C0C0, a));
}

// The phase comes from the clock alone, so no blink state is stored: a remainder of 300 shows the
// cursor and 700 hides it.
bool cursorBlinkOn(uint64_t now) { return now % 1000 < 500; }

void drawEditBox(GraphicsContext& ctx, const WidgetBox& b, EditBoxData& e, bool focused,
                 float a, uint64_t now) {
  // Drawing writes to the widget here: the forced zero in the last byte keeps strlen inside the
  // array, and the dots buffer of the same size then has room for its own zero.
  e.text[kWidgetTextSize - 1] = 0;
  SColor bg = e.valid ? SColor(static_cast<uint32_t>(204 * a), 255, 255, 255) : fade(0xCDA5A5, a);
  drawEditLike(ctx, b, bg, a);
  irr::gui::IGUIFont* font = toolkitFont(&ctx, FONT_COURIER);
  int len = static_cast<int>(std::strlen(e.text));
  // A masked box shows one dot per character; the font is fixed-width, so clicks and the cursor
  // fall where they would on the text.
  char dots[kWidgetTextSize];
  const char* shown = e.text;
  if (e.masked) {
    std::memset(dots, '*', static_cast<size_t>(len));
    dots[len] = 0;
    shown = dots;
  }
  // Only this local copy is clamped. The stored cursor is left alone until a key or click changes
  // it.
  int cursor = std::clamp(e.cursor, 0, len);
  int width = b.x2 - b.x1;
  int shift = 0;
  if (focused) {
    int cx = textWidth(font, shown, cursor);
    // Scrolls just far enough to keep the cursor in view. In a box 100 wide with the cursor at
    // pixel 130 the shift is 130 - 90 = 40, which puts the cursor 5 pixels from the right edge.
    if (cx > width - 10) shift = cx - (width - 10);
  }
  recti clip(b.x1 + 1, b.y1, b.x2, b.y2);
  // The text rectangle reaches 4096 pixels past the box, so long text is limited by the clip
  // rectangle and not by the layout width.
  draw::text(ctx, FONT_COURIER, shown, b.x1 + 5 - shift, b.y1, b.x2 + 4096, b.y2,
             fade(0x000000, a), false, true, &clip);
  if (focused && cursorBlinkOn(now)) {
    int x = b.x1 + 5 - shift + textWidth(font, shown, cursor);
    draw::fill(ctx.driver, x, b.y1 + 2, x + 1, b.y2 - 2, fade(0x000000, a));
  }
}

void drawTextArea(GraphicsContext& ctx, const WidgetBox& b, TextAreaData& t, bool focused,
                  float a, uint64_t now) {
  // With an empty buffer there is no last byte to terminate, so back() would be undefined. Nothing
  // is drawn then, not even the background.
  if (t.buffer.empty()) return;
  t.buffer.back() = 0;
  drawEditLike(ctx, b, SColor(static_cast<uint32_t>(204 * a), 255, 255, 255), a);
  irr::gui::IGUIFont* font = toolkitFont(&ctx, FONT_COURIER);
  const char* text = t.text();
  int len = static_cast<int>(std::strlen(text));
  int cursor = std::clamp(t.cursor, 0, len);
  int lh = lineHeight(font);
  // A box lower than one line still counts as one visible line, which keeps the scroll arithmetic
  // below meaningful.
  int visibleLines = std::max(1, (b.y2 - b.y1) / lh);
  // Find the cursor's line and column, then let the scroll offsets follow it.
  int cursorLine = 0, lineStart = 0;
  // Each CR or LF ends a line by itself, so a CR LF pair counts as two line ends. The drawing loop
  // below and lineStartOf and lineEndOf use the same rule.
  for (int i = 0; i < cursor; ++i)
    if (text[i] == '\r' || text[i] == '\n') {
      ++cursorLine;
      lineStart = i + 1;
    }
  int cx = textWidth(font, text + lineStart, cursor - lineStart);
  if (cursorLine < t.scrollY) t.scrollY = cursorLine;
  if (cursorLine >= t.scrollY + visibleLines) t.scrollY = cursorLine - visibleLines + 1;
  int width = b.x2 - b.x1;
  // In a box 200 wide, a cursor at pixel 250 moves scrollX to 60. If the cursor then goes back to
  // pixel 40, the next test pulls scrollX down to 40.
  if (cx - t.scrollX > width - 10) t.scrollX = cx - (width - 10);
  if (cx < t.scrollX) t.scrollX = cx;
  t.scrollX = std::max(0, t.scrollX);
  t.scrollY = std::max(0, t.scrollY);

  recti clip(b.x1 + 1, b.y1 + 1, b.x2, b.y2);
  int line = 0, start = 0;
  // The loop has no end condition because the terminating zero is treated as a line end first and
  // breaks out afterwards. That way the last line is drawn even without a line break after it.
  for (int i = 0;; ++i) {
    if (text[i] == 0 || text[i] == '\r' || text[i] == '\n') {
      if (line >= t.scrollY && line < t.scrollY + visibleLines) {
        int y = b.y1 + 1 + (line - t.scrollY) * lh;
        // Passing i - start as the length stops the text at its line end, since the lines lie in
        // one buffer with no zero between them.
        draw::text(ctx, FONT_COURIER, text + start, b.x1 + 5 - t.scrollX, y, b.x2 + 4096, y + lh,
                   fade(0x000000, a), false, false, &clip, i - start);
      }
      if (text[i] == 0) break;
      ++line;
      start = i + 1;
    }
  }
  if (focused && cursorBlinkOn(now)) {
    // cx was measured from the start of the cursor's line, so it takes the same 5 pixel margin and
    // scroll offset as the text above.
    int x = b.x1 + 5 - t.scrollX + cx;
    int y = b.y1 + 1 + (cursorLine - t.scrollY) * lh;
    draw::fill(ctx.driver, x, y, x + 1, y + lh, fade(0x000000, a));
  }
}

void drawButton(GraphicsContext& ctx, const WidgetBox& b, const ButtonData& bt, float a) {
  auto* d = ctx.driver;
  draw::gradientV(d, b.x1, b.y1, b.x2, b.y2, SColor(255 * a, 100, 150, 250),
                  SColor(255 * a, 80, 120, 200));
  SColor white = fade(0xFFFFFF, a), grey = fade(0x808080, a);
  // A pressed button swaps the light and dark edges and moves its caption by one pixel right and
  // down, which makes it look pushed in.
  SColor topLeft = bt.pressed ? grey : white;
  SColor bottom = bt.pressed ? white : grey;
  SColor right = bt.pressed ? white : grey;
  draw::fill(d, b.x1, b.y1, b.x2, b.y1 + 1, topLeft);
  draw::fill(d, b.x1, b.y1, b.x1 + 1, b.y2, topLeft);
  draw::fill(d, b.x1, b.y2 - 1, b.x2, b.y2, bottom);
  draw::fill(d, b.x2 - 1, b.y1, b.x2, b.y2, right);
  int off = bt.pressed ? 1 : 0;
  // The clip stays on the unshifted box, so the moved caption can't spill over the edge.
  recti clip(b.x1, b.y1, b.x2, b.y2);
  draw::text(ctx, FONT_SEGOE, bt.caption, b.x1 + off, b.y1 + off, b.x2 + off, b.y2 + off, white,
             true, true, &clip);
}

void drawColorPicker(GraphicsContext& ctx, const Window& w, const Widget& wd,
                     const ColorPickerData& c, float a) {
  auto* d = ctx.driver;
  int x = w.left + wd.left;
  int top = w.top + wd.top;  // the bars are placed without the title offset
  struct Bar {
    const char* name;
    int y1, y2;
    int channel;
  } bars[3] = {{"Red", 19, 30, 0}, {"Green", 34, 45, 1}, {"Blue", 49, 60, 2}};
  int values[3] = {c.red, c.green, c.blue};
  // 384 is three times 128, so a colour whose channels average below the middle gets white names
  // and markers, and a brighter one gets black.
  bool lightMarkers = c.red + c.green + c.blue < 384;
  for (const Bar& bar : bars) {
    // Each bar shows what the colour would become if only its channel changed. For (100, 150, 250)
    // the red bar runs from (0, 150, 250) to (255, 150, 250).
    int lo[3] = {c.red, c.green, c.blue}, hi[3] = {c.red, c.green, c.blue};
    lo[bar.channel] = 0;
    hi[bar.channel] = 255;
    SColor from(255 * a, lo[0], lo[1], lo[2]), to(255 * a, hi[0], hi[1], hi[2]);
    draw::gradientH(d, x, top + bar.y1, x + 128, top + bar.y2, from, to);
    draw::text(ctx, FONT_SMALL, bar.name, x + 2, top + bar.y1, x + 128, top + bar.y2,
               lightMarkers ? fade(0xFFFFFF, a) : fade(0x000000, a), false, true);
    // Halving maps 0 to 255 onto the bar's 128 pixels. clickColorPicker doubles the offset to go
    // the other way, so the two must change together.
    int mx = x + values[bar.channel] / 2;
    SColor marker = lightMarkers ? fade(0xFFFFFF, a) : fade(0x000000, a);
    // Four stacked rows, 1, 3, 5 and 7 pixels wide, form a small triangle that points up at the
    // value and rests on the bar's lower edge.
    for (int k = 0; k < 4; ++k) draw::fill(d, mx - k, top + bar.y2 - 4 + k, mx + k + 1, top + bar.y2 - 3 + k, marker);
  }
  draw::fill(d, x + 130, top + 20, x + 170, top + 60, SColor(255 * a, c.red, c.green, c.blue));
  draw::outline(d, x + 130, top + 20, x + 170, top + 60, fade(0x808080, a));
}

void drawOptionList(GraphicsContext& ctx, const WidgetBox& b, const OptionListData& o, float a) {
  SColor tint(255 * a, 255, 255, 255);
  // Both limits matter: count is a separate field, and the loop must not index past the options
  // actually held.
  for (int i = 0; i < o.count && i < static_cast<int>(o.options.size()); ++i) {
    int y = b.y1 + 15 * i;
    auto* tex = ctx.textures[i == o.selected ? TEXTURE_WINSELECTOPTION_SELECTED : TEXTURE_WINSELECTOPTION];
    draw::image(ctx.driver, tex, b.x1, y, b.x1 + 15, y + 15, tint);
    // strnlen bounds the length, so a cell filled to its last byte isn't read beyond its end.
    draw::text(ctx, FONT_SEGOE, o.options[i].data(), b.x1 + 16, y, b.x2, y + 15, fade(0x000000, a),
               false, true, nullptr, static_cast<int>(strnlen(o.options[i].data(), kOptionTextSize)));
  }
}

void drawListBox(GraphicsContext& ctx, const WidgetBox& b, const ListBoxData& l, float a) {
  auto* d = ctx.driver;
  drawEditLike(ctx, b, SColor(static_cast<uint32_t>(204 * a), 255, 255, 255), a);
  int height = b.y2 - b.y1;
  int visible = std::max(1, height / 15);
  // The product is 64-bit so that a very large row count can't overflow. At height 100, 6 rows
  // need 90 pixels and fit, while 7 need 105 and bring up the scroll bar.
  bool scrolls = static_cast<int64_t>(l.rowCount) * 15 > height;
  // With a scroll bar, the last 15 columns are kept clear of row text and of the selection fill.
  int textRight = scrolls ? b.x2 - 15 : b.x2;
  recti clip(b.x1 + 1, b.y1 + 1, textRight, b.y2);
  SColor tint(255 * a, 255, 255, 255);
  for (int i = 0; i < visible; ++i) {
    int row = l.firstVisible + i;
    if (row < 0 || row >= l.rowCount) break;
    int y = b.y1 + 1 + 15 * i;
    if (row == l.selected) draw::fill(d, b.x1 + 1, y, textRight, y + 15, SColor(255 * a, 100, 150, 250));
    uint8_t icon = l.rowIcon(row);
    int textX = b.x1 + 5;
    if (icon != kNoRowIcon) {
      // An icon number outside the texture table draws nothing, but the text keeps its indent.
      if (icon < TEXTURE_COUNT) draw::image(d, ctx.textures[icon], b.x1 + 2, y, b.x1 + 17, y + 15, tint, &clip);
      textX = b.x1 + 20;
    }
    draw::text(ctx, FONT_SEGOE, l.rowText(row), textX, y, textRight, y + 15,
               row == l.selected ? fade(0xFFFFFF, a) : fade(0x000000, a), false, true, &clip);
  }
  if (scrolls) {
    int x1 = b.x2 - 15;
    draw::gradientH(d, x1, b.y1, b.x2, b.y2, fade(0x404060, a), fade(0x606080, a));
    draw::image(d, ctx.textures[TEXTURE_WINARROWUP], x1, b.y1, b.x2, b.y1 + 16, tint);
    draw::image(d, ctx.textures[TEXTURE_WINARROWDOWN], x1, b.y2 - 16, b.x2, b.y2, tint);
    // The track is what remains between the two 16 pixel arrows.
    int track = std::max(1, height - 32);
    int maxFirst = std::max(1, l.rowCount - visible);
    // At height 100 with 20 rows, 6 are visible and the track is 68, so the thumb is 68 * 6 / 20 =
    // 20 pixels. With firstVisible 7 of at most 14 it starts 16 + 48 * 7 / 14 = 40 pixels down.
    // clickListBox repeats this calculation, so a change here must be made there too.
    int thumb = std::max(8, std::min(track, track * visible / std::max(1, l.rowCount)));
    int thumbTop = b.y1 + 16 + (track - thumb) * std::min(l.firstVisible, maxFirst) / maxFirst;
    draw::image(d, ctx.textures[TEXTURE_WINBARRADESPLAZAMIENTO], x1, thumbTop, b.x2, thumbTop + thumb, tint);
  }
}

// Dispatches on kind and dereferences as<T>() without a check, so a widget's kind must agree with
// the type of its data.
void drawWidget(GraphicsContext& ctx, const Window& w, Widget& wd, bool focused, float a,
                uint64_t now, const MeshImageCatalog* catalog) {
  WidgetBox b{w.left + wd.left, w.top + kTitleBarHeight + wd.top, w.left + wd.right,
              w.top + kTitleBarHeight + wd.bottom};
  SColor tint(255 * a, 255, 255, 255);
  switch (wd.kind) {
    case WidgetKind::Label:
      draw::text(ctx, FONT_SEGOE, wd.as<LabelData>()->text, b.x1, b.y1, b.x2, b.y2,
                 fade(0x000000, a), false, true);
      break;
    case WidgetKind::EditBox: drawEditBox(ctx, b, *wd.as<EditBoxData>(), focused, a, now); break;
    case WidgetKind::TextArea: drawTextArea(ctx, b, *wd.as<TextAreaData>(), focused, a, now); break;
    case WidgetKind::Button: drawButton(ctx, b, *wd.as<ButtonData>(), a); break;
    case WidgetKind::Icon: {
      auto* i = wd.as<IconData>();
      draw::image(ctx.driver, resolveImage(&ctx, catalog, i->source, i->index), b.x1, b.y1, b.x2, b.y2, tint);
      break;
    }
    case WidgetKind::GroupBox:
      draw::gradientV(ctx.driver, b.x1, b.y1, b.x2, b.y2, fade(0xA4C0FF, a), fade(0x93ACE5, a));
      draw::outline(ctx.driver, b.x1, b.y1, b.x2, b.y2, fade(0xC0C0C0, a));
      draw::text(ctx, FONT_SEGOE, wd.as<GroupBoxData>()->title, b.x1 + 5, b.y1, b.x2, b.y1 + 15,
                 fade(0x000000, a), false, true);
      break;
    case WidgetKind::ColorPicker: drawColorPicker(ctx, w, wd, *wd.as<ColorPickerData>(), a); break;
    case WidgetKind::OptionList: drawOptionList(ctx, b, *wd.as<OptionListData>(), a); break;
    case WidgetKind::ListBox: drawListBox(ctx, b, *wd.as<ListBoxData>(), a); break;
    case WidgetKind::CheckBox: {
      auto* c = wd.as<CheckBoxData>();
      int y = w.top + wd.top + 13;  // 13 pixels below the widget's top, measured without the title offset
      draw::image(ctx.driver, ctx.textures[c->state ? TEXTURE_WINCHECKBOX_SELECTED : TEXTURE_WINCHECKBOX],
                  b.x1, y, b.x1 + 15, y + 15, tint);
      draw::text(ctx, FONT_SEGOE, c->caption, b.x1 + 16, y, b.x2, y + 15, fade(0x000000, a), false, true);
      break;
    }
    case WidgetKind::TextureView:
      draw::image(ctx.driver, wd.as<TextureViewData>()->texture, b.x1, b.y1, b.x2, b.y2, tint);
      break;
    default: break;
  }
}

}  // namespace

// Moves the window without resizing it, and the order of the tests decides which edge wins when it
// doesn't fit. A window 900 wide on an 800 wide screen ends at -100 to 800, so the close box on
// the right stays reachable.
void keepWindowOnScreen(Window& w, int screenWidth, int screenHeight) {
  if (w.left < 0) {
    // The right edge must move before left is zeroed, since left holds the distance: -30 and 170
    // become 0 and 200.
    w.right -= w.left;
    w.left = 0;
  }
  if (w.right > screenWidth) {
    int dx = w.right - screenWidth;
    w.left -= dx;
    w.right -= dx;
  }
  if (w.bottom > screenHeight) {
    int dy = w.bottom - screenHeight;
    w.top -= dy;
    w.bottom -= dy;
  }
  // Tested last so that the top wins: a window too tall for the screen keeps its title bar visible
  // and runs off the bottom.
  if (w.top < kWindowsTop) {
    int dy = kWindowsTop - w.top;
    w.top += dy;
    w.bottom += dy;
  }
}

// Opacity rises linearly from 0 to 1 over 600 units of the clock, so an age of 300 gives 0.5.
float windowFade(const Window& w, uint64_t now) {
  // The times are unsigned, so without this test an opening time still ahead of now would wrap to
  // a huge age and show the window at full opacity.
  if (now < w.openTime) return 0.0f;
  uint64_t age = now - w.openTime;
  return age < 600 ? static_cast<float>(age) / 600.0f : 1.0f;
}

void drawWindow(GraphicsContext& ctx, Window& w, bool active, uint64_t now, const MeshImageCatalog* catalog) {
  auto* d = ctx.driver;
  if (!d) return;
  const auto screen = d->getScreenSize();
  // Drawing can move the window, which is why it isn't const. Clearing the low bit rounds an odd
  // screen size down to even, for example 1367 to 1366.
  keepWindowOnScreen(w, static_cast<int>(screen.Width & ~1u), static_cast<int>(screen.Height & ~1u));
  float a = windowFade(w, now);
  // Only the active window's frame fades in; an inactive frame is drawn at full strength. The
  // widgets use the plain fade value in both cases.
  float frameAlpha = active ? a : 1.0f;

  // Background and frame rings.
  draw::gradientH(d, w.left, w.top, w.right, w.bottom,
                  rgb(0xE0E0FF, static_cast<uint32_t>(192 * frameAlpha)),
                  rgb(0xF0F0FF, static_cast<uint32_t>(192 * frameAlpha)));
  int base[3] = {100, 150, 250};
  if (!active) base[0] = 130, base[1] = 195, base[2] = 255;
  // The rings lie 1, 2 and 3 pixels outside the window's rectangle, each darker than the one
  // inside it.
  for (int ring = 0; ring < 3; ++ring)
    draw::outline(d, w.left - 1 - ring, w.top - 1 - ring, w.right + 1 + ring, w.bottom + 1 + ring,
                  darker(base[0], base[1], base[2], ring, frameAlpha));

  // Title bar with the title centred in white, and the line under it.
  SColor titleTop = active ? SColor(255 * frameAlpha, 100, 150, 250) : SColor(255, 130, 195, 255);
  SColor titleBottom = active ? SColor(255 * frameAlpha, 80, 120, 200) : SColor(255, 104, 156, 204);
  draw::gradientV(d, w.left - 1, w.top, w.right + 2, w.top + kTitleBarHeight, titleTop, titleBottom);
  draw::fill(d, w.left, w.top + kTitleBarHeight, w.right, w.top + kTitleBarHeight + 1,
             active ? rgb(0x6496FA, static_cast<uint32_t>(255 * frameAlpha)) : rgb(0x82C3FF));
  // The title is centred over the full width, but its clip stops 15 pixels short so that a long
  // one doesn't run under the close box.
  recti titleClip(w.left, w.top, w.right - 15, w.top + kTitleBarHeight);
  draw::text(ctx, FONT_SEGOE, w.title, w.left, w.top, w.right, w.top + kTitleBarHeight,
             rgb(0xFFFFFF, static_cast<uint32_t>(255 * frameAlpha)), true, true, &titleClip);

  // The close box.
  draw::fill(d, w.right - 15, w.top, w.right, w.top + 13, rgb(0x5070C0, static_cast<uint32_t>(255 * frameAlpha)));
  draw::outline(d, w.right - 15, w.top, w.right, w.top + 13, rgb(0xFFFFFF, static_cast<uint32_t>(255 * frameAlpha)));
  draw::text(ctx, FONT_SEGOE, "X", w.right - 15, w.top, w.right, w.top + 13,
             rgb(0xFFFFFF, static_cast<uint32_t>(255 * frameAlpha)), true, true);

  // Widgets are painted in list order, so a group box must come before the widgets it surrounds or
  // it would cover them. A focusIndex of -1 matches none.
  for (size_t i = 0; i < w.widgets.size(); ++i)
    drawWidget(ctx, w, *w.widgets[i], static_cast<int>(i) == w.focusIndex, a, now, catalog);
}

}  // namespace topo
