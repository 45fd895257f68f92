// The discovery engine over a simulated network: both ways of widening the search, depth
// limits, communities, ping-only devices, sweeps, pruning, cancelling and the status texts.
#include <gtest/gtest.h>

#include <condition_variable>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "discovery_test_support.h"

namespace topo {
namespace {

using namespace disctest;
using Lines = std::vector<std::string>;

// r1 (the seed) has a /24 with r2 and the ping-only host h3, a /30 to r4, a /24 nobody else is
// on, a loopback, and a down interface. r2 leads on to the ping-only host h5. r4 has a loopback
// too: two devices with 127.0.0.1 must not share a network.
void smallNetwork(SimNetwork& net) {
  SimDevice r1;
  r1.sysName = "r1";
  r1.interfaces = {{1, "eth0"}, {2, "eth1"}, {3, "eth2"}, {4, "lo"}, {5, "eth3", 2}};
  r1.addresses = {{"10.0.0.1", "255.255.255.0", 1},
                  {"10.0.1.1", "255.255.255.252", 2},
                  {"10.7.7.1", "255.255.255.0", 3},
                  {"127.0.0.1", "255.0.0.0", 4},
                  {"10.9.9.1", "255.255.255.0", 5}};
  r1.arp = {{1, "10.0.0.2"},         {1, "10.0.0.3"},        {2, "10.0.1.2"},
            {1, "10.0.0.99", 4},      // static: not followed
            {1, "127.0.0.9"},         // invalid addresses are never followed
            {1, "0.0.0.5"},           {1, "240.1.2.3"},       {1, "191.255.0.1"}};
  net.add(r1, {"10.0.0.1", "10.0.1.1", "10.7.7.1"});

  SimDevice r2;
  r2.sysName = "r2";
  r2.interfaces = {{1, "ge-0/0/0"}, {2, "ge-0/0/1"}};
  r2.addresses = {{"10.0.0.2", "255.255.255.0", 1}, {"10.0.2.1", "255.255.255.0", 2}};
  r2.arp = {{1, "10.0.0.1"}, {2, "10.0.2.5"}};
  net.add(r2, {"10.0.0.2", "10.0.2.1"});

  SimDevice r4;
  r4.sysName = "r4";
  r4.interfaces = {{7, "serial0"}, {8, "lo"}};
  r4.addresses = {{"10.0.1.2", "255.255.255.252", 7}, {"127.0.0.1", "255.0.0.0", 8}};
  r4.arp = {{7, "10.0.1.1"}};
  net.add(r4, {"10.0.1.2"});

  net.addHost("10.0.0.3");
  net.addHost("10.0.2.5");
}

const Lines kAllDevices = {
    "10.0.0.3 depth=1: ping=10.0.0.3/24",
    "10.0.2.5 depth=2: ping=10.0.2.5/24",
    "r1 depth=0: eth0=10.0.0.1/24 eth1=10.0.1.1/30",
    "r2 depth=1: ge-0/0/0=10.0.0.2/24 ge-0/0/1=10.0.2.1/24",
    "r4 depth=1: serial0=10.0.1.2/30",
};
const Lines kAllNetworks = {
    "10.0.0.0/24 depth=1: 10.0.0.3/ping r1/eth0 r2/ge-0/0/0",
    "10.0.1.0/30 depth=1: r1/eth1 r4/serial0",
    "10.0.2.0/24 depth=2: 10.0.2.5/ping r2/ge-0/0/1",
};

struct ModeCase {
  const char* label;
  DiscoveryMode mode;
  int maxDepth;
  Lines devices;
  Lines networks;
};

class DiscoveryModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DiscoveryModes, FindExactlyTheTopology) {
  const ModeCase& c = GetParam();
  PreferencesGuard restore;
  DiscoveryPreferences prefs = defaultDiscoveryPreferences();
  prefs.maxDepth = c.maxDepth;
  setDiscoveryPreferences(prefs);

