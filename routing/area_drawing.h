#pragma once
#include <cstdint>

#include "routing/routing_records.h"

// The areas of one protocol in the scene: surfaces on the floor under the devices, their labels,
// the ASBR and Reflector labels, the metric labels and the bars of virtual links and peerings.
// Every node is a child of the scene's root with an identifier of routingNodeId.
namespace topo {

struct GraphicsContext;

// Removes everything drawn earlier for the set's protocol and draws it anew in the style (0
// square, 1 surrounding area, 2 bounding ellipse). When a piece cannot be made, everything drawn
// by the call is removed and the result is false. Without a scene nothing is drawn (true).
bool drawRoutingAreas(GraphicsContext& g, const RoutingAreaSet& set, int style);
// Removes every scene node of the protocol.
void clearRoutingAreas(GraphicsContext& g, int protocol);
// The scene nodes of the protocol now in the scene.
int countRoutingNodes(GraphicsContext& g, int protocol);

}  // namespace topo
