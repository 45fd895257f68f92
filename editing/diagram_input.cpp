#include "editing/diagram_input.h"

#include "editing/object_window_events.h"

#include "discovery/results_window.h"
#include "editing/commands.h"
#include "editing/tools.h"
#include "editing/tools_support.h"
#include "find/find_window.h"
#include "history/change_tracker.h"
#include "meshes/mesh_group_library.h"
#include "model/mesh_catalog.h"

namespace topo {

namespace {

bool meshGroupInUse(const Diagram& d, int group) {
  for (const auto& e : d.elementSlots)
    if (e && e->used && meshGroupOf(e->meshRef) == group) return true;
  return false;
}

// Renumbers the mesh references of the groups after a removed one, so every element keeps its
// shape when the list closes the gap.
void closeMeshGroupGap(Diagram& d, int removed) {
  auto renumber = [removed](Element& e) {
    const int group = meshGroupOf(e.meshRef);
    if (group > removed && group != SnmpGroupIndex) e.meshRef = meshRefOf(group - 1, meshIndexOf(e.meshRef));
  };
  for (auto& e : d.elementSlots)
    if (e && e->used) renumber(*e);
  for (auto& e : d.clipboardElements)
    if (e) renumber(*e);
}

void removeMeshGroup(AppState& app, EditorHost& host, int group) {
  if (!app.diagram || !app.meshLibrary || group < 0 || group >= app.meshLibrary->groupCount()) return;
  if (meshGroupInUse(*app.diagram, group)) {
    host.showMessageBox("Error", "This MeshGroup is being used in the diagram.", "OK", true);
    app.modalState = MODAL_MESSAGE;
    return;
  }
  if (!app.meshLibrary->removeGroup(group)) return;
  closeMeshGroupGap(*app.diagram, group);
  // Changes in the history name meshes by group index; after the gap closes they would name the
  // wrong shapes, so the history starts again.
  if (app.changeTracker) app.changeTracker->clearHistory();
  if (app.windowManager) {
    auto& groups = app.windowManager->meshCatalog.groups;
    if (group < static_cast<int>(groups.size())) groups.erase(groups.begin() + group);
  }
}

void startPlacing(AppState& app, int32_t mesh) {
  ToolState& t = toolStateOf(app);
  removePlacingPreview(app);
  t.placingMesh = mesh;
  app.interactionState = STATE_PLACING;
  if (app.windowManager) app.windowManager->setCursorIcon(2, mesh);
}

void userInterfaceHit(AppState& app, EditorHost& host, const UiHit& hit) {
  switch (hit.code) {
    case HIT_MENU:
      if (hit.id >= 0) runMenuCommand(app, host, hit.id);
      return;
    case HIT_TOOLBAR:
      // runMenuCommand arms the tools (armToolbarCommand) and runs the options that act at once.
      if (hit.id >= 0) runMenuCommand(app, host, hit.id);
      return;
    case HIT_MESH_PANEL:
      if (hit.id >= 0) startPlacing(app, hit.id);
      return;
    case HIT_MESH_DELETE: removeMeshGroup(app, host, hit.id); return;
    case HIT_WINDOW:
    case HIT_CLOSE_BOX: diagramWindowEvent(app, host, hit); return;
    case HIT_TITLE_BAR:
      toolStateOf(app).draggedWindow = hit.id;
      app.interactionState = STATE_WINDOW_DRAG;
      diagramWindowEvent(app, host, hit);
      return;
    case HIT_POPUP: popupItemChosen(app, host, hit); return;
    default: return;
  }
}

}  // namespace

bool diagramModeEvent(AppState& app, EditorHost& host, const irr::SEvent& event) {
  if (app.interactionState == STATE_AUTOVIEW || !app.windowManager) return false;
  WindowManager& wm = *app.windowManager;
  ToolState& t = toolStateOf(app);
  if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
    if (!event.KeyInput.PressedDown) return false;
    UiHit hit;
    if (wm.routeKey(app.graphics.get(), event.KeyInput.Key, event.KeyInput.Char, event.KeyInput.Control,
                    event.KeyInput.Shift, hit)) {
      // A list of "AutoDiscovered Data" moved by an arrow key: its owner lays the window out
      // again for the new selection.
      if (hit.window && hit.window->id == fixedWindowId(WIN_DISCOVERY_RESULTS)) discoveryResultsEvent(app, host, hit);
      else diagramWindowEvent(app, host, hit);
      return true;
    }
    if (objectWindowKey(app, host, event.KeyInput.Key)) return true;
    return keyPressed(app, host, event.KeyInput);
  }
  if (event.EventType != irr::EET_MOUSE_INPUT_EVENT) return false;
  const irr::SEvent::SMouseInput& m = event.MouseInput;
  const uint64_t now = host.now();
  switch (m.Event) {
    case irr::EMIE_MOUSE_MOVED:
      t.overUi = wm.routeMove(m.X, m.Y, now);
      mouseMoved(app, host, m.X, m.Y);
      return false;
    case irr::EMIE_LMOUSE_PRESSED_DOWN: {
      UiHit hit;
      if (wm.routeClick(app.graphics.get(), m.X, m.Y, now, hit)) {
        app.lastMouseX = m.X;  // a window drag measures from here
        app.lastMouseY = m.Y;
        userInterfaceHit(app, host, hit);
        return false;
      }
      leftButtonDown(app, host, m.X, m.Y, m.Control || app.ctrlDown);
      return false;
    }
    case irr::EMIE_LMOUSE_LEFT_UP:
      wm.routeRelease();  // window buttons show pressed only while the button is held
      leftButtonUp(app, host, m.X, m.Y);
      return false;
    case irr::EMIE_RMOUSE_PRESSED_DOWN: {
      UiHit hit;
      if (wm.routeClick(app.graphics.get(), m.X, m.Y, now, hit)) return false;
      rightButtonDown(app, host, m.X, m.Y);
      return false;
    }
    case irr::EMIE_RMOUSE_LEFT_UP: rightButtonUp(app, host, m.X, m.Y); return false;
    case irr::EMIE_MOUSE_WHEEL:
      t.overUi = wm.routeMove(m.X, m.Y, now);
      mouseWheel(app, host, m.X, m.Y, m.Wheel);
      return false;
    default: return false;
  }
}

void diagramModeFrame(AppState& app, EditorHost& host, uint64_t) {
  findFrame(app, host);  // a camera flight to a found element
  // The previews are placed by the move handler; a state left by another path (a window
  // resize resets the state to 0) takes them away here.
  ToolState& t = toolStateOf(app);
  if (app.interactionState != STATE_PLACING && (t.placingNode || t.placingMesh >= 0)) {
    removePlacingPreview(app);
    t.placingMesh = -1;
    if (app.windowManager) app.windowManager->setCursorIcon(0, -1);
  }
  if (app.interactionState != STATE_DRAWING_CONNECTOR && app.interactionState != STATE_BINDING &&
      (t.previewNode || t.previewShown))
    removeLinePreview(app);
  if (app.interactionState != STATE_RUBBER_BAND && app.windowManager && app.windowManager->rubberBand)
    app.windowManager->stopRubberBand();
}

}  // namespace topo
