#include "ui/text_measure.h"

#include <cstring>

#include "model/graphics_context.h"

namespace topo {

irr::gui::IGUIFont* toolkitFont(const GraphicsContext* ctx, int index) {
  if (!ctx) return nullptr;
  if (index >= 0 && index < FONT_COUNT && ctx->fonts[index]) return ctx->fonts[index];
  if (ctx->fonts[FONT_SMALL]) return ctx->fonts[FONT_SMALL];
  if (ctx->device && ctx->device->getGUIEnvironment())
    return ctx->device->getGUIEnvironment()->getBuiltInFont();
  return nullptr;
}

void widenText(const char* text, size_t n, wchar_t* out, size_t capacity) {
  if (capacity == 0) return;
  if (n > capacity - 1) n = capacity - 1;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[n] = 0;
}

int textWidth(irr::gui::IGUIFont* font, const char* text, size_t n) {
  if (!font) return static_cast<int>(8 * n);
  if (n == 0) return 0;
  wchar_t buffer[1024];
  widenText(text, n, buffer, 1024);
  return static_cast<int>(font->getDimension(buffer).Width);
}

int lineHeight(irr::gui::IGUIFont* font) {
  if (!font) return 14;
  int h = static_cast<int>(font->getDimension(L"A").Height);
  return h > 0 ? h : 14;
}

}  // namespace topo
