// The IP-data import into a discovery engine: the routers fixture read with every routing
// setting, devices and interfaces merged by name, interfaces grouped into networks by masked
// prefix, and each refused entry named in the message.
#include "files/ip_data_import.h"

#include <gtest/gtest.h>

#include <string>

#include "discovery/discovery_engine.h"
#include "model/address.h"
#include "model/l3.h"

using namespace topo;

namespace {

// TOPO_SOURCE_DIR is a macro that has to come from the build. The trailing slash lets a test
// append a bare file name, as SetUp does with "ipdata_routers.xml".
const std::string kData = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/";

// The length goes in explicitly, so the importer gets the byte count of the text itself. Leaving
// out the filter passes null, which takes every device entry. Callers check the result before
// reading the engine, because a refusal is reported through the false return together with the
// message.
bool importText(const std::string& text, DiscoveryEngine& engine, std::string& message,
                const std::string* filter = nullptr) {
  return importIpDataBytes(text.data(), text.size(), engine, filter, message);
}

// The added newlines do not affect the expected messages of the refusals built with it, as those
// name a device, interface or index. The parse-error case, whose message counts lines, spells out
// its whole document instead.
std::string ipinfo(const std::string& body) { return "<ipinfo>\n" + body + "\n</ipinfo>\n"; }

// A null device gives null, so a failed device lookup can be nested in the call without a check in
// between. The index from findInterface is negative when the name is absent, and must be tested
// before the cast, since -1 as a size_t would be a huge index.
L3Interface* interfaceOf(L3Device* device, const std::string& name) {
  if (!device) return nullptr;
  const int k = findInterface(*device, name);
  return k < 0 ? nullptr : device->interfaces[static_cast<size_t>(k)];
}

std::string v4(const IPv4Bytes& a) { return formatIPv4(a); }

// GoogleTest builds a new fixture object for each TEST_F, so each test reads the file into its own
// empty engine and cannot see what another test did to the devices.
class RoutersFixture : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so the bodies can rely
  // on a completed import. The null filter takes all devices of the file.
  void SetUp() override {
    ASSERT_TRUE(importIpData(kData + "ipdata_routers.xml", engine, nullptr, message)) << message;
  }
  // Gives null for a name the engine does not hold. interfaceOf accepts that null, but a test that
  // dereferences the device itself asserts it first.
  L3Device* device(const std::string& name) { return engine.findDeviceByName(name); }
  DiscoveryEngine engine;
  std::string message;
};

TEST_F(RoutersFixture, DevicesCarryAddressesCommunitiesAndRouterSettings) {
  // The count comes before the lookups because a device created twice under one name would still
  // be found by name, and would show only here.
  ASSERT_EQ(engine.devices.size(), 3u);
  L3Device* r1 = device("r1");
  L3Device* r2 = device("r2");
  L3Device* r3 = device("r3");
  ASSERT_TRUE(r1 && r2 && r3);
  EXPECT_EQ(v4(r1->mgmtIPv4), "10.255.0.1");
  EXPECT_EQ(r1->mgmtIsIPv4, 1);
  EXPECT_EQ(v4(r2->loopbackIPv4), "10.255.0.2");
  EXPECT_EQ(r2->community, "private");

  // The protocols are read independently: on r1 the ASBR flag of OSPF is set while that of OSPFv3
  // stays 0, and IS-IS stays off beside three enabled protocols.
  const RoutingSettings& a = r1->routing;
  EXPECT_EQ(a.enabled, 1);
  EXPECT_EQ(a.ospf.enabled, 1);
  EXPECT_EQ(v4(a.ospf.routerId), "10.255.0.1");
  EXPECT_EQ(a.ospf.asbr, 1);
  EXPECT_EQ(a.ospfv3.enabled, 1);
  EXPECT_EQ(a.ospfv3.asbr, 0);
  EXPECT_EQ(a.isis.enabled, 0);
  EXPECT_EQ(a.bgp.enabled, 1);
  EXPECT_EQ(a.bgp.asNumber, 65001);
  // Asserted, not expected, because the next lines index peers 0 and 1. The order matters too: the
  // IPv4 peer comes first and the IPv6 peer second.
  ASSERT_EQ(a.bgp.peers.size(), 2u);
  const BgpPeer& p4 = a.bgp.peers[0];
  EXPECT_EQ(p4.isIPv4, 1);
  EXPECT_EQ(v4(p4.peerIPv4), "10.255.0.3");
  EXPECT_EQ(p4.isRouteReflector, 1);
  EXPECT_EQ(v4(p4.clusterId), "10.255.0.1");
  EXPECT_EQ(p4.inetUnicast, 1);  // the default family stays
  EXPECT_EQ(p4.inetVpnUnicast, 1);
  EXPECT_EQ(p4.inet6Unicast, 0);
  const BgpPeer& p6 = a.bgp.peers[1];
  // This peer ends with the opposite pair of unicast families from the IPv4 peer above: inet off
  // and inet6 on.
  EXPECT_EQ(p6.isIPv6, 1);
  EXPECT_EQ(p6.inetUnicast, 0);
  EXPECT_EQ(p6.inet6Unicast, 1);
  // The peer address is held as bytes and has to be converted before formatting. The formatter
  // writes upper-case hex and all eight groups without "::", so 2001:db8:ff::3 comes out with four
  // explicit zero groups.
  EXPECT_EQ(formatIPv6(ipv6FromBytes(p6.peerIPv6)), "2001:DB8:FF:0:0:0:0:3");
  EXPECT_EQ(p6.isRouteReflector, 0);

  const RoutingSettings& b = r2->routing;
  EXPECT_EQ(b.ospf.hasVirtualLink, 1);
  EXPECT_EQ(v4(b.ospf.virtualLinkDestination), "10.255.0.3");
  EXPECT_EQ(b.isis.enabled, 1);
  // An IS-IS area varies in length, so the stored bytes mean nothing without areaLength: "49.0001"
  // is three bytes, 49 00 01. A system ID is fixed at six bytes and needs no length beside it.
  EXPECT_EQ(formatIsisArea(b.isis.area, b.isis.areaLength), "49.0001");
  EXPECT_EQ(formatIsisSystemId(b.isis.systemId), "1270.0000.0002");
  EXPECT_EQ(b.isis.asbr, 0);
  EXPECT_EQ(b.bgp.enabled, 0);
  EXPECT_EQ(r3->routing.isis.asbr, 1);
  EXPECT_EQ(r3->routing.bgp.peers.size(), 1u);
}

