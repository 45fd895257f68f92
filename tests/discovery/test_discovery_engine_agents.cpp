// The device scan against agents over loopback UDP: hostile tables from a fake agent (walks that
// loop or never end, masks, addresses and indexes no agent should send), and a real snmpd.
#include <gtest/gtest.h>

#include <optional>

#include "../net/net_test_support.h"
#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "discovery_test_support.h"
#include "net/icmp_echo.h"

namespace topo {
namespace {

using namespace disctest;
using nettest::Bytes;
using nettest::FakeAgent;
using Lines = std::vector<std::string>;

// A value in its BER form: numbers are kept in the machine's order by the tables.
Bytes berContent(const MibValue& v) {
  if (v.type == kSnmpOctetString) return v.bytes;
  uint32_t n = 0;
  std::memcpy(&n, v.bytes.data(), 4);
  return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
}

Bytes oidOf(const Arcs& arcs) { return nettest::oidBytes(textOf(arcs).c_str()); }

// An agent serving a table over UDP. `override` may answer a request itself (identifier arcs,
// GetNext or not) with the identifier and value to return. The agent's thread starts once the
// tables are written (start()), so it reads them only after.
struct TableAgent {
  using Override = std::function<std::optional<std::pair<Arcs, MibValue>>(const Arcs&, bool)>;
  Mib mib;
  Override override;
  std::atomic<int> requests{0};
  std::unique_ptr<FakeAgent> agent;

  uint16_t start() {
    agent = std::make_unique<FakeAgent>(
        [this](const nettest::ParsedRequest& r, const Bytes&) { return answer(r); });
    return agent->port();
  }

