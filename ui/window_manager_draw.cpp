// Drawing the user interface over the scene, in this order: mesh panel, windows, information
// overlay, toolbar, pop-up, menu bar, cursor icon, rubber band, and the modal window over a
// darkened screen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/graphics_context.h"
#include "ui/draw_2d.h"
#include "ui/text_measure.h"
#include "ui/window_manager.h"

namespace topo {

using draw::rgb;
using draw::SColor;
using irr::core::recti;

namespace {

// Elapsed share of an animation, held between 0 and 1: with since 1000, duration 500 and now 1300
// it gives 0.6. A start time that still lies ahead gives 0; the test comes first because the
// unsigned subtraction would otherwise wrap to a huge value.
float progress(uint64_t now, uint64_t since, uint64_t duration) {
  if (now <= since) return 0.0f;
  uint64_t t = now - since;
  return t >= duration ? 1.0f : static_cast<float>(t) / static_cast<float>(duration);
}

const SColor kBarTop(0x80, 0x64, 0x96, 0xFA);     // 0x806496FA
const SColor kBarBottom(0x80, 0x32, 0x4B, 0x7D);  // 0x80324B7D
const SColor kBarShadow(0x40, 0, 0, 0);
// Mesh names under the panel's icons: cells are 47 pixels apart, and a name keeps 6 pixels
// clear of its neighbours.
constexpr int kMeshNameWidth = 41;

// A white name box (alpha 224) that widens over 200 ms to 80 pixels, black built-in font.
void tooltip(GraphicsContext& ctx, const char* name, int x, int y1, int y2, uint64_t now, uint64_t since) {
  // Callers pass the moment the box may start to open, not the moment hovering began. After 50 ms
  // the fraction is 0.25 and the box is 20 pixels wide.
  float f = progress(now, since, 200);
  int width = static_cast<int>(80 * f);
  if (width <= 0) return;
  draw::fill(ctx.driver, x, y1, x + width, y2, rgb(0xFFFFFF, 224));
  recti clip(x, y1, x + width, y2);
  // The text is laid out for the final 80 pixels and cut by the clip, so the letters stay in place
  // while the box widens over them.
  draw::text(ctx, FONT_SMALL, name, x + 3, y1, x + 80, y2, rgb(0x000000), false, true, &clip);
}

}  // namespace

// These steps hold no state. Each animation is computed from a time stamp in the manager and the
// caller's clock, so a skipped frame changes nothing, and the stamps must come from the same
// millisecond clock as `now`.
struct WindowManagerDraw {
  static void meshPanel(WindowManager& m, GraphicsContext& ctx, uint64_t now);
  static void overlay(WindowManager& m, GraphicsContext& ctx, uint64_t now, int sw);
  static void toolbar(WindowManager& m, GraphicsContext& ctx, uint64_t now, int sw);
  static void popup(WindowManager& m, GraphicsContext& ctx, uint64_t now);
  static void menuBar(WindowManager& m, GraphicsContext& ctx, int sw);
};

void WindowManagerDraw::meshPanel(WindowManager& m, GraphicsContext& ctx, uint64_t now) {
  auto* d = ctx.driver;
  const MeshPanel& p = m.meshPanel;
  float slide = progress(now, p.visibleChangeTime, 500);
  // One time stamp serves both directions: hiding runs the same fraction backwards. Halfway
  // through either move, shown is 0.5 and dx is -105. The full shift of 210 carries the right edge
  // from 200 to -10, outside the screen.
  float shown = p.visible ? slide : 1.0f - slide;
  if (shown <= 0.0f) return;
  const int dx = -static_cast<int>((1.0f - shown) * 210);  // slides in from the left edge
  const auto& groups = m.meshCatalog.groups;
  const int e = p.expandedGroup;
  float open = e >= 0 ? progress(now, p.changeTime, 500) : 0.0f;
  int expandHeight = static_cast<int>(400 * open);
  // Height of the background: 15 pixels per group row, plus the opened part. Six groups with one
  // fully open give 90 + 400 + 15 = 505, the same depth the rows reach below through their final
  // step of 415.
  int total = 15 * static_cast<int>(groups.size()) + (e >= 0 ? expandHeight + 15 * (e >= 0) : 0);
  draw::gradientH(d, 10 + dx, kMeshPanelTop, 200 + dx, kMeshPanelTop + std::max(total, 15),
                  rgb(0xE0E0FF, 192), rgb(0xF0F0FF, 192));
  // Without groups the background above still shows as a strip one row high, thanks to the minimum
  // of 15.
  if (groups.empty()) return;
  int y = kMeshPanelTop;
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
    SColor rowColor = g == e ? rgb(0x6496FA, 160) : rgb(0xFFFFFF, 0);
    if (g == e) draw::fill(d, 10 + dx, y, 200 + dx, y + 15, rowColor);
    recti clip(10 + dx, y, 200 + dx, y + 15);
    const std::string groupName = fitText(toolkitFont(&ctx, FONT_SEGOE), groups[g].name.c_str(), 183);
    draw::text(ctx, FONT_SEGOE, groupName.c_str(), 15 + dx, y, 200 + dx, y + 15,
               rgb(g == e ? 0xFFFFFF : 0x000000), false, true, &clip);
    // Kept before y moves on, because the icons, names and page line of the open group are all
    // placed from the top of its heading row.
    int rowTop = y;
    y += 15;
    if (g != e) continue;
    // The opened part so far. Icons and names are placed at their final positions and clipped to
    // this area, so they are uncovered from the top as it grows.
    recti area(10 + dx, rowTop + 15, 200 + dx, rowTop + 15 + expandHeight);
    const auto& meshes = groups[g].meshes;
    int first = p.page * kMeshesPerPage;
    irr::gui::IGUIFont* nameFont = toolkitFont(&ctx, FONT_SMALL);
    for (int j = 0; j < kMeshesPerPage && first + j < static_cast<int>(meshes.size()); ++j) {
      // Four icons to a row, filled from the left. Entry 6 of a page lands in column 2, row 1,
      // which is x 109 + dx and 75 pixels below rowTop.
      int col = j % 4, row = j / 4;
      int x1 = 15 + 47 * col + dx, y1 = rowTop + 25 + 50 * row;
      draw::image(d, meshes[first + j].icon, x1, y1, x1 + 32, y1 + 32, SColor(255, 255, 255, 255), &area);
      // Each name is centred under its icon and cut to its own cell, with a gap to the next
      // name, so that neighbouring names never run into each other.
      const int nameLeft = x1 + 16 - kMeshNameWidth / 2, nameRight = nameLeft + kMeshNameWidth;
      const std::string name = fitText(nameFont, meshes[first + j].name.c_str(), kMeshNameWidth);
      // With the panel at rest, the first name spans 11 to 52 and the second starts at 58.
      // Intersecting with the area also keeps names from showing below the part that has opened so
      // far.
      recti nameClip(nameLeft, y1 + 32, nameRight, y1 + 45);
      nameClip.clipAgainst(area);
      draw::text(ctx, FONT_SMALL, name.c_str(), nameLeft, y1 + 33, nameRight, y1 + 45, rgb(0x000000), true,
                 false, &nameClip);
    }
    // The page line and the DELETE button are drawn without a clip, so they wait until the group
    // is fully open. They take 13 of the last 15 pixels of the opened part.
    if (open >= 1.0f) {
      int cy = rowTop + 400;
      char page[32];
      // Pages count from 0 inside and from 1 on screen. A group with no pages still reads "Page
      // 1/1", and each arrow appears only when there is a page in its direction.
      std::snprintf(page, sizeof page, "Page %i/%i", p.page + 1, std::max(1, p.pageCount));
      draw::text(ctx, FONT_SMALL, page, 35 + dx, cy, 105 + dx, cy + 13, rgb(0x000000), true, true);
      if (p.page > 0) draw::text(ctx, FONT_SEGOE, "<", 15 + dx, cy, 30 + dx, cy + 13, rgb(0x000000), true, true);
      if (p.page + 1 < p.pageCount)
        draw::text(ctx, FONT_SEGOE, ">", 110 + dx, cy, 125 + dx, cy + 13, rgb(0x000000), true, true);
      draw::fill(d, 140 + dx, cy, 195 + dx, cy + 13, rgb(0xC05050));
      draw::text(ctx, FONT_SMALL, "DELETE", 140 + dx, cy, 195 + dx, cy + 13, rgb(0xFFFFFF), true, true);
    }
    // Pushes the following groups down in step with the opening: 207 pixels at half time, 415 at
    // the end.
    y += static_cast<int>(415 * open);
  }
}