TEST_F(RoutersFixture, InterfacesCarryAddressesAndTheirRoutingSettings) {
  // This interface has both address kinds and both OSPF versions, so it shows that the IPv4 and
  // IPv6 lists fill separately: one entry in the first, two in the second.
  L3Interface* r1ge0 = interfaceOf(device("r1"), "ge-0/0/0");
  ASSERT_TRUE(r1ge0);
  EXPECT_EQ(r1ge0->ifIndex, -1);
  ASSERT_EQ(r1ge0->ipv4.size(), 1u);
  EXPECT_EQ(formatIPv4(r1ge0->ipv4[0].address, r1ge0->ipv4[0].prefix), "10.0.12.1/30");
  EXPECT_EQ(r1ge0->ipv6.size(), 2u);
  EXPECT_EQ(r1ge0->ospf.enabled, 1);
  EXPECT_EQ(r1ge0->ospf.cost, 10);
  EXPECT_EQ(r1ge0->ospf.priority, 128);
  EXPECT_EQ(r1ge0->ospf.pointToPoint, 1);
  EXPECT_EQ(r1ge0->ospfv3.enabled, 1);
  EXPECT_EQ(interfaceOf(device("r1"), "ge-0/0/1")->ospf.passive, 1);

  // "stub" then "nssa": the last present decides.
  L3Interface* r2ge1 = interfaceOf(device("r2"), "ge-0/0/1");
  ASSERT_TRUE(r2ge1);
  EXPECT_EQ(v4(r2ge1->ospf.area), "0.0.0.1");
  EXPECT_EQ(r2ge1->ospf.priority, 5);
  EXPECT_EQ(r2ge1->ospf.stub, 0);
  EXPECT_EQ(r2ge1->ospf.totalStub, 0);
  EXPECT_EQ(r2ge1->ospf.nssa, 1);
  EXPECT_EQ(r2ge1->isis.enabled, 1);
  // The two levels are separate flags, so a level 2 interface must have level 1 cleared and not
  // merely level 2 set.
  EXPECT_EQ(r2ge1->isis.level1, 0);
  EXPECT_EQ(r2ge1->isis.level2, 1);
  EXPECT_EQ(r2ge1->isis.cost, 15);
  EXPECT_EQ(r2ge1->isis.priority, 64);
  EXPECT_EQ(r2ge1->isis.pointToPoint, 1);

  // An "isis" without a level disables IS-IS and leaves the rest, then passive is set.
  L3Interface* r3ge2 = interfaceOf(device("r3"), "ge-0/0/2");
  ASSERT_TRUE(r3ge2);
  EXPECT_EQ(r3ge2->isis.enabled, 0);
  EXPECT_EQ(r3ge2->isis.cost, 10);  // the default, untouched
  EXPECT_EQ(r3ge2->isis.passive, 1);
  EXPECT_EQ(r3ge2->ospf.enabled, 0);
}

