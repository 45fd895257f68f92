#pragma once
// The parts of an element or connector that belong to other modules of the model: the data
// values, the remote-access entries, the layer-3 records and the graphs. The diagram operations
// reach them only through these calls.
namespace topo {

struct Element;
struct Connector;
struct MeshInfo;

// Empties the data values and remote-access entries and fills them with copies of the mesh's
// defaults (none for a null mesh). False when a copy could not be made (the lists are then empty).
bool resetElementPayload(Element& e, const MeshInfo* mesh);
// Replaces the data values and remote-access entries of `to` with copies of those of `from`.
bool copyElementPayload(const Element& from, Element& to);
// Deletes the element's layer-3 record (detaching and freeing the interfaces that hang on it)
// and sets l3Kind to 0.
void releaseElementL3(Element& e);
// Deletes the element's graphs.
void releaseElementGraphs(Element& e);
// Frees the connector's layer-3 interface, detaching it from its device and network.
void releaseConnectorInterface(Connector& c);
// Empties the connector's data values.
void emptyConnectorData(Connector& c);

}  // namespace topo
