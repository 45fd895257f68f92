// Redo and undo of the connector kinds: link, deleted, colour and width, shape, bend points and
// end hooks.
#include <new>

#include "history/change_apply.h"
#include "history/change_payloads.h"
#include "history/link_records.h"
#include "model/diagram_connectors.h"
#include "model/diagram_scene.h"
#include "model/object_ids.h"

namespace topo {

namespace {

// With five slots, -1 and 5 are out of range while 4 passes, even when slot 4 is free. Handlers
// that test this first report an out-of-range slot as done, and leave a free slot to the operation
// they call.
bool connectorOutOfRange(const Diagram& d, int32_t slot) { return slot < 0 || slot >= d.connectorSlotCount(); }

// The pick that names an element end: its body for hook -1, else the marker of the hook.
uint32_t endPick(int32_t element, int32_t hook) {
  // A free end gives pick 0, so its place must come from the point passed beside the pick.
  if (element < 0) return 0;
  return hook < 0 ? elementId(element) : hookMarkerId(element, hook);
}

// Takes a merge back: the surviving connector gets its former points and a free joined end, the
// absorbed one comes back in its own slot.
bool splitMerge(LinkPayload& p, ChangeContext& c) {
  Diagram& d = c.diagram;
  Connector* h = liveConnector(d, p.slot);
  // Everything the split relies on is checked before the first record changes, so a refusal up to
  // the point count test leaves the diagram as it was.
  if (!h || !p.absorbed || p.keptPointCount < 0 || p.keptPointCount > MaxPoints) return false;
  const int32_t code = linkCode(p.result);
  // The first word of the code names the survivor's joined end: its start for start-to-start and
  // start-to-end, otherwise its end. The opposite end was not part of the merge and keeps its
  // element.
  const bool hStart = code == LinkStartStart || code == LinkStartEnd;
  Element* const other = hStart ? h->end2 : h->end1;
  // A free end takes its position from a point. The joined end becomes free, so one point is
  // enough when the other end has an element, and two are needed when it has none.
  if (p.keptPointCount < (other ? 1 : 2)) return false;
  // The scene drops the connector while the records still describe the merged shape, and builds it
  // again once the ends and points are restored.
  if (c.scene) c.scene->connectorRemoved(d, p.slot);
  Element*& joined = hStart ? h->end1 : h->end2;
  // The element's reference to the connector goes before the pointer to the element is cleared,
  // since that pointer is how the element is found.
  if (joined) removeConnectorRef(*joined, h);
  joined = nullptr;
  (hStart ? h->hook1 : h->hook2) = -1;
  h->pointCount = p.keptPointCount;
  // The whole array is rewritten, so points left from the merged line do not stay behind the
  // restored count.
  for (int32_t i = 0; i < MaxPoints; ++i) h->points[i] = ConnectorPoint{i < h->pointCount ? p.keptPoints[i] : Vec3(), 0};
  if (c.scene) c.scene->connectorBuilt(d, p.slot);
  return recreateConnector(*p.absorbed, c);
}

bool linkChange(LinkPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  const int32_t code = linkCode(p.result);
  if (redo) {
    const char* text = "Add connector redo error";
    // Only the very row that was recorded may run again.
    if (linkCodeFor(d, p.pick1, p.pick2) != code) return failWith(p, text);
    // A definite slot is asked for when the link makes a connector; the other codes change an
    // existing one and pass -1.
    const LinkResult r = linkRecords(d, p.pick1, p.point1, p.pick2, p.point2, p.shape, p.color, p.width,
                                     linkCreatesConnector(code) ? p.slot : -1, c.scene);
    if (r.slot < 0) return failWith(p, text);
    if (r.slot != p.slot) {
      // Not the recorded connector: take the new one back before failing.
      if (linkCreatesConnector(code)) deleteConnector(d, r.slot, c.scene);
      return failWith(p, text);
    }
    return true;
  }
  // Undo reverses by the recorded code. A link that made a connector is undone by deleting it, and
  // the other codes go through the switch below.
  if (linkCreatesConnector(code)) return deleteConnector(d, p.slot, c.scene);
  const int32_t first = objectSlot(p.pick1);
  const int32_t second = objectSlot(p.pick2);
  switch (code) {
    // The connector is the pick named first in the code here, and the second pick in the mirrored
    // cases, so the slot comes from that side.
    case LinkStartHook: case LinkStartBody: return detachEnd1(d, first, c.scene);
    case LinkHookStart: case LinkBodyStart: return detachEnd1(d, second, c.scene);
    case LinkEndHook: case LinkEndBody: return detachEnd2(d, first, c.scene);
    case LinkHookEnd: case LinkBodyEnd: return detachEnd2(d, second, c.scene);
    // The link put its point in front of the old start, so index 0 is the one to remove.
    case LinkFreeStart: case LinkStartFree: return removeConnectorPoint(d, p.slot, 0, c.scene);
    // The point after the former last point, which the end handle named.
    case LinkFreeEnd: return removeConnectorPoint(d, second, connectorPartIndex(p.pick2) + 1, c.scene);
    // If the end handle named index 3 of a four-point line, the link added index 4, and 3 + 1
    // removes it.
    case LinkEndFree: return removeConnectorPoint(d, first, connectorPartIndex(p.pick1) + 1, c.scene);
    case LinkStartStart: case LinkEndStart: case LinkStartEnd: case LinkEndEnd: return splitMerge(p, c);
    default: return false;
  }
}

bool connectorDeleted(ConnectorDeletedPayload& p, ChangeContext& c, bool redo) {
  if (redo) {
    if (connectorOutOfRange(c.diagram, p.slot)) return true;
    return deleteConnector(c.diagram, p.slot, c.scene);
  }
  // recreateConnector deletes its own partial result when it fails after linking, so there is
  // nothing to clear up here.
  if (!recreateConnector(p, c)) return failWith(p, "Delete Connector undo error");
  return true;
}

bool connectorLook(ConnectorLookPayload& p, ChangeContext& c, bool redo) {
  if (connectorOutOfRange(c.diagram, p.slot)) return true;
  const Rgb& color = redo ? p.colorAfter : p.colorBefore;
  // The width is not tried when the colour fails.
  return setConnectorColor(c.diagram, p.slot, color.r, color.g, color.b, c.scene) &&
         setConnectorWidth(c.diagram, p.slot, redo ? p.widthAfter : p.widthBefore, c.scene);
}

bool connectorShape(ConnectorShapePayload& p, ChangeContext& c, bool redo) {
  if (connectorOutOfRange(c.diagram, p.slot)) return true;
  return setConnectorShape(c.diagram, p.slot, redo ? p.after : p.before, c.scene);
}

bool bendPoint(BendPointPayload& p, ChangeContext& c, bool insert, bool takingBack) {
  if (connectorOutOfRange(c.diagram, p.slot)) return true;
  // The index matters as much as the position, because it fixes where in the line the point
  // returns; -1 reports failure.
  if (insert) return insertPoint(c.diagram, p.slot, p.index, p.position, c.scene) != -1;
  // Taking back an insertion is exact even where the point operation keeps two points on a
  // free end; a deletion done again goes through the same rules as the first time.
  if (takingBack) return removeConnectorPoint(c.diagram, p.slot, p.index, c.scene);
  return deletePoint(c.diagram, p.slot, p.index, c.scene);
}

bool endHook(EndHookPayload& p, ChangeContext& c, bool redo) {
  const char* text = redo ? "Change Hook redo error" : "Change Hook undo error";
  Connector* k = liveConnector(c.diagram, p.slot);
  if (!k) return failWith(p, text);
  // The payload keeps just the end number, so the element is read from the connector as it stands
  // now. An end other than 1 or 2, or a free end, fails.
  const Element* e = p.end == 1 ? k->end1 : (p.end == 2 ? k->end2 : nullptr);
  if (!e || !setEndHook(c.diagram, p.slot, e->slot(), redo ? p.after : p.before, c.scene)) return failWith(p, text);
  return true;
}

template <typename T, typename F>
bool with(ChangePayload& payload, F handler) {
  // The kind number and the payload's type are stored separately; a mismatch yields null and the
  // change fails instead of being read as the wrong type.
  T* typed = dynamic_cast<T*>(&payload);
  return typed && handler(*typed);
}

}  // namespace

bool recreateConnector(const ConnectorDeletedPayload& s, ChangeContext& c) {
  Diagram& d = c.diagram;
  const int32_t n = s.pointCount;
  const int32_t freeEnds = (s.end1 < 0 ? 1 : 0) + (s.end2 < 0 ? 1 : 0);
  // Each free end needs a point of its own: a connector with both ends free and one point is
  // refused, while one with two attached ends may have none.
  if (n < freeEnds || n > MaxPoints) return false;
  // The end elements must already be back, which is why undoing an element deletion places the
  // element before its connectors.
  if (s.end1 >= 0 && !usedElement(d, s.end1)) return false;
  if (s.end2 >= 0 && !usedElement(d, s.end2)) return false;
  const uint32_t pick1 = endPick(s.end1, s.hook1);
  const uint32_t pick2 = endPick(s.end2, s.hook2);
  const int32_t code = linkCodeFor(d, pick1, pick2);
  if (!linkCreatesConnector(code)) return false;
  const Vec3 p1 = s.end1 < 0 ? s.points[0] : Vec3();
  const Vec3 p2 = s.end2 < 0 ? s.points[n - 1] : Vec3();
  const LinkResult r = linkRecords(d, pick1, p1, pick2, p2, s.shape, s.color, s.width, s.slot, c.scene);
  // Other changes refer to the connector by slot number, so a copy in a different slot is removed
  // and counts as failure.
  if (r.slot != s.slot) {
    if (r.slot >= 0) deleteConnector(d, r.slot, c.scene);
    return false;
  }
  Connector& k = *d.connectorSlots[static_cast<size_t>(s.slot)];
  // The free ends' points came with the link; the bend points between them come back in order.
  const int32_t first = s.end1 < 0 ? 1 : 0;
  // With five points and both ends free, indexes 1 to 3 are inserted. With just the first end free
  // it is 1 to 4, and with both attached 0 to 4.
  const int32_t last = s.end2 < 0 ? n - 2 : n - 1;
  bool ok = k.group == s.group || setConnectorGroup(d, s.slot, s.group, c.scene);
  for (int32_t i = first; ok && i <= last; ++i) ok = insertPoint(d, s.slot, i, s.points[i], c.scene) != -1;
  if (ok) {
    try {
      k.dataValues = s.data;
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) ok = applyConnectorL3Side(s.properties, c, false);
  // Any failure after the link ends here, so the caller gets the complete connector or none.
  if (!ok) deleteConnector(d, s.slot, c.scene);
  return ok;
}

bool applyConnectorKind(int32_t kind, ChangePayload& payload, ChangeContext& c, bool redo, bool& known) {
  known = true;
  switch (kind) {
    case ChangeLink:
      return with<LinkPayload>(payload, [&](auto& p) { return linkChange(p, c, redo); });
    case ChangeConnectorDeleted:
      return with<ConnectorDeletedPayload>(payload, [&](auto& p) { return connectorDeleted(p, c, redo); });
    case ChangeConnectorLook:
      return with<ConnectorLookPayload>(payload, [&](auto& p) { return connectorLook(p, c, redo); });
    case ChangeConnectorShape:
      return with<ConnectorShapePayload>(payload, [&](auto& p) { return connectorShape(p, c, redo); });
    case ChangePointInserted:
      // Undoing an insertion is the exact removal, hence the last flag is set on undo.
      return with<BendPointPayload>(payload, [&](auto& p) { return bendPoint(p, c, redo, !redo); });
    case ChangePointDeleted:
      // The direction is turned round: redo deletes by the ordinary rules and undo inserts.
      return with<BendPointPayload>(payload, [&](auto& p) { return bendPoint(p, c, !redo, false); });
    case ChangeEndHook:
      return with<EndHookPayload>(payload, [&](auto& p) { return endHook(p, c, redo); });
    default:
      known = false;
      return false;
  }
}

}  // namespace topo
