// The application's mode 2: the mesh-group editor. Entering it, and routing input to its
// menus and its view camera.
#include "app/topolumina.h"
#include "editing/commands.h"
#include "editing/menus.h"
#include "editing/commands_files.h"
#include "meshedit/editor_windows.h"
#include "meshedit/group_window.h"
#include "ui/file_chooser.h"
#include "meshedit/mesh_editor.h"
#include "meshedit/mesh_view.h"
#include "meshes/mesh_group_library.h"
#include "model/graphics_context.h"

namespace topo {

using namespace irr;

namespace {

void showEditorView(Topolumina& app) {
  if (app.graphics && app.meshEditor)
    showMesh(*app.graphics, *app.meshEditor, app.meshLibrary ? app.meshLibrary->globalGroup() : nullptr);
}

// The page's windows: the meshes-and-pieces page shows the mesh list and the selected mesh.
void openPage(Topolumina& app, int page, uint64_t now) {
  MeshEditorState& ed = *app.meshEditor;
  WindowManager& wm = *app.windowManager;
  app.interactionState = page;
  ed.page = page;
  wm.selectToolbarCommand(pageCommand(page));
  if (page == PAGE_GROUP_PROPERTIES) {
    buildGroupPropertiesWindow(ed.groupPropertiesWindow, ed);
    if (!wm.isOpen(ed.groupPropertiesWindow)) wm.openWindow(ed.groupPropertiesWindow, now);
  } else if (wm.isOpen(ed.groupPropertiesWindow)) {
    wm.closeWindow(ed.groupPropertiesWindow);
  }
  if (page == PAGE_MESHES) {
    buildMeshGroupWindow(ed.groupWindow, ed);
    if (!wm.isOpen(ed.groupWindow)) wm.openWindow(ed.groupWindow, now);
    buildMeshPropertiesWindow(ed.propertiesWindow, ed);
    if (ed.propertiesWindow.isBuilt && !wm.isOpen(ed.propertiesWindow)) wm.openWindow(ed.propertiesWindow, now);
  } else {
    if (wm.isOpen(ed.groupWindow)) wm.closeWindow(ed.groupWindow);
    if (wm.isOpen(ed.propertiesWindow)) wm.closeWindow(ed.propertiesWindow);
  }
}

void editorWindowHit(Topolumina& app, const UiHit& hit, uint64_t now) {
  if (!hit.window) return;
  MeshEditorState& ed = *app.meshEditor;
  const uint16_t widget = focusedWidgetId(*hit.window);
  bool rebuild = false;
  if (hit.window == &ed.groupPropertiesWindow) {
    if (groupPropertiesEvent(ed, ed.groupPropertiesWindow, widget) == GroupWindowAction::ChooseTexture) {
      app.modalState = MODAL_CHOOSE_TEXTURE;
      if (!fileChooserOf(app).chooseOpenFile(*app.windowManager, "Image File", "Load Texture", {"jpg", "bmp", "png"},
                                             "", now))
        app.modalState = MODAL_NONE;
    }
    return;
  }
  if (hit.window == &ed.groupWindow) {
    rebuild = meshGroupWindowClick(ed, ed.groupWindow, ed.propertiesWindow, widget);
  } else if (hit.window == &ed.propertiesWindow) {
    rebuild = meshPropertiesWindowClick(ed, ed.groupWindow, ed.propertiesWindow, widget);
  }
  // A mesh chosen or added: its properties window appears.
  if (ed.page == PAGE_MESHES && ed.propertiesWindow.isBuilt && !app.windowManager->isOpen(ed.propertiesWindow))
    app.windowManager->openWindow(ed.propertiesWindow, now);
  if (rebuild) showEditorView(app);
}

}  // namespace

void Topolumina::enterMeshEditor(const std::string& path) {
  // The diagram, its monitors, discovery and windows go as for a new diagram; then the editor
  // takes the scene.
  startNewDocument();
  mode = 2;
  windowManager->reset();  // the diagram's menus and toolbar give way to the editor's
  buildMeshEditorMenus(*windowManager);
  windowManager->selectToolbarCommand(pageCommand(PAGE_GROUP_PROPERTIES));
  interactionState = PAGE_GROUP_PROPERTIES;
  if (!meshEditor) meshEditor = std::make_unique<MeshEditorState>(graphics.get());
  meshEditor->reset(nullptr);
  bool failed = false;
  if (!path.empty() && !loadMeshGroupDocument(*meshEditor->document, path)) {
    meshEditor->reset(nullptr);  // the editor starts empty
    failed = true;
  }
  showEditorView(*this);
  openPage(*this, PAGE_GROUP_PROPERTIES, now());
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
    if (!wm.routeKey(graphics.get(), event.KeyInput.Key, event.KeyInput.Char, event.KeyInput.Control,
                     event.KeyInput.Shift, hit))
      return false;
    if (hit.window == &ed.groupPropertiesWindow) {
      groupPropertiesEvent(ed, ed.groupPropertiesWindow, focusedWidgetId(ed.groupPropertiesWindow));
      return true;
    }
    // Typing in a name field renames at once.
    if (hit.window == &ed.propertiesWindow && focusedWidgetId(ed.propertiesWindow) == MESHPROP_NAME)
      meshPropertiesWindowClick(ed, ed.groupWindow, ed.propertiesWindow, MESHPROP_NAME);
    return true;
  }
  if (event.EventType != EET_MOUSE_INPUT_EVENT) return false;
  const SEvent::SMouseInput& m = event.MouseInput;
  switch (m.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN: {
      UiHit hit;
      lastMouseX = m.X;
      lastMouseY = m.Y;
      if (wm.routeClick(graphics.get(), m.X, m.Y, now(), hit)) {
        if (hit.code == HIT_MENU && hit.id >= 0 && hit.id < 150) {
          runMenuCommand(*this, *this, hit.id);
        } else if (hit.code == HIT_TOOLBAR && hit.id >= kPageCommandBase && hit.id <= pageCommand(PAGE_HOOKS)) {
          openPage(*this, hit.id - kPageCommandBase + PAGE_GROUP_PROPERTIES, now());
        } else if (hit.code == HIT_WINDOW) {
          editorWindowHit(*this, hit, now());
        }
        return false;
      }
      if (interactionState == PAGE_MESHES) {
        interactionState = PAGE_DRAG_MESHES;
      } else if (interactionState == PAGE_HOOKS) {
        // A piece or a hook marker under the pointer takes the click; elsewhere it drags.
        core::vector3df point;
        const s32 id = graphics ? pickMeshView(*graphics, m.X, m.Y, point) : -1;
        if (id < 0) interactionState = PAGE_DRAG_HOOKS;
        else if (hooksPageClick(ed, id, point)) showEditorView(*this);
      }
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
