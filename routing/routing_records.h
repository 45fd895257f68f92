#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <vector>

#include "model/address.h"

// Routing-protocol areas computed from the layer-3 data: the areas of OSPF, OSPFv3 and IS-IS, the
// BGP groups, and their marks (ASBR and Reflector labels, metric labels, virtual links, peering
// links). One RoutingAreaSet holds everything computed for one protocol; it is not updated when
// the diagram changes, the user hides and shows it again.
namespace topo {

enum RoutingProtocol : int { ProtocolOspf = 0, ProtocolOspfv3 = 1, ProtocolIsis = 2, ProtocolBgp = 3,
                             RoutingProtocolCount = 4 };

// Scene-node identifiers: the top byte names the protocol (0x0C OSPF .. 0x0F BGP), bits 16-23
// the part, the low 16 bits the object's id.
enum RoutingPart : uint32_t {
  RoutingPartSurface = 0,
  RoutingPartAreaLabel = 1,
  RoutingPartMark = 2,         // "ASBR" or "Reflector"
  RoutingPartMetric = 3,       // a metric label; for BGP a peering link
  RoutingPartVirtualLink = 4,
};
constexpr uint32_t kRoutingIdBase = 0x0C000000u;
inline uint32_t routingNodeId(int protocol, uint32_t part, uint32_t objectId) {
  return ((0x0Cu + static_cast<uint32_t>(protocol)) << 24) | ((part & 0xFFu) << 16) | (objectId & 0xFFFFu);
}
inline bool isRoutingNodeOf(uint32_t id, int protocol) {
  return (id >> 24) == 0x0Cu + static_cast<uint32_t>(protocol);
}

// The next object id: one counter for the whole process.
uint32_t nextRoutingObjectId();

struct AreaSegment {
  irr::core::vector3df a, b;
  uint32_t metric = 0;
};

struct RoutingArea {
  uint32_t id = 0;
  int protocol = ProtocolOspf;
  // OSPF and OSPFv3.
  IPv4Bytes areaId{};
  uint8_t stub = 0, totalStub = 0, nssa = 0;
  // IS-IS.
  int level = 1;
  IsisArea isisArea{};
  int32_t isisAreaLength = 0;
  uint8_t color[3] = {0, 0, 0};
  std::vector<AreaSegment> members;
};

struct BgpGroup {
  uint32_t id = 0;
  int32_t asNumber = 0;
  uint8_t color[3] = {0, 0, 0};
  std::vector<irr::core::vector3df> members;  // each member device's top
};

// "ASBR" or "Reflector" above a device.
struct RoutingMark {
  uint32_t id = 0;
  irr::core::vector3df position;
};

struct MetricLabel {
  uint32_t id = 0;
  uint32_t value = 0;
  irr::core::vector3df position;
};

// A virtual link (arrow at `to`) or a BGP peering (arrows at both ends).
struct RoutingLink {
  uint32_t id = 0;
  irr::core::vector3df from, to;
  bool internal = true;  // BGP: both devices in the same AS
};

struct RoutingAreaSet {
  int protocol = ProtocolOspf;
  std::vector<RoutingArea> areas;      // OSPF, OSPFv3, IS-IS
  std::vector<BgpGroup> groups;        // BGP
  std::vector<RoutingMark> marks;      // ASBR or Reflector
  std::vector<MetricLabel> metrics;
  std::vector<RoutingLink> links;      // virtual links or peerings
};

}  // namespace topo
