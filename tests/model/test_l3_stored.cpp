/*
 * Checks the stored binary form of devices, interfaces, monitors and counted strings: values are
 * written into a byte buffer and read back under a given file version. Round trips show that
 * stored values survive, fixed offsets pin the layout so that existing files stay readable, and
 * cut or patched buffers must be refused. The device tests share one fully populated record, so a
 * change to that record moves the offsets worked out by hand in the layout and damage tests. A
 * failed device read leaves a default device, while a failed interface read leaves its target as
 * it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/l3.h"
#include "platform/bytes.h"

namespace topo {
namespace {

// The writer takes no version. The tests read its output as version 230 and get version-211 input
// by cutting it short or by building it by hand.
std::vector<uint8_t> deviceBytes(const L3Device& d) {
  ByteWriter w;
  writeDevice(d, w);
  return w.data();
}

std::vector<uint8_t> interfaceBytes(const L3Interface& i) {
  ByteWriter w;
  writeInterface(i, w);
  return w.data();
}

// A device that uses every part of the stored form.
void fillDevice(L3Device& d) {
  // Name and community have six characters each, so both strings take 4 + 7 bytes. The offset sums
  // in the layout and damage tests depend on these lengths.
  d.name = "core-1";
  d.community = "s3cret";
  d.mgmtIPv4 = {192, 168, 7, 1};
  d.mgmtIPv6 = {0xfc00, 0, 0, 0, 0, 0, 0, 0x11};
  d.snmpPort = 1161;
  d.mgmtIsIPv4 = 0;
  d.loopbackIPv4 = {10, 255, 0, 1};
  d.loopbackIPv6 = {0xfd00, 1, 0, 0, 0, 0, 0, 1};
  ArpEntry arp;
  arp.ifIndex = 3;
  arp.ipv4 = {10, 0, 0, 9};
  arp.mac = {0, 0x1b, 0x21, 0xaa, 0xbb, 0xcc};
  arp.type = 3;
  // Two entries that differ only in ifIndex, so an entry read twice or in the wrong order would
  // show.
  d.arpEntries = {arp, arp};
  d.arpEntries[1].ifIndex = 4;

  Monitor ping;
  ping.name = "PING MONITOR";
  Monitor tcp;
  tcp.kind = MonitorTcpService;
  tcp.port = 8080;
  tcp.frequencyMs = 60000;
  Monitor i32;
  i32.kind = MonitorSnmpInt32;
  i32.text = ".1.3.6.1.2.1.1.3.0";
  i32.low = -10;
  i32.high = 10;
  Monitor u64;
  u64.kind = MonitorSnmpUInt64;
  u64.text = ".1.3.6.1.2.1.31.1.1.1.6.1";
  u64.low = 5;
  // Needs 40 bits: a limit cut to 32 bits would come back as 0xFFFFFFFF.
  u64.high = static_cast<int64_t>(0xFFFFFFFFFFull);
  Monitor status;
  status.kind = MonitorInterfaceStatus;
  status.text = "eth0";
  d.monitors = {ping, tcp, i32, u64, status};

  d.routing.enabled = 1;
  d.routing.ospf.enabled = 1;
  d.routing.ospf.routerId = {1, 1, 1, 1};
  d.routing.ospf.asbr = 1;
  d.routing.ospf.hasVirtualLink = 1;
  d.routing.ospf.virtualLinkDestination = {2, 2, 2, 2};
  d.routing.ospfv3.enabled = 0;
  d.routing.ospfv3.routerId = {9, 9, 9, 9};  // not stored while disabled
  d.routing.isis.enabled = 1;
  // The area becomes five bytes, 49 00 01 00 02, and the system id six, 01 00 02 00 03 00. The
  // layout test looks for these values.
  EXPECT_TRUE(setIsisArea(d.routing.isis, "49.0001.0002"));
  EXPECT_TRUE(setIsisSystemId(d.routing.isis, "0100.0200.0300"));
  d.routing.isis.asbr = 1;
  d.routing.bgp.enabled = 1;
  d.routing.bgp.asNumber = 65001;
  BgpPeer p4;
  p4.peerIPv4 = {10, 0, 0, 2};
  // A reflector also stores its cluster id, which makes its record longer. p6 below covers the
  // form without one, together with IPv6 addresses.
  p4.isRouteReflector = 1;
  p4.clusterId = {3, 3, 3, 3};
  BgpPeer p6;
  p6.isIPv4 = 0;
  p6.isIPv6 = 1;
  p6.localIPv6[15] = 1;
  p6.peerIPv6[15] = 2;
  p6.inetUnicast = 0;
  p6.inet6Unicast = 1;
  p6.l2vpn = 1;
  d.routing.bgp.peers = {p4, p6};
}

// The size checks are ASSERTs because the loops index both lists by the size of the first. A
// failed ASSERT returns from this helper only, and the calling test runs on. BGP peers are
// compared by number alone and a monitor's port is left out, so the round-trip test checks those
// itself.
void expectSameDevice(const L3Device& a, const L3Device& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.community, b.community);
  EXPECT_EQ(a.mgmtIPv4, b.mgmtIPv4);
  EXPECT_EQ(a.mgmtIPv6, b.mgmtIPv6);
  EXPECT_EQ(a.snmpPort, b.snmpPort);
  EXPECT_EQ(a.mgmtIsIPv4, b.mgmtIsIPv4);
  EXPECT_EQ(a.loopbackIPv4, b.loopbackIPv4);
  EXPECT_EQ(a.loopbackIPv6, b.loopbackIPv6);
  ASSERT_EQ(a.arpEntries.size(), b.arpEntries.size());
  for (size_t i = 0; i < a.arpEntries.size(); ++i) {
    EXPECT_EQ(a.arpEntries[i].ifIndex, b.arpEntries[i].ifIndex);
    EXPECT_EQ(a.arpEntries[i].ipv4, b.arpEntries[i].ipv4);
    EXPECT_EQ(a.arpEntries[i].mac, b.arpEntries[i].mac);
    EXPECT_EQ(a.arpEntries[i].type, b.arpEntries[i].type);
  }
  ASSERT_EQ(a.monitors.size(), b.monitors.size());
  for (size_t i = 0; i < a.monitors.size(); ++i) {
    EXPECT_EQ(a.monitors[i].name, b.monitors[i].name);
    EXPECT_EQ(a.monitors[i].kind, b.monitors[i].kind);
    EXPECT_EQ(a.monitors[i].frequencyMs, b.monitors[i].frequencyMs);
    EXPECT_EQ(a.monitors[i].text, b.monitors[i].text);
    EXPECT_EQ(a.monitors[i].low, b.monitors[i].low);
    EXPECT_EQ(a.monitors[i].high, b.monitors[i].high);
  }
  EXPECT_EQ(a.routing.enabled, b.routing.enabled);
  EXPECT_EQ(a.routing.ospf.routerId, b.routing.ospf.routerId);
  EXPECT_EQ(a.routing.ospf.virtualLinkDestination, b.routing.ospf.virtualLinkDestination);
  EXPECT_EQ(a.routing.isis.areaLength, b.routing.isis.areaLength);
  EXPECT_EQ(a.routing.isis.area, b.routing.isis.area);
  EXPECT_EQ(a.routing.isis.systemId, b.routing.isis.systemId);
  EXPECT_EQ(a.routing.bgp.asNumber, b.routing.bgp.asNumber);
  ASSERT_EQ(a.routing.bgp.peers.size(), b.routing.bgp.peers.size());
}

TEST(L3StoredTest, DeviceRoundTripKeepsEverything) {
  L3Device d;
  fillDevice(d);
  const auto bytes = deviceBytes(d);
  L3Device back;
  ByteReader r(bytes);
  ASSERT_TRUE(readDevice(back, r, 230));
  // Nothing left over means the reader consumed exactly what the writer produced.
  EXPECT_EQ(r.remaining(), 0u);
  expectSameDevice(d, back);
  EXPECT_EQ(back.monitors[1].port, 8080);
  EXPECT_EQ(back.routing.ospfv3.enabled, 0);
  EXPECT_EQ(back.routing.ospfv3.routerId, (IPv4Bytes{127, 0, 0, 1}));  // disabled: defaults
  const BgpPeer& p4 = back.routing.bgp.peers[0];
  EXPECT_EQ(p4.peerIPv4, (IPv4Bytes{10, 0, 0, 2}));
  EXPECT_EQ(p4.clusterId, (IPv4Bytes{3, 3, 3, 3}));
  const BgpPeer& p6 = back.routing.bgp.peers[1];
  EXPECT_EQ(p6.isIPv6, 1);
  EXPECT_EQ(p6.peerIPv6[15], 2);
  EXPECT_EQ(p6.l2vpn, 1);
  EXPECT_EQ(p6.inet6Unicast, 1);
  // Writing the copy again also covers stored fields that no check above names, such as a peer's
  // local IPv6 address.
  EXPECT_EQ(deviceBytes(back), bytes);
}

// Walks the record by hand: at is the start of the current block and moves on by that block's
// size, so a wrong size shifts the later checks. With one ARP entry and no monitors the record is
// 217 bytes, and the last check shows that no byte is unaccounted for.
TEST(L3StoredTest, DeviceByteLayout) {
  L3Device d;
  fillDevice(d);
  d.monitors.clear();
  d.arpEntries.resize(1);
  const auto b = deviceBytes(d);
  // Uses memcpy because numbers start at odd places, such as offset 11 for the community length,
  // where a cast pointer would be misaligned. It reads in host byte order, so the expected values
  // hold on a little-endian machine.
  auto i32 = [&](size_t at) {
    int32_t v;
    memcpy(&v, &b[at], 4);
    return v;
  };
  size_t at = 0;
  EXPECT_EQ(i32(at), 7);  // "core-1" and its NUL
  // The explicit length 7 keeps the final NUL in the comparison; without it the expected string
  // would end after six characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4]), 7), std::string("core-1\0", 7));
  at += 4 + 7;
  EXPECT_EQ(i32(at), 7);  // "s3cret"
  at += 4 + 7;
  EXPECT_EQ(b[at], 192);
  EXPECT_EQ(b[at + 3], 1);
  at += 4;
  EXPECT_EQ(b[at], 0x00);  // 0xfc00, little-endian
  EXPECT_EQ(b[at + 1], 0xfc);
  EXPECT_EQ(b[at + 14], 0x11);
  at += 16;
  // 1161 is 0x0489, so 0x89 comes first and 0x04 second.
  EXPECT_EQ(b[at], 1161 & 0xff);
  EXPECT_EQ(b[at + 1], 1161 >> 8);
  EXPECT_EQ(b[at + 2], 0);  // mgmtIsIPv4
  at += 3;
  EXPECT_EQ(b[at], 10);  // loopback IPv4
  at += 4 + 16;
  EXPECT_EQ(i32(at), 0);  // snmpVersion
  EXPECT_EQ(i32(at + 4), 1);  // ARP count
  at += 8;
  // One ARP entry takes 32 bytes: ifIndex 4, address 4, reserved 12, MAC 6, padding 2, type 4.
  EXPECT_EQ(i32(at), 3);  // ifIndex
  EXPECT_EQ(b[at + 4], 10);
  for (int k = 8; k < 20; ++k) EXPECT_EQ(b[at + k], 0) << k;  // reserved
  EXPECT_EQ(b[at + 20], 0);
  EXPECT_EQ(b[at + 21], 0x1b);
  EXPECT_EQ(b[at + 26], 0);
  EXPECT_EQ(b[at + 27], 0);
  EXPECT_EQ(i32(at + 28), 3);
  at += 32;
  EXPECT_EQ(i32(at), 0);  // monitors
  at += 4;
  EXPECT_EQ(b[at], 1);  // routing enabled
  EXPECT_EQ(b[at + 1], 1);  // ospf enabled
  EXPECT_EQ(b[at + 2], 1);  // router id 1.1.1.1
  at += 1 + 1 + 4 + 1 + 1 + 4;
  EXPECT_EQ(b[at], 0);  // ospfv3 disabled: one byte
  at += 1;
  EXPECT_EQ(b[at], 1);  // isis
  // The IS-IS block is 28 bytes: flag 1, area length 4, area field 16, system id 6, asbr 1. An
  // area has at most 13 bytes, which leaves the last three of its field for the start of the
  // system id.
  EXPECT_EQ(i32(at + 1), 5);
  EXPECT_EQ(b[at + 5], 0x49);
  EXPECT_EQ(b[at + 5 + 13], 0x01);  // the first three system-id bytes after the area field
  EXPECT_EQ(b[at + 5 + 14], 0x00);
  EXPECT_EQ(b[at + 5 + 15], 0x02);
  EXPECT_EQ(b[at + 21], 0x01);  // then the whole system id
  EXPECT_EQ(b[at + 26], 0x00);
  EXPECT_EQ(b[at + 27], 1);  // asbr
  at += 28;
  EXPECT_EQ(b[at], 1);  // bgp
  EXPECT_EQ(i32(at + 1), 65001);
  EXPECT_EQ(i32(at + 5), 2);
  at += 9;
  // IPv4 reflector peer: flags, two addresses, reflector, cluster, four families = 19 bytes
  EXPECT_EQ(b[at], 1);
  EXPECT_EQ(b[at + 1], 0);
  EXPECT_EQ(b[at + 10], 1);
  EXPECT_EQ(b[at + 11], 3);
  EXPECT_EQ(b[at + 15], 1);  // inetUnicast
  at += 19;
  // IPv6 peer without reflector: flags, 32 address bytes, reflector byte, four families
  EXPECT_EQ(b[at], 0);
  EXPECT_EQ(b[at + 1], 1);
  EXPECT_EQ(b[at + 2 + 31], 2);
  // No cluster id follows a zero reflector byte, so this peer takes 2 + 32 + 1 + 4 = 39 bytes.
  EXPECT_EQ(b[at + 34], 0);
  at += 2 + 32 + 1 + 4;
  EXPECT_EQ(at, b.size());
}

// The device record as a version-211 file wrote it: no loopbacks, monitors or routing.
std::vector<uint8_t> version211Device() {
  ByteWriter w;
  writeCountedString("old", w);
  writeCountedString("public", w);
  const uint8_t mgmt[4] = {10, 0, 0, 1};
  w.bytes(mgmt, 4);
  w.zeros(16);
  w.u16(161);
  w.u8(1);
  // From here: snmpVersion 0, an ARP count of 1, then one 32-byte entry with ifIndex 2 and type 3.
  w.i32(0);
  w.i32(1);
  w.i32(2);
  w.bytes(mgmt, 4);
  w.zeros(12);
  w.zeros(6);
  w.zeros(2);
  w.i32(3);
  return w.data();
}

TEST(L3StoredTest, Version211DeviceGetsDefaults) {
  const auto b = version211Device();
  L3Device d;
  // The target is filled beforehand, so the defaults checked below have to be put there by the
  // reader, over other values.
  fillDevice(d);
  ByteReader r(b);
  ASSERT_TRUE(readDevice(d, r, 211));
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(d.name, "old");
  EXPECT_EQ(d.community, "public");
  EXPECT_EQ(d.mgmtIPv4, (IPv4Bytes{10, 0, 0, 1}));
  EXPECT_EQ(d.loopbackIPv4, (IPv4Bytes{127, 0, 0, 1}));
  EXPECT_EQ(formatIPv6(d.loopbackIPv6), "0:0:0:0:0:0:0:1");
  EXPECT_TRUE(d.monitors.empty());
  EXPECT_EQ(d.routing.enabled, 0);
  EXPECT_EQ(d.routing.bgp.peers.size(), 0u);
  EXPECT_EQ(d.routing.isis.areaLength, 3);
  ASSERT_EQ(d.arpEntries.size(), 1u);
  EXPECT_EQ(d.arpEntries[0].ifIndex, 2);
  EXPECT_EQ(d.arpEntries[0].type, 3);
}

TEST(L3StoredTest, EveryTruncatedDeviceFailsAndLeavesDefaults) {
  L3Device d;
  fillDevice(d);
  const auto bytes = deviceBytes(d);
  // Cuts the record at every length from 0 to one byte short, so the read must fail even where the
  // cut falls exactly between two fields. The target starts full, which shows that a failed read
  // resets it instead of leaving old or half-read values.
  for (size_t n = 0; n < bytes.size(); ++n) {
    L3Device back;
    fillDevice(back);
    ByteReader r(bytes.data(), n);
    ASSERT_FALSE(readDevice(back, r, 230)) << "cut at " << n;
    EXPECT_EQ(back.name, "") << n;
    EXPECT_TRUE(back.monitors.empty()) << n;
    EXPECT_TRUE(back.arpEntries.empty()) << n;
    EXPECT_EQ(back.routing.enabled, 0) << n;
  }
}

TEST(L3StoredTest, DamagedDeviceFieldsFail) {
  L3Device d;
  fillDevice(d);
  d.monitors.resize(1);  // one ping monitor
  const auto good = deviceBytes(d);
  // Offsets in this record.
  const size_t nameLen = 0;
  // The sums come to arpCount 69, monitorCount 137, monitorKind 397 and isisLength 420. They
  // follow from the string lengths in fillDevice, its two 32-byte ARP entries and one 265-byte
  // ping monitor.
  const size_t arpCount = 4 + 7 + 4 + 7 + 4 + 16 + 3 + 20 + 4;
  const size_t monitorCount = arpCount + 4 + 2 * 32;
  const size_t monitorKind = monitorCount + 4 + 256;
  const size_t isisLength = monitorKind + 1 + 8 + 1 + 11 + 1 + 1;
  // Damages a copy, so each case differs from the good record in a single field.
  auto patch = [&](size_t at, int32_t v) {
    auto b = good;
    memcpy(&b[at], &v, 4);
    return b;
  };
  auto patch8 = [&](size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Length 6 makes the name end at the 1 of "core-1" instead of a NUL. An ARP count of 1 << 30
  // times 32 bytes is 2 to the power 35, which is 0 in 32-bit arithmetic, so a size check done
  // that way would let it pass.
  const Case cases[] = {
      {"name length 0", patch(nameLen, 0)},
      {"name length past the end", patch(nameLen, 0x7fffffff)},
      {"name without its NUL", patch(nameLen, 6)},
      {"ARP count too big", patch(arpCount, 1 << 30)},
      {"ARP count negative", patch(arpCount, -2)},
      {"monitor count too big", patch(monitorCount, 1000)},
      {"monitor kind 7", patch8(monitorKind, 7)},
      {"IS-IS area length 2", patch(isisLength, 2)},
      {"IS-IS area length 14", patch(isisLength, 14)},
  };
  {
    // If the undamaged record did not read, the failures expected below would prove nothing about
    // the damage.
    L3Device check;
    ByteReader r(good);
    ASSERT_TRUE(readDevice(check, r, 230));
    ASSERT_EQ(check.routing.isis.areaLength, 5);  // the offsets above are right
  }
  for (const auto& c : cases) {
    L3Device back;
    ByteReader r(c.bytes);
    EXPECT_FALSE(readDevice(back, r, 230)) << c.what;
    // The failure also has to show on the reader, not only in the return value.
    EXPECT_FALSE(r.ok()) << c.what;
  }
  // A reader uses only the first area-length bytes of the 16-byte area field.
  auto b = good;
  b[isisLength + 4 + 5] = 0x77;  // beyond the 5 used bytes
  b[isisLength + 4 + 12] = 0x77;
  L3Device back;
  ByteReader r(b);
  ASSERT_TRUE(readDevice(back, r, 230));
  EXPECT_EQ(formatIsisArea(back.routing.isis.area, 5), "49.0001.0002");
  // The unused rest of the area is cleared on reading, so stray bytes in a file do not travel on
  // into the record.
  EXPECT_EQ(back.routing.isis.area[5], 0);
}

TEST(L3StoredTest, ReadingADeviceDetachesItsInterfaces) {
  L3Device d;
  fillDevice(d);
  struct FakeConnector {
    L3InterfaceSlot slot;
  } c;
  // One interface goes to a connector slot and the other stays unheld; the read has to drop both
  // from the device.
  L3Interface* held = d.interfaces[addInterface(d, "held", 1)];
  addInterface(d, "kept", 2);
  // The cast only supplies an address. c is not a Connector, so this works only while
  // setConnectorInterface does not look inside what the pointer refers to.
  setConnectorInterface(c.slot, reinterpret_cast<Connector*>(&c), held);
  const auto bytes = deviceBytes(d);
  ByteReader r(bytes);
  ASSERT_TRUE(readDevice(d, r, 230));
  EXPECT_TRUE(d.interfaces.empty());
  EXPECT_TRUE(d.unheldInterfaces.empty());
  ASSERT_TRUE(c.slot);
  EXPECT_EQ(c.slot->device, nullptr);  // still the connector's, no longer the device's
}

TEST(L3StoredTest, MonitorRecordsByKind) {
  struct Case {
    uint8_t kind;
    size_t size;
  };
  // The common part is 265 bytes: name 256, kind 1 and 8 more. TCP adds a 2-byte port. The 8 bytes
  // between the UINT32 and UINT64 records match two limits that grow from 4 to 8 bytes each.
  const Case cases[] = {{MonitorPing, 265},          {MonitorTcpService, 267},
                        {MonitorSnmpPing, 265},      {MonitorSnmpInt32, 265 + 520},
                        {MonitorSnmpUInt32, 265 + 520}, {MonitorSnmpUInt64, 265 + 528},
                        {MonitorInterfaceStatus, 265 + 256}};
  for (const auto& c : cases) {
    Monitor m;
    m.kind = c.kind;
    m.text = "x";
    m.low = -1;
    m.high = 7;
    ByteWriter w;
    writeMonitor(m, w);
    EXPECT_EQ(w.size(), c.size) << kMonitorKindLabels[c.kind];
    Monitor back;
    ByteReader r(w.data());
    ASSERT_TRUE(readMonitor(back, r)) << kMonitorKindLabels[c.kind];
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(back.ifIndex, -1);
    EXPECT_FALSE(back.up);
  }
  // A UINT32 limit keeps its 32-bit value without sign, an INT32 one with it.
  Monitor u;
  u.kind = MonitorSnmpUInt32;
  u.low = 0;
  // All 32 bits are set, so a signed read would return -1 here.
  u.high = 4294967295LL;
  ByteWriter w;
  writeMonitor(u, w);
  Monitor back;
  ByteReader r(w.data());
  ASSERT_TRUE(readMonitor(back, r));
  EXPECT_EQ(back.high, 4294967295LL);
  Monitor s;
  s.kind = MonitorSnmpInt32;
  s.low = -10;
  ByteWriter ws;
  writeMonitor(s, ws);
  ByteReader rs(ws.data());
  ASSERT_TRUE(readMonitor(back, rs));
  EXPECT_EQ(back.low, -10);

  // A stored period of 5 s or less reads as 10 s.
  Monitor fast;
  fast.frequencyMs = 0;
  ByteWriter wf;
  writeMonitor(fast, wf);
  ByteReader rf(wf.data());
  ASSERT_TRUE(readMonitor(back, rf));
  EXPECT_EQ(back.frequencyMs, 10000u);
  setMonitorFrequency(back, 5000);
  EXPECT_EQ(back.frequencyMs, 10000u);
  // Just above the minimum, so the value is kept exactly and not rounded.
  setMonitorFrequency(back, 10001);
  EXPECT_EQ(back.frequencyMs, 10001u);

  // Ids come from one counter; copies for pollers get fresh ones.
  Monitor a = makeMonitor();
  Monitor b = copyMonitorForPoller(a);
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.name, "PING MONITOR");
  EXPECT_EQ(a.frequencyMs, 30000u);
}

TEST(L3StoredTest, InterfaceRoundTripAndVersionGate) {
  L3Interface i;
  i.name = "ge-0/0/1";
  i.ifIndex = 17;
  addIPv4(i, {10, 1, 2, 3}, 24);
  addIPv4(i, {10, 1, 2, 4}, 24);
  i.ipv4[1].seen = 0;
  addIPv6(i, ipv6ToBytes({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), 64);
  i.predefinedMonitor = 2;
  i.ospf.enabled = 1;
  i.ospf.area = {0, 0, 0, 1};
  // The highest cost the reader takes; one more is refused in the damage test below. Priority 0
  // has to pass, unlike cost 0.
  i.ospf.cost = 9999999;
  i.ospf.priority = 0;
  setOspfAreaType(i.ospf, AreaTotalStub);
  i.isis.enabled = 1;
  i.isis.level2 = 1;
  i.isis.cost = 20;
  i.isis.passive = 1;
  const auto b = interfaceBytes(i);
  // 91 bytes: name 13, ifIndex 4, two IPv4 entries of 6 after their count, one IPv6 entry of 18
  // after its count, monitor choice 4, OSPF 18, disabled OSPFv3 1, IS-IS 13.
  ASSERT_EQ(b.size(), (4 + 9) + 4 + (4 + 12) + (4 + 18) + 4 + (1 + 17) + 1 + (1 + 12));
  L3Interface back;
  ByteReader r(b);
  ASSERT_TRUE(readInterface(back, r, 230));
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(back.name, "ge-0/0/1");
  EXPECT_EQ(back.ifIndex, 17);
  ASSERT_EQ(back.ipv4.size(), 2u);
  EXPECT_EQ(back.ipv4[1].seen, 0);
  EXPECT_EQ(back.ipv6[0].prefix, 64);
  EXPECT_EQ(back.predefinedMonitor, 2);
  // A total stub area is also a stub area, so both flags are set.
  EXPECT_EQ(back.ospf.stub, 1);
  EXPECT_EQ(back.ospf.totalStub, 1);
  EXPECT_EQ(back.ospf.nssa, 0);
  EXPECT_EQ(back.ospfv3.enabled, 0);
  EXPECT_EQ(back.isis.cost, 20);
  EXPECT_EQ(interfaceBytes(back), b);

  // A version-211 interface ends after its addresses.
  const size_t old = (4 + 9) + 4 + (4 + 12) + (4 + 18);
  L3Interface older;
  ByteReader r211(b.data(), old);
  ASSERT_TRUE(readInterface(older, r211, 211));
  EXPECT_EQ(r211.remaining(), 0u);
  EXPECT_EQ(older.predefinedMonitor, 0);
  EXPECT_EQ(older.ospf.enabled, 0);
  EXPECT_EQ(older.isis.cost, 10);
}

TEST(L3StoredTest, DamagedInterfacesFailAndChangeNothing) {
  L3Interface i;
  i.name = "eth0";
  addIPv4(i, {10, 0, 0, 1}, 24);
  addIPv6(i, ipv6ToBytes({0xfc00, 0, 0, 0, 0, 0, 0, 1}), 64);
  i.ospf.enabled = 1;
  const auto good = interfaceBytes(i);
  // Offsets 13, 23 and 54: the name takes 4 + 5 bytes, an IPv4 entry 6 and an IPv6 entry 18. The
  // monitor choice, the OSPF flag and the area then take 4, 1 and 4 before the cost.
  const size_t v4Count = 4 + 5 + 4;
  const size_t v6Count = v4Count + 4 + 6;
  const size_t ospfCost = v6Count + 4 + 18 + 4 + 1 + 4;
  auto patch = [&](size_t at, int32_t v) {
    auto b = good;
    memcpy(&b[at], &v, 4);
    return b;
  };
  auto patch8 = [&](size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The first case overwrites the NUL of "eth0" at offset 8. Prefixes 33 and 129 are one more than
  // the address has bits.
  const Case cases[] = {
      {"name without its NUL", patch8(4 + 4, 'x')},
      {"IPv4 count too big", patch(v4Count, 0x10000000)},
      {"IPv4 count negative", patch(v4Count, -1)},
      {"IPv4 prefix 33", patch8(v4Count + 4 + 4, 33)},
      {"IPv6 count too big", patch(v6Count, 1000)},
      {"IPv6 prefix 129", patch8(v6Count + 4 + 16, 129)},
      {"OSPF cost 0", patch(ospfCost, 0)},
      {"OSPF cost above 9999999", patch(ospfCost, 10000000)},
      {"OSPF priority 256", patch(ospfCost + 4, 256)},
  };
  for (const auto& c : cases) {
    L3Interface target;
    // Unlike a device, an interface must come through a failed read unchanged, so nothing read
    // ahead of the damaged field may show in the target.
    target.name = "untouched";
    ByteReader r(c.bytes);
    EXPECT_FALSE(readInterface(target, r, 230)) << c.what;
    EXPECT_EQ(target.name, "untouched") << c.what;
    EXPECT_TRUE(target.ipv4.empty()) << c.what;
  }
  for (size_t n = 0; n < good.size(); ++n) {
    L3Interface target;
    ByteReader r(good.data(), n);
    EXPECT_FALSE(readInterface(target, r, 230)) << "cut at " << n;
  }
  // An unknown monitor choice reads as "No Monitor".
  auto b = patch(v6Count + 4 + 18, 9);
  L3Interface target;
  ByteReader r(b);
  ASSERT_TRUE(readInterface(target, r, 230));
  EXPECT_EQ(target.predefinedMonitor, 0);
}

TEST(L3StoredTest, ReadInterfaceOnANetworkAddsItsPrefixes) {
  L3Interface i;
  addIPv4(i, {172, 16, 5, 9}, 12);
  const auto b = interfaceBytes(i);
  L3Network n;
  L3Interface linked;
  attachInterface(linked, &n);
  ByteReader r(b);
  // Only linked is attached to the network, so the prefix must come from this read. /12 keeps 172
  // and the upper four bits of 16, which gives 172.16.0.0.
  ASSERT_TRUE(readInterface(linked, r, 230));
  ASSERT_EQ(n.ipv4Prefixes.size(), 1u);
  EXPECT_EQ(formatIPv4(n.ipv4Prefixes[0].address, n.ipv4Prefixes[0].prefix), "172.16.0.0/12");
}

TEST(L3StoredTest, CountedStrings) {
  ByteWriter w;
  writeCountedString("", w);
  writeCountedString("abc", w);
  ASSERT_EQ(w.size(), 4u + 1 + 4 + 4);
  ByteReader r(w.data());
  // Starts non-empty so that reading the empty string has to clear it. An empty string still takes
  // 5 bytes: a length of 1 and its NUL.
  std::string s = "x";
  ASSERT_TRUE(readCountedString(s, r));
  EXPECT_EQ(s, "");
  ASSERT_TRUE(readCountedString(s, r));
  EXPECT_EQ(s, "abc");
}

}  // namespace
}  // namespace topo