  FakeAgent::Answer answer(const nettest::ParsedRequest& r) {
    ++requests;
    if (!r.ok) return {{}, false, true};
    SnmpVarBind v;
    v.setOid(r.oid.data(), static_cast<int32_t>(r.oid.size()));
    Arcs asked = arcsOf(v);
    bool next = r.pdu == 0xA1 || r.pdu == 0xA5;  // a GetBulkRequest gets one row
    Bytes varBind;
    std::optional<std::pair<Arcs, MibValue>> own = override ? override(asked, next) : std::nullopt;
    if (own) {
      varBind = nettest::varBindItem(oidOf(own->first), own->second.type, berContent(own->second));
    } else if (next) {
      auto it = mib.upper_bound(asked);
      varBind = it == mib.end()
                    ? nettest::varBindItem(r.oid, 0x82, {})  // endOfMibView
                    : nettest::varBindItem(oidOf(it->first), it->second.type, berContent(it->second));
    } else {
      auto it = mib.find(asked);
      varBind = it == mib.end()
                    ? nettest::varBindItem(r.oid, 0x81, {})  // noSuchInstance
                    : nettest::varBindItem(r.oid, it->second.type, berContent(it->second));
    }
    return {nettest::response(nettest::idBytes(r.requestId), {0}, varBind)};
  }
};

std::unique_ptr<DiscoveryEngine> scanOver(TableAgent& agent) {
  DiscoveryTransport transport;
  transport.timeoutMs = 500;
  auto engine = std::make_unique<DiscoveryEngine>(transport);
  EXPECT_TRUE(engine->startOneDevice(nettest::ipv4("127.0.0.1"), "public", agent.start()));
  EXPECT_EQ(runToEnd(*engine), "AutoDiscovery finished.");
  return engine;
}

const Arcs kIfIndexColumn = arcsOf(".1.3.6.1.2.1.2.2.1.1");
const Arcs kAddrColumn = arcsOf(".1.3.6.1.2.1.4.20.1.1");
const Arcs kIpv6Column = arcsOf(".1.3.6.1.2.1.55.1.8.1.2");

bool inColumn(const Arcs& asked, const Arcs& column) {
  return asked.size() >= column.size() && std::equal(column.begin(), column.end(), asked.begin());
}

// Walks that go round: the interface column answers its first row again and again, the address
// column swings between two rows. Both end at once, with the rows seen before the loop.
TEST(DiscoveryAgents, LoopingWalksEnd) {
  TableAgent t;
  SimDevice d;
  d.sysName = "looper";
  d.interfaces = {{1, "eth0"}, {2, "eth1"}};
  d.addresses = {{"10.0.0.1", "255.255.255.0", 1}, {"10.0.1.1", "255.255.255.0", 2}};
  t.mib = d.mib();
  t.override = [&](const Arcs& asked, bool next) -> std::optional<std::pair<Arcs, MibValue>> {
    if (!next) return std::nullopt;
    if (inColumn(asked, kIfIndexColumn)) return std::make_pair(kIfIndexColumn + Arcs{1}, integer(1));
    if (inColumn(asked, kAddrColumn)) {
      Arcs row = asked == kAddrColumn + Arcs{10, 0, 0, 1} ? Arcs{10, 0, 1, 1} : Arcs{10, 0, 0, 1};
      return std::make_pair(kAddrColumn + row, ipAddress("10.0.0.1"));
    }
    return std::nullopt;
  };
  auto engine = scanOver(t);
  ASSERT_EQ(engine->devices.size(), 1u);
  EXPECT_EQ(describeDevices(*engine), (Lines{"looper depth=0: eth0=10.0.0.1/24"}));
  EXPECT_LT(t.requests, 40);
}

// Masks and addresses no agent should send, ARP rows with a 20-byte physical address and IPv6
// rows whose index has the wrong length: the scan keeps what is sound and drops the rest.
TEST(DiscoveryAgents, HostileValuesAreHandled) {
  PreferencesGuard restore;
  TableAgent t;
  SimDevice d;
  d.sysName = std::string(300, 'n');  // cut to 255 characters
  d.interfaces = {{1, "eth0"}, {2, "eth1"}, {3, "eth2"}, {4, "eth3"}, {5, "eth0"}};
  d.addresses = {{"10.0.0.1", "0.0.0.0", 1},          // prefix 0
                 {"10.0.1.1", "255.255.255.255", 2},  // /32
                 {"10.0.2.1", "255.0.255.0", 3},      // not contiguous: 8 leading ones
                 {"10.0.3.1", "255.255.255.0", 5},    // on the second "eth0"
                 {"127.0.0.9", "0.0.0.0", 4},         // invalid, whatever the mask says
                 {"0.1.2.3", "255.0.0.0", 4},
                 {"240.0.0.1", "255.255.255.0", 4},
                 {"191.255.1.1", "255.255.0.0", 4},
                 {"10.0.4.1", "255.255.255.0", 99}};  // no such interface
  IPv6Bytes global{0x20, 0x01, 0x0d, 0xb8};
  global[15] = 1;
  IPv6Bytes loop{};
  loop[15] = 1;
  IPv6Bytes tooLong = global;
  tooLong[15] = 2;
  d.addresses6 = {{4, global, 64}, {4, loop, 128}, {4, tooLong, 200}};
  d.arp = {{1, "10.0.0.2", 3, Bytes(20, 0xAB)}, {1, "10.0.0.3", 3, {1, 2, 3, 4, 5, 6}},
           {1, "10.0.0.4", 3, {}}};
  t.mib = d.mib();
  // IPv6 rows whose index is one byte short or one byte long.
  Arcs shortRow = kIpv6Column + Arcs{4, 0x20, 1, 0xd, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
  Arcs longRow = kIpv6Column + Arcs{4, 0x20, 1, 0xd, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 1};
  t.mib[shortRow] = integer(64);
  t.mib[longRow] = integer(64);
  auto engine = scanOver(t);
  ASSERT_EQ(engine->devices.size(), 1u);
  const L3Device& dev = *engine->devices[0];
  EXPECT_EQ(dev.name, std::string(255, 'n'));
  EXPECT_EQ(describeDevices(*engine),
            (Lines{std::string(255, 'n') +
                   " depth=0: eth0#5=10.0.3.1/24 eth0=10.0.0.1/0 eth1=10.0.1.1/32 eth2=10.0.2.1/8"
                   " eth3=2001:DB8:0:0:0:0:0:1/64"}));
  ASSERT_EQ(dev.arpEntries.size(), 2u);
  EXPECT_EQ(dev.arpEntries[0].ipv4, (IPv4Bytes{10, 0, 0, 3}));
  EXPECT_EQ(dev.arpEntries[0].mac, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(dev.arpEntries[0].type, 3);
  EXPECT_EQ(dev.arpEntries[0].ifIndex, 1);
  EXPECT_EQ(dev.arpEntries[1].ipv4, (IPv4Bytes{10, 0, 0, 4}));
}

// Ten thousand interfaces end with the table; an address column that grows without end stops
// at the walk's row limit. Its rows (six per interface, then rows of interfaces that do not
// exist) give every interface addresses, so all of them stay.
TEST(DiscoveryAgents, HugeAndEndlessTablesEnd) {
  TableAgent t;
  SimDevice d;
  d.sysName = "big";
  for (int i = 1; i <= 10000; ++i) d.interfaces.push_back({i, "if" + std::to_string(i)});
  t.mib = d.mib();
  std::atomic<int> ipv6Rows{0};
  t.override = [&](const Arcs& asked, bool next) -> std::optional<std::pair<Arcs, MibValue>> {
    if (!next || !inColumn(asked, kIpv6Column)) return std::nullopt;
    ++ipv6Rows;
    // Always one row further: the ifIndex grows every sixth row, the address with every row.
    uint32_t n = static_cast<uint32_t>(ipv6Rows.load());
    Arcs row{1 + (n - 1) / 6, 0x20, 1, 0xd, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, (n >> 16) & 0xFF,
             (n >> 8) & 0xFF, n & 0xFF};
    return std::make_pair(kIpv6Column + row, integer(128));
  };
  auto engine = scanOver(t);
  ASSERT_EQ(engine->devices.size(), 1u);
  EXPECT_EQ(engine->devices[0]->interfaces.size(), 10000u);
  EXPECT_EQ(ipv6Rows, DiscoveryEngine::kMaxWalkRows);
  size_t addresses = 0;
  for (const L3Interface* i : engine->devices[0]->interfaces) addresses += i->ipv6.size();
  EXPECT_EQ(addresses, 60000u);
  EXPECT_EQ(engine->networks.size(), 10000u);  // one per interface, holding its six /128s
}

// The real agent on 127.0.0.1: its name and the interfaces of this machine's own table. The
// loopback range is allowed for this scan only.
TEST(DiscoveryAgents, RealSnmpdAsOneDevice) {
  nettest::Snmpd snmpd;
  if (!snmpd.ready()) GTEST_SKIP() << "snmpd did not start";
  PreferencesGuard restore;
  DiscoveryPreferences prefs = defaultDiscoveryPreferences();
  prefs.invalid4.erase(std::remove_if(prefs.invalid4.begin(), prefs.invalid4.end(),
                                      [](const PrefixEntry4& e) { return e.address[0] == 127; }),
                       prefs.invalid4.end());
  setDiscoveryPreferences(prefs);

  DiscoveryEngine engine;
  ASSERT_TRUE(engine.startOneDevice(snmpd.address(), nettest::Snmpd::kCommunity, snmpd.port()));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  ASSERT_EQ(engine.devices.size(), 1u);
  const L3Device& d = *engine.devices[0];
  EXPECT_EQ(d.name, nettest::Snmpd::kSysName);
  EXPECT_EQ(d.community, nettest::Snmpd::kCommunity);
  EXPECT_EQ(d.snmpState, 1);
  EXPECT_EQ(d.snmpPort, snmpd.port());
  int lo = findInterface(d, "lo");
  ASSERT_GE(lo, 0) << describeDevices(engine)[0];
  EXPECT_EQ(describeInterface(*d.interfaces[lo]).rfind("lo=127.0.0.1/8", 0), 0u)
      << describeInterface(*d.interfaces[lo]);
  // Every interface kept is one the agent lists as up.
  std::string oper = snmpd.tool("snmpwalk", ".1.3.6.1.2.1.2.2.1.8");
  for (const L3Interface* i : d.interfaces) {
    std::string row = ".1.3.6.1.2.1.2.2.1.8." + std::to_string(i->ifIndex) + " = INTEGER: 1";
    EXPECT_NE(oper.find(row), std::string::npos) << i->name << "\n" << oper;
  }
  EXPECT_GT(engine.snmpRequests(), 5);
}

// "PINGing Networks" with the real ping sweep, kept on the loopback: the simulated agent claims
// 127.0.0.1/30, so the sweep pings 127.0.0.1 and 127.0.0.2, which both answer, and the second
// becomes a ping-only device on the same network.
TEST(DiscoveryAgents, RealPingSweepOnLoopback) {
  if (!pingHost(nettest::ipv4("127.0.0.1"))) GTEST_SKIP() << "no ICMP echo here";
  PreferencesGuard restore;
  DiscoveryPreferences prefs = defaultDiscoveryPreferences();
  prefs.linkLocal4.clear();
  prefs.invalid4.clear();
  prefs.valid4 = {PrefixEntry4{{127, 0, 0, 0}, 8}};  // nothing outside this machine
  setDiscoveryPreferences(prefs);
  SimNetwork net;
  SimDevice d;
  d.sysName = "local";
  d.interfaces = {{1, "lo"}};
  d.addresses = {{"127.0.0.1", "255.255.255.252", 1}};
  net.add(d, {"127.0.0.1"});
  DiscoveryTransport transport = net.transport();
  transport.sweep = nullptr;  // the real one
  DiscoveryEngine engine(transport);
  ASSERT_TRUE(engine.start(DiscoveryMode::PingNetworks, nettest::ipv4("127.0.0.1"), {"public"}));
  EXPECT_EQ(runToEnd(engine), "AutoDiscovery finished.");
  EXPECT_EQ(describeDevices(engine),
            (Lines{"127.0.0.2 depth=1: ping=127.0.0.2/30", "local depth=0: lo=127.0.0.1/30"}));
  EXPECT_EQ(describeNetworks(engine), (Lines{"127.0.0.0/30 depth=1: 127.0.0.2/ping local/lo"}));
}

}  // namespace
}  // namespace topo
