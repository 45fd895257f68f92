#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/address.h"
#include "model/l3_monitor.h"

// Layer-3 records: a device (router, switch, host) or a network segment that an element stands
// for, and the interface a connector between them carries.
//
// Ownership: an element owns its L3Device or L3Network; a connector owns its L3Interface through
// an L3InterfaceSlot. The device and the network keep plain pointers to the interfaces that point
// to them. Freeing an interface (resetting its slot) takes it out of its device and network;
// destroying a device or a network frees every interface linked to it, so the connectors lose
// them. An interface made by addInterface and not yet handed to a connector is kept by its
// device (unheldInterfaces).
namespace topo {

class ByteReader;
class ByteWriter;
struct Element;
struct Connector;
struct L3Device;
struct L3Network;
struct L3Interface;

// 32 bytes in the diagram file: int32 ifIndex, 4 address bytes, 12 reserved, 6 MAC bytes,
// 2 reserved, int32 entry type. Reserved bytes are written as zeros.
struct ArpEntry {
  int32_t ifIndex = 0;
  IPv4Bytes ipv4{};
  std::array<uint8_t, 6> mac{};
  int32_t type = 0;
};
constexpr size_t kArpEntryBytes = 32;

struct OspfRouter {
  uint8_t enabled = 0;
  IPv4Bytes routerId{127, 0, 0, 1};
  uint8_t asbr = 0;
  uint8_t hasVirtualLink = 0;
  IPv4Bytes virtualLinkDestination{};
};

struct IsisRouter {
  uint8_t enabled = 0;
  int32_t areaLength = 3;  // 3 to 13 bytes
  IsisArea area{0x49, 0x00, 0x01};
  IsisSystemId systemId{0x12, 0x70, 0x00, 0x00, 0x00, 0x01};
  uint8_t asbr = 0;
};

struct BgpPeer {
  uint8_t isIPv4 = 1;
  uint8_t isIPv6 = 0;
  IPv4Bytes localIPv4{127, 0, 0, 1};
  IPv4Bytes peerIPv4{127, 0, 0, 1};
  IPv6Bytes localIPv6{};
  IPv6Bytes peerIPv6{};
  uint8_t inetUnicast = 1;
  uint8_t inet6Unicast = 0;
  uint8_t inetVpnUnicast = 0;
  uint8_t l2vpn = 0;
  uint8_t isRouteReflector = 0;
  IPv4Bytes clusterId{};
};

struct BgpSettings {
  uint8_t enabled = 0;
  int32_t asNumber = 64512;  // shown as two 16-bit halves, high and low
  std::vector<BgpPeer> peers;
};

struct RoutingSettings {
  uint8_t enabled = 0;
  IsisRouter isis;
  OspfRouter ospf;
  OspfRouter ospfv3;
  BgpSettings bgp;
};

struct OspfInterface {
  uint8_t enabled = 0;
  IPv4Bytes area{};
  int32_t cost = 10;       // 1 to 9999999
  int32_t priority = 128;  // 0 to 255
  uint8_t pointToPoint = 0;
  uint8_t passive = 0;
  uint8_t stub = 0;
  uint8_t totalStub = 0;
  uint8_t nssa = 0;
};

// Rows of the "Is Stub" list.
enum OspfAreaType { AreaNormal = 0, AreaStub = 1, AreaTotalStub = 2, AreaNssa = 3 };
extern const char* const kOspfAreaTypeLabels[4];  // "No", "Stub", "Total Stub", "NSSA"

struct IsisInterface {
  uint8_t enabled = 0;  // set when either level is
  uint8_t level1 = 0;
  uint8_t level2 = 0;
  int32_t cost = 10;       // 1 to 9999999
  int32_t priority = 128;  // 0 to 255
  uint8_t pointToPoint = 0;
  uint8_t passive = 0;
};

struct InterfaceIPv4 {
  IPv4Bytes address{};
  uint8_t prefix = 0;
  uint8_t seen = 1;
};

struct InterfaceIPv6 {
  IPv6Bytes address{};
  uint8_t prefix = 0;
  uint8_t seen = 1;
};

struct NetworkPrefix4 {
  IPv4Bytes address{};
  uint8_t prefix = 0;
};

struct NetworkPrefix6 {
  IPv6Bytes address{};
  uint8_t prefix = 0;
};
inline bool operator==(const NetworkPrefix4& a, const NetworkPrefix4& b) {
  return a.address == b.address && a.prefix == b.prefix;
}
inline bool operator==(const NetworkPrefix6& a, const NetworkPrefix6& b) {
  return a.address == b.address && a.prefix == b.prefix;
}

class L3InterfaceSlot;

struct L3Interface {
  std::string name = "newint";  // unique among the device's interfaces
  int32_t ifIndex = -1;
  std::vector<InterfaceIPv4> ipv4;
  std::vector<InterfaceIPv6> ipv6;
  L3Network* network = nullptr;
  L3Device* device = nullptr;
  uint8_t seen = 1;
  int32_t predefinedMonitor = 0;  // 0 "No Monitor", 1 "Ping IPv4", 2 "Get SNMP Status"
  OspfInterface ospf;
  OspfInterface ospfv3;
  IsisInterface isis;
  Connector* connector = nullptr;   // back reference
  L3InterfaceSlot* holder = nullptr;  // the slot that owns it; null while its device keeps it

