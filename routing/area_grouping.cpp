/*
 * Works out from the diagram what is to be drawn for one protocol and returns it as plain points,
 * values and colours in a RoutingAreaSet. For OSPF, OSPFv3 and IS-IS it spreads areas over the
 * network: an interface that is not yet taken opens an area, and AreaBuilder follows the connected
 * networks as far as AreaRules lets it. The taken sets carry over from one area to the next, so
 * within a protocol level an interface joins at most one area. BGP needs no spreading; its devices
 * are grouped by AS number and their peers looked up by address.
 */
#include "routing/area_grouping.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "model/diagram.h"
#include "model/nodes_geometry.h"

namespace topo {

using irr::core::vector3df;

namespace {

constexpr uint8_t kAreaPalette[8][3] = {{0, 0, 255},   {128, 128, 255}, {192, 128, 255}, {64, 128, 255},
                                        {192, 64, 255}, {0, 224, 255},   {224, 0, 255},   {64, 0, 192}};
constexpr uint8_t kBgpPalette[8][3] = {{0, 0, 255},    {0, 255, 0},    {255, 0, 0},     {192, 192, 0},
                                       {64, 64, 192},  {192, 64, 192}, {224, 128, 128}, {64, 128, 64}};

const L3Device* deviceOf(const Element& e) {
  return e.l3Kind == L3KindDevice ? e.l3Device.get() : nullptr;
}

// Every used element's device, in slot order.
std::vector<const L3Device*> devicesOf(const Diagram& d) {
  // Slot order decides which device opens an area and so the colour it gets; an unchanged diagram
  // keeps its colours from one computation to the next.
  std::vector<const L3Device*> devices;
  for (int32_t slot = 0; slot < d.elementSlotCount(); ++slot)
    if (const Element* e = usedElement(d, slot))
      if (const L3Device* device = deviceOf(*e)) devices.push_back(device);
  return devices;
}

vector3df raised(vector3df p, float dy) {
  p.Y += dy;
  return p;
}

// What the computation of one area protocol needs to know about an interface.
struct AreaRules {
  int protocol = ProtocolOspf;
  int level = 1;  // IS-IS
  bool takesPart(const L3Device& device) const {
    // The element is needed later for positions and connector ends, so a device without one is
    // left out here.
    if (!device.routing.enabled || !device.element) return false;
    switch (protocol) {
      case ProtocolOspf: return device.routing.ospf.enabled != 0;
      case ProtocolOspfv3: return device.routing.ospfv3.enabled != 0;
      default: return device.routing.isis.enabled != 0;
    }
  }
  const OspfInterface& ospf(const L3Interface& i) const { return protocol == ProtocolOspf ? i.ospf : i.ospfv3; }
  bool enabled(const L3Interface& i) const {
    if (protocol == ProtocolIsis) return i.isis.enabled && (level == 1 ? i.isis.level1 : i.isis.level2);
    return ospf(i).enabled != 0;
  }
  bool passive(const L3Interface& i) const {
    return protocol == ProtocolIsis ? i.isis.passive != 0 : ospf(i).passive != 0;
  }
  bool pointToPoint(const L3Interface& i) const {
    return protocol == ProtocolIsis ? i.isis.pointToPoint != 0 : ospf(i).pointToPoint != 0;
  }
  uint32_t metric(const L3Interface& i) const {
    return static_cast<uint32_t>(protocol == ProtocolIsis ? i.isis.cost : ospf(i).cost);
  }
  // Whether interface `i` of a device belongs to the area that `opener` opened.
  bool sameArea(const L3Interface& i, const L3Interface& opener) const {
    if (protocol != ProtocolIsis) return ospf(i).area == ospf(opener).area;
    // At level 2 the area address does not count: connected interfaces form one area across
    // addresses.
    if (level == 2) return true;
    const IsisRouter& a = i.device->routing.isis;
    const IsisRouter& b = opener.device->routing.isis;
    if (a.areaLength != b.areaLength) return false;
    // The stored length is limited to the array before it bounds the comparison; a length of 3
    // compares the first three bytes, a negative one none.
    const int32_t n = a.areaLength < 0 ? 0 : (a.areaLength > kIsisAreaMaxBytes ? kIsisAreaMaxBytes : a.areaLength);
    return std::equal(a.area.begin(), a.area.begin() + n, b.area.begin());
  }
};

// Grows one area breadth first; a new builder is made for each area. It works on sets owned by the
// caller: taken_ stops an interface from joining twice, labelled_ stops a second metric label, and
// IS-IS shares the latter between its levels. The segments are gathered in area_ and reach the
// result only when grow has finished.
class AreaBuilder {
 public:
  AreaBuilder(const AreaRules& rules, RoutingAreaSet& out, std::set<const L3Interface*>& taken,
              std::set<const L3Interface*>& labelled)
      : rules_(rules), out_(out), taken_(taken), labelled_(labelled) {}

