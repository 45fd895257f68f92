// SNMPv3 in the real program under the test's X server: Options > "SNMPv3 Profiles" makes a
// profile (passphrases shown as dots) and writes it to the settings folder with mode 0600; a
// router whose community is "@core" is then monitored through that authPriv profile against the
// test's snmpd, and its SNMP markers turn green. No passphrase reaches the diagram, the window's
// description or the program's output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "net/snmp_profiles.h"
#include "tests/app/program_driver.h"
#include "tests/editing/null_engine_app.h"
#include "tests/net/net_test_support.h"

using namespace drive;

namespace {

// The high byte tells the kind of thing picked and the low bits its index, so this is element 0,
// the only one in the diagram.
constexpr uint32_t kElement = 0x01000000u;
constexpr int kTitleBar = 15;
constexpr int kKeyBack = 0x08, kKeyEnd = 0x23;
constexpr int kOptionsMenuX = 90 * 2 + 40, kOptionsItemX = 90 * 2 + 100, kMenuBarY = 10;
constexpr int kProfilesItem = 7;
const char* kAuthPass = "auth-Passphrase-7";
const char* kPrivPass = "priv-Passphrase-9";

struct Colours {
  long green = 0, red = 0;
};
// Counts clearly green and clearly red pixels, skipping the top 80 rows. A channel must exceed 120
// and be more than twice each of the others: (0, 128, 0) is green, while white, grey and yellow
// count as neither. An unreadable picture gives zero for both. The NULL device serves only to
// decode the file.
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
    // The image belongs to the caller and is released before the device that made it.
    image->drop();
  }
  device->drop();
  return c;
}

