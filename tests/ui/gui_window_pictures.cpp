// Pictures of real frames: the OpenGL driver under the private Xvfb of the test runner. The back
// buffer is read before the frame ends (a double-buffered window's front buffer reads black).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/graphics_context.h"
#include "platform/paths.h"
#include "platform/ticks.h"
#include "tests/ui/diagram_bars.h"
#include "ui/window_manager.h"

namespace topo {
namespace {

constexpr int kWidth = 1024, kHeight = 700;

struct Pixel {
  int r, g, b;
};

class Pictures : public ::testing::Test {
 protected:
  // One OpenGL device for all the pictures; X servers started a moment ago sometimes refuse the
  // first connection, so creating it is tried a few times.
  static void SetUpTestSuite() {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_OPENGL;
    p.WindowSize = irr::core::dimension2du(kWidth, kHeight);
    p.Bits = 24;
    p.AntiAlias = 0;
    p.Doublebuffer = true;
    p.LoggingLevel = irr::ELL_NONE;
    for (int attempt = 0; attempt < 5 && !device; ++attempt) {
      device = irr::createDeviceEx(p);
      if (!device) platform::sleepMs(200);
    }
  }
  static void TearDownTestSuite() {
    if (device) device->drop();
    device = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(device, nullptr) << "no OpenGL device under Xvfb";
    ctx.device = device;
    ctx.driver = device->getVideoDriver();
    ctx.fonts[FONT_SMALL] = device->getGUIEnvironment()->getBuiltInFont();
    // The shipped fonts and pictures when they have been generated into the data folder.
    const std::string data = TOPO_DATA_DIR;
    if (platform::fileExists(data + "/fonts/fontsegoe.png"))
      ctx.fonts[FONT_SEGOE] = device->getGUIEnvironment()->getFont((data + "/fonts/fontsegoe.png").c_str());
    if (platform::fileExists(data + "/fonts/fontcourier.bmp"))
      ctx.fonts[FONT_COURIER] = device->getGUIEnvironment()->getFont((data + "/fonts/fontcourier.bmp").c_str());
    const char* pictures[] = {"projectnetwork", "projectdc", "projectoffice", "projectflow"};
    for (int i = 0; i < 4; ++i) {
      std::string file = data + "/bitmaps/" + pictures[i] + ".png";
      if (platform::fileExists(file)) ctx.textures[TEXTURE_PROJECTNETWORK + i] = ctx.driver->getTexture(file.c_str());
    }
    testing::buildDiagramMenus(m);
    testing::buildDiagramToolbar(m);
  }

