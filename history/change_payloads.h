#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/diagram_records.h"
#include "history/change.h"
#include "model/connector.h"
#include "model/data_definition.h"
#include "model/element.h"
#include "model/l3.h"
#include "model/remote_access.h"

// The payload of each change kind. Objects are named by slot index or object identifier; every
// other field is a stored value or a copy that the payload owns.
namespace topo {

using Vec3 = irr::core::vector3df;

constexpr size_t MaxChangeEntries = 100;  // moves, colours, group assignments, unbound elements

// Kind 1: members are redone first to last and undone last to first.
struct GroupPayload : ChangePayload {
  GroupPayload() : ChangePayload(-1) {}
  std::vector<Change> members;
};

// Kind 64 (and the first part of 65): everything placeElement needs to fill the same slot again.
struct ElementAddedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  Vec3 position;
  Vec3 rotation;
  Vec3 scale{1.0f, 1.0f, 1.0f};
  Rgb color;
  int32_t meshRef = 0;
  int32_t group = 0;
};

// The name, label place, 3D text and layer-3 kind an element-properties change sets.
struct ElementPropertiesSide {
  std::string name;
  uint8_t namePosition = 0;
  std::optional<std::string> text3d;
  Vec3 text3dPosition;
  Vec3 text3dRotation;
  int32_t l3Kind = L3None;
};

// What a layer-3 device held besides its interfaces, kept so that taking back a change of the
// element's kind brings the device back whole.
struct DeviceSnapshot {
  L3DeviceProperties properties;
  RoutingSettings routing;
  std::vector<Monitor> monitors;
  std::vector<ArpEntry> arpEntries;
  uint8_t scanned = 0;
  int32_t depth = 255;
};

// The prefixes and depth of a layer-3 network, for the same reason.
struct NetworkSnapshot {
  std::vector<NetworkPrefix4> ipv4Prefixes;
  std::vector<NetworkPrefix6> ipv6Prefixes;
  int32_t depth = 255;
};

// Kind 69. When the old kind is 2 the device and the element's graphs are kept; `interfaces`
// holds one kind-136 change per interface of the old device or network.
struct ElementPropertiesPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  ElementPropertiesSide before;
  ElementPropertiesSide after;
  DeviceSnapshot device;
  NetworkSnapshot network;
  std::vector<std::shared_ptr<Graph>> graphs;
  GroupPayload interfaces;
};

// Kinds 70 and 137.
struct DataValuesPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  DataDefinitionList before;
  DataDefinitionList after;
};

// Kind 71.
struct RemoteAccessPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  RemoteAccessList before;
  RemoteAccessList after;
};

// Kind 73: the element's whole list of graph definitions on each side, as stored values.
struct ElementGraphsPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  std::vector<GraphDefinition> before;
  std::vector<GraphDefinition> after;
};

// Kind 72: the device's whole list of monitor definitions on each side.
struct DeviceMonitorsPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  std::vector<Monitor> before;
  std::vector<Monitor> after;
};

// Kind 66: one position for an element or a bend-point handle, up to 16 for a whole connector.
struct MovedObject {
  uint32_t id = 0;
  int32_t count = 0;
  Vec3 before[MaxPoints];
  Vec3 after[MaxPoints];
};

struct ObjectsMovedPayload : ChangePayload {
  ObjectsMovedPayload() : ChangePayload(-1) {}
  std::vector<MovedObject> objects;  // at most 100
};

// Kind 67.
struct ElementRotatedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  float before = 0.0f;
  float after = 0.0f;
};

// Kind 68.
struct ElementRescaledPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  Vec3 before{1.0f, 1.0f, 1.0f};
  Vec3 after{1.0f, 1.0f, 1.0f};
};

// Kind 74.
struct ColorEntry {
  int32_t slot = -1;
  Rgb before;
  Rgb after;
};
struct ElementColorsPayload : ChangePayload {
  ElementColorsPayload() : ChangePayload(-1) {}
  std::vector<ColorEntry> entries;  // at most 100
};

// Kind 75: elements and connectors by identifier.
struct GroupEntry {
  uint32_t id = 0;
  int32_t before = 0;
  int32_t after = 0;
};
struct GroupAssignmentPayload : ChangePayload {
  GroupAssignmentPayload() : ChangePayload(-1) {}
  std::vector<GroupEntry> entries;  // at most 100
};

// A binding seen from the element the payload names.
struct StoredBinding {
  int32_t other = -1;
  int32_t ownHook = 0;
  int32_t otherHook = 0;
};

// A connector end on the element the payload names, with the hook it had.
struct StoredEndHook {
  int32_t connector = -1;
  int32_t end = 1;  // 1 or 2
  int32_t hook = -1;
};

