// The monitors window in the real program under the test's X server, through mouse and key events
// only: a router made an L3 device gets "Monitors of r1" from "Edit Monitors", a monitor added with
// "ADD MONITOR", turned into a TCP Service on port 8080 and a ten-second period typed as 5 s, then
// saved. After every step the diagram is saved through "Save As..." and read back here with the
// program's own reader; undo and redo from the toolbar give back the files from before and after
// each step, and "Test Now" against a listener of the test's own answers in the window.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "files/diagram_file.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "program_driver.h"
#include "program_steps.h"
#include "tests/history/diagram_snapshot.h"
#include "tests/monitoring/monitoring_test_support.h"

using namespace drive;
using topo::testing::DiagramSnapshot;

namespace {

constexpr int kTitleBar = 15;
constexpr int kFileMenuX = 40, kMenuBarY = 10, kMenuItemX = 100;
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kSaveAsItem = 6;
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
constexpr int kUndoX = 233, kRedoX = 257, kToolbarY = 33;
constexpr int kKeyBack = 0x08, kKeyEnd = 0x23;
constexpr uint32_t kElement = 0x01000000u;
// "Monitors of %s" as it is built, and its widgets' centres inside it.
constexpr int kLeft = 120, kTop = 110;
constexpr int kAddX = 66, kAddY = 282, kSaveX = 305, kSaveY = 278, kTestX = 395, kTestY = 278;
constexpr int kTypeX = 385, kTypeY = 47;  // first row of "Monitor Type"
constexpr int kFieldX = 400, kFrequencyY = 167, kPortY = 192;

struct Loaded {
  topo::Diagram diagram;
  bool ok = false;
};

DiagramSnapshot documentOf(const std::string& path, std::vector<topo::Monitor>* monitors = nullptr) {
  Loaded l;
  l.ok = topo::loadDiagram(l.diagram, path, topo::DiagramFileContext{});
  EXPECT_TRUE(l.ok) << path << ": " << l.diagram.loadStatus;
  DiagramSnapshot s = topo::testing::snapshotOf(l.diagram);
  for (auto& e : s.elements) e.second.selected = 0;
  if (monitors) {
    const topo::L3Device* device = topo::elementL3Device(l.diagram, 0);
    EXPECT_NE(device, nullptr);
    if (device) *monitors = device->monitors;
  }
  return s;
}

class MonitorWindowProgram : public ::testing::Test {
 protected:
  MonitorWindowProgram() : folder_(makeTempFolder("monwin")), p(makeTempFolder("home"), {}) {}

  int history() {
    std::smatch m;
    const std::string r = records(p);
    if (std::regex_search(r, m, std::regex(" history=(\\d+)/(\\d+)"))) return std::stoi(m[1]);
    return -1;
  }
  std::string save(const std::string& name) {
    clickAt(p, kFileMenuX, kMenuBarY);
    nextFrame(p);
    clickAt(p, kMenuItemX, menuItemY(kSaveAsItem));
    EXPECT_TRUE(p.waitState("modal", 7));
    typeText(p, folder_ + "/" + name);
    nextFrame(p);
    clickAt(p, kChooserAcceptX, kChooserAcceptY);
    EXPECT_TRUE(p.waitState("modal", 0)) << p.ask("chooser", "@chooser");
    return folder_ + "/" + name;
  }
  void clickIn(int left, int top, int x, int y) {
    clickAt(p, left + x, top + kTitleBar + y);
    nextFrame(p);
  }
  void typeIn(int left, int top, int x, int y, const std::string& text) {
    clickIn(left, top, x, y);
    pressKey(p, kKeyEnd, 0);
    for (int i = 0; i < 20; ++i) pressKey(p, kKeyBack, 0);
    typeText(p, text);
    nextFrame(p);
  }
  // Right click on the element, then item `row` of its menu.
  ScreenPoint menuItem(ScreenPoint at, int row) {
    const std::string xy = std::to_string(at.x) + " " + std::to_string(at.y);
    p.send("mouse move " + xy);
    p.send("mouse rdown " + xy);
    p.send("mouse rup " + xy);
    nextFrame(p);
    ScreenPoint item{true, at.x + 40, at.y - 1 + 24 + 16 * row};
    clickAt(p, item.x, item.y);
    nextFrame(p);
    return item;
  }
  ScreenPoint body() {
    ScreenPoint b = aim(p, kElement, where(p, "body 0"));
    EXPECT_TRUE(b.found);
    return b;
  }
  std::string message() { return p.ask("message", "@message"); }

