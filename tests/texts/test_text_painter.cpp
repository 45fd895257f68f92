// The glyph painter, pixel by pixel: a small font of solid and half-covered glyphs shows where
// each line and glyph lands, how wide and high the used window is, and how ink is blended.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>

#include "texts/text_painter.h"

namespace topo::testing {
namespace {

// ' ' empty (4 x 10), '!' solid (4 x 10), '"' half covered (12 x 10): scaled by 2 to 20 rows,
// '!' is int(2 * 4 + 1) = 9 columns wide.
GraphFont smallFont() {
  // One strip of 20 x 10 coverage bytes, stored row by row. Boxes are indexed from the space
  // character, so '!' is box 1, and their right and bottom edges are exclusive: '!' covers columns
  // 4 to 7.
  GraphFont f;
  f.width = 20;
  f.height = 10;
  f.alpha.assign(200, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 4; x < 8; ++x) f.alpha[static_cast<size_t>(y) * 20 + x] = 255;
    for (int x = 8; x < 20; ++x) f.alpha[static_cast<size_t>(y) * 20 + x] = 128;
  }
  f.boxes = {{0, 0, 4, 10}, {4, 0, 8, 10}, {8, 0, 20, 10}};
  f.glyphHeight = 10;
  return f;
}

// The picture is stored row by row, TextTextureSize pixels to a row, with no range check on x or
// y.
uint32_t at(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * TextTextureSize + x]; }

// Alignment is 0 left, 1 centre, 2 right. The three channels of each colour differ, so a swapped
// channel would show in the pixel checks.
TextElement box(const char* text, uint8_t alignment = 0) {
  TextElement t;
  t.text = std::string(text);
  t.alignment = alignment;
  t.background[0] = 10, t.background[1] = 20, t.background[2] = 30;
  t.textColour[0] = 250, t.textColour[1] = 0, t.textColour[2] = 5;
  return t;
}

// Pixels are packed as alpha, red, green, blue: 10, 20, 30 are 0A, 14, 1E, and the ink 250, 0, 5
// is FA, 00, 05.
constexpr uint32_t kBackground = 0xFF0A141E;
constexpr uint32_t kInk = 0xFFFA0005;

TEST(TextPainter, SolidGlyphFillsItsBoxAtEachAlignment) {
  const GraphFont font = smallFont();
  const struct {
    uint8_t alignment;
    int start;
  } cases[] = {{0, 8}, {1, 256 - (9 + 8) / 2}, {2, 504 - 9}};
  // The text keeps 8 pixels from the picture's edges. A 9 column glyph starts at 8 on the left, at
  // 256 - 17 / 2 = 248 when centred, and at 504 - 9 = 495 on the right.
  for (const auto& c : cases) {
    std::vector<uint32_t> pixels;
    const PaintedArea a = paintTextBox(box("!", c.alignment), font, pixels);
    ASSERT_EQ(pixels.size(), 512u * 512u);
    EXPECT_EQ(a.width, 64) << "a narrow text still uses 64 columns";
    EXPECT_EQ(a.height, 22);
    EXPECT_EQ(at(pixels, c.start, 0), kInk) << int(c.alignment);
    EXPECT_EQ(at(pixels, c.start + 8, 19), kInk) << int(c.alignment);
    EXPECT_EQ(at(pixels, c.start - 1, 5), kBackground) << int(c.alignment);
    EXPECT_EQ(at(pixels, c.start + 9, 5), kBackground) << int(c.alignment);
    EXPECT_EQ(at(pixels, c.start + 4, 20), kBackground) << "20 rows only";
  }
  // Right alignment puts the last painted column at 503: the glyph ends at pixel 504.
  std::vector<uint32_t> pixels;
  paintTextBox(box("!", 2), font, pixels);
  EXPECT_EQ(at(pixels, 503, 10), kInk);
  EXPECT_EQ(at(pixels, 504, 10), kBackground);
}

// Lines step by 14 rows but glyphs are 20 rows high, so neighbouring lines overlap by 6 rows. The
// blank line leaves rows 20 to 27 free here.
TEST(TextPainter, LinesStepBy14RowsAndEmptyLinesCount) {
  const GraphFont font = smallFont();
  std::vector<uint32_t> pixels;
  const PaintedArea a = paintTextBox(box("!\n\n!"), font, pixels);
  EXPECT_EQ(a.height, 50) << "three lines: 14 * 2 + 22";
  EXPECT_EQ(at(pixels, 10, 19), kInk);
  EXPECT_EQ(at(pixels, 10, 27), kBackground) << "the blank second line paints nothing";
  EXPECT_EQ(at(pixels, 10, 28), kInk) << "the third line starts at row 28";
  EXPECT_EQ(at(pixels, 10, 47), kInk);
  EXPECT_EQ(at(pixels, 10, 48), kBackground);
  // CR ends a line too, and CR LF makes two breaks.
  EXPECT_EQ(paintedLines("a\rb").size(), 2u);
  EXPECT_EQ(paintedLines("a\r\nb").size(), 3u);
  EXPECT_EQ(paintedLines("").size(), 1u);
}

