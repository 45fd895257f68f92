#pragma once
#include <irrlicht.h>

#include <cstdint>

// Small wrappers over the engine's immediate 2D calls, used by every part of the toolkit that
// draws. Rectangles are (x1, y1)-(x2, y2) in screen pixels, x2 and y2 exclusive.
namespace topo {

struct GraphicsContext;

namespace draw {

using irr::video::SColor;

// An RGB colour (0xRRGGBB) with an alpha of 0 to 255.
inline SColor rgb(uint32_t rgb, uint32_t alpha = 255) {
  return SColor(alpha > 255 ? 255 : alpha, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
inline SColor withAlpha(SColor c, float factor) {
  c.setAlpha(static_cast<uint32_t>(c.getAlpha() * factor));
  return c;
}

void fill(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor c);
void gradientH(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor left, SColor right);
void gradientV(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor top, SColor bottom);
void line(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor c);
void outline(irr::video::IVideoDriver* d, int x1, int y1, int x2, int y2, SColor c);
// The picture stretched into the rectangle, its colours multiplied by tint (alpha included).
void image(irr::video::IVideoDriver* d, irr::video::ITexture* t, int x1, int y1, int x2, int y2,
           SColor tint = SColor(255, 255, 255, 255), const irr::core::recti* clip = nullptr);
// Text of n characters (n < 0: up to the zero) with font index `font` of the context.
void text(GraphicsContext& ctx, int font, const char* s, int x1, int y1, int x2, int y2, SColor c,
          bool hcenter = false, bool vcenter = false, const irr::core::recti* clip = nullptr,
          int n = -1);

}  // namespace draw
}  // namespace topo
