#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <vector>

#include "model/connector.h"
#include "model/element.h"

// Where the diagram's nodes go: pure placement formulas shared by building, placing and the
// benchmarks, kept apart from the engine calls so they can be checked on their own.
namespace topo {

// Position, rotation and scale of one connector segment from A to B.
struct SegmentPlacement {
  irr::core::vector3df position;
  irr::core::vector3df rotation;
  irr::core::vector3df scale;
};
SegmentPlacement placeSegment(const irr::core::vector3df& a, const irr::core::vector3df& b, float width);

// The polyline a connector is drawn along: end1's hook (or origin), the bend points, end2's hook
// (or origin). Segment i joins chain[i] and chain[i + 1].
std::vector<irr::core::vector3df> connectorChain(const Connector& c);

// Element-local offset of the name label for namePosition 0-5; false for 6 (no label).
bool nameLabelOffset(const Element& e, irr::core::vector3df& offset);

// Local positions of the three handles under the (scaled) mesh node.
irr::core::vector3df scaleHandlePosition(const Element& e);
irr::core::vector3df rotateHandlePosition(const Element& e);
irr::core::vector3df heightHandlePosition(const Element& e);
// 1 / scale per axis: children keep their size whatever the element's scale.
irr::core::vector3df inverseScale(const Element& e);

// Where the monitor anchor of a connector sits: the middle of its first segment raised by 0.2.
irr::core::vector3df anchorPosition(const std::vector<irr::core::vector3df>& chain);

}  // namespace topo
