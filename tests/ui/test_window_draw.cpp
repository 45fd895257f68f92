/*
 * Runs the drawing code against a driver that shows nothing and inspects what drawing leaves
 * behind. Placement and fade are plain functions and are tested without a device; the other tests
 * take a GraphicsContext from the NullDriver fixture. drawWindow is more than output: it moves the
 * window onto the screen and adjusts the scroll position of a text area. The last test fills a
 * WindowManager with windows, menus, a popup and a modal window, then draws it at several times
 * and in each overlay mode.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>

#include "model/graphics_context.h"
#include "tests/ui/diagram_bars.h"
#include "ui/text_measure.h"
#include "ui/window_manager.h"

// Drawing with the engine's NULL driver: the calls succeed without a picture. These tests check
// the state drawing changes (keeping windows on screen, text-area scrolling) and that every
// widget kind and every part of the interface draws without fault; pictures are checked under
// Xvfb in gui_window_pictures.cpp.
namespace topo {
namespace {

// Owns one engine device per test. The driver and font in ctx are borrowed from that device, so
// they are good only until TearDown drops it.
class NullDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1024, 700));
    // A failure here skips the test body, but TearDown still runs, which is why it checks the
    // device for null.
    ASSERT_NE(device, nullptr);
    ctx.device = device;
    ctx.driver = device->getVideoDriver();
    ctx.fonts[FONT_SMALL] = device->getGUIEnvironment()->getBuiltInFont();
  }
  void TearDown() override {
    if (device) device->drop();
  }
  irr::IrrlichtDevice* device = nullptr;
  GraphicsContext ctx;
};

// Windows are moved, not resized: 900-1100 is 76 pixels too far right for a 1024-pixel screen and
// becomes 824-1024. The top limit is 46, below the bars, and it takes precedence over the bottom
// one.
TEST(WindowPlacement, KeptOnScreenAndBelowTheBars) {
  struct Case {
    UiRect in, out;
  } cases[] = {
      {{-50, 100, 150, 200}, {0, 100, 200, 200}},
      {{900, 100, 1100, 200}, {824, 100, 1024, 200}},
      {{100, 600, 300, 800}, {100, 500, 300, 700}},
      {{100, 10, 300, 110}, {100, 46, 300, 146}},
      {{100, 0, 300, 800}, {100, 46, 300, 846}},  // taller than the screen: the top wins
  };
  for (const Case& c : cases) {
    Window w;
    buildWindow(w, "W", 1, c.in, 0);
    keepWindowOnScreen(w, 1024, 700);
    EXPECT_EQ(w.left, c.out.left);
    EXPECT_EQ(w.top, c.out.top);
    EXPECT_EQ(w.right, c.out.right);
    EXPECT_EQ(w.bottom, c.out.bottom);
  }
}

TEST(WindowPlacement, FadeInOver600Milliseconds) {
  Window w;
  buildWindow(w, "W", 1, {}, 1000);
  EXPECT_FLOAT_EQ(windowFade(w, 1000), 0.0f);
  // 300 of 600 milliseconds have passed, which gives 0.5.
  EXPECT_FLOAT_EQ(windowFade(w, 1300), 0.5f);
  EXPECT_FLOAT_EQ(windowFade(w, 1600), 1.0f);
  // The clock is 500 behind the opening time here. An unsigned difference would wrap to a huge
  // value and show the window at full strength.
  EXPECT_FLOAT_EQ(windowFade(w, 500), 0.0f) << "a clock before the opening shows nothing yet";
}

TEST_F(NullDriver, DrawingAWindowPullsItBackOnScreen) {
  Window w;
  buildWindow(w, "Off screen", 1, {900, 20, 1200, 120}, 0);
  // The window is 300 wide, so its right edge moves from 1200 to 1024 and its top from 20 to 46 as
  // a side effect of drawing.
  drawWindow(ctx, w, true, 5000);
  EXPECT_EQ(w.right, 1024);
  EXPECT_EQ(w.top, 46);
}

TEST_F(NullDriver, TextAreaScrollFollowsTheCursor) {
  Window w;
  buildWindow(w, "T", 1, {100, 100, 400, 300}, 0);
  std::string text;
  // Each of the 40 lines ends in a CR, so the text has a 41st, empty line with index 40, and that
  // is where the cursor goes.
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r";
  const int32_t values[6] = {};
  addTextArea(w, 7, {5, 5, 200, 75}, text.c_str(), 0, values);
  auto* t = widgetDataAs<TextAreaData>(w, 7);
  const int visible = 70 / lineHeight(toolkitFont(&ctx, FONT_COURIER));
  w.focusIndex = 0;
  t->cursor = static_cast<int>(text.size());
  drawWindow(ctx, w, true, 5000);
  EXPECT_EQ(t->scrollY, 40 - visible + 1) << "the cursor's line is the last one shown";
  t->cursor = 0;
  drawWindow(ctx, w, true, 5000);
  EXPECT_EQ(t->scrollY, 0);
}

TEST_F(NullDriver, EveryWidgetKindAndEveryPartOfTheInterfaceDraws) {
  WindowManager m;
  testing::buildDiagramMenus(m);
  testing::buildDiagramToolbar(m);
  m.meshCatalog.groups.push_back({"Sites", {{"Site", nullptr}, {"Building", nullptr}}});
  // The manager is handed each window by reference. Separate heap objects keep their addresses
  // when the vector grows, which a vector of Window would not.
  std::vector<std::unique_ptr<Window>> windows;
  for (int i = 0; i < 16; ++i) {
    auto w = std::make_unique<Window>();
    buildWindow(*w, "Every kind", 200 + i, {50 + 20 * i, 60 + 10 * i, 450 + 20 * i, 400 + 10 * i}, 0);
    const int32_t values[6] = {};
    addLabel(*w, 5, {10, 10, 200, 25}, "Label");
    addEditBox(*w, 6, {10, 30, 200, 45}, "99", VALIDATE_INTEGER, 100, 2000);
    addTextArea(*w, 7, {10, 50, 200, 90}, "a\rb\nc", 0, values);
    addButton(*w, 8, {10, 95, 70, 110}, "OK", "OK");
    addIcon(*w, 9, {80, 95, 112, 127}, IMAGE_LOADED_MESH, 1);
    addIcon(*w, 10, {80, 95, 112, 127}, IMAGE_TEXTURE_TABLE, 999);
    addGroupBox(*w, 11, {210, 10, 390, 200}, "Group");
    addColorPicker(*w, 12, {220, 30, 380, 90}, 10, 200, 30);
    addOptionList(*w, 13, {220, 100, 380, 160}, {"a", "b", "c"}, 1);
    std::vector<ListRow> rows(30, ListRow{TEXTURE_FILE, "row"});
    addListBox(*w, 14, {10, 130, 200, 200}, rows, 3);
    addCheckBox(*w, 15, {10, 210, 200, 225}, 1, "Check");
    addTextureView(*w, 16, {220, 210, 300, 290}, nullptr);
    // Alternates the focus between the edit box (index 1) and the text area (index 2), so both are
    // drawn with focus.
    w->focusIndex = i % 3 == 0 ? 1 : 2;
    // Opening times are 50 milliseconds apart, so one frame catches several fade stages: at 1300
    // the first window is half faded in, while the eighth, opened at 1350, has not started.
    ASSERT_TRUE(m.openWindow(*w, 1000 + i * 50));
    windows.push_back(std::move(w));
  }
  Window modal;
  buildWindow(modal, "New Diagram", 111, {200, 140, 800, 470}, 0);
  addButton(modal, 14, {468, 120, 532, 140}, "NEWEMPTY", "CREATE");
  m.openTextPopup("Properties", 0, "Router", 500, 300, 1, 2, 1000);
  m.addPopupItem("L3 Dev. Options", 3, 1);
  m.routeMove(24 * 3 + 10, 30, 1000);
  m.routeMove(24 * 3 + 10, 44 + 19 * 2 + 5, 1100);
  m.setCursorIcon(IMAGE_TEXTURE_TABLE, TEXTURE_MOVE);
  m.startRubberBand(600, 600);
  UiHit hit;
  m.routeClick(&ctx, 20, 56 + 5, 1000, hit);  // expand the mesh group, left of the windows
  for (uint64_t now : {1000u, 1150u, 1300u, 1700u, 2500u}) {
    for (int mode = OVERLAY_POSITION; mode <= OVERLAY_MONITOR; ++mode) {
      m.overlay.mode = mode;
      m.overlay.setTime = 1000;
      m.overlay.screenX = 1000;
      m.overlay.screenY = 50;
      ctx.driver->beginScene(true, true, irr::video::SColor(255, 192, 192, 255));
      m.drawUserInterface(ctx, 700, 500, now);
      ctx.driver->endScene();
    }
    // Set after the first pass over the modes, so the frames at 1000 are drawn without the modal
    // window and the four later times with it.
    m.showModal(&modal);
    m.openMenu = 0;
    m.hoveredItem = 3;
  }
  for (const auto& w : windows) {
    EXPECT_GE(w->left, 0);
    EXPECT_LE(w->right, 1024);
    EXPECT_GE(w->top, 46);
    EXPECT_LE(w->bottom, 700);
  }
  EXPECT_EQ(m.meshPanel.expandedGroup, 0);
}

}  // namespace
}  // namespace topo