  // Opens an area with `opener` and spreads it; false when a member's connector lost an end.
  bool grow(const L3Interface& opener, RoutingArea area) {
    area_ = std::move(area);
    std::vector<const L3Interface*> queue;
    if (!addDevice(*opener.device, opener, queue)) return false;
    // The queue grows inside the loop, hence the index: push_back may move the vector's storage,
    // and iterators would not survive it.
    for (size_t next = 0; next < queue.size(); ++next) {
      const L3Interface& member = *queue[next];
      // A passive interface is drawn as part of the area but leads no further.
      if (rules_.passive(member) || !member.network) continue;
      for (const L3Interface* other : member.network->interfaces) {
        if (!other || other == &member || taken_.count(other) || !other->device) continue;
        if (!rules_.takesPart(*other->device) || !rules_.enabled(*other)) continue;
        if (rules_.passive(*other) || rules_.pointToPoint(*other) != rules_.pointToPoint(member)) continue;
        if (!rules_.sameArea(*other, opener)) continue;
        // Brings in the neighbour with its other matching interfaces too. That is how the area
        // gets from R1 through R2 to R3: R2's interface towards R3 joins the queue together with
        // the one towards R1.
        if (!addDevice(*other->device, opener, queue)) return false;
      }
    }
    out_.areas.push_back(std::move(area_));
    return true;
  }

 private:
  // Adds every interface of the device that belongs to the area.
  bool addDevice(const L3Device& device, const L3Interface& opener, std::vector<const L3Interface*>& queue) {
    for (const L3Interface* i : device.interfaces) {
      if (!i || taken_.count(i) || !rules_.enabled(*i) || !i->connector) continue;
      if (!rules_.sameArea(*i, opener)) continue;
      if (!addMember(*i)) return false;
      taken_.insert(i);
      queue.push_back(i);
    }
    return true;
  }

  bool addMember(const L3Interface& i) {
    const Connector& c = *i.connector;
    if (!c.end1 || !c.end2) return false;
    const std::vector<vector3df> chain = connectorChain(c);
    const uint32_t metric = rules_.metric(i);
    // A chain of n points makes n - 1 segments; one bend gives two, both with the interface's
    // metric.
    for (size_t k = 0; k + 1 < chain.size(); ++k) area_.members.push_back({chain[k], chain[k + 1], metric});
    // The label sits on the piece that touches the device: from its end to the nearest point.
    if (chain.size() >= 2 && labelled_.insert(&i).second) {
      // False only when the device is at end2 and not at end1; the label then goes on the chain's
      // last piece instead of its first.
      const bool deviceFirst = c.end1 == i.device->element || c.end2 != i.device->element;
      const vector3df& a = deviceFirst ? chain[0] : chain[chain.size() - 1];
      const vector3df& b = deviceFirst ? chain[1] : chain[chain.size() - 2];
      out_.metrics.push_back({nextRoutingObjectId(), metric, raised((a + b) * 0.5f, 0.3f)});
    }
    return true;
  }