  L3Interface() = default;
  L3Interface(const L3Interface&) = delete;
  L3Interface& operator=(const L3Interface&) = delete;
  // Leaves its network and its device.
  ~L3Interface();
};

// What a connector holds for its interface. It never moves (the interface points back at it),
// so it is neither copied nor moved; hand interfaces over with setConnectorInterface.
class L3InterfaceSlot {
 public:
  L3InterfaceSlot() = default;
  L3InterfaceSlot(const L3InterfaceSlot&) = delete;
  L3InterfaceSlot& operator=(const L3InterfaceSlot&) = delete;
  ~L3InterfaceSlot() { reset(); }

  L3Interface* get() const { return iface_.get(); }
  L3Interface* operator->() const { return iface_.get(); }
  explicit operator bool() const { return iface_ != nullptr; }
  // Frees the interface, which leaves its device and network.
  void reset();

 private:
  friend bool setConnectorInterface(L3InterfaceSlot&, Connector*, std::unique_ptr<L3Interface>);
  friend std::unique_ptr<L3Interface> releaseInterface(L3Interface*);
  std::unique_ptr<L3Interface> iface_;
};

struct L3Device {
  std::string name;
  std::string community;
  IPv4Bytes mgmtIPv4{};
  IPv6Groups mgmtIPv6{};
  uint16_t snmpPort = 161;
  uint8_t mgmtIsIPv4 = 1;
  IPv4Bytes loopbackIPv4{127, 0, 0, 1};
  IPv6Groups loopbackIPv6{0, 0, 0, 0, 0, 0, 0, 1};
  std::vector<L3Interface*> interfaces;
  std::vector<ArpEntry> arpEntries;
  RoutingSettings routing;
  int32_t snmpVersion = 0;  // 0 "Version 2c"
  uint8_t scanned = 0;
  int32_t depth = 255;
  std::vector<Monitor> monitors;
  Element* element = nullptr;
  int8_t snmpState = 0;  // 1 answered, -1 failed, 0 not tried
  std::vector<std::unique_ptr<L3Interface>> unheldInterfaces;

  L3Device() = default;
  L3Device(const L3Device&) = delete;
  L3Device& operator=(const L3Device&) = delete;
  // Frees every interface of the device; their connectors lose them.
  ~L3Device();
};

struct L3Network {
  std::vector<NetworkPrefix4> ipv4Prefixes;
  std::vector<NetworkPrefix6> ipv6Prefixes;
  std::vector<L3Interface*> interfaces;  // attached to it
  int32_t depth = 255;
  Element* element = nullptr;

