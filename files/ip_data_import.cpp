// The IP-data import: devices, their interfaces and addresses, and their routing settings read
// into a discovery engine; then every interface joins the first network that holds one of its
// masked prefixes, or a new one.
#include "files/ip_data_import.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "files/xml.h"
#include "model/address.h"
#include "model/l3.h"

namespace topo {

namespace {

// Reads a parsed XML document into a discovery engine in two steps: device entries are created or
// merged with their routing settings, interfaces and addresses, then interfaces are grouped into
// networks through an index of prefixes. The entry points differ in where the XML comes from and
// end in the same function, which builds one Reader and runs both steps in that order. Many of the
// Reader's methods write the error text before the step that can fail, so a plain `return false`
// leaves it in place; after success the text means nothing.
constexpr size_t kMessageMax = 255;  // the discovery's status text
constexpr size_t kNameMax = 255;     // names in the routing messages

// Owns none of what it is given: the engine, the filter and the message must outlast it. device_
// and interface_ hold the names of the entry being read, for the messages of the steps below it.
class Reader {
 public:
  Reader(DiscoveryEngine& engine, const std::string* filter, std::string& message)
      : engine_(engine), filter_(filter), message_(message) {}

  bool readDevices(const XmlNode& ipinfo);
  bool groupInterfaces();
  void say(const char* format, ...);

 private:
  bool readDevice(const XmlNode& entry, int index);
  bool readRouting(const XmlNode& entry, L3Device& device);
  bool readRouterOspf(const XmlNode* node, OspfRouter& ospf, const char* info, const char* rid, const char* vlink);
  bool readBgp(const XmlNode& node, L3Device& device);
  bool readPeer(const XmlNode& node, bool ipv6, int k, BgpSettings& bgp);
  bool readInterface(const XmlNode& entry, int index, L3Device& device);
  bool readInterfaceOspf(const XmlNode* node, OspfInterface& ospf, const char* message);
  bool readAddress(const XmlNode& node, L3Interface& iface);