TEST_F(RoutersFixture, SharedPrefixesMakeOneNetworkAndTheRestOneEach) {
  // r1: lo0, the r1-r2 link, its LAN; r2: the r2-r3 link, its LAN; r3: its LAN.
  ASSERT_EQ(engine.networks.size(), 6u);
  L3Interface* a = interfaceOf(device("r1"), "ge-0/0/0");
  L3Interface* b = interfaceOf(device("r2"), "ge-0/0/0");
  ASSERT_TRUE(a && b && a->network);
  // Compares pointers: both interfaces must refer to one network object, not to two with equal
  // prefixes. The next check covers the opposite direction, that the network lists both members.
  EXPECT_EQ(a->network, b->network);
  EXPECT_EQ(a->network->interfaces.size(), 2u);
  ASSERT_FALSE(a->network->ipv4Prefixes.empty());
  EXPECT_EQ(formatIPv4(a->network->ipv4Prefixes[0].address, a->network->ipv4Prefixes[0].prefix), "10.0.12.0/30");
  EXPECT_EQ(interfaceOf(device("r2"), "ge-0/0/1")->network, interfaceOf(device("r3"), "ge-0/0/1")->network);
  // An interface that shares its prefix with no other still has to get a network of its own, so a
  // null pointer is wrong for any interface of the import.
  for (const auto& device : engine.devices)
    for (const L3Interface* iface : device->interfaces) EXPECT_NE(iface->network, nullptr) << iface->name;
}

TEST(IpDataImport, MergingGroupingAndFilters) {
  {
    SCOPED_TRACE("the same name twice: one device; the second routing settings replace the first");
    DiscoveryEngine engine;
    std::string message;
    // Both entries repeat the device name "r" and the interface name "e" but differ in protocol
    // and subnet, so the checks below can tell what was added from what was replaced.
    ASSERT_TRUE(importText(ipinfo("<device name=\"r\"><routingprotocols><bgp asn=\"1\"><peerv4 localip=\"1.1.1.1\" "
                                  "peer=\"2.2.2.2\" /></bgp></routingprotocols><interface name=\"e\"><address "
                                  "ip=\"10.0.0.1\" mask=\"24\" /></interface></device>"
                                  "<device name=\"r\"><routingprotocols><ospf rid=\"1.1.1.1\" /></routingprotocols>"
                                  "<interface name=\"e\"><address ip=\"10.0.1.1\" mask=\"24\" /></interface></device>"),
                           engine, message))
        << message;
    ASSERT_EQ(engine.devices.size(), 1u);
    L3Device& r = *engine.devices[0];
    ASSERT_EQ(r.interfaces.size(), 1u);
    EXPECT_EQ(r.interfaces[0]->ipv4.size(), 2u);
    EXPECT_EQ(r.routing.bgp.enabled, 0);
    EXPECT_TRUE(r.routing.bgp.peers.empty());
    EXPECT_EQ(r.routing.ospf.enabled, 1);
  }
  {
    SCOPED_TRACE("10.0.0.1/24 and 10.0.0.2/24 share a network; 169.254.x.x/16 do not");
    DiscoveryEngine engine;
    std::string message;
    ASSERT_TRUE(importText(ipinfo("<device name=\"a\"><interface name=\"e\"><address ip=\"10.0.0.1\" mask=\"24\" />"
                                  "</interface><interface name=\"l\"><address ip=\"169.254.1.1\" mask=\"16\" />"
                                  "</interface><interface name=\"none\" /></device>"
                                  "<device name=\"b\"><interface name=\"e\"><address ip=\"10.0.0.2\" mask=\"24\" />"
                                  "</interface><interface name=\"l\"><address ip=\"169.254.1.2\" mask=\"16\" />"
                                  "</interface><interface name=\"none\" /></device>"),
                           engine, message))
        << message;
    // One shared, two link-local, two without addresses.
    EXPECT_EQ(engine.networks.size(), 5u);
    L3Network* shared = engine.devices[0]->interfaces[0]->network;
    EXPECT_EQ(shared, engine.devices[1]->interfaces[0]->network);
    EXPECT_EQ(shared->interfaces.size(), 2u);
    EXPECT_EQ(shared->ipv4Prefixes.size(), 1u);
    EXPECT_NE(engine.devices[0]->interfaces[1]->network, engine.devices[1]->interfaces[1]->network);
    // Without an address there is no prefix to compare, so two such interfaces must not be taken
    // as equal.
    EXPECT_NE(engine.devices[0]->interfaces[2]->network, engine.devices[1]->interfaces[2]->network);
  }
  {
    SCOPED_TRACE("a filter takes only the entry of that name");
    DiscoveryEngine engine;
    std::string message;
    // "bb" is in the document to show that the whole name has to match, not its beginning. The
    // skipped device "a" must leave no network either, so the one network left belongs to b's
    // interface without an address.
    const std::string filter = "b";
    ASSERT_TRUE(importText(ipinfo("<device name=\"a\"><interface name=\"e\"><address ip=\"10.0.0.1\" mask=\"24\" />"
                                  "</interface></device><device name=\"b\"><interface name=\"e\" /></device>"
                                  "<device name=\"bb\" />"),
                           engine, message, &filter));
    ASSERT_EQ(engine.devices.size(), 1u);
    EXPECT_EQ(engine.devices[0]->name, "b");
    EXPECT_EQ(engine.networks.size(), 1u);
  }
  {
    SCOPED_TRACE("an ipinfo without devices is an empty result");
    DiscoveryEngine engine;
    std::string message;
    // Success here depends on the ipinfo element being present. A document without one is refused
    // in the table of the next test.
    EXPECT_TRUE(importText("<ipinfo />", engine, message));
    EXPECT_TRUE(engine.devices.empty());
    EXPECT_TRUE(engine.networks.empty());
  }
}

