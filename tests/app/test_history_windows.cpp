// Undo and redo with a properties window open, in the real program under the test's X server,
// through mouse and key events only: an element is named twice in its properties window, the
// window is dragged aside, and the toolbar's Undo and Redo must each bring the window back where
// it was, showing the name as it now is. That it shows the restored name is checked the way a
// user would see it take effect: APPLY in the window that came back stores what it shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "program_driver.h"
#include "program_steps.h"
#include "session_pictures.h"
#include "session_records.h"

using namespace drive;

namespace {

constexpr int kTitleBar = 15;
constexpr int kUndoX = 233, kRedoX = 257, kToolbarY = 33;
constexpr int kKeyBack = 0x08, kKeyEnd = 0x23;
constexpr uint32_t kElement = 0x01000000u;
// The properties window opens at (300, 100); these are points of its content.
constexpr int kWindowLeft = 300, kWindowTop = 100;
constexpr int kNameX = 250, kNameY = 17, kApplyX = 200, kApplyY = 360;
// Where the user drags it by its title bar.
constexpr int kMoveX = 60, kMoveY = 30;

class HistoryWindows : public ::testing::Test {
 protected:
  HistoryWindows() : folder_(makeTempFolder("history-windows")), p(makeTempFolder("home"), {}) {}

  session::Picture shot(const std::string& name) {
    usleep(400 * 1000);  // a window opened again fades in
    nextFrame(p);
    const std::string base = folder_ + "/" + name;
    std::string answer = p.ask("shot " + base + ".png " + base + ".bmp", "@shot");
    printf("picture: %s.png (%s)\n", base.c_str(), answer.c_str());
    return session::readBmp(base + ".bmp");
  }
  session::Records now() { return session::parseRecords(records(p)); }
  void click(int left, int top, int x, int y) { clickAt(p, left + x, top + kTitleBar + y); }
  void typeName(int left, int top, const std::string& text) {
    click(left, top, kNameX, kNameY);
    pressKey(p, kKeyEnd, 0);
    for (int i = 0; i < 20; ++i) pressKey(p, kKeyBack, 0);
    typeText(p, text);
    nextFrame(p);
  }
  void toolbar(int x) {
    clickAt(p, x, kToolbarY);
    nextFrame(p);
  }

  std::string folder_;
  ProgramDriver p;
};

TEST_F(HistoryWindows, UndoAndRedoBringThePropertiesWindowBackWithTheRestoredName) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  placeFromPanel(p, 30, 115, 440, 420);  // a router from "L3 Devices"
  nextFrame(p);
  ASSERT_EQ(now().historyPosition, 1);
  const session::Picture scene = shot("scene");
  ASSERT_TRUE(scene.valid());

  // Right click on the router, "Properties": named twice, each with APPLY.
  ScreenPoint body = aim(p, kElement, where(p, "body 0"));
  ASSERT_TRUE(body.found);
  const std::string xy = std::to_string(body.x) + " " + std::to_string(body.y);
  p.send("mouse move " + xy);
  p.send("mouse rdown " + xy);
  p.send("mouse rup " + xy);
  nextFrame(p);
  clickAt(p, body.x + 40, body.y - 1 + 24);  // the menu's first item, "Properties"
  nextFrame(p);
  typeName(kWindowLeft, kWindowTop, "core-1");
  click(kWindowLeft, kWindowTop, kApplyX, kApplyY);
  typeName(kWindowLeft, kWindowTop, "edge-7");
  click(kWindowLeft, kWindowTop, kApplyX, kApplyY);
  nextFrame(p);
  session::Records r = now();
  ASSERT_EQ(r.field("E0", "name"), "\"edge-7\"");
  ASSERT_EQ(r.historyPosition, 3);

  // Dragged aside by its title bar.
  dragTo(p, kWindowLeft + 200, kWindowTop + 7, kWindowLeft + 200 + kMoveX, kWindowTop + 7 + kMoveY);
  const int left = kWindowLeft + kMoveX, top = kWindowTop + kMoveY;

  toolbar(kUndoX);
  r = now();
  EXPECT_EQ(r.field("E0", "name"), "\"core-1\"");
  EXPECT_EQ(r.historyPosition, 2);
  const session::Picture undone = shot("undone");
  EXPECT_GT(session::changedShare(scene, undone, left + 200, top + kTitleBar + 190, 190, 180), 0.6)
      << "the window is drawn where it was dragged";
  EXPECT_LT(session::changedShare(scene, undone, kWindowLeft + 25, kWindowTop + 12, 20, 10), 0.1)
      << "and not where it first opened";

  toolbar(kRedoX);
  EXPECT_EQ(now().field("E0", "name"), "\"edge-7\"");
  shot("redone");
  // APPLY in the window that came back stores the name it shows: the redone one.
  click(left, top, kApplyX, kApplyY);
  nextFrame(p);
  r = now();
  EXPECT_EQ(r.historyPosition, 4) << "APPLY reached the window";
  EXPECT_EQ(r.field("E0", "name"), "\"edge-7\"");

  // Back past that APPLY and the renaming: the window shows the first name.
  toolbar(kUndoX);
  toolbar(kUndoX);
  EXPECT_EQ(now().field("E0", "name"), "\"core-1\"");
  click(left, top, kApplyX, kApplyY);
  nextFrame(p);
  r = now();
  EXPECT_EQ(r.historyPosition, 3);
  EXPECT_EQ(r.historyCount, 3) << "the APPLY replaced the redo tail";
  EXPECT_EQ(r.field("E0", "name"), "\"core-1\"");
}

}  // namespace
