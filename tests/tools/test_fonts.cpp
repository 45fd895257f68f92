// The generated font files, read back the way the program reads them: the engine's font loader
// for the five bitmap fonts, the engine's image loader plus the box table for the two atlases.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/font_sheet.h"
#include "tools/glyphs.h"

using namespace irr;
using topo::tools::GlyphBox;

namespace {

// The slash is added here, so callers pass names such as "fonts/fontgraph.png" without a leading
// one.
std::string dataPath(const std::string& file) { return std::string(TOPO_DATA_DIR) + "/" + file; }

// Each test gets its own engine device on the null driver, so the files can be read without a
// window or a graphics card.
class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_NULL;
    p.LoggingLevel = ELL_NONE;
    device = createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    driver = device->getVideoDriver();
  }
  void TearDown() override {
    // The teardown also runs when the setup failed, and then the device is null.
    if (device) device->drop();
  }
  // The caller owns the returned image and must drop it. It is null if the file can't be loaded,
  // so callers check it first.
  video::IImage* loadImage(const std::string& file) {
    return driver->createImageFromFile(io::path(dataPath(file).c_str()));
  }
  IrrlichtDevice* device = nullptr;
  // Borrowed from the device, so it is never dropped on its own and must not be used after the
  // teardown.
  video::IVideoDriver* driver = nullptr;
};

// Codes whose box is blank: the space, the no-break space, and the codes that name no character.
bool blankCode(int code) { return code == 32 || code == 160 || topo::tools::codepointOfByte(code) == 0; }

// Returns true at the first pixel that is visible and differs from the background. The right and
// bottom edges are exclusive, which also keeps the marker at (x1, y1) out. With skipCorner the
// box's first pixel is ignored, because engine fonts keep their upper left marker there.
bool hasInk(video::IImage* image, const GlyphBox& b, video::SColor background, bool skipCorner) {
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      if (skipCorner && x == b.x0 && y == b.y0) continue;
      if (x <= 2 && y == 0) continue;  // the loader's sample pixels
      video::SColor c = image->getPixel(x, y);
      // The comparison covers all four channels, so the alpha test is needed to ignore colours
      // stored under fully transparent pixels.
      if (c.color != background.color && c.getAlpha() > 0) return true;
    }
  return false;
}

struct EngineFontCase {
  const char* file;
  int rowHeight;
  bool monospace;
  bool opaque;  // a BMP: colours only
};

// The row heights are exact expectations: a font generated with another height fails here even if
// it loads.
const EngineFontCase kEngineFonts[] = {
    {"fonts/fontcourier.bmp", 15, true, true},
    {"fonts/fonthaettenschweiler.bmp", 20, false, true},
    {"fonts/fontlucida.png", 32, false, false},
    {"fonts/fontandalus.png", 20, false, false},
    {"fonts/fontsegoe.png", 15, false, false},
};

TEST_F(FontFiles, EveryBitmapFontLoadsWithOneGlyphPerCodeFrom32To255) {
  gui::IGUIEnvironment* env = device->getGUIEnvironment();
  for (const EngineFontCase& c : kEngineFonts) {
    SCOPED_TRACE(c.file);
    gui::IGUIFont* font = env->getFont(io::path(dataPath(c.file).c_str()));
    ASSERT_NE(font, nullptr);
    // The cast below is unchecked, so the type must be confirmed first.
    ASSERT_EQ(font->getType(), gui::EGFT_BITMAP);
    auto* bitmap = static_cast<gui::IGUIFontBitmap*>(font);
    const auto& boxes = bitmap->getSpriteBank()->getPositions();
    ASSERT_EQ(boxes.size(), static_cast<u32>(topo::tools::kGlyphCount));
    for (u32 i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].getHeight(), c.rowHeight) << "code " << i + 32;
      EXPECT_GE(boxes[i].getWidth(), 1) << "code " << i + 32;
      // The upper limit catches boxes that run across several glyphs. For a row height of 15 it is
      // 30 pixels.
      EXPECT_LE(boxes[i].getWidth(), c.rowHeight * 2) << "code " << i + 32;
    }
    // Each character finds its own box: the loader maps box n to character 32 + n.
    EXPECT_EQ(bitmap->getSpriteNoFromChar(L"A"), 33u);
    // 0xe9 is 233, so the expected box is 201. The last code, 255, gives box 223.
    EXPECT_EQ(bitmap->getSpriteNoFromChar(L"\u00e9"), 0xe9u - 32);
    EXPECT_EQ(bitmap->getSpriteNoFromChar(L"\u00ff"), 223u);

    // The text is a single line, so its height must be exactly one row.
    core::dimension2d<u32> line = font->getDimension(L"Topolumina 23");
    EXPECT_EQ(line.Height, static_cast<u32>(c.rowHeight));
    // Four equal letters compare advance widths: the same total in a monospace font, and more than
    // twice as much for W as for i in the others.
    u32 narrow = font->getDimension(L"iiii").Width, wide = font->getDimension(L"WWWW").Width;
    if (c.monospace)
      EXPECT_EQ(narrow, wide);
    else
      EXPECT_LT(narrow * 2, wide);
  }
}

