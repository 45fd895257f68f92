/*
 * Handles the mouse buttons. A press picks the scene and turns an idle or armed state into a drag
 * state, noting in the tool state what the drag acts on; the release finishes that state and
 * leaves it. Moves, rotations and scalings change the diagram during the drag, so the press begins
 * a pending record with the old values and the release completes it. Connectors, bindings and new
 * elements are made and recorded at the release. The right button turns the view or opens the
 * context menu.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "editing/commands.h"
#include "editing/tools.h"
#include "editing/tools_support.h"
#include "editing/view_control.h"
#include "history/change_capture.h"
#include "history/change_tracker.h"
#include "history/link_records.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/graphics_context.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"
#include "model/pick_band.h"
#include "terrain/elevation_tools.h"
#include "texts/text_tools.h"

using irr::core::vector3df;

namespace topo {

namespace {

constexpr uint32_t kElementType = ElementIdBase >> 24;
constexpr uint32_t kConnectorType = ConnectorIdBase >> 24;
constexpr uint32_t kTextType = TextElementIdBase >> 24;
constexpr uint32_t kGraphType1 = 0x07, kGraphType2 = 0x08;

// Hands the payload over to the tracker. Without a tracker or a payload it returns false, and the
// change already made to the diagram stands.
bool record(AppState& app, int32_t kind, std::unique_ptr<ChangePayload> payload) {
  if (!app.changeTracker || !payload) return false;
  return app.changeTracker->recordChange(kind, std::move(payload));
}

// The state is set first because reselectTool chooses the toolbar option from the current state.
void backToMoveTool(AppState& app) {
  app.interactionState = STATE_IDLE;
  reselectTool(app);
}

// Starts moving the move set: a pending moved-objects record with their old positions.
void startMove(AppState& app, int64_t grabbed, uint64_t now) {
  ToolState& t = toolStateOf(app);
  t.grabbed = grabbed;
  app.interactionState = STATE_MOVE;
  if (app.changeTracker && app.diagram) {
    // Captured before the first movement, so the record holds the positions the drag started from.
    // If there is nothing to capture no record is pending, and finishMove then records nothing.
    auto payload = captureMove(*app.diagram, t.selection.moveSet);
    if (payload) app.changeTracker->beginPending(ChangeObjectsMoved, std::move(payload));
  }
  showFirstPositionOverlay(app, now);
}

// "Create Text": the new box is selected and follows the pointer at once (its move record
// comes after the record of the new box).
void createTextAndMove(AppState& app, const ScenePick& pick, uint64_t now) {
  if (!pick.hitSomething()) return;
  // A zero code means no box was made; the text tool then stays armed.
  if (const uint32_t code = createTextAt(app, pick.point)) {
    startMove(app, code, now);
    reselectTool(app);  // the toolbar shows the move tool while the new box follows the pointer
  }
}

// The bend-point index to insert for a hit on segment `segment`: segment i joins chain points i
// and i + 1, and the chain starts with end1's hook when end1 is attached.
int32_t insertIndexForSegment(const Connector& c, int32_t segment) {
  // With end1 attached the chain is hook, point 0, point 1, so segment 0 lies before point 0 and
  // the new point gets index 0. With a free start the chain begins at point 0, so segment 0 lies
  // after it and the new point gets index 1.
  const int32_t index = c.end1 ? segment : segment + 1;
  // The upper limit is pointCount itself, which appends: with end1 attached and two points,
  // segment 2 runs from the last point to end2's hook and gives index 2.
  return std::clamp(index, 0, c.pointCount);
}

// Settles the selection first, then lets the part that was hit decide which drag begins. A part
// that matches no case leaves the state as it was.
void pressOnElement(AppState& app, const ScenePick& pick, bool control, uint64_t now) {
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const uint32_t id = static_cast<uint32_t>(pick.code);
  const int32_t slot = objectSlot(id);
  const uint32_t part = elementPart(id);
  if (!isSelected(t.selection, id)) {
    // An element already selected keeps the whole selection, so that a group can be dragged by one
    // of its members. Otherwise Control adds to the selection only if it already holds an element;
    // a selection of connectors or texts alone is replaced.
    if (!(control && selectedElementCount(t.selection) > 0)) clearSelection(d, t.selection, app.scene);
    addToSelection(d, t.selection, id, app.scene);
  }
  const Element* e = usedElement(d, slot);
  if (!e) return;
  if (part == PartMesh) {
    startMove(app, elementId(slot), now);
    return;
  }
  if (control) return;  // handles, hooks, label and text only change the selection
  if (part == PartRotateHandle) {
    auto payload = std::make_unique<ElementRotatedPayload>(slot);
    // Both values start equal, and the release reads the final angle into after. A click without
    // movement therefore leaves them equal and is not recorded.
    payload->before = payload->after = e->rotation.Y;
    if (app.changeTracker) app.changeTracker->beginPending(ChangeElementRotated, std::move(payload));
    t.toolSlot = slot;
    app.interactionState = STATE_ROTATE;
    if (app.windowManager) app.windowManager->setOverlayAngle(e->rotation.Y, now);
  } else if (part == PartScaleHandle || part == PartHeightHandle) {
    auto payload = std::make_unique<ElementRescaledPayload>(slot);
    payload->before = payload->after = e->scale;
    if (app.changeTracker) app.changeTracker->beginPending(ChangeElementRescaled, std::move(payload));
    t.toolSlot = slot;
    app.interactionState = part == PartScaleHandle ? STATE_SCALE_WIDTH : STATE_SCALE_HEIGHT;
    if (app.windowManager) app.windowManager->setOverlayScale(e->scale.X, e->scale.Y, e->scale.Z, now);
  } else if (part >= PartHookBase && static_cast<int32_t>(part - PartHookBase) < e->hookCount) {
    // Just the start of the binding is noted here; the diagram changes in finishBinding, once the
    // second hook is known.
    t.bindElement = slot;
    t.bindHook = static_cast<int32_t>(part - PartHookBase);
    t.connectorStartPoint = hookWorldPosition(*e, t.bindHook);
    app.interactionState = STATE_BINDING;
  }
}

void pressInIdle(AppState& app, const ScenePick& pick, bool control, uint64_t now) {
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const uint32_t id = static_cast<uint32_t>(pick.code);
  switch (objectType(id)) {
    case kElementType: pressOnElement(app, pick, control, now); return;
    case kConnectorType:
      // Control plays no part for connectors: an unselected one replaces the selection, a selected
      // one drags everything selected with it.
      if (!isSelected(t.selection, id)) {
        clearSelection(d, t.selection, app.scene);
        addToSelection(d, t.selection, id, app.scene);
      }
      startMove(app, selectionCode(id), now);
      return;
    case kTextType:
      clearSelection(d, t.selection, app.scene);
      addToSelection(d, t.selection, id, app.scene);
      showTextSelection(app);
      // The text must be selected before this call. A press on one of its handles starts a tilt or
      // turn; a press elsewhere on the text falls through to a move.
      if (pressOnTextHandle(app, id)) return;  // tilting or turning
      startMove(app, selectionCode(id), now);
      return;
    case kGraphType1:
    case kGraphType2:
      // The drag and a later wheel turn find the graph through this identifier. The selection is
      // left as it is.
      t.graph = id;
      app.interactionState = STATE_GRAPH_MOVING;
      return;
    default: app.interactionState = STATE_PAN; return;
  }
}

void startConnector(AppState& app, const ScenePick& pick, uint64_t now) {
  ToolState& t = toolStateOf(app);
  // Clears the start left by an earlier connector. Hitting the floor, or an object whose role is
  // Other, keeps -1, and the connector starts freely at the hit point.
  t.connectorStart = -1;
  t.connectorStartPoint = pick.point;
  if (pick.isObject() && app.diagram) {
    const PickInfo info = classifyPick(*app.diagram, static_cast<uint32_t>(pick.code));
    if (info.role != PickRole::Other) {
      t.connectorStart = pick.code;
      t.connectorStartPoint = anchorPoint(app, pick.code, pick.point);
    }
  }
  app.interactionState = STATE_DRAWING_CONNECTOR;
  if (app.windowManager)
    app.windowManager->setOverlayPosition(t.connectorStartPoint.X, t.connectorStartPoint.Y, t.connectorStartPoint.Z, now);
}

void bendConnector(AppState& app, const ScenePick& pick, uint64_t now) {
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const uint32_t id = static_cast<uint32_t>(pick.code);
  // An existing bend handle is refused: a new point needs a segment between two chain points.
  if (objectType(id) != kConnectorType || isBendHandleId(id)) return;
  const int32_t slot = objectSlot(id);
  const Connector* c = liveConnector(d, slot);
  if (!c) return;
  const int32_t index = insertIndexForSegment(*c, connectorPartIndex(id));
  const int32_t handle = insertPoint(d, slot, index, pick.point, app.scene);
  // When the insertion fails nothing is recorded or selected, and the bend tool stays armed.
  if (handle < 0) return;
  auto payload = std::make_unique<BendPointPayload>(slot);
  payload->index = index;
  payload->position = pick.point;
  // The insertion is recorded before the move begins, so the history holds two changes in the
  // order they happened and undoing the move comes before removing the point.
  record(app, ChangePointInserted, std::move(payload));
  clearSelection(d, t.selection, app.scene);
  addToSelection(d, t.selection, static_cast<uint32_t>(handle), app.scene);
  startMove(app, handle, now);
}

// A press on anything but the element that this end is attached to is ignored, and the choice
// stays armed until the right element is hit.
void chooseEndHook(AppState& app, const ScenePick& pick) {
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const uint32_t id = static_cast<uint32_t>(pick.code);
  Connector* c = liveConnector(d, t.hookChangeConnector);
  if (!c || objectType(id) != kElementType) return;
  const int end = app.interactionState == STATE_HOOK_END1 ? 1 : 2;
  Element* e = end == 1 ? c->end1 : c->end2;
  if (!e || e->slot() != objectSlot(id)) return;
  const uint32_t part = elementPart(id);
  // A hit on another part of the element, such as its mesh, gives -1 instead of a hook index.
  const int32_t hook = part >= PartHookBase && static_cast<int32_t>(part - PartHookBase) < e->hookCount
                           ? static_cast<int32_t>(part - PartHookBase)
                           : -1;
  // Both ends on one element cannot happen (connectors never join an element to itself), so the
  // end is named by the element.
  auto payload = std::make_unique<EndHookPayload>(t.hookChangeConnector);
  payload->end = end;
  // The old hook must be read before setEndHook replaces it. Choosing the same hook again, or a
  // refused change, records nothing, yet the tool still returns to the saved state.
  payload->before = end == 1 ? c->hook1 : c->hook2;
  payload->after = hook;
  if (payload->before != hook && setEndHook(d, t.hookChangeConnector, e->slot(), hook, app.scene))
    record(app, ChangeEndHook, std::move(payload));
  app.interactionState = app.savedInteractionState;
  t.hookChangeConnector = -1;
  reselectTool(app);
}

}  // namespace

void leftButtonDown(AppState& app, EditorHost& host, int x, int y, bool control) {
  if (!app.diagram) return;
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const uint64_t now = host.now();
  app.lastMouseX = x;
  app.lastMouseY = y;
  const int state = app.interactionState;
  // Handled before the pick because a band may start on top of an object; what lies inside it is
  // picked at the release.
  if (state == STATE_SELECT_ARMED) {
    t.rubberX = x;
    t.rubberY = y;
    if (app.windowManager) app.windowManager->startRubberBand(x, y);
    app.interactionState = STATE_RUBBER_BAND;
    return;
  }
  const ScenePick pick = pickAt(app, x, y);
  // Pressing beside the objects clears the selection whatever the tool. Connector, text and
  // elevation creation accept such a point; other tools pan the view instead, and the release of a
  // pan returns to the move tool, so an armed bend tool is dropped.
  if (!pick.isObject()) {
    clearSelection(d, t.selection, app.scene);
    if (state == STATE_CONNECTOR_ARMED) {
      if (pick.hitSomething()) startConnector(app, pick, now);
    } else if (state == STATE_CREATE_TEXT) {
      createTextAndMove(app, pick, now);
    } else if (state == STATE_ELEVATION_CREATE) {
      elevationPress(app, pick);
    } else {
      app.interactionState = STATE_PAN;
    }
    return;
  }
  switch (state) {
    case STATE_IDLE:
    case STATE_GRAPH_MOVED: pressInIdle(app, pick, control, now); return;
    case STATE_CREATE_TEXT: createTextAndMove(app, pick, now); return;
    case STATE_CONNECTOR_ARMED: startConnector(app, pick, now); return;
    case STATE_BEND_ARMED: bendConnector(app, pick, now); return;
    case STATE_HOOK_END1:
    case STATE_HOOK_END2: chooseEndHook(app, pick); return;
    case STATE_ELEVATION_MOVE:
    case STATE_ELEVATION_RESIZE:
    case STATE_ELEVATION_HEIGHT:
    case STATE_ELEVATION_TOP: elevationPress(app, pick); return;
    case STATE_GRAPH_ROTATE:
    case STATE_GRAPH_RESIZE:
      // The armed graph tools act on a graph only; the drag turns or sizes it.
      if (objectType(static_cast<uint32_t>(pick.code)) != kGraphType1 &&
          objectType(static_cast<uint32_t>(pick.code)) != kGraphType2)
        return;
      toolStateOf(app).graph = static_cast<uint32_t>(pick.code);
      // Relies on each dragging state being its armed state plus one (35 to 36, 37 to 38);
      // leftButtonUp subtracts one to arm the tool again. The values must stay in these pairs.
      app.interactionState = state + 1;
      return;
    default: return;
  }
}

namespace {

void finishConnector(AppState& app, int x, int y) {
  ToolState& t = toolStateOf(app);
  const ScenePick pick = pickAt(app, x, y);
  // A release that hits nothing makes no connector, but the preview, start and overlay below are
  // cleared either way.
  if (pick.hitSomething() && app.diagram) {
    Rgb color;
    float width = 0.5f;
    connectorSettings(app, color, width);
    // The floor, an object of another group or a fixed node names no object: the link's second
    // pick is then "anything else" with the hit point.
    const uint32_t second = pick.isObject() ? static_cast<uint32_t>(pick.code) : 0u;
    // A free start, kept as -1, becomes 0 here, the same value a free second end has; the points
    // passed beside them then give the places.
    const uint32_t first = t.connectorStart >= 0 ? static_cast<uint32_t>(t.connectorStart) : 0u;
    auto payload = performLink(*app.diagram, first, t.connectorStartPoint, second, pick.point, t.connectorType, color,
                               width, app.scene);
    if (payload) record(app, ChangeLink, std::move(payload));
  }
  removeLinePreview(app);
  t.connectorStart = -1;
  if (app.windowManager) app.windowManager->clearOverlay();
  backToMoveTool(app);
}

void finishMove(AppState& app) {
  if (app.windowManager) app.windowManager->clearOverlay();
  if (app.changeTracker && app.diagram) {
    // Taking the record also ends its pending state. completeMove then adds where the objects are
    // now.
    auto payload = app.changeTracker->takePendingAs<ObjectsMovedPayload>(ChangeObjectsMoved);
    if (payload) {
      completeMove(*app.diagram, *payload);
      record(app, ChangeObjectsMoved, std::move(payload));  // dropped there when nothing moved
    }
  }
  // Without a grabbed code grabMove does nothing, so no later movement can pull the old object
  // along.
  toolStateOf(app).grabbed = -1;
  app.interactionState = STATE_IDLE;
}

// The interaction state tells which kind of record is pending, so it must be read before it is set
// to idle at the end. If the element no longer exists, the record is taken and dropped.
void finishRotateOrScale(AppState& app) {
  ToolState& t = toolStateOf(app);
  if (app.changeTracker && app.diagram) {
    const Element* e = usedElement(*app.diagram, t.toolSlot);
    if (app.interactionState == STATE_ROTATE) {
      auto payload = app.changeTracker->takePendingAs<ElementRotatedPayload>(ChangeElementRotated);
      if (payload && e) {
        payload->after = e->rotation.Y;
        // A drag that comes back to exactly the starting angle leaves no undo step.
        if (payload->after != payload->before) record(app, ChangeElementRotated, std::move(payload));
      }
    } else {
      auto payload = app.changeTracker->takePendingAs<ElementRescaledPayload>(ChangeElementRescaled);
      if (payload && e) {
        payload->after = e->scale;
        if (payload->after != payload->before) record(app, ChangeElementRescaled, std::move(payload));
      }
    }
  }
  if (app.windowManager) app.windowManager->clearOverlay();
  t.toolSlot = -1;
  app.interactionState = STATE_IDLE;
}

void finishPlacing(AppState& app, int x, int y) {
  ToolState& t = toolStateOf(app);
  const ScenePick pick = pickAt(app, x, y);
  // If one of these conditions fails the placing is cancelled: the cleanup below still removes the
  // preview and returns to the move tool.
  if (pick.hitSomething() && !t.overUi && pointInRange(pick.point) && app.diagram && t.placingMesh >= 0) {
    const MeshCatalog* meshes = meshCatalogOf(app);
    const MeshInfo* info = meshes ? meshes->findMesh(t.placingMesh) : nullptr;
    const vector3df scale = info ? info->globalSize : vector3df(1, 1, 1);
    // The distance from the origin to the bottom of the mesh at its catalog size. With boxMin.Y of
    // -1 and a size of 2 it is -2, so a hit at height 0 puts the origin at 2.01; the 0.01 keeps
    // the bottom just clear of the surface.
    const float bottom = info ? info->boxMin.Y * scale.Y : 0.0f;
    const vector3df position(pick.point.X, pick.point.Y - bottom + 0.01f, pick.point.Z);
    const int32_t slot = addElement(*app.diagram, position, vector3df(0, 0, 0), vector3df(-1, -1, -1),
                                    elementSettingsColor(app), t.placingMesh, meshes, app.scene);
    // The capture needs the slot that addElement returned, so it follows the change; a negative
    // slot means nothing was added.
    if (slot >= 0) record(app, ChangeElementAdded, captureElementAdded(*app.diagram, slot));
  }
  removePlacingPreview(app);
  t.placingMesh = -1;
  if (app.windowManager) app.windowManager->setCursorIcon(0, -1);
  if (app.diagram) clearSelection(*app.diagram, t.selection, app.scene);
  backToMoveTool(app);
}

// What the band takes: any part of an element (as the element) and connector points.
uint32_t rubberBandKey(int32_t code) {
  if (code <= 100) return 0;
  const uint32_t id = static_cast<uint32_t>(code);
  // Parts of one element share its key. A connector counts through its bend handles, not through
  // its line, and a zero key leaves the hit out.
  return objectType(id) == kElementType || isBendHandleId(id) ? selectionCode(id) : 0;
}

// The picks at every fourth point of the band, in rows: the codes in the order they are met (the
// first 100 objects are all the selection can take).
std::vector<int32_t> rubberBandPicks(AppState& app, int x0, int y0, int x1, int y1) {
  GraphicsContext* g = app.graphics.get();
  if (g && g->sceneManager && !toolPickSourceReplaced())
    return pickBand(*g, *app.diagram, ScreenBand{irr::core::recti(x0, y0, x1, y1), 4}, rubberBandKey,
                    static_cast<size_t>(kMaxSelection))
        .codes;
  // Without the engine's scene (or with a pick of the tests' own) each point is picked.
  std::vector<int32_t> codes;
  // Both limits are included: from 0 to 10 the columns 0, 4 and 8 are picked, and a band without
  // size still picks one point. An object wider than the step can appear more than once in the
  // list.
  for (int sy = y0; sy <= y1; sy += 4)
    for (int sx = x0; sx <= x1; sx += 4) {
      const ScenePick pick = pickAt(app, sx, sy);
      if (rubberBandKey(static_cast<int32_t>(pick.code)) != 0) codes.push_back(static_cast<int32_t>(pick.code));
    }
  return codes;
}

void finishRubberBand(AppState& app, int x, int y) {
  ToolState& t = toolStateOf(app);
  if (app.diagram) {
    Diagram& d = *app.diagram;
    clearSelection(d, t.selection, app.scene);
    // Everything is picked in the scene as it was drawn; only then does the selection change (and
    // show the handles of the elements it took).
    const std::vector<int32_t> codes = rubberBandPicks(app, std::min(t.rubberX, x), std::min(t.rubberY, y),
                                                       std::max(t.rubberX, x), std::max(t.rubberY, y));
    for (int32_t code : codes) addToSelection(d, t.selection, static_cast<uint32_t>(code), app.scene);
  }
  if (app.windowManager) app.windowManager->stopRubberBand();
  backToMoveTool(app);
}

void finishBinding(AppState& app, int x, int y) {
  ToolState& t = toolStateOf(app);
  const ScenePick pick = pickAt(app, x, y);
  if (pick.isObject() && app.diagram && objectType(static_cast<uint32_t>(pick.code)) == kElementType) {
    Diagram& d = *app.diagram;
    const uint32_t id = static_cast<uint32_t>(pick.code);
    const Element* a = usedElement(d, t.bindElement);
    const Element* b = usedElement(d, objectSlot(id));
    const uint32_t part = elementPart(id);
    // The release must land on a hook of an element that is in use. Elsewhere nothing is bound,
    // and the preview and start are still cleared below.
    if (a && b && part >= PartHookBase && static_cast<int32_t>(part - PartHookBase) < b->hookCount) {
      auto payload = std::make_unique<HooksBoundPayload>(t.bindElement);
      payload->b = objectSlot(id);
      payload->hookA = t.bindHook;
      payload->hookB = static_cast<int32_t>(part - PartHookBase);
      // The first element's position is read before bindElements runs, so the record keeps where
      // it stood before the binding.
      payload->positionBefore = a->position;
      // Recorded only when the binding was made: a refused binding (a cycle, the same element)
      // changes nothing and leaves nothing to undo.
      if (bindElements(d, t.bindElement, payload->hookA, payload->b, payload->hookB, app.scene))
        record(app, ChangeHooksBound, std::move(payload));
    }
  }
  refreshSelection(app);
  removeLinePreview(app);
  t.bindElement = t.bindHook = -1;
  app.interactionState = STATE_IDLE;
}

}  // namespace

void leftButtonUp(AppState& app, EditorHost& host, int x, int y) {
  showPointer(app, true);
  switch (app.interactionState) {
    case STATE_IDLE:
      // With no drag to finish, the click just refreshes the selection. Resetting the described
      // code lets the next movement show the description again, as the overlay was just cleared.
      refreshSelection(app);
      if (app.windowManager) app.windowManager->clearOverlay();
      toolStateOf(app).described = -2;
      return;
    case STATE_DRAWING_CONNECTOR: finishConnector(app, x, y); return;
    case STATE_WINDOW_DRAG:
    case STATE_COPY:
    case STATE_PASTE:
    case STATE_DELETE:
    case STATE_PAN:
    // These states end in the move tool, not in the tool that was armed before them, unlike the
    // held toggles below, which return to the saved state.
    case STATE_TURN: backToMoveTool(app); return;
    case STATE_MOVE: finishMove(app); return;
    case STATE_ROTATE:
    case STATE_SCALE_WIDTH:
    case STATE_SCALE_HEIGHT: finishRotateOrScale(app); return;
    case STATE_PLACING: finishPlacing(app, x, y); return;
    case STATE_RUBBER_BAND: finishRubberBand(app, x, y); return;
    case STATE_BINDING: finishBinding(app, x, y); return;
    case STATE_TOGGLE_HELD:
    case STATE_TOGGLE_HELD2:
    case STATE_UNDO_HELD:
    case STATE_REDO_HELD:
    case STATE_AREAS_HELD:
    case STATE_AREAS_HELD2:
    case STATE_AREAS_HELD3:
      app.interactionState = app.savedInteractionState;
      reselectTool(app);
      return;
    case STATE_ELEVATION_CREATING:
    case STATE_ELEVATION_MOVING:
    case STATE_ELEVATION_RESIZING:
    case STATE_ELEVATION_HEIGHTING:
    case STATE_ELEVATION_TOPPING: elevationRelease(app); return;
    case STATE_GRAPH_MOVING:
    case STATE_GRAPH_ROTATING:
    // Back from dragging to the state one below it: 36 becomes 35 and stays armed for another
    // drag. For a move, 34 becomes 33, where the wheel can still raise or sink the graph.
    case STATE_GRAPH_RESIZING: app.interactionState -= 1; return;
    case STATE_TEXT_TILT:
    case STATE_TEXT_TURN: finishTextHandle(app); return;
    default: (void)host; return;
  }
}

void rightButtonDown(AppState& app, EditorHost& host, int x, int y) {
  if (!app.diagram) return;
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  // Hidden for as long as the button is down; the release of either button shows the pointer
  // again.
  showPointer(app, false);
  app.lastMouseX = x;
  app.lastMouseY = y;
  const int state = app.interactionState;
  const bool canOpenMenu = state == STATE_IDLE || state == STATE_CONNECTOR_ARMED || state == STATE_ELEVATION_CREATE ||
                           state == STATE_ELEVATION_MOVE || state == STATE_ELEVATION_RESIZE ||
                           state == STATE_ELEVATION_HEIGHT || state == STATE_ELEVATION_TOP ||
                           state == STATE_GRAPH_MOVED || state == STATE_GRAPH_ROTATE || state == STATE_GRAPH_RESIZE;
  // Turning the view starts only from a tool, never in the middle of a left-button drag.
  const bool armedState = canOpenMenu || state == STATE_SELECT_ARMED || state == STATE_BEND_ARMED ||
                          state == STATE_CREATE_TEXT || state == STATE_HOOK_END1 || state == STATE_HOOK_END2;
  const ScenePick pick = pickAt(app, x, y);
  if (!pick.isObject()) {
    // Without this a right press during a left-button drag would overwrite the state, and the left
    // release could no longer finish that drag.
    if (!armedState) return;
    // rightButtonUp goes back to this state, so an armed tool survives turning the view.
    app.savedInteractionState = state;
    app.interactionState = STATE_TURN;
    clearSelection(d, t.selection, app.scene);
    return;
  }
  if (!canOpenMenu) return;
  const uint32_t id = static_cast<uint32_t>(pick.code);
  // The menu should act on what was clicked, so an unselected element hit on its mesh replaces the
  // selection. A selected one keeps its group, and hits on handles, hooks or connectors leave the
  // selection alone.
  if (objectType(id) == kElementType && elementPart(id) == PartMesh && !isSelected(t.selection, id)) {
    clearSelection(d, t.selection, app.scene);
    addToSelection(d, t.selection, id, app.scene);
  }
  openContextMenu(app, host, x, y, id);
}

void rightButtonUp(AppState& app, EditorHost&, int, int) {
  showPointer(app, true);
  // Only the view turn returns: a vertical scale still held by the left button keeps its state,
  // so its pending record is not lost.
  if (app.interactionState == STATE_TURN) {
    app.interactionState = app.savedInteractionState;
    reselectTool(app);
  }
}

}  // namespace topo