  L3Network() = default;
  L3Network(const L3Network&) = delete;
  L3Network& operator=(const L3Network&) = delete;
  // Detaches and frees every attached interface; their connectors lose them.
  ~L3Network();
};

// The device properties kept together by the management window and its undo record.
struct L3DeviceProperties {
  std::string name;
  std::string community;
  IPv4Bytes mgmtIPv4{};
  IPv6Groups mgmtIPv6{};
  uint16_t snmpPort = 161;
  uint8_t mgmtIsIPv4 = 1;
  IPv4Bytes loopbackIPv4{127, 0, 0, 1};
  IPv6Groups loopbackIPv6{0, 0, 0, 0, 0, 0, 0, 1};
  int32_t snmpVersion = 0;
};
L3DeviceProperties getDeviceProperties(const L3Device& device);
void setDeviceProperties(L3Device& device, const L3DeviceProperties& properties);

// ---- interfaces of a device -------------------------------------------------------------------

// An interface of that name (other than "newint") is marked seen, gets the ifIndex and its index
// is returned; otherwise a new interface with the defaults is made, kept by the device until a
// connector takes it, and its index returned (-1 when memory fails).
int addInterface(L3Device& device, const std::string& name, int32_t ifIndex);
int findInterface(const L3Device& device, const std::string& name);
int findInterfaceByIfIndex(const L3Device& device, int32_t ifIndex);
// Renames an interface; refused when another interface of its device has that name.
bool renameInterface(L3Interface& iface, const std::string& name);

// Detaches the interface from its former network and attaches it to `network` (null only
// detaches), adding the network address of each of its addresses to the network's prefixes.
void attachInterface(L3Interface& iface, L3Network* network);
// Adds the network address of every address of the interface to the network, unless present.
void addNetworkPrefixes(L3Network& network, const L3Interface& iface);

// Frees the connector's former interface and stores the new one with its back references. The
// interface is taken from wherever it is held (its device or another slot); an interface that
// nothing holds must come as a unique_ptr. Returns false (changing nothing) when a plain pointer
// names an interface that nothing holds.
bool setConnectorInterface(L3InterfaceSlot& slot, Connector* connector, L3Interface* iface);
bool setConnectorInterface(L3InterfaceSlot& slot, Connector* connector,
                           std::unique_ptr<L3Interface> iface);
// Takes an interface out of whatever holds it (slot or device) and hands it to the caller;
// null when nothing holds it.
std::unique_ptr<L3Interface> releaseInterface(L3Interface* iface);
// Frees an interface wherever it is held.
void freeInterface(L3Interface* iface);

// The interface a connector gets when it is made an "L3 Interface": a new "newint" of the
// device, attached to the network and handed to the connector. Null, changing nothing, unless
// both a device and a network are given.
L3Interface* createConnectorInterface(L3InterfaceSlot& slot, Connector* connector,
                                      L3Device* device, L3Network* network);
// Reads a stored interface for a connector between `device` and `network` and links it to
// both (the network gains its prefixes). On failure nothing is linked.
bool readConnectorInterface(L3InterfaceSlot& slot, Connector* connector, L3Device& device,
                            L3Network& network, ByteReader& in, int version);

// The interface data that its window edits and its undo record keeps.
struct L3InterfaceData {
  std::string name;
  std::vector<InterfaceIPv4> ipv4;
  std::vector<InterfaceIPv6> ipv6;
  int32_t predefinedMonitor = 0;
};
L3InterfaceData getInterfaceData(const L3Interface& iface);
// Sets the name (refused, changing nothing, when another interface of the device has it),
// replaces both address lists with the stored ones (seen flags included; the attached network
// gets any prefix it lacks) and sets the monitor choice (0 unless 0..2).
bool applyInterfaceData(L3Interface& iface, const L3InterfaceData& data);

// When the address bytes are already there, updates the prefix and marks it seen; otherwise
// appends it marked seen. The attached network gets the new prefix. Fails on a prefix out of
// range (0..32, 0..128).
bool addIPv4(L3Interface& iface, const IPv4Bytes& address, int prefix);
bool addIPv6(L3Interface& iface, const IPv6Bytes& address, int prefix);
bool removeIPv4(L3Interface& iface, int index);
bool removeIPv6(L3Interface& iface, int index);

// The sweep after discovery: drops addresses (or interfaces) whose seen flag stayed 0.
void removeUnseenAddresses(L3Interface& iface);
void removeUnseenInterfaces(L3Device& device);

// True when an interface of the device has the address, or, with alsoManagement, when it is the
// management or loopback IPv4 address.
bool ownsAddress(const L3Device& device, const IPv4Bytes& address, bool alsoManagement);

// ---- routing settings -------------------------------------------------------------------------

void setOspfAreaType(OspfInterface& ospf, int areaType);
int getOspfAreaType(const OspfInterface& ospf);
// Enables the interface's IS-IS when either level is set.
void setIsisLevels(IsisInterface& isis, bool level1, bool level2);
bool setIsisArea(IsisRouter& isis, const std::string& text);
bool setIsisSystemId(IsisRouter& isis, const std::string& text);
// The AS number from its two 16-bit halves (each 0 to 65535).
bool setBgpAsNumber(BgpSettings& bgp, int64_t high, int64_t low);
int32_t bgpAsHigh(const BgpSettings& bgp);
int32_t bgpAsLow(const BgpSettings& bgp);
// "NEW IPv4 Peer" / "NEW IPv6 Peer": only while the routing settings and BGP are enabled.
// Returns the new peer's index or -1.
int addBgpPeer(RoutingSettings& routing, bool ipv6);
bool removeBgpPeer(RoutingSettings& routing, int index);

// ---- stored forms -----------------------------------------------------------------------------

// Counted strings of the diagram file: int32 length including the NUL, then the bytes; the last
// byte must be a NUL.
void writeCountedString(const std::string& text, ByteWriter& out);
bool readCountedString(std::string& text, ByteReader& in);

// The device record; loopbacks, monitors and routing settings exist from version 212. Reading
// first frees the texts, ARP entries and monitors and detaches the interfaces that point to the
// device; fields an older file lacks get their defaults. A failed read leaves the defaults.
void writeDevice(const L3Device& device, ByteWriter& out);
bool readDevice(L3Device& device, ByteReader& in, int version);
// The interface record; predefinedMonitor and the OSPF, OSPFv3 and IS-IS settings exist from
// version 212. Only the interface's own data is read: links to device, network and connector
// are left as they are.
void writeInterface(const L3Interface& iface, ByteWriter& out);
bool readInterface(L3Interface& iface, ByteReader& in, int version);

}  // namespace topo
