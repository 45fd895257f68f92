// Stored forms of the layer-3 records inside the diagram file. Versions before 212 lack the
// loopback addresses, monitors and routing settings of a device and the monitor choice and
// protocol settings of an interface; reading them leaves the defaults.
#include <new>

#include "model/l3.h"
#include "platform/bytes.h"

namespace topo {

namespace {

// Writes and reads the saved records of devices and interfaces, each writer paired with a reader
// that must take the same fields in the same order, since nothing in the bytes names a field. The
// writers know the newest layout alone; the readers get the stored version and skip what older
// records lack. Optional settings start with an enabled byte, and lists with a count that is
// checked against the bytes left before memory is taken. Any failure travels up as false to
// readDevice, which leaves a cleared device, or readInterface, which leaves its target unchanged.
constexpr int kRoutingVersion = 212;
constexpr int32_t kMaxCost = 9999999;

void writeIPv4(const IPv4Bytes& a, ByteWriter& out) { out.bytes(a.data(), a.size()); }
bool readIPv4(IPv4Bytes& a, ByteReader& in) { return in.bytes(a.data(), a.size()); }
// Raw bytes in array order, unlike writeGroups, which swaps within each group: a group 0x2001 is
// stored there as 01 20. The two forms are not interchangeable.
void writeIPv6Bytes(const IPv6Bytes& a, ByteWriter& out) { out.bytes(a.data(), a.size()); }
bool readIPv6Bytes(IPv6Bytes& a, ByteReader& in) { return in.bytes(a.data(), a.size()); }
// Eight groups, each little-endian, first group first.
void writeGroups(const IPv6Groups& g, ByteWriter& out) {
  for (uint16_t v : g) out.u16(v);
}
bool readGroups(IPv6Groups& g, ByteReader& in) {
  for (auto& v : g) {
    if (!in.u16(v)) return false;
  }
  return true;
}

// For values that were read in full but cannot be right. Marking the reader as well as returning
// false makes such a record count as a failed read, just like one that ends too early.
bool refuse(ByteReader& in) {
  in.fail();
  return false;
}

void writeOspfRouter(const OspfRouter& o, ByteWriter& out) {
  out.u8(o.enabled ? 1 : 0);
  // A disabled record is the single byte 0, so its other settings are not kept across a save and
  // load.
  if (!o.enabled) return;
  writeIPv4(o.routerId, out);
  out.u8(o.asbr);
  out.u8(o.hasVirtualLink);
  writeIPv4(o.virtualLinkDestination, out);
}

bool readOspfRouter(OspfRouter& o, ByteReader& in) {
  // Starting from defaults matters for the disabled case, which returns after one byte and would
  // otherwise leave old settings behind.
  o = OspfRouter();
  if (!in.u8(o.enabled)) return false;
  if (!o.enabled) return true;
  // Any non-zero byte counts as enabled and is brought to 1, so a stored 7 is written back as 1.
  o.enabled = 1;
  return readIPv4(o.routerId, in) && in.u8(o.asbr) && in.u8(o.hasVirtualLink) &&
         readIPv4(o.virtualLinkDestination, in);
}

void writeIsisRouter(const IsisRouter& r, ByteWriter& out) {
  out.u8(r.enabled ? 1 : 0);
  if (!r.enabled) return;
  out.i32(r.areaLength);
  // 16 bytes: the 13-byte area field followed by the first three bytes of the system id.
  out.bytes(r.area.data(), r.area.size());
  // These three bytes only fill the block up to 16; the whole system id follows, and
  // readIsisRouter takes it from there and ignores this copy.
  out.bytes(r.systemId.data(), 3);
  out.bytes(r.systemId.data(), r.systemId.size());
  out.u8(r.asbr);
}

bool readIsisRouter(IsisRouter& r, ByteReader& in) {
  r = IsisRouter();
  if (!in.u8(r.enabled)) return false;
  if (!r.enabled) return true;
  r.enabled = 1;
  uint8_t sixteen[16];
  if (!in.i32(r.areaLength) || !in.bytes(sixteen, 16) ||
      !in.bytes(r.systemId.data(), r.systemId.size()) || !in.u8(r.asbr)) {
    return false;
  }
  // Must come before the copy below, where the length bounds the index into both arrays.
  if (r.areaLength < 3 || r.areaLength > kIsisAreaMaxBytes) return refuse(in);
  r.area.fill(0);
  // Bytes past the length are dropped: with areaLength 3, area[3] to area[12] stay zero whatever
  // the file holds there.
  for (int i = 0; i < r.areaLength; ++i) r.area[i] = sixteen[i];
  return true;
}

void writeBgp(const BgpSettings& b, ByteWriter& out) {
  out.u8(b.enabled ? 1 : 0);
  if (!b.enabled) return;
  out.i32(b.asNumber);
  out.i32(static_cast<int32_t>(b.peers.size()));
  for (const auto& p : b.peers) {
    out.u8(p.isIPv4);
    out.u8(p.isIPv6);
    // IPv4 wins when both flags are set, and then no IPv6 address is stored. readBgp tests the
    // flags in the same order; changing one side alone would shift everything after it. With
    // neither flag set no address is stored, which gives the smallest peer.
    if (p.isIPv4) {
      writeIPv4(p.localIPv4, out);
      writeIPv4(p.peerIPv4, out);
    } else if (p.isIPv6) {
      writeIPv6Bytes(p.localIPv6, out);
      writeIPv6Bytes(p.peerIPv6, out);
    }
    out.u8(p.isRouteReflector ? 1 : 0);
    if (p.isRouteReflector) writeIPv4(p.clusterId, out);
    out.u8(p.inetUnicast);
    out.u8(p.inet6Unicast);
    out.u8(p.inetVpnUnicast);
    out.u8(p.l2vpn);
  }
}

bool readBgp(BgpSettings& b, ByteReader& in) {
  b = BgpSettings();
  if (!in.u8(b.enabled)) return false;
  if (!b.enabled) return true;
  b.enabled = 1;
  int32_t count = 0;
  if (!in.i32(b.asNumber) || !in.i32(count)) return false;
  // The smallest peer is 7 bytes: two flags, the reflector flag and four families.
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), 7)) return refuse(in);
  b.peers.resize(static_cast<size_t>(count));
  for (auto& p : b.peers) {
    p = BgpPeer();
    if (!in.u8(p.isIPv4) || !in.u8(p.isIPv6)) return false;
    if (p.isIPv4) {
      if (!readIPv4(p.localIPv4, in) || !readIPv4(p.peerIPv4, in)) return false;
    } else if (p.isIPv6) {
      if (!readIPv6Bytes(p.localIPv6, in) || !readIPv6Bytes(p.peerIPv6, in)) return false;
    }
    if (!in.u8(p.isRouteReflector)) return false;
    if (p.isRouteReflector) {
      p.isRouteReflector = 1;
      if (!readIPv4(p.clusterId, in)) return false;
    }
    if (!in.u8(p.inetUnicast) || !in.u8(p.inet6Unicast) || !in.u8(p.inetVpnUnicast) ||
        !in.u8(p.l2vpn)) {
      return false;
    }
  }
  return true;
}

