// `topolumina --discover SEED --community C ... --out FILE.t2d` as a script calls it, against the
// namespace network of tests/discovery/netns_topology.sh: the saved diagram holds the devices,
// interfaces and networks the README's table lists, one connector per drawn interface, with
// either mode; "--max-depth 1" leaves r4 and its links out. Bad requests and a file that
// cannot be written fail with one line.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/address.h"
#include "model/diagram.h"
#include "model/graphics_context.h"
#include "model/l3.h"
#include "tests/discovery/netns_network.h"
#include "tests/webgl/webgl_fixture.h"

using namespace topo;
using namespace topo::testing;
using Lines = std::vector<std::string>;

namespace {

// What the saved diagram holds, as sorted lines.
struct Drawn {
  // Stays false when loading fails; the tests assert it before they compare the lists.
  bool read = false;
  Lines devices, interfaces, networks;
  int connectors = 0, connectorsWithInterface = 0;
  // Elements whose shape's base is not 0.01 above the floor, as CREATE rests them.
  int offTheFloor = 0;
};

// Loads the file in the test process itself and turns it into text lines, so that a mismatch
// prints readable names and addresses and the comparison does not depend on slot order.
Drawn readDrawn(const std::string& path) {
  Drawn drawn;
  GraphicsContext context;
  irr::SIrrlichtCreationParameters p;
  // The null driver supplies the driver and scene manager that the context needs without opening a
  // window, so no display is required.
  p.DriverType = irr::video::EDT_NULL;
  p.LoggingLevel = irr::ELL_NONE;
  context.device = irr::createDeviceEx(p);
  context.driver = context.device->getVideoDriver();
  context.sceneManager = context.device->getSceneManager();
  {
    // The inner block destroys the diagram and then the library while the device they were set up
    // with still exists.
    MeshGroupLibrary library(&context);
    context.meshLibrary = &library;
    std::string error;
    // An ASSERT cannot stand here, because it returns without a value and this function returns a
    // Drawn.
    EXPECT_TRUE(library.loadGlobalGroups(TOPO_DATA_DIR, error)) << error;
    Diagram d;
    DiagramFileContext files;
    files.meshes = &library;
    drawn.read = loadDiagram(d, path, files);
    // The count covers slots, not elements: an unused slot gives null and is skipped.
    for (int32_t i = 0; i < d.elementSlotCount(); ++i) {
      const Element* e = usedElement(d, i);
      if (!e) continue;
      // The base is the box's lower edge, scaled and moved to the element's position. With
      // boxMin.Y -0.5, scale 1 and position 0.51 it lies at 0.01, as expected; a difference of
      // more than 0.001 is counted.
      if (std::fabs(e->position.Y + e->boxMin.Y * e->scale.Y - 0.01f) > 1e-3f) ++drawn.offTheFloor;
      if (e->l3Kind == L3KindDevice && e->l3Device) {
        const L3Device& dev = *e->l3Device;
        drawn.devices.push_back(std::string(e->name) + " '" + dev.community + "' " + formatIPv4(dev.mgmtIPv4));
        for (const L3Interface* iface : dev.interfaces) {
          std::string line = std::string(e->name) + ":" + iface->name;
          for (const auto& a : iface->ipv4) line += " " + formatIPv4(a.address, a.prefix);
          drawn.interfaces.push_back(line);
        }
      } else if (e->l3Kind == L3KindNetwork && e->l3Network) {
        std::string line = e->name + std::string(":");
        Lines members;
        for (const L3Interface* iface : e->l3Network->interfaces)
          members.push_back((iface->device ? iface->device->name : std::string("?")) + ":" + iface->name);
        // Members are sorted inside the line as well, since the later sort only orders whole
        // lines.
        std::sort(members.begin(), members.end());
        for (const std::string& m : members) line += " " + m;
        drawn.networks.push_back(line);
      }
    }
    for (int32_t i = 0; i < d.connectorSlotCount(); ++i)
      if (const Connector* c = liveConnector(d, i)) {
        ++drawn.connectors;
        if (c->l3Interface) ++drawn.connectorsWithInterface;
      }
  }
  context.device->drop();
  // Strings sort by byte value, so digits come before letters. The expected tables below must be
  // written in that same order.
  for (Lines* l : {&drawn.devices, &drawn.interfaces, &drawn.networks}) std::sort(l->begin(), l->end());
  return drawn;
}

// The README's table: every device, the interfaces kept and the four networks.
const Lines kDevices = {
    "198.18.0.1 '' 198.18.0.1", "198.18.1.10 '' 198.18.1.10", "r1 'public' 198.18.0.2",
    "r2 'public' 198.18.1.2",   "r3 'public' 198.18.1.3",     "r4 'private' 198.18.2.2",
};
// Ten entries, the number of connectors expected in the full diagram.
const Lines kInterfaces = {
    "198.18.0.1:ping 198.18.0.1/30", "198.18.1.10:ping 198.18.1.10/24",
    "r1:eth-root 198.18.0.2/30",     "r1:lan0 198.18.1.1/24",
    "r2:lan0 198.18.1.2/24",         "r2:to-r4 198.18.2.1/29",
    "r3:lan0 198.18.1.3/24",         "r3:to-r4 198.18.2.9/30",
    "r4:to-r2 198.18.2.2/29",        "r4:to-r3 198.18.2.10/30",
};
// The depth test picks the first two entries by index, so reordering this table changes what that
// test expects.
const Lines kNetworks = {
    "198.18.0.0/30: 198.18.0.1:ping r1:eth-root",
    "198.18.1.0/24: 198.18.1.10:ping r1:lan0 r2:lan0 r3:lan0",
    "198.18.2.0/29: r2:to-r4 r4:to-r2",
    "198.18.2.8/30: r3:to-r4 r4:to-r3",
};

// The suite's static setup leaves its outcome in these strings, and each test's SetUp reads them
// to skip, fail or go on.
netns::TestNetwork gNetwork;
std::string gSkip, gSetupError;

// The network is brought up once for the suite and shared by its tests, which only send queries to
// it; each test gets its work folder in SetUp.
class DiscoverCommand : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    gSkip = netns::whyNoNamespaces();
    if (gSkip.empty()) gSetupError = gNetwork.up();
  }
  // Also runs when the tests were skipped, in which case release is called without a preceding up.
  static void TearDownTestSuite() { gNetwork.release(); }

 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without namespaces reports a
    // skip rather than a failure.
    if (!gSkip.empty()) GTEST_SKIP() << gSkip;
    ASSERT_EQ(gSetupError, "") << "the test network did not come up";
    work = scratchFolder("cli_discover");
  }
  std::string work;
};