void WindowManagerDraw::overlay(WindowManager& m, GraphicsContext& ctx, uint64_t now, int sw) {
  const InfoOverlay& o = m.overlay;
  char text[256];
  const float* v = o.values;
  // The measuring modes fill text and leave the switch for the shared draw call at the end. The
  // other modes return from inside it, so a new mode that breaks out must fill text first.
  switch (o.mode) {
    case OVERLAY_POSITION:
      // Positions are shown at half their stored value and scales, further down, at double: a
      // stored 5 reads 2.50 as a position and 10.00 as a scale. Angles are printed unchanged.
      std::snprintf(text, sizeof text, "X:  %.2f  Y: %.2f  Z: %.2f", v[0] / 2, v[1] / 2, v[2] / 2);
      break;
    case OVERLAY_TWO_POSITIONS:
      std::snprintf(text, sizeof text, "X1:  %.2f  Y1: %.2f  Z1: %.2f\nX2:  %.2f  Y2: %.2f  Z2: %.2f",
                    v[0] / 2, v[1] / 2, v[2] / 2, v[3] / 2, v[4] / 2, v[5] / 2);
      break;
    case OVERLAY_ANGLE: std::snprintf(text, sizeof text, "Angle:  %.2f", v[0]); break;
    case OVERLAY_SCALE:
      std::snprintf(text, sizeof text, "SX:  %.2f  SY: %.2f  SZ: %.2f", v[0] * 2, v[1] * 2, v[2] * 2);
      break;
    case OVERLAY_NONE: return;
    default: {
      if (now < o.setTime) return;  // descriptions appear a moment after the pointer stops
      auto* d = ctx.driver;
      float grow = progress(now, o.setTime, 300);
      // Only an interface uses line3 as a fourth row, which raises the box by 16 pixels. A monitor
      // carries its heading in the same field.
      const bool loadLine = o.mode == OVERLAY_INTERFACE && o.line3[0];
      const int boxW = 120, boxH = loadLine ? 66 : 50;
      // Preferred place is up and to the right of the object. On a screen 1024 wide, an object at
      // 950 would put the box at 980 to 1100, so it moves left to start at 800. A box that would
      // reach into the toolbar drops below the object instead.
      int bx = o.screenX + 30, by = o.screenY - boxH - 30;
      const auto screen = d->getScreenSize();
      if (bx + boxW > static_cast<int>(screen.Width)) bx = o.screenX - 30 - boxW;
      if (by < kToolbarBottom + 2) by = o.screenY + 30;
      int w = std::max(1, static_cast<int>(boxW * grow)), h = std::max(1, static_cast<int>(boxH * grow));
      // The multiplication comes before the division so that the five end points spread evenly
      // along the bottom edge: for a width of 120 they are 0, 30, 60, 90 and 120.
      if (grow < 1.0f) {
        // A fan of thin lines joins the object to the growing box.
        for (int k = 0; k <= 4; ++k)
          draw::line(d, o.screenX, o.screenY, bx + w * k / 4, by + h, rgb(0x404040, 160));
      }
      draw::gradientV(d, bx, by, bx + w, by + h, rgb(0xC0C0C0, 200), rgb(0xE0E0FF, 200));
      draw::outline(d, bx, by, bx + w, by + h, rgb(0x808080, 200));
      // Text waits for the full size, since its rows are placed for the finished box.
      if (grow < 1.0f) return;
      static const char* const kHeadings[] = {"Element", "Device", "Network", "Interface", "Connector"};
      // The table relies on the numeric values of the modes: 5 gives "Element", 7 gives "Network",
      // and values from 9 up share "Connector". Renumbering the modes means changing the table and
      // the offset with them. A monitor is tested first and never reaches the lookup.
      const char* heading = o.mode == OVERLAY_MONITOR ? o.line3 : kHeadings[std::min(o.mode, 9) - 5];
      recti clip(bx, by, bx + boxW, by + boxH);
      if (o.mode == OVERLAY_MONITOR)
        draw::fill(d, bx + boxW - 10, by + 4, bx + boxW - 4, by + 10, o.state ? rgb(0x00C000) : rgb(0xD00000));
      draw::text(ctx, FONT_SMALL, heading, bx + 4, by + 2, bx + boxW - 12, by + 16, rgb(0x000080), false, true, &clip);
      draw::text(ctx, FONT_SMALL, o.name[0] ? o.name : "No name defined", bx + 4, by + 18, bx + boxW, by + 32,
                 rgb(0x000000), false, true, &clip);
      draw::text(ctx, FONT_SMALL, o.line2, bx + 4, by + 34, bx + boxW, by + 48, rgb(0x000000), false, true, &clip);
      if (loadLine)
        draw::text(ctx, FONT_SMALL, o.line3, bx + 4, by + 50, bx + boxW, by + 64, rgb(0x000000), false, true, &clip);
      return;
    }
  }
  draw::text(ctx, FONT_SMALL, text, sw - 150, 60, sw, 100, rgb(0x000000));
}