void writeRouting(const RoutingSettings& r, ByteWriter& out) {
  out.u8(r.enabled ? 1 : 0);
  // With routing off, the OSPF, IS-IS and BGP settings are all left out, even those that are
  // enabled themselves.
  if (!r.enabled) return;
  writeOspfRouter(r.ospf, out);
  writeOspfRouter(r.ospfv3, out);
  writeIsisRouter(r.isis, out);
  writeBgp(r.bgp, out);
}

bool readRouting(RoutingSettings& r, ByteReader& in) {
  r = RoutingSettings();
  if (!in.u8(r.enabled)) return false;
  if (!r.enabled) return true;
  r.enabled = 1;
  return readOspfRouter(r.ospf, in) && readOspfRouter(r.ospfv3, in) &&
         readIsisRouter(r.isis, in) && readBgp(r.bgp, in);
}

// A fixed-size record: 26 bytes plus the MAC. readDeviceFields checks the entry count with
// kArpEntryBytes, so a change of layout here has to keep that constant in step.
void writeArp(const ArpEntry& e, ByteWriter& out) {
  out.i32(e.ifIndex);
  writeIPv4(e.ipv4, out);
  // Pads the 4-byte address to 16 bytes; readArp skips the padding without looking at it.
  out.zeros(12);
  out.bytes(e.mac.data(), e.mac.size());
  out.zeros(2);
  out.i32(e.type);
}

