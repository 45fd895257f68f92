// Discovery over the real network: the engine with real SNMP and real pings against the routers,
// host and links that netns_topology.sh builds in network namespaces (see the drawing at the top
// of that script). Each case states the devices, interfaces and networks a run must end with.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "tests/discovery/netns_network.h"

namespace topo {
namespace {

using namespace netns;
using Lines = std::vector<std::string>;

// The whole network as both modes must find it with the default preferences and the
// communities "public" then "private":
// - h1 (no agent) and the root namespace's end of the seed link answer ping or sit in an ARP
//   table but not SNMP, so they are ping-only devices named by their address;
// - r4 answers only the second community;
// - the link-local stubs of r2 and r3 share 169.254.0.0/16 but are never merged, so each is a
//   network of one and goes, with its interface; the invalid 192.0.0.2/31 and 192.0.0.3/31 are
//   never added; r4's down port on the /24 is discarded; "lo" (127.0.0.1 is invalid) goes too.
const Lines kAllDevices = {
    "198.18.0.1 '' 198.18.0.1 depth 1 snmp -1",  "198.18.1.10 '' 198.18.1.10 depth 1 snmp -1",
    "r1 'public' 198.18.0.2 depth 0 snmp 1",     "r2 'public' 198.18.1.2 depth 1 snmp 1",
    "r3 'public' 198.18.1.3 depth 1 snmp 1",     "r4 'private' 198.18.2.2 depth 2 snmp 1",
};
const Lines kAllInterfaces = {
    "198.18.0.1:ping 198.18.0.1/30", "198.18.1.10:ping 198.18.1.10/24",
    "r1:eth-root 198.18.0.2/30",     "r1:lan0 198.18.1.1/24",
    "r2:lan0 198.18.1.2/24",         "r2:to-r4 198.18.2.1/29",
    "r3:lan0 198.18.1.3/24",         "r3:to-r4 198.18.2.9/30",
    "r4:to-r2 198.18.2.2/29",        "r4:to-r3 198.18.2.10/30",
};
const Lines kAllNetworks = {
    "198.18.0.0/30 depth 1: 198.18.0.1:ping r1:eth-root",
    "198.18.1.0/24 depth 1: 198.18.1.10:ping r1:lan0 r2:lan0 r3:lan0",
    "198.18.2.0/29 depth 2: r2:to-r4 r4:to-r2",
    "198.18.2.8/30 depth 2: r3:to-r4 r4:to-r3",
};

struct Case {
  const char* name;
  DiscoveryMode mode;
  const char* seed;
  int maxDepth;
  bool discardInactive;
  Lines devices, interfaces, networks;
};

// Test lists and failures name the case rather than dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"ArpTables", DiscoveryMode::ArpTables, kSeed, 0, true, kAllDevices, kAllInterfaces,
     kAllNetworks},
    {"PingNetworks", DiscoveryMode::PingNetworks, kSeed, 0, true, kAllDevices, kAllInterfaces,
     kAllNetworks},
    // The seed's neighbours are scanned but not followed: r4 stays unknown, so the /29 and the
    // /30 are reached by one interface each and go.
    {"ArpTablesMaxDepth1",
     DiscoveryMode::ArpTables,
     kSeed,
     1,
     true,
     {"198.18.0.1 '' 198.18.0.1 depth 1 snmp -1", "198.18.1.10 '' 198.18.1.10 depth 1 snmp -1",
      "r1 'public' 198.18.0.2 depth 0 snmp 1", "r2 'public' 198.18.1.2 depth 1 snmp 1", "r3 'public' 198.18.1.3 depth 1 snmp 1"},
     {"198.18.0.1:ping 198.18.0.1/30", "198.18.1.10:ping 198.18.1.10/24",
      "r1:eth-root 198.18.0.2/30", "r1:lan0 198.18.1.1/24", "r2:lan0 198.18.1.2/24",
      "r3:lan0 198.18.1.3/24"},
     {"198.18.0.0/30 depth 1: 198.18.0.1:ping r1:eth-root",
      "198.18.1.0/24 depth 1: 198.18.1.10:ping r1:lan0 r2:lan0 r3:lan0"}},
    // Keeping inactive interfaces puts r4's down port, with its address, on the /24.
    {"ArpTablesKeepingInactive",
     DiscoveryMode::ArpTables,
     kSeed,
     0,
     false,
     kAllDevices,
     {"198.18.0.1:ping 198.18.0.1/30", "198.18.1.10:ping 198.18.1.10/24",
      "r1:eth-root 198.18.0.2/30", "r1:lan0 198.18.1.1/24", "r2:lan0 198.18.1.2/24",
      "r2:to-r4 198.18.2.1/29", "r3:lan0 198.18.1.3/24", "r3:to-r4 198.18.2.9/30",
      "r4:lan-down 198.18.1.4/24", "r4:to-r2 198.18.2.2/29", "r4:to-r3 198.18.2.10/30"},
     {"198.18.0.0/30 depth 1: 198.18.0.1:ping r1:eth-root",
      "198.18.1.0/24 depth 1: 198.18.1.10:ping r1:lan0 r2:lan0 r3:lan0 r4:lan-down",
      "198.18.2.0/29 depth 2: r2:to-r4 r4:to-r2", "198.18.2.8/30 depth 2: r3:to-r4 r4:to-r3"}},
    // A seed that does not answer ping (r4's down port) ends a finished run with nothing.
    {"PingNetworksSilentSeed", DiscoveryMode::PingNetworks, "198.18.1.4", 0, true, {}, {}, {}},
};

std::string gSkip, gSetupError;
TestNetwork gNetwork;  // its destructor takes the network down even when a test aborted

