#pragma once
#include <cstdint>

#include "history/change_tracker.h"

// The redo and undo handlers of every change kind. Each acts on the records through the model's
// operations (passing the scene on, so nodes are rebuilt when a scene exists) and, when it
// fails, may leave its own text in the payload's message.
namespace topo {

struct ChangePayload;
struct ConnectorDeletedPayload;
struct ConnectorL3Payload;
struct ElementAddedPayload;
struct ElementPropertiesPayload;
struct GroupPayload;

// Dispatches on the kind; a kind that does not exist, or a payload of the wrong type, fails.
bool applyChange(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo);

// Pieces that several kinds share.
bool applyGroup(GroupPayload& group, ChangeContext& context, bool redo);
// Places the element into its stored slot with its stored group, building its nodes.
bool placeStoredElement(const ElementAddedPayload& added, ChangeContext& context);
// Makes the deleted connector again in its slot: through the link with picks built from its
// stored ends, then its group, bend points, data values and layer-3 interface.
bool recreateConnector(const ConnectorDeletedPayload& stored, ChangeContext& context);
// Brings a connector's interface to one side of a kind-136 change (after: the redo side).
bool applyConnectorL3Side(const ConnectorL3Payload& payload, ChangeContext& context, bool after);
// Sets an element's name, label place, 3D text and layer-3 kind to one side of a kind-69
// change; with `interfaces` the kind-136 group is taken back when the old kind returns.
bool applyElementPropertiesSide(ElementPropertiesPayload& payload, ChangeContext& context, bool after,
                                bool interfaces);

// Handlers by family (element kinds, connector kinds, data and layer-3 kinds).
bool applyElementKind(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo, bool& known);
bool applyConnectorKind(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo, bool& known);
bool applyDataKind(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo, bool& known);

// Leaves a handler's failure text in the payload and returns false.
bool failWith(ChangePayload& payload, const char* text);

}  // namespace topo
