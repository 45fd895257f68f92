#pragma once
#include <cstdint>
#include <vector>

#include "discovery/gravity.h"

// Drawing the results of a discovery run (or of an IP-data import) into the diagram: a new
// picture of networks and devices laid out as a tree of networks and improved by the gravity
// simulation, or one device merged into an existing device element.
namespace topo {

struct AppState;
class EditorHost;
class DiscoveryEngine;
struct Element;

// CREATE of a run started from the "AutoDiscovery" window: one element per drawn network and
// device, connectors carrying the interfaces, then ten seconds of gravity while frames are drawn.
// Null draw flags draw everything. The records handed to the diagram leave the engine.
bool createDiscoveredDiagram(AppState& app, EditorHost& host, DiscoveryEngine& engine,
                             const std::vector<uint8_t>* deviceDraw,
                             const std::vector<uint8_t>* networkDraw);
// The same with the gravity run's duration, clock, random source and 3D switch given (the form
// above takes ten seconds of the tick counter and "Apply Gravity in 3D"); the frame function is
// the drawing's own.
bool createDiscoveredDiagram(AppState& app, EditorHost& host, DiscoveryEngine& engine,
                             const std::vector<uint8_t>* deviceDraw,
                             const std::vector<uint8_t>* networkDraw, const GravityOptions& gravity);
// CREATE of a run started from a device element: the element takes the one device found.
// false, changing nothing, unless the element is a device element and exactly one device was found.
bool mergeDiscoveredDevice(AppState& app, EditorHost& host, Element& element,
                           DiscoveryEngine& engine, const std::vector<uint8_t>* networkDraw);

}  // namespace topo