bool readArp(ArpEntry& e, ByteReader& in) {
  return in.i32(e.ifIndex) && readIPv4(e.ipv4, in) && in.skip(12) &&
         in.bytes(e.mac.data(), e.mac.size()) && in.skip(2) && in.i32(e.type);
}

void writeOspfInterface(const OspfInterface& o, ByteWriter& out) {
  out.u8(o.enabled ? 1 : 0);
  if (!o.enabled) return;
  writeIPv4(o.area, out);
  out.i32(o.cost);
  out.i32(o.priority);
  out.u8(o.pointToPoint);
  out.u8(o.passive);
  out.u8(o.stub);
  out.u8(o.totalStub);
  out.u8(o.nssa);
}

// Shared by OSPF and IS-IS interfaces. Both ends of each range are allowed: priority 0 passes,
// cost 0 does not.
bool costAndPriorityValid(int32_t cost, int32_t priority) {
  return cost >= 1 && cost <= kMaxCost && priority >= 0 && priority <= 255;
}

bool readOspfInterface(OspfInterface& o, ByteReader& in) {
  o = OspfInterface();
  if (!in.u8(o.enabled)) return false;
  if (!o.enabled) return true;
  o.enabled = 1;
  if (!readIPv4(o.area, in) || !in.i32(o.cost) || !in.i32(o.priority) || !in.u8(o.pointToPoint) ||
      !in.u8(o.passive) || !in.u8(o.stub) || !in.u8(o.totalStub) || !in.u8(o.nssa)) {
    return false;
  }
  // Reached for enabled records only; a disabled one has returned with its defaults unchecked.
  if (!costAndPriorityValid(o.cost, o.priority)) return refuse(in);
  return true;
}

void writeIsisInterface(const IsisInterface& s, ByteWriter& out) {
  out.u8(s.enabled ? 1 : 0);
  if (!s.enabled) return;
  out.u8(s.level1);
  out.u8(s.level2);
  out.i32(s.cost);
  out.i32(s.priority);
  out.u8(s.pointToPoint);
  out.u8(s.passive);
}

bool readIsisInterface(IsisInterface& s, ByteReader& in) {
  s = IsisInterface();
  if (!in.u8(s.enabled)) return false;
  if (!s.enabled) return true;
  s.enabled = 1;
  if (!in.u8(s.level1) || !in.u8(s.level2) || !in.i32(s.cost) || !in.i32(s.priority) ||
      !in.u8(s.pointToPoint) || !in.u8(s.passive)) {
    return false;
  }
  if (!costAndPriorityValid(s.cost, s.priority)) return refuse(in);
  return true;
}

}  // namespace

void writeCountedString(const std::string& text, ByteWriter& out) {
  // Cut at the first NUL, because the reader expects the terminator as the last byte. Without a
  // NUL, find gives npos and the whole text is kept.
  const std::string s = text.substr(0, text.find('\0'));
  // The length includes the terminator: "abc" is stored as 4 and four bytes, an empty text as 1
  // and a single 0.
  out.i32(static_cast<int32_t>(s.size() + 1));
  out.bytes(s.data(), s.size());
  out.u8(0);
}

