#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>

#include "routing/routing_records.h"

// Grouping of the diagram's layer-3 devices into routing-protocol areas and BGP groups. Each
// computation fills a fresh set; false (with the set emptied) when the diagram holds an
// interface whose connector has lost an end, which leaves nothing to draw.
namespace topo {

struct Diagram;
struct Element;

// version 2: OSPF, 3: OSPFv3.
bool computeOspfAreas(const Diagram& d, int version, RoutingAreaSet& out);
bool computeIsisAreas(const Diagram& d, RoutingAreaSet& out);
bool computeBgpGroups(const Diagram& d, RoutingAreaSet& out);
// The computation of any protocol.
bool computeRoutingAreas(const Diagram& d, int protocol, RoutingAreaSet& out);

// The area palette entry for the counter value (counter mod 8) as (red, green, blue) of the
// protocol: OSPF (e0, e1, e2), OSPFv3 (e0, e2, e1), IS-IS Level 1 (e2, e0, e1).
void areaColour(int protocol, int counter, uint8_t rgb[3]);
void bgpColour(int counter, uint8_t rgb[3]);

// The top of an element: its y plus its y scale times its mesh's height.
irr::core::vector3df elementTop(const Element& e);

// Label texts: "STUB 0.0.0.1", "T.STUB0.0.0.1", "NSSA 0.0.0.1", "0.0.0.1"; "Level 2"; the IS-IS
// area address "49.0001" ("unknown" for a length outside 3..13); "AS: 64512".
std::string areaLabelText(const RoutingArea& area);
std::string isisAreaLabel(const IsisArea& area, int32_t length);
std::string bgpLabelText(int32_t asNumber);

}  // namespace topo