// Both modes must give identical tables. The "arp" case passes no --mode, so it also pins down the
// default.
TEST_F(DiscoverCommand, SavesTheNetworkAsTheTableListsIt) {
  struct Case { const char* name; std::vector<std::string> extra; };
  const Case cases[] = {{"arp", {}}, {"ping", {"--mode", "ping"}}};
  for (const Case& c : cases) {
    // Written without the extension: the program's save appends ".t2d".
    const std::string out = work + "/" + c.name;
    // Two communities are needed: r1 to r3 answer to "public" and r4 to "private".
    std::vector<std::string> args = {"--discover", netns::kSeed, "--community", "public", "--community", "private",
                                     "--out", out};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliRun r = runProgram(args, work);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // The whole output is compared, including the file name with the extension the program added.
    EXPECT_EQ(r.out, out + ".t2d: 6 devices, 4 networks (AutoDiscovery finished.)\n");
    const Drawn drawn = readDrawn(out + ".t2d");
    ASSERT_TRUE(drawn.read) << c.name;
    EXPECT_EQ(drawn.devices, kDevices) << c.name;
    EXPECT_EQ(drawn.interfaces, kInterfaces) << c.name;
    EXPECT_EQ(drawn.networks, kNetworks) << c.name;
    // The networks have 2, 4, 2 and 2 members, which makes 10 connectors. With the next check also
    // at 10, no connector lacks its interface.
    EXPECT_EQ(drawn.connectors, 10) << c.name;
    EXPECT_EQ(drawn.connectorsWithInterface, 10) << c.name;
    EXPECT_EQ(drawn.offTheFloor, 0) << c.name;
  }
}

// Here the output name already ends in ".t2d" and is read back unchanged, so the extension must
// not be added a second time.
TEST_F(DiscoverCommand, MaxDepthOneLeavesTheFarRouterOut) {
  const std::string out = work + "/near.t2d";
  const CliRun r = runProgram({"--discover", netns::kSeed, "--community", "public", "--community", "private",
                               "--max-depth", "1", "--out", out},
                              work);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Drawn drawn = readDrawn(out);
  ASSERT_TRUE(drawn.read);
  // A device line starts with the name and a space, so "r4 " matches that router alone.
  EXPECT_EQ(std::count_if(drawn.devices.begin(), drawn.devices.end(),
                          [](const std::string& d) { return d.rfind("r4 ", 0) == 0; }),
            0);
  // The two 198.18.2.x networks exist only as links to r4, so they must disappear with it.
  EXPECT_EQ(drawn.networks, (Lines{kNetworks[0], kNetworks[1]}));
}

// No network needed: the request is refused before anything is sent, or the run is made
// against loopback, where nothing answers SNMP.
TEST(DiscoverRequest, BadRequestsAndAnUnwritableFileFailWithOneLine) {
  const std::string work = scratchFolder("cli_discover_bad");
  // Status 2 marks a request that is refused; the unwritable output path alone gives 1, because
  // there the request itself is valid.
  struct Case { std::vector<std::string> args; int status; const char* says; };
  const Case cases[] = {
      {{"--discover", "not-an-address", "--community", "public", "--out", work + "/x.t2d"}, 2,
       "There is an error in the init device field"},
      {{"--discover", "127.0.0.1", "--community", "", "--out", work + "/x.t2d"}, 2,
       "There is an error in communities field"},
      {{"--discover", "127.0.0.1", "--out", work + "/x.t2d"}, 2, "--discover needs --community"},
      {{"--discover", "127.0.0.1", "--community", "public"}, 2, "--discover needs --out"},
      {{"--discover", "127.0.0.1", "--community", "public", "--out", work + "/x.t2d", "--mode", "flood"}, 2,
       "--mode is arp or ping"},
      {{"--discover", "127.0.0.1", "--community", "public", "--out", work + "/x.t2d", "--max-depth", "-3"}, 2,
       "--max-depth needs a number"},
      {{"--out", work + "/x.t2d"}, 2, "go with --discover"},
      {{"--discover", "127.0.0.1", "--community", "public", "--out", "/proc/none/x.t2d"}, 1,
       "/proc/none/x.t2d: "},
  };
  for (const Case& c : cases) {
    const CliRun r = runProgram(c.args, work);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    // The first and last occurrence coincide when the phrase appears once, and both are npos when
    // it is absent, so only a repeated phrase fails.
    EXPECT_EQ(r.err.find("could not be saved"), r.err.rfind("could not be saved")) << r.err;
  }
  // The refused cases that name an output all share this path, so one look after the loop covers
  // them.
  EXPECT_FALSE(std::filesystem::exists(work + "/x.t2d"));
}

}  // namespace
