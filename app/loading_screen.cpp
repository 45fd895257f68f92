/*
 * Draws one complete frame with a text box while a diagram loads, taking the dots of the text from
 * the caller's running index.
 */
#include "app/loading_screen.h"

#include <irrlicht.h>

#include "model/graphics_context.h"

namespace topo {

namespace {
constexpr uint32_t kBackground = 0xFFC0C0FF;
}

const char* loadingText(int32_t index) {
  static const char* kTexts[3] = {"Please wait while we load the Diagrams.",
                                  "Please wait while we load the Diagrams..",
                                  "Please wait while we load the Diagrams..."};
  // Negative indexes count as 0, because a negative remainder would fall outside the array. 0 to
  // 49 give one dot, 50 to 99 two, 100 to 149 three, and 150 starts again with one.
  if (index < 0) index = 0;
  return kTexts[(index / 50) % 3];
}

void drawLoadingScreen(GraphicsContext& g, int32_t index) {
  if (!g.driver || !g.device) return;
  using namespace irr;
  g.driver->beginScene(true, true, video::SColor(kBackground));
  uint32_t t = g.device->getTimer()->getRealTime();
  g.frameDelta = t - g.lastFrameTime;
  g.lastFrameTime = t;
  core::recti box(10, 10, 400, 30);
  g.driver->draw2DRectangle(box, video::SColor(255, 200, 220, 255), video::SColor(255, 200, 220, 255),
                            video::SColor(255, 140, 180, 240), video::SColor(255, 140, 180, 240));
  g.driver->draw2DRectangleOutline(box, video::SColor(255, 128, 128, 128));
  // This font is not among the first-frame resources; without it the box is drawn empty.
  if (gui::IGUIFont* font = g.fonts[FONT_COURIER]) {
    core::stringw text(loadingText(index));
    font->draw(text, core::recti(16, 12, 400, 30), video::SColor(255, 0, 0, 0));
  }
  g.driver->endScene();
}

}  // namespace topo
