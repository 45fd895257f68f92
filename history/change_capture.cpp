/*
 * Turns live diagram records into payloads for the undo history, storing slots and copied values
 * so that a payload outlives the records it describes. Captures for an edit still to come must run
 * while the old state stands; completeMove and completeElementMesh then read the diagram again
 * once the edit is done. performLink makes the edit itself, because a merge has to be captured
 * before it and the resulting slot read after it. capturePaste runs after the edit and builds a
 * group in the order redo must follow. Captures of a single slot return null when nothing live is
 * there.
 */
#include "history/change_capture.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "history/change_tracker.h"
#include "history/link_records.h"
#include "model/diagram_clipboard.h"
#include "model/element_payload.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"
#include "texts/text_records.h"

namespace topo {

namespace {

// A null element becomes -1, which marks a connector end attached to nothing.
int32_t slotOrFree(const Diagram& d, const Element* e) { return e ? slotOf(d, e) : -1; }

Rgb colorOf(const int32_t (&c)[3]) { return Rgb{c[0], c[1], c[2]}; }

// Shared by the added and deleted payloads: the values needed to place the element again.
void fillAdded(const Element& e, int32_t slot, ElementAddedPayload& p) {
  p.slot = slot;
  p.position = e.position;
  p.rotation = e.rotation;
  p.scale = e.scale;
  p.color = colorOf(e.color);
  p.meshRef = e.meshRef;
  p.group = e.group;
}

ElementPropertiesSide propertiesOf(const Element& e) {
  ElementPropertiesSide side;
  // strnlen keeps the read inside the name field even when it holds no NUL.
  side.name.assign(e.name, strnlen(e.name, ElementNameSize - 1));
  side.namePosition = e.namePosition;
  side.text3d = e.text3d;
  side.text3dPosition = e.text3dPosition;
  side.text3dRotation = e.text3dRotation;
  side.l3Kind = e.l3Kind;
  return side;
}

// Starts with after equal to before, so fields the edit does not touch need no further work. The
// device or network part is filled only when both the kind and its record are present; otherwise
// it keeps its defaults and no interfaces are gathered.
void fillProperties(const Diagram& d, const Element& e, int32_t slot, bool withInterfaces,
                    ElementPropertiesPayload& p) {
  p.slot = slot;
  p.before = propertiesOf(e);
  p.after = p.before;
  const std::vector<L3Interface*>* interfaces = nullptr;
  if (e.l3Kind == L3KindDevice && e.l3Device) {
    const L3Device& device = *e.l3Device;
    p.device.properties = getDeviceProperties(device);
    p.device.routing = device.routing;
    p.device.monitors = device.monitors;
    p.device.arpEntries = device.arpEntries;
    p.device.scanned = device.scanned;
    p.device.depth = device.depth;
    p.graphs = e.graphs;
    interfaces = &device.interfaces;
  } else if (e.l3Kind == L3KindNetwork && e.l3Network) {
    p.network.ipv4Prefixes = e.l3Network->ipv4Prefixes;
    p.network.ipv6Prefixes = e.l3Network->ipv6Prefixes;
    p.network.depth = e.l3Network->depth;
    interfaces = &e.l3Network->interfaces;
  }
  if (!withInterfaces || !interfaces) return;
  for (const L3Interface* iface : *interfaces) {
    // Only interfaces that a connector carries come back with the connector.
    if (!iface || !iface->connector) continue;
    // The after side is left as constructed, the same value captureInterface returns for a
    // connector without an interface, so the member describes the interface going away.
    auto member = std::make_unique<ConnectorL3Payload>(slotOf(d, iface->connector));
    member->before = captureInterface(*iface->connector);
    addToGroup(p.interfaces, ChangeConnectorL3, std::move(member));
  }
}

}  // namespace

std::unique_ptr<ElementAddedPayload> captureElementAdded(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  if (!e) return nullptr;
  auto p = std::make_unique<ElementAddedPayload>(slot);
  fillAdded(*e, slot, *p);
  return p;
}

std::unique_ptr<ElementPropertiesPayload> captureElementProperties(const Diagram& d, int32_t slot,
                                                                  bool withInterfaces) {
  const Element* e = usedElement(d, slot);
  if (!e) return nullptr;
  auto p = std::make_unique<ElementPropertiesPayload>(slot);
  fillProperties(d, *e, slot, withInterfaces, *p);
  return p;
}

// Called with after false before the edit and with after true once it is done. The first call
// fills both sides and decides keepsNetwork; the second overwrites only the after side. Without a
// network the prefixes stay empty.
void captureInterfaceData(const L3Interface& iface, InterfaceDataPayload& payload, bool after) {
  L3InterfaceData data = getInterfaceData(iface);
  NetworkPrefixes prefixes;
  if (iface.network) {
    prefixes.ipv4 = iface.network->ipv4Prefixes;
    prefixes.ipv6 = iface.network->ipv6Prefixes;
  }
  if (!after) {
    payload.keepsNetwork = iface.network != nullptr;
    payload.before = data;
    payload.networkBefore = prefixes;
  }
  // The moves come last because the before side is copied from the same values.
  payload.after = std::move(data);
  payload.networkAfter = std::move(prefixes);
}

// A connector without an interface gives a snapshot whose exists flag is not set, so callers need
// no separate null case.
InterfaceSnapshot captureInterface(const Connector& c) {
  InterfaceSnapshot s;
  const L3Interface* iface = c.l3Interface.get();
  if (!iface) return s;
  s.exists = true;
  s.data = getInterfaceData(*iface);
  s.ifIndex = iface->ifIndex;
  s.ospf = iface->ospf;
  s.ospfv3 = iface->ospfv3;
  s.isis = iface->isis;
  return s;
}

// Both sides start alike; the after side has to be changed once the new interface state is known.
std::unique_ptr<ConnectorL3Payload> captureConnectorL3(const Diagram& d, int32_t slot) {
  const Connector* c = liveConnector(d, slot);
  if (!c) return nullptr;
  auto p = std::make_unique<ConnectorL3Payload>(slot);
  p->before = captureInterface(*c);
  p->after = p->before;
  return p;
}

std::unique_ptr<ConnectorDeletedPayload> captureConnectorDeleted(const Diagram& d, int32_t slot) {
  const Connector* c = liveConnector(d, slot);
  if (!c) return nullptr;
  auto p = std::make_unique<ConnectorDeletedPayload>(slot);
  p->shape = c->shape;
  p->group = c->group;
  p->end1 = slotOrFree(d, c->end1);
  p->end2 = slotOrFree(d, c->end2);
  // A hook index means something only on an attached end, so a free end stores -1 whatever the
  // record holds.
  p->hook1 = c->end1 ? c->hook1 : -1;
  p->hook2 = c->end2 ? c->hook2 : -1;
  // The payload's point array is fixed, so the count is capped before it bounds the copy.
  p->pointCount = std::min(c->pointCount, MaxPoints);
  for (int32_t i = 0; i < p->pointCount; ++i) p->points[i] = c->points[i].position;
  p->color = colorOf(c->color);
  p->width = c->width;
  p->data = c->dataValues;
  // Deleting frees the interface: taking the deletion back goes from none to this one.
  p->properties.slot = slot;
  p->properties.before = captureInterface(*c);
  return p;
}

// Gathers what goes with the element: its own values, its bindings as slots, and a group with one
// deletion payload for each live connector attached to it.
std::unique_ptr<ElementDeletedPayload> captureElementDeleted(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  if (!e) return nullptr;
  auto p = std::make_unique<ElementDeletedPayload>(slot);
  fillAdded(*e, slot, p->added);
  p->data = e->dataValues;
  p->remoteAccess = e->remoteAccess;
  // Interfaces are left out here because each connector captured below stores its own; taking them
  // twice would put the same interface into two payloads.
  fillProperties(d, *e, slot, false, p->properties);
  for (const Binding& b : e->bindings)
    if (b.element) p->bindings.push_back(StoredBinding{slotOf(d, b.element), b.ownHook, b.otherHook});
  // A connector can be listed more than once, for example when both its ends are on this element,
  // yet must be recreated only once.
  std::set<const Connector*> taken;
  for (const Connector* c : e->connectors) {
    if (!c || !c->live || !taken.insert(c).second) continue;
    addToGroup(p->connectors, ChangeConnectorDeleted, captureConnectorDeleted(d, slotOf(d, c)));
  }
  return p;
}

// Records where the listed objects stand before a move. Ids whose record is not in use are
// skipped, and ids after the first MaxChangeEntries recorded objects are left out, so the payload
// can hold fewer objects than were asked for.
std::unique_ptr<ObjectsMovedPayload> captureMove(const Diagram& d, const std::vector<uint32_t>& ids) {
  auto p = std::make_unique<ObjectsMovedPayload>();
  for (uint32_t id : ids) {
    if (p->objects.size() >= MaxChangeEntries) break;
    MovedObject o;
    o.id = id;
    const int32_t slot = objectSlot(id);
    if (objectType(id) == 0x01) {
      const Element* e = usedElement(d, slot);
      if (!e) continue;
      o.count = 1;
      o.before[0] = e->position;
    } else if (objectType(id) == 0x02) {
      const Connector* c = liveConnector(d, slot);
      if (!c) continue;
      if (isBendHandleId(id)) {
        // The handle may name a point the connector no longer has.
        const int32_t i = connectorPartIndex(id);
        if (i >= c->pointCount) continue;
        o.count = 1;
        o.before[0] = c->points[i].position;
      } else {
        // An id for some other part of the connector is replaced by the id of the whole, as all
        // its points are stored: with three bend points count is 3 and before[0] to before[2] are
        // filled.
        o.id = connectorId(slot);
        o.count = std::min(c->pointCount, MaxPoints);
        for (int32_t i = 0; i < o.count; ++i) o.before[i] = c->points[i].position;
      }
    } else if (objectType(id) == TextElementIdBase >> 24) {
      const TextElement* t = usedText(d, slot);
      if (!t) continue;
      o.count = 1;
      o.before[0] = t->position;
    } else {
      continue;
    }
    // Until completeMove runs, after equals before, so an object it cannot find later is recorded
    // as not moved.
    std::copy(o.before, o.before + MaxPoints, o.after);
    p->objects.push_back(o);
  }
  return p;
}

// Call this once the move is done, on the payload captureMove returned. It fills only the after
// positions; the list of objects and their counts stay as captured.
void completeMove(const Diagram& d, ObjectsMovedPayload& payload) {
  for (MovedObject& o : payload.objects) {
    const int32_t slot = objectSlot(o.id);
    if (objectType(o.id) == 0x01) {
      if (const Element* e = usedElement(d, slot)) o.after[0] = e->position;
    } else if (objectType(o.id) == TextElementIdBase >> 24) {
      if (const TextElement* t = usedText(d, slot)) o.after[0] = t->position;
    } else if (const Connector* c = liveConnector(d, slot)) {
      if (isBendHandleId(o.id)) {
        const int32_t i = connectorPartIndex(o.id);
        if (i < c->pointCount) o.after[0] = c->points[i].position;
      } else {
        // Both limits matter: count is the number captured and pointCount the number now. If 4
        // were captured and 3 remain, after[3] keeps its captured position.
        for (int32_t i = 0; i < o.count && i < c->pointCount; ++i) o.after[i] = c->points[i].position;
      }
    }
  }
}

// Must run before the bindings are removed. An element in use gets an entry even when it has no
// bindings, and partners are stored by slot whether or not they are in the list.
std::unique_ptr<HooksUnboundPayload> captureHooksUnbound(const Diagram& d, const std::vector<int32_t>& slots) {
  auto p = std::make_unique<HooksUnboundPayload>();
  std::set<std::pair<int32_t, int32_t>> pairs;
  for (int32_t slot : slots) {
    if (p->elements.size() >= MaxChangeEntries) break;
    const Element* e = usedElement(d, slot);
    if (!e) continue;
    UnboundElement entry;
    entry.slot = slot;
    for (const Binding& b : e->bindings) {
      if (!b.element) continue;
      const int32_t other = slotOf(d, b.element);
      // Ordering the two slots makes both directions the same key. For slots 7 and 3 bound to each
      // other and listed in that order, the entry under 7 gets flag 1 and the one under 3 gets
      // flag 0, so the pair is flagged once.
      const bool taken = pairs.insert({std::min(slot, other), std::max(slot, other)}).second;
      entry.entries.push_back(UnboundEntry{other, b.ownHook, b.otherHook, static_cast<uint8_t>(taken ? 1 : 0)});
    }
    p->elements.push_back(std::move(entry));
  }
  return p;
}

// Run this before the mesh is exchanged, while the bindings and connector hooks still refer to the
// old mesh. The after values are provisional until completeElementMesh replaces them.
std::unique_ptr<ElementMeshPayload> captureElementMesh(const Diagram& d, int32_t slot, int32_t newMeshRef) {
  const Element* e = usedElement(d, slot);
  if (!e) return nullptr;
  auto p = std::make_unique<ElementMeshPayload>(slot);
  p->meshBefore = e->meshRef;
  p->meshAfter = newMeshRef;
  p->positionBefore = p->positionAfter = e->position;
  p->scaleBefore = p->scaleAfter = e->scale;
  for (const Binding& b : e->bindings)
    if (b.element) p->bindingsBefore.push_back(StoredBinding{slotOf(d, b.element), b.ownHook, b.otherHook});
  for (const Connector* c : e->connectors) {
    if (!c || !c->live) continue;
    // Two separate tests, not an else: a connector with both ends on this element needs an entry
    // for end 1 and another for end 2.
    if (c->end1 == e) p->hooksBefore.push_back(StoredEndHook{slotOf(d, c), 1, c->hook1});
    if (c->end2 == e) p->hooksBefore.push_back(StoredEndHook{slotOf(d, c), 2, c->hook2});
  }
  return p;
}

// Reads the mesh back from the element instead of relying on the reference passed at capture. If
// the element is gone, the captured values stay.
void completeElementMesh(const Diagram& d, ElementMeshPayload& payload) {
  const Element* e = usedElement(d, payload.slot);
  if (!e) return;
  payload.meshAfter = e->meshRef;
  payload.positionAfter = e->position;
  payload.scaleAfter = e->scale;
}

// Makes the link and returns the payload that can repeat it or take it back. Null means no link
// was recorded.
std::unique_ptr<LinkPayload> performLink(Diagram& d, uint32_t pick1, const Vec3& point1, uint32_t pick2,
                                         const Vec3& point2, int32_t shape, Rgb color, float width,
                                         DiagramScene* scene) {
  auto p = std::make_unique<LinkPayload>();
  p->pick1 = pick1;
  p->pick2 = pick2;
  p->point1 = point1;
  p->point2 = point2;
  p->shape = shape;
  p->color = color;
  p->width = width;
  // In a merge the connector of pick2 is captured whole, as a deletion, while for the one of pick1
  // the bend points suffice. Both must be read before linkRecords changes them.
  if (linkIsMerge(linkCodeFor(d, pick1, pick2))) {
    const Connector* h = liveConnector(d, objectSlot(pick1));
    p->absorbed = captureConnectorDeleted(d, objectSlot(pick2));
    // Leaving here happens before linkRecords is called, so the diagram is still untouched.
    if (!h || !p->absorbed) return nullptr;
    p->keptPointCount = std::min(h->pointCount, MaxPoints);
    for (int32_t i = 0; i < p->keptPointCount; ++i) p->keptPoints[i] = h->points[i].position;
  }
  const LinkResult r = linkRecords(d, pick1, point1, pick2, point2, shape, color, width, -1, scene);
  if (r.slot < 0) return nullptr;
  // The slot and result word are known only after the link has been made.
  p->slot = r.slot;
  p->result = r.word;
  return p;
}

// Redo runs the members in this order, so elements exist before they are bound and before
// connectors attach to them; undo runs in reverse and removes the connectors first.
std::unique_ptr<GroupPayload> capturePaste(const Diagram& d, const PasteResult& result, const MeshCatalog* meshes) {
  auto group = std::make_unique<GroupPayload>();
  for (int32_t slot : result.elements) {
    const Element* e = usedElement(d, slot);
    if (!e) continue;
    addToGroup(*group, ChangeElementAdded, captureElementAdded(d, slot));
    // Placing the element again gives it the mesh's defaults; the pasted values come after.
    Element defaults;
    // Works on a scratch element, so the pasted one is not disturbed. Without a catalog a null
    // mesh is passed.
    resetElementPayload(defaults, meshes ? meshes->findMesh(e->meshRef) : nullptr);
    auto data = std::make_unique<DataValuesPayload>(slot);
    data->before = defaults.dataValues;
    data->after = e->dataValues;
    addToGroup(*group, ChangeElementData, std::move(data));
    auto remote = std::make_unique<RemoteAccessPayload>(slot);
    remote->before = defaults.remoteAccess;
    remote->after = e->remoteAccess;
    addToGroup(*group, ChangeElementRemoteAccess, std::move(remote));
  }
  for (const PastedBinding& b : result.bindings) {
    auto bound = std::make_unique<HooksBoundPayload>(b.a);
    bound->b = b.b;
    bound->hookA = b.hookA;
    bound->hookB = b.hookB;
    // Taken from the paste result, because the diagram now holds the position after binding.
    bound->positionBefore = b.positionBefore;
    addToGroup(*group, ChangeHooksBound, std::move(bound));
  }
  for (int32_t slot : result.connectors) {
    const Connector* c = liveConnector(d, slot);
    // Both ends must be attached, since the two picks are built from their element slots.
    if (!c || !c->end1 || !c->end2) continue;
    auto link = std::make_unique<LinkPayload>(slot);
    const int32_t a = slotOf(d, c->end1);
    const int32_t b = slotOf(d, c->end2);
    // A negative hook means the end sits on the element's body, so the pick is the element itself;
    // otherwise it is that hook's marker.
    link->pick1 = c->hook1 < 0 ? elementId(a) : hookMarkerId(a, c->hook1);
    link->pick2 = c->hook2 < 0 ? elementId(b) : hookMarkerId(b, c->hook2);
    // With hook1 = 2 and hook2 = -1 this gives LinkHookBody.
    link->result = c->hook2 >= 0 ? (c->hook1 >= 0 ? LinkHookHook : LinkBodyHook)
                                 : (c->hook1 >= 0 ? LinkHookBody : LinkBodyBody);
    link->shape = c->shape;
    link->color = colorOf(c->color);
    link->width = c->width;
    addToGroup(*group, ChangeLink, std::move(link));
    // The link comes first and the points follow in rising index, so on redo each insertion finds
    // the lower points in place: 0, then 1, then 2. Undo takes out the highest index first,
    // leaving the lower ones unshifted.
    for (int32_t i = 0; i < c->pointCount; ++i) {
      auto point = std::make_unique<BendPointPayload>(slot);
      point->index = i;
      point->position = c->points[i].position;
      addToGroup(*group, ChangePointInserted, std::move(point));
    }
  }
  return group;
}

}  // namespace topo