  DiscoveryEngine& engine_;
  const std::string* filter_;
  std::string& message_;
  std::string device_;     // the device's name, cut for the messages
  std::string interface_;  // the interface's name, cut for the messages
};

// Each call replaces the text before it, so the closest step has to speak last. vsnprintf ends the
// text with a zero even when it cuts it, which the strlen relies on.
void Reader::say(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  message_.assign(text, std::min(std::strlen(text), kMessageMax));
}

// The attribute's value plays no part: passive="0" counts as passive just as passive="" does.
bool present(const XmlNode& node, const char* name) { return getAttribute(&node, name) != nullptr; }

// Only the characters 0 to 9; an empty value reads as 0. A value beyond `maximum` is invalid.
bool digits(const char* text, int64_t maximum, int64_t& value) {
  if (!text) return false;
  int64_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    // Testing after each digit keeps the running value small enough for 64 bits with the 32-bit
    // limits used here. With a maximum of 255, "256" goes 2, 25, 256 and is refused at the third
    // digit. `value` is written only on success.
    if (v > maximum) return false;
  }
  value = v;
  return true;
}

// The same with one leading "-" allowed.
bool signedDigits(const char* text, int64_t& value) {
  if (!text) return false;
  const bool negative = *text == '-';
  // The limit applies to the digits without the sign, so -2147483647 is the lowest value that
  // reads; "--5" fails on its second sign.
  if (!digits(text + (negative ? 1 : 0), std::numeric_limits<int32_t>::max(), value)) return false;
  if (negative) value = -value;
  return true;
}

// A missing attribute is simply false. A prefix length from the parser is dropped, since interface
// addresses take theirs from `mask`.
bool ipv4Text(const char* text, IPv4Bytes& address) {
  int prefix = 0;
  return text && parseIPv4(text, address, prefix);
}

bool ipv6Text(const char* text, IPv6Bytes& address) {
  IPv6Groups groups{};
  int prefix = 0;
  if (!text || !parseIPv6(text, groups, prefix)) return false;
  address = ipv6ToBytes(groups);
  return true;
}

bool Reader::readDevices(const XmlNode& ipinfo) {
  const int count = countChildren(&ipinfo, "device");
  for (int i = 0; i < count; ++i) {
    const XmlNode* entry = findChild(&ipinfo, "device", i);
    if (!entry) {
      say("Error creating entry: %i", i);
      return false;
    }
    if (!readDevice(*entry, i)) return false;
  }
  return true;
}

// An entry without a name fails the import even under a filter, because the name decides the
// filter, the merge and the messages. An entry the filter rejects counts as success, or the first
// other device would end the import.
bool Reader::readDevice(const XmlNode& entry, int index) {
  const char* mgmt = getAttribute(&entry, "mgmtip");
  const char* community = getAttribute(&entry, "snmpcommunity");
  const char* name = getAttribute(&entry, "name");
  const char* loopback = getAttribute(&entry, "loopbackip");
  if (!name) {
    say("Error creating entry: %i", index);
    return false;
  }
  if (filter_ && *filter_ != name) return true;
  device_.assign(name, std::min(std::strlen(name), kNameMax));

  // A device already in the engine is filled further instead of doubled. The raw pointer stays
  // good after the push_back, since moving a unique_ptr moves the ownership and not the device.
  L3Device* device = engine_.findDeviceByName(name);
  if (!device) {
    try {
      auto made = std::make_unique<L3Device>();
      made->name = name;
      device = made.get();
      engine_.devices.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
      say("Error creating entry (devmem): %s", device_.c_str());
      return false;
    }
  }
  // A missing or unreadable management or loopback address is no error and leaves the device's
  // earlier value. One buffer serves both, as it is copied only after a successful parse.
  IPv4Bytes address{};
  if (ipv4Text(mgmt, address)) {
    device->mgmtIPv4 = address;
    device->mgmtIsIPv4 = 1;
  }
  if (ipv4Text(loopback, address)) device->loopbackIPv4 = address;
  if (community) device->community = community;

  if (!readRouting(entry, *device)) return false;
  const int count = countChildren(&entry, "interface");
  for (int j = 0; j < count; ++j) {
    const XmlNode* iface = findChild(&entry, "interface", j);
    if (!iface || !readInterface(*iface, j, *device)) {
      if (!iface) say("Error interface %i of dev %s", j, device_.c_str());
      return false;
    }
  }
  return true;
}

// Serves OSPF and OSPFv3, which differ in the settings filled and the message formats; each format
// takes the device name as its one %s. A missing node is success, while a node without a readable
// router id is refused.
bool Reader::readRouterOspf(const XmlNode* node, OspfRouter& ospf, const char* info, const char* rid,
                            const char* vlink) {
  if (!node) return true;
  say(info, device_.c_str());
  IPv4Bytes routerId{};
  if (!ipv4Text(getAttribute(node, "rid"), routerId)) {
    say(rid, device_.c_str());
    return false;
  }
  ospf.enabled = 1;
  ospf.routerId = routerId;
  ospf.asbr = present(*node, "asbr") ? 1 : 0;
  // Cleared first, so that a merged device does not keep an earlier entry's virtual link when this
  // one has no `vlink`.
  ospf.hasVirtualLink = 0;
  if (const char* link = getAttribute(node, "vlink")) {
    IPv4Bytes destination{};
    if (!ipv4Text(link, destination)) {
      say(vlink, device_.c_str());
      return false;
    }
    ospf.hasVirtualLink = 1;
    ospf.virtualLinkDestination = destination;
  }
  return true;
}

// `k` counts within one address family and serves only the messages. The peer is built locally and
// added as the last step, so a refused one never reaches the list.
bool Reader::readPeer(const XmlNode& node, bool ipv6, int k, BgpSettings& bgp) {
  BgpPeer peer;
  const char* local = getAttribute(&node, "localip");
  const char* remote = getAttribute(&node, "peer");
  if (ipv6) {
    peer.isIPv4 = 0;
    peer.isIPv6 = 1;
    peer.inetUnicast = 0;
    peer.inet6Unicast = 1;
    if (!ipv6Text(local, peer.localIPv6) || !ipv6Text(remote, peer.peerIPv6)) {
      say("Error Reading BGP Peer6 %i on %s (address).", k, device_.c_str());
      return false;
    }
  } else if (!ipv4Text(local, peer.localIPv4) || !ipv4Text(remote, peer.peerIPv4)) {
    say("Error Reading BGP Peer %i on %s (address).", k, device_.c_str());
    return false;
  }
  IPv4Bytes cluster{};
  if (ipv4Text(getAttribute(&node, "cluster"), cluster)) {
    peer.isRouteReflector = 1;
    peer.clusterId = cluster;
  }
  // The flags add families; none clears the default one.
  if (present(node, "inetunicast")) peer.inetUnicast = 1;
  if (present(node, "inet6unicast")) peer.inet6Unicast = 1;
  if (present(node, "inetvpnunicast")) peer.inetVpnUnicast = 1;
  if (present(node, "l2vpn")) peer.l2vpn = 1;
  try {
    bgp.peers.push_back(peer);
  } catch (const std::bad_alloc&) {
    say(ipv6 ? "Error Reading BGP Peer6 %i on %s (mem)." : "Error Reading BGP Peer %i on %s (mem).", k,
        device_.c_str());
    return false;
  }
  return true;
}

bool Reader::readBgp(const XmlNode& node, L3Device& device) {
  say("Error Reading BGP Info on %s.", device_.c_str());
  int64_t asn = 0;
  const char* text = getAttribute(&node, "asn");
  if (!text || !digits(text, std::numeric_limits<uint32_t>::max(), asn)) return false;
  BgpSettings& bgp = device.routing.bgp;
  bgp.enabled = 1;
  // The bit pattern is kept in a signed field: 4200000000 is stored as -94967296, and a cast back
  // to uint32_t restores it.
  bgp.asNumber = static_cast<int32_t>(static_cast<uint32_t>(asn));  // two 16-bit halves
  bgp.peers.clear();
  // IPv4 peers are read in the first pass and IPv6 peers in the second, so the IPv4 ones come
  // first however the document mixes them.
  for (int pass = 0; pass < 2; ++pass) {
    const bool ipv6 = pass == 1;
    const char* name = ipv6 ? "peerv6" : "peerv4";
    const int count = countChildren(&node, name);
    for (int k = 0; k < count; ++k) {
      const XmlNode* peer = findChild(&node, name, k);
      if (!peer) {
        say(ipv6 ? "Error Reading BGP Peer6 %i on %s." : "Error Reading BGP Peer %i on %s.", k, device_.c_str());
        return false;
      }
      if (!readPeer(*peer, ipv6, k, bgp)) return false;
    }
  }
  return true;
}

bool Reader::readRouting(const XmlNode& entry, L3Device& device) {
  say("Error Reading Routing Protocol Info on %s.", device_.c_str());
  const XmlNode* protocols = findChild(&entry, "routingprotocols", 0);
  // Without this element the device keeps the routing settings it had. With it, even empty, the
  // protocols are switched off first and only those named are switched on again, so a merge leaves
  // no protocol of an earlier entry enabled.
  if (!protocols) return true;
  RoutingSettings& r = device.routing;
  r.ospf.enabled = 0;
  r.ospfv3.enabled = 0;
  r.isis.enabled = 0;
  r.bgp.enabled = 0;
  r.bgp.peers.clear();
  r.enabled = 1;
  if (!readRouterOspf(findChild(protocols, "ospf", 0), r.ospf, "Error Reading OSPF Info on %s.",
                      "Error Reading OSPF RID on %s.", "Error Reading OSPF VLINK on %s.") ||
      !readRouterOspf(findChild(protocols, "ospfv3", 0), r.ospfv3, "Error Reading OSPFv3 Info on %s.",
                      "Error Reading OSPFv3 RID on %s.", "Error Reading OSPFv3 VLINK on %s."))
    return false;
  if (const XmlNode* isis = findChild(protocols, "isis", 0)) {
    say("Error Reading ISIS Info on %s.", device_.c_str());
    IsisArea area{};
    IsisSystemId system{};
    int length = 0;
    const char* areaText = getAttribute(isis, "area");
    const char* systemText = getAttribute(isis, "system");
    if (!areaText || !systemText || !parseIsisArea(areaText, area, length) || !parseIsisSystemId(systemText, system)) {
      say("Error Reading ISIS Area/System on %s.", device_.c_str());
      return false;
    }
    r.isis.enabled = 1;
    r.isis.area = area;
    r.isis.areaLength = length;
    r.isis.systemId = system;
    r.isis.asbr = present(*isis, "asbr") ? 1 : 0;
  }
  if (const XmlNode* bgp = findChild(protocols, "bgp", 0))
    if (!readBgp(*bgp, device)) return false;
  return true;
}

// `message` takes the interface name, then the device name, and is set before the checks on area
// and cost, which are both required. Without the node the interface keeps its settings.
bool Reader::readInterfaceOspf(const XmlNode* node, OspfInterface& ospf, const char* message) {
  if (!node) return true;
  say(message, interface_.c_str(), device_.c_str());
  IPv4Bytes area{};
  int64_t cost = 0, priority = 0;
  if (!ipv4Text(getAttribute(node, "area"), area) ||
      !digits(getAttribute(node, "cost"), std::numeric_limits<int32_t>::max(), cost))
    return false;
  ospf.enabled = 1;
  ospf.area = area;
  ospf.cost = static_cast<int32_t>(cost);
  ospf.priority = 128;
  ospf.pointToPoint = ospf.passive = ospf.stub = ospf.totalStub = ospf.nssa = 0;
  // Unlike the cost, a priority that is missing, unreadable or above 255 is passed over, and the
  // 128 set above stays.
  if (digits(getAttribute(node, "priority"), 255, priority)) ospf.priority = static_cast<int32_t>(priority);
  if (present(*node, "p2p")) ospf.pointToPoint = 1;
  if (present(*node, "passive")) ospf.passive = 1;
  // Each area type present sets its own flag and clears the other two: the last one decides.
  if (present(*node, "stub")) ospf.stub = 1, ospf.totalStub = 0, ospf.nssa = 0;
  if (present(*node, "totalstub")) ospf.stub = 0, ospf.totalStub = 1, ospf.nssa = 0;
  if (present(*node, "nssa")) ospf.stub = 0, ospf.totalStub = 0, ospf.nssa = 1;
  return true;
}

bool Reader::readAddress(const XmlNode& node, L3Interface& iface) {
  const char* ip = getAttribute(&node, "ip");
  const char* ipv6 = getAttribute(&node, "ipv6");
  const char* mask = getAttribute(&node, "mask");
  int64_t prefix = -1;
  const bool maskValid = mask && signedDigits(mask, prefix);
  IPv4Bytes a4{};
  IPv6Bytes a6{};
  if (ip && maskValid && ipv4Text(ip, a4) && prefix >= 0 && prefix <= 32)
    return addIPv4(iface, a4, static_cast<int>(prefix));
  if (ipv6 && maskValid && ipv6Text(ipv6, a6) && prefix >= 0 && prefix <= 128)
    return addIPv6(iface, a6, static_cast<int>(prefix));
  return false;
}

// The interface is looked up by name before one is added, so a repeated entry goes on filling the
// first. interface_ must be set before the steps that report with it.
bool Reader::readInterface(const XmlNode& entry, int index, L3Device& device) {
  const char* name = getAttribute(&entry, "name");
  if (!name) {
    say("Error interface %i of dev %s", index, device_.c_str());
    return false;
  }
  interface_.assign(name, std::min(std::strlen(name), kNameMax));
  int k = findInterface(device, name);
  if (k < 0) k = addInterface(device, name, -1);
  if (k < 0) {
    say("Error creating interface %s of dev %s", interface_.c_str(), device_.c_str());
    return false;
  }
  L3Interface& iface = *device.interfaces[static_cast<size_t>(k)];

  say("Error RP of interface %s of dev %s", interface_.c_str(), device_.c_str());
  if (!readInterfaceOspf(findChild(&entry, "ospf", 0), iface.ospf, "Error OSPF of if %s dev %s.") ||
      !readInterfaceOspf(findChild(&entry, "ospfv3", 0), iface.ospfv3, "Error OSPFv3 of if %s dev %s."))
    return false;
  // IS-IS is enabled only when level1 or level2 is named, yet the cost is required either way.
  // Naming a level also resets the priority to 128 and clears both flags, so a merged interface
  // starts afresh.
  if (const XmlNode* isis = findChild(&entry, "isis", 0)) {
    say("Error ISIS of if %s dev %s.", interface_.c_str(), device_.c_str());
    int64_t cost = 0, priority = 0;
    if (!digits(getAttribute(isis, "cost"), std::numeric_limits<int32_t>::max(), cost)) return false;
    const bool level1 = present(*isis, "level1"), level2 = present(*isis, "level2");
    if (level1 || level2) {
      iface.isis.enabled = 1;
      iface.isis.level1 = level1 ? 1 : 0;
      iface.isis.level2 = level2 ? 1 : 0;
      iface.isis.cost = static_cast<int32_t>(cost);
      iface.isis.priority = 128;
      iface.isis.pointToPoint = iface.isis.passive = 0;
    } else {
      iface.isis.enabled = 0;
    }
    if (digits(getAttribute(isis, "priority"), 255, priority)) iface.isis.priority = static_cast<int32_t>(priority);
    if (present(*isis, "p2p")) iface.isis.pointToPoint = 1;
    if (present(*isis, "passive")) iface.isis.passive = 1;
  }

  const int count = countChildren(&entry, "address");
  for (int i = 0; i < count; ++i) {
    const XmlNode* address = findChild(&entry, "address", i);
    if (!address) {
      say("Error creating address on %s of dev %s", interface_.c_str(), device_.c_str());
      return false;
    }
    if (!readAddress(*address, iface)) {
      say("Error creating address in %s of dev %s", interface_.c_str(), device_.c_str());
      return false;
    }
  }
  return true;
}

// Keys of masked prefixes: the address bytes and the prefix length.
uint64_t key4(const IPv4Bytes& a, uint8_t prefix) {
  return (uint64_t{a[0]} << 24 | uint64_t{a[1]} << 16 | uint64_t{a[2]} << 8 | a[3]) | uint64_t{prefix} << 32;
}
std::string key6(const IPv6Bytes& a, uint8_t prefix) {
  // Built with an explicit size, because an address may hold zero bytes and a C string would end
  // at the first.
  std::string k(reinterpret_cast<const char*>(a.data()), a.size());
  k.push_back(static_cast<char>(prefix));
  return k;
}

// Where each prefix first appears in the network list. Prefix lists only grow, so the lowest
// index holding a prefix is the first network in list order with it.
struct PrefixIndex {
  std::unordered_map<uint64_t, size_t> v4;
  std::unordered_map<std::string, size_t> v6;
  // emplace leaves an existing entry alone and reports that in `second`; the entry is then lowered
  // if `i` is smaller. The order of calls therefore does not matter, and noting a network twice is
  // harmless.
  void note(const L3Network& n, size_t i) {
    for (const NetworkPrefix4& p : n.ipv4Prefixes) {
      auto r = v4.emplace(key4(p.address, p.prefix), i);
      if (!r.second && i < r.first->second) r.first->second = i;
    }
    for (const NetworkPrefix6& p : n.ipv6Prefixes) {
      auto r = v6.emplace(key6(p.address, p.prefix), i);
      if (!r.second && i < r.first->second) r.first->second = i;
    }
  }
};

bool Reader::groupInterfaces() {
  const DiscoveryPreferences prefs = discoveryPreferences();
  try {
    PrefixIndex index;
    for (size_t i = 0; i < engine_.networks.size(); ++i) index.note(*engine_.networks[i], i);
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    for (const auto& device : engine_.devices) {
      if (!device) continue;
      for (L3Interface* iface : device->interfaces) {
        // The lowest index among the hits wins: an interface with prefixes found in networks 5 and
        // 2 joins network 2, and the two networks are not merged. kNone is the largest size_t, so
        // std::min needs no special case for the first hit.
        size_t chosen = kNone;
        for (const InterfaceIPv4& a : iface->ipv4) {
          const IPv4Bytes masked = ipv4NetworkOf(a.address, a.prefix);
          // Link-local prefixes repeat on unrelated links, so they must not count as shared. An
          // interface with nothing else, or with no address, keeps kNone and gets a new network.
          if (inPrefixList(prefs.linkLocal4, masked, a.prefix)) continue;
          auto hit = index.v4.find(key4(masked, a.prefix));
          if (hit != index.v4.end()) chosen = std::min(chosen, hit->second);
        }
        for (const InterfaceIPv6& a : iface->ipv6) {
          const IPv6Bytes masked = ipv6NetworkOf(a.address, a.prefix);
          if (inPrefixList(prefs.linkLocal6, ipv6FromBytes(masked), a.prefix)) continue;
          auto hit = index.v6.find(key6(masked, a.prefix));
          if (hit != index.v6.end()) chosen = std::min(chosen, hit->second);
        }
        if (chosen == kNone) {
          auto network = std::make_unique<L3Network>();
          network->depth = 255;
          engine_.networks.push_back(std::move(network));
          chosen = engine_.networks.size() - 1;
        }
        L3Network& network = *engine_.networks[chosen];
        attachInterface(*iface, &network);
        // Must follow attachInterface, so that prefixes the network gained with this interface are
        // found by the interfaces after it.
        index.note(network, chosen);
      }
    }
  } catch (const std::bad_alloc&) {
    say("Error creating entry (netmem).");
    return false;
  }
  return true;
}

}  // namespace

