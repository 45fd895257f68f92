// Redo and undo of the element kinds: added, deleted, moved, rotated, rescaled, colours, group
// assignment, mesh, hooks bound and unbound.
#include <new>

#include "history/change_apply.h"
#include "history/change_texts.h"
#include "history/change_payloads.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/diagram_scene.h"
#include "model/object_ids.h"

namespace topo {

namespace {

// Most handlers below skip such a slot and carry on as if the change were done. A free slot within
// the table passes this test and is left to the called operation.
bool elementOutOfRange(const Diagram& d, int32_t slot) { return slot < 0 || slot >= d.elementSlotCount(); }
bool connectorOutOfRange(const Diagram& d, int32_t slot) { return slot < 0 || slot >= d.connectorSlotCount(); }

bool elementAdded(ElementAddedPayload& p, ChangeContext& c, bool redo) {
  if (redo) {
    // placeStoredElement requires the recorded slot, because later changes in the history name the
    // element by that number.
    if (!placeStoredElement(p, c)) return failWith(p, "Element creation could not be redone.");
    return true;
  }
  if (elementOutOfRange(c.diagram, p.slot)) return true;
  return deleteElement(c.diagram, p.slot, c.scene);
}

bool elementDeleted(ElementDeletedPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  if (redo) {
    if (elementOutOfRange(d, p.slot)) return true;
    return deleteElement(d, p.slot, c.scene);
  }
  const char* text = "Delete element undo error";
  // The nested record must name the same slot as the deletion, since the steps below use the outer
  // slot for the element just placed.
  if (p.added.slot != p.slot || !placeStoredElement(p.added, c)) return failWith(p, text);
  // The slot can be read directly here, as a successful placement means that the element is in it.
  Element& e = *d.elementSlots[static_cast<size_t>(p.slot)];
  try {
    e.dataValues = p.data;
    e.remoteAccess = p.remoteAccess;
  } catch (const std::bad_alloc&) {
    return failWith(p, text);
  }
  // The stored position is already the snapped one, so the bindings come back without a move.
  for (const StoredBinding& b : p.bindings)
    if (!addStoredBinding(d, p.slot, b.ownHook, b.other, b.otherHook)) return failWith(p, text);
  // The connectors are not back yet: their interfaces return with them.
  if (!applyElementPropertiesSide(p.properties, c, false, false)) return failWith(p, text);
  // Undoing the group recreates each recorded connector, and that needs its end elements in place,
  // so it comes last.
  if (!applyGroup(p.connectors, c, false)) return failWith(p, text);
  return true;
}

bool objectsMoved(ObjectsMovedPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  for (const MovedObject& o : p.objects) {
    // An object may have several positions: an element, a text or a bend handle uses the first,
    // and a whole connector uses one per point.
    const Vec3* to = redo ? o.after : o.before;
    const int32_t slot = objectSlot(o.id);
    switch (objectType(o.id)) {
      case 0x01:
        // This leaves the switch and not the loop, so the remaining objects are still moved.
        if (elementOutOfRange(d, slot)) break;
        if (o.count < 1 || !moveElementTo(d, slot, to[0], c.scene)) return false;
        break;
      case 0x02: {
        if (connectorOutOfRange(d, slot)) break;
        Connector* k = liveConnector(d, slot);
        if (!k) return false;
        if (isBendHandleId(o.id)) {
          const int32_t i = connectorPartIndex(o.id);
          // The handle names a point by index, which must still exist: on a connector with three
          // points, index 3 fails.
          if (o.count < 1 || i >= k->pointCount) return false;
          k->points[i].position = to[0];
        } else {
          // A connector with fewer points than were recorded fails before any is written. One with
          // more keeps its extra points where they are.
          if (o.count > k->pointCount) return false;
          for (int32_t i = 0; i < o.count; ++i) k->points[i].position = to[i];
        }
        // The points were written straight into the record, so the scene has to be told of the new
        // placing.
        if (c.scene) c.scene->connectorPlaced(d, slot);
        break;
      }
      // The type is the top byte of an identifier, so the text base is shifted down to compare
      // with it.
      case TextElementIdBase >> 24:
        if (slot >= textSlotCount(d)) break;
        if (o.count < 1 || !moveTextTo(d, slot, to[0], c.texts)) return false;
        break;
      default: break;
    }
  }
  return true;
}

bool elementRotated(ElementRotatedPayload& p, ChangeContext& c, bool redo) {
  if (elementOutOfRange(c.diagram, p.slot)) return true;
  // The turn is relative, so the difference is passed: from 30 to 90, redo turns by 60 and undo by
  // -60. The result is the recorded angle if the element stands at the other side's angle.
  return rotateElementBy(c.diagram, p.slot, redo ? p.after - p.before : p.before - p.after, c.scene);
}

bool elementRescaled(ElementRescaledPayload& p, ChangeContext& c, bool redo) {
  if (elementOutOfRange(c.diagram, p.slot)) return true;
  // Unlike rotation, the scale is set outright, so the result does not depend on the present one.
  return scaleElementTo(c.diagram, p.slot, redo ? p.after : p.before, c.scene);
}

bool elementColors(ElementColorsPayload& p, ChangeContext& c, bool redo) {
  for (const ColorEntry& entry : p.entries) {
    // An entry outside the table is passed over, while a failed colour change ends the loop with
    // the earlier entries already changed.
    if (elementOutOfRange(c.diagram, entry.slot)) continue;
    const Rgb& to = redo ? entry.after : entry.before;
    if (!setElementColor(c.diagram, entry.slot, to.r, to.g, to.b, c.scene)) return false;
  }
  return true;
}

bool groupAssignment(GroupAssignmentPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  for (const GroupEntry& entry : p.entries) {
    const int32_t slot = objectSlot(entry.id);
    const int32_t group = redo ? entry.after : entry.before;
    // Elements and connectors have separate slot tables, so the type decides which one the slot is
    // checked against. Identifiers of other types are ignored.
    if (objectType(entry.id) == 0x01) {
      if (!elementOutOfRange(d, slot) && !setElementGroup(d, slot, group, c.scene)) return false;
    } else if (objectType(entry.id) == 0x02) {
      if (!connectorOutOfRange(d, slot) && !setConnectorGroup(d, slot, group, c.scene)) return false;
    }
  }
  return true;
}

bool elementMesh(ElementMeshPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  if (elementOutOfRange(d, p.slot)) return true;
  if (!changeElementMesh(d, p.slot, redo ? p.meshAfter : p.meshBefore, c.meshes, c.scene)) return false;
  // The stored scale is set exactly rather than trusting the ratio of default scales to come back.
  if (!setElementScale(d, p.slot, redo ? p.scaleAfter : p.scaleBefore, c.scene)) return false;
  // The position is set after the mesh and scale, so the stored value is the one that stands.
  if (!setElementPosition(d, p.slot, redo ? p.positionAfter : p.positionBefore, c.scene)) return false;
  // The rest is for undo alone: the bindings and connector end hooks recorded before the change
  // are put back once the former mesh, scale and position are in place.
  if (redo) return true;
  for (const StoredBinding& b : p.bindingsBefore)
    if (!addStoredBinding(d, p.slot, b.ownHook, b.other, b.otherHook)) return false;
  for (const StoredEndHook& h : p.hooksBefore)
    if (!setEndHook(d, h.connector, p.slot, h.hook, c.scene)) return false;
  return true;
}

bool hooksBound(HooksBoundPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  if (redo) {
    // Redo runs the full binding again, including any move it makes, instead of just storing the
    // pair.
    if (!bindElements(d, p.slot, p.hookA, p.b, p.hookB, c.scene)) return failWith(p, "Hook action could not be re-done");
    return true;
  }
  // The pair is separated first and the element then returns to where it stood before binding; if
  // the pair cannot be separated, nothing is moved.
  if (!unbindPair(d, p.slot, p.b) || !moveElementTo(d, p.slot, p.positionBefore, c.scene))
    return failWith(p, "Hook action could not be undone");
  return true;
}

bool hooksUnbound(HooksUnboundPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  for (const UnboundElement& element : p.elements) {
    for (const UnboundEntry& entry : element.entries) {
      // If two bound elements were both selected, their pair is listed under each but taken under
      // the first. Acting on the second listing too would unbind or bind the same pair twice.
      if (!entry.taken) continue;
      if (redo) {
        if (!unbindPair(d, element.slot, entry.other)) return failWith(p, "Unhook redo error");
      } else if (!bindElements(d, element.slot, entry.ownHook, entry.other, entry.otherHook, c.scene)) {
        return failWith(p, "Unhook undo error");
      }
    }
  }
  return true;
}

template <typename T, typename F>
bool with(ChangePayload& payload, F handler) {
  T* typed = dynamic_cast<T*>(&payload);
  return typed && handler(*typed);
}

}  // namespace

bool placeStoredElement(const ElementAddedPayload& added, ChangeContext& c) {
  Diagram& d = c.diagram;
  // A placement that ends in another slot, or fails, is refused, since the stored slot is part of
  // the element's identity in the history.
  if (placeElement(d, added.slot, added.position, added.rotation, added.scale, added.color, added.meshRef, true,
                   c.meshes, c.scene) != added.slot)
    return false;
  Element& e = *d.elementSlots[static_cast<size_t>(added.slot)];
  // The group is set just when it differs from what placement gave. If that fails the element is
  // deleted again, so a failed call does not leave it in the diagram.
  if (e.group != added.group && !setElementGroup(d, added.slot, added.group, c.scene)) {
    deleteElement(d, added.slot, c.scene);
    return false;
  }
  return true;
}

bool applyElementKind(int32_t kind, ChangePayload& payload, ChangeContext& c, bool redo, bool& known) {
  // Assumed true until the switch finds no match, so a false result with this still set means the
  // change itself failed.
  known = true;
  switch (kind) {
    case ChangeElementAdded:
      return with<ElementAddedPayload>(payload, [&](auto& p) { return elementAdded(p, c, redo); });
    case ChangeElementDeleted:
      return with<ElementDeletedPayload>(payload, [&](auto& p) { return elementDeleted(p, c, redo); });
    case ChangeObjectsMoved:
      return with<ObjectsMovedPayload>(payload, [&](auto& p) { return objectsMoved(p, c, redo); });
    case ChangeElementRotated:
      return with<ElementRotatedPayload>(payload, [&](auto& p) { return elementRotated(p, c, redo); });
    case ChangeElementRescaled:
      return with<ElementRescaledPayload>(payload, [&](auto& p) { return elementRescaled(p, c, redo); });
    case ChangeElementColors:
      return with<ElementColorsPayload>(payload, [&](auto& p) { return elementColors(p, c, redo); });
    case ChangeGroupAssignment:
      return with<GroupAssignmentPayload>(payload, [&](auto& p) { return groupAssignment(p, c, redo); });
    case ChangeElementMesh:
      return with<ElementMeshPayload>(payload, [&](auto& p) { return elementMesh(p, c, redo); });
    case ChangeHooksBound:
      return with<HooksBoundPayload>(payload, [&](auto& p) { return hooksBound(p, c, redo); });
    case ChangeHooksUnbound:
      return with<HooksUnboundPayload>(payload, [&](auto& p) { return hooksUnbound(p, c, redo); });
    default:
      known = false;
      return false;
  }
}

}  // namespace topo
