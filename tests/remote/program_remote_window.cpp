// The remote-access window in the real program under the test's X server, through mouse and key
// events only: a router gets "r1 Remote Access" from its context menu, a definition is added
// with the New Remote Access form, moved up, another deleted, the last step undone from the
// toolbar (the window comes back), and pressing the new definition's button starts the "ssh"
// client of the installation folder, here a double that records its arguments. The xdg-open,
// terminal and RDP client on PATH are doubles too. Pictures of the window are taken on the way
// (into $TOPO_REMOTE_SHOTS when set).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "remote/remote_window.h"
#include "remote_test_support.h"
#include "tests/app/program_driver.h"
#include "tests/app/program_steps.h"

using namespace drive;
using topo::remotetest::Doubles;
using topo::remotetest::readRecords;
using topo::remotetest::waitRecords;

namespace {

constexpr int kTitleBar = 15;
constexpr int kUndoX = 233, kToolbarY = 33;
constexpr int kHelpMenuX = 404, kMenuBarY = 10;
constexpr int kKeyBack = 0x08, kKeyEnd = 0x23;
constexpr uint32_t kElement = 0x01000000u;
const int32_t kWindowId = (0x03 << 24) | 0;

// The installation folder the program runs with: the built data linked in, and the "ssh" client
// replaced by the recording double.
std::string clientFolder(const Doubles& d) {
  const std::string folder = d.root + "/install";
  ::mkdir(folder.c_str(), 0755);
  for (const char* sub : {"fonts", "bitmaps", "meshes"})
    EXPECT_EQ(::symlink((std::string(TOPO_DATA_DIR) + "/" + sub).c_str(), (folder + "/" + sub).c_str()), 0);
  topo::remotetest::writeDouble(folder, "ssh");
  return folder;
}

class RemoteWindowProgram : public ::testing::Test {
 protected:
  RemoteWindowProgram()
      : pathSet_(setPath()), install_(clientFolder(doubles_)),
        p(makeTempFolder("home"), {"--data-dir", install_}) {
    const char* shots = std::getenv("TOPO_REMOTE_SHOTS");
    shots_ = shots ? shots : doubles_.root;
  }

  // The doubles first, the system's programs (xdotool) after them.
  bool setPath() {
    ::setenv("PATH", (doubles_.bin + ":" + doubles_.savedPath).c_str(), 1);
    return true;
  }
  // A click at a point of the remote-access window's content, wherever the window manager put it.
  void clickIn(int x, int y) {
    int left = 0, top = 0, right = 0, bottom = 0;
    const std::string w = window();
    ASSERT_EQ(std::sscanf(w.c_str() + w.find("rect="), "rect=%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << w;
    clickAt(p, left + x, top + kTitleBar + y);
    nextFrame(p);
  }
  void typeIn(int x, int y, const std::string& text) {
    clickIn(x, y);
    pressKey(p, kKeyEnd, 0);
    for (int i = 0; i < 20; ++i) pressKey(p, kKeyBack, 0);
    typeText(p, text);
    nextFrame(p);
  }
  // Clicks an edit box at the screen point, empties it and types.
  void typeAt(int x, int y, const std::string& text) {
    clickAt(p, x, y);
    nextFrame(p);
    pressKey(p, kKeyEnd, 0);
    for (int i = 0; i < 20; ++i) pressKey(p, kKeyBack, 0);
    typeText(p, text);
    nextFrame(p);
  }
  void menuItem(ScreenPoint at, int row) {
    const std::string xy = std::to_string(at.x) + " " + std::to_string(at.y);
    p.send("mouse move " + xy);
    p.send("mouse rdown " + xy);
    p.send("mouse rup " + xy);
    nextFrame(p);
    clickAt(p, at.x + 40, at.y - 1 + 24 + 16 * row);
    nextFrame(p);
  }
  ScreenPoint body() {
    ScreenPoint b = aim(p, kElement, where(p, "body 0"));
    EXPECT_TRUE(b.found);
    return b;
  }
  int history() {
    std::smatch m;
    const std::string r = records(p);
    if (std::regex_search(r, m, std::regex(" history=(\\d+)/(\\d+)"))) return std::stoi(m[1]);
    return -1;
  }
  std::string window() { return p.ask("window " + std::to_string(kWindowId), "@window"); }
  // The captions of the definition buttons, in order.
  std::vector<std::string> buttons() {
    const std::string w = window();
    std::vector<std::string> out;
    for (int i = 0;; ++i) {
      const std::string key = " " + std::to_string(100 + 10 * i) + ":button=\"";
      const size_t at = w.find(key);
      if (at == std::string::npos) return out;
      const size_t start = at + key.size();
      out.push_back(w.substr(start, w.find('"', start) - start));
    }
  }
  void shot(const std::string& name) {
    const std::string path = shots_ + "/" + name;
    p.send("shot " + path);
    EXPECT_NE(p.waitFor("@shot").find("ok"), std::string::npos) << path;
  }
  static int rowY(int i) { return topo::kRemoteFirstRowTop + topo::kRemoteRowStep * i + 10; }

  Doubles doubles_;
  bool pathSet_;
  std::string install_;
  std::string shots_;
  ProgramDriver p;
};

TEST_F(RemoteWindowProgram, AddMoveDeleteUndoAndStart) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 600));
  placeFromPanel(p, 30, 115, 300, 450);
  ASSERT_TRUE(p.waitState("elements", 1));
  // Properties (at 300, 100): the name r1 in its name box, then OK.
  menuItem(body(), 0);
  typeAt(300 + 250, 100 + kTitleBar + 17, "r1");
  clickAt(p, 300 + 65, 100 + kTitleBar + 360);
  nextFrame(p);
  // "Remote Access/Commands": the router brings its definitions by mesh type.
  menuItem(body(), 2);
  const std::string opened = window();
  ASSERT_NE(opened.find("shown=1"), std::string::npos) << opened;
  EXPECT_NE(opened.find("title=\"r1 Remote Access\""), std::string::npos) << opened;
  EXPECT_EQ(p.ask("message", "@message").find("shown=1"), std::string::npos);
  const std::vector<std::string> start = buttons();
  const int n0 = static_cast<int>(start.size());
  ASSERT_GE(n0, 1) << opened;
  shot("remote_1_opened.png");

