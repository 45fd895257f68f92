#include "ui/draw_2d.h"

#include <cstring>

#include "model/graphics_context.h"
#include "ui/text_measure.h"

namespace topo::draw {

using irr::core::recti;

// A plain fill is drawn as a gradient of one colour, the same pixels: the engine's one-colour
// rectangle feeds the GL its colour another way, and a software GL (Mesa's llvmpipe) compiles
// the state of each way anew, which costs the first frame a few milliseconds.
void fill(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor c) {
  if (d && x2 > x1 && y2 > y1) d->draw2DRectangle(recti(x1, y1, x2, y2), c, c, c, c);
}

void gradientH(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor left, SColor right) {
  if (d && x2 > x1 && y2 > y1) d->draw2DRectangle(recti(x1, y1, x2, y2), left, right, left, right);
}

void gradientV(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor top, SColor bottom) {
  if (d && x2 > x1 && y2 > y1) d->draw2DRectangle(recti(x1, y1, x2, y2), top, top, bottom, bottom);
}

void line(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor c) {
  if (d) d->draw2DLine(irr::core::vector2di(x1, y1), irr::core::vector2di(x2, y2), c);
}

void outline(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor c) {
  if (!d || x2 <= x1 || y2 <= y1) return;
  fill(d, x1, y1, x2, y1 + 1, c);
  fill(d, x1, y2 - 1, x2, y2, c);
  fill(d, x1, y1, x1 + 1, y2, c);
  fill(d, x2 - 1, y1, x2, y2, c);
}

void image(irr::video::IVideoDriver* d, irr::video::ITexture* t, int x1, int y1, int x2, int y2,
           SColor tint, const recti* clip) {
  if (!d || !t || x2 <= x1 || y2 <= y1) return;
  const auto size = t->getOriginalSize();
  const int width = static_cast<int>(size.Width), height = static_cast<int>(size.Height);
  const recti source(0, 0, width, height);
  // A picture drawn at its own size goes through the engine's unscaled form: the same pixels,
  // with one colour for the whole picture where the scaled form gives each corner its own. A
  // faded picture given its colour per corner is a state of its own to a software GL (Mesa's
  // llvmpipe), compiled anew at its first use, while faded text already brings the other.
  if (x2 - x1 == width && y2 - y1 == height) {
    d->draw2DImage(t, irr::core::position2di(x1, y1), source, clip, tint, true);
    return;
  }
  SColor colors[4] = {tint, tint, tint, tint};
  d->draw2DImage(t, recti(x1, y1, x2, y2), source, clip, colors, true);
}

void text(GraphicsContext& ctx, int font, const char* s, int x1, int y1, int x2, int y2, SColor c,
          bool hcenter, bool vcenter, const recti* clip, int n) {
  if (!s) return;
  irr::gui::IGUIFont* f = toolkitFont(&ctx, font);
  if (!f) return;
  size_t len = n < 0 ? std::strlen(s) : static_cast<size_t>(n);
  widenText(s, len, ctx.textBuffer, sizeof ctx.textBuffer / sizeof ctx.textBuffer[0]);
  f->draw(irr::core::stringw(ctx.textBuffer), recti(x1, y1, x2, y2), c, hcenter, vcenter, clip);
}

}  // namespace topo::draw
