#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>

#include "model/l3_monitor.h"

// The small coloured marker of a running monitor in the scene: a six-sided pyramid for a ping,
// an octahedron for every other kind, green while the last check succeeded and red otherwise.
// Markers and their nodes belong to the user-interface thread.
namespace topo {

constexpr uint32_t kElementMarkerType = 0x09;    // top byte of a marker on an element
constexpr uint32_t kConnectorMarkerType = 0x0A;  // on a connector's anchor node
constexpr float kMarkerSize = 0.2f;              // world units in each axis
constexpr float kMarkerRaise = 0.2f;             // above the element's upper box corner
constexpr float kMarkerCircle = 6.28f;           // the angle step is j * 6.28 / n, not 2 pi

constexpr uint32_t kMarkerUpColour = 0xFF00FF00, kMarkerDownColour = 0xFFFF0000;
constexpr uint32_t kMarkerUpAmbient = 0xFF80FF80, kMarkerDownAmbient = 0xFFFF8080;

struct MonitorMarker {
  uint32_t nodeId = 0;    // the monitor id with 9 (element) or 10 (connector) in the top byte
  uint32_t parentId = 0;  // the element's identifier, or the connector's anchor node
  int32_t monitorId = 0;
  uint8_t kind = 0;
  bool up = false;        // the colour shown
  irr::core::vector3df position;  // relative to the parent
  std::string name;       // at most 255 characters
  uint32_t address = 0;   // IPv4, network order
  std::string description;  // at most 255 characters; see markerDescription
  std::string problem;      // the agent's SNMPv3 problem for SNMP kinds, empty when none
  irr::scene::IMeshSceneNode* node = nullptr;  // held (grabbed) while the marker lives
  // The element or connector record it was started on: a slot that holds another record (or
  // none) later means the object was deleted.
  const void* owner = nullptr;
};

inline uint32_t markerNodeId(uint32_t type, int32_t monitorId) {
  return (type << 24) | (static_cast<uint32_t>(monitorId) & 0x00FFFFFFu);
}
inline bool isMarkerId(uint32_t id) {
  return (id >> 24) == kElementMarkerType || (id >> 24) == kConnectorMarkerType;
}

// "%i" (the port) for TCP Service, "%i to %i" for INT32 limits, "%u to %u" for UINT32,
// "%llu to %llu" for UINT64, the interface name for Interface Status, empty otherwise.
std::string markerDescription(const Monitor& monitor);
// The kind line of the hover description: "PING monitor", "TCP port %s", "SNMP PING monitor",
// "SNMP in values %s", "If %s status", or "Unknown type", with the description as %s.
std::string markerKindLine(uint8_t kind, const std::string& description);
// The heading of the marker's hover description: its kind line, or, while the marker is red and
// its agent refuses the SNMPv3 request, that problem ("SNMPv3: unknown user name.").
std::string markerHoverLine(const MonitorMarker& marker);
// Whether a kind asks its agent over SNMP (SNMP Ping, the three SNMP Values, Interface Status).
inline bool monitorKindUsesSnmp(uint8_t kind) { return kind >= 2 && kind <= 6; }

// Where monitor j of n sits on an element whose mesh box has the upper corner `boxMax`.
irr::core::vector3df elementMarkerPosition(const irr::core::vector3df& boxMax, int j, int n);

// The four marker meshes (pyramid and octahedron, up and down), made once per scene manager.
class MarkerMeshes {
 public:
  explicit MarkerMeshes(irr::scene::ISceneManager* smgr) : smgr_(smgr) {}
  ~MarkerMeshes();
  MarkerMeshes(const MarkerMeshes&) = delete;
  MarkerMeshes& operator=(const MarkerMeshes&) = delete;
  irr::scene::IMesh* mesh(uint8_t kind, bool up);

 private:
  irr::scene::ISceneManager* smgr_;
  irr::scene::IMesh* meshes_[2][2] = {};
};

// Makes the marker's node under `parent` (null: kept out of the scene until a parent exists),
// sized 0.2 world units whatever the parent's scale, pickable by its own triangles. False when
// the engine cannot make it.
bool buildMarkerNode(MonitorMarker& marker, MarkerMeshes& meshes, irr::scene::ISceneManager* smgr,
                     irr::scene::ISceneNode* parent);
// Shows `up` in the marker's colours.
void recolourMarker(MonitorMarker& marker, MarkerMeshes& meshes);
// Moves the node under a parent made again (the element or connector was rebuilt), or out of the
// scene while the parent is gone, keeping its size.
void reattachMarker(MonitorMarker& marker, irr::scene::ISceneNode* parent);
// Takes the node out of the scene and lets it go.
void dropMarkerNode(MonitorMarker& marker);

}  // namespace topo
