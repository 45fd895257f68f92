/*
 * Checks the layer-3 records by themselves, without a diagram: devices, networks, the interfaces
 * that link them and the routing settings. An interface is listed by its device and its network
 * but owned in one place, either the device's unheld list or a connector's slot. Many tests
 * therefore move that ownership about or destroy one party, and then look at what the others still
 * list. The rest cover address and prefix bookkeeping, value ranges, reading from bytes, and
 * snapshots that are applied back.
 */
#include <gtest/gtest.h>

#include "model/l3.h"
#include "platform/bytes.h"

namespace topo {
namespace {

// Parses an address for a test and hands back the prefix length only if asked. A bad text is
// reported with EXPECT and not ASSERT, as ASSERT needs a function returning void, so the test goes
// on after the failure.
IPv4Bytes v4(const char* text, int* prefix = nullptr) {
  IPv4Bytes a{};
  int m = 0;
  EXPECT_TRUE(parseIPv4(text, a, m)) << text;
  if (prefix) *prefix = m;
  return a;
}

// Parsing yields eight 16-bit groups, while interfaces store bytes, hence the conversion at the
// end.
IPv6Bytes v6(const char* text) {
  IPv6Groups g{};
  int m = 0;
  EXPECT_TRUE(parseIPv6(text, g, m)) << text;
  return ipv6ToBytes(g);
}

// Stand-ins for connector records: only their addresses matter to the layer-3 code.
struct FakeConnector {
  L3InterfaceSlot slot;
};
// The result may only be stored and compared. There is no Connector behind it, so layer-3 code
// that began to read through the pointer would break these tests.
Connector* asConnector(FakeConnector& c) { return reinterpret_cast<Connector*>(&c); }

TEST(L3Test, NewDeviceDefaults) {
  L3Device d;
  EXPECT_EQ(d.community, "");
  EXPECT_EQ(d.mgmtIPv4, (IPv4Bytes{0, 0, 0, 0}));
  EXPECT_EQ(d.mgmtIsIPv4, 1);
  EXPECT_EQ(d.loopbackIPv4, (IPv4Bytes{127, 0, 0, 1}));
  EXPECT_EQ(formatIPv6(d.loopbackIPv6), "0:0:0:0:0:0:0:1");
  EXPECT_EQ(d.snmpPort, 161);
  EXPECT_EQ(d.depth, 255);
  EXPECT_EQ(d.routing.ospf.routerId, (IPv4Bytes{127, 0, 0, 1}));
  EXPECT_EQ(formatIsisArea(d.routing.isis.area, d.routing.isis.areaLength), "49.0001");
  EXPECT_EQ(formatIsisSystemId(d.routing.isis.systemId), "1270.0000.0001");
  // 64512 is the first of the 16-bit AS numbers set aside for private use.
  EXPECT_EQ(d.routing.bgp.asNumber, 64512);
  L3Interface i;
  EXPECT_EQ(i.name, "newint");
  EXPECT_EQ(i.ifIndex, -1);
  EXPECT_EQ(i.isis.cost, 10);
  EXPECT_EQ(i.isis.priority, 128);
  EXPECT_EQ(i.ospf.priority, 128);
}

TEST(L3Test, AddInterfaceFindsByNameExceptNewint) {
  L3Device d;
  EXPECT_EQ(addInterface(d, "eth0", 1), 0);
  EXPECT_EQ(addInterface(d, "eth1", 2), 1);
  // Cleared by hand so that the next call can be seen to set it again.
  d.interfaces[0]->seen = 0;
  EXPECT_EQ(addInterface(d, "eth0", 7), 0);  // found again: seen, new ifIndex
  EXPECT_EQ(d.interfaces[0]->seen, 1);
  EXPECT_EQ(d.interfaces[0]->ifIndex, 7);
  EXPECT_EQ(addInterface(d, "newint", -1), 2);
  EXPECT_EQ(addInterface(d, "newint", -1), 3);  // "newint" always makes a new one
  EXPECT_EQ(d.interfaces.size(), 4u);
  EXPECT_EQ(d.interfaces[3]->device, &d);
  EXPECT_EQ(findInterface(d, "eth1"), 1);
  EXPECT_EQ(findInterface(d, "eth9"), -1);
  // The lookup goes by the current ifIndex, which the second addInterface changed from 1 to 7.
  EXPECT_EQ(findInterfaceByIfIndex(d, 7), 0);
  EXPECT_EQ(findInterfaceByIfIndex(d, 99), -1);

  // Renaming to the name of another interface of the same device is refused.
  EXPECT_FALSE(renameInterface(*d.interfaces[1], "eth0"));
  EXPECT_EQ(d.interfaces[1]->name, "eth1");
  EXPECT_TRUE(renameInterface(*d.interfaces[1], "ge-0/0/1"));
  // The interface already has this name. The duplicate check must skip the interface being
  // renamed, or this would be refused.
  EXPECT_TRUE(renameInterface(*d.interfaces[1], "ge-0/0/1"));
}

TEST(L3Test, NetworkPrefixesFollowInterfaceAddresses) {
  L3Device d;
  L3Network n;
  L3Interface* a = d.interfaces[addInterface(d, "a", 1)];
  L3Interface* b = d.interfaces[addInterface(d, "b", 2)];
  attachInterface(*a, &n);
  attachInterface(*b, &n);
  int m = 0;
  IPv4Bytes addr = v4("10.1.2.3/24", &m);
  ASSERT_TRUE(addIPv4(*a, addr, m));
  ASSERT_EQ(n.ipv4Prefixes.size(), 1u);
  EXPECT_EQ(formatIPv4(n.ipv4Prefixes[0].address, n.ipv4Prefixes[0].prefix), "10.1.2.0/24");
  addr = v4("10.1.2.9/24", &m);
  ASSERT_TRUE(addIPv4(*b, addr, m));
  EXPECT_EQ(n.ipv4Prefixes.size(), 1u);  // same network, nothing new
  ASSERT_TRUE(addIPv6(*b, v6("2001:db8:0:1::9"), 64));
  ASSERT_EQ(n.ipv6Prefixes.size(), 1u);
  // A /64 keeps the first four groups and clears the rest, so the final 9 is gone. The formatter
  // writes capitals and does not shorten runs of zeros.
  EXPECT_EQ(formatIPv6(ipv6FromBytes(n.ipv6Prefixes[0].address)), "2001:DB8:0:1:0:0:0:0");

  // The same address again updates the prefix and marks it seen.
  a->ipv4[0].seen = 0;
  // An address is matched by its bytes alone, so a new prefix length changes the entry in place
  // and does not add a second one.
  ASSERT_TRUE(addIPv4(*a, v4("10.1.2.3"), 16));
  ASSERT_EQ(a->ipv4.size(), 1u);
  EXPECT_EQ(a->ipv4[0].prefix, 16);
  EXPECT_EQ(a->ipv4[0].seen, 1);
  EXPECT_EQ(n.ipv4Prefixes.size(), 2u);  // 10.1.0.0/16 joins
  // The longest prefixes are 32 for IPv4 and 128 for IPv6; these two calls go one past them.
  EXPECT_FALSE(addIPv4(*a, v4("1.1.1.1"), 33));
  EXPECT_FALSE(addIPv6(*a, v6("::1"), 129));

  // An interface with addresses brings them to a network it is attached to later.
  L3Network other;
  // An interface belongs to one network at a time, so attaching it to another also takes it off
  // the first one's list.
  attachInterface(*a, &other);
  EXPECT_EQ(a->network, &other);
  EXPECT_EQ(n.interfaces, std::vector<L3Interface*>{b});
  ASSERT_EQ(other.ipv4Prefixes.size(), 1u);
  EXPECT_EQ(formatIPv4(other.ipv4Prefixes[0].address, other.ipv4Prefixes[0].prefix),
            "10.1.0.0/16");
  // Attaching to null detaches the interface and leaves it without a network.
  attachInterface(*a, nullptr);
  EXPECT_EQ(a->network, nullptr);
  EXPECT_TRUE(other.interfaces.empty());
}

TEST(L3Test, ConnectorTakesTheInterfaceFromItsDevice) {
  L3Device d;
  L3Network n;
  FakeConnector c1, c2;
  L3Interface* i = d.interfaces[addInterface(d, "newint", -1)];
  attachInterface(*i, &n);
  // A new interface is owned by its device until a connector takes it.
  ASSERT_EQ(d.unheldInterfaces.size(), 1u);
  ASSERT_TRUE(setConnectorInterface(c1.slot, asConnector(c1), i));
  EXPECT_TRUE(d.unheldInterfaces.empty());
  EXPECT_EQ(c1.slot.get(), i);
  EXPECT_EQ(i->connector, asConnector(c1));
  // The interface records the slot that owns it as well as its connector; both have to change
  // whenever ownership moves.
  EXPECT_EQ(i->holder, &c1.slot);

  // Moving it to another connector empties the first.
  ASSERT_TRUE(setConnectorInterface(c2.slot, asConnector(c2), i));
  EXPECT_FALSE(c1.slot);
  EXPECT_EQ(c2.slot.get(), i);

  // A connector's former interface is freed and leaves its device and network.
  L3Interface* j = d.interfaces[addInterface(d, "newint", -1)];
  // The slot already owns i, so taking j frees i, and the pointer i must not be used after this
  // line.
  ASSERT_TRUE(setConnectorInterface(c2.slot, asConnector(c2), j));
  EXPECT_EQ(d.interfaces, std::vector<L3Interface*>{j});
  EXPECT_TRUE(n.interfaces.empty());

  // An interface that nothing holds cannot be taken by a plain pointer.
  L3Interface loose;
  // This overload takes over an interface from its present owner. The loose one has none, being a
  // local variable, and a slot that accepted it would later delete an object it does not own.
  EXPECT_FALSE(setConnectorInterface(c1.slot, asConnector(c1), &loose));
  // Passing a unique_ptr hands over ownership openly, so an interface without a device is accepted
  // this way.
  ASSERT_TRUE(setConnectorInterface(c1.slot, asConnector(c1), std::make_unique<L3Interface>()));
  EXPECT_TRUE(c1.slot);

  // Destroying an interface takes it off its device's list, so emptying the slot is enough to
  // clean up.
  c2.slot.reset();
  EXPECT_TRUE(d.interfaces.empty());
}

TEST(L3Test, DeletingADeviceOrNetworkFreesItsInterfaces) {
  // The connectors and the network are declared outside the block so that they outlive the device
  // and can be inspected afterwards.
  FakeConnector c1, c2, c3;
  L3Network n;
  {
    auto d = std::make_unique<L3Device>();
    L3Interface* a = d->interfaces[addInterface(*d, "a", 1)];
    L3Interface* b = d->interfaces[addInterface(*d, "b", 2)];
    addInterface(*d, "kept by the device", 3);
    attachInterface(*a, &n);
    attachInterface(*b, &n);
    setConnectorInterface(c1.slot, asConnector(c1), a);
    setConnectorInterface(c2.slot, asConnector(c2), b);
    // Two of the interfaces are owned by connectors and one by the device itself. Destroying the
    // device must free all three, which means emptying slots that it does not own.
    d.reset();  // under AddressSanitizer a dangling pointer here would be caught
  }
  EXPECT_FALSE(c1.slot);
  EXPECT_FALSE(c2.slot);
  EXPECT_TRUE(n.interfaces.empty());

  L3Device d;
  {
    auto net = std::make_unique<L3Network>();
    L3Interface* a = d.interfaces[addInterface(d, "a", 1)];
    L3Interface* b = d.interfaces[addInterface(d, "b", 2)];
    addInterface(d, "c", 3);  // not on this network: stays
    attachInterface(*a, net.get());
    attachInterface(*b, net.get());
    setConnectorInterface(c3.slot, asConnector(c3), a);
    // Interface a is owned by a connector and b by the device. Both are on the network, so both go
    // with it, whoever owns them.
    net.reset();
  }
  EXPECT_FALSE(c3.slot);
  ASSERT_EQ(d.interfaces.size(), 1u);
  EXPECT_EQ(d.interfaces[0]->name, "c");
  // The remaining one is c, still owned by the device; b has left this list along with the
  // interface list.
  EXPECT_EQ(d.unheldInterfaces.size(), 1u);
}

TEST(L3Test, DestroyingConnectorsAndDevicesInEitherOrder) {
  // Connector first, then device.
  {
    auto d = std::make_unique<L3Device>();
    auto c = std::make_unique<FakeConnector>();
    setConnectorInterface(c->slot, asConnector(*c), d->interfaces[addInterface(*d, "x", 1)]);
    // The slot dies with its connector and frees the interface, which must leave the list of a
    // device that is still alive.
    c.reset();
    EXPECT_TRUE(d->interfaces.empty());
  }
  // Device first, then connector.
  {
    auto c = std::make_unique<FakeConnector>();
    auto d = std::make_unique<L3Device>();
    auto n = std::make_unique<L3Network>();
    L3Interface* i = d->interfaces[addInterface(*d, "x", 1)];
    attachInterface(*i, n.get());
    setConnectorInterface(c->slot, asConnector(*c), i);
    // The network goes first here and takes the interface with it, so the slot is already empty
    // when the connector is destroyed on the next lines. The device is the last of the three to
    // go, at the end of the block.
    n.reset();
    EXPECT_FALSE(c->slot);
    c.reset();
    EXPECT_TRUE(d->interfaces.empty());
  }
}

TEST(L3Test, SweepOfUnseenAddressesAndInterfaces) {
  L3Device d;
  FakeConnector c;
  L3Interface* a = d.interfaces[addInterface(d, "a", 1)];
  L3Interface* b = d.interfaces[addInterface(d, "b", 2)];
  L3Interface* gone = d.interfaces[addInterface(d, "gone", 3)];
  // One of the two interfaces swept below is held by a connector and the other by the device, so
  // the sweep is tried on both kinds of owner.
  setConnectorInterface(c.slot, asConnector(c), b);
  addIPv4(*a, v4("10.0.0.1"), 24);
  addIPv4(*a, v4("10.0.0.2"), 24);
  addIPv6(*a, v6("fc00::1"), 64);
  a->ipv4[0].seen = 0;
  a->ipv6[0].seen = 0;
  removeUnseenAddresses(*a);
  ASSERT_EQ(a->ipv4.size(), 1u);
  EXPECT_EQ(formatIPv4(a->ipv4[0].address), "10.0.0.2");
  EXPECT_TRUE(a->ipv6.empty());

  b->seen = 0;
  gone->seen = 0;
  // Frees b and gone, so both pointers dangle from here on. Interface a was never unmarked and
  // stays.
  removeUnseenInterfaces(d);
  EXPECT_EQ(d.interfaces, std::vector<L3Interface*>{a});
  EXPECT_FALSE(c.slot);
}

TEST(L3Test, OwnsAddress) {
  L3Device d;
  d.mgmtIPv4 = v4("192.168.0.1");
  L3Interface* a = d.interfaces[addInterface(d, "a", 1)];
  addIPv4(*a, v4("10.0.0.1"), 24);
  EXPECT_TRUE(ownsAddress(d, v4("10.0.0.1"), false));
  EXPECT_FALSE(ownsAddress(d, v4("10.0.0.2"), true));
  EXPECT_FALSE(ownsAddress(d, v4("192.168.0.1"), false));
  EXPECT_TRUE(ownsAddress(d, v4("192.168.0.1"), true));
  EXPECT_FALSE(ownsAddress(d, v4("127.0.0.1"), false));
  EXPECT_TRUE(ownsAddress(d, v4("127.0.0.1"), true));
}

TEST(L3Test, OspfAreaTypes) {
  struct Case {
    int type;
    uint8_t stub, totalStub, nssa;
  };
  // A total stub area sets both stub and totalStub, so reading the type back has to look at
  // totalStub first; testing stub alone would answer AreaStub.
  const Case cases[] = {{AreaNormal, 0, 0, 0},
                        {AreaStub, 1, 0, 0},
                        {AreaTotalStub, 1, 1, 0},
                        {AreaNssa, 0, 0, 1}};
  for (const auto& c : cases) {
    OspfInterface o;
    // All three flags start at 1, so setting a type must clear the flags it does not use as well
    // as set its own.
    o.stub = o.totalStub = o.nssa = 1;
    setOspfAreaType(o, c.type);
    EXPECT_EQ(o.stub, c.stub) << kOspfAreaTypeLabels[c.type];
    EXPECT_EQ(o.totalStub, c.totalStub) << kOspfAreaTypeLabels[c.type];
    EXPECT_EQ(o.nssa, c.nssa) << kOspfAreaTypeLabels[c.type];
    EXPECT_EQ(getOspfAreaType(o), c.type);
  }
  EXPECT_STREQ(kOspfAreaTypeLabels[AreaTotalStub], "Total Stub");
}

TEST(L3Test, RouterSettings) {
  IsisInterface s;
  // Enabled follows from the two levels: either one turns it on, and it goes off when both are
  // off.
  setIsisLevels(s, false, true);
  EXPECT_EQ(s.enabled, 1);
  setIsisLevels(s, false, false);
  EXPECT_EQ(s.enabled, 0);

  IsisRouter r;
  EXPECT_TRUE(setIsisArea(r, "49.0002.0003"));
  // 49 is one byte, and 0002 and 0003 are two bytes each, 1 + 2 + 2 = 5.
  EXPECT_EQ(r.areaLength, 5);
  EXPECT_FALSE(setIsisArea(r, "49"));
  // The refused text before this left the earlier area in place.
  EXPECT_EQ(formatIsisArea(r.area, r.areaLength), "49.0002.0003");
  EXPECT_TRUE(setIsisSystemId(r, "0100.0000.00FF"));
  // The last group has three digits where four are needed.
  EXPECT_FALSE(setIsisSystemId(r, "0100.0000.00F"));
  EXPECT_EQ(formatIsisSystemId(r.systemId), "0100.0000.00FF");

  BgpSettings b;
  EXPECT_EQ(bgpAsHigh(b), 0);
  EXPECT_EQ(bgpAsLow(b), 64512);
  // The AS number is entered as two 16-bit halves. With both at 65535 it is 4294967295, the
  // largest value 32 unsigned bits can hold.
  EXPECT_TRUE(setBgpAsNumber(b, 65535, 65535));
  EXPECT_EQ(bgpAsHigh(b), 65535);
  EXPECT_EQ(bgpAsLow(b), 65535);
  // Each half is checked by itself against 0 to 65535, so a high half of 65536 is refused, as is a
  // low half of -1.
  EXPECT_FALSE(setBgpAsNumber(b, 65536, 0));
  EXPECT_FALSE(setBgpAsNumber(b, 0, -1));
  EXPECT_TRUE(setBgpAsNumber(b, 1, 2));
  // 1 * 65536 + 2.
  EXPECT_EQ(b.asNumber, 65538);
}

TEST(L3Test, BgpPeersOnlyWhileEnabled) {
  RoutingSettings r;
  // Two switches guard the peers, the one for routing as a whole and the one for BGP. With either
  // off the call returns -1 and adds nothing.
  EXPECT_EQ(addBgpPeer(r, false), -1);
  r.enabled = 1;
  EXPECT_EQ(addBgpPeer(r, false), -1);
  r.bgp.enabled = 1;
  ASSERT_EQ(addBgpPeer(r, false), 0);
  // This reference points into the peer list, which may move when it grows, so p is read only
  // before the second peer is added.
  const BgpPeer& p = r.bgp.peers[0];
  EXPECT_EQ(p.isIPv4, 1);
  EXPECT_EQ(p.isIPv6, 0);
  EXPECT_EQ(p.localIPv4, (IPv4Bytes{127, 0, 0, 1}));
  EXPECT_EQ(p.peerIPv4, (IPv4Bytes{127, 0, 0, 1}));
  // The sum says that a new peer has exactly one of the four address families switched on.
  EXPECT_EQ(p.inetUnicast + p.inet6Unicast + p.inetVpnUnicast + p.l2vpn, 1);
  ASSERT_EQ(addBgpPeer(r, true), 1);
  EXPECT_EQ(r.bgp.peers[1].isIPv6, 1);
  EXPECT_TRUE(removeBgpPeer(r, 0));
  // Removing peer 0 shifts the IPv6 peer down to index 0, so index 1 no longer exists.
  EXPECT_FALSE(removeBgpPeer(r, 1));
  EXPECT_EQ(r.bgp.peers.size(), 1u);
}

TEST(L3Test, ConnectorInterfaceNeedsADeviceAndANetwork) {
  L3Device d1, d2;
  L3Network n;
  FakeConnector c;
  // Between two devices (no network end) nothing is made.
  EXPECT_EQ(createConnectorInterface(c.slot, asConnector(c), &d1, nullptr), nullptr);
  EXPECT_EQ(createConnectorInterface(c.slot, asConnector(c), nullptr, &n), nullptr);
  EXPECT_FALSE(c.slot);
  // The refusals must leave nothing half made: no interface may remain listed at the end that was
  // present.
  EXPECT_TRUE(d1.interfaces.empty());
  EXPECT_TRUE(n.interfaces.empty());

  L3Interface* i = createConnectorInterface(c.slot, asConnector(c), &d1, &n);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->name, "newint");
  EXPECT_EQ(c.slot.get(), i);
  EXPECT_EQ(i->device, &d1);
  EXPECT_EQ(i->network, &n);
  // The new interface goes straight to the connector, so the device lists it but does not own it.
  EXPECT_TRUE(d1.unheldInterfaces.empty());
  (void)d2;
}

TEST(L3Test, ReadConnectorInterfaceLinksBothEnds) {
  // Belongs to no device or network; it only serves to produce the bytes that are read back below.
  L3Interface stored;
  stored.name = "eth3";
  addIPv4(stored, {10, 1, 2, 3}, 24);
  ByteWriter w;
  writeInterface(stored, w);

  L3Device d;
  L3Network n;
  FakeConnector c;
  ByteReader r(w.data());
  ASSERT_TRUE(readConnectorInterface(c.slot, asConnector(c), d, n, r, 230));
  ASSERT_TRUE(c.slot);
  EXPECT_EQ(findInterface(d, "eth3"), 0);
  EXPECT_EQ(n.interfaces, std::vector<L3Interface*>{c.slot.get()});
  // The prefix was not set on this network by the test; it comes from the address that was read,
  // once the interface is linked.
  ASSERT_EQ(n.ipv4Prefixes.size(), 1u);
  EXPECT_EQ(formatIPv4(n.ipv4Prefixes[0].address, n.ipv4Prefixes[0].prefix), "10.1.2.0/24");

  FakeConnector c2;
  // Dropping just the last byte makes the read fail as late as possible, when nearly everything
  // has been parsed. The counts below show that the unfinished interface reaches neither the slot,
  // the device nor the network.
  ByteReader shortRead(w.data().data(), w.size() - 1);
  EXPECT_FALSE(readConnectorInterface(c2.slot, asConnector(c2), d, n, shortRead, 230));
  EXPECT_FALSE(c2.slot);
  EXPECT_EQ(d.interfaces.size(), 1u);
  EXPECT_EQ(n.interfaces.size(), 1u);
}

TEST(L3Test, InterfaceDataSnapshotAndApply) {
  L3Device d;
  L3Network n;
  L3Interface* a = d.interfaces[addInterface(d, "a", 1)];
  L3Interface* b = d.interfaces[addInterface(d, "b", 2)];
  attachInterface(*a, &n);
  addIPv4(*a, {10, 0, 0, 1}, 24);
  a->predefinedMonitor = 1;
  // A copy by value, so later changes to the interface do not reach it and it can be applied at
  // the end to undo them.
  const L3InterfaceData before = getInterfaceData(*a);

  L3InterfaceData changed = before;
  changed.name = "b";  // taken by the other interface
  changed.ipv4.clear();
  // The name is taken, so nothing of the change may be applied: the address list, empty in the new
  // data, must stay as it was in the interface.
  EXPECT_FALSE(applyInterfaceData(*a, changed));
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(a->ipv4.size(), 1u);

  changed.name = "a2";
  changed.ipv6.push_back(InterfaceIPv6{ipv6ToBytes({0xfc00, 0, 0, 0, 0, 0, 0, 1}), 64, 1});
  // 7 is not kept: applying succeeds and stores 0 instead, so a bad monitor number does not block
  // the other changes.
  changed.predefinedMonitor = 7;
  ASSERT_TRUE(applyInterfaceData(*a, changed));
  EXPECT_EQ(a->name, "a2");
  EXPECT_TRUE(a->ipv4.empty());
  EXPECT_EQ(a->ipv6.size(), 1u);
  EXPECT_EQ(a->predefinedMonitor, 0);
  // Applied addresses reach the network like added ones, here as the /64 that holds fc00::1.
  EXPECT_EQ(n.ipv6Prefixes.size(), 1u);

  // Applying the first snapshot restores the name, the address with its prefix, and the monitor.
  ASSERT_TRUE(applyInterfaceData(*a, before));
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(formatIPv4(a->ipv4[0].address, a->ipv4[0].prefix), "10.0.0.1/24");
  EXPECT_EQ(a->predefinedMonitor, 1);
  (void)b;
}

TEST(L3Test, DevicePropertiesSnapshot) {
  L3Device d;
  d.name = "core";
  d.community = "public";
  d.mgmtIsIPv4 = 0;
  d.snmpPort = 1161;
  // The properties are copied out, so the edits below change the device but not the snapshot, and
  // setting them again brings back each edited value.
  const L3DeviceProperties before = getDeviceProperties(d);
  d.name = "edge";
  d.community = "";
  d.mgmtIsIPv4 = 1;
  setDeviceProperties(d, before);
  EXPECT_EQ(d.name, "core");
  EXPECT_EQ(d.community, "public");
  EXPECT_EQ(d.mgmtIsIPv4, 0);
  EXPECT_EQ(d.snmpPort, 1161);
}

}  // namespace
}  // namespace topo