  SimNetwork net;
  smallNetwork(net);
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.start(c.mode, ip("10.0.0.1"), {"public"}));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  EXPECT_TRUE(engine.succeeded());
  EXPECT_FALSE(engine.cancelled());
  EXPECT_EQ(describeDevices(engine), c.devices);
  EXPECT_EQ(describeNetworks(engine), c.networks);
  // Each request the engine made was counted.
  EXPECT_EQ(engine.snmpRequests(), static_cast<int>(net.requests().size()));
  // Every interface left belongs to a network that lists it, and every member to its device.
  for (const auto& d : engine.devices) {
    for (const L3Interface* i : d->interfaces) {
      ASSERT_NE(i->network, nullptr);
      EXPECT_EQ(i->device, d.get());
      const auto& members = i->network->interfaces;
      EXPECT_NE(std::find(members.begin(), members.end(), i), members.end());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SmallNetwork, DiscoveryModes,
    ::testing::Values(
        ModeCase{"ArpTables", DiscoveryMode::ArpTables, 0, kAllDevices, kAllNetworks},
        ModeCase{"PingNetworks", DiscoveryMode::PingNetworks, 0, kAllDevices, kAllNetworks},
        // r1's neighbours are scanned, but their own ARP tables are not followed: h5 stays
        // unknown and r2's second /24 has one member, so it goes.
        ModeCase{"ArpTablesDepth1", DiscoveryMode::ArpTables, 1,
                 {"10.0.0.3 depth=1: ping=10.0.0.3/24",
                  "r1 depth=0: eth0=10.0.0.1/24 eth1=10.0.1.1/30",
                  "r2 depth=1: ge-0/0/0=10.0.0.2/24", "r4 depth=1: serial0=10.0.1.2/30"},
                 {"10.0.0.0/24 depth=1: 10.0.0.3/ping r1/eth0 r2/ge-0/0/0",
                  "10.0.1.0/30 depth=1: r1/eth1 r4/serial0"}},
        // Networks of depth 1 are swept; r2's network (depth 2) is not.
        ModeCase{"PingNetworksDepth1", DiscoveryMode::PingNetworks, 1,
                 {"10.0.0.3 depth=1: ping=10.0.0.3/24",
                  "r1 depth=0: eth0=10.0.0.1/24 eth1=10.0.1.1/30",
                  "r2 depth=1: ge-0/0/0=10.0.0.2/24", "r4 depth=1: serial0=10.0.1.2/30"},
                 {"10.0.0.0/24 depth=1: 10.0.0.3/ping r1/eth0 r2/ge-0/0/0",
                  "10.0.1.0/30 depth=1: r1/eth1 r4/serial0"}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.label); });

TEST(DiscoveryEngine, ArpModeNeverAsksAnInvalidOrStaticNeighbour) {
  SimNetwork net;
  smallNetwork(net);
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.start(DiscoveryMode::ArpTables, ip("10.0.0.1"), {"public"}));
  runToEnd(engine);
  std::set<uint32_t> asked;
  for (const auto& r : net.requests()) asked.insert(r.address);
  for (const char* never : {"10.0.0.99", "127.0.0.9", "0.0.0.5", "240.1.2.3", "191.255.0.1"}) {
    EXPECT_EQ(asked.count(ip(never)), 0u) << never;
  }
  // The ARP entries themselves are kept with the device that reported them.
  const L3Device* r1 = engine.findDeviceByName("r1");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->arpEntries.size(), 7u);  // the static row is not kept
}

TEST(DiscoveryEngine, ValidListLimitsWhatIsFollowedAndAdded) {
  PreferencesGuard restore;
  DiscoveryPreferences prefs = defaultDiscoveryPreferences();
  prefs.valid4 = {PrefixEntry4{ipBytes("10.0.0.0"), 23}};  // 10.0.0.0 - 10.0.1.255
  setDiscoveryPreferences(prefs);
  SimNetwork net;
  smallNetwork(net);
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.start(DiscoveryMode::ArpTables, ip("10.0.0.1"), {"public"}));
  runToEnd(engine);
  // r2's 10.0.2.1 is outside the valid list: not added, so 10.0.2.5 is not followed either.
  EXPECT_EQ(describeDevices(engine),
            (Lines{"10.0.0.3 depth=1: ping=10.0.0.3/24", "r1 depth=0: eth0=10.0.0.1/24 eth1=10.0.1.1/30",
                   "r2 depth=1: ge-0/0/0=10.0.0.2/24", "r4 depth=1: serial0=10.0.1.2/30"}));
}

