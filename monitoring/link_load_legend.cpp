/*
 * Paints the colour key for load-coloured links and works out the box it fills. The drawing goes
 * down that box in fixed pixel steps: panel, title, gradient bar, marks, then the swatch for an
 * unknown load. Its scale colours come from link_load.h, so they are not repeated here. Nothing is
 * kept between calls; the link list, the thicken switch and the fonts are read each time.
 */
#include "monitoring/link_load_legend.h"

#include "model/graphics_context.h"
#include "monitoring/link_load.h"
#include "monitoring/monitoring_state.h"

namespace topo {

namespace {

constexpr int kWidth = 180, kHeight = 74, kMargin = 10;

irr::video::SColor colourAt(double percent) { return irr::video::SColor(linkLoadColourForPercent(percent)); }

}  // namespace

// The sizes become int before the subtraction, so a screen smaller than the box gives negative
// corners, not wrapped unsigned ones. 800 x 600 gives (610, 516) to (790, 590).
irr::core::recti linkLoadLegendBox(irr::u32 screenWidth, irr::u32 screenHeight) {
  const int right = static_cast<int>(screenWidth) - kMargin;
  const int bottom = static_cast<int>(screenHeight) - kMargin;
  return irr::core::recti(right - kWidth, bottom - kHeight, right, bottom);
}

void drawLinkLoadLegend(GraphicsContext& g, const MonitoringState& state) {
  if (state.linkLoads.links.empty() || !g.driver) return;
  irr::video::IVideoDriver* driver = g.driver;
  const irr::core::dimension2du screen = driver->getScreenSize();
  const irr::core::recti box = linkLoadLegendBox(screen.Width, screen.Height);
  const irr::video::SColor panel(210, 245, 245, 245), edge(255, 128, 128, 128), ink(255, 0, 0, 0);
  driver->draw2DRectangle(panel, box);
  driver->draw2DRectangleOutline(box, edge);
  irr::gui::IGUIFont* font = g.fonts[FONT_SEGOE] ? g.fonts[FONT_SEGOE] : g.fonts[FONT_COURIER];
  const int x0 = box.UpperLeftCorner.X + 10, x1 = box.LowerRightCorner.X - 10;
  const int top = box.UpperLeftCorner.Y;
  if (font)
    font->draw(state.linkLoads.thicken ? L"Link load (thickened)" : L"Link load",
               irr::core::recti(x0, top + 3, x1, top + 20), ink);
  // The scale in two gradients, green to yellow and yellow to red, with the three marks below.
  const int barTop = top + 22, barBottom = top + 36, mid = (x0 + x1) / 2;
  // Corner colours go upper left, upper right, lower left, lower right, so equal top and bottom
  // colours blend from left to right only. One blend straight from 0 to 100 would miss the yellow
  // in the middle.
  driver->draw2DRectangle(irr::core::recti(x0, barTop, mid, barBottom), colourAt(0), colourAt(50), colourAt(0),
                          colourAt(50));
  driver->draw2DRectangle(irr::core::recti(mid, barTop, x1, barBottom), colourAt(50), colourAt(100), colourAt(50),
                          colourAt(100));
  driver->draw2DRectangleOutline(irr::core::recti(x0, barTop, x1, barBottom), edge);
  if (font) {
    font->draw(L"0%", irr::core::recti(x0, barBottom + 1, x0 + 40, barBottom + 16), ink);
    font->draw(L"50%", irr::core::recti(mid - 20, barBottom + 1, mid + 20, barBottom + 16), ink, true);
    font->draw(L"100%", irr::core::recti(x1 - 40, barBottom + 1, x1, barBottom + 16), ink, true);
  }
  // Unknown: a grey swatch in the last line.
  const int swatchTop = box.LowerRightCorner.Y - 17;
  const irr::core::recti swatch(x0, swatchTop + 2, x0 + 24, swatchTop + 12);
  driver->draw2DRectangle(irr::video::SColor(kLinkLoadUnknownColour), swatch);
  driver->draw2DRectangleOutline(swatch, edge);
  if (font) font->draw(L"unknown", irr::core::recti(x0 + 30, swatchTop - 1, x1, swatchTop + 15), ink);
}

}  // namespace topo
