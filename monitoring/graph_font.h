#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace irr::video {
class IVideoDriver;
}

// The graph font as the chart drawing needs it: the ink coverage (alpha) of "/fonts/fontgraph.png"
// and the glyph boxes of the table beside it ("/fonts/fontgraph.json", one [x0, y0, x1, y1] box
// per character from code 32). Charts are drawn in software into their own picture, so the font
// is kept as plain bytes rather than as a texture.
namespace topo {

struct GlyphRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 excluded
};

struct GraphFont {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;    // width * height coverage values
  std::vector<GlyphRect> boxes;  // code 32 first
  int glyphHeight = 0;           // the height of the boxes (all rows are equally high)

  bool empty() const { return boxes.empty() || alpha.empty(); }
  // The box of a character; null for codes the table does not hold.
  const GlyphRect* glyph(unsigned char c) const;
};

// Reads the box table: a JSON array of four-number arrays. False for anything else.
bool parseGlyphTable(const std::string& text, std::vector<GlyphRect>& boxes);

// Loads the picture and the table from the installation folder; false (and the font left empty)
// when either is missing or does not agree with the other.
bool loadGraphFont(irr::video::IVideoDriver* driver, const std::string& installPath, GraphFont& font);

// The width in pixels of `text` drawn `pixelHeight` rows high (glyphs are scaled evenly).
float textWidth(const GraphFont& font, const std::string& text, float pixelHeight);

// A picture of 32-bit ARGB pixels, row by row from the top.
struct Picture32 {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  Picture32() = default;
  Picture32(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Blends `colour` over the pixel with `coverage` (0-255); pixels outside are left alone.
  void blend(int x, int y, uint32_t colour, int coverage);
  void set(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = colour;
  }
};

// Draws `text` with its top-left corner at (x, y), `pixelHeight` rows high, each glyph scaled
// from the font's rows by area averaging. Returns the width drawn.
float drawText(Picture32& picture, const GraphFont& font, const std::string& text, float x, float y,
               float pixelHeight, uint32_t colour);

}  // namespace topo
