/*
 * Carries out what a drag or a wheel turn does while the pointer moves. mouseMoved switches on the
 * interaction state that the button press has set, then works either from a fresh pick under the
 * pointer or from the pixel distance since the last position, and changes the diagram, graph or
 * view at once. The undo record of an element, connector or text move is begun by the press and
 * finished by the release, so the drag helpers record nothing; mouseWheel has no press or release
 * and records its own change.
 */
#include <cmath>

#include "editing/tools.h"
#include "editing/tools_support.h"
#include "editing/view_control.h"
#include "history/change_capture.h"
#include "history/change_tracker.h"
#include "history/link_records.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"
#include "monitoring/graph_commands.h"
#include "texts/text_tools.h"
#include "terrain/elevation_tools.h"

using irr::core::vector3df;

namespace topo {

namespace {

constexpr uint32_t kElementType = ElementIdBase >> 24;

// The end of a connector or binding being drawn: the hit point, snapped to a hook under the
// pointer or (while drawing a connector) to a free connector end. Hit points out of range are
// ignored (false).
bool dragEndPoint(AppState& app, int x, int y, bool connectorEnds, vector3df& end) {
  // On a false return the caller's end point is untouched, and mouseMoved then leaves the preview
  // where it was.
  const ScenePick pick = pickAt(app, x, y);
  if (!pick.hitSomething() || !pointInRange(pick.point)) return false;
  end = pick.point;
  if (pick.isObject() && app.diagram) {
    const PickInfo info = classifyPick(*app.diagram, static_cast<uint32_t>(pick.code));
    // A binding joins two hooks, so connector end handles attract the point only while a connector
    // is drawn.
    if (info.role == PickRole::Hook ||
        (connectorEnds && (info.role == PickRole::StartHandle || info.role == PickRole::EndHandle)))
      end = anchorPoint(app, pick.code, pick.point);
  }
  return true;
}

// Places the grabbed object at the picked point instead of adding up pointer distances. When an
// element is grabbed, the other elements of the move set shift by the same offset; a grabbed bend
// point or text is placed on its own.
void grabMove(AppState& app, int x, int y, uint64_t now) {
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const ScenePick pick = pickBeneathMoveSet(app, x, y);
  if (!pick.hitSomething() || !pointInRange(pick.point) || t.grabbed < 0) return;
  const uint32_t grabbed = static_cast<uint32_t>(t.grabbed);
  if (objectType(grabbed) == kElementType) {
    Element* g = usedElement(d, objectSlot(grabbed));
    // A grabbed element that is not editable stops the whole move, while a companion that is not
    // editable is merely skipped in the loop.
    if (!g || !g->editable) return;
    // Raises the origin so that the bottom of the scaled box rests on the hit point. With a hit
    // height of 0, boxMin.Y of -0.5 and a scale of 2, the origin goes to height 1.
    const vector3df target(pick.point.X, pick.point.Y - g->boxMin.Y * g->scale.Y, pick.point.Z);
    const vector3df offset = target - g->position;
    for (uint32_t code : t.selection.moveSet) {
      if (objectType(code) != kElementType || code == grabbed) continue;
      Element* e = usedElement(d, objectSlot(code));
      if (!e || !e->editable) continue;
      vector3df p = e->position + offset;
      // The origin height at which this element's own bottom touches height 0. It differs between
      // elements of unequal size, so each companion is limited separately and may lose its height
      // difference to the grabbed one.
      const float floorY = -e->boxMin.Y * e->scale.Y;
      if (p.Y < floorY) p.Y = floorY;  // never below the floor
      moveElementTo(d, objectSlot(code), p, app.scene);
    }
    moveElementTo(d, objectSlot(grabbed), target, app.scene);
  } else if (isBendHandleId(grabbed)) {
    const Connector* c = liveConnector(d, objectSlot(grabbed));
    const int32_t i = connectorPartIndex(grabbed);
    if (!c || i >= c->pointCount) return;
    // movePoint takes an offset, so the target, 0.02 above the hit surface, is turned into a
    // difference from the point's present position.
    const vector3df target = pick.point + vector3df(0, 0.02f, 0);
    movePoint(d, objectSlot(grabbed), i, target - c->points[i].position, app.scene);
  } else if (objectType(grabbed) == (TextElementIdBase >> 24)) {
    putText(app, objectSlot(grabbed), pick.point);
  }
  showFirstPositionOverlay(app, now);
}

// Moves the whole move set by the pointer's distance, 0.01 units a pixel. Screen y grows downward,
// hence the minus sign: 50 pixels right and 20 up (dx 50, dy -20) give 0.5 and 0.2 before the turn
// by the camera heading. Elements get the unturned values together with the heading, while points
// and texts get the step already turned.
void deltaMove(AppState& app, float dx, float dy, uint64_t now) {
  Diagram& d = *app.diagram;
  ToolState& t = toolStateOf(app);
  const float yaw = toolCameraYaw(app);
  const vector3df step = turnFloorVector(0.01f * dx, -0.01f * dy, -yaw);
  for (uint32_t code : t.selection.moveSet) {
    const int32_t slot = objectSlot(code);
    if (objectType(code) == kElementType) {
      dragElement(d, slot, 0.01f * dx, -0.01f * dy, yaw, app.scene);
    } else if (isBendHandleId(code)) {
      movePoint(d, slot, connectorPartIndex(code), step, app.scene);
    } else if (objectType(code) == (ConnectorIdBase >> 24)) {
      moveAllPoints(d, slot, step, app.scene);
    } else if (objectType(code) == (TextElementIdBase >> 24)) {
      moveTextBy(app, slot, step);
    }
  }
  showFirstPositionOverlay(app, now);
}

void rotateDrag(AppState& app, float dx, float dy, uint64_t now) {
  ToolState& t = toolStateOf(app);
  const Element* e = usedElement(*app.diagram, t.toolSlot);
  if (!e || !e->editable) return;
  // Half a degree for a pixel. The drag is turned by the camera heading less the element's own
  // angle, and its X part alone drives the rotation. With both angles equal, 10 pixels to the
  // right give v.X = 5 and a rotation of -5.
  const vector3df v = turnFloorVector(0.5f * dx, 0.5f * dy, toolCameraYaw(app) - e->rotation.Y);
  rotateElementBy(*app.diagram, t.toolSlot, -v.X, app.scene);
  // The element pointer still refers to the object in the diagram, so the overlay shows the angle
  // after the turn.
  if (app.windowManager) app.windowManager->setOverlayAngle(e->rotation.Y, now);
}

void scaleDrag(AppState& app, float dx, float dy, uint64_t now) {
  ToolState& t = toolStateOf(app);
  const Element* e = usedElement(*app.diagram, t.toolSlot);
  if (!e || !e->editable) return;
  // The width drag uses both pointer directions and needs the camera heading; the height drag uses
  // the vertical one alone, where 20 pixels up (dy -20) pass +0.2.
  if (app.interactionState == STATE_SCALE_WIDTH)
    scaleElementWidthDepth(*app.diagram, t.toolSlot, 0.01f * dx, 0.01f * dy, toolCameraYaw(app), app.scene);
  else
    scaleElementHeight(*app.diagram, t.toolSlot, -0.01f * dy, app.scene);
  if (app.windowManager) app.windowManager->setOverlayScale(e->scale.X, e->scale.Y, e->scale.Z, now);
}

void placingMove(AppState& app, int x, int y) {
  ToolState& t = toolStateOf(app);
  // Over the user interface a default pick with code -1 takes the place of a real one, which makes
  // show false below.
  const ScenePick pick = t.overUi ? ScenePick{} : pickAt(app, x, y);
  const bool show = pick.hitSomething() && pointInRange(pick.point);
  vector3df at = pick.point;
  if (show) {
    const MeshCatalog* meshes = meshCatalogOf(app);
    const MeshInfo* info = meshes ? meshes->findMesh(t.placingMesh) : nullptr;
    // Lifts the preview so that the mesh stands on the hit point, by the same rule finishPlacing
    // uses for the real element. A mesh missing from the catalog is shown at the hit point itself.
    if (info) at.Y -= info->boxMin.Y * info->globalSize.Y;
  }
  showPlacingPreview(app, show, at);
  // Over the user interface or out of range the mesh's icon stands in for the preview.
  if (app.windowManager) {
    if (show)
      app.windowManager->setCursorIcon(0, -1);
    else
      app.windowManager->setCursorIcon(2, t.placingMesh);
  }
}

}  // namespace

// The first selected object speaks for the whole selection. With nothing selected the overlay
// stays as it is.
void showFirstPositionOverlay(AppState& app, uint64_t now) {
  if (!app.diagram || !app.windowManager) return;
  const Selection& s = toolStateOf(app).selection;
  if (s.codes.empty()) return;
  const uint32_t code = s.codes.front();
  vector3df p;
  if (objectType(code) == kElementType) {
    p = elementPosition(*app.diagram, objectSlot(code));
  } else if (objectType(code) == (TextElementIdBase >> 24)) {
    p = textPosition(app, objectSlot(code));
  } else if (const Connector* c = liveConnector(*app.diagram, objectSlot(code))) {
    // A bend handle shows its own point and another part of a connector shows point 0. If that
    // index does not exist, p keeps its initial value, the origin.
    const int32_t i = isBendHandleId(code) ? connectorPartIndex(code) : 0;
    if (i < c->pointCount) p = c->points[i].position;
  }
  app.windowManager->setOverlayPosition(p.X, p.Y, p.Z, now);
}

void mouseMoved(AppState& app, EditorHost& host, int x, int y) {
  ToolState& t = toolStateOf(app);
  const uint64_t now = host.now();
  float dx = 0.0f, dy = 0.0f;
  switch (app.interactionState) {
    case STATE_DRAWING_CONNECTOR:
    case STATE_BINDING: {
      app.lastMouseX = x;
      app.lastMouseY = y;
      vector3df end;
      if (t.overUi || !dragEndPoint(app, x, y, app.interactionState == STATE_DRAWING_CONNECTOR, end)) return;
      // The connector the release will make: its type, and the colour and width of "Connector
      // Settings"; a binding shows a plain line of that colour and width.
      Rgb color;
      float width = 0.5f;
      connectorSettings(app, color, width);
      const bool drawing = app.interactionState == STATE_DRAWING_CONNECTOR;
      showLinePreview(app, t.connectorStartPoint, end, drawing ? t.connectorType : 0, color, width);
      if (app.interactionState == STATE_DRAWING_CONNECTOR && app.windowManager) {
        const float a[3] = {t.connectorStartPoint.X, t.connectorStartPoint.Y, t.connectorStartPoint.Z};
        const float b[3] = {end.X, end.Y, end.Z};
        app.windowManager->setOverlayTwoPositions(a, b, now);
      }
      return;
    }
    case STATE_WINDOW_DRAG: {
      // The window may move less than the pointer asked for. The last position advances by the
      // applied distance alone, and the cursor is set back to it, so pointer and window stay
      // together: asked for 30 pixels and granted 12, the cursor returns by 18.
      int applied[2] = {0, 0};
      if (app.windowManager &&
          app.windowManager->dragWindow(t.draggedWindow, x - app.lastMouseX, y - app.lastMouseY, applied[0], applied[1])) {
        app.lastMouseX += applied[0];
        app.lastMouseY += applied[1];
        irr::gui::ICursorControl* cursor =
            app.graphics && app.graphics->device ? app.graphics->device->getCursorControl() : nullptr;
        if (cursor && (app.lastMouseX != x || app.lastMouseY != y)) cursor->setPosition(app.lastMouseX, app.lastMouseY);
      }
      return;
    }
    case STATE_PAN:
      mouseDelta(app, x, y, dx, dy);
      if (app.graphics) panView(*app.graphics, dx, dy);
      return;
    case STATE_TURN:
      mouseDelta(app, x, y, dx, dy);
      if (app.graphics) turnView(*app.graphics, dx, dy);
      return;
    case STATE_MOVE:
      if (!app.diagram) return;
      // Grab mode works from the point under the pointer, so it just stores the new position; the
      // other mode needs the distance from the old position and must take it before moving
      // anything.
      if (app.grabMoveDefault) {
        app.lastMouseX = x;
        app.lastMouseY = y;
        grabMove(app, x, y, now);
      } else {
        mouseDelta(app, x, y, dx, dy);
        deltaMove(app, dx, dy, now);
      }
      return;
    case STATE_ROTATE:
      if (!app.diagram) return;
      mouseDelta(app, x, y, dx, dy);
      rotateDrag(app, dx, dy, now);
      return;
    case STATE_SCALE_WIDTH:
    case STATE_SCALE_HEIGHT:
      if (!app.diagram) return;
      mouseDelta(app, x, y, dx, dy);
      scaleDrag(app, dx, dy, now);
      return;
    case STATE_PLACING:
      app.lastMouseX = x;
      app.lastMouseY = y;
      placingMove(app, x, y);
      return;
    case STATE_GRAPH_MOVING: {
      // The pointer's movement on the floor, turned by the camera heading.
      mouseDelta(app, x, y, dx, dy);
      const vector3df step = turnFloorVector(0.01f * dx, -0.01f * dy, -toolCameraYaw(app));
      // The height change is 0 because this drag stays level; after the release the wheel changes
      // the graph's height.
      moveGraph(app, t.graph, step.X, 0.0f, step.Z);
      return;
    }
    case STATE_GRAPH_ROTATING:
      // Across turns the board about the vertical axis, up and down tilts it.
      mouseDelta(app, x, y, dx, dy);
      rotateGraph(app, t.graph, 0.5f * dy, 0.5f * dx, 0.0f);
      return;
    case STATE_GRAPH_RESIZING:
      mouseDelta(app, x, y, dx, dy);
      // Both sizes get the same amount from the horizontal movement, 1 unit for 20 pixels;
      // vertical movement has no effect.
      resizeGraph(app, t.graph, 0.05f * dx, 0.05f * dx);
      return;
    case STATE_ELEVATION_CREATING:
    case STATE_ELEVATION_MOVING:
    case STATE_ELEVATION_RESIZING:
    case STATE_ELEVATION_HEIGHTING:
    case STATE_ELEVATION_TOPPING:
      elevationDrag(app, x, y);
      return;
    case STATE_TEXT_TILT:
    case STATE_TEXT_TURN:
      mouseDelta(app, x, y, dx, dy);
      dragTextHandle(app, dx, dy);
      return;
    case STATE_RUBBER_BAND:
      // Texts move through their own module; the rubber band is drawn
      // by the window manager from its start to the pointer.
      app.lastMouseX = x;
      app.lastMouseY = y;
      return;
    default:
      app.lastMouseX = x;
      app.lastMouseY = y;
      if (!app.windowManager) return;
      if (!app.settings.showDescriptionOnMouseOver || t.overUi) {
        app.windowManager->clearOverlay();
        // No pick gives -2 (nothing hit is -1), so the next pick differs from it and is described
        // anew.
        t.described = -2;
        return;
      }
      {
        const ScenePick pick = pickAt(app, x, y);
        // Describing again only on a changed code keeps small movements over one object from
        // restarting the delay.
        if (pick.code != t.described) describePick(app, pick.code, x, y, now);
      }
      return;
  }
}

// The wheel raises the graph just moved, zooms the view when nothing is selected, or raises the
// move set. A value that is not finite is dropped before it can reach a position.
void mouseWheel(AppState& app, EditorHost&, int, int, float wheel) {
  ToolState& t = toolStateOf(app);
  if (t.overUi || !std::isfinite(wheel)) return;
  if (app.interactionState == STATE_GRAPH_MOVED) {
    moveGraph(app, t.graph, 0.0f, 0.1f * wheel, 0.0f);  // the graph just moved rises or sinks
    return;
  }
  if (!app.diagram) return;
  Diagram& d = *app.diagram;
  if (t.selection.codes.empty()) {
    if (app.graphics) zoomView(*app.graphics, wheel);
    return;
  }
  // The old heights must be captured before the loop below changes them. Without a change tracker
  // the objects still move, but nothing is recorded.
  std::unique_ptr<ObjectsMovedPayload> payload = captureMove(d, t.selection.moveSet);
  const float dy = 0.1f * wheel;
  for (uint32_t code : t.selection.moveSet) {
    const int32_t slot = objectSlot(code);
    if (objectType(code) == kElementType)
      raiseElement(d, slot, dy, app.scene);
    else if (isBendHandleId(code))
      raisePoint(d, slot, connectorPartIndex(code), dy, app.scene);
    else if (objectType(code) == (ConnectorIdBase >> 24))
      raiseAllPoints(d, slot, dy, app.scene);
    else if (objectType(code) == (TextElementIdBase >> 24))
      moveTextBy(app, slot, vector3df(0, dy, 0));
  }
  if (payload && app.changeTracker) {
    completeMove(d, *payload);
    app.changeTracker->recordChange(ChangeObjectsMoved, std::move(payload));
  }
}

}  // namespace topo