void WindowManagerDraw::toolbar(WindowManager& m, GraphicsContext& ctx, uint64_t now, int sw) {
  auto* d = ctx.driver;
  draw::gradientV(d, 0, kMenuBarHeight, sw, kToolbarBottom, kBarTop, kBarBottom);
  draw::fill(d, 0, kToolbarBottom, sw, kToolbarBottom + 2, kBarShadow);
  const SColor white(255, 255, 255, 255);
  // Slots are 24 pixels wide from x 8, so slot 3 starts at 80. The button takes 18 of them and the
  // small expand picture the remaining 6. A separator uses up a whole slot, which keeps position
  // and index in step.
  for (int i = 0; i < m.toolbarCount; ++i) {
    const ToolbarGroup& g = m.toolbar[i];
    int x = 24 * i + 8;
    if (g.separator) {
      draw::line(d, x + 9, 24, x + 9, 42, SColor(0xFFA0A0A0));
      continue;
    }
    // Each set remembers one active group by its index. Of the backgrounds below, the unrolled one
    // wins over the hovered one, and that over the active one.
    bool active = m.activeGroup[g.set] == i;
    if (i == m.unrolledGroup)
      draw::gradientV(d, x, 24, x + 18, 42, SColor(0xFFAABEFF), SColor(0xFFA2B6F7));
    else if (i == m.hoveredGroup)
      draw::gradientV(d, x, 24, x + 18, 42, SColor(0xFFFFFFE0), SColor(0xFFF0F0C0));
    else if (active)
      draw::gradientV(d, x, 24, x + 18, 42, SColor(0xFFFFFFE0), SColor(0xFFF0F0E0));
    // The inner maximum keeps the upper bound from dropping to -1 for a group without options,
    // because std::clamp needs its bounds in order.
    const ToolbarOption& o = g.options[std::clamp(g.selected, 0, std::max(0, g.optionCount - 1))];
    draw::image(d, resolveImage(&ctx, &m.meshCatalog, o.source, o.index), x + 1, 25, x + 17, 41, white);
    if (g.optionCount > 1)
      draw::image(d, ctx.textures[TEXTURE_EXPANDTOOLBAR], x + 18, 27, x + 24, 39, white);
  }
  // The unrolled option list, opening over 500 ms to 19 pixels per option.
  if (m.unrolledGroup >= 0 && m.unrolledGroup < m.toolbarCount) {
    const int gi = m.unrolledGroup;
    const ToolbarGroup& g = m.toolbar[gi];
    int x = 24 * gi + 8;
    int full = 19 * g.optionCount;
    // Five options make 95 pixels in full and 47 after 250 ms. Rows starting at or below that edge
    // are left out, and the clip cuts the icon of the row crossing it.
    int h = static_cast<int>(full * progress(now, m.unrolledTime, 500));
    recti clip(x, 44, x + 18, 44 + h);
    draw::gradientV(d, x, 44, x + 18, 44 + h, SColor(0xFFAABEFF), SColor(0xFFA2B6F7));
    for (int k = 0; k < g.optionCount; ++k) {
      int y = 44 + 19 * k;
      if (y >= 44 + h) break;
      if (k == m.hoveredOption) draw::gradientV(d, x, y, x + 18, y + 19, SColor(0xFFFFFFE0), SColor(0xFFF0F0C0));
      const ToolbarOption& o = g.options[k];
      draw::image(d, resolveImage(&ctx, &m.meshCatalog, o.source, o.index), x + 1, y + 1, x + 17, y + 17, white, &clip);
    }
    // An option's name needs the list fully open and half a second of hovering. The same 500 ms is
    // added to the start time handed on, so the box begins to widen at that point and is complete
    // after 700 ms.
    if (m.hoveredOption >= 0 && m.hoveredOption < g.optionCount && h >= full &&
        now >= m.hoveredOptionTime + 500) {
      int y = 44 + 19 * m.hoveredOption;
      tooltip(ctx, g.options[m.hoveredOption].name, x + 20, y + 2, y + 16, now, m.hoveredOptionTime + 500);
    }
  }
  // The hovered group's name, also for a group whose options hovering has unrolled: its box
  // lies right of the group, beside the list.
  if (m.hoveredGroup >= 0 && m.hoveredGroup < m.toolbarCount && now >= m.hoveredGroupTime + 500) {
    const int gi = m.hoveredGroup;
    tooltip(ctx, m.toolbar[gi].name, 24 * gi + 28, 35, 49, now, m.hoveredGroupTime + 500);
  }
}