TEST(IpDataImport, AddressesAndOptionalValues) {
  DiscoveryEngine engine;
  std::string message;
  // One document collects values that are bad or odd but tolerated, so the import as a whole must
  // succeed. A value ignored here differs from one in the refusal table, such as an OSPF cost of
  // "1x", which stops the import.
  ASSERT_TRUE(importText(ipinfo("<device name=\"r\" mgmtip=\"bad\" loopbackip=\"10.9.9.9/32\">"
                                "<interface name=\"e\"><ospf area=\"0.0.0.0\" cost=\"\" priority=\"300\" "
                                "totalstub=\"1\" nssa=\"0\" />"
                                "<address ipv6=\"2001:db8::1\" mask=\"33\" />"
                                "<address ip=\"10.0.0.300\" ipv6=\"2001:db8::2\" mask=\"64\" />"
                                "<address ip=\"10.0.0.1\" mask=\"24\" /><address ip=\"10.0.0.1\" mask=\"16\" />"
                                "</interface></device>"),
                         engine, message))
      << message;
  L3Device& r = *engine.devices[0];
  EXPECT_EQ(v4(r.mgmtIPv4), "0.0.0.0");  // an invalid address is ignored
  // The address may carry a "/32", which is accepted and does not end up in the stored address.
  EXPECT_EQ(v4(r.loopbackIPv4), "10.9.9.9");
  L3Interface& e = *r.interfaces[0];
  EXPECT_EQ(e.ospf.cost, 0);        // an empty value reads as 0
  EXPECT_EQ(e.ospf.priority, 128);  // an invalid priority is ignored
  EXPECT_EQ(e.ospf.nssa, 1);        // a flag counts whatever its value
  EXPECT_EQ(e.ospf.totalStub, 0);
  ASSERT_EQ(e.ipv6.size(), 2u);  // mask 33 is fine for IPv6; only the IPv6 form was valid
  EXPECT_EQ(e.ipv6[0].prefix, 33);
  ASSERT_EQ(e.ipv4.size(), 1u);  // the same address again takes the new prefix length
  EXPECT_EQ(e.ipv4[0].prefix, 16);
}

