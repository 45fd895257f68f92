#pragma once
#include <cstdint>

// Object identifiers. They double as the engine's scene-node identifiers, so a pick in the scene
// names the object directly: the type sits in the top byte, the slot index in the low 16 bits,
// and a part of the object in bits 16-23 (connectors use bits 16-25 for segments and bend
// points). Slot indices therefore never exceed 16 bits.
namespace topo {

constexpr uint32_t ElementIdBase = 0x01000000u;
constexpr uint32_t ConnectorIdBase = 0x02000000u;
constexpr uint32_t ElevationIdBase = 0x06000000u;
constexpr uint32_t ConnectorAnchorIdBase = 0x0B000000u;
constexpr uint32_t TextElementIdBase = 0x10000000u;

// The most slots an element or connector array may hold: the slot must fit the identifier.
constexpr int32_t MaxSlots = 0x10000;

// Parts inside an element identifier (bits 16-23).
enum ElementPart : uint32_t {
  PartMesh = 0,
  PartScaleHandle = 1,
  PartRotateHandle = 2,
  PartHeightHandle = 3,
  PartNameLabel = 4,
  PartText3d = 5,
  PartHookBase = 0x40,  // + hook index (below 64)
};

inline uint32_t objectType(uint32_t id) { return id >> 24; }
inline int32_t objectSlot(uint32_t id) { return static_cast<int32_t>(id & 0xFFFFu); }
inline uint32_t elementPart(uint32_t id) { return (id >> 16) & 0xFFu; }

inline uint32_t elementId(int32_t slot) { return ElementIdBase + static_cast<uint32_t>(slot); }
inline uint32_t elementPartId(int32_t slot, uint32_t part) { return elementId(slot) | (part << 16); }
inline uint32_t hookMarkerId(int32_t slot, int32_t hook) {
  return elementPartId(slot, PartHookBase + static_cast<uint32_t>(hook));
}
inline uint32_t connectorId(int32_t slot) { return ConnectorIdBase + static_cast<uint32_t>(slot); }
// Segment i of a connector: 0x200 + i in bits 16-25.
inline uint32_t segmentId(int32_t slot, int32_t i) {
  return ConnectorIdBase + (static_cast<uint32_t>(i) << 16) + static_cast<uint32_t>(slot);
}
// Handle of bend point i: 0x280 + i in bits 16-25; bit 23 tells it from a segment.
inline uint32_t bendHandleId(int32_t slot, int32_t i) {
  return 0x02800000u + (static_cast<uint32_t>(i) << 16) + static_cast<uint32_t>(slot);
}
inline bool isBendHandleId(uint32_t id) { return objectType(id) == 0x02 && (id & 0x00800000u); }
inline int32_t connectorPartIndex(uint32_t id) { return static_cast<int32_t>((id >> 16) & 0x7Fu); }
inline uint32_t connectorAnchorId(int32_t slot) {
  return ConnectorAnchorIdBase + static_cast<uint32_t>(slot);
}

}  // namespace topo
