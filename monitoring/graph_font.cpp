/*
 * Turns a character picture and its box table into a software font and draws text with it into
 * pixel arrays in memory. Loading parses the table, copies the picture's alpha values and checks
 * the boxes against the picture's size. drawText relies on that check when it indexes the coverage
 * bytes, and hands its target pixels to Picture32::blend. textWidth adds up the same advances
 * without drawing, so a text can be measured before it is placed.
 */
#include "monitoring/graph_font.h"

#include <irrlicht.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace topo {

// The first box belongs to code 32, so 'A' (65) is box 33.
const GlyphRect* GraphFont::glyph(unsigned char c) const {
  if (c < 32 || static_cast<size_t>(c - 32) >= boxes.size()) return nullptr;
  return &boxes[c - 32];
}

// On failure `boxes` may hold what was read so far, so loadGraphFont parses into a font of its
// own.
bool parseGlyphTable(const std::string& text, std::vector<GlyphRect>& boxes) {
  boxes.clear();
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  auto expect = [&](char c) {
    skip();
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
  };
  // At most six digits keep std::stoi in range; a seventh stays unread and fails the next expect.
  // A sign or a fraction fails too, so coordinates are never negative.
  auto number = [&](int& out) {
    skip();
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 6) ++i;
    if (i == start) return false;
    out = std::stoi(text.substr(start, i - start));
    return true;
  };
  if (!expect('[')) return false;
  skip();
  if (i < text.size() && text[i] == ']') return false;  // a table without boxes is no font
  for (;;) {
    GlyphRect b;
    if (!expect('[') || !number(b.x0) || !expect(',') || !number(b.y0) || !expect(',') || !number(b.x1) ||
        !expect(',') || !number(b.y1) || !expect(']'))
      return false;
    // An empty or reversed box could give a glyph height of zero or less, by which the text scale
    // is divided.
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return false;
    boxes.push_back(b);
    skip();
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    if (!expect(']')) return false;
    skip();
    return i == text.size();
  }
}

bool loadGraphFont(irr::video::IVideoDriver* driver, const std::string& installPath, GraphFont& font) {
  font = GraphFont{};
  if (!driver) return false;
  std::ifstream in(installPath + "/fonts/fontgraph.json", std::ios::binary);
  if (!in) return false;
  std::stringstream table;
  table << in.rdbuf();
  GraphFont f;
  if (!parseGlyphTable(table.str(), f.boxes)) return false;
  irr::video::IImage* image = driver->createImageFromFile((installPath + "/fonts/fontgraph.png").c_str());
  if (!image) return false;
  f.width = static_cast<int>(image->getDimension().Width);
  f.height = static_cast<int>(image->getDimension().Height);
  f.alpha.resize(static_cast<size_t>(f.width) * f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) f.alpha[static_cast<size_t>(y) * f.width + x] = image->getPixel(x, y).getAlpha();
  // Dropped before the box check, whose early return would otherwise leak the image.
  image->drop();
  for (const GlyphRect& b : f.boxes)
    if (b.x1 > f.width || b.y1 > f.height) return false;
  f.glyphHeight = f.boxes[0].y1 - f.boxes[0].y0;
  font = std::move(f);
  return true;
}

void Picture32::blend(int x, int y, uint32_t colour, int coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
  if (coverage >= 255) {
    pixels[static_cast<size_t>(y) * width + x] = colour | 0xFF000000u;
    return;
  }
  uint32_t& p = pixels[static_cast<size_t>(y) * width + x];
  uint32_t out = 0xFF000000u;
  // Each colour byte is mixed on its own, and the 127 rounds to nearest: 0 over 255 at coverage
  // 128 gives (255 * 127 + 127) / 255 = 127. The result stays opaque.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = (p >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
    out |= static_cast<uint32_t>((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  }
  p = out;
}

float textWidth(const GraphFont& font, const std::string& text, float pixelHeight) {
  if (font.empty() || font.glyphHeight <= 0) return 0.0f;
  const float scale = pixelHeight / static_cast<float>(font.glyphHeight);
  float w = 0.0f;
  for (unsigned char c : text)
    if (const GlyphRect* g = font.glyph(c)) w += static_cast<float>(g->x1 - g->x0) * scale;
  return w;
}

float drawText(Picture32& picture, const GraphFont& font, const std::string& text, float x, float y,
               float pixelHeight, uint32_t colour) {
  if (font.empty() || font.glyphHeight <= 0 || pixelHeight <= 0.0f) return 0.0f;
  const float scale = pixelHeight / static_cast<float>(font.glyphHeight);
  const float start = x;
  for (unsigned char c : text) {
    const GlyphRect* g = font.glyph(c);
    if (!g) continue;
    const float w = static_cast<float>(g->x1 - g->x0) * scale;
    // Each target pixel takes the mean coverage of the font pixels it covers.
    const int tx0 = static_cast<int>(std::floor(x)), tx1 = static_cast<int>(std::ceil(x + w));
    const int ty0 = static_cast<int>(std::floor(y)), ty1 = static_cast<int>(std::ceil(y + pixelHeight));
    for (int ty = ty0; ty < ty1; ++ty) {
      // The target row's edges in font rows: at scale 0.5 and y = 0, row 3 covers font rows 6 to
      // 8.
      const float sy0 = (static_cast<float>(ty) - y) / scale, sy1 = (static_cast<float>(ty + 1) - y) / scale;
      for (int tx = tx0; tx < tx1; ++tx) {
        const float sx0 = (static_cast<float>(tx) - x) / scale, sx1 = (static_cast<float>(tx + 1) - x) / scale;
        float sum = 0.0f, area = 0.0f;
        for (int sy = static_cast<int>(std::floor(sy0)); sy < static_cast<int>(std::ceil(sy1)); ++sy) {
          const float hy = std::fmin(sy1, sy + 1.0f) - std::fmax(sy0, static_cast<float>(sy));
          if (hy <= 0.0f) continue;
          for (int sx = static_cast<int>(std::floor(sx0)); sx < static_cast<int>(std::ceil(sx1)); ++sx) {
            const float hx = std::fmin(sx1, sx + 1.0f) - std::fmax(sx0, static_cast<float>(sx));
            if (hx <= 0.0f) continue;
            // Font pixels outside the glyph's box count as area but add no ink, so an edge pixel
            // half outside gets half the coverage and a neighbouring glyph never shows.
            area += hx * hy;
            const int fx = g->x0 + sx, fy = g->y0 + sy;
            if (sx < 0 || sy < 0 || fx >= g->x1 || fy >= g->y1) continue;
            sum += hx * hy * font.alpha[static_cast<size_t>(fy) * font.width + fx];
          }
        }
        if (area > 0.0f) picture.blend(tx, ty, colour, static_cast<int>(sum / area + 0.5f));
      }
    }
    // The pen moves by the unrounded width, so rounding errors do not add up along the text.
    x += w;
  }
  return x - start;
}

}  // namespace topo