bool readCountedString(std::string& text, ByteReader& in) {
  int32_t length = 0;
  if (!in.i32(length)) return false;
  // Even an empty text has length 1. Both tests must precede the look at current()[length - 1],
  // which would otherwise fall outside the data.
  if (length < 1 || !in.canHold(static_cast<uint64_t>(length), 1)) return refuse(in);
  if (in.current()[length - 1] != 0) return refuse(in);  // the last byte must be its NUL
  return in.fixedText(text, static_cast<size_t>(length));
}

// ---- device -----------------------------------------------------------------------------------

void writeDevice(const L3Device& d, ByteWriter& out) {
  writeCountedString(d.name, out);
  writeCountedString(d.community, out);
  writeIPv4(d.mgmtIPv4, out);
  writeGroups(d.mgmtIPv6, out);
  out.u16(d.snmpPort);
  out.u8(d.mgmtIsIPv4);
  writeIPv4(d.loopbackIPv4, out);
  writeGroups(d.loopbackIPv6, out);
  out.i32(d.snmpVersion);
  out.i32(static_cast<int32_t>(d.arpEntries.size()));
  for (const auto& e : d.arpEntries) writeArp(e, out);
  out.i32(static_cast<int32_t>(d.monitors.size()));
  for (const auto& m : d.monitors) writeMonitor(m, out);
  writeRouting(d.routing, out);
}

namespace {

// Resets what a stored device carries to the defaults of a new device. The interfaces that
// point to the device are detached (they come back through the connectors); those the device
// kept itself are freed.
void clearDevice(L3Device& d) {
  // The interfaces outlive this list, so their back pointers have to go before the list does.
  for (L3Interface* iface : d.interfaces) iface->device = nullptr;
  d.interfaces.clear();
  d.unheldInterfaces.clear();
  L3DeviceProperties defaults;
  setDeviceProperties(d, defaults);
  d.name.clear();
  d.community.clear();
  d.arpEntries.clear();
  d.monitors.clear();
  d.routing = RoutingSettings();
}

bool readDeviceFields(L3Device& d, ByteReader& in, int version) {
  if (!readCountedString(d.name, in) || !readCountedString(d.community, in) ||
      !readIPv4(d.mgmtIPv4, in) || !readGroups(d.mgmtIPv6, in) || !in.u16(d.snmpPort) ||
      !in.u8(d.mgmtIsIPv4)) {
    return false;
  }
  // Brought to 0 or 1 as the enabled flags are.
  d.mgmtIsIPv4 = d.mgmtIsIPv4 ? 1 : 0;
  // The loopback addresses sit in the middle of the record, so the version test belongs exactly
  // here; an older record goes straight on to snmpVersion.
  if (version >= kRoutingVersion) {
    if (!readIPv4(d.loopbackIPv4, in) || !readGroups(d.loopbackIPv6, in)) return false;
  }
  int32_t count = 0;
  if (!in.i32(d.snmpVersion) || !in.i32(count)) return false;
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kArpEntryBytes)) return refuse(in);
  d.arpEntries.resize(static_cast<size_t>(count));
  for (auto& e : d.arpEntries) {
    if (!readArp(e, in)) return false;
  }
  // Older records end here; monitors and routing keep the defaults that readDevice set beforehand.
  if (version < kRoutingVersion) return true;

  // The smallest monitor record is the name, the kind and the period: 265 bytes.
  if (!in.i32(count)) return false;
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), 256 + 1 + 8)) return refuse(in);
  d.monitors.resize(static_cast<size_t>(count));
  for (auto& m : d.monitors) {
    if (!readMonitor(m, in)) return false;
  }
  return readRouting(d.routing, in);
}

}  // namespace