  const AreaRules& rules_;
  RoutingAreaSet& out_;
  std::set<const L3Interface*>& taken_;
  std::set<const L3Interface*>& labelled_;
  RoutingArea area_;
};

// Drops what was gathered but keeps the protocol, by which drawRoutingAreas finds the nodes to
// clear.
bool fail(RoutingAreaSet& out) {
  const int protocol = out.protocol;
  out = RoutingAreaSet();
  out.protocol = protocol;
  return false;
}

// Equal keys keep their insertion order, so of several owners the first in slot order wins. The
// asking device is passed over, even when it holds the address itself.
template <typename Key, typename Map>
const L3Device* findOwner(const Map& owners, const Key& key, const L3Device* self) {
  auto range = owners.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second != self) return it->second;
  return nullptr;
}

bool isZero(const IPv4Bytes& a) { return a == IPv4Bytes{}; }

}  // namespace

// Counts 1 to 65535, then 0, and so on; identifiers repeat after 65536 calls. The counter is
// atomic and shared by areas, labels, marks and links.
uint32_t nextRoutingObjectId() {
  static std::atomic<uint32_t> counter{0};
  return (++counter) & 0xFFFFu;
}

void areaColour(int protocol, int counter, uint8_t rgb[3]) {
  // The second remainder brings negative counters into range: -1 gives 7. Entry 1, (128,128,255),
  // becomes (128,255,128) for OSPFv3 and (255,128,128) for IS-IS.
  const uint8_t* e = kAreaPalette[((counter % 8) + 8) % 8];
  switch (protocol) {
    case ProtocolOspfv3: rgb[0] = e[0]; rgb[1] = e[2]; rgb[2] = e[1]; return;
    case ProtocolIsis: rgb[0] = e[2]; rgb[1] = e[0]; rgb[2] = e[1]; return;
    default: rgb[0] = e[0]; rgb[1] = e[1]; rgb[2] = e[2]; return;
  }
}

void bgpColour(int counter, uint8_t rgb[3]) {
  const uint8_t* e = kBgpPalette[((counter % 8) + 8) % 8];
  rgb[0] = e[0];
  rgb[1] = e[1];
  rgb[2] = e[2];
}

vector3df elementTop(const Element& e) {
  // Takes the position as the element's foot: at height 1 with scale 2 and a box from -0.5 to 0.5
  // the top is at 3.
  return vector3df(e.position.X, e.position.Y + e.scale.Y * (e.boxMax.Y - e.boxMin.Y), e.position.Z);
}

std::string isisAreaLabel(const IsisArea& area, int32_t length) {
  if (length < 3 || length > kIsisAreaMaxBytes) return "unknown";
  std::string text;
  char hex[4];
  for (int32_t i = 0; i < length; ++i) {
    // A dot after the first byte and then after each two: 49 00 01 00 02 becomes 49.0001.0002.
    if (i == 1 || (i > 1 && (i - 1) % 2 == 0)) text += '.';
    snprintf(hex, sizeof hex, "%02X", area[static_cast<size_t>(i)]);
    text += hex;
  }
  return text;
}

std::string areaLabelText(const RoutingArea& area) {
  char text[64];
  if (area.protocol == ProtocolIsis) {
    if (area.level == 2) return "Level 2";
    return isisAreaLabel(area.isisArea, area.isisAreaLength);
  }
  const IPv4Bytes& a = area.areaId;
  const char* format = "%i.%i.%i.%i";
  // NSSA wins over the stub flags, and totalStub counts only together with stub.
  if (area.nssa) format = "NSSA %i.%i.%i.%i";
  else if (area.stub && area.totalStub) format = "T.STUB%i.%i.%i.%i";
  else if (area.stub) format = "STUB %i.%i.%i.%i";
  snprintf(text, sizeof text, format, a[0], a[1], a[2], a[3]);
  return text;
}

std::string bgpLabelText(int32_t asNumber) {
  char text[32];
  // The cast shows AS numbers above 2147483647 as unsigned: a stored -94967296 is printed as
  // 4200000000.
  snprintf(text, sizeof text, "AS: %u", static_cast<uint32_t>(asNumber));
  return text;
}

