/*
 * Runs the mouse tools for elevations as a press, a series of moves and a release. A press turns
 * an armed state into the running state one above it and stores the slot in the tool state, where
 * the moves and the release find it. Moves write straight into the diagram's record and rebuild
 * its node, so undo depends on the copy taken at the press, or for a new elevation on the record
 * as it stands at the release.
 */
#include "terrain/elevation_tools.h"

#include <algorithm>
#include <memory>

#include "editing/tools_support.h"
#include "history/change_terrain.h"
#include "history/change_tracker.h"
#include "model/element.h"
#include "model/object_ids.h"
#include "model/pick.h"
#include "terrain/elevation_geometry.h"
#include "terrain/elevation_ops.h"
#include "terrain/terrain_commands.h"
#include "terrain/terrain_nodes.h"

namespace topo {

namespace {

// The top byte of an object id tells its type, the form objectType is compared with below.
constexpr uint32_t kElevationType = ElevationIdBase >> 24;
constexpr float kNewWidth = 2.0f, kNewDepth = 0.2f, kNewFloorHeight = 1.0f;

void show(AppState& app, int32_t slot) {
  if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->elevationChanged(*app.diagram, slot);
}

}  // namespace

// Screen y grows downwards, so moving up deepens the elevation: from 2 x 0.2, a move of 5 pixels
// right and 10 up gives 2.5 x 1.2.
void growNewElevation(Elevation& e, float pixelsX, float pixelsY) {
  e.width = std::max(e.width + 0.1f * pixelsX, 1.0f);
  e.depth = std::max(e.depth - 0.1f * pixelsY, kMinElevationFloorHeight);
}

void dragElevation(Elevation& e, int state, float stepX, float stepZ, float dy) {
  switch (state) {
    case STATE_ELEVATION_MOVING:
      e.centreX += stepX;
      e.centreZ += stepZ;
      return;
    case STATE_ELEVATION_RESIZING:
      // The centre stays put, so each edge moves by half the step. The clamping stops a drag
      // inwards at the minimum instead of turning the size negative.
      setElevationSize(e, e.floors, e.width + stepX, e.depth + stepZ, e.floorHeight);
      return;
    case STATE_ELEVATION_HEIGHTING:
      // Moving up makes dy negative and raises the floor: dy = -50 adds 0.5.
      setElevationSize(e, e.floors, e.width, e.depth, e.floorHeight - 0.01f * dy);
      return;
    case STATE_ELEVATION_TOPPING:
      // The shift counts once per level, so level 3 moves three times as far as level 1.
      e.shiftX += stepX;
      e.shiftZ += stepZ;
      return;
    default: return;
  }
}

// A false return leaves the interaction state and the stored slot as they were.
bool elevationPress(AppState& app, const ScenePick& pick) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const int state = app.interactionState;
  if (state == STATE_ELEVATION_CREATE) {
    if (pick.code != PickFloor || !pointInRange(pick.point)) return false;
    const int32_t slot = freeElevationSlot(d);
    if (slot < 0) return false;
    const Elevation e = makeElevation(static_cast<int32_t>(ElevationIdBase + static_cast<uint32_t>(slot)), 0, 0,
                                      pick.point.X, pick.point.Z, kNewWidth, kNewDepth, kNewFloorHeight);
    // The record enters the diagram now, but its undo step waits for the release, when the size is
    // final.
    if (!putElevation(d, slot, e)) return false;
    show(app, slot);
    t.elevationSlot = slot;
    app.interactionState = STATE_ELEVATION_CREATING;
    return true;
  }
  if (state != STATE_ELEVATION_MOVE && state != STATE_ELEVATION_RESIZE && state != STATE_ELEVATION_HEIGHT &&
      state != STATE_ELEVATION_TOP)
    return false;
  const uint32_t id = static_cast<uint32_t>(pick.code);
  // The type must be checked before the slot is used, because objects of other types have slot
  // numbers too.
  if (!pick.isObject() || objectType(id) != kElevationType) return false;
  const int32_t slot = objectSlot(id);
  const Elevation* e = elevationAt(d, slot);
  if (!e) return false;
  if (app.changeTracker) {
    auto payload = std::make_unique<ElevationChangedPayload>(slot);
    // The state before the drag has to be copied here, since the moves overwrite the record
    // itself. Without a tracker the drag still works but leaves no undo step.
    payload->before = payload->after = *e;
    app.changeTracker->beginPending(ChangeElevationChanged, std::move(payload));
  }
  t.elevationSlot = slot;
  // Each running state follows its armed state, for example 25 to 26; elevationRelease relies on
  // this to step back.
  app.interactionState = state + 1;
  return true;
}

void elevationDrag(AppState& app, int x, int y) {
  if (!app.diagram) return;
  ToolState& t = toolStateOf(app);
  Elevation* e = elevationAt(*app.diagram, t.elevationSlot);
  if (!e) {
    // The pointer position is kept up to date even without a record to change, so later movement
    // is not measured from an old point.
    app.lastMouseX = x;
    app.lastMouseY = y;
    return;
  }
  if (app.interactionState == STATE_ELEVATION_CREATING) {
    // Pixels of movement, not the mouse-speed delta: the size follows the pointer.
    growNewElevation(*e, static_cast<float>(x - app.lastMouseX), static_cast<float>(y - app.lastMouseY));
    // The next move is measured from here; otherwise the same pixels would be added again.
    app.lastMouseX = x;
    app.lastMouseY = y;
  } else {
    float dx = 0, dy = 0;
    mouseDelta(app, x, y, dx, dy);
    // The floor step is turned to suit the camera's heading. The height drag uses the plain dy
    // instead, as it does not depend on the heading.
    const irr::core::vector3df step = turnFloorVector(0.01f * dx, -0.01f * dy, -toolCameraYaw(app));
    dragElevation(*e, app.interactionState, step.X, step.Z, dy);
  }
  show(app, t.elevationSlot);
}

void elevationRelease(AppState& app) {
  ToolState& t = toolStateOf(app);
  const int32_t slot = t.elevationSlot;
  // Cleared first, so every path below ends the drag; the local copy still finds the record.
  t.elevationSlot = -1;
  const Elevation* e = app.diagram ? elevationAt(*app.diagram, slot) : nullptr;
  if (app.interactionState == STATE_ELEVATION_CREATING) {
    if (e && app.changeTracker) {
      auto payload = std::make_unique<ElevationPayload>(slot);
      payload->record = *e;
      terrainNodesOf(app);
      app.changeTracker->recordChange(ChangeElevationAdded, std::move(payload));
    }
    app.interactionState = STATE_IDLE;
    reselectTool(app);
    return;
  }
  if (app.changeTracker) {
    auto payload = app.changeTracker->takePendingAs<ElevationChangedPayload>(ChangeElevationChanged);
    // The pending copy is used only if it belongs to the dragged slot and the record still exists.
    if (payload && e && payload->slot == slot) {
      payload->after = *e;
      const Elevation& b = payload->before;
      // Compares exact values, so a click without movement, or a drag that ends where it began,
      // adds no undo step.
      const bool moved = b.centreX != e->centreX || b.centreZ != e->centreZ || b.width != e->width ||
                         b.depth != e->depth || b.floorHeight != e->floorHeight || b.shiftX != e->shiftX ||
                         b.shiftZ != e->shiftZ;
      terrainNodesOf(app);
      if (moved) app.changeTracker->recordChange(ChangeElevationChanged, std::move(payload));
    }
  }
  // Expects a running drag state: 26 returns to 25, ready for the next press.
  app.interactionState -= 1;  // the tool stays armed
}

}  // namespace topo
