/*
 * Paints a text record into a square pixel array and reports how much of it the text takes up.
 * paintTextBox fills the background, splits the text into lines and measures them, then draws each
 * glyph from the font's alpha picture, blending the ink over what is already there. Measuring and
 * drawing share lineScale and glyphColumns, so a line's start follows from the same widths its
 * glyphs then take up.
 */
#include "texts/text_painter.h"

#include <algorithm>
#include <cmath>

namespace topo {

namespace {

const GlyphRect* glyphOf(const GraphFont& font, unsigned char c) {
  // Boxes start at character 32, so 'A' (65) uses entry 33.
  if (c < 32 || static_cast<size_t>(c - 32) >= font.boxes.size()) return nullptr;
  const GlyphRect& g = font.boxes[c - 32];
  // A box outside the picture would be read outside its pixels.
  if (g.x0 < 0 || g.y0 < 0 || g.x1 > font.width || g.y1 > font.height || g.x1 <= g.x0 || g.y1 <= g.y0) return nullptr;
  return &g;
}

// The scale of a line: its first glyph scaled to 20 rows.
float lineScale(const GraphFont& font, const std::string& line) {
  // A first glyph of 25 rows gives 20 / 25 = 0.8 for the whole line. If the first character has no
  // glyph, the font's general height is used.
  const GlyphRect* first = line.empty() ? nullptr : glyphOf(font, static_cast<unsigned char>(line[0]));
  const int rows = first ? first->y1 - first->y0 : font.glyphHeight;
  return rows > 0 ? static_cast<float>(TextGlyphRows) / static_cast<float>(rows) : 1.0f;
}

// One column is added before rounding down: 10 columns at 0.8 give 9.
int glyphColumns(const GlyphRect& g, float s) { return static_cast<int>(s * static_cast<float>(g.x1 - g.x0) + 1.0f); }

uint32_t clampedChannel(int32_t v) { return static_cast<uint32_t>(std::clamp<int32_t>(v, 0, 255)); }

uint32_t opaque(const int32_t rgb[3]) {
  return 0xFF000000u | clampedChannel(rgb[0]) << 16 | clampedChannel(rgb[1]) << 8 | clampedChannel(rgb[2]);
}

// The font's alpha at a point between pixels, from its four neighbours; the neighbours are kept
// inside the glyph's box, so a scaled glyph never shows the edge of the one beside it.
float coverageAt(const GraphFont& font, const GlyphRect& g, float fx, float fy) {
  const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
  const float wx = fx - static_cast<float>(x), wy = fy - static_cast<float>(y);
  auto at = [&](int px, int py) {
    px = std::clamp(px, g.x0, g.x1 - 1);
    py = std::clamp(py, g.y0, g.y1 - 1);
    return static_cast<float>(font.alpha[static_cast<size_t>(py) * font.width + px]);
  };
  // At fx 3.25, neighbours of 100 and 200 give 125 for the row.
  const float top = at(x, y) * (1 - wx) + at(x + 1, y) * wx;
  const float bottom = at(x, y + 1) * (1 - wx) + at(x + 1, y + 1) * wx;
  return top * (1 - wy) + bottom * wy;
}

uint32_t blend(uint32_t old, uint32_t ink, int e) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t o = (old >> shift) & 0xFF, c = (ink >> shift) & 0xFF;
    // An e of 0 keeps the old channel and 255 gives the ink exactly; 200 under ink 0 at e 51 gives
    // 160.
    out |= ((o * static_cast<uint32_t>(255 - e) + c * static_cast<uint32_t>(e)) / 255) << shift;
  }
  return out;
}

}  // namespace

std::vector<std::string> paintedLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      lines.emplace_back();
    } else if (lines.back().size() < TextLineChars) {
      lines.back().push_back(c);
    }
  }
  return lines;
}

int paintedLineWidth(const GraphFont& font, const std::string& line) {
  const float s = lineScale(font, line);
  int width = 0;
  for (char c : line)
    if (const GlyphRect* g = glyphOf(font, static_cast<unsigned char>(c))) width += glyphColumns(*g, s);
  return width;
}

PaintedArea paintedArea(const GraphFont& font, const std::vector<std::string>& lines) {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, paintedLineWidth(font, line));
  PaintedArea a;
  // Text 30 wide gives 46 and is raised to 64, 100 gives 116, and 510 is held to the texture's
  // size.
  a.width = std::clamp(widest + 16, 64, TextTextureSize);
  const int count = std::max<int>(1, static_cast<int>(lines.size()));
  // Counted in 64 bits: a text of millions of lines must not wrap around.
  const int64_t rows = static_cast<int64_t>(TextLineStep) * (count - 1) + 22;
  a.height = static_cast<int>(std::min<int64_t>(rows, TextTextureSize));
  return a;
}

int lineStart(int alignment, int width) {
  switch (alignment) {
    case 1: return 256 - (width + 8) / 2;
    case 2: return 504 - width;
    default: return 8;
  }
}

PaintedArea paintTextBox(const TextElement& t, const GraphFont& font, std::vector<uint32_t>& pixels) {
  const int size = TextTextureSize;
  pixels.assign(static_cast<size_t>(size) * size, opaque(t.background));
  const std::vector<std::string> lines = t.text ? paintedLines(*t.text) : std::vector<std::string>(1);
  const PaintedArea area = paintedArea(font, lines);
  // Without a font the background and the area are still filled in, so the box keeps its colour
  // and shape.
  if (font.empty() || font.width <= 0 || font.height <= 0) return area;
  const uint32_t ink = opaque(t.textColour);
  for (size_t k = 0; k < lines.size(); ++k) {
    const int top = TextLineStep * static_cast<int>(k);
    if (top >= size) break;  // the lines below the picture are not seen
    const std::string& line = lines[k];
    const float s = lineScale(font, line);
    int x = lineStart(t.alignment, paintedLineWidth(font, line));
    for (char ch : line) {
      const GlyphRect* g = glyphOf(font, static_cast<unsigned char>(ch));
      if (!g) continue;
      const int columns = glyphColumns(*g, s);
      for (int j = 0; j < TextGlyphRows; ++j) {
        const int py = top + j;
        if (py < 0 || py >= size) continue;
        for (int i = 0; i < columns; ++i) {
          const int px = x + i;
          if (px < 0 || px >= size) continue;
          // Maps the output pixel back into the glyph: at s 0.8, column 4 reads 5 columns in.
          // Column 8, the last of 9, asks for column 10 of a glyph 10 wide, and coverageAt holds
          // it to the glyph's last column.
          const float e = coverageAt(font, *g, static_cast<float>(g->x0) + static_cast<float>(i) / s,
                                     static_cast<float>(g->y0) + static_cast<float>(j) / s);
          const int coverage = std::clamp(static_cast<int>(e), 0, 255);
          if (coverage == 0) continue;
          uint32_t& p = pixels[static_cast<size_t>(py) * size + px];
          p = blend(p, ink, coverage);
        }
      }
      x += columns;
    }
  }
  return area;
}

}  // namespace topo