TEST(DiscoveryEngine, InactiveInterfacesAreKeptWhenAsked) {
  PreferencesGuard restore;
  DiscoveryPreferences prefs = defaultDiscoveryPreferences();
  prefs.discardInactiveInterfaces = false;
  setDiscoveryPreferences(prefs);
  SimNetwork net;
  smallNetwork(net);
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.startOneDevice(ip("10.0.0.1"), "public", 161));
  runToEnd(engine);
  ASSERT_EQ(engine.devices.size(), 1u);
  EXPECT_GE(findInterface(*engine.devices[0], "eth3"), 0);
}

TEST(DiscoveryEngine, DeviceAnsweringOnlyTheSecondCommunity) {
  SimNetwork net;
  SimDevice d;
  d.sysName = "quiet";
  d.communities = {"private"};
  d.interfaces = {{1, "eth0"}};
  d.addresses = {{"10.0.0.1", "255.255.255.0", 1}};
  net.add(d, {"10.0.0.1"});
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.start(DiscoveryMode::ArpTables, ip("10.0.0.1"), {"public", "private"}));
  runToEnd(engine);
  ASSERT_EQ(engine.devices.size(), 1u);
  const L3Device& found = *engine.devices[0];
  EXPECT_EQ(found.name, "quiet");
  EXPECT_EQ(found.community, "private");
  EXPECT_EQ(found.snmpState, 1);
  EXPECT_EQ(found.scanned, 1);
  // The first community cost exactly one request (one time-out); every other went with the second.
  auto requests = net.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].community, "public");
  for (size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].community, "private") << i;
}

TEST(DiscoveryEngine, DeviceWithoutSnmpBecomesPingOnly) {
  SimNetwork net;
  net.addHost("10.3.3.3");
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.startOneDevice(ip("10.3.3.3"), "public", 1161));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  ASSERT_EQ(engine.devices.size(), 1u);
  const L3Device& d = *engine.devices[0];
  EXPECT_EQ(d.name, "10.3.3.3");
  EXPECT_EQ(d.snmpState, -1);
  EXPECT_EQ(d.scanned, 0);
  EXPECT_EQ(d.snmpPort, 1161);
  ASSERT_EQ(d.interfaces.size(), 1u);
  EXPECT_EQ(describeInterface(*d.interfaces[0]), "ping=10.3.3.3/32");
  // A one-device scan keeps its interface and network for the merge into the element.
  ASSERT_EQ(engine.networks.size(), 1u);
  EXPECT_EQ(d.interfaces[0]->network, engine.networks[0].get());
}

TEST(DiscoveryEngine, OneDeviceScanFollowsNothing) {
  SimNetwork net;
  smallNetwork(net);
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.startOneDevice(ip("10.0.0.1"), "public", 161));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  EXPECT_EQ(engine.mode(), DiscoveryMode::OneDevice);
  EXPECT_EQ(describeDevices(engine),
            (Lines{"r1 depth=0: eth0=10.0.0.1/24 eth1=10.0.1.1/30 eth2=10.7.7.1/24"}));
  for (const auto& r : net.requests()) EXPECT_EQ(r.address, ip("10.0.0.1"));
  // Its networks stay, with one member each; 127.0.0.1 is invalid by default, so the loopback
  // had no address, no network, and is gone.
  EXPECT_EQ(engine.networks.size(), 3u);
}

TEST(DiscoveryEngine, SilentSeedInPingModeFindsNothing) {
  SimNetwork net;
  smallNetwork(net);
  net.alive.clear();
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.start(DiscoveryMode::PingNetworks, ip("10.0.0.1"), {"public"}));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  EXPECT_TRUE(engine.succeeded());
  EXPECT_TRUE(engine.devices.empty());
  EXPECT_TRUE(engine.networks.empty());
  EXPECT_EQ(engine.snmpRequests(), 0);
}

