/*
 * Edits the connector records of a diagram and reports each change to the scene, if one is given.
 * An edit looks up its slot, checks its input, writes the record and calls the scene last;
 * deletion alone calls it first. A connector's end pointers and the references its elements hold
 * describe the same links, so they are changed together. Free ends and bends share one point
 * array: a free first end is its first point and a free second end its last. Hence adding,
 * deleting or detaching can change which point is an end.
 */
#include "model/diagram_connectors.h"

#include <algorithm>
#include <cmath>

#include "model/diagram_scene.h"
#include "model/element_payload.h"
#include "model/object_ids.h"

namespace topo {

using irr::core::vector3df;

namespace {

// One NaN or infinite axis refuses the whole vector; once stored, it would survive every later
// addition.
bool finite(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }
bool colorInRange(int32_t v) { return v >= 0 && v <= 255; }
// With a hookCount of 4 this accepts -1 to 3; with 0 it accepts only -1, the origin.
bool hookFits(const Element& e, int32_t hook) { return hook >= -1 && hook < e.hookCount; }

// The stricter lookup, used by the point moves. The other edits use liveConnector and so also work
// on a connector outside the active group.
Connector* editableConnector(Diagram& d, int32_t slot) {
  Connector* c = liveConnector(d, slot);
  return c && c->editable ? c : nullptr;
}

// For changes to the ends, the number of points or the look; pure point moves report through
// placed instead.
void rebuilt(const Diagram& d, int32_t slot, DiagramScene* scene) {
  if (scene) scene->connectorRebuilt(d, slot);
}

void placed(const Diagram& d, int32_t slot, DiagramScene* scene) {
  if (scene) scene->connectorPlaced(d, slot);
}

// The point array is left alone: the point that stood for the free end stays and becomes the bend
// nearest the element.
bool attachEnd(Diagram& d, int32_t slot, bool first, int32_t element, int32_t hook, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  Element* e = usedElement(d, element);
  if (!c || !e || !hookFits(*e, hook)) return false;
  // A reference to the pointer, so that assigning to end below writes the connector's own field.
  Element*& end = first ? c->end1 : c->end2;
  Element* other = first ? c->end2 : c->end1;
  if (end || other == e) return false;
  // Taking the reference can fail, so it comes before the end is written and a refusal changes
  // nothing.
  if (!addConnectorRef(*e, c)) return false;
  end = e;
  (first ? c->hook1 : c->hook2) = hook;
  rebuilt(d, slot, scene);
  return true;
}

// Adds no point: the nearest existing one becomes the free end. A connector attached at both ends
// with no bends therefore cannot be detached until a point is inserted.
bool detachEnd(Diagram& d, int32_t slot, bool first, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c) return false;
  Element*& end = first ? c->end1 : c->end2;
  const Element* other = first ? c->end2 : c->end1;
  if (!end) return false;
  // The end that goes free is drawn from a point of its own.
  if (c->pointCount < (other ? 1 : 2)) return false;
  // The reference must go while end still names the element; the next line forgets it.
  removeConnectorRef(*end, c);
  end = nullptr;
  (first ? c->hook1 : c->hook2) = -1;
  rebuilt(d, slot, scene);
  return true;
}

}  // namespace