  // Edit mode, then a new SSH definition to the IPv4 address 127.0.0.1 on port 2222, "mine".
  constexpr int kWidth = topo::kRemoteWindowWidth, kField = kWidth - 125;  // the fields' column
  clickIn(kWidth - 115, 7);
  const int g = topo::kRemoteFirstRowTop + topo::kRemoteRowStep * n0;
  clickIn(55, g + 35 + 15 * 0 + 7);   // Protocol: SSH
  clickIn(170, g + 35 + 15 * 4 + 7);  // Address Type: IPv4
  typeIn(kField, g + 20 + 6, "mine");            // Name
  typeIn(kField, g + 42 + 6, "127.0.0.1");       // IPv4
  typeIn(kField, g + 64 + 6, "2222");            // Port
  shot("remote_2_form.png");
  const int h0 = history();
  clickIn(kField - 85, g + 148 + 10);  // NEW
  ASSERT_EQ(history(), h0 + 1) << window() << p.ask("message", "@message");
  std::vector<std::string> added = start;
  added.push_back("mine");
  EXPECT_EQ(buttons(), added);

  // "^" on the new one (it changes places with the one above), then DEL on the first one.
  clickIn(12, rowY(n0));
  ASSERT_EQ(history(), h0 + 2);
  std::vector<std::string> moved = added;
  std::swap(moved[static_cast<size_t>(n0 - 1)], moved[static_cast<size_t>(n0)]);
  EXPECT_EQ(buttons(), moved);
  clickIn(kWidth - 83, rowY(0));  // DEL
  ASSERT_EQ(history(), h0 + 3);
  EXPECT_EQ(buttons(), std::vector<std::string>(moved.begin() + 1, moved.end()));
  shot("remote_3_edited.png");

  // Undo from the toolbar: the deleted definition is back, and so is the window.
  clickAt(p, kUndoX, kToolbarY);
  nextFrame(p);
  ASSERT_EQ(history(), h0 + 2);
  EXPECT_NE(window().find("shown=1"), std::string::npos);
  EXPECT_EQ(buttons(), moved);
  shot("remote_4_undone.png");

  // Pressing "mine" starts the client of the installation folder with HOST -P PORT.
  clickIn(200, rowY(n0 - 1));
  const auto records = waitRecords(doubles_.records, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "ssh");
  EXPECT_EQ(records[0].arguments, (std::vector<std::string>{"127.0.0.1", "-P", "2222"}));
  EXPECT_EQ(p.ask("message", "@message").find("shown=1"), std::string::npos);
  shot("remote_5_started.png");

  // A CUSTOM line that cannot be expanded ("%x") is kept, and pressing it says so and starts
  // nothing.
  topo::remotetest::clearFolder(doubles_.records);
  clickIn(kWidth - 115, 7);
  const int g2 = topo::kRemoteFirstRowTop + topo::kRemoteRowStep * (n0 + 1);
  clickIn(55, g2 + 35 + 15 * 6 + 7);  // Protocol: CUSTOM
  typeIn(kField, g2 + 20 + 6, "bad");
  typeIn(kField, g2 + 42 + 6, "ping %x");
  clickIn(kField - 85, g2 + 148 + 10);  // NEW
  ASSERT_EQ(history(), h0 + 3) << window();
  ASSERT_EQ(buttons().back(), "bad");
  clickIn(200, rowY(n0 + 1));
  const std::string refused = p.ask("message", "@message");
  EXPECT_NE(refused.find("shown=1"), std::string::npos) << refused;
  EXPECT_NE(refused.find("There was an error running this command."), std::string::npos) << refused;
  shot("remote_6_refused.png");
  clickAt(p, 200 + 300, 140 + kTitleBar + 75);  // the message window's OK
  nextFrame(p);
  EXPECT_EQ(p.ask("message", "@message").find("shown=1"), std::string::npos);
  usleep(200 * 1000);
  EXPECT_TRUE(readRecords(doubles_.records).empty());

  // Help > Manual opens the documentation page in the browser (xdg-open, a double here).
  topo::remotetest::clearFolder(doubles_.records);
  clickAt(p, kHelpMenuX, kMenuBarY);
  nextFrame(p);
  clickAt(p, kHelpMenuX + 40, kMenuBarY + 21);
  nextFrame(p);
  const auto browser = waitRecords(doubles_.records, 1);
  ASSERT_EQ(browser.size(), 1u) << p.ask("message", "@message");
  EXPECT_EQ(browser[0].program, "xdg-open");
  ASSERT_EQ(browser[0].arguments.size(), 1u);
  EXPECT_EQ(browser[0].arguments[0].rfind("http://", 0), 0u) << browser[0].arguments[0];
}

}  // namespace
