// Grouping of the layer-3 data into OSPF, OSPFv3 and IS-IS areas and BGP groups, with their marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "routing/area_geometry.h"
#include "routing/area_grouping.h"
#include "routing_test_support.h"

using namespace topo;
using namespace topo::routingtest;
using irr::core::vector3df;

namespace {

// Builds small diagrams in memory, runs the routing grouping over them and checks the areas,
// groups, metric labels, marks and links that come back. Most cases fill a Diagram through
// DiagramBuilder, adjust routing fields on devices or interfaces, and then pass a fresh
// RoutingAreaSet to one of the compute functions. The helpers flatten a set into label texts and
// member counts in the set's own order, so the expectations fix the order of the areas as well as
// their content. Each case has its own diagram, so the cases share no state.
std::vector<std::string> labels(const RoutingAreaSet& s) {
  std::vector<std::string> out;
  for (const RoutingArea& a : s.areas) out.push_back(areaLabelText(a));
  return out;
}

// A member is one straight piece of a connector, not a router: a connector with two bend points
// counts as three.
std::vector<size_t> memberCounts(const RoutingAreaSet& s) {
  std::vector<size_t> out;
  for (const RoutingArea& a : s.areas) out.push_back(a.members.size());
  return out;
}

TEST(OspfGrouping, DisjointPartsOfOneAreaBecomeTwoAreas) {
  Diagram d;
  DiagramBuilder b(d);
  const int32_t r1 = b.router(0, 0, "r1"), r2 = b.router(4, 0, "r2"), r3 = b.router(8, 4, "r3");
  const int32_t n1 = b.network(2, 0, "n1"), n0 = b.network(6, 2, "n0");
  ASSERT_TRUE(b.ospf(r1, n1, {0, 0, 0, 1}));
  ASSERT_TRUE(b.ospf(r2, n1, {0, 0, 0, 1}));
  ASSERT_TRUE(b.ospf(r2, n0, {0, 0, 0, 0}));
  ASSERT_TRUE(b.ospf(r3, n0, {0, 0, 0, 0}));
  // r3 reaches area 1 only through the backbone network: its own area-1 stub network is apart.
  const int32_t n2 = b.network(10, 6, "n2");
  ASSERT_TRUE(b.ospf(r3, n2, {0, 0, 0, 1}));

  RoutingAreaSet s;
  ASSERT_TRUE(computeOspfAreas(d, 2, s));
  // r1 and r2 meet on n1 in area 1, r2 and r3 meet on n0 in the backbone, and r3 alone holds n2.
  // The same label therefore appears twice.
  EXPECT_EQ(labels(s), (std::vector<std::string>{"0.0.0.1", "0.0.0.0", "0.0.0.1"}));
  EXPECT_EQ(memberCounts(s), (std::vector<size_t>{2, 2, 1}));
  // The label can't tell the two parts of area 1 apart, so the id must.
  EXPECT_NE(s.areas[0].id, s.areas[2].id);
  // Each member interface has its cost at the middle of its connector, raised by 0.3.
  ASSERT_EQ(s.metrics.size(), 5u);
  EXPECT_EQ(s.metrics[0].value, 10u);
  // r1 stands at x = 0 and n1 at x = 2, so the middle is x = 1; the height is 0 + 0.3.
  EXPECT_NEAR(s.metrics[0].position.X, 1.0f, 1e-5);
  EXPECT_NEAR(s.metrics[0].position.Y, 0.3f, 1e-5);
  // The other protocols see nothing of it.
  RoutingAreaSet v3;
  // The second argument picks the OSPF version. Finding no area still counts as success.
  ASSERT_TRUE(computeOspfAreas(d, 3, v3));
  EXPECT_TRUE(v3.areas.empty());
}

TEST(OspfGrouping, SpreadStopsAtPassiveInterfacesAndOtherNetworkTypes) {
  // Both routers sit on one network in the same area, so only the flags decide between one area
  // and two. One passive side is enough to split them, while the network types split them only
  // when they differ.
  struct Case {
    const char* name;
    bool passive1, passive2, p2p1, p2p2;
    size_t areas;
  } cases[] = {
      {"both active", false, false, false, false, 1},
      {"first passive", true, false, false, false, 2},
      {"second passive", false, true, false, false, 2},
      {"network types differ", false, false, true, false, 2},
      {"both point to point", false, false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diagram d;
    DiagramBuilder b(d);
    const int32_t r1 = b.router(0, 0, "r1"), r2 = b.router(4, 0, "r2"), n = b.network(2, 0, "n");
    L3Interface* i1 = b.ospf(r1, n, {0, 0, 0, 2});
    L3Interface* i2 = b.ospf(r2, n, {0, 0, 0, 2});
    ASSERT_TRUE(i1 && i2);
    // The flags are set after building and before computing, because the grouping reads the
    // diagram only when it is called.
    i1->ospf.passive = c.passive1;
    i2->ospf.passive = c.passive2;
    i1->ospf.pointToPoint = c.p2p1;
    i2->ospf.pointToPoint = c.p2p2;
    RoutingAreaSet s;
    ASSERT_TRUE(computeOspfAreas(d, 2, s));
    EXPECT_EQ(s.areas.size(), c.areas);
  }
}

TEST(OspfGrouping, TakesOnlyRoutersWithRoutingAndTheProtocolEnabled) {
  Diagram d;
  DiagramBuilder b(d);
  const int32_t r1 = b.router(0, 0, "r1"), r2 = b.router(4, 0, "r2"), r3 = b.router(0, 4, "r3");
  const int32_t n = b.network(2, 0, "n");
  b.ospf(r1, n, {0, 0, 0, 0});
  b.ospf(r2, n, {0, 0, 0, 0});
  b.ospf(r3, n, {0, 0, 0, 0});
  // r2 loses routing as a whole and r3 only its OSPF process. Either switch must keep the router's
  // connection out, which leaves r1's as the single member.
  b.device(r2).routing.enabled = 0;
  b.device(r3).routing.ospf.enabled = 0;
  RoutingAreaSet s;
  ASSERT_TRUE(computeOspfAreas(d, 2, s));
  ASSERT_EQ(s.areas.size(), 1u);
  EXPECT_EQ(s.areas[0].members.size(), 1u);
}

TEST(OspfGrouping, AreaLabelsByAreaType) {
  struct Case {
    int type;
    const char* label;
  } cases[] = {{AreaNormal, "0.0.0.1"}, {AreaStub, "STUB 0.0.0.1"}, {AreaTotalStub, "T.STUB0.0.0.1"},
               {AreaNssa, "NSSA 0.0.0.1"}};
  for (const Case& c : cases) {
    Diagram d;
    DiagramBuilder b(d);
    // C++ leaves open which of the two arguments is evaluated first, so the check must not depend
    // on which element is created first.
    L3Interface* i = b.ospf(b.router(0, 0, "r"), b.network(2, 0, "n"), {0, 0, 0, 1});
    ASSERT_TRUE(i);
    setOspfAreaType(i->ospf, c.type);
    RoutingAreaSet s;
    ASSERT_TRUE(computeOspfAreas(d, 2, s));
    ASSERT_EQ(s.areas.size(), 1u);
    // The comparison is exact, down to the missing space after "T.STUB".
    EXPECT_EQ(areaLabelText(s.areas[0]), c.label);
  }
}

TEST(OspfGrouping, PaletteTakesTurnsPerProtocol) {
  Diagram d;
  DiagramBuilder b(d);
  // Each router gets a network of its own, one unit to its right, so nothing joins and nine areas
  // result.
  for (int k = 0; k < 9; ++k) {
    const int32_t r = b.router(3.0f * k, 0, "r", true, true);
    const int32_t n = b.network(3.0f * k + 1, 0, "n");
    b.ospf(r, n, {0, 0, 0, static_cast<uint8_t>(k)});
    // The last argument makes this an OSPFv3 interface, so the same pair of elements serves both
    // versions.
    b.ospf(r, n, {0, 0, 0, static_cast<uint8_t>(k)}, 10, true);
  }
  RoutingAreaSet v2, v3;
  ASSERT_TRUE(computeOspfAreas(d, 2, v2));
  ASSERT_TRUE(computeOspfAreas(d, 3, v3));
  ASSERT_EQ(v2.areas.size(), 9u);
  ASSERT_EQ(v3.areas.size(), 9u);
  auto colour = [](const RoutingArea& a) { return std::vector<int>{a.color[0], a.color[1], a.color[2]}; };
  // The counter starts at 1: the first area takes entry 1, the eighth wraps to entry 0.
  EXPECT_EQ(colour(v2.areas[0]), (std::vector<int>{128, 128, 255}));
  EXPECT_EQ(colour(v2.areas[7]), (std::vector<int>{0, 0, 255}));
  // Eight entries in turn: 8 mod 8 = 0 for the eighth area, 9 mod 8 = 1 for the ninth, which
  // repeats the first area's colour.
  EXPECT_EQ(colour(v2.areas[8]), (std::vector<int>{128, 128, 255}));
  EXPECT_EQ(colour(v3.areas[1]), (std::vector<int>{192, 255, 128}));
  uint8_t isis[3];
  // Called directly with counter value 2, so no IS-IS diagram is needed to check that palette.
  areaColour(ProtocolIsis, 2, isis);
  EXPECT_EQ((std::vector<int>{isis[0], isis[1], isis[2]}), (std::vector<int>{255, 192, 128}));
}

TEST(OspfGrouping, MetricLabelSitsOnThePieceThatTouchesTheDevice) {
  Diagram d;
  DiagramBuilder b(d);
  const int32_t r = b.router(0, 0, "r"), n = b.network(10, 0, "n");
  // The connector runs from the network to the router over two bend points.
  const int32_t c = addConnector(d, n, -1, r, -1, ShapeLine, Rgb{}, 0.05f, {}, {});
  ASSERT_GE(insertPoint(d, c, 0, {8, 0, 4}), 0);
  // Index 1 puts this point after the first one, so the path runs (10, 0, 0), (8, 0, 4), (2, 1,
  // 4), (0, 0, 0).
  ASSERT_GE(insertPoint(d, c, 1, {2, 1, 4}), 0);
  Connector* conn = liveConnector(d, c);
  L3Interface* i = createConnectorInterface(conn->l3Interface, conn, &b.device(r), usedElement(d, n)->l3Network.get());
  ASSERT_TRUE(i);
  i->ospf.enabled = 1;
  // Above 65535, the most OSPF's 16-bit interface cost can hold, to show that the value reaches
  // the label unclamped.
  i->ospf.cost = 9999999;
  RoutingAreaSet s;
  ASSERT_TRUE(computeOspfAreas(d, 2, s));
  ASSERT_EQ(s.areas.size(), 1u);
  EXPECT_EQ(s.areas[0].members.size(), 3u);  // one segment per straight piece
  ASSERT_EQ(s.metrics.size(), 1u);
  EXPECT_EQ(s.metrics[0].value, 9999999u);
  // The last piece, from (2, 1, 4) to the router at the origin, has its middle at (1, 0.5, 2);
  // raising it by 0.3 gives y = 0.8. A label placed from the connector's first end would sit near
  // the network instead.
  EXPECT_NEAR(s.metrics[0].position.X, 1.0f, 1e-5);
  EXPECT_NEAR(s.metrics[0].position.Y, 0.8f, 1e-5);
  EXPECT_NEAR(s.metrics[0].position.Z, 2.0f, 1e-5);
}

TEST(OspfGrouping, AsbrMarksAndVirtualLinks) {
  Diagram d;
  DiagramBuilder b(d);
  // No networks or interfaces are made, so marks and virtual links must come from the device
  // settings alone.
  const int32_t r1 = b.router(0, 0, "r1"), r2 = b.router(6, 0, "r2"), r3 = b.router(0, 6, "r3");
  b.device(r1).routing.ospf.asbr = 1;
  b.device(r2).routing.ospf.routerId = {10, 0, 0, 2};
  b.device(r1).routing.ospf.hasVirtualLink = 1;
  b.device(r1).routing.ospf.virtualLinkDestination = {10, 0, 0, 2};
  // A virtual link to a router id that no device has draws nothing.
  b.device(r3).routing.ospf.hasVirtualLink = 1;
  b.device(r3).routing.ospf.virtualLinkDestination = {10, 9, 9, 9};
  RoutingAreaSet s;
  ASSERT_TRUE(computeOspfAreas(d, 2, s));
  ASSERT_EQ(s.marks.size(), 1u);
  EXPECT_EQ(s.marks[0].position, vector3df(0, 1.5f, 0));  // the box is one unit high
  ASSERT_EQ(s.links.size(), 1u);
  // Links run 0.1 above the box tops, from the router that lists the link to the one whose router
  // id matches.
  EXPECT_EQ(s.links[0].from, vector3df(0, 1.1f, 0));
  EXPECT_EQ(s.links[0].to, vector3df(6, 1.1f, 0));
  RoutingAreaSet v3;
  ASSERT_TRUE(computeOspfAreas(d, 3, v3));
  EXPECT_TRUE(v3.marks.empty());
}

TEST(AreaGrouping, ConnectorThatLostAnEndFailsTheComputation) {
  Diagram d;
  DiagramBuilder b(d);
  // The flags after the name switch on OSPF, OSPFv3, IS-IS and BGP, in that order.
  const int32_t r1 = b.router(0, 0, "r1", true, false, true), r2 = b.router(4, 0, "r2", true, false, true);
  const int32_t n = b.network(2, 0, "n");
  b.ospf(r1, n, {0, 0, 0, 0});
  L3Interface* i = b.ospf(r2, n, {0, 0, 0, 0});
  ASSERT_TRUE(i);
  // Gives the broken connector IS-IS level 1 as well, so that both protocols in the loop meet it.
  setIsisLevels(i->isis, true, false);
  i->connector->end2 = nullptr;  // the network end is gone
  for (int protocol : {ProtocolOspf, ProtocolIsis}) {
    RoutingAreaSet s;
    EXPECT_FALSE(computeRoutingAreas(d, protocol, s)) << protocol;
    // r1's connection is intact, yet a failure must leave no partial result behind.
    EXPECT_TRUE(s.areas.empty() && s.metrics.empty() && s.marks.empty());
  }
  // Put back before the diagram is destroyed, so that its teardown meets the connector as the
  // builder made it.
  i->connector->end2 = usedElement(d, n);
}

TEST(AreaGrouping, InterfacesWithoutConnectorsOrRoutersWithoutInterfacesMakeNoArea) {
  Diagram d;
  DiagramBuilder b(d);
  const int32_t r = b.router(0, 0, "r", true, true, true);
  b.router(5, 5, "bare", true, true, true);
  const int index = addInterface(b.device(r), "eth0", 1);
  ASSERT_GE(index, 0);
  b.device(r).interfaces[static_cast<size_t>(index)]->ospf.enabled = 1;
  setIsisLevels(b.device(r).interfaces[static_cast<size_t>(index)]->isis, true, true);
  for (int protocol : {ProtocolOspf, ProtocolOspfv3, ProtocolIsis}) {
    RoutingAreaSet s;
    // An interface with no connector is passed over and the call succeeds, unlike a connector that
    // has lost an end.
    EXPECT_TRUE(computeRoutingAreas(d, protocol, s));
    EXPECT_TRUE(s.areas.empty()) << protocol;
  }
}

TEST(IsisGrouping, LevelsAndAreaAddresses) {
  Diagram d;
  DiagramBuilder b(d);
  const int32_t r1 = b.router(0, 0, "r1", false, false, true), r2 = b.router(4, 0, "r2", false, false, true);
  const int32_t r3 = b.router(8, 0, "r3", false, false, true);
  const int32_t n1 = b.network(2, 0, "n1"), n2 = b.network(6, 0, "n2");
  ASSERT_TRUE(b.isis(r1, n1, true, false, 5));
  ASSERT_TRUE(b.isis(r2, n1, true, true, 7));
  ASSERT_TRUE(b.isis(r2, n2, true, true));
  ASSERT_TRUE(b.isis(r3, n2, true, true));
  // r3 is in another area: its level 1 stays apart, its level 2 joins.
  ASSERT_TRUE(setIsisArea(b.device(r3).routing.isis, "49.0002"));

  RoutingAreaSet s;
  ASSERT_TRUE(computeIsisAreas(d, s));
  EXPECT_EQ(labels(s), (std::vector<std::string>{"49.0001", "Level 2", "49.0002"}));
  // Level 1 of 49.0001 holds r1-n1, r2-n1 and r2-n2; level 2 holds r2-n1, r2-n2 and r3-n2; 49.0002
  // holds only r3-n2. Level 2 ignores area addresses, so r2 and r3 join there.
  EXPECT_EQ(memberCounts(s), (std::vector<size_t>{3, 3, 1}));
  EXPECT_EQ(s.areas[1].level, 2);
  EXPECT_EQ((std::vector<int>{s.areas[1].color[0], s.areas[1].color[1], s.areas[1].color[2]}),
            (std::vector<int>{255, 0, 0}));
  // One metric label per interface, with its IS-IS metric.
  ASSERT_EQ(s.metrics.size(), 4u);
  EXPECT_EQ(s.metrics[0].value, 5u);
  // r2's interface on n1 belongs to both levels but still gets a single label.
  EXPECT_EQ(s.metrics[1].value, 7u);
}

TEST(IsisGrouping, AreaAddressLabels) {
  // The length, not the bytes, decides how much is shown: 3 and 13 are accepted, while 2, 14 and
  // -7 give "unknown". The first byte stands alone, the rest go in pairs, and an odd last byte
  // stands by itself.
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t length;
    const char* label;
  } cases[] = {
      {{0x49, 0x00, 0x01}, 3, "49.0001"},
      {{0x39, 0x84, 0x0F, 0x80, 0x01}, 5, "39.840F.8001"},
      {{0x49, 0x00, 0x01, 0xAB}, 4, "49.0001.AB"},
      {{0x49, 0x00}, 2, "unknown"},
      {{0x49}, 14, "unknown"},
      {{0x49}, -7, "unknown"},
      {{0x49, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}, 13, "49.0000.0000.0000.0000.0000.00FF"},
  };
  for (const Case& c : cases) {
    IsisArea area{};
    std::copy(c.bytes.begin(), c.bytes.end(), area.begin());
    EXPECT_EQ(isisAreaLabel(area, c.length), c.label);
  }
  // An absurd length on a router: its area is labelled "unknown", nothing breaks.
  Diagram d;
  DiagramBuilder b(d);
  const int32_t r1 = b.router(0, 0, "r1", false, false, true), r2 = b.router(4, 0, "r2", false, false, true);
  const int32_t n = b.network(2, 0, "n");
  b.isis(r1, n, true, false);
  b.isis(r2, n, true, false);
  b.device(r1).routing.isis.areaLength = 1000;
  RoutingAreaSet s;
  ASSERT_TRUE(computeIsisAreas(d, s));
  // Both routers are level 1 on one network, but their area addresses no longer match, so they
  // stay apart.
  EXPECT_EQ(labels(s), (std::vector<std::string>{"unknown", "49.0001"}));
}

TEST(BgpGrouping, GroupsPeeringsAndReflectors) {
  Diagram d;
  DiagramBuilder b(d);
  // Makes a router with only BGP on; its management address is what IPv4 peers name it by.
  auto speaker = [&](float x, int32_t as, IPv4Bytes address) {
    const int32_t r = b.router(x, 0, "r", false, false, false, true);
    b.device(r).routing.bgp.asNumber = as;
    b.device(r).mgmtIPv4 = address;
    return r;
  };
  const int32_t a = speaker(0, 65001, {10, 0, 0, 1}), c = speaker(4, 65001, {10, 0, 0, 2});
  const int32_t e = speaker(8, 65002, {10, 0, 0, 3});
  addPeer(b.device(a), {10, 0, 0, 2}, true);  // internal, listed on both sides: drawn once
  addPeer(b.device(c), {10, 0, 0, 1});
  addPeer(b.device(c), {10, 0, 0, 3});        // external, listed on both sides: drawn once
  addPeer(b.device(e), {10, 0, 0, 2});
  addPeer(b.device(e), {10, 9, 9, 9});        // nobody has it
  addPeer(b.device(e), {127, 0, 0, 1});       // the default address names no device
  // IPv6 peerings are drawn from each side that lists them.
  b.device(a).loopbackIPv6 = {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1};
  b.device(c).loopbackIPv6 = {0x2001, 0xdb8, 0, 0, 0, 0, 0, 2};
  auto peer6 = [&](int32_t from, IPv6Groups to) {
    const int index = addBgpPeer(b.device(from).routing, true);
    // A failed ASSERT returns from this lambda only, not from the test.
    ASSERT_GE(index, 0);
    b.device(from).routing.bgp.peers[static_cast<size_t>(index)].peerIPv6 = ipv6ToBytes(to);
  };
  peer6(a, {0x2001, 0xdb8, 0, 0, 0, 0, 0, 2});
  peer6(c, {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1});

  RoutingAreaSet s;
  ASSERT_TRUE(computeBgpGroups(d, s));
  ASSERT_EQ(s.groups.size(), 2u);
  EXPECT_EQ(bgpLabelText(s.groups[0].asNumber), "AS: 65001");
  EXPECT_EQ(s.groups[0].members.size(), 2u);
  EXPECT_EQ(s.groups[1].members.size(), 1u);
  // Members are the tops of the boxes, one unit above the floor.
  EXPECT_EQ(s.groups[0].members[0], vector3df(0, 1, 0));
  EXPECT_EQ((std::vector<int>{s.groups[0].color[0], s.groups[0].color[1], s.groups[0].color[2]}),
            (std::vector<int>{0, 0, 255}));
  EXPECT_EQ((std::vector<int>{s.groups[1].color[0], s.groups[1].color[1], s.groups[1].color[2]}),
            (std::vector<int>{0, 255, 0}));
  // In order: a to c over IPv4, a to c over IPv6, c to e over IPv4, c to a over IPv6. Router e
  // adds none, as its peering with c is already drawn and its other two addresses match no device.
  ASSERT_EQ(s.links.size(), 4u);
  EXPECT_TRUE(s.links[0].internal);
  EXPECT_EQ(s.links[0].from, vector3df(0, 1.1f, 0));
  EXPECT_EQ(s.links[0].to, vector3df(4, 1.1f, 0));
  EXPECT_TRUE(s.links[1].internal);  // IPv6, at the tops
  // IPv6 links run at height 1 and IPv4 links at 1.1, so the two between a and c don't coincide.
  EXPECT_EQ(s.links[1].from, vector3df(0, 1, 0));
  EXPECT_FALSE(s.links[2].internal);
  EXPECT_EQ(s.links[2].to, vector3df(8, 1.1f, 0));
  EXPECT_TRUE(s.links[3].internal);
  EXPECT_EQ(s.links[3].from, vector3df(4, 1, 0));
  // Only router a has a peer added with the third argument true, and the mark stands 0.5 above its
  // box.
  ASSERT_EQ(s.marks.size(), 1u);
  EXPECT_EQ(s.marks[0].position, vector3df(0, 1.5f, 0));
  // The number is stored signed but printed as unsigned 32-bit, so -1 reads as 2^32 - 1.
  EXPECT_EQ(bgpLabelText(-1), "AS: 4294967295");
}

TEST(AreaGrouping, EmptyDiagramComputesNothing) {
  Diagram d;
  for (int protocol = 0; protocol < RoutingProtocolCount; ++protocol) {
    RoutingAreaSet s;
    EXPECT_TRUE(computeRoutingAreas(d, protocol, s));
    EXPECT_TRUE(s.areas.empty() && s.groups.empty() && s.links.empty());
  }
  RoutingAreaSet s;
  // An unknown protocol number is a failure, whereas an empty diagram is not.
  EXPECT_FALSE(computeRoutingAreas(d, 7, s));
}

}  // namespace
