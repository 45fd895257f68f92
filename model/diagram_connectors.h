#pragma once
#include <irrlicht.h>

#include <cstdint>

#include "model/diagram.h"

// Operations on the connectors of a diagram, named by slot index. Ends are element slots, -1 for
// a free end; a hook of -1 is the element's origin. Each takes the scene that shows the diagram,
// or null to change the records only. Refusals return -1 or false and leave the records unchanged.
namespace topo {

class DiagramScene;

// Fills the free connector slot `slot`. Refused when the slot is out of range or live, a given
// end is not an element, both ends are the same element, a hook is below -1 or not below its
// element's hookCount, the shape is not 0-3, a colour channel is outside 0-255, or a value is
// not finite. A free end's coordinates become a point (the first for end1, the last for end2).
bool connect(Diagram& d, int32_t slot, int32_t end1, int32_t hook1, int32_t end2, int32_t hook2, int32_t shape,
             Rgb color, float width, const irr::core::vector3df& free1, const irr::core::vector3df& free2,
             bool buildNode, DiagramScene* scene = nullptr);
// connect into the lowest free slot (growing by 100 when none is free); the slot or -1.
int32_t addConnector(Diagram& d, int32_t end1, int32_t hook1, int32_t end2, int32_t hook2, int32_t shape,
                     Rgb color, float width, const irr::core::vector3df& free1,
                     const irr::core::vector3df& free2, DiagramScene* scene = nullptr);
// Removes the nodes, empties the points, takes the connector off both ends, frees its layer-3
// interface, clears hasMonitors and frees the slot.
bool deleteConnector(Diagram& d, int32_t slot, DiagramScene* scene = nullptr);

// Bend points. insertPoint puts a point before position i (0..pointCount) and returns the
// identifier of its handle, or -1 (16 points already, i out of range). deletePoint refuses an
// index out of range, and the point of a free end while the connector has fewer than 3 points.
int32_t insertPoint(Diagram& d, int32_t slot, int32_t i, const irr::core::vector3df& p, DiagramScene* scene = nullptr);
bool deletePoint(Diagram& d, int32_t slot, int32_t i, DiagramScene* scene = nullptr);
// Point moves act only on a live, editable connector. raisePoint refuses to take the point below
// the floor; the "all" forms move each point only where it stays at or above it.
bool movePoint(Diagram& d, int32_t slot, int32_t i, const irr::core::vector3df& delta, DiagramScene* scene = nullptr);
bool raisePoint(Diagram& d, int32_t slot, int32_t i, float dy, DiagramScene* scene = nullptr);
bool moveAllPoints(Diagram& d, int32_t slot, const irr::core::vector3df& delta, DiagramScene* scene = nullptr);
bool raiseAllPoints(Diagram& d, int32_t slot, float dy, DiagramScene* scene = nullptr);

// Ends. Attaching works only on a free end and never to the element at the other end; detaching
// keeps enough points to draw (1 when the other end is attached, 2 when it is free). setEndHook
// changes the hook of whichever end is that element.
bool attachEnd1(Diagram& d, int32_t slot, int32_t element, int32_t hook, DiagramScene* scene = nullptr);
bool attachEnd2(Diagram& d, int32_t slot, int32_t element, int32_t hook, DiagramScene* scene = nullptr);
bool detachEnd1(Diagram& d, int32_t slot, DiagramScene* scene = nullptr);
bool detachEnd2(Diagram& d, int32_t slot, DiagramScene* scene = nullptr);
bool setEndHook(Diagram& d, int32_t slot, int32_t element, int32_t hook, DiagramScene* scene = nullptr);

// Look.
bool setConnectorShape(Diagram& d, int32_t slot, int32_t shape, DiagramScene* scene = nullptr);
bool setConnectorColor(Diagram& d, int32_t slot, int32_t r, int32_t g, int32_t b, DiagramScene* scene = nullptr);
bool setConnectorWidth(Diagram& d, int32_t slot, float width, DiagramScene* scene = nullptr);
// Group 0-4; the connector is editable exactly when its group is the active group.
bool setConnectorGroup(Diagram& d, int32_t slot, int32_t group, DiagramScene* scene = nullptr);

}  // namespace topo
