// The generated fonts drawn by the engine's OpenGL driver in a real window: white text shows as
// clean white ink, the blank and the box markers leave no trace, and every font puts ink
// where its letters are.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace irr;

// Mesa's GL driver keeps a few small allocations to the end of the process and is unloaded
// before the leak checker of sanitizer builds looks. The driver modules are pinned so the checker
// can name them, and their allocations are not counted as this program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dri.so\nleak:libGLX_mesa\nleak:libgallium\n"; }

namespace {

void pinGraphicsDriverModules() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos || name.find("libGLX_mesa") != std::string::npos ||
            name.find("libgallium") != std::string::npos)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

const char* const kFonts[] = {"/fonts/fontcourier.bmp", "/fonts/fonthaettenschweiler.bmp", "/fonts/fontlucida.png",
                              "/fonts/fontandalus.png", "/fonts/fontsegoe.png"};

struct Counts {
  int ink = 0;         // pixels that differ from the black background
  int tinted = 0;      // ink pixels that are not a neutral grey (the text is white)
  int brightest = 0;   // highest grey level of the ink
};

class FontDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_OPENGL;
    p.WindowSize = core::dimension2d<u32>(320, 64);
    p.Doublebuffer = false;  // so the screenshot reads what was drawn
    p.LoggingLevel = ELL_NONE;
    device = createDeviceEx(p);
    ASSERT_NE(device, nullptr) << "no OpenGL window";
    pinGraphicsDriverModules();
    driver = device->getVideoDriver();
  }
  void TearDown() override {
    if (device) device->drop();
  }
  Counts draw(gui::IGUIFont* font, const wchar_t* text) {
    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    font->draw(text, core::rect<s32>(4, 4, 316, 60), video::SColor(255, 255, 255, 255));
    driver->endScene();
    Counts c;
    video::IImage* shot = driver->createScreenShot();
    EXPECT_NE(shot, nullptr);
    if (!shot) return c;
    for (u32 y = 0; y < shot->getDimension().Height; ++y)
      for (u32 x = 0; x < shot->getDimension().Width; ++x) {
        video::SColor s = shot->getPixel(x, y);
        if (s.getRed() + s.getGreen() + s.getBlue() < 24) continue;
        ++c.ink;
        int r = s.getRed(), g = s.getGreen(), b = s.getBlue();
        if (std::abs(r - g) > 8 || std::abs(g - b) > 8 || std::abs(r - b) > 8) ++c.tinted;
        c.brightest = std::max(c.brightest, r);
      }
    shot->drop();
    return c;
  }
  IrrlichtDevice* device = nullptr;
  video::IVideoDriver* driver = nullptr;
};

TEST_F(FontDrawing, WhiteTextIsCleanInkAndBlanksLeaveNoTrace) {
  for (const char* file : kFonts) {
    SCOPED_TRACE(file);
    gui::IGUIFont* font = device->getGUIEnvironment()->getFont((std::string(TOPO_DATA_DIR) + file).c_str());
    ASSERT_NE(font, nullptr);
    Counts blank = draw(font, L"      \u00a0\u00a0");
    EXPECT_EQ(blank.ink, 0) << "markers or background show through";
    Counts text = draw(font, L"Hamburg 42 \u00c5\u00e9");
    EXPECT_GT(text.ink, 60);
    // White ink over transparency: neutral greys, full white in the strokes.
    EXPECT_EQ(text.tinted, 0) << "the glyphs carry a colour of their own";
    EXPECT_GE(text.brightest, 200) << "the ink is dim";
    // More letters, more ink.
    Counts more = draw(font, L"Hamburg 42 \u00c5\u00e9 WWWW");
    EXPECT_GT(more.ink, text.ink + 20);
  }
}

}  // namespace
