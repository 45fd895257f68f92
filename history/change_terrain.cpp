/*
 * Redoes and undoes changes of the floor settings and of elevations by rewriting the diagram's
 * records first and then telling the terrain scene, if there is one, what to show again.
 * applyTerrainKind picks a handler by change kind, and the elevation handlers reach slots through
 * the small accessors, which check the slot before using it. Adding and deleting share one payload
 * type and mirror each other: redoing one takes the same steps as undoing the other.
 */
#include "history/change_terrain.h"

#include <new>

#include "history/change_apply.h"
#include "history/change_tracker.h"
#include "model/object_ids.h"

namespace topo {

// The stored copy gets a node id computed from the slot, whatever id the record carried. The copy
// is made and the array grown before the slot is assigned, so running out of memory leaves its old
// content in place. With 3 entries, slot 5 grows the array to 6 and leaves slots 3 and 4 null.
bool putElevation(Diagram& d, int32_t slot, const Elevation& record) {
  if (slot < 0 || slot >= MaxSlots) return false;
  try {
    auto copy = std::make_shared<Elevation>(record);
    copy->nodeId = static_cast<int32_t>(ElevationIdBase + static_cast<uint32_t>(slot));
    if (static_cast<size_t>(slot) >= d.elevations.size()) d.elevations.resize(static_cast<size_t>(slot) + 1);
    d.elevations[static_cast<size_t>(slot)] = std::move(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool takeElevation(Diagram& d, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= d.elevations.size() || !d.elevations[static_cast<size_t>(slot)])
    return false;
  // The array is not shortened, so the other elevations keep their slot numbers.
  d.elevations[static_cast<size_t>(slot)].reset();
  return true;
}

Elevation* elevationAt(Diagram& d, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= d.elevations.size()) return nullptr;
  return d.elevations[static_cast<size_t>(slot)].get();
}

const Elevation* elevationAt(const Diagram& d, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= d.elevations.size()) return nullptr;
  return d.elevations[static_cast<size_t>(slot)].get();
}

namespace {

void showElevation(ChangeContext& c, int32_t slot) {
  if (c.terrain) c.terrain->elevationChanged(c.diagram, slot);
}

bool floorSettings(FloorSettingsPayload& p, ChangeContext& c, bool redo) {
  c.diagram.floor = redo ? p.after : p.before;
  if (c.terrain) c.terrain->floorChanged(c.diagram);
  return true;
}

bool elevationAdded(ElevationPayload& p, ChangeContext& c, bool redo) {
  if (redo) {
    // The slot must be free again: something else in it means the history no longer matches.
    if (elevationAt(c.diagram, p.slot) || !putElevation(c.diagram, p.slot, p.record))
      return failWith(p, "New elevation redo error.");
  } else if (!takeElevation(c.diagram, p.slot)) {
    // No text is set here, so the generic message from runChange is what the user of the history
    // gets.
    return false;
  }
  showElevation(c, p.slot);
  return true;
}

bool elevationDeleted(ElevationPayload& p, ChangeContext& c, bool redo) {
  if (redo) {
    if (!takeElevation(c.diagram, p.slot)) return false;
  } else if (elevationAt(c.diagram, p.slot) || !putElevation(c.diagram, p.slot, p.record)) {
    return failWith(p, "Delete elevation undo error.");
  }
  showElevation(c, p.slot);
  return true;
}

bool elevationChanged(ElevationChangedPayload& p, ChangeContext& c, bool redo) {
  // Here the slot must be filled already, since putElevation would otherwise create an elevation
  // in an empty one. The record is replaced, not edited, so a pointer taken earlier from
  // elevationAt may no longer be valid.
  if (!elevationAt(c.diagram, p.slot) || !putElevation(c.diagram, p.slot, redo ? p.after : p.before))
    return failWith(p, redo ? "Change properties of elevation redo error."
                            : "Change properties of elevation undo error.");
  showElevation(c, p.slot);
  return true;
}

template <typename T>
T* as(ChangePayload& payload) {
  // A payload of another type gives null, which the callers turn into a failure.
  return dynamic_cast<T*>(&payload);
}

}  // namespace

bool applyTerrainKind(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo, bool& known) {
  known = true;
  switch (kind) {
    case ChangeFloorSettings: {
      auto* p = as<FloorSettingsPayload>(payload);
      if (!p) return false;
      if (!floorSettings(*p, context, redo))
        return failWith(*p, redo ? "TERRAINSETTINGS not reapplied" : "TERRAINSETTINGS not rolled back");
      return true;
    }
    case ChangeElevationAdded: {
      auto* p = as<ElevationPayload>(payload);
      return p && elevationAdded(*p, context, redo);
    }
    case ChangeElevationDeleted: {
      auto* p = as<ElevationPayload>(payload);
      return p && elevationDeleted(*p, context, redo);
    }
    case ChangeElevationChanged: {
      auto* p = as<ElevationChangedPayload>(payload);
      return p && elevationChanged(*p, context, redo);
    }
    default:
      // This separates a kind that belongs elsewhere from a handler that failed, as both return
      // false.
      known = false;
      return false;
  }
}

}  // namespace topo
