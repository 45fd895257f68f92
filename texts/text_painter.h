#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files/diagram_records.h"
#include "monitoring/graph_font.h"

// The text of a text box painted into its 512 x 512 picture with the program's own anti-aliased
// glyph rasteriser: glyphs of "/fonts/fontgraph.png" scaled to 20 rows, their ink coverage
// sampled bilinearly and blended over the background. Painted once per change of the box.
namespace topo {

constexpr int TextTextureSize = 512;
constexpr int TextLineStep = 14;     // pixels from one line to the next
constexpr int TextGlyphRows = 20;    // the painted height of a glyph
constexpr size_t TextLineChars = 511;  // a longer line is cut

// The part of the picture the text uses (Wp x Hp): the shapes show only this window.
struct PaintedArea {
  int width = 64;
  int height = 22;
};

// Lines at LF, a CR also ending one ("a\r\nb" is three lines); each cut to 511 characters.
std::vector<std::string> paintedLines(const std::string& text);
// The painted width of a line: the sum of int(s * glyph width + 1) over its characters, with
// s = 20 / the height of the line's first glyph. Characters without a glyph take no room.
int paintedLineWidth(const GraphFont& font, const std::string& line);
// The used window for these lines: the widest line + 16 (64 .. 512) by 14 (lines - 1) + 22
// (at most 512).
PaintedArea paintedArea(const GraphFont& font, const std::vector<std::string>& lines);
// The x where a line of this width starts: left 8, centre 256 - (width + 8) / 2, right 504 - width.
int lineStart(int alignment, int width);

// Fills `pixels` (512 x 512 ARGB, row by row) with the opaque background and paints the text.
// Colour channels outside 0 .. 255 (a damaged file) are clamped.
PaintedArea paintTextBox(const TextElement& t, const GraphFont& font, std::vector<uint32_t>& pixels);

}  // namespace topo
