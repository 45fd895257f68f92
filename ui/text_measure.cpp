/*
 * Picks fonts and measures or shortens text, working without a font by assuming fixed sizes. Byte
 * text is widened into a stack buffer before the engine measures it. Shortening relies on that
 * same measurement, so both agree on what fits.
 */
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
  // Through unsigned char, byte 0xE9 becomes 233 rather than a negative value.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[n] = 0;
}

int textWidth(irr::gui::IGUIFont* font, const char* text, size_t n) {
  if (!font) return static_cast<int>(8 * n);
  if (n == 0) return 0;
  wchar_t buffer[1024];
  // With a font, only the first 1023 characters are measured.
  widenText(text, n, buffer, 1024);
  return static_cast<int>(font->getDimension(buffer).Width);
}

std::string fitText(irr::gui::IGUIFont* font, const char* text, int maxWidth) {
  if (!text) return std::string();
  const size_t len = std::strlen(text);
  if (textWidth(font, text, len) <= maxWidth) return text;
  // Grow the start until the next character would not fit with the dots; names are short, so
  // this measures a few short strings.
  std::string best;
  std::string candidate;
  // With no font, "AB CD" (40 pixels) in 39 gives "AB..": "AB C.." would need 48. At n = 3 the
  // trailing space is dropped, which repeats "AB..".
  for (size_t n = 0; n < len; ++n) {
    size_t keep = n;
    while (keep > 0 && text[keep - 1] == ' ') --keep;
    candidate.assign(text, keep);
    candidate += "..";
    if (textWidth(font, candidate.c_str(), candidate.size()) > maxWidth) break;
    best = candidate;
  }
  return best;
}

int lineHeight(irr::gui::IGUIFont* font) {
  if (!font) return 14;
  int h = static_cast<int>(font->getDimension(L"A").Height);
  return h > 0 ? h : 14;
}

}  // namespace topo
