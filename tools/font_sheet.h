#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/glyphs.h"

// Sheets of glyph boxes for the character codes 32 to 255, in rows of equal height.
//
// Two kinds are made from one layout:
// - engine bitmap fonts: the engine's font loader finds each box by marker pixels (the colour
//   of pixel (0,0) at a box's top-left corner, the colour of pixel (1,0) just past its lower
//   right corner, pixel (2,0) the background) and gives box n to character 32 + n;
// - glyph atlases (graph font, WebGL font): white ink whose alpha is the coverage, no markers,
//   and a table of the boxes written beside the picture.
namespace topo::tools {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;
constexpr int kGlyphCount = kLastCode - kFirstCode + 1;  // 224

struct GlyphBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 are one past the last column and row
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

enum class BoxWidth {
  Advance,     // the pen advance, widened where the ink reaches past it (text reads naturally)
  InkPadded,   // the ink's width plus padding on both sides (each glyph fills its box)
};

// A box whose place is fixed from outside (the WebGL page's glyph table names two of them).
// The boxes before it in its row are spread out so that it lands exactly there; the layout
// fails when its width or row cannot match.
struct Anchor {
  int code = 0;
  GlyphBox box;
};

struct SheetStyle {
  std::string fontPath;
  int pixelSize = 12;
  int rowHeight = 15;     // height of every box
  int rowStride = 16;     // distance from one row's top to the next
  int imageWidth = 256;
  int imageHeight = 0;    // 0: the smallest power of two that holds every row
  int firstX = 0;         // x of the first box of every row
  int gap = 1;            // empty columns between boxes
  BoxWidth boxWidth = BoxWidth::Advance;
  int padding = 0;        // columns added on each side with BoxWidth::InkPadded
  int blankWidth = 0;     // width of the space and of codes with no character (0: the advance)
  int baselineShift = 0;  // moves the ink down within the box (negative: up)
  Rendering rendering = Rendering::Smooth;
  std::vector<Anchor> anchors;
};

struct FontSheet {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;      // 0xAARRGGBB, white ink with coverage as alpha on transparency
  std::vector<GlyphBox> boxes;     // kGlyphCount boxes, code 32 first
};

// Lays out and draws the sheet. Throws std::runtime_error when the glyphs do not fit.
FontSheet buildFontSheet(const SheetStyle& style);

// Marker colours of the engine's bitmap-font format.
constexpr uint32_t kMarkerTopLeft = 0xFFFF0000;
constexpr uint32_t kMarkerLowerRight = 0xFFFFFF00;

// Turns an atlas into an engine bitmap font: writes the marker pixels and, for a picture
// without alpha (a BMP), turns ink into opaque white on an opaque black background. The first
// box must start at (0,0), as the loader reads the marker colours from row 0.
void addEngineMarkers(FontSheet& sheet, bool opaque);

// The box table as JSON text: an array of [x0, y0, x1, y1], code 32 first.
std::string boxTableJson(const std::vector<GlyphBox>& boxes);
// Reads such a table back; returns false on anything else.
bool parseBoxTableJson(const std::string& text, std::vector<GlyphBox>& boxes);

}  // namespace topo::tools