void WindowManagerDraw::popup(WindowManager& m, GraphicsContext& ctx, uint64_t now) {
  const Popup& p = m.popup;
  if (!p.open) return;
  auto* d = ctx.driver;
  // Never lower than 16 pixels, so the header is readable from the first frame while the body
  // opens over 400 ms.
  int h = std::max(16, static_cast<int>(p.height * progress(now, p.openTime, 400)));
  recti clip(p.x, p.y, p.x + p.width, p.y + h);
  draw::gradientH(d, p.x, p.y, p.x + p.width, p.y + h, rgb(0xE0E0FF, 192), rgb(0xF0F0FF, 192));
  draw::outline(d, p.x - 1, p.y - 1, p.x + p.width + 1, p.y + h + 1, rgb(0x6496FA));
  draw::gradientV(d, p.x, p.y, p.x + p.width, p.y + 15, SColor(255, 100, 150, 250), SColor(255, 80, 120, 200));
  draw::text(ctx, FONT_SEGOE, p.header, p.x, p.y, p.x + p.width, p.y + 15, rgb(0xFFFFFF), true, true, &clip);
  const int n = static_cast<int>(p.items.size());
  const SColor white(255, 255, 255, 255);
  for (int i = 0; i < n; ++i) {
    const PopupItem& item = p.items[i];
    // Kind 0 is a list of text rows 16 pixels high; other kinds are a grid of pictures. Both run
    // downwards, so the first entry starting below the opened part ends the loop.
    if (p.kind == 0) {
      int y = p.y + 16 + 16 * i;
      if (y >= p.y + h) break;
      if (i == p.hovered) draw::fill(d, p.x + 5, y, p.x + p.width - 5, y + 16, rgb(0x6496FA, 200));
      draw::text(ctx, FONT_SEGOE, item.text, p.x + 8, y, p.x + p.width - 20, y + 16,
                 rgb(i == p.hovered ? 0xFFFFFF : 0x000000), false, true, &clip);
      if (item.flag)
        draw::text(ctx, FONT_SEGOE, "+", p.x + p.width - 20, y, p.x + p.width - 8, y + 16,
                   rgb(i == p.hovered ? 0xFFFFFF : 0x000000), true, true, &clip);
    } else {
      // The grid fills row by row, and columns must not be zero here. With 4 columns, entry 9 goes
      // to column 1, row 2.
      int col = i % p.columns, row = i / p.columns;
      int x = p.x + 5 + p.cellWidth * col, y = p.y + 16 + p.cellHeight * row;
      if (y >= p.y + h) break;
      if (i == p.hovered) draw::fill(d, x, y, x + p.cellWidth, y + p.cellHeight, rgb(0x6496FA, 200));
      draw::image(d, resolveImage(&ctx, &m.meshCatalog, item.source, item.index), x + 1, y + 1,
                  x + p.cellWidth - 1, y + p.cellHeight - 1, white, &clip);
    }
  }
}