// Kind 76. Changing the mesh drops the bindings and moves the connector ends to the origin, so
// the old bindings, hooks and scale are kept to bring them back.
struct ElementMeshPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  int32_t meshBefore = 0;
  int32_t meshAfter = 0;
  Vec3 positionBefore;
  Vec3 positionAfter;
  Vec3 scaleBefore{1.0f, 1.0f, 1.0f};
  Vec3 scaleAfter{1.0f, 1.0f, 1.0f};
  std::vector<StoredBinding> bindingsBefore;
  std::vector<StoredEndHook> hooksBefore;
};

// Kind 77.
struct DevicePropertiesPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  L3DeviceProperties before;
  L3DeviceProperties after;
};

// Kind 78.
struct RoutingSettingsPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  RoutingSettings before;
  RoutingSettings after;
};

// Kind 79: element `slot` (a) bound by hookA to element b's hookB.
struct HooksBoundPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  int32_t b = -1;
  int32_t hookA = 0;
  int32_t hookB = 0;
  Vec3 positionBefore;  // a's position before it snapped
};

// Kind 80: each element with the bindings it had; a pair seen from both sides is taken once.
struct UnboundEntry {
  int32_t other = -1;
  int32_t ownHook = 0;
  int32_t otherHook = 0;
  uint8_t taken = 0;
};
struct UnboundElement {
  int32_t slot = -1;
  std::vector<UnboundEntry> entries;
};
struct HooksUnboundPayload : ChangePayload {
  HooksUnboundPayload() : ChangePayload(-1) {}
  std::vector<UnboundElement> elements;  // at most 100
};

// The interface a connector carries, as kind 136 keeps it for each side.
struct InterfaceSnapshot {
  bool exists = false;
  L3InterfaceData data;
  int32_t ifIndex = -1;
  OspfInterface ospf;
  OspfInterface ospfv3;
  IsisInterface isis;
};

// Kind 136.
struct ConnectorL3Payload : ChangePayload {
  using ChangePayload::ChangePayload;
  InterfaceSnapshot before;
  InterfaceSnapshot after;
};

// Kind 129.
struct ConnectorDeletedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  int32_t shape = ShapeLine;
  int32_t group = 0;
  int32_t end1 = -1;  // element slots, -1 for a free end
  int32_t end2 = -1;
  int32_t hook1 = -1;
  int32_t hook2 = -1;
  int32_t pointCount = 0;
  Vec3 points[MaxPoints];
  Rgb color;
  float width = 0.0f;
  DataDefinitionList data;
  ConnectorL3Payload properties;
};

// Kind 65: the element as kind 64 places it, its data values, remote-access entries and
// properties, its bindings, and one kind-129 change for every live connector it had.
struct ElementDeletedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  ElementAddedPayload added;
  DataDefinitionList data;
  RemoteAccessList remoteAccess;
  ElementPropertiesPayload properties;
  std::vector<StoredBinding> bindings;
  GroupPayload connectors;
};

// Kind 128: the link as it was made. A merge also keeps the connector it absorbed and the points
// the surviving one had, so taking it back loses nothing even when points were dropped.
struct LinkPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  int32_t result = 0;  // code in the low byte; merges: point counts in bits 8-15 and 16-23
  uint32_t pick1 = 0;
  uint32_t pick2 = 0;
  Vec3 point1;
  Vec3 point2;
  int32_t shape = ShapeLine;
  Rgb color;
  float width = 0.0f;
  std::unique_ptr<ConnectorDeletedPayload> absorbed;
  int32_t keptPointCount = 0;
  Vec3 keptPoints[MaxPoints];
};

// Kind 131.
struct ConnectorLookPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  Rgb colorBefore;
  Rgb colorAfter;
  float widthBefore = 0.0f;
  float widthAfter = 0.0f;
};

// Kind 132.
struct ConnectorShapePayload : ChangePayload {
  using ChangePayload::ChangePayload;
  int32_t before = ShapeLine;
  int32_t after = ShapeLine;
};

// Kinds 133 and 134.
struct BendPointPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  int32_t index = 0;
  Vec3 position;
};

// Kind 135.
struct EndHookPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  int32_t end = 1;  // 1 or 2
  int32_t before = -1;
  int32_t after = -1;
};

// Kind 138. Addresses bring their prefixes to the attached network, so its prefix lists are
// kept on both sides too (when the interface had a network).
struct NetworkPrefixes {
  std::vector<NetworkPrefix4> ipv4;
  std::vector<NetworkPrefix6> ipv6;
};
struct InterfaceDataPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  L3InterfaceData before;
  L3InterfaceData after;
  bool keepsNetwork = false;
  NetworkPrefixes networkBefore;
  NetworkPrefixes networkAfter;
};

// Kinds 139 and 140.
struct InterfaceOspfPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  OspfInterface before;
  OspfInterface after;
};

// Kind 141.
struct InterfaceIsisPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  IsisInterface before;
  IsisInterface after;
};

}  // namespace topo
