// Laying out glyph sheets: the engine reads back exactly the boxes the layout made, anchors hold
// or fail loudly, and box tables survive a round trip while damaged tables are refused.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "tools/font_sheet.h"
#include "tools/glyphs.h"
#include "tools/image_file.h"

using namespace topo::tools;

namespace {

// Rows are 14 pixels high at a stride of 15, so one free pixel line separates them. The tests
// start from this style and change only the fields they are about.
SheetStyle smallSans() {
  SheetStyle s;
  s.fontPath = std::string(TOPO_DEJAVU_DIR) + "/DejaVuSans.ttf";
  s.pixelSize = 11;
  s.rowHeight = 14;
  s.rowStride = 15;
  s.imageWidth = 128;  // narrow, so the sheet has many rows
  return s;
}

TEST(FontSheet, EngineReadsBackTheLaidOutBoxesFromPngAndBmp) {
  struct Case {
    const char* extension;
    bool opaque;
    Rendering rendering;
  };
  // One case has transparency with smooth glyphs, the other is opaque with mono glyphs, so both
  // ways of placing markers go through the engine's loader.
  for (Case c : {Case{".png", false, Rendering::Smooth}, Case{".bmp", true, Rendering::Mono}}) {
    SCOPED_TRACE(c.extension);
    SheetStyle style = smallSans();
    style.rendering = c.rendering;
    FontSheet sheet = buildFontSheet(style);
    addEngineMarkers(sheet, c.opaque);
    // The process id keeps test processes that run at the same time from overwriting each other's
    // sheet.
    std::string path = ::testing::TempDir() + "sheet_" + std::to_string(getpid()) + c.extension;
    {
      // The inner scope destroys the writer before the engine device that reads the file back is
      // created.
      ImageWriter writer;
      ASSERT_TRUE(writer.write(path, sheet.width, sheet.height, sheet.argb));
    }
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    auto* font = device->getGUIEnvironment()->getFont(path.c_str());
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
    // This is a reference into the font's sprite bank, which goes away with the device, so the
    // comparisons have to come before the drop.
    const auto& boxes = static_cast<irr::gui::IGUIFontBitmap*>(font)->getSpriteBank()->getPositions();
    ASSERT_EQ(boxes.size(), sheet.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      const GlyphBox& b = sheet.boxes[i];
      EXPECT_EQ(boxes[i], irr::core::rect<irr::s32>(b.x0, b.y0, b.x1, b.y1)) << "code " << i + 32;
    }
    // With rows 15 apart this asks for a last box starting below 45. It shows that the narrow
    // sheet really wrapped several times and the loader was tested on more than one row.
    EXPECT_GT(sheet.boxes.back().y0, 3 * style.rowStride);
    device->drop();
    std::remove(path.c_str());
  }
}

TEST(FontSheet, BoxesStayInsideTheSheetWithoutOverlapAndInCodeOrder) {
  FontSheet sheet = buildFontSheet(smallSans());
  ASSERT_EQ(sheet.boxes.size(), static_cast<size_t>(kGlyphCount));
  for (size_t i = 0; i < sheet.boxes.size(); ++i) {
    const GlyphBox& b = sheet.boxes[i];
    // The upper bounds are strict because the engine's lower right marker sits on pixel (x1, y1),
    // just outside the glyph area, and that pixel must still be part of the picture.
    EXPECT_TRUE(b.x0 >= 0 && b.x1 < sheet.width && b.y1 < sheet.height) << "code " << i + 32;
    if (i > 0) {
      const GlyphBox& a = sheet.boxes[i - 1];
      // Comparing neighbours is enough for the order of the whole sheet. Within a row the next box
      // must start beyond x1, the column that holds the previous box's marker.
      EXPECT_TRUE(b.y0 > a.y0 || (b.y0 == a.y0 && b.x0 > a.x1)) << "code " << i + 32;
    }
  }
}

TEST(FontSheet, AnchorsPlaceTheirGlyphExactlyOrFail) {
  SheetStyle style = smallSans();
  style.imageWidth = 192;
  // No markers are added in this test, so the first box may leave the corner.
  style.firstX = 1;
  style.blankWidth = 4;
  FontSheet plain = buildFontSheet(style);
  // Box n belongs to code 32 + n, so 'A' (65) is box 33. The copy is the reference position for
  // all the anchors below.
  const GlyphBox a = plain.boxes[65 - 32];
  // The test needs 'A' below the first row and with room to move right.
  ASSERT_GT(a.y0, 0);
  ASSERT_LT(a.x1 + 20, style.imageWidth - 1);

  // Moved right within its row: the boxes before it spread, nothing overlaps.
  style.anchors = {{65, {a.x0 + 20, a.y0, a.x1 + 20, a.y1}}};
  FontSheet moved = buildFontSheet(style);
  EXPECT_EQ(moved.boxes[65 - 32].x0, a.x0 + 20);
  for (int i = 1; i < kGlyphCount; ++i) {
    // Only neighbours in the same row are compared, since x starts over when a row wraps.
    if (moved.boxes[i].y0 == moved.boxes[i - 1].y0) {
      EXPECT_GT(moved.boxes[i].x0, moved.boxes[i - 1].x1);
    }
  }

  struct Bad {
    const char* why;
    GlyphBox box;
  };
  // Each entry breaks one rule. The first is one pixel wider than the glyph, the second one pixel
  // higher. The third keeps the width but starts at x 2, where earlier boxes of the row already
  // lie. The last asks for the top row, which the check on a.y0 has shown to be above 'A'.
  const Bad bad[] = {
      {"wrong width", {a.x0 + 20, a.y0, a.x1 + 21, a.y1}},
      {"wrong height", {a.x0, a.y0, a.x1, a.y1 + 1}},
      {"too far left for the boxes before it", {2, a.y0, 2 + a.width(), a.y1}},
      {"a row already passed", {a.x0, 0, a.x1, style.rowHeight}},
  };
  for (const Bad& b : bad) {
    // The assignment replaces the whole anchor list, so no case inherits the anchor of the one
    // before.
    style.anchors = {{65, b.box}};
    EXPECT_THROW(buildFontSheet(style), std::runtime_error) << b.why;
  }
}

TEST(FontSheet, MarkersNeedTheFirstBoxInTheCorner) {
  SheetStyle style = smallSans();
  style.firstX = 1;
  // The layout itself must succeed with this offset. It is outside the throw check, so only the
  // marker step can satisfy the test.
  FontSheet sheet = buildFontSheet(style);
  EXPECT_THROW(addEngineMarkers(sheet, false), std::runtime_error);
}

TEST(FontSheet, MissingFontFileIsAClearError) {
  SheetStyle style = smallSans();
  style.fontPath = "/nonexistent/font.ttf";
  EXPECT_THROW(buildFontSheet(style), std::runtime_error);
}

TEST(BoxTable, RoundTripsAndRefusesDamagedText) {
  std::vector<GlyphBox> boxes = {{1, 0, 9, 35}, {10, 0, 21, 35}, {324, 36, 351, 71}};
  std::vector<GlyphBox> back;
  ASSERT_TRUE(parseBoxTableJson(boxTableJson(boxes), back));
  ASSERT_EQ(back.size(), boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i)
    EXPECT_TRUE(back[i].x0 == boxes[i].x0 && back[i].y0 == boxes[i].y0 && back[i].x1 == boxes[i].x1 &&
                back[i].y1 == boxes[i].y1);
  // An empty array is a valid table, and reading it must also clear the three boxes still held
  // from the round trip.
  EXPECT_TRUE(parseBoxTableJson(" [ ] ", back));
  EXPECT_TRUE(back.empty());

  // Among these are cut-off text, rows of three and five numbers, text after the end, a trailing
  // comma, a number too large for 32 bits and a minus sign without digits.
  const char* damaged[] = {"",
                           "[",
                           "[[1,2,3]]",
                           "[[1,2,3,4,5]]",
                           "[[1,2,3,4]",
                           "[[1,2,3,4]] x",
                           "[[1,2,3,4],]",
                           "[[a,2,3,4]]",
                           "[[1,2,3,99999999999]]",
                           "[[-,2,3,4]]"};
  for (const char* text : damaged) EXPECT_FALSE(parseBoxTableJson(text, back)) << text;
}

TEST(Glyphs, BytesMapToLatin1WithTheWindowsLettersAt128To159) {
  // Zero means that the byte names no character. That holds for control codes, for gaps such as
  // 129, and for values outside a byte such as 256 and -1.
  const std::pair<int, uint32_t> cases[] = {{31, 0},      {32, 32},      {65, 65},      {126, 126},   {127, 0},
                                            {128, 0x20AC}, {129, 0},      {150, 0x2013}, {159, 0x0178}, {160, 0xA0},
                                            {233, 0xE9},  {255, 0xFF},   {256, 0},      {-1, 0}};
  for (auto [byte, cp] : cases) EXPECT_EQ(codepointOfByte(byte), cp) << byte;
}

}  // namespace
