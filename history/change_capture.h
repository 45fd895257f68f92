#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "history/change_payloads.h"
#include "model/diagram.h"

// Fill payloads from the records as they are, so that the tools, commands and windows that record
// changes read every stored value in one place. A capture made before a change holds the old
// values (and the new ones equal to them until the caller or a `complete` call fills them);
// element-added payloads are captured after the element exists.
namespace topo {

class DiagramScene;
class MeshCatalog;
struct PasteResult;

// Kind 64: the element in `slot` as placeElement would fill it again. Null for a free slot.
std::unique_ptr<ElementAddedPayload> captureElementAdded(const Diagram& d, int32_t slot);
// Kind 69: both sides hold the element's current properties; when it is a layer-3 device or
// network, the device or network is kept and, with `withInterfaces`, one kind-136 change per
// interface on it (the interface before, none after).
std::unique_ptr<ElementPropertiesPayload> captureElementProperties(const Diagram& d, int32_t slot,
                                                                  bool withInterfaces = true);
// The interface a connector carries (exists = false when none).
InterfaceSnapshot captureInterface(const Connector& c);
// Kind 138: the interface's data and, when it is attached to a network, the network's prefix
// lists, as they are now: `after` false fills the before side (and the after side with the same),
// true fills the after side.
void captureInterfaceData(const L3Interface& iface, InterfaceDataPayload& payload, bool after);
// Kind 136: before and after both the connector's current interface.
std::unique_ptr<ConnectorL3Payload> captureConnectorL3(const Diagram& d, int32_t slot);
// Kind 129: everything needed to make the connector again. Null for a free slot.
std::unique_ptr<ConnectorDeletedPayload> captureConnectorDeleted(const Diagram& d, int32_t slot);
// Kind 65: the element, its data, remote access, properties, bindings and one kind-129 change
// per live connector. Null for a free slot.
std::unique_ptr<ElementDeletedPayload> captureElementDeleted(const Diagram& d, int32_t slot);

// Kind 66: up to 100 objects (elements, whole connectors, bend-point handles); identifiers of
// other types, out of range or of free slots are left out. completeMove reads the new positions.
std::unique_ptr<ObjectsMovedPayload> captureMove(const Diagram& d, const std::vector<uint32_t>& ids);
void completeMove(const Diagram& d, ObjectsMovedPayload& payload);

// Kind 80: the bindings of up to 100 elements; a pair that an earlier element already took is
// listed but not taken.
std::unique_ptr<HooksUnboundPayload> captureHooksUnbound(const Diagram& d, const std::vector<int32_t>& slots);

// Kind 76 before the mesh changes, and its completion afterwards.
std::unique_ptr<ElementMeshPayload> captureElementMesh(const Diagram& d, int32_t slot, int32_t newMeshRef);
void completeElementMesh(const Diagram& d, ElementMeshPayload& payload);

// Kind 128: runs the link (history/link_records.h) and returns its record, or null when the link
// changed nothing. A merge keeps the absorbed connector and the survivor's former points.
std::unique_ptr<LinkPayload> performLink(Diagram& d, uint32_t pick1, const Vec3& point1, uint32_t pick2,
                                         const Vec3& point2, int32_t shape, Rgb color, float width,
                                         DiagramScene* scene = nullptr);

// Kind 1 for a paste: per element 64, 70 and 71 (from the mesh's defaults to the pasted
// values), then 79 per binding, then per connector 128 (a link between the two elements) and
// 133 per bend point.
std::unique_ptr<GroupPayload> capturePaste(const Diagram& d, const PasteResult& result, const MeshCatalog* meshes);

}  // namespace topo