class DiscoveryNetns : public ::testing::TestWithParam<Case> {
 public:
  static void SetUpTestSuite() {
    gSkip = whyNoNamespaces();
    if (!gSkip.empty()) return;
    gSetupError = gNetwork.up();
  }
  static void TearDownTestSuite() { gNetwork.release(); }

 protected:
  void SetUp() override {
    if (!gSkip.empty()) GTEST_SKIP() << gSkip;
    ASSERT_EQ(gSetupError, "") << "the test network did not come up";
    resetDiscoveryPreferences();
  }
  void TearDown() override { resetDiscoveryPreferences(); }

  // Runs to the end (at most two minutes) and returns the final status text.
  static std::string runToEnd(DiscoveryEngine& engine) {
    std::string status;
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (engine.status(status)) {
      if (std::chrono::steady_clock::now() > until) {
        engine.cancel();
        return "still running after two minutes";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    engine.status(status);
    return status;
  }

  // r1's ARP table as its agent reports it: the dynamic entries of the neighbours the network's
  // set-up pinged, each with the neighbour's real MAC, on the interface it was learned on.
  static Lines seedArpLines(const L3Device& r1) {
    Lines got;
    for (const ArpEntry& e : r1.arpEntries) {
      std::string on = "?";
      for (const L3Interface* i : r1.interfaces)
        if (i->ifIndex == e.ifIndex) on = i->name;
      got.push_back(formatIPv4(e.ipv4) + " " + macText(e.mac.data()) + " type " +
                    std::to_string(e.type) + " on " + on);
    }
    std::sort(got.begin(), got.end());
    return got;
  }
  static Lines expectedSeedArpLines() {
    struct Neighbour {
      const char* address;
      const char* ns;
      const char* link;
      const char* r1Interface;
    };
    const Neighbour neighbours[] = {
        {"198.18.0.1", "", "tl-root0", "eth-root"},
        {"198.18.1.2", "tl-r2", "lan0", "lan0"},
        {"198.18.1.3", "tl-r3", "lan0", "lan0"},
        {"198.18.1.10", "tl-h1", "eth0", "lan0"},
    };
    Lines want;
    for (const auto& n : neighbours)
      want.push_back(std::string(n.address) + " " + macOf(n.ns, n.link) + " type 3 on " +
                     n.r1Interface);
    std::sort(want.begin(), want.end());
    return want;
  }

  static const L3Device* device(const DiscoveryEngine& engine, const std::string& name) {
    for (const auto& d : engine.devices)
      if (d->name == name) return d.get();
    return nullptr;
  }
};

TEST_P(DiscoveryNetns, FindsTheNetworkAsItIs) {
  const Case& c = GetParam();
  DiscoveryPreferences preferences = defaultDiscoveryPreferences();
  preferences.maxDepth = c.maxDepth;
  preferences.discardInactiveInterfaces = c.discardInactive;
  setDiscoveryPreferences(preferences);

  DiscoveryEngine engine;
  ASSERT_TRUE(engine.start(c.mode, ipv4(c.seed), {"public", "private"}));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  EXPECT_TRUE(engine.succeeded());

  EXPECT_EQ(deviceLines(engine), c.devices);
  EXPECT_EQ(interfaceLines(engine), c.interfaces);
  EXPECT_EQ(networkLines(engine), c.networks);

  // Each interface left belongs to a network that lists it, and to its device.
  for (const auto& d : engine.devices) {
    for (const L3Interface* i : d->interfaces) {
      ASSERT_NE(i->network, nullptr) << d->name << ":" << i->name;
      EXPECT_NE(std::find(i->network->interfaces.begin(), i->network->interfaces.end(), i),
                i->network->interfaces.end());
      EXPECT_EQ(i->device, d.get());
    }
  }
  if (const L3Device* r1 = device(engine, "r1")) {
    EXPECT_EQ(seedArpLines(*r1), expectedSeedArpLines());
  }
}

INSTANTIATE_TEST_SUITE_P(Network, DiscoveryNetns, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Scanning one device: r4 with the community it answers, nothing followed. Its links lead to
// devices this run never scans; the scan keeps them, each network with r4 alone, since its results
// are merged into the device's own element rather than pruned like a search. Interfaces without
// an address ("lo", whose 127.0.0.1 is invalid, and "bad0") have no network and go.
class DiscoveryNetnsOne : public DiscoveryNetns {};

TEST_F(DiscoveryNetnsOne, OneDeviceScansOnlyThatDevice) {
  DiscoveryEngine engine;
  ASSERT_TRUE(engine.startOneDevice(ipv4("198.18.2.10"), "private", 161));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  EXPECT_TRUE(engine.succeeded());
  EXPECT_EQ(deviceLines(engine), Lines({"r4 'private' 198.18.2.10 depth 0 snmp 1"}));
  EXPECT_EQ(interfaceLines(engine), Lines({"r4:to-r2 198.18.2.2/29", "r4:to-r3 198.18.2.10/30"}));
  EXPECT_EQ(networkLines(engine),
            Lines({"198.18.2.0/29 depth 1: r4:to-r2", "198.18.2.8/30 depth 1: r4:to-r3"}));
  const L3Device* r4 = device(engine, "r4");
  ASSERT_NE(r4, nullptr);
  Lines arp;
  for (const ArpEntry& e : r4->arpEntries) arp.push_back(formatIPv4(e.ipv4));
  std::sort(arp.begin(), arp.end());
  EXPECT_EQ(arp, Lines({"198.18.2.1", "198.18.2.9"}));
}

}  // namespace
}  // namespace topo
