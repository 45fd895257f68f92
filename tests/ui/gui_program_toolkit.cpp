// The toolkit in the running program: the real program under the test's X server, driven with
// mouse events through its control channel, checked through pictures of its frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/app/program_driver.h"
#include "tests/app/program_steps.h"
#include "tests/app/session_pictures.h"

using namespace drive;

namespace {

constexpr int kWidth = 960, kHeight = 660;

class ProgramToolkit : public ::testing::Test {
 protected:
  ProgramToolkit() : folder_(makeTempFolder("toolkit")), p(makeTempFolder("home"), {}) {}

  void SetUp() override { ASSERT_TRUE(startNetworkDiagram(p, kWidth, kHeight)); }

  // A picture of the next frame: PNG for people, BMP for the checks.
  session::Picture shot(const std::string& name) {
    const std::string base = folder_ + "/" + name;
    std::string answer = p.ask("shot " + base + ".png " + base + ".bmp", "@shot");
    std::printf("picture: %s.png (%s)\n", base.c_str(), answer.c_str());
    return session::readBmp(base + ".bmp");
  }
  void mouse(const char* what, int x, int y) {
    p.send(std::string("mouse ") + what + " " + std::to_string(x) + " " + std::to_string(y));
    nextFrame(p);
  }
  static bool whiteish(const uint8_t* px) { return px[0] > 225 && px[1] > 225 && px[2] > 225; }
  static bool grey(const uint8_t* px) {
    return std::abs(px[0] - 128) < 20 && std::abs(px[1] - 128) < 20 && std::abs(px[2] - 128) < 20;
  }
  static bool dark(const uint8_t* px) { return px[0] < 120 && px[1] < 120 && px[2] < 120; }

  std::string folder_;
  ProgramDriver p;
};

// One session, as a user would go: hovering the "Move" group (it has two options) shows its
// name beside the unrolled list, and the names under the "L3 Devices" icons keep a clear gap
// between each other; Camera Settings' "Apply" is drawn pressed while the mouse button is held
// on it and raised again once it goes up; the Lighting window's "Light1" box, drawn over the
// unrolled mesh-panel group, takes the click aimed at it. One program start for all of it keeps
// the test short on a loaded machine.
TEST_F(ProgramToolkit, NamesButtonsAndWindowsOverThePanel) {
  {
    SCOPED_TRACE("toolbar and mesh names");
    mouse("move", 17, 33);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the name shows after 0.7 s
    const session::Picture hovered = shot("move-hovered");
    ASSERT_TRUE(hovered.valid());
    EXPECT_TRUE(whiteish(hovered.at(24 * 0 + 28 + 77, 36))) << "the name box of \"Move\"";
    int letters = 0;
    for (int y = 35; y < 49; ++y)
      for (int x = 28; x < 108; ++x) letters += dark(hovered.at(x, y));
    EXPECT_GT(letters, 10) << "the name \"Move\" in the box";

    const int rowTop = 56 + 15;  // the unrolled "L3 Devices" group's row
    for (int row = 0; row < 3; ++row) {
      const int y1 = rowTop + 25 + 50 * row;
      for (int col = 0; col < 3; ++col) {
        const int x1 = 15 + 47 * col;
        int inGap = 0;
        for (int y = y1 + 33; y < y1 + 46; ++y)
          for (int x = x1 + 37; x < x1 + 43; ++x) inGap += dark(hovered.at(x, y));
        EXPECT_EQ(inGap, 0) << "letters between the names of meshes " << row * 4 + col << " and "
                            << row * 4 + col + 1;
      }
    }
  }
  {
    SCOPED_TRACE("buttons and a window over the panel");
    clickAt(p, 100, 10);  // "View"
    clickAt(p, 100, 31);  // "Camera Type": Camera Settings at (500,200)-(800,430)
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past the window's fade-in
    const int ax = 500 + 150, ay = 200 + 15 + 195, top = 200 + 15 + 185;  // "Apply" and its top edge
    mouse("move", ax, ay);
    mouse("ldown", ax, ay);
    const session::Picture held = shot("apply-held");
    ASSERT_TRUE(held.valid());
    EXPECT_TRUE(grey(held.at(ax, top))) << "held: the grey top edge of a pressed button";
    mouse("lup", ax, ay);
    const session::Picture released = shot("apply-released");
    ASSERT_TRUE(released.valid());
    EXPECT_TRUE(whiteish(released.at(ax, top))) << "released: the white top edge of a raised button";

    clickAt(p, 200, 10);   // "Options"
    clickAt(p, 200, 163);  // "Lights": Lighting at (120,140)-(940,600), over the panel's left part
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const session::Picture before = shot("lighting");
    clickAt(p, 120 + 60 + 5, 140 + 15 + 105 + 5);  // the "Light1" box, over the unrolled group
    nextFrame(p);
    const session::Picture after = shot("light1-enabled");
    ASSERT_TRUE(after.valid());
    EXPECT_EQ(p.state("interaction"), 0) << "the panel behind the window started no placing";
    // Light1's "LIGHT DATA" box appears in the window, right of the panel.
    EXPECT_GT(session::changedShare(before, after, 265, 400, 55, 100), 0.3) << "Light1 was not enabled";
  }
}

}  // namespace