  std::string folder_;
  ProgramDriver p;
};

TEST_F(MonitorWindowProgram, AddTypeAndSaveAreEachOneStepOfTheHistory) {
  topo::montest::TcpListener listener;
  ASSERT_NE(listener.port(), 0);
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  placeFromPanel(p, 30, 115, 450, 400);
  ASSERT_TRUE(p.waitState("elements", 1));
  // Properties: the name and "L3 Device".
  menuItem(body(), 0);
  typeIn(300, 100, 250, 17, "r1");
  clickIn(300, 100, 205, 55 + 15 * 2 + 7);
  clickIn(300, 100, 65, 360);
  // "L3 Dev. Options", "MGMT, Loopback & SNMP": 127.0.0.1, where the listener is.
  const ScreenPoint options = menuItem(body(), 3);
  clickAt(p, options.x - 69 + 100, options.y - 10 + 24 + 16 * 0);
  nextFrame(p);
  typeIn(350, 150, 200, 16, "127.0.0.1");
  clickIn(350, 150, 82, 160);  // OK
  const std::string s0 = save("s0.t2d");
  const int h0 = history();
  {
    topo::Diagram saved;
    ASSERT_TRUE(topo::loadDiagram(saved, s0, topo::DiagramFileContext{}));
    const topo::L3Device* device = topo::elementL3Device(saved, 0);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->mgmtIPv4, (topo::IPv4Bytes{127, 0, 0, 1}));
  }

  // "Edit Monitors": the fifth entry while the device has neither graphs nor monitors.
  const ScreenPoint again = menuItem(body(), 3);
  clickAt(p, again.x - 69 + 100, again.y - 10 + 24 + 16 * 4);
  nextFrame(p);
  ASSERT_EQ(message().find("shown=1"), std::string::npos) << message();
  clickIn(kLeft, kTop, kAddX, kAddY);  // "ADD MONITOR"
  ASSERT_EQ(history(), h0 + 1);
  std::vector<topo::Monitor> monitors;
  const std::string s1 = save("s1.t2d");
  const DiagramSnapshot one = documentOf(s1, &monitors);
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].name, "PING MONITOR");
  EXPECT_EQ(monitors[0].kind, topo::MonitorPing);
  EXPECT_EQ(monitors[0].frequencyMs, 30000u);

  // The new monitor is chosen: "TCP Service", the listener's port, 5 s, "Test Now", "Save".
  clickIn(kLeft, kTop, kTypeX, kTypeY + 15 + 7);
  typeIn(kLeft, kTop, kFieldX, kPortY, std::to_string(listener.port()));
  typeIn(kLeft, kTop, kFieldX, kFrequencyY, "5");
  clickIn(kLeft, kTop, kTestX, kTestY);
  EXPECT_EQ(history(), h0 + 1);  // testing stores nothing
  // The listener takes the connection on its own thread.
  for (int i = 0; i < 100 && listener.accepted() < 1; ++i) usleep(20000);
  EXPECT_GE(listener.accepted(), 1);
  clickIn(kLeft, kTop, kSaveX, kSaveY);
  ASSERT_EQ(history(), h0 + 2);
  EXPECT_EQ(message().find("shown=1"), std::string::npos) << message();
  const std::string s2 = save("s2.t2d");
  const DiagramSnapshot two = documentOf(s2, &monitors);
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].kind, topo::MonitorTcpService);
  EXPECT_EQ(monitors[0].port, listener.port());
  EXPECT_EQ(monitors[0].frequencyMs, 10000u);

  // Undo and redo from the toolbar give back each file.
  const DiagramSnapshot none = documentOf(s0);
  struct Step {
    int x;
    const DiagramSnapshot* expected;
    int history;
  } steps[] = {{kUndoX, &one, h0 + 1}, {kUndoX, &none, h0}, {kRedoX, &one, h0 + 1}, {kRedoX, &two, h0 + 2}};
  int n = 0;
  for (const Step& s : steps) {
    clickAt(p, s.x, kToolbarY);
    nextFrame(p);
    ASSERT_EQ(history(), s.history);
    EXPECT_EQ(message().find("shown=1"), std::string::npos) << message();
    const std::string file = save("u" + std::to_string(n++) + ".t2d");
    EXPECT_EQ(topo::testing::diffSnapshots(*s.expected, documentOf(file)), "") << "step " << n;
  }
  // The window came back after the last redo: its "ADD MONITOR" adds a second monitor.
  clickIn(kLeft, kTop, kAddX, kAddY);
  EXPECT_EQ(history(), h0 + 3);
}

}  // namespace