bool computeOspfAreas(const Diagram& d, int version, RoutingAreaSet& out) {
  out = RoutingAreaSet();
  out.protocol = version == 3 ? ProtocolOspfv3 : ProtocolOspf;
  AreaRules rules;
  rules.protocol = out.protocol;
  std::set<const L3Interface*> taken, labelled;
  int counter = 1;
  const std::vector<const L3Device*> devices = devicesOf(d);
  for (const L3Device* device : devices) {
    if (!rules.takesPart(*device)) continue;
    for (const L3Interface* i : device->interfaces) {
      if (!i || taken.count(i) || !rules.enabled(*i) || !i->connector) continue;
      RoutingArea area;
      area.id = nextRoutingObjectId();
      area.protocol = out.protocol;
      const OspfInterface& o = rules.ospf(*i);
      // The number and the stub flags are the opener's. Members are matched by number alone, and
      // two parts of one area that are not connected become two areas with colours of their own.
      area.areaId = o.area;
      area.stub = o.stub;
      area.totalStub = o.totalStub;
      area.nssa = o.nssa;
      areaColour(out.protocol, counter++, area.color);
      if (!AreaBuilder(rules, out, taken, labelled).grow(*i, std::move(area))) return fail(out);
    }
  }
  // ASBR marks and virtual links to the device that has the destination as its router id.
  for (const L3Device* device : devices) {
    if (!rules.takesPart(*device)) continue;
    const OspfRouter& r = out.protocol == ProtocolOspf ? device->routing.ospf : device->routing.ospfv3;
    const vector3df top = elementTop(*device->element);
    if (r.asbr) out.marks.push_back({nextRoutingObjectId(), raised(top, 0.5f)});
    if (!r.hasVirtualLink) continue;
    for (const L3Device* other : devices) {
      if (other == device || !rules.takesPart(*other)) continue;
      const OspfRouter& o = out.protocol == ProtocolOspf ? other->routing.ospf : other->routing.ospfv3;
      // A destination that no other device has as router id gives no link; of several the first in
      // slot order is taken.
      if (o.routerId != r.virtualLinkDestination) continue;
      out.links.push_back({nextRoutingObjectId(), raised(top, 0.1f), raised(elementTop(*other->element), 0.1f), true});
      break;
    }
  }
  return true;
}

bool computeIsisAreas(const Diagram& d, RoutingAreaSet& out) {
  out = RoutingAreaSet();
  out.protocol = ProtocolIsis;
  AreaRules level1, level2;
  level1.protocol = level2.protocol = ProtocolIsis;
  level1.level = 1;
  level2.level = 2;
  // One taken set per level, so an interface enabled for both lies in a level 1 and a level 2
  // area, but gets its metric label once.
  std::set<const L3Interface*> taken1, taken2, labelled;
  int counter = 1;
  for (const L3Device* device : devicesOf(d)) {
    if (!level1.takesPart(*device)) continue;
    const IsisRouter& r = device->routing.isis;
    for (const L3Interface* i : device->interfaces) {
      if (!i || !i->connector) continue;
      if (level1.enabled(*i) && !taken1.count(i)) {
        RoutingArea area;
        area.id = nextRoutingObjectId();
        area.protocol = ProtocolIsis;
        area.level = 1;
        area.isisArea = r.area;
        area.isisAreaLength = r.areaLength;
        areaColour(ProtocolIsis, counter++, area.color);
        if (!AreaBuilder(level1, out, taken1, labelled).grow(*i, std::move(area))) return fail(out);
      }
      if (level2.enabled(*i) && !taken2.count(i)) {
        RoutingArea area;
        area.id = nextRoutingObjectId();
        area.protocol = ProtocolIsis;
        area.level = 2;
        // Level 2 areas do not use the palette and leave the counter alone, so they do not shift
        // the level 1 colours.
        area.color[0] = 255;
        if (!AreaBuilder(level2, out, taken2, labelled).grow(*i, std::move(area))) return fail(out);
      }
    }
  }
  return true;
}