bool connect(Diagram& d, int32_t slot, int32_t end1, int32_t hook1, int32_t end2, int32_t hook2, int32_t shape,
             Rgb color, float width, const vector3df& free1, const vector3df& free2, bool buildNode,
             DiagramScene* scene) {
  if (slot < 0 || slot >= d.connectorSlotCount()) return false;
  Connector& c = *d.connectorSlots[static_cast<size_t>(slot)];
  if (c.live) return false;
  Element* e1 = nullptr;
  Element* e2 = nullptr;
  // Only -1 means a free end; any other value, -2 included, must name a used element.
  if (end1 != -1 && !(e1 = usedElement(d, end1))) return false;
  if (end2 != -1 && !(e2 = usedElement(d, end2))) return false;
  // Two free ends are both null and so compare equal, which is allowed; hence the test for e1.
  if (e1 && e1 == e2) return false;
  if ((e1 && !hookFits(*e1, hook1)) || (e2 && !hookFits(*e2, hook2))) return false;
  if (shape < ShapeLine || shape > ShapeDoubleArrow) return false;
  if (!colorInRange(color.r) || !colorInRange(color.g) || !colorInRange(color.b)) return false;
  // The coordinates given for an attached end are not checked because they are never stored.
  if (!std::isfinite(width) || (!e1 && !finite(free1)) || (!e2 && !finite(free2))) return false;

  // The last steps that can fail. If the second element refuses, the first gives its reference
  // back, so no element is left pointing at a free slot.
  if (e1 && !addConnectorRef(*e1, &c)) return false;
  if (e2 && !addConnectorRef(*e2, &c)) {
    if (e1) removeConnectorRef(*e1, &c);
    return false;
  }
  c.sceneId = connectorId(slot);
  c.shape = shape;
  c.group = d.activeGroup;
  c.end1 = e1;
  c.end2 = e2;
  c.hook1 = e1 ? hook1 : -1;
  c.hook2 = e2 ? hook2 : -1;
  c.pointCount = 0;
  for (ConnectorPoint& p : c.points) p = ConnectorPoint{};
  // Two free ends give free1, free2 and a count of 2; with only the second free, free2 lands at
  // index 0 and the count is 1.
  if (!e1) c.points[c.pointCount++].position = free1;
  if (!e2) c.points[c.pointCount++].position = free2;
  c.color[0] = color.r;
  c.color[1] = color.g;
  c.color[2] = color.b;
  c.width = width;
  c.live = 1;
  c.editable = 1;
  c.handlesShown = 1;
  c.selected = 0;
  c.hasMonitors = 0;
  emptyConnectorData(c);
  if (buildNode && scene) scene->connectorBuilt(d, slot);
  return true;
}

int32_t addConnector(Diagram& d, int32_t end1, int32_t hook1, int32_t end2, int32_t hook2, int32_t shape, Rgb color,
                     float width, const vector3df& free1, const vector3df& free2, DiagramScene* scene) {
  const int32_t slot = findFreeConnectorSlot(d);
  if (slot < 0) return -1;
  // When connect refuses, the slot found stays free for the next search.
  return connect(d, slot, end1, hook1, end2, hook2, shape, color, width, free1, free2, true, scene) ? slot : -1;
}

bool deleteConnector(Diagram& d, int32_t slot, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c) return false;
  // The scene is told first, while the slot is live and its points and ends can still be read.
  if (scene) scene->connectorRemoved(d, slot);
  c->pointCount = 0;
  if (c->end1) removeConnectorRef(*c->end1, c);
  if (c->end2) removeConnectorRef(*c->end2, c);
  c->end1 = nullptr;
  c->end2 = nullptr;
  releaseConnectorInterface(*c);
  c->hasMonitors = 0;
  c->selected = 0;
  c->live = 0;
  // Deleting slot 3 with the start at 7 moves it to 3; deleting slot 9 leaves it at 7, as the
  // start must not pass a free slot.
  d.connectorSearchStart = std::min(d.connectorSearchStart, slot);
  return true;
}

int32_t insertPoint(Diagram& d, int32_t slot, int32_t i, const vector3df& p, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c || c->pointCount >= MaxPoints || i < 0 || i > c->pointCount || !finite(p)) return -1;
  // Shifts from the back so nothing is overwritten early: inserting at 1 in A B C moves C to 3,
  // then B to 2. When i equals pointCount nothing shifts and the point is appended.
  for (int32_t k = c->pointCount; k > i; --k) c->points[k] = c->points[k - 1];
  c->points[i] = ConnectorPoint{p, 0};
  ++c->pointCount;
  rebuilt(d, slot, scene);
  return static_cast<int32_t>(bendHandleId(slot, i));
}

bool deletePoint(Diagram& d, int32_t slot, int32_t i, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c || i < 0 || i >= c->pointCount) return false;
  const bool freeStart = i == 0 && !c->end1;
  const bool freeEnd = i == c->pointCount - 1 && !c->end2;
  // With 3 points the neighbour can take over as the free end; with 2 the deletion is refused.
  if ((freeStart || freeEnd) && c->pointCount < 3) return false;
  for (int32_t k = i; k + 1 < c->pointCount; ++k) c->points[k] = c->points[k + 1];
  --c->pointCount;
  // Clears the vacated entry, which would otherwise keep a copy of the last point.
  c->points[c->pointCount] = ConnectorPoint{};
  rebuilt(d, slot, scene);
  return true;
}

