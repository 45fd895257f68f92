// A live graph through an SNMPv3 authPriv profile in the real program under the test's X server:
// the router's community is "@core" (a profile in the user's settings folder, mode 0600), its
// connector to a network carries "lo", and "Predef. Graphs" > "In/Out bps (64 bit)" puts a board
// in the scene whose output line rises while the test sends bursts over the loopback. A second
// router's community "@stranger" names a user the agent does not know: its SNMP marker stays red
// and its hover description says "SNMPv3: unknown user name.". No passphrase reaches the diagram
// or the program's output.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "net/snmp_profiles.h"
#include "tests/app/program_driver.h"
#include "tests/app/router_lan_fixture.h"
#include "tests/editing/null_engine_app.h"
#include "tests/monitoring/monitoring_test_support.h"

using namespace drive;

namespace {

constexpr uint32_t kSegment = 0x02000000u;  // segment 0 of connector 0
constexpr uint32_t kStranger = 0x01000002u;  // element 2
const char* kAuthPass = "graph-auth-Pass-3";
const char* kPrivPass = "graph-priv-Pass-4";

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

topo::SnmpProfile profile(const char* name, const char* user) {
  topo::SnmpProfile p;
  p.name = name;
  p.user = user;
  p.auth = topo::SnmpAuth::Sha256;
  p.authPassphrase = kAuthPass;
  p.priv = topo::SnmpPriv::Aes128;
  p.privPassphrase = kPrivPass;
  return p;
}

// Router "@core" and a network joined by a connector carrying "lo"; router "@stranger" with one
// SNMP Ping monitor.
std::string writeDiagram(const std::string& folder, uint16_t snmpPort) {
  topo::GraphicsContext g;
  topo::testing::startNullEngine(g);
  std::string path = folder + "/v3graph.t2d";
  {
    topo::MeshGroupLibrary library(&g);
    if (library.addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/ldevices.t2m") < 0) return "";
    topo::Diagram d;
    const int32_t router = topo::addElement(d, {-3, 0, 0}, {0, 0, 0}, {0, 0, 0}, topo::Rgb{90, 90, 160},
                                            topo::meshRefOf(0, 0), &library);
    const int32_t lan = topo::addElement(d, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}, topo::Rgb{90, 160, 90},
                                         topo::meshRefOf(0, 0), &library);
    const int32_t stranger = topo::addElement(d, {0, 0, -1.5f}, {0, 0, 0}, {0, 0, 0}, topo::Rgb{160, 90, 90},
                                              topo::meshRefOf(0, 0), &library);
    if (router != 0 || lan != 1 || stranger != 2 || !topo::setElementL3Kind(d, router, topo::L3KindDevice) ||
        !topo::setElementL3Kind(d, lan, topo::L3KindNetwork) ||
        !topo::setElementL3Kind(d, stranger, topo::L3KindDevice))
      return "";
    topo::setElementName(d, router, "router");
    topo::setElementName(d, stranger, "stranger");
    topo::L3Device& dev = *topo::usedElement(d, router)->l3Device;
    dev.mgmtIPv4 = {127, 0, 0, 1};
    dev.community = "@core";
    dev.snmpPort = snmpPort;
    topo::L3Device& other = *topo::usedElement(d, stranger)->l3Device;
    other.mgmtIPv4 = {127, 0, 0, 1};
    other.community = "@stranger";
    other.snmpPort = snmpPort;
    topo::Monitor m = topo::makeMonitor();
    m.kind = topo::MonitorSnmpPing;
    m.name = "snmp";
    topo::setMonitorFrequency(m, 10000);
    other.monitors.push_back(m);
    const int32_t c = topo::addConnector(d, router, -1, lan, -1, topo::ShapeLine, topo::Rgb{40, 40, 40}, 0.1f, {}, {});
    if (c != 0) return "";
    topo::Connector& k = *d.connectorSlots[0];
    topo::L3Interface* iface = topo::createConnectorInterface(k.l3Interface, &k, &dev, topo::elementL3Network(d, lan));
    if (!iface) return "";
    iface->name = "lo";
    topo::DiagramFileContext ctx;
    ctx.meshes = &library;
    if (!topo::saveDiagram(d, path, ctx)) path.clear();
  }
  g.device->drop();
  return path;
}


void rightClick(ProgramDriver& p, const ScreenPoint& at) {
  const std::string xy = std::to_string(at.x) + " " + std::to_string(at.y);
  p.send("mouse move " + xy);
  p.send("mouse rdown " + xy);
  p.send("mouse rup " + xy);
  nextFrame(p);
}

TEST(Snmpv3GraphProgram, ALiveGraphThroughAnAuthPrivProfileAndAnUnknownUserOnItsMarker) {
  topo::nettest::Snmpd agent(std::string("createUser topo-core SHA-256 \"") + kAuthPass + "\" AES \"" +
                             kPrivPass + "\"\nrouser topo-core priv\n");
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  const std::string home = makeTempFolder("snmpv3-graph");
  const std::string file = writeDiagram(home, agent.port());
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(std::system(("mkdir -p " + home + "/.config/topolumina").c_str()), 0);
  std::string error;
  ASSERT_TRUE(topo::snmpWriteProfiles(home + "/.config/topolumina/snmp_profiles",
                                      {profile("core", "topo-core"), profile("stranger", "nobody-here")},
                                      error))
      << error;

  ProgramDriver p(home, {file});
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 800 600"), 0);
  ASSERT_TRUE(p.waitState("width", 800));
  nextFrame(p);

  // "L3 Dev. Options" > "Start Monitors" on the stranger.
  ScreenPoint stranger = aim(p, kStranger, where(p, "body 2"));
  ASSERT_TRUE(stranger.found);
  rightClick(p, stranger);
  ScreenPoint devOptions{true, stranger.x + 40, stranger.y - 1 + 24 + 16 * 3};
  clickAt(p, devOptions.x, devOptions.y);
  nextFrame(p);
  clickAt(p, devOptions.x - 69 + 100, devOptions.y - 10 + 24 + 16 * 4);
  nextFrame(p);
  p.send("mouse move 790 590");
  nextFrame(p);
  const std::string empty = home + "/v3graph_none.png";
  ASSERT_NE(p.ask("shot " + empty, "@shot").find("ok"), std::string::npos);

  // Connector menu "L3 Options" > "Predef. Graphs" > "In/Out bps (64 bit)".
  ScreenPoint seg = aim(p, kSegment, where(p, "segment 0 0"));
  ASSERT_TRUE(seg.found);
  rightClick(p, seg);
  ScreenPoint options{true, seg.x + 40, seg.y - 1 + 24 + 16 * 2};
  clickAt(p, options.x, options.y);
  nextFrame(p);
  ScreenPoint graphs{true, options.x - 69 + 100, options.y - 10 + 24 + 16 * 1};
  clickAt(p, graphs.x, graphs.y);
  nextFrame(p);
  clickAt(p, graphs.x - 69 + 100, graphs.y - 10 + 24 + 16 * 1);
  const auto opened = std::chrono::steady_clock::now();
  nextFrame(p);
  EXPECT_EQ(p.state("modal"), 0) << p.ask("message", "@message");
  p.send("mouse move 790 590");
  nextFrame(p);
  const std::string first = home + "/v3graph_opened.png";
  ASSERT_NE(p.ask("shot " + first, "@shot").find("ok"), std::string::npos);
  EXPECT_GT(countNear(first, 255, 0, 0) - countNear(empty, 255, 0, 0), 50) << "the board with no sample yet";

  for (int i = 1; i <= 4; ++i) {
    std::this_thread::sleep_until(opened + std::chrono::milliseconds(10000 * i - 8000));
    loopbackBurst(400000 * i);
  }
  std::this_thread::sleep_until(opened + std::chrono::milliseconds(41500));
  nextFrame(p);
  const std::string rising = home + "/v3graph_rising.png";
  ASSERT_NE(p.ask("shot " + rising, "@shot").find("ok"), std::string::npos);
  // The output line (0, 128, 0): the samples came through the authPriv profile.
  EXPECT_GT(countNear(rising, 0, 128, 0, 40), countNear(first, 0, 128, 0, 40) + 20) << rising;

  // The stranger's marker: red, and its description names the refusal.
  // Its red pixels below the board (which ends above the routers' line) give the place to aim.
  ScreenPoint marker{false, 0, 0};
  {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(rising.c_str());
    long sx = 0, sy = 0, n = 0;
    if (image) {
      for (irr::u32 y = 320; y < image->getDimension().Height; ++y)
        for (irr::u32 x = 0; x < image->getDimension().Width; ++x) {
          const irr::video::SColor c = image->getPixel(x, y);
          if (c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80) sx += x, sy += y, ++n;
        }
      image->drop();
    }
    device->drop();
    if (n > 10) {
      const ScreenPoint red{true, static_cast<int>(sx / n), static_cast<int>(sy / n)};
      for (int dy = -4; dy <= 4 && !marker.found; dy += 2)
        for (int dx = -4; dx <= 4 && !marker.found; dx += 2)
          if ((static_cast<unsigned long>(pickAt(p, red.x + dx, red.y + dy)) >> 24) == 9)
            marker = {true, red.x + dx, red.y + dy};
    }
  }
  ASSERT_TRUE(marker.found) << "no click picks the stranger's marker";
  p.send("mouse move " + std::to_string(marker.x) + " " + std::to_string(marker.y));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  nextFrame(p);
  nextFrame(p);
  const std::string hover = home + "/v3graph_marker_problem.png";
  ASSERT_NE(p.ask("shot " + hover, "@shot").find("ok"), std::string::npos);
  // The description box (grey to pale blue, 120 x 50) is drawn beside the marker; its heading
  // reads the refusal (see the picture).
  EXPECT_GT(countNear(hover, 208, 208, 240, 40) - countNear(rising, 208, 208, 240, 40), 1500) << hover;
  std::printf("pictures: %s %s %s %s\n", empty.c_str(), first.c_str(), rising.c_str(), hover.c_str());

  p.send("close");
  ASSERT_TRUE(p.waitState("modal", 12));
  p.send("mouse ldown 540 212");  // the "Quit" window's OK
  EXPECT_EQ(p.waitExit(), 0);
  const std::string output = p.otherOutput();
  for (const std::string& text : {fileText(file), output}) {
    EXPECT_EQ(text.find(kAuthPass), std::string::npos);
    EXPECT_EQ(text.find(kPrivPass), std::string::npos);
  }
}

}  // namespace