TEST(DiscoveryEngine, OnlyPrefixesFrom22To30AreSwept) {
  SimNetwork net;
  SimDevice d;
  d.sysName = "edge";
  d.interfaces = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}};
  d.addresses = {{"10.1.0.1", "255.255.0.0", 1},         // /16
                 {"10.2.0.0", "255.255.255.254", 2},     // /31
                 {"10.3.0.1", "255.255.255.255", 3},     // /32
                 {"10.4.0.1", "255.255.252.0", 4},       // /22
                 {"10.5.0.1", "255.255.255.252", 5},     // /30
                 {"169.254.3.1", "255.255.255.0", 6}};   // link-local /24
  net.add(d, {"10.0.0.9"});
  net.addHost("10.0.0.9");
  DiscoveryEngine engine(net.transport());
  ASSERT_TRUE(engine.start(DiscoveryMode::PingNetworks, ip("10.0.0.9"), {"public"}));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  auto sweeps = net.sweeps();
  ASSERT_EQ(sweeps.size(), 3u);
  EXPECT_EQ(sweeps[0].first, ip("10.0.0.9"));
  EXPECT_EQ(sweeps[0].count, 1u);
  EXPECT_EQ(sweeps[1].first, ip("10.4.0.1"));
  EXPECT_EQ(sweeps[1].count, 1022u);
  EXPECT_EQ(sweeps[2].first, ip("10.5.0.1"));
  EXPECT_EQ(sweeps[2].count, 2u);
}

TEST(DiscoveryEngine, StatusTextsFollowTheRun) {
  SimNetwork net;
  smallNetwork(net);
  DiscoveryEngine* running = nullptr;
  std::mutex lock;
  std::set<std::string> seen;
  auto record = [&] {
    std::string text;
    running->status(text);
    std::lock_guard<std::mutex> g(lock);
    seen.insert(text);
  };
  net.onRequest = [&](const SimNetwork::Request&) {
    record();
    return true;
  };
  DiscoveryTransport transport = net.transport();
  auto sweep = transport.sweep;
  transport.sweep = [&](std::vector<DiscoveryTarget>& targets) {
    record();
    return sweep(targets);
  };
  {
    DiscoveryEngine engine(transport);
    running = &engine;
    std::string text;
    EXPECT_FALSE(engine.status(text));
    EXPECT_EQ(text, "Initializing Discovery");
    ASSERT_TRUE(engine.start(DiscoveryMode::PingNetworks, ip("10.0.0.1"), {"public"}));
    EXPECT_FALSE(engine.start(DiscoveryMode::PingNetworks, ip("10.0.0.1"), {"public"}));
    EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  }
  for (const char* text : {"Pinging device 10.0.0.1.", "Scanning device 10.0.0.1.",
                           "Pinging network 10.0.0.0/24.", "Scanning device 10.0.0.2.",
                           "Pinging network 10.0.1.0/30.", "Pinging network 10.0.2.0/24."}) {
    EXPECT_EQ(seen.count(text), 1u) << text;
  }

  // "Using ARP tables" names each device as it is scanned, the ping-only ones included.
  SimNetwork arpNet;
  smallNetwork(arpNet);
  seen.clear();
  arpNet.onRequest = net.onRequest;
  DiscoveryEngine arp(arpNet.transport());
  running = &arp;
  ASSERT_TRUE(arp.start(DiscoveryMode::ArpTables, ip("10.0.0.1"), {"public"}));
  EXPECT_EQ(runToEnd(arp), "AutoDiscovery finished.");
  for (const char* text : {"Scanning device 10.0.0.1.", "Scanning device 10.0.0.2.",
                           "Scanning device 10.0.0.3.", "Scanning device 10.0.1.2.",
                           "Scanning device 10.0.2.5."}) {
    EXPECT_EQ(seen.count(text), 1u) << text;
  }
}

// A sweep that cannot run (its threads did not start) ends the run with an error naming what
// was being pinged: the seed, or the network.
TEST(DiscoveryEngine, SweepFailuresEndTheRunWithTheirTexts) {
  struct Case {
    int failingSweep;  // 0 the seed's, 1 the first network's
    const char* text;
  } cases[] = {{0, "Error pinging 10.0.0.1 (network)."},
               {1, "Error pinging network 10.0.0.0/24."}};
  for (const Case& c : cases) {
    SimNetwork net;
    smallNetwork(net);
    DiscoveryTransport transport = net.transport();
    auto sweep = transport.sweep;
    int sweeps = 0;
    transport.sweep = [&](std::vector<DiscoveryTarget>& targets) {
      return sweeps++ == c.failingSweep ? false : sweep(targets);
    };
    DiscoveryEngine engine(transport);
    ASSERT_TRUE(engine.start(DiscoveryMode::PingNetworks, ip("10.0.0.1"), {"public"}));
    EXPECT_EQ(runToEnd(engine), c.text);
    EXPECT_FALSE(engine.succeeded());
  }
}

