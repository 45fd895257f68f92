// The application's mode 2: the mesh-group editor. Entering it, and routing input to its
// menus and its view camera.
#include "app/topolumina.h"
#include "editing/commands.h"
#include "meshedit/mesh_editor.h"
#include "meshedit/mesh_view.h"
#include "meshes/mesh_group_library.h"
#include "model/graphics_context.h"

namespace topo {

using namespace irr;

void Topolumina::enterMeshEditor(const std::string& path) {
  // The diagram, its monitors, discovery and windows go as for a new diagram; then the editor
  // takes the scene.
  startNewDocument();
  mode = 2;
  interactionState = PAGE_GROUP_PROPERTIES;
  if (!meshEditor) meshEditor = std::make_unique<MeshEditorState>(graphics.get());
  meshEditor->reset(nullptr);
  bool failed = false;
  if (!path.empty() && !loadMeshGroupDocument(*meshEditor->document, path)) {
    meshEditor->reset(nullptr);  // the editor starts empty
    failed = true;
  }
  if (graphics) showMesh(*graphics, *meshEditor, meshLibrary ? meshLibrary->globalGroup() : nullptr);
  if (failed) {
    modalState = MODAL_MESSAGE;
    showMessageBox("Error", "Error loading MeshGroup Project.", "OK", true);
  }
}

bool Topolumina::handleMeshEditorMode(const SEvent& event) {
  if (!windowManager || !meshEditor) return false;
  WindowManager& wm = *windowManager;
  MeshEditorState& ed = *meshEditor;
  if (event.EventType == EET_KEY_INPUT_EVENT) {
    if (!event.KeyInput.PressedDown) return false;
    UiHit hit;
    return wm.routeKey(graphics.get(), event.KeyInput.Key, event.KeyInput.Char, event.KeyInput.Control,
                       event.KeyInput.Shift, hit);
  }
  if (event.EventType != EET_MOUSE_INPUT_EVENT) return false;
  const SEvent::SMouseInput& m = event.MouseInput;
  switch (m.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN: {
      UiHit hit;
      lastMouseX = m.X;
      lastMouseY = m.Y;
      if (wm.routeClick(graphics.get(), m.X, m.Y, now(), hit)) {
        if (hit.code == HIT_MENU && hit.id >= 0 && hit.id < 150) runMenuCommand(*this, *this, hit.id);
        return false;
      }
      if (interactionState == PAGE_MESHES) interactionState = PAGE_DRAG_MESHES;
      else if (interactionState == PAGE_HOOKS) interactionState = PAGE_DRAG_HOOKS;
      return false;
    }
    case EMIE_MOUSE_MOVED: {
      const int dx = m.X - lastMouseX, dy = m.Y - lastMouseY;
      lastMouseX = m.X;
      lastMouseY = m.Y;
      const bool overUi = wm.routeMove(m.X, m.Y, now());
      if ((interactionState == PAGE_DRAG_MESHES || interactionState == PAGE_DRAG_HOOKS) && !overUi) {
        ed.camera.drag(dx, dy);
        if (graphics) placeViewCamera(*graphics, ed);
      }
      return false;
    }
    case EMIE_LMOUSE_LEFT_UP:
      wm.routeRelease();
      if (interactionState == PAGE_DRAG_MESHES) interactionState = PAGE_MESHES;
      else if (interactionState == PAGE_DRAG_HOOKS) interactionState = PAGE_HOOKS;
      return false;
    case EMIE_MOUSE_WHEEL:
      if (interactionState == PAGE_MESHES || interactionState == PAGE_HOOKS) {
        ed.camera.wheel(m.Wheel);
        if (graphics) placeViewCamera(*graphics, ed);
      }
      return false;
    default:
      return false;
  }
}

}  // namespace topo