bool computeBgpGroups(const Diagram& d, RoutingAreaSet& out) {
  out = RoutingAreaSet();
  out.protocol = ProtocolBgp;
  std::vector<const L3Device*> speakers;
  for (const L3Device* device : devicesOf(d))
    if (device->routing.enabled && device->routing.bgp.enabled && device->element) speakers.push_back(device);

  // Which device owns an address: its interfaces' addresses, its management address and its
  // loopback. The host's own loopback range (127/8, ::1) and the unset address name no device:
  // every new device has them, so a peer left at its default names nobody.
  std::multimap<IPv4Bytes, const L3Device*> owners4;
  // Both maps are filled before a peer is looked up, since a peer may be a device in a later slot.
  // They hold BGP speakers only: an address of another device gives no link.
  std::multimap<IPv6Bytes, const L3Device*> owners6;
  for (const L3Device* device : speakers) {
    for (const L3Interface* i : device->interfaces) {
      if (!i) continue;
      for (const InterfaceIPv4& a : i->ipv4) owners4.emplace(a.address, device);
      for (const InterfaceIPv6& a : i->ipv6) owners6.emplace(a.address, device);
    }
    if (!isZero(device->mgmtIPv4) && device->mgmtIPv4[0] != 127) owners4.emplace(device->mgmtIPv4, device);
    if (!isZero(device->loopbackIPv4) && device->loopbackIPv4[0] != 127) owners4.emplace(device->loopbackIPv4, device);
    const IPv6Groups none{}, localhost{0, 0, 0, 0, 0, 0, 0, 1};
    for (const IPv6Groups& g : {device->mgmtIPv6, device->loopbackIPv6})
      if (g != none && g != localhost) owners6.emplace(ipv6ToBytes(g), device);
  }

  // Holds positions in out.groups, not pointers, because the vector may move when it grows.
  std::map<int32_t, size_t> groupOfAs;
  std::set<std::pair<const L3Device*, const L3Device*>> linked;
  int counter = 0;
  for (const L3Device* device : speakers) {
    const BgpSettings& bgp = device->routing.bgp;
    auto found = groupOfAs.find(bgp.asNumber);
    if (found == groupOfAs.end()) {
      BgpGroup group;
      group.id = nextRoutingObjectId();
      group.asNumber = bgp.asNumber;
      bgpColour(counter++, group.color);
      found = groupOfAs.emplace(bgp.asNumber, out.groups.size()).first;
      out.groups.push_back(std::move(group));
    }
    const vector3df top = elementTop(*device->element);
    out.groups[found->second].members.push_back(top);
    bool reflector = false;
    for (const BgpPeer& peer : bgp.peers) {
      reflector = reflector || peer.isRouteReflector;
      if (peer.isIPv4) {
        const L3Device* other = findOwner(owners4, peer.peerIPv4, device);
        if (!other) continue;
        // Ordered so that both directions give the same pair: when R1 names R2 and R2 names R1,
        // one bar is drawn for the two.
        const auto pair = device < other ? std::make_pair(device, other) : std::make_pair(other, device);
        if (!linked.insert(pair).second) continue;
        // The flag says whether both ends have the same AS number; drawSet takes the bar's colour
        // from it.
        out.links.push_back({nextRoutingObjectId(), raised(top, 0.1f), raised(elementTop(*other->element), 0.1f),
                             other->routing.bgp.asNumber == bgp.asNumber});
      } else if (peer.isIPv6) {
        const L3Device* other = findOwner(owners6, peer.peerIPv6, device);
        if (!other) continue;
        out.links.push_back({nextRoutingObjectId(), top, elementTop(*other->element), true});
      }
    }
    if (reflector) out.marks.push_back({nextRoutingObjectId(), raised(top, 0.5f)});
  }
  return true;
}

bool computeRoutingAreas(const Diagram& d, int protocol, RoutingAreaSet& out) {
  switch (protocol) {
    case ProtocolOspf: return computeOspfAreas(d, 2, out);
    case ProtocolOspfv3: return computeOspfAreas(d, 3, out);
    case ProtocolIsis: return computeIsisAreas(d, out);
    case ProtocolBgp: return computeBgpGroups(d, out);
    default: out = RoutingAreaSet(); return false;
  }
}

}  // namespace topo