TEST(DiscoveryEngine, StartRefusesWhatCannotRun) {
  SimNetwork net;
  DiscoveryEngine engine(net.transport());
  EXPECT_FALSE(engine.start(DiscoveryMode::ArpTables, ip("10.0.0.1"), {}));
  EXPECT_FALSE(engine.start(DiscoveryMode::OneDevice, ip("10.0.0.1"), {"public"}));
  EXPECT_FALSE(engine.start(DiscoveryMode::Idle, ip("10.0.0.1"), {"public"}));
  EXPECT_EQ(engine.mode(), DiscoveryMode::Idle);
}

// The user cancels while the third device is being asked: the run ends as cancelled with what it
// had, and cancel() comes back without waiting out the rest of the network.
TEST(DiscoveryEngine, CancelMidRun) {
  SimNetwork net;
  // A chain of 30 routers, each knowing the next through its ARP table: ci is 10.0.i.1 and
  // 10.0.(i+1).2, its neighbour 10.0.(i+1).1.
  for (int i = 1; i <= 30; ++i) {
    SimDevice d;
    d.sysName = "c" + std::to_string(i);
    d.interfaces = {{1, "up"}, {2, "down"}};
    std::string self = "10.0." + std::to_string(i) + ".1";
    std::string onward = "10.0." + std::to_string(i + 1) + ".2";
    std::string next = "10.0." + std::to_string(i + 1) + ".1";
    d.addresses = {{self, "255.255.255.0", 1}, {onward, "255.255.255.0", 2}};
    d.arp = {{2, next}};
    net.add(d, {self, onward});
  }
  DiscoveryEngine* running = nullptr;
  std::mutex lock;
  std::condition_variable changed;
  bool reached = false;
  net.onRequest = [&](const SimNetwork::Request& r) {
    if (r.address != ip("10.0.3.1")) return true;
    {
      std::lock_guard<std::mutex> g(lock);
      reached = true;
    }
    changed.notify_all();
    // Held like an agent that does not answer, until the user cancels.
    while (!running->cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  };
  DiscoveryEngine engine(net.transport());
  running = &engine;
  ASSERT_TRUE(engine.start(DiscoveryMode::ArpTables, ip("10.0.1.1"), {"public", "private"}));
  {
    std::unique_lock<std::mutex> g(lock);
    ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(30), [&] { return reached; }));
  }
  engine.cancel();
  std::string text;
  EXPECT_FALSE(engine.status(text));
  EXPECT_EQ(text, "AutoDiscovery canceled.");
  EXPECT_TRUE(engine.succeeded());
  EXPECT_TRUE(engine.cancelled());
  // c1 and c2 were found; c3 was being asked and nothing after it.
  EXPECT_NE(engine.findDeviceByName("c1"), nullptr);
  EXPECT_NE(engine.findDeviceByName("c2"), nullptr);
  EXPECT_LE(engine.devices.size(), 3u);
  for (const auto& r : net.requests()) {
    EXPECT_NE(r.address, ip("10.0.4.1"));
  }
}

TEST(DiscoveryEngine, DestroyingARunningEngineStopsIt) {
  SimNetwork net;
  std::atomic<bool> asked{false};
  DiscoveryEngine* running = nullptr;
  net.onRequest = [&](const SimNetwork::Request&) {
    asked = true;
    while (!running->cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  };
  {
    DiscoveryEngine engine(net.transport());
    running = &engine;
    ASSERT_TRUE(engine.startOneDevice(ip("10.0.0.1"), "public", 161));
    while (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SUCCEED();
}

TEST(DiscoveryEngine, ParseCommunities) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"public", {"public"}},
      {"public\nprivate", {"public", "private"}},
      {"public\r\nprivate\r\n", {"public", "private"}},
      {"\n\r\n\r", {}},
      {"", {}},
      {"\r\rone two\r", {"one two"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCommunities(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace topo
