// Start-up without a file: the network diagram made behind the "New Diagram" window gets its
// shape libraries only once the window is gone without a choice, whichever way it went; the
// first frame, drawn before the rest of the fonts and pictures are loaded, already shows all it
// shows once they are.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "program_driver.h"
#include "session_pictures.h"

namespace {

struct Dismissal {
  const char* name;
  std::function<void(ProgramDriver&)> leave;
};

}  // namespace

TEST(StartUp, TheNetworkDiagramHasItsShapesOnceTheNewDiagramWindowGoesWithoutAChoice) {
  const Dismissal ways[] = {
      // The close box at the right end of the title bar of (200,140)-(800,470).
      {"close box", [](ProgramDriver& p) { drive::clickAt(p, 792, 146); }},
      // The window's close button, then CANCEL in the "Quit" window that replaced it.
      {"quit cancelled",
       [](ProgramDriver& p) {
         p.send("close");
         ASSERT_TRUE(p.waitState("modal", 12));
         drive::clickAt(p, 460, 212);
       }},
  };
  for (const Dismissal& way : ways) {
    SCOPED_TRACE(way.name);
    ProgramDriver p(makeTempFolder("home"), {});
    ASSERT_TRUE(p.waitState("modal", 4)) << p.otherOutput();
    way.leave(p);
    ASSERT_TRUE(p.waitState("modal", 0));
    // The mesh panel's second group of a network diagram, "L3 Devices", and its first mesh.
    drive::clickAt(p, 50, 78);
    drive::nextFrame(p);
    drive::placeFromPanel(p, 30, 115, 500, 400);
    EXPECT_TRUE(p.waitState("elements", 1)) << p.otherOutput();
  }
}

// The pictures the first frame goes without are loaded once it is up: the first frame shows the
// menus, the toolbar, the empty mesh panel and the floor under the darkened screen exactly as a
// later one does. Only the "New Diagram" window itself differs, fading in over 0.6 s.
TEST(StartUp, TheFirstFrameShowsOutsideTheOpeningWindowWhatLaterFramesShow) {
  ProgramDriver p(makeTempFolder("home"), {});
  const std::string folder = makeTempFolder("pictures");
  // Sent before the program runs its first frame: that frame's poll reads it.
  p.send("shot " + folder + "/first.bmp " + folder + "/first.png");
  ASSERT_NE(p.waitFor("@shot ok", 30000), "") << p.otherOutput();
  ASSERT_TRUE(p.waitState("modal", 4));
  usleep(800000);
  p.send("shot " + folder + "/later.bmp " + folder + "/later.png");
  ASSERT_NE(p.waitFor("@shot ok"), "");
  const session::Picture first = session::readBmp(folder + "/first.bmp");
  const session::Picture later = session::readBmp(folder + "/later.bmp");
  ASSERT_TRUE(first.valid());
  ASSERT_EQ(first.width, later.width);
  ASSERT_EQ(first.height, later.height);
  // The window (200,140)-(800,470) with the three rings of its frame.
  auto inWindow = [](int x, int y) { return x >= 196 && x < 804 && y >= 136 && y < 474; };
  int differing = 0, firstAt = -1;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      if (inWindow(x, y)) continue;
      const uint8_t* a = first.at(x, y);
      const uint8_t* b = later.at(x, y);
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
        if (firstAt < 0) firstAt = y * first.width + x;
        ++differing;
      }
    }
  EXPECT_EQ(differing, 0) << "first at " << firstAt % first.width << "," << firstAt / first.width
                          << "; pictures in " << folder;
}