TEST_F(FontFiles, BitmapFontInkLiesInTheBoxesOfTheCharactersThatHaveIt) {
  gui::IGUIEnvironment* env = device->getGUIEnvironment();
  for (const EngineFontCase& c : kEngineFonts) {
    SCOPED_TRACE(c.file);
    auto* font = static_cast<gui::IGUIFontBitmap*>(env->getFont(io::path(dataPath(c.file).c_str())));
    ASSERT_NE(font, nullptr);
    const auto& boxes = font->getSpriteBank()->getPositions();
    ASSERT_EQ(boxes.size(), static_cast<u32>(topo::tools::kGlyphCount));
    // The file is loaded again as a plain image, so the pixels examined are those of the file and
    // not those the font loader prepared for drawing.
    video::IImage* image = loadImage(c.file);
    ASSERT_NE(image, nullptr);
    // The third sample pixel holds the background colour. Opaque pictures need it, because there
    // alpha can't tell ink from background.
    video::SColor background = image->getPixel(2, 0);
    for (int code = 32; code <= 255; ++code) {
      const core::rect<s32>& r = boxes[code - 32];
      GlyphBox b{r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y};
      // Equality checks both directions: a letter without ink fails, and so does a blank with
      // some.
      EXPECT_EQ(hasInk(image, b, background, true), !blankCode(code)) << "code " << code;
    }
    image->drop();
  }
}

struct AtlasCase {
  const char* picture;
  const char* table;
};

// A missing file yields empty text, which the parser refuses, so it is reported here. The failure
// doesn't stop the test, which is why callers assert the number of boxes before indexing.
std::vector<GlyphBox> readTable(const char* file) {
  std::ifstream in(dataPath(file), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<GlyphBox> boxes;
  EXPECT_TRUE(topo::tools::parseBoxTableJson(text.str(), boxes)) << file;
  return boxes;
}

TEST_F(FontFiles, AtlasTablesMatchTheirPictures) {
  const AtlasCase cases[] = {{"fonts/fontgraph.png", "fonts/fontgraph.json"},
                             {"fonts/fontwebgl.png", "fonts/fontwebgl.json"}};
  for (const AtlasCase& c : cases) {
    SCOPED_TRACE(c.picture);
    std::vector<GlyphBox> boxes = readTable(c.table);
    ASSERT_EQ(boxes.size(), static_cast<size_t>(topo::tools::kGlyphCount));
    video::IImage* image = loadImage(c.picture);
    ASSERT_NE(image, nullptr);
    // Ink coverage lives in the alpha channel.
    EXPECT_EQ(image->getColorFormat(), video::ECF_A8R8G8B8);
    const int w = static_cast<int>(image->getDimension().Width), h = static_cast<int>(image->getDimension().Height);
    // One entry per pixel, row by row, holding the index of the box that covers it, or -1 for
    // none.
    std::vector<int> owner(static_cast<size_t>(w) * h, -1);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const GlyphBox& b = boxes[i];
      // This must be fatal: the loops below use the box's coordinates to index the owner map and
      // the picture.
      ASSERT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h && b.x0 < b.x1 && b.y0 < b.y1) << "code " << i + 32;
      EXPECT_EQ(b.height(), boxes[0].height()) << "code " << i + 32;
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
          int& o = owner[static_cast<size_t>(y) * w + x];
          EXPECT_EQ(o, -1) << "boxes of codes " << o + 32 << " and " << i + 32 << " overlap";
          o = static_cast<int>(i);
        }
      // Against a background of zero any pixel with some alpha counts as ink. Atlases get their
      // boxes from the table and not from markers, so the corner is not skipped.
      EXPECT_EQ(hasInk(image, b, video::SColor(0), false), !blankCode(static_cast<int>(i) + 32)) << "code " << i + 32;
    }
    // No ink outside the boxes: the table describes the whole picture.
    int stray = 0;
    // Stray pixels are counted first and reported once, so a bad picture doesn't produce a message
    // for each pixel.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (image->getPixel(x, y).getAlpha() > 0 && owner[static_cast<size_t>(y) * w + x] < 0) ++stray;
    EXPECT_EQ(stray, 0);
    image->drop();
  }
}

TEST_F(FontFiles, WebGlFontHasThePagesRowsAndExampleGlyphs) {
  std::vector<GlyphBox> boxes = readTable("fonts/fontwebgl.json");
  ASSERT_EQ(boxes.size(), static_cast<size_t>(topo::tools::kGlyphCount));
  video::IImage* image = loadImage("fonts/fontwebgl.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getDimension(), core::dimension2d<u32>(512, 512));
  image->drop();
  const GlyphBox& blank = boxes[32 - 32];
  const GlyphBox& a = boxes[65 - 32];
  // The expected numbers are a fixed layout. The space is 8 wide in the top row, and 'A' is 27
  // wide in the second row, which starts at 36.
  EXPECT_EQ((std::vector<int>{blank.x0, blank.y0, blank.x1, blank.y1}), (std::vector<int>{1, 0, 9, 35}));
  EXPECT_EQ((std::vector<int>{a.x0, a.y0, a.x1, a.y1}), (std::vector<int>{324, 36, 351, 71}));
  std::set<int> rows;
  for (const GlyphBox& b : boxes) {
    // A row is 35 pixels high plus one free line, so every top edge is a multiple of 36.
    EXPECT_EQ(b.y0 % 36, 0);
    EXPECT_EQ(b.height(), 35);
    rows.insert(b.y0);
  }
  // Rows follow each other from the top without a hole, in code order.
  EXPECT_EQ(*rows.rbegin(), 36 * static_cast<int>(rows.size() - 1));
  for (size_t i = 1; i < boxes.size(); ++i)
    EXPECT_TRUE(boxes[i].y0 > boxes[i - 1].y0 || (boxes[i].y0 == boxes[i - 1].y0 && boxes[i].x0 > boxes[i - 1].x0))
        << "code " << i + 32;
}

}  // namespace
