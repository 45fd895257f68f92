// The scan of one device over SNMP: its name, interfaces, IPv4 and IPv6 addresses and ARP table,
// then its interfaces grouped into networks; and the ping-only device a failed scan leaves.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_engine_util.h"
#include "discovery/discovery_preferences.h"
#include "net/snmp_walk.h"

namespace topo {

using namespace discovery_detail;

namespace {

constexpr const char* kSysName = ".1.3.6.1.2.1.1.5.0";
constexpr const char* kIfIndex = ".1.3.6.1.2.1.2.2.1.1";
constexpr const char* kIfDescr = ".1.3.6.1.2.1.2.2.1.2";
constexpr const char* kIfOperStatus = ".1.3.6.1.2.1.2.2.1.8";
constexpr const char* kIpAdEntAddr = ".1.3.6.1.2.1.4.20.1.1";
constexpr const char* kIpAdEntIfIndex = ".1.3.6.1.2.1.4.20.1.2";
constexpr const char* kIpAdEntNetMask = ".1.3.6.1.2.1.4.20.1.3";
constexpr const char* kIpv6AddrPfxLength = ".1.3.6.1.2.1.55.1.8.1.2";
constexpr const char* kIpNetToMediaPhysAddress = ".1.3.6.1.2.1.4.22.1.2";
constexpr const char* kIpNetToMediaType = ".1.3.6.1.2.1.4.22.1.4";

constexpr size_t kMaxTextLength = 255;

// Arcs first..first+count-1 of the identifier as bytes (0..255 each) when it has exactly
// first+count arcs; false otherwise.
template <size_t N>
bool indexBytes(const SnmpVarBind& v, int first, std::array<uint8_t, N>& out) {
  for (size_t i = 0; i < N; ++i) {
    int32_t arc = oidArc(v, first + static_cast<int>(i));
    if (arc < 0 || arc > 255) return false;
    out[i] = static_cast<uint8_t>(arc);
  }
  return oidArc(v, first + static_cast<int>(N)) == -1;
}

// One cell of a table: the column followed by the row's index arcs.
SnmpVarBind cell(const char* column, std::initializer_list<uint32_t> index) {
  SnmpVarBind v(column);
  for (uint32_t arc : index) oidAppendArc(v, arc);
  return v;
}

template <size_t N>
SnmpVarBind cell(const char* column, uint32_t first, const std::array<uint8_t, N>& rest) {
  SnmpVarBind v(column);
  oidAppendArc(v, first);
  for (uint8_t arc : rest) oidAppendArc(v, arc);
  return v;
}

SnmpVarBind cell(const char* column, const IPv4Bytes& address) {
  return cell(column, {address[0], address[1], address[2], address[3]});
}

// An OCTET STRING as text: at most 255 characters, ending at an embedded NUL.
std::string textOf(const SnmpVarBind& v) {
  const char* bytes = reinterpret_cast<const char*>(v.valueBytes.get());
  size_t n = bytes ? std::min<size_t>(static_cast<size_t>(v.valueLength), kMaxTextLength) : 0;
  return std::string(bytes, std::find(bytes, bytes + n, '\0'));
}

bool addressAllowed(const DiscoveryPreferences& prefs, const IPv4Bytes& address) {
  // An address is checked as the host it is (/32), whatever mask the agent gave it: a mask of
  // 0.0.0.0 must not carry an address out of the invalid ranges.
  return !inPrefixList(prefs.invalid4, address, 32) && inPrefixList(prefs.valid4, address, 32);
}

}  // namespace

DiscoveryEngine::Outcome DiscoveryEngine::walkColumn(
    L3Device& device, const char* column, const std::function<Outcome(const SnmpVarBind&)>& row) {
  // One walk routine for every table: GETBULK on the network (GetNext where the agent refuses
  // it), GetNext through a transport of the caller's own. It stops where a GetNext loop must:
  // outside the column, at an identifier that does not grow, at the end of the agent's view.
  Outcome outcome = Outcome::Done;
  const auto take = [&](const SnmpVarBind& rowId) {
    if (cancel_) {
      outcome = Outcome::Cancelled;
      return false;
    }
    outcome = row(rowId);
    return outcome == Outcome::Done;
  };
  const SnmpVarBind base(column);
  SnmpWalkResult walked;
  if (cancel_) return Outcome::Cancelled;
  if (transport_.getNext) {
    SnmpWalkVia via;
    via.getNext = [&](const SnmpVarBind& from, SnmpReplyPdu& reply) {
      SnmpReplyBind b;
      b.varBind = from;
      if (!request(true, device, b.varBind)) return false;
      b.tag = b.varBind.valueType;
      reply.tag = kSnmpPduResponse;
      reply.binds.push_back(std::move(b));
      return true;
    };
    walked = snmpWalk(device.community.c_str(), 0, 0, base, transport_.timeoutMs, kMaxWalkRows,
                      take, &via);
  } else {
    walked = snmpWalk(device.community.c_str(), wireOf(device.mgmtIPv4), device.snmpPort, base,
                      transport_.timeoutMs, kMaxWalkRows, take);
    snmpRequests_ += walked.requests;
  }
  if (walked.end == SnmpWalkEnd::Stopped) return outcome;
  if (walked.end == SnmpWalkEnd::Failed) return Outcome::Failed;
  return Outcome::Done;
}

DiscoveryEngine::Outcome DiscoveryEngine::scanDevice(L3Device& device) {
  setStatus(addressText("Scanning device %i.%i.%i.%i.", device.mgmtIPv4));
  const DiscoveryPreferences prefs = discoveryPreferences();

  // 2. The first community that answers sysName is the device's.
  bool answered = false;
  for (const std::string& community : communities_) {
    if (cancel_) return Outcome::Cancelled;
    device.community = community;
    SnmpVarBind name(kSysName);
    if (request(false, device, name)) {
      answered = true;
      break;
    }
  }
  if (!answered) {
    device.community.clear();  // none answered: the last one tried is not the device's
    device.snmpState = -1;
    return Outcome::Failed;
  }
  device.snmpState = 1;

  // 3. The name.
  {
    SnmpVarBind name(kSysName);
    if (cancel_) return Outcome::Cancelled;
    if (!request(false, device, name) || name.valueType != kSnmpOctetString) return Outcome::Failed;
    std::string text = textOf(name);
    if (!text.empty()) device.name = text;
  }

  // 4. Interfaces: those up, or all of them when inactive ones are kept.
  std::set<std::string> namesThisScan;
  Outcome o = walkColumn(device, kIfIndex, [&](const SnmpVarBind& rowId) {
    int32_t ifIndex = oidArc(rowId, 10);
    if (ifIndex < 0) return Outcome::Done;
    SnmpVarBind descr = cell(kIfDescr, {static_cast<uint32_t>(ifIndex)});
    SnmpVarBind oper = cell(kIfOperStatus, {static_cast<uint32_t>(ifIndex)});
    if (cancel_) return Outcome::Cancelled;
    if (!request(false, device, descr)) return Outcome::Failed;
    if (cancel_) return Outcome::Cancelled;
    if (!request(false, device, oper)) return Outcome::Failed;
    int32_t status = 0;
    bool up = varBindInteger(oper, status) && status == 1;
    if (!up && prefs.discardInactiveInterfaces) return Outcome::Done;
    std::string name = descr.valueType == kSnmpOctetString ? textOf(descr) : std::string();
    if (name.empty()) name = "if" + std::to_string(ifIndex);
    // Two rows with the same description stay two interfaces (each keeps its own addresses).
    if (!namesThisScan.insert(name).second) {
      name += "#" + std::to_string(ifIndex);
      namesThisScan.insert(name);
    }
    if (addInterface(device, name, ifIndex) < 0) throw std::bad_alloc();
    return Outcome::Done;
  });
  if (o != Outcome::Done) return o;
  // The interfaces by ifIndex, for the address and ARP rows that follow.
  std::unordered_map<int32_t, L3Interface*> byIfIndex;
  for (L3Interface* iface : device.interfaces) byIfIndex.emplace(iface->ifIndex, iface);
  const auto interfaceOf = [&byIfIndex](int32_t ifIndex) -> L3Interface* {
    auto it = byIfIndex.find(ifIndex);
    return it == byIfIndex.end() ? nullptr : it->second;
  };

  // 5. IPv4 addresses with the prefix length of their masks.
  o = walkColumn(device, kIpAdEntAddr, [&](const SnmpVarBind& rowId) {
    IPv4Bytes address;
    if (!indexBytes(rowId, 10, address)) return Outcome::Done;
    SnmpVarBind mask = cell(kIpAdEntNetMask, address);
    SnmpVarBind index = cell(kIpAdEntIfIndex, address);
    if (cancel_) return Outcome::Cancelled;
    if (!request(false, device, mask)) return Outcome::Failed;
    if (cancel_) return Outcome::Cancelled;
    if (!request(false, device, index)) return Outcome::Failed;
    uint8_t maskBytes[4];
    int32_t ifIndex = 0;
    if (!varBindIpAddress(mask, maskBytes) || !varBindInteger(index, ifIndex)) return Outcome::Done;
    const DiscoveryPreferences now = discoveryPreferences();
    if (!addressAllowed(now, address)) return Outcome::Done;
    L3Interface* iface = interfaceOf(ifIndex);
    if (!iface) return Outcome::Done;
    int prefix = maskLength(IPv4Bytes{maskBytes[0], maskBytes[1], maskBytes[2], maskBytes[3]});
    addIPv4(*iface, address, prefix);
    return Outcome::Done;
  });
  if (o != Outcome::Done) return o;

  // 6. IPv6 addresses: the row is the ifIndex and the 16 address bytes, the value the length.
  o = walkColumn(device, kIpv6AddrPfxLength, [&](const SnmpVarBind& rowId) {
    int32_t ifIndex = oidArc(rowId, 11);
    IPv6Bytes address;
    int32_t prefix = -1;
    if (ifIndex < 0 || !indexBytes(rowId, 12, address)) return Outcome::Done;
    if (!varBindInteger(rowId, prefix) || prefix < 0 || prefix > 128) return Outcome::Done;
    const DiscoveryPreferences now = discoveryPreferences();
    if (inPrefixList(now.invalid6, ipv6FromBytes(address), 128)) return Outcome::Done;
    if (L3Interface* iface = interfaceOf(ifIndex)) addIPv6(*iface, address, prefix);
    return Outcome::Done;
  });
  if (o != Outcome::Done) return o;

  // 7. The dynamic rows of the ARP table.
  std::vector<ArpEntry> arp;
  o = walkColumn(device, kIpNetToMediaType, [&](const SnmpVarBind& rowId) {
    int32_t type = 0;
    int32_t ifIndex = oidArc(rowId, 10);
    IPv4Bytes address;
    if (!varBindInteger(rowId, type) || type != 3) return Outcome::Done;
    if (ifIndex < 0 || !indexBytes(rowId, 11, address)) return Outcome::Done;
    SnmpVarBind phys = cell(kIpNetToMediaPhysAddress, static_cast<uint32_t>(ifIndex), address);
    if (cancel_) return Outcome::Cancelled;
    if (!request(false, device, phys)) return Outcome::Failed;
    if (phys.valueType != kSnmpOctetString || phys.valueLength >= 7) return Outcome::Done;
    ArpEntry entry;
    entry.ifIndex = ifIndex;
    entry.ipv4 = address;
    std::copy_n(phys.valueBytes.get(), phys.valueLength, entry.mac.begin());
    entry.type = type;
    arp.push_back(entry);
    return Outcome::Done;
  });
  if (o != Outcome::Done) return o;
  device.arpEntries = std::move(arp);

  // 8. Networks; 9. done.
  if (!groupDeviceInterfaces(device)) throw std::bad_alloc();
  device.scanned = 1;
  return Outcome::Done;
}

DiscoveryEngine::Outcome DiscoveryEngine::makePingOnly(L3Device& device,
                                                       const DiscoveryTarget& target) {
  const auto error = [&] {
    return fail(addressText("Error scanning device %i.%i.%i.%i (ping interface).",
                            bytesOf(target.address)));
  };
  try {
    while (!device.interfaces.empty()) freeInterface(device.interfaces.back());
    int i = addInterface(device, "ping", -1);
    if (i < 0) return error();
    addIPv4(*device.interfaces[i], bytesOf(target.address), std::min<int>(target.prefix, 32));
  } catch (const std::bad_alloc&) {
    return error();
  }
  if (!groupDeviceInterfaces(device)) return error();
  return Outcome::Done;
}

}  // namespace topo