bool readDevice(L3Device& device, ByteReader& in, int version) {
  clearDevice(device);
  bool ok = false;
  try {
    ok = readDeviceFields(device, in, version);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    // Needed for the out-of-memory case, where the reader itself has met no error.
    in.fail();
    // Drops the fields read before the failure, so the caller never sees half a device.
    clearDevice(device);
  }
  return ok;
}

// ---- interface --------------------------------------------------------------------------------

void writeInterface(const L3Interface& iface, ByteWriter& out) {
  writeCountedString(iface.name, out);
  out.i32(iface.ifIndex);
  out.i32(static_cast<int32_t>(iface.ipv4.size()));
  for (const auto& a : iface.ipv4) {
    writeIPv4(a.address, out);
    out.u8(a.prefix);
    out.u8(a.seen);
  }
  out.i32(static_cast<int32_t>(iface.ipv6.size()));
  for (const auto& a : iface.ipv6) {
    writeIPv6Bytes(a.address, out);
    out.u8(a.prefix);
    out.u8(a.seen);
  }
  out.i32(iface.predefinedMonitor);
  writeOspfInterface(iface.ospf, out);
  writeOspfInterface(iface.ospfv3, out);
  writeIsisInterface(iface.isis, out);
}

namespace {

bool readInterfaceFields(L3Interface& f, ByteReader& in, int version) {
  int32_t count = 0;
  if (!readCountedString(f.name, in) || !in.i32(f.ifIndex) || !in.i32(count)) return false;
  // Six bytes an entry: four of address, the prefix and the seen flag. The IPv6 list below needs
  // 16 + 1 + 1 = 18.
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), 6)) return refuse(in);
  f.ipv4.resize(static_cast<size_t>(count));
  for (auto& a : f.ipv4) {
    if (!readIPv4(a.address, in) || !in.u8(a.prefix) || !in.u8(a.seen)) return false;
    if (a.prefix > 32) return refuse(in);
  }
  if (!in.i32(count)) return false;
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), 18)) return refuse(in);
  f.ipv6.resize(static_cast<size_t>(count));
  for (auto& a : f.ipv6) {
    if (!readIPv6Bytes(a.address, in) || !in.u8(a.prefix) || !in.u8(a.seen)) return false;
    if (a.prefix > 128) return refuse(in);
  }
  // The remaining fields keep the scratch record's defaults, which readInterface then copies over
  // the interface's earlier values.
  if (version < kRoutingVersion) return true;
  if (!in.i32(f.predefinedMonitor)) return false;
  // An unknown choice falls back to 0 instead of failing the read, unlike a bad prefix or cost.
  if (f.predefinedMonitor < 0 || f.predefinedMonitor > 2) f.predefinedMonitor = 0;
  return readOspfInterface(f.ospf, in) && readOspfInterface(f.ospfv3, in) &&
         readIsisInterface(f.isis, in);
}

}  // namespace

bool readInterface(L3Interface& iface, ByteReader& in, int version) {
  // Read into a scratch record so that a failure leaves the interface as it was.
  L3Interface scratch;
  bool ok = false;
  try {
    ok = readInterfaceFields(scratch, in, version);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    in.fail();
    return false;
  }
  // Moved field by field, not as a whole record, so the interface keeps its links to its device
  // and network.
  iface.name = std::move(scratch.name);
  iface.ifIndex = scratch.ifIndex;
  iface.ipv4 = std::move(scratch.ipv4);
  iface.ipv6 = std::move(scratch.ipv6);
  iface.predefinedMonitor = scratch.predefinedMonitor;
  iface.ospf = scratch.ospf;
  iface.ospfv3 = scratch.ospfv3;
  iface.isis = scratch.isis;
  // Has to follow the moves above: the call is given the interface itself and would otherwise find
  // the old addresses.
  if (iface.network) addNetworkPrefixes(*iface.network, iface);
  return true;
}

}  // namespace topo