// A router on 127.0.0.1 whose community selects profile "core", with three SNMP monitors.
std::string writeDiagram(const std::string& folder, uint16_t snmpPort) {
  topo::GraphicsContext g;
  topo::testing::startNullEngine(g);
  std::string path = folder + "/v3.t2d";
  {
    // The library keeps a pointer to g, so the inner block destroys it and the diagram before the
    // device is dropped.
    topo::MeshGroupLibrary library(&g);
    if (library.addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/ldevices.t2m") < 0) return "";
    topo::Diagram d;
    const int32_t slot = topo::addElement(d, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, topo::Rgb{90, 90, 160},
                                          topo::meshRefOf(0, 0), &library);
    // The element must become a device first, since the l3Device dereferenced below comes with
    // that kind.
    if (slot < 0 || !topo::setElementL3Kind(d, slot, topo::L3KindDevice)) return "";
    topo::setElementName(d, slot, "router");
    topo::L3Device& dev = *topo::usedElement(d, slot)->l3Device;
    dev.mgmtIPv4 = {127, 0, 0, 1};
    dev.community = "@core";
    dev.snmpPort = snmpPort;
    // The meaning of text depends on the kind: an OID for the 64-bit counter, an interface name
    // for the status monitor, and nothing for the ping. All three run every 10 seconds, which sets
    // the wait further down.
    auto add = [&](uint8_t kind, const char* name, const std::string& text, int64_t high) {
      topo::Monitor m = topo::makeMonitor();
      m.kind = kind;
      m.name = name;
      m.text = text;
      m.low = 0;
      m.high = high;
      topo::setMonitorFrequency(m, 10000);
      dev.monitors.push_back(m);
    };
    add(topo::MonitorSnmpPing, "snmp", "", 0);
    add(topo::MonitorSnmpUInt64, "octets", std::string(topo::nettest::Snmpd::kPassBase) + ".2", -1);
    add(topo::MonitorInterfaceStatus, "lo status", "lo", 0);
    topo::DiagramFileContext ctx;
    ctx.meshes = &library;
    // A failed save is reported as an empty path, like the earlier failures.
    if (!topo::saveDiagram(d, path, ctx)) path.clear();
  }
  g.device->drop();
  return path;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// Reads the window's place from its description, so that clicks follow it wherever it opens.
// Without a rect in the answer all four values stay 0.
Rect windowAt(ProgramDriver& p, int id) {
  const std::string w = p.ask("window " + std::to_string(id), "@window");
  Rect r;
  const size_t at = w.find("rect=");
  if (at != std::string::npos) sscanf(w.c_str() + at, "rect=%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

TEST(Snmpv3Program, ProfileMadeInTheWindowMonitorsARouterThroughAuthPriv) {
  // The agent grants this user access at the priv level only. A request without authentication or
  // encryption is refused, so green markers prove that both passphrases worked.
  topo::nettest::Snmpd agent(std::string("createUser topo-core SHA-256 \"") + kAuthPass +
                             "\" AES \"" + kPrivPass + "\"\nrouser topo-core priv\n");
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  // The program gets this temporary folder as its home, which keeps its settings apart from those
  // of the person running the test.
  const std::string home = makeTempFolder("snmpv3-program");
  const std::string file = writeDiagram(home, agent.port());
  ASSERT_FALSE(file.empty());

  ProgramDriver p(home, {file});
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  ASSERT_TRUE(p.waitState("modal", 0));
  // The fixed click positions below assume an 800 x 600 window, so the test waits until the
  // program reports the new width.
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 800 600"), 0);
  ASSERT_TRUE(p.waitState("width", 800));
  nextFrame(p);

  // Options > "SNMPv3 Profiles".
  clickAt(p, kOptionsMenuX, kMenuBarY);
  nextFrame(p);
  // Menu rows are 22 pixels high and start at y = 20, and 11 more reaches the middle: row 7 is
  // clicked at 20 + 154 + 11 = 185.
  clickAt(p, kOptionsItemX, 20 + 22 * kProfilesItem + 11);
  nextFrame(p);
  const Rect w = windowAt(p, 127);
  ASSERT_NE(p.ask("window 127", "@window").find("shown=1"), std::string::npos);
  // Takes coordinates relative to the area under the title bar and waits a frame, so the click has
  // been handled before the next step.
  auto clickIn = [&](int x, int y) {
    clickAt(p, w.left + x, w.top + kTitleBar + y);
    nextFrame(p);
  };
  // Clears a box before typing: End puts the caret behind the text, and 30 backspaces remove up to
  // 30 characters.
  auto typeIn = [&](int x, int y, const std::string& text) {
    clickIn(x, y);
    pressKey(p, kKeyEnd, 0);
    for (int i = 0; i < 30; ++i) pressKey(p, kKeyBack, 0);
    typeText(p, text);
    nextFrame(p);
  };
  typeIn(400, 17, "core");
  typeIn(400, 39, "topo-core");
  // The choices stand 15 pixels apart from y = 75, and 7 aims at the middle of a row: row 3 is at
  // 127, and row 1, used for the cipher, at 97.
  clickIn(270, 75 + 15 * 3 + 7);  // SHA-256
  typeIn(400, 183, kAuthPass);
  clickIn(430, 75 + 15 * 1 + 7);  // AES-128
  typeIn(400, 205, kPrivPass);
  const std::string typed = home + "/profile_typed.png";
  ASSERT_NE(p.ask("shot " + typed, "@shot").find("ok"), std::string::npos);
  clickIn(390, 233);  // SAVE
  const std::string described = p.ask("window 127", "@window");
  EXPECT_NE(described.find("\"Profile @core saved.\""), std::string::npos) << described;
  // One star is expected for each character, so the length shows but the text does not.
  EXPECT_NE(described.find("14:edit=\"" + std::string(strlen(kAuthPass), '*') + "\""),
            std::string::npos)
      << "the passphrase box is described as dots";
  EXPECT_EQ(described.find(kAuthPass), std::string::npos);
  EXPECT_EQ(described.find(kPrivPass), std::string::npos);
  const std::string saved = home + "/profile_saved.png";
  ASSERT_NE(p.ask("shot " + saved, "@shot").find("ok"), std::string::npos);

  // The file: only the user may read it, and it holds the profile as typed.
  const std::string path = home + "/.config/topolumina/snmp_profiles";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask removes the file type bits that stat returns along with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<topo::SnmpProfile> profiles;
  std::string error;
  // Reading the file back with the program's own parser shows that a later start would find the
  // same profile.
  ASSERT_TRUE(topo::snmpReadProfiles(path, profiles, error)) << error;
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].user, "topo-core");
  EXPECT_EQ(profiles[0].auth, topo::SnmpAuth::Sha256);
  EXPECT_EQ(profiles[0].authPassphrase, kAuthPass);
  EXPECT_EQ(profiles[0].priv, topo::SnmpPriv::Aes128);
  EXPECT_EQ(profiles[0].privPassphrase, kPrivPass);

  // Close the window by its close box, then "L3 Dev. Options" > "Start Monitors" on the router.
  clickAt(p, w.right - 9, w.top + 7);
  nextFrame(p);
  ASSERT_NE(p.ask("window 127", "@window").find("shown=0"), std::string::npos);
  ScreenPoint router = aim(p, kElement, where(p, "body 0"));
  ASSERT_TRUE(router.found);
  const std::string xy = std::to_string(router.x) + " " + std::to_string(router.y);
  p.send("mouse move " + xy);
  p.send("mouse rdown " + xy);
  p.send("mouse rup " + xy);
  nextFrame(p);
  // Menu rows here are 16 pixels high, so row 3 lies 71 below the right click. The submenu is
  // measured from this second click: its row 4 is 31 to the right and 78 down.
  ScreenPoint options{true, router.x + 40, router.y - 1 + 24 + 16 * 3};
  clickAt(p, options.x, options.y);
  nextFrame(p);
  clickAt(p, options.x - 69 + 100, options.y - 10 + 24 + 16 * 4);  // "Start Monitors"
  nextFrame(p);
  // The pointer moves to a far corner so that nothing drawn under it disturbs the colour counts.
  p.send("mouse move 780 580");
  nextFrame(p);
  const std::string red = home + "/v3_markers_started.png";
  ASSERT_NE(p.ask("shot " + red, "@shot").find("ok"), std::string::npos);
  const Colours started = countColours(red);
  EXPECT_GT(started.red, 10) << "three red markers";

  // One full 10-second period plus 2.5 seconds for the answers to arrive and be drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(12500));
  nextFrame(p);
  const std::string green = home + "/v3_markers_checked.png";
  ASSERT_NE(p.ask("shot " + green, "@shot").find("ok"), std::string::npos);
  const Colours checked = countColours(green);
  // The bound grows with the green already in the scene: from 0 pixels more than 20 are needed,
  // from 10 more than 60.
  EXPECT_GT(checked.green, 4 * (started.green + 5)) << "the three markers turned green";
  EXPECT_LT(checked.red, 5) << "no red marker is left";

  // The device keeps the profile's name, never a passphrase.
  const std::string l3 = p.ask("l3", "@l3");
  EXPECT_NE(l3.find("community=\"@core\""), std::string::npos) << l3;
  p.send("close");
  // Closing first opens the "Quit" window, and the click has to wait until that window is up.
  ASSERT_TRUE(p.waitState("modal", 12));
  p.send("mouse ldown 540 212");  // the "Quit" window's OK
  EXPECT_EQ(p.waitExit(), 0);
  // The output is collected after the program has exited, so messages printed while closing are
  // searched too.
  for (const std::string& text : {fileText(file), fileText(home + "/.config/topolumina/user.conf"),
                                  p.otherOutput(), l3}) {
    EXPECT_EQ(text.find(kAuthPass), std::string::npos);
    EXPECT_EQ(text.find(kPrivPass), std::string::npos);
  }
}

}  // namespace