void WindowManagerDraw::menuBar(WindowManager& m, GraphicsContext& ctx, int sw) {
  auto* d = ctx.driver;
  draw::gradientV(d, 0, 0, sw, kMenuBarHeight, kBarTop, kBarBottom);
  draw::fill(d, 0, kMenuBarHeight, sw, kMenuBarHeight + 1, kBarShadow);
  for (int i = 0; i < m.menuCount; ++i) {
    const Menu& menu = m.menus[i];
    int x = 90 * i;
    if (i == m.openMenu || i == m.hoveredMenu)
      draw::gradientV(d, x, 1, x + 89, kMenuBarHeight - 1, SColor(0xFFFFFFE0), SColor(0xFFF0F0C0));
    // The highlight is pale, so the name on it turns black; on the plain bar it is white. A
    // disabled menu stays grey either way.
    bool dark = i == m.openMenu || i == m.hoveredMenu;
    draw::text(ctx, FONT_SEGOE, menu.name, x, 0, x + 90, kMenuBarHeight,
               menu.enabled ? rgb(dark ? 0x000000 : 0xFFFFFF) : rgb(0xA0A0A0), true, true);
  }
  if (m.openMenu < 0 || m.openMenu >= m.menuCount) return;
  const Menu& menu = m.menus[m.openMenu];
  // The list hangs under its menu: menu 1 opens from x 92 to 330, with 22 pixels for each item.
  // The shadow is drawn first, 4 pixels down and right, so that the list covers the rest of it.
  int x1 = 90 * m.openMenu + 2, x2 = x1 + 240 - 2;
  int y1 = kMenuBarHeight + 1, y2 = y1 + 22 * menu.itemCount;
  draw::fill(d, x1 + 4, y1 + 4, x2 + 4, y2 + 4, SColor(0x60000000));  // shadow
  draw::gradientH(d, x1, y1, x2, y2, rgb(0xE0E0FF, 240), rgb(0xF0F0FF, 240));
  draw::outline(d, x1, y1, x2, y2, rgb(0x6496FA));
  for (int j = 0; j < menu.itemCount; ++j) {
    const MenuItem& item = menu.items[j];
    int y = y1 + 22 * j;
    // A disabled item gets no highlight under the pointer, and its grey text colour also takes
    // precedence over the hovered white.
    if (j == m.hoveredItem && item.enabled)
      draw::gradientV(d, x1 + 1, y, x2 - 1, y + 22, SColor(255, 100, 150, 250), SColor(255, 80, 120, 200));
    SColor c = !item.enabled ? rgb(0xA0A0A0) : (j == m.hoveredItem ? rgb(0xFFFFFF) : rgb(0x000000));
    draw::text(ctx, FONT_SEGOE, item.text, x1 + 10, y, x2, y + 22, c, false, true);
  }
}

