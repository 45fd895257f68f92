#pragma once
#include <cstdint>
#include <memory>

#include "files/diagram_records.h"
#include "history/change.h"
#include "model/diagram.h"

// The floor settings (kind 0) and elevation changes (kinds 192 to 194): their payloads, the
// scene interface their redo and undo rebuild the floor and the elevation nodes through, and
// their handlers.
namespace topo {

struct ChangeContext;

// The scene side of the floor and of the elevations. Undo and redo change the records and then
// tell it what to show again; without one (null) only the records change.
class TerrainScene {
 public:
  virtual ~TerrainScene() = default;
  // The floor settings changed: the floor and its levels are built again, and so is every
  // elevation whose top continues the floor's texture.
  virtual void floorChanged(const Diagram& d) = 0;
  // The elevation in `slot` changed, appeared or went away: its old node is removed and, when
  // the slot holds an elevation, a new one is built.
  virtual void elevationChanged(const Diagram& d, int32_t slot) = 0;
};

// Kind 0: the nine floor settings before and after.
struct FloorSettingsPayload : ChangePayload {
  FloorSettingsPayload() : ChangePayload(-1) {}
  FloorSettings before;
  FloorSettings after;
};

// Kinds 192 (added) and 193 (deleted): the slot and a copy of the record.
struct ElevationPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  Elevation record;
};

// Kind 194: the record before and after; made in the elevation's window (its "APPLY" or its
// picture), the window is shown again after the step is undone or redone.
struct ElevationChangedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  Elevation before;
  Elevation after;
  bool madeInWindow = false;
};

// Puts a copy of `record` into the slot (growing the array to reach it) with the slot's node id.
// False when the slot is out of the identifiers' range or memory runs out.
bool putElevation(Diagram& d, int32_t slot, const Elevation& record);
// Empties the slot; false when it held nothing.
bool takeElevation(Diagram& d, int32_t slot);
// The elevation in the slot, or null.
Elevation* elevationAt(Diagram& d, int32_t slot);
const Elevation* elevationAt(const Diagram& d, int32_t slot);

// Handlers of kinds 0 and 192 to 194; `known` tells whether the kind is one of them.
bool applyTerrainKind(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo, bool& known);

}  // namespace topo
