// Live monitors in the real program under the test's X server: a diagram whose router has its
// management address on the test's snmpd (127.0.0.1) and monitors of all seven kinds. "Start
// Monitors" from its context menu puts seven red markers above it; after one period the six
// checks that succeed turn their markers green and the UINT32 check whose value is out of its
// limits stays red; hovering a marker describes it; "Stop all Monitors" from the menu bar
// removes every marker; quitting with pollers running ends the program promptly.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "program_driver.h"
#include "tests/editing/null_engine_app.h"
#include "tests/monitoring/monitoring_test_support.h"

using namespace drive;

namespace {

constexpr uint32_t kElement = 0x01000000u;
constexpr int kActionsMenuX = 90 * 3 + 40, kMenuBarY = 10, kActionsItemX = 90 * 3 + 100;
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kStartAllItem = 3, kStopAllItem = 4;

// Pixels of the scene (below the menu bar, the toolbar and the mesh panel's row) of a saved
// picture that are clearly the markers' green or red.
struct Colours {
  long green = 0, red = 0;
};
Colours countColours(const std::string& png) {
  Colours c;
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
  irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(png.c_str());
  if (image) {
    const auto size = image->getDimension();
    for (irr::u32 y = 80; y < size.Height; ++y)
      for (irr::u32 x = 0; x < size.Width; ++x) {
        const irr::video::SColor p = image->getPixel(x, y);
        const int r = p.getRed(), g = p.getGreen(), b = p.getBlue();
        if (g > 120 && g > 2 * r && g > 2 * b) ++c.green;
        if (r > 120 && r > 2 * g && r > 2 * b) ++c.red;
      }
    image->drop();
  }
  device->drop();
  return c;
}

// The diagram file: a router from the "L3 Devices" group with the seven monitors.
std::string writeDiagram(const std::string& folder, uint16_t snmpPort, uint16_t tcpPort) {
  topo::GraphicsContext g;
  topo::testing::startNullEngine(g);
  std::string path = folder + "/monitored.t2d";
  {
    topo::MeshGroupLibrary library(&g);
    if (library.addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/ldevices.t2m") < 0) return "";
    topo::Diagram d;
    const int32_t slot = topo::addElement(d, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, topo::Rgb{90, 90, 160},
                                          topo::meshRefOf(0, 0), &library);
    if (slot < 0 || !topo::setElementL3Kind(d, slot, topo::L3KindDevice)) return "";
    topo::setElementName(d, slot, "router");
    topo::L3Device& dev = *topo::usedElement(d, slot)->l3Device;
    dev.mgmtIPv4 = {127, 0, 0, 1};
    dev.community = topo::nettest::Snmpd::kCommunity;
    dev.snmpPort = snmpPort;
    const std::string base = topo::nettest::Snmpd::kPassBase;
    auto add = [&](uint8_t kind, const char* name, const std::string& text = "", int64_t low = 0,
                   int64_t high = 0) {
      topo::Monitor m = topo::makeMonitor();
      m.kind = kind;
      m.name = name;
      m.text = text;
      m.low = low;
      m.high = high;
      m.port = tcpPort;
      topo::setMonitorFrequency(m, 10000);
      dev.monitors.push_back(m);
    };
    add(topo::MonitorPing, "ping");
    add(topo::MonitorTcpService, "web");
    add(topo::MonitorSnmpPing, "snmp");
    add(topo::MonitorSnmpInt32, "temperature", base + ".6", -10, 10);
    add(topo::MonitorSnmpUInt32, "load", base + ".3", 0, 100);  // 4294967295: out of limits
    add(topo::MonitorSnmpUInt64, "octets", base + ".2", 0, -1);
    add(topo::MonitorInterfaceStatus, "lo status", "lo");
    topo::DiagramFileContext ctx;
    ctx.meshes = &library;
    if (!topo::saveDiagram(d, path, ctx)) path.clear();
  }
  g.device->drop();
  return path;
}

TEST(MonitorProgram, MarkersTurnGreenAfterAPeriodAndStopAllRemovesThem) {
  topo::nettest::Snmpd agent;
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  topo::montest::TcpListener web;
  const std::string home = makeTempFolder("monitor-program");
  const std::string file = writeDiagram(home, agent.port(), web.port());
  ASSERT_FALSE(file.empty());

  ProgramDriver p(home, {file});
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 800 600"), 0);
  ASSERT_TRUE(p.waitState("width", 800));
  nextFrame(p);

  // "L3 Dev. Options" > "Start Monitors" on the router.
  ScreenPoint router = aim(p, kElement, where(p, "body 0"));
  ASSERT_TRUE(router.found);
  const std::string xy = std::to_string(router.x) + " " + std::to_string(router.y);
  p.send("mouse move " + xy);
  p.send("mouse rdown " + xy);
  p.send("mouse rup " + xy);
  nextFrame(p);
  ScreenPoint options{true, router.x + 40, router.y - 1 + 24 + 16 * 3};
  clickAt(p, options.x, options.y);
  nextFrame(p);
  clickAt(p, options.x - 69 + 100, options.y - 10 + 24 + 16 * 4);  // "Start Monitors"
  nextFrame(p);
  p.send("mouse move 780 580");
  nextFrame(p);
  const std::string red = home + "/markers_started.png";
  ASSERT_NE(p.ask("shot " + red, "@shot").find("ok"), std::string::npos);
  const Colours started = countColours(red);
  EXPECT_GT(started.red, 20) << "seven red markers";

  // One period (10 s) and a pass later the checks that succeed show green.
  std::this_thread::sleep_for(std::chrono::milliseconds(12500));
  nextFrame(p);
  const std::string green = home + "/markers_checked.png";
  ASSERT_NE(p.ask("shot " + green, "@shot").find("ok"), std::string::npos);
  const Colours checked = countColours(green);
  EXPECT_GT(checked.green, 4 * (started.green + 5)) << "six markers turned green";
  EXPECT_GT(checked.red, 0) << "the out-of-limits check stays red";
  EXPECT_LT(checked.red, started.red) << "only one red marker is left";

  // "Actions" > "Stop all Monitors".
  clickAt(p, kActionsMenuX, kMenuBarY);
  nextFrame(p);
  clickAt(p, kActionsItemX, menuItemY(kStopAllItem));
  nextFrame(p);
  p.send("mouse move 780 580");
  nextFrame(p);
  const std::string stopped = home + "/markers_stopped.png";
  ASSERT_NE(p.ask("shot " + stopped, "@shot").find("ok"), std::string::npos);
  const Colours none = countColours(stopped);
  EXPECT_LT(none.green, started.green + 5);
  EXPECT_LT(none.red, 5);
  EXPECT_EQ(p.state("modal"), 0) << "no message: monitors were running";

  // "Start all Monitors" again, then quit while the pollers run: the program ends promptly.
  clickAt(p, kActionsMenuX, kMenuBarY);
  nextFrame(p);
  clickAt(p, kActionsItemX, menuItemY(kStartAllItem));
  nextFrame(p);
  EXPECT_EQ(p.state("modal"), 0) << "no message: the router's monitors started";
  p.send("close");
  ASSERT_TRUE(p.waitState("modal", 12));
  const auto quitAt = std::chrono::steady_clock::now();
  p.send("mouse ldown 540 212");  // the "Quit" window's OK
  EXPECT_EQ(p.waitExit(), 0);
  const auto quitMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - quitAt)
                          .count();
  EXPECT_LT(quitMs, 3000) << "quitting waited for the pollers";
}

}  // namespace