bool importIpDocument(const XmlNode& root, DiscoveryEngine& engine, const std::string* filter,
                      std::string& message) {
  Reader reader(engine, filter, message);
  // Stands as the error when there is no `ipinfo` element. Grouping runs only after the devices
  // were read without a failure.
  reader.say("Error creating logical diagram.");
  const XmlNode* ipinfo = findChild(&root, "ipinfo", 0);
  if (!ipinfo) return false;
  return reader.readDevices(*ipinfo) && reader.groupInterfaces();
}

bool importIpDataBytes(const char* data, size_t size, DiscoveryEngine& engine, const std::string* filter,
                       std::string& message) {
  message = "Error processing file";
  XmlNode root;
  if (!parseXmlBytes(data, size, root, "root")) {
    message = "Error in file. Line: " + std::to_string(root.lines);
    return false;
  }
  return importIpDocument(root, engine, filter, message);
}

bool importIpData(const std::string& path, DiscoveryEngine& engine, const std::string* filter,
                  std::string& message) {
  message = "Error opening file.";
  // Opened and closed again only to tell a file that cannot be opened from a malformed one;
  // parseXml opens it itself and returns false for both.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  message = "Error processing file";
  XmlNode root;
  if (!parseXml(path, root, "root")) {
    message = "Error in file. Line: " + std::to_string(root.lines);
    return false;
  }
  return importIpDocument(root, engine, filter, message);
}

}  // namespace topo
