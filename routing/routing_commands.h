#pragma once

// The toolbar toggles "Show/Hide OSPF", "Show/Hide OSPFv3", "Show/Hide ISIS" and "Show/Hide BGP"
// on the application's four area sets.
#include <string>

namespace topo {

struct AppState;

// The first press computes the protocol's areas and draws them in the preferred style; the next
// clears them and drops what was computed. A computation or drawing that fails leaves nothing
// drawn and no set kept.
void toggleRoutingAreas(AppState& app, int protocol);
// Whether the protocol's areas are shown.
bool routingAreasShown(const AppState& app, int protocol);
// Drops every set and its nodes: the diagram they were computed from goes.
void forgetRoutingAreas(AppState& app);
// For the control channel: "@nodes count=N ids=HASH routing=O,V,I,B", every scene node below
// the root, an FNV-1a hash of their sorted identifiers, and the routing-area nodes per protocol.
std::string describeSceneNodes(AppState& app);

}  // namespace topo