void WindowManager::drawUserInterface(GraphicsContext& ctx, int mouseX, int mouseY, uint64_t now) {
  auto* d = ctx.driver;
  if (!d) return;
  const auto screen = d->getScreenSize();
  // Clearing the lowest bit rounds odd sizes down to even ones: 1025 becomes 1024. The right edge
  // of the bars and the darkening use the rounded size.
  screenWidth_ = static_cast<int>(screen.Width & ~1u);
  screenHeight_ = static_cast<int>(screen.Height & ~1u);
  const int sw = screenWidth_;

  WindowManagerDraw::meshPanel(*this, ctx, now);
  // Back to front: slot 0 is drawn last and lies on top, and it alone among the slots is passed
  // true for its front position.
  for (int s = kMaxOpenWindows - 1; s >= 0; --s)
    if (slots_[s]) drawWindow(ctx, *slots_[s], s == 0, now, &meshCatalog);
  WindowManagerDraw::overlay(*this, ctx, now, sw);
  WindowManagerDraw::toolbar(*this, ctx, now, sw);
  WindowManagerDraw::popup(*this, ctx, now);
  WindowManagerDraw::menuBar(*this, ctx, sw);
  if (cursorIconIndex >= 0)
    draw::image(d, resolveImage(&ctx, &meshCatalog, cursorIconSource, cursorIconIndex), mouseX - 15,
                mouseY - 15, mouseX + 16, mouseY + 16);
  // The pointer may be on any side of the starting corner, so the corners are sorted first. The
  // added pixel keeps the frame from collapsing to nothing when both points coincide.
  if (rubberBand) {
    int x1 = std::min(rubberBandX, mouseX), x2 = std::max(rubberBandX, mouseX);
    int y1 = std::min(rubberBandY, mouseY), y2 = std::max(rubberBandY, mouseY);
    draw::outline(d, x1, y1, x2 + 1, y2 + 1, rgb(0x000000));
  }
  // Has to stay last: the half-transparent black darkens everything drawn before it, and only the
  // modal window follows at full brightness.
  if (modal_) {
    draw::fill(d, 0, 0, sw, screenHeight_, SColor(128, 0, 0, 0));
    drawWindow(ctx, *modal_, true, now, &meshCatalog);
  }
}

}  // namespace topo