TEST(TextPainter, HalfCoverageBlendsAndColoursAreClamped) {
  const GraphFont font = smallFont();
  TextElement t = box("\"");
  t.background[0] = 0, t.background[1] = 0, t.background[2] = 300;   // 300 is drawn as 255
  t.textColour[0] = 255, t.textColour[1] = -7, t.textColour[2] = 255;  // -7 as 0
  std::vector<uint32_t> pixels;
  paintTextBox(t, font, pixels);
  // Far from the glyph, so this is the plain background with its blue clamped from 300 to 255.
  EXPECT_EQ(at(pixels, 300, 300), 0xFF0000FFu);
  // Coverage 128: red 255 * 128 / 255, green 0, blue stays 255.
  EXPECT_EQ(at(pixels, 12, 10), 0xFF8000FFu);
  EXPECT_EQ(paintedLineWidth(font, "\""), 25) << "int(2 * 12 + 1)";
}

TEST(TextPainter, LongLinesAreCutAndTheWindowStaysInThePicture) {
  const GraphFont font = smallFont();
  const std::string line(600, '!');
  const std::vector<std::string> lines = paintedLines(line + "\n!");
  ASSERT_EQ(lines.size(), 2u);
  // The rest of an overlong line is thrown away, not wrapped: the entry after it is the text
  // behind the line feed.
  EXPECT_EQ(lines[0].size(), 511u);
  EXPECT_EQ(lines[1], "!");
  std::vector<uint32_t> pixels;
  const PaintedArea a = paintTextBox(box(line.c_str()), font, pixels);
  // 511 glyphs of 9 columns would need 4599 columns, so the width is capped at the picture's 512.
  EXPECT_EQ(a.width, 512);
  EXPECT_EQ(at(pixels, 511, 0), kInk) << "painted up to the picture's edge, not beyond";
  // Forty lines: the height is capped, and lines below the picture are not painted.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "!\n";
  EXPECT_EQ(paintTextBox(box(many.c_str()), font, pixels).height, 512);
  EXPECT_EQ(at(pixels, 10, 511), kInk) << "line 36 starts at row 504";
}

TEST(TextPainter, NoTextOrNoFontPaintsTheBackgroundOnly) {
  TextElement t = box("!");
  // Here the text is absent, not empty; the used window is still the smallest one, 64 x 22.
  t.text.reset();
  std::vector<uint32_t> pixels;
  const PaintedArea a = paintTextBox(t, smallFont(), pixels);
  EXPECT_EQ(a.width, 64);
  EXPECT_EQ(a.height, 22);
  EXPECT_EQ(at(pixels, 10, 10), kBackground);
  paintTextBox(box("!!!"), GraphFont{}, pixels);
  EXPECT_EQ(at(pixels, 10, 10), kBackground);
  // Characters without a glyph take no room.
  EXPECT_EQ(paintedLineWidth(smallFont(), "\x01!\xFF"), 9);
}

TEST(TextPainter, TheShippedFontPaintsInkInsideTheLine) {
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
  ASSERT_NE(device, nullptr);
  GraphFont font;
  ASSERT_TRUE(loadGraphFont(device->getVideoDriver(), TOPO_DATA_DIR, font));
  // The font is used after the device is gone, so loadGraphFont may leave nothing in it that
  // belongs to the driver.
  device->drop();
  TextElement t = box("Hi");
  // Black on white makes any pixel that is not pure white a painted one, with its grey level
  // showing the coverage.
  t.background[0] = t.background[1] = t.background[2] = 255;
  t.textColour[0] = t.textColour[1] = t.textColour[2] = 0;
  std::vector<uint32_t> pixels;
  paintTextBox(t, font, pixels);
  const int width = paintedLineWidth(font, "Hi");
  EXPECT_GT(width, 10);
  int inked = 0, outside = 0, grey = 0;
  // The scanned corner is larger than the line, taking in the 8 columns of margin and the rows
  // from 20 down, so stray ink there is counted as outside.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      const uint32_t p = at(pixels, x, y);
      if (p == 0xFFFFFFFFu) continue;
      const bool inLine = x >= 8 && x < 8 + width && y < 20;
      (inLine ? inked : outside)++;
      // Ink and background are both grey, so the blue channel alone tells a blended pixel from a
      // solid one.
      if ((p & 0xFF) != 0 && (p & 0xFF) != 0xFF) ++grey;
    }
  EXPECT_GT(inked, 40);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(grey, 0) << "edges are anti-aliased";
}

}  // namespace
}  // namespace topo::testing