  // Draws one frame of the interface over the program's background colour and keeps its picture.
  void frame(uint64_t now) {
    device->run();
    ctx.driver->beginScene(true, true, irr::video::SColor(0xFFC0C0FF));
    m.drawUserInterface(ctx, 5, 690, now);
    glFinish();
    pixels.assign(kWidth * kHeight * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ctx.driver->endScene();
    // TOPO_SAVE_PICTURES=folder keeps each frame as a PPM picture for a look by eye.
    if (const char* folder = std::getenv("TOPO_SAVE_PICTURES")) {
      std::string name = std::string(folder) + "/" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm";
      if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) {
            Pixel p = at(x, y);
            unsigned char rgb[3] = {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                    static_cast<unsigned char>(p.b)};
            std::fwrite(rgb, 1, 3, f);
          }
        std::fclose(f);
      }
    }
  }
  Pixel at(int x, int y) const {
    const uint8_t* p = &pixels[((kHeight - 1 - y) * kWidth + x) * 4];
    return {p[0], p[1], p[2]};
  }
  void expectNear(int x, int y, Pixel want, int tolerance, const char* what) {
    Pixel got = at(x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
  }

  static irr::IrrlichtDevice* device;
  GraphicsContext ctx;
  WindowManager m;
  std::vector<uint8_t> pixels;
};

irr::IrrlichtDevice* Pictures::device = nullptr;

// The "New Diagram" window as the application builds it.
void buildNewDiagram(Window& w, uint64_t now) {
  buildWindow(w, "New Diagram", 111, {200, 140, 800, 470}, now);
  addLabel(w, 5, {10, 10, 200, 25}, "Select Diagram Type");
  addGroupBox(w, 5, {28, 30, 172, 150}, "Network");
  addGroupBox(w, 5, {228, 30, 372, 150}, "Datacenter");
  addGroupBox(w, 5, {28, 180, 172, 300}, "Office");
  addGroupBox(w, 5, {228, 180, 372, 300}, "Flow");
  addGroupBox(w, 5, {428, 30, 572, 150}, "Empty");
  addIcon(w, 5, {68, 55, 132, 119}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTNETWORK);
  addIcon(w, 5, {268, 55, 332, 119}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTDC);
  addIcon(w, 5, {68, 205, 132, 269}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTOFFICE);
  addIcon(w, 5, {268, 205, 332, 269}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTFLOW);
  addButton(w, 10, {68, 120, 132, 140}, "NEWNETWORK", "CREATE");
  addButton(w, 11, {268, 120, 332, 140}, "NEWDC", "CREATE");
  addButton(w, 12, {68, 270, 132, 290}, "NEWOFFICE", "CREATE");
  addButton(w, 13, {268, 270, 332, 290}, "NEWFLOW", "CREATE");
  addButton(w, 14, {468, 120, 532, 140}, "NEWEMPTY", "CREATE");
}

TEST_F(Pictures, ModalWindowOverADarkenedScreen) {
  Window w;
  buildNewDiagram(w, 0);
  m.showModal(&w);
  frame(10000);
  expectNear(600, 650, {96, 96, 128}, 4, "the screen darkened by half");
  expectNear(210, 141, {100, 150, 250}, 8, "the active title bar's top");
  expectNear(210, 153, {80, 120, 200}, 12, "the active title bar's bottom");
  expectNear(203, 460, {192, 192, 223}, 6, "the window background over the darkened screen");
  // The title is centred in white.
  long sumX = 0, count = 0;
  for (int y = 141; y < 154; ++y)
    for (int x = 200; x < 784; ++x) {
      Pixel p = at(x, y);
      if (p.r > 225 && p.g > 225 && p.b > 225) sumX += x, ++count;
    }
  ASSERT_GT(count, 15) << "white title text";
  EXPECT_NEAR(sumX / count, 500, 25) << "the title is centred";
  // The "CREATE" button under "Empty": widget (468,120)-(532,140), screen (668,275)-(732,295).
  expectNear(700, 275, {255, 255, 255}, 10, "the unpressed button's white top edge");
  expectNear(700, 294, {128, 128, 128}, 10, "the unpressed button's grey bottom edge");
  expectNear(670, 277, {99, 148, 247}, 12, "the button's gradient");
  // The close box at the right end of the title bar.
  Pixel close = at(792, 141);
  EXPECT_FALSE(close.r == 100 && close.g == 150) << "the close box is drawn over the title bar";
}

TEST_F(Pictures, PressedButtonSwapsItsBevels) {
  Window w;
  buildNewDiagram(w, 0);
  m.showModal(&w);
  UiHit hit;
  ASSERT_TRUE(m.routeClick(&ctx, 700, 285, 10000, hit));
  ASSERT_EQ(hit.code, HIT_WINDOW);
  ASSERT_EQ(focusedWidgetId(w), 14);
  frame(10000);
  expectNear(700, 275, {128, 128, 128}, 10, "the pressed button's grey top edge");
  expectNear(700, 294, {255, 255, 255}, 10, "the pressed button's white bottom edge");
  // The mouse button goes up: the button is drawn raised again, the window still open.
  m.routeRelease();
  frame(10100);
  expectNear(700, 275, {255, 255, 255}, 10, "the released button's white top edge");
  expectNear(700, 294, {128, 128, 128}, 10, "the released button's grey bottom edge");
}

// Hovering a toolbar group shows its name in a white box right of it half a second later, for
// groups whose hovering unrolls their options as much as for single ones.
TEST_F(Pictures, HoveredToolbarGroupsShowTheirNames) {
  struct Case {
    int group;
    bool unrolls;
  } cases[] = {{0, true} /* Move */, {3, true} /* Connector */, {11, true} /* Group */, {5, false} /* Select */};
  uint64_t t = 20000;
  for (const Case& c : cases) {
    const int x = 24 * c.group + 28;
    m.routeMove(600, 300, t);  // away from the toolbar first
    m.routeMove(24 * c.group + 15, 33, t += 10);
    EXPECT_EQ(m.unrolledGroup, c.unrolls ? c.group : -1) << m.toolbar[c.group].name;
    frame(t += 800);
    // The box's top row is clear of the letters: white at alpha 224 over the toolbar.
    Pixel box = at(x + 77, 36);
    EXPECT_TRUE(box.r > 225 && box.g > 225 && box.b > 225)
        << m.toolbar[c.group].name << ": no name box, " << box.r << "," << box.g << "," << box.b;
    int letters = 0;
    for (int y = 35; y < 49; ++y)
      for (int px = x; px < x + 80; ++px) {
        Pixel p = at(px, y);
        letters += p.r < 80 && p.g < 80 && p.b < 80;
      }
    EXPECT_GT(letters, 10) << m.toolbar[c.group].name << ": the name in black";
  }
}

// The names under the mesh panel's icons are cut to their cells: a clear gap separates
// neighbours however long the names are.
TEST_F(Pictures, MeshPanelNamesStayInTheirCells) {
  CatalogGroup group;
  group.name = "L3 Devices";
  for (const char* name : {"Core Router", "L3 Switch", "Load Balancer", "Wireless Router", "Firewall",
                           "Access Point", "VPN Concentrator", "Router"})
    group.meshes.push_back({name, nullptr});
  m.meshCatalog.groups.push_back(group);
  UiHit hit;
  ASSERT_TRUE(m.routeClick(&ctx, 50, 56 + 3, 30000, hit));
  ASSERT_EQ(m.meshPanel.expandedGroup, 0);
  frame(31000);
  auto dark = [&](int x, int y) {
    Pixel p = at(x, y);
    return p.r < 120 && p.g < 120 && p.b < 120;
  };
  for (int row = 0; row < 2; ++row) {
    const int y1 = 56 + 25 + 50 * row;
    for (int col = 0; col < 4; ++col) {
      const int x1 = 15 + 47 * col;
      int inCell = 0;
      for (int y = y1 + 32; y < y1 + 46; ++y)
        for (int x = x1 + 16 - 20; x < x1 + 16 + 21; ++x) inCell += dark(x, y);
      EXPECT_GT(inCell, 10) << "the name of mesh " << row * 4 + col << " is drawn";
      if (col == 3) continue;
      int inGap = 0;
      for (int y = y1 + 32; y < y1 + 46; ++y)
        for (int x = x1 + 37; x < x1 + 43; ++x) inGap += dark(x, y);
      EXPECT_EQ(inGap, 0) << "text between the names of meshes " << row * 4 + col << " and "
                          << row * 4 + col + 1;
    }
  }
}

TEST_F(Pictures, FadeInAndInactiveWindows) {
  Window front, back;
  buildWindow(front, "Front", 201, {400, 300, 700, 500}, 0);
  buildWindow(back, "Back", 202, {100, 300, 350, 500}, 0);
  m.openWindow(back, 0);
  m.openWindow(front, 9700);  // opened 300 ms before the frame: half opacity
  frame(10000);
  // Background alpha 192 x 0.5 over the clear colour (192,192,255).
  expectNear(402, 450, {204, 204, 255}, 5, "half-faded active background");
  expectNear(102, 450, {216, 216, 255}, 5, "the inactive window's background");
  expectNear(110, 301, {130, 195, 255}, 8, "the inactive title bar");
  // The toolbar strip: 0x806496FA at its top over the clear colour.
  expectNear(1000, 21, {146, 171, 252}, 6, "the translucent toolbar");
  expectNear(1000, 46, {144, 144, 191}, 6, "the shadow line under the toolbar");
}

}  // namespace
}  // namespace topo