TEST(IpDataImport, EachRefusalNamesTheStepDeviceAndInterface) {
  // The message starts with "Error Reading BGP Peer 0 on ", 28 characters, and this name would
  // bring it to 283 before the closing " (address)." is added. Cut to 255, it keeps 227 characters
  // of the name and loses the ending.
  const std::string name255(255, 'n');
  // Indices in the messages count from 0: the second device is entry 1 and the second peerv6 is
  // Peer6 1. The line in a parse error is the number of newlines already read, so a fault on the
  // second line gives 1. The AS number 4294967296 is 2 to the power 32, the first value that no
  // longer fits.
  const struct {
    const char* what;
    std::string document;
    std::string message;
  } cases[] = {
      {"no ipinfo", "<other />", "Error creating logical diagram."},
      {"parse error", "<ipinfo>\n<device name='r' />\n</ipinfo>", "Error in file. Line: 1"},
      {"device without name", ipinfo("<device name=\"a\" /><device />"), "Error creating entry: 1"},
      {"interface without name", ipinfo("<device name=\"r\"><interface /></device>"), "Error interface 0 of dev r"},
      {"IPv4 mask 33", ipinfo("<device name=\"r\"><interface name=\"e\"><address ip=\"10.0.0.1\" mask=\"33\" />"
                              "</interface></device>"),
       "Error creating address in e of dev r"},
      {"address without mask", ipinfo("<device name=\"r\"><interface name=\"e\"><address ip=\"10.0.0.1\" />"
                                      "</interface></device>"),
       "Error creating address in e of dev r"},
      {"mask beyond its type", ipinfo("<device name=\"r\"><interface name=\"e\"><address ip=\"10.0.0.1\" "
                                      "mask=\"99999999999999999999\" /></interface></device>"),
       "Error creating address in e of dev r"},
      {"OSPF without rid", ipinfo("<device name=\"r\"><routingprotocols><ospf /></routingprotocols></device>"),
       "Error Reading OSPF RID on r."},
      {"OSPF bad vlink", ipinfo("<device name=\"r\"><routingprotocols><ospf rid=\"1.1.1.1\" vlink=\"x\" />"
                                "</routingprotocols></device>"),
       "Error Reading OSPF VLINK on r."},
      {"OSPFv3 without rid", ipinfo("<device name=\"r\"><routingprotocols><ospfv3 rid=\"1.1.1\" />"
                                    "</routingprotocols></device>"),
       "Error Reading OSPFv3 RID on r."},
      {"IS-IS bad area", ipinfo("<device name=\"r\"><routingprotocols><isis area=\"49.001\" system=\"1270.0000.0001\" "
                                "/></routingprotocols></device>"),
       "Error Reading ISIS Area/System on r."},
      {"asn with a letter", ipinfo("<device name=\"r\"><routingprotocols><bgp asn=\"65001a\" /></routingprotocols>"
                                   "</device>"),
       "Error Reading BGP Info on r."},
      {"asn beyond 32 bits", ipinfo("<device name=\"r\"><routingprotocols><bgp asn=\"4294967296\" />"
                                    "</routingprotocols></device>"),
       "Error Reading BGP Info on r."},
      {"IPv4 peer", ipinfo("<device name=\"r\"><routingprotocols><bgp asn=\"1\"><peerv4 localip=\"1.1.1.1\" "
                           "peer=\"2001:db8::1\" /></bgp></routingprotocols></device>"),
       "Error Reading BGP Peer 0 on r (address)."},
      {"IPv6 peer", ipinfo("<device name=\"r\"><routingprotocols><bgp asn=\"1\"><peerv6 localip=\"::1\" peer=\"::2\" />"
                           "<peerv6 localip=\"::1\" /></bgp></routingprotocols></device>"),
       "Error Reading BGP Peer6 1 on r (address)."},
      {"interface OSPF cost", ipinfo("<device name=\"r\"><interface name=\"e\"><ospf area=\"0.0.0.0\" cost=\"1x\" />"
                                     "</interface></device>"),
       "Error OSPF of if e dev r."},
      {"interface OSPFv3 area", ipinfo("<device name=\"r\"><interface name=\"e\"><ospfv3 cost=\"1\" /></interface>"
                                       "</device>"),
       "Error OSPFv3 of if e dev r."},
      {"interface IS-IS cost", ipinfo("<device name=\"r\"><interface name=\"e\"><isis level1=\"1\" /></interface>"
                                      "</device>"),
       "Error ISIS of if e dev r."},
      {"a long name cut to the status text",
       ipinfo("<device name=\"" + name255 + "\"><routingprotocols><bgp asn=\"1\"><peerv4 /></bgp></routingprotocols>"
              "</device>"),
       ("Error Reading BGP Peer 0 on " + name255).substr(0, 255)},
  };
  // A new engine for each case keeps devices taken in before a refusal from merging with the "r"
  // of the next case. EXPECT lets the remaining cases run after a failure, and the label tells
  // which one it was.
  for (const auto& c : cases) {
    DiscoveryEngine engine;
    std::string message;
    EXPECT_FALSE(importText(c.document, engine, message)) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
  DiscoveryEngine engine;
  std::string message;
  // The table works on bytes in memory, so failing to open a file needs this separate call through
  // the path version of the import.
  EXPECT_FALSE(importIpData(kData + "no_such_file.xml", engine, nullptr, message));
  EXPECT_EQ(message, "Error opening file.");
}

}  // namespace
