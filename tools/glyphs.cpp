/*
 * Wraps one FreeType face and turns characters into coverage bitmaps, handed out as data or
 * painted on a canvas. Measuring and drawing text go through the same render call, so widths agree
 * with what is drawn. A size has to be set before anything is measured or rendered, as opening the
 * face selects none. The byte table at the end answers 0 for bytes without a character, and
 * rendering takes that 0 as an empty glyph.
 */
#include "tools/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace topo::tools {

struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

FontFace::FontFace(const std::string& path) : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library)) throw std::runtime_error("FreeType could not start");
  // The destructor does not run when a constructor throws, so the library is released by hand
  // here.
  if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face)) {
    FT_Done_FreeType(impl_->library);
    throw std::runtime_error("cannot open font " + path);
  }
}

FontFace::~FontFace() {
  // The face goes first, because closing the library destroys the faces that still belong to it.
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->library);
}

void FontFace::setPixelSize(int pixels) {
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixels)))
    throw std::runtime_error("font cannot be set to that size");
}

// FreeType metrics count 64ths of a pixel, and adding 63 rounds up: 12.25 pixels is 784, and (784
// + 63) >> 6 gives 13.
int FontFace::ascender() const { return static_cast<int>((impl_->face->size->metrics.ascender + 63) >> 6); }
int FontFace::descender() const { return static_cast<int>((-impl_->face->size->metrics.descender + 63) >> 6); }

bool FontFace::hasGlyph(uint32_t codepoint) const {
  return codepoint != 0 && FT_Get_Char_Index(impl_->face, codepoint) != 0;
}

Glyph FontFace::render(uint32_t codepoint, Rendering rendering) const {
  Glyph g;
  if (codepoint == 0) return g;
  FT_UInt index = FT_Get_Char_Index(impl_->face, codepoint);
  if (index == 0) return g;
  FT_Int32 flags = rendering == Rendering::Mono ? (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)
                                                : (FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
  if (FT_Load_Glyph(impl_->face, index, flags)) return g;
  FT_GlyphSlot slot = impl_->face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // Adding 32 rounds to the nearest pixel: 7.5 pixels is 480, and 512 >> 6 gives 8.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    // Rows are pitch bytes apart, which can differ from the width.
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: x = 10 reads byte 1
      // shifted right by 5.
      uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                                      : row[x];
      g.coverage[static_cast<size_t>(y) * g.width + x] = v;
    }
  }
  return g;
}

int FontFace::textWidth(const std::u32string& text) const {
  int w = 0;
  for (char32_t c : text) w += render(c).advance;
  return w;
}

int FontFace::drawText(Canvas& canvas, const std::u32string& text, int x, int baseline,
                       const Paint& paint) const {
  for (char32_t c : text) {
    Glyph g = render(c);
    canvas.drawCoverage(g.coverage.data(), g.width, g.height, g.width, x + g.left, baseline - g.top, paint);
    x += g.advance;
  }
  return x;
}

void FontFace::drawCentred(Canvas& canvas, uint32_t codepoint, float cx, float cy, const Paint& paint) const {
  Glyph g = render(codepoint);
  int x = static_cast<int>(std::lround(cx - g.width / 2.0f));
  int y = static_cast<int>(std::lround(cy - g.height / 2.0f));
  canvas.drawCoverage(g.coverage.data(), g.width, g.height, g.width, x, y, paint);
}

uint32_t codepointOfByte(int byte) {
  static const uint16_t cp1252[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (byte < 32 || byte > 255 || byte == 127) return 0;
  if (byte >= 128 && byte < 160) return cp1252[byte - 128];
  return static_cast<uint32_t>(byte);
}

}  // namespace topo::tools
