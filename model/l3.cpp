/*
 * Keeps the links between devices, networks, connectors and their interfaces consistent, and edits
 * interface addresses and routing settings. An interface has one owner at a time, either a
 * connector's slot or its device's unheld list, while the device and network lists hold plain
 * pointers to it. Creation goes through addInterface, attachInterface and setConnectorInterface in
 * that order; removal goes through releaseInterface, after which the interface's destructor takes
 * it off the lists it is still linked to. Code that has already taken an interface off a list must
 * null the matching back pointer before the interface dies.
 */
#include "model/l3.h"

#include <algorithm>
#include <new>

namespace topo {

// Indexed by the OspfAreaType values that getOspfAreaType returns, so the order here must follow
// that enum.
const char* const kOspfAreaTypeLabels[4] = {"No", "Stub", "Total Stub", "NSSA"};

namespace {

// Drops the pointer from the list without freeing the object; a pointer that isn't listed leaves
// the list unchanged.
template <typename T>
void erasePointer(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------------

L3Interface::~L3Interface() {
  // A null pointer here means the interface was never linked or that the caller has already
  // unlinked it, as the device and network destructors do.
  if (network) erasePointer(network->interfaces, this);
  if (device) erasePointer(device->interfaces, this);
}

void L3InterfaceSlot::reset() {
  // Take the interface out first, so that nothing reaches it through the slot while it dies.
  std::unique_ptr<L3Interface> dying = std::move(iface_);
  // With holder cleared, the interface's destructor then removes it from its device and network
  // when `dying` leaves scope.
  if (dying) dying->holder = nullptr;
}

L3Device::~L3Device() {
  // Free every interface wherever it is held. Each is unlinked from this device first, so its
  // own destructor does not touch the list being emptied.
  while (!interfaces.empty()) {
    L3Interface* iface = interfaces.back();
    interfaces.pop_back();
    // The device pointer must still be set here, because releaseInterface uses it to find an
    // interface in unheldInterfaces. It is cleared on the next line, before `owned` frees the
    // interface at the end of this pass.
    std::unique_ptr<L3Interface> owned = releaseInterface(iface);
    iface->device = nullptr;
  }
  unheldInterfaces.clear();
}

// Only the network link is cut by hand. The device link stays, so releaseInterface can search the
// unheld list and the interface's destructor can leave the device's list.
L3Network::~L3Network() {
  while (!interfaces.empty()) {
    L3Interface* iface = interfaces.back();
    iface->network = nullptr;
    interfaces.pop_back();
    std::unique_ptr<L3Interface> owned = releaseInterface(iface);
  }
}

std::unique_ptr<L3Interface> releaseInterface(L3Interface* iface) {
  if (!iface) return nullptr;
  // A set holder means a slot owns the interface, so the unheld list need not be searched. The
  // connector reference goes too, but the device and network links stay for the caller to keep or
  // cut.
  if (iface->holder) {
    std::unique_ptr<L3Interface> owned = std::move(iface->holder->iface_);
    iface->holder = nullptr;
    iface->connector = nullptr;
    return owned;
  }
  if (iface->device) {
    auto& unheld = iface->device->unheldInterfaces;
    for (auto it = unheld.begin(); it != unheld.end(); ++it) {
      if (it->get() == iface) {
        std::unique_ptr<L3Interface> owned = std::move(*it);
        unheld.erase(it);
        return owned;
      }
    }
  }
  return nullptr;
}

void freeInterface(L3Interface* iface) {
  // The interface dies when `owned` leaves scope, and its destructor unlinks it. Null, or an
  // interface that nothing holds, does nothing.
  std::unique_ptr<L3Interface> owned = releaseInterface(iface);
}

bool setConnectorInterface(L3InterfaceSlot& slot, Connector* connector,
                           std::unique_ptr<L3Interface> iface) {
  // The former interface is freed before the new one is stored, so it leaves its device and
  // network first. The back references are set while `iface` still points to the object, since the
  // move below empties it.
  slot.reset();
  if (iface) {
    iface->holder = &slot;
    iface->connector = connector;
  }
  slot.iface_ = std::move(iface);
  return true;
}

bool setConnectorInterface(L3InterfaceSlot& slot, Connector* connector, L3Interface* iface) {
  if (!iface) {
    slot.reset();
    return true;
  }
  // The slot already owns this interface, so only its connector reference needs refreshing.
  if (slot.get() == iface) {
    iface->connector = connector;
    return true;
  }
  std::unique_ptr<L3Interface> owned = releaseInterface(iface);
  // Leaving before the slot is touched keeps its present interface when the given one has no owner
  // to take it from.
  if (!owned) return false;
  return setConnectorInterface(slot, connector, std::move(owned));
}

L3Interface* createConnectorInterface(L3InterfaceSlot& slot, Connector* connector,
                                      L3Device* device, L3Network* network) {
  if (!device || !network) return nullptr;
  // The name "newint" skips the name lookup in addInterface, so this is a fresh interface and not
  // one that another connector may hold. The device keeps it until setConnectorInterface moves it
  // into the slot.
  const int index = addInterface(*device, "newint", -1);
  if (index < 0) return nullptr;
  L3Interface* iface = device->interfaces[index];
  attachInterface(*iface, network);
  setConnectorInterface(slot, connector, iface);
  return iface;
}

bool readConnectorInterface(L3InterfaceSlot& slot, Connector* connector, L3Device& device,
                            L3Network& network, ByteReader& in, int version) {
  std::unique_ptr<L3Interface> iface;
  try {
    iface = std::make_unique<L3Interface>();
    // Room in both lists is reserved before anything is linked, so appending the pointer later
    // needs no allocation that could fail halfway.
    device.interfaces.reserve(device.interfaces.size() + 1);
    network.interfaces.reserve(network.interfaces.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The interface has no links yet, so a failed read just destroys it and leaves the slot, device
  // and network alone.
  if (!readInterface(*iface, in, version)) return false;
  L3Interface* raw = iface.get();
  raw->device = &device;
  device.interfaces.push_back(raw);
  setConnectorInterface(slot, connector, std::move(iface));
  // Attaching comes after the read because the network's prefixes are derived from the addresses
  // just loaded.
  attachInterface(*raw, &network);
  return true;
}

L3InterfaceData getInterfaceData(const L3Interface& iface) {
  L3InterfaceData data;
  data.name = iface.name;
  data.ipv4 = iface.ipv4;
  data.ipv6 = iface.ipv6;
  data.predefinedMonitor = iface.predefinedMonitor;
  return data;
}

bool applyInterfaceData(L3Interface& iface, const L3InterfaceData& data) {
  // Renaming is the step that can be refused, so it runs before the address lists are cleared.
  if (!renameInterface(iface, data.name)) return false;
  iface.ipv4.clear();
  iface.ipv6.clear();
  for (const auto& a : data.ipv4) addIPv4(iface, a.address, a.prefix);
  for (const auto& a : data.ipv6) addIPv6(iface, a.address, a.prefix);
  // Adding marks an address seen; the stored flags come back as they were.
  for (size_t i = 0; i < iface.ipv4.size() && i < data.ipv4.size(); ++i) iface.ipv4[i].seen = data.ipv4[i].seen;
  for (size_t i = 0; i < iface.ipv6.size() && i < data.ipv6.size(); ++i) iface.ipv6[i].seen = data.ipv6[i].seen;
  iface.predefinedMonitor =
      (data.predefinedMonitor >= 0 && data.predefinedMonitor <= 2) ? data.predefinedMonitor : 0;
  return true;
}

// ---- device properties ------------------------------------------------------------------------

L3DeviceProperties getDeviceProperties(const L3Device& d) {
  L3DeviceProperties p;
  p.name = d.name;
  p.community = d.community;
  p.mgmtIPv4 = d.mgmtIPv4;
  p.mgmtIPv6 = d.mgmtIPv6;
  p.snmpPort = d.snmpPort;
  p.mgmtIsIPv4 = d.mgmtIsIPv4;
  p.loopbackIPv4 = d.loopbackIPv4;
  p.loopbackIPv6 = d.loopbackIPv6;
  p.snmpVersion = d.snmpVersion;
  return p;
}

void setDeviceProperties(L3Device& d, const L3DeviceProperties& p) {
  d.name = p.name;
  d.community = p.community;
  d.mgmtIPv4 = p.mgmtIPv4;
  d.mgmtIPv6 = p.mgmtIPv6;
  d.snmpPort = p.snmpPort;
  d.mgmtIsIPv4 = p.mgmtIsIPv4;
  d.loopbackIPv4 = p.loopbackIPv4;
  d.loopbackIPv6 = p.loopbackIPv6;
  d.snmpVersion = p.snmpVersion;
}

// ---- interfaces -------------------------------------------------------------------------------

int addInterface(L3Device& device, const std::string& name, int32_t ifIndex) {
  // "newint" is the default name and is not matched, so two calls with it give two interfaces,
  // while two calls with another name give one.
  if (name != "newint") {
    int existing = findInterface(device, name);
    if (existing >= 0) {
      L3Interface* iface = device.interfaces[existing];
      iface->seen = 1;
      iface->ifIndex = ifIndex;
      return existing;
    }
  }
  try {
    device.interfaces.reserve(device.interfaces.size() + 1);
    // Both lists get room first. Otherwise a failure on the second append would free the interface
    // while the first list had already taken its pointer.
    device.unheldInterfaces.reserve(device.unheldInterfaces.size() + 1);
    auto iface = std::make_unique<L3Interface>();
    iface->name = name;
    iface->ifIndex = ifIndex;
    iface->device = &device;
    device.interfaces.push_back(iface.get());
    device.unheldInterfaces.push_back(std::move(iface));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(device.interfaces.size()) - 1;
}

int findInterface(const L3Device& device, const std::string& name) {
  for (size_t i = 0; i < device.interfaces.size(); ++i) {
    if (device.interfaces[i]->name == name) return static_cast<int>(i);
  }
  return -1;
}

// Returns the first match. Interfaces start with ifIndex -1, so searching for -1 finds the first
// one that has no index yet.
int findInterfaceByIfIndex(const L3Device& device, int32_t ifIndex) {
  for (size_t i = 0; i < device.interfaces.size(); ++i) {
    if (device.interfaces[i]->ifIndex == ifIndex) return static_cast<int>(i);
  }
  return -1;
}

bool renameInterface(L3Interface& iface, const std::string& name) {
  if (iface.device) {
    for (const L3Interface* other : iface.device->interfaces) {
      // The interface itself is skipped, so giving it its present name succeeds. Without a device
      // there is nothing to compare with.
      if (other != &iface && other->name == name) return false;
    }
  }
  iface.name = name;
  return true;
}

void addNetworkPrefixes(L3Network& network, const L3Interface& iface) {
  for (const auto& a : iface.ipv4) {
    NetworkPrefix4 p{ipv4NetworkOf(a.address, a.prefix), a.prefix};
    auto same = [&](const NetworkPrefix4& q) { return q.address == p.address && q.prefix == p.prefix; };
    if (std::none_of(network.ipv4Prefixes.begin(), network.ipv4Prefixes.end(), same)) {
      network.ipv4Prefixes.push_back(p);
    }
  }
  for (const auto& a : iface.ipv6) {
    NetworkPrefix6 p{ipv6NetworkOf(a.address, a.prefix), a.prefix};
    auto same = [&](const NetworkPrefix6& q) { return q.address == p.address && q.prefix == p.prefix; };
    if (std::none_of(network.ipv6Prefixes.begin(), network.ipv6Prefixes.end(), same)) {
      network.ipv6Prefixes.push_back(p);
    }
  }
}

void attachInterface(L3Interface& iface, L3Network* network) {
  // Already attached, so only missing prefixes are added; appending again would list the interface
  // twice.
  if (iface.network == network) {
    if (network) addNetworkPrefixes(*network, iface);
    return;
  }
  // The old network loses the interface but keeps the prefixes it gained from it.
  if (iface.network) erasePointer(iface.network->interfaces, &iface);
  iface.network = nullptr;
  if (!network) return;
  network->interfaces.push_back(&iface);
  iface.network = network;
  addNetworkPrefixes(*network, iface);
}

bool addIPv4(L3Interface& iface, const IPv4Bytes& address, int prefix) {
  if (prefix < 0 || prefix > 32) return false;
  auto it = std::find_if(iface.ipv4.begin(), iface.ipv4.end(),
                         [&](const InterfaceIPv4& a) { return a.address == address; });
  if (it != iface.ipv4.end()) {
    it->prefix = static_cast<uint8_t>(prefix);
    it->seen = 1;
  } else {
    iface.ipv4.push_back(InterfaceIPv4{address, static_cast<uint8_t>(prefix), 1});
  }
  if (iface.network) addNetworkPrefixes(*iface.network, iface);
  return true;
}

bool addIPv6(L3Interface& iface, const IPv6Bytes& address, int prefix) {
  if (prefix < 0 || prefix > 128) return false;
  auto it = std::find_if(iface.ipv6.begin(), iface.ipv6.end(),
                         [&](const InterfaceIPv6& a) { return a.address == address; });
  if (it != iface.ipv6.end()) {
    it->prefix = static_cast<uint8_t>(prefix);
    it->seen = 1;
  } else {
    iface.ipv6.push_back(InterfaceIPv6{address, static_cast<uint8_t>(prefix), 1});
  }
  if (iface.network) addNetworkPrefixes(*iface.network, iface);
  return true;
}

bool removeIPv4(L3Interface& iface, int index) {
  if (index < 0 || static_cast<size_t>(index) >= iface.ipv4.size()) return false;
  // Later addresses move down by one index, and the attached network's prefixes stay as they are.
  iface.ipv4.erase(iface.ipv4.begin() + index);
  return true;
}

bool removeIPv6(L3Interface& iface, int index) {
  if (index < 0 || static_cast<size_t>(index) >= iface.ipv6.size()) return false;
  iface.ipv6.erase(iface.ipv6.begin() + index);
  return true;
}

void removeUnseenAddresses(L3Interface& iface) {
  iface.ipv4.erase(std::remove_if(iface.ipv4.begin(), iface.ipv4.end(),
                                  [](const InterfaceIPv4& a) { return a.seen == 0; }),
                   iface.ipv4.end());
  iface.ipv6.erase(std::remove_if(iface.ipv6.begin(), iface.ipv6.end(),
                                  [](const InterfaceIPv6& a) { return a.seen == 0; }),
                   iface.ipv6.end());
}

void removeUnseenInterfaces(L3Device& device) {
  // Collected first, because the removal below changes the list this loop walks.
  std::vector<L3Interface*> unseen;
  for (L3Interface* iface : device.interfaces) {
    if (iface->seen == 0) unseen.push_back(iface);
  }
  for (L3Interface* iface : unseen) {
    erasePointer(device.interfaces, iface);
    // Released while its device is still set, so an unheld interface can be found. It is freed at
    // the end of the pass, when it also leaves its network; a slot that held it is left empty.
    std::unique_ptr<L3Interface> owned = releaseInterface(iface);
    iface->device = nullptr;
  }
}

bool ownsAddress(const L3Device& device, const IPv4Bytes& address, bool alsoManagement) {
  for (const L3Interface* iface : device.interfaces) {
    for (const auto& a : iface->ipv4) {
      if (a.address == address) return true;
    }
  }
  return alsoManagement && (device.mgmtIPv4 == address || device.loopbackIPv4 == address);
}

// ---- routing settings -------------------------------------------------------------------------

void setOspfAreaType(OspfInterface& ospf, int areaType) {
  // A total stub sets both stub flags: area type 2 gives stub 1, totalStub 1 and nssa 0. A value
  // outside the enum clears all three, which reads back as AreaNormal.
  ospf.stub = (areaType == AreaStub || areaType == AreaTotalStub) ? 1 : 0;
  ospf.totalStub = areaType == AreaTotalStub ? 1 : 0;
  ospf.nssa = areaType == AreaNssa ? 1 : 0;
}

int getOspfAreaType(const OspfInterface& ospf) {
  if (ospf.nssa) return AreaNssa;
  if (ospf.stub && ospf.totalStub) return AreaTotalStub;
  if (ospf.stub) return AreaStub;
  return AreaNormal;
}

void setIsisLevels(IsisInterface& isis, bool level1, bool level2) {
  isis.level1 = level1 ? 1 : 0;
  isis.level2 = level2 ? 1 : 0;
  isis.enabled = (level1 || level2) ? 1 : 0;
}

bool setIsisArea(IsisRouter& isis, const std::string& text) {
  IsisArea area{};
  int length = 0;
  // Parsing into locals keeps the former area and length when the text is rejected.
  if (!parseIsisArea(text, area, length)) return false;
  isis.area = area;
  isis.areaLength = length;
  return true;
}

bool setIsisSystemId(IsisRouter& isis, const std::string& text) {
  IsisSystemId id{};
  if (!parseIsisSystemId(text, id)) return false;
  isis.systemId = id;
  return true;
}

bool setBgpAsNumber(BgpSettings& bgp, int64_t high, int64_t low) {
  if (high < 0 || high > 65535 || low < 0 || low > 65535) return false;
  // The 32-bit pattern is kept in a signed field: halves 1 and 10 give 65546, while 65535 and
  // 65535 are stored as -1. bgpAsHigh and bgpAsLow therefore convert to unsigned before splitting.
  bgp.asNumber = static_cast<int32_t>(static_cast<uint32_t>((high << 16) | low));
  return true;
}

int32_t bgpAsHigh(const BgpSettings& bgp) {
  return static_cast<int32_t>(static_cast<uint32_t>(bgp.asNumber) >> 16);
}

int32_t bgpAsLow(const BgpSettings& bgp) {
  return static_cast<int32_t>(static_cast<uint32_t>(bgp.asNumber) & 0xFFFF);
}

int addBgpPeer(RoutingSettings& routing, bool ipv6) {
  if (!routing.enabled || !routing.bgp.enabled) return -1;
  BgpPeer peer;
  // An IPv4 peer is simply the BgpPeer defaults. An IPv6 peer switches the family flags and starts
  // with ::1 at both ends.
  if (ipv6) {
    peer.isIPv4 = 0;
    peer.isIPv6 = 1;
    peer.localIPv6 = ipv6ToBytes({0, 0, 0, 0, 0, 0, 0, 1});
    peer.peerIPv6 = peer.localIPv6;
    peer.inetUnicast = 0;
    peer.inet6Unicast = 1;
  }
  try {
    routing.bgp.peers.push_back(peer);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(routing.bgp.peers.size()) - 1;
}

bool removeBgpPeer(RoutingSettings& routing, int index) {
  if (index < 0 || static_cast<size_t>(index) >= routing.bgp.peers.size()) return false;
  routing.bgp.peers.erase(routing.bgp.peers.begin() + index);
  return true;
}

}  // namespace topo