bool movePoint(Diagram& d, int32_t slot, int32_t i, const vector3df& delta, DiagramScene* scene) {
  Connector* c = editableConnector(d, slot);
  if (!c || i < 0 || i >= c->pointCount || !finite(delta)) return false;
  c->points[i].position += delta;
  placed(d, slot, scene);
  return true;
}

bool raisePoint(Diagram& d, int32_t slot, int32_t i, float dy, DiagramScene* scene) {
  Connector* c = editableConnector(d, slot);
  if (!c || i < 0 || i >= c->pointCount || !std::isfinite(dy)) return false;
  // Landing exactly on the floor is allowed: from height 2, a dy of -2 passes and -2.5 is refused.
  if (c->points[i].position.Y + dy < 0.0f) return false;
  c->points[i].position.Y += dy;
  placed(d, slot, scene);
  return true;
}

bool moveAllPoints(Diagram& d, int32_t slot, const vector3df& delta, DiagramScene* scene) {
  Connector* c = editableConnector(d, slot);
  if (!c || !finite(delta)) return false;
  // Each point is judged alone. With a delta.Y of -1, a point at 0.5 stays put on all three axes
  // while one at 3 moves, so the shape may change. The result is true even if no point moved.
  for (int32_t k = 0; k < c->pointCount; ++k)
    if (c->points[k].position.Y + delta.Y >= 0.0f) c->points[k].position += delta;
  placed(d, slot, scene);
  return true;
}

bool raiseAllPoints(Diagram& d, int32_t slot, float dy, DiagramScene* scene) {
  // A dy that is not finite is refused by the check on the whole delta.
  return moveAllPoints(d, slot, vector3df(0, dy, 0), scene);
}

bool attachEnd1(Diagram& d, int32_t slot, int32_t element, int32_t hook, DiagramScene* scene) {
  return attachEnd(d, slot, true, element, hook, scene);
}

bool attachEnd2(Diagram& d, int32_t slot, int32_t element, int32_t hook, DiagramScene* scene) {
  return attachEnd(d, slot, false, element, hook, scene);
}

bool detachEnd1(Diagram& d, int32_t slot, DiagramScene* scene) { return detachEnd(d, slot, true, scene); }
bool detachEnd2(Diagram& d, int32_t slot, DiagramScene* scene) { return detachEnd(d, slot, false, scene); }

bool setEndHook(Diagram& d, int32_t slot, int32_t element, int32_t hook, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  Element* e = usedElement(d, element);
  if (!c || !e || !hookFits(*e, hook)) return false;
  // The two ends are never the same element, so at most one branch can match.
  if (c->end1 == e)
    c->hook1 = hook;
  else if (c->end2 == e)
    c->hook2 = hook;
  else
    return false;
  rebuilt(d, slot, scene);
  return true;
}

bool setConnectorShape(Diagram& d, int32_t slot, int32_t shape, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c || shape < ShapeLine || shape > ShapeDoubleArrow) return false;
  c->shape = shape;
  rebuilt(d, slot, scene);
  return true;
}

bool setConnectorColor(Diagram& d, int32_t slot, int32_t r, int32_t g, int32_t b, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c || !colorInRange(r) || !colorInRange(g) || !colorInRange(b)) return false;
  c->color[0] = r;
  c->color[1] = g;
  c->color[2] = b;
  rebuilt(d, slot, scene);
  return true;
}

bool setConnectorWidth(Diagram& d, int32_t slot, float width, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c || !std::isfinite(width)) return false;
  c->width = width;
  rebuilt(d, slot, scene);
  return true;
}

bool setConnectorGroup(Diagram& d, int32_t slot, int32_t group, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c || group < 0 || group >= GroupCount) return false;
  c->group = group;
  // Leaving the active group makes the point moves refuse this connector; its look, ends and point
  // count can still be changed.
  c->editable = group == d.activeGroup ? 1 : 0;
  rebuilt(d, slot, scene);
  return true;
}

}  // namespace topo
