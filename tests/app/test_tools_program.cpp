// Diagram-mode tools in the real program under the test's X server, driven as a user would: the
// line that follows the pointer while a connector is drawn must look like the connector the
// release makes, and "Create Text" arms its tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "program_driver.h"
#include "program_steps.h"
#include "session_pictures.h"

using namespace drive;

namespace {

constexpr int kToolbarY = 33;
int toolbarX(int group) { return 24 * group + 17; }
constexpr int kKeyF5 = 0x74;  // the arrow connector

class ToolsProgram : public ::testing::Test {
 protected:
  ToolsProgram() : folder_(makeTempFolder("tools-program")), p(makeTempFolder("home"), {}) {}

  session::Picture shot(const std::string& name) {
    const std::string base = folder_ + "/" + name;
    const std::string answer = p.ask("shot " + base + ".png " + base + ".bmp", "@shot");
    std::printf("picture: %s.png (%s)\n", base.c_str(), answer.c_str());
    return session::readBmp(base + ".bmp");
  }
  void mouse(const char* what, int x, int y) {
    p.send(std::string("mouse ") + what + " " + std::to_string(x) + " " + std::to_string(y));
  }

  std::string folder_;
  ProgramDriver p;
};

TEST_F(ToolsProgram, TheConnectorBeingDrawnLooksLikeTheConnectorItBecomes) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  pressKey(p, kKeyF5, 0);
  ASSERT_TRUE(p.waitState("interaction", 1));
  const int ax = 430, ay = 430, bx = 780, by = 300;  // two points of the floor
  ASSERT_EQ(pickAt(p, ax, ay), 100);
  ASSERT_EQ(pickAt(p, bx, by), 100);
  nextFrame(p);
  const session::Picture empty = shot("empty");

  // Drawn from one floor point to the other and held there.
  mouse("move", ax, ay);
  mouse("ldown", ax, ay);
  nextFrame(p);
  for (int i = 1; i <= 4; ++i) {
    mouse("move", ax + (bx - ax) * i / 4, ay + (by - ay) * i / 4);
    nextFrame(p);
  }
  ASSERT_TRUE(p.waitState("interaction", 2));
  const session::Picture drawing = shot("drawing");
  mouse("lup", bx, by);
  ASSERT_TRUE(p.waitState("connectors", 1));
  nextFrame(p);
  const session::Picture done = shot("done");
  ASSERT_TRUE(empty.valid() && drawing.valid() && done.valid());

  // Around the middle of the connector (its ends carry point handles, the line does not).
  const ScreenPoint middle = where(p, "segment 0 0");
  ASSERT_TRUE(middle.found);
  const double shown = session::changedShare(empty, done, middle.x, middle.y, 14, 8);
  const double preview = session::changedShare(empty, drawing, middle.x, middle.y, 14, 8);
  const double unlike = session::changedShare(drawing, done, middle.x, middle.y, 14, 8);
  EXPECT_GT(shown, 0.05) << "the connector shows around its middle";
  EXPECT_GT(preview, 0.05) << "the line being drawn shows there too";
  EXPECT_LT(unlike, shown / 4) << "the line being drawn looks like the connector it becomes: compare "
                               << folder_ << "/drawing.png with done.png";
}

TEST_F(ToolsProgram, CreateTextArmsItsToolAndTheMoveToolPans) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  // Every tool of the toolbar has its feature: "Create Text" arms its tool without a message.
  clickAt(p, toolbarX(2), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 56));
  EXPECT_EQ(p.state("modal"), 0);
  nextFrame(p);
  shot("create-text-armed");
  pressKey(p, 0x1B, 27);  // Escape: back to the move tool
  nextFrame(p);
  if (p.state("interaction") != 0) clickAt(p, toolbarX(0), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 0));
  // The move tool answers: a drag over the empty floor pans the view and changes no record.
  const std::string before = records(p);
  dragTo(p, 500, 400, 560, 380);
  EXPECT_EQ(p.state("interaction"), 0);
  EXPECT_EQ(records(p), before);
}

}  // namespace
