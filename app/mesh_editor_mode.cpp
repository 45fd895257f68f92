// The application's mode 2: the mesh-group editor. Entering it, and routing input to its
// menus, its pages and their windows (close boxes and title-bar drags included), its view and
// its camera. The windows themselves and what their widgets do live in meshedit/.
#include "app/topolumina.h"
#include "editing/commands.h"
#include "editing/commands_common.h"
#include "editing/menus.h"
#include "editing/commands_files.h"
#include "meshedit/editor_windows.h"
#include "meshedit/group_window.h"
#include "meshedit/hook_window.h"
#include "meshedit/legacy_forms.h"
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

// The windows of the page: each is shown on its page while it is built, and hidden elsewhere.
void showPageWindows(Topolumina& app, uint64_t now) {
  MeshEditorState& ed = *app.meshEditor;
  WindowManager& wm = *app.windowManager;
  struct PageWindow {
    Window* window;
    int page;
  };
  // In opening order: the last opened is in front. The second legacy form opens first.
  const PageWindow windows[] = {
      {&ed.groupPropertiesWindow, PAGE_GROUP_PROPERTIES}, {&ed.groupWindow, PAGE_MESHES},
      {&ed.propertiesWindow, PAGE_MESHES},                {&ed.pieceFormWindow, PAGE_MESHES},
      {&ed.legacySecondWindow, PAGE_LEGACY_FORMS},        {&ed.legacyFirstWindow, PAGE_LEGACY_FORMS},
      {&ed.hookWindow, PAGE_HOOKS}};
  for (const PageWindow& pw : windows) {
    const bool wanted = pw.page == ed.page && pw.window->isBuilt;
    if (wanted && !wm.isOpen(*pw.window)) wm.openWindow(*pw.window, now);
    else if (!wanted && wm.isOpen(*pw.window)) wm.closeWindow(*pw.window);
  }
}

void openPage(Topolumina& app, int page, uint64_t now) {
  MeshEditorState& ed = *app.meshEditor;
  app.interactionState = page;
  app.windowManager->selectToolbarCommand(pageCommand(page));
  bool viewChanged = false;
  // A piece's form belongs to the meshes page and a hook's window to the hooks page: leaving
  // the page lets go of the piece or the hook.
  if (page != PAGE_MESHES && ed.selectedPiece >= 0) {
    ed.selectedPiece = -1;
    clearWindow(ed.pieceFormWindow);
  }
  if (page != PAGE_HOOKS && ed.selectedHook >= 0) {
    ed.selectedHook = -1;
    buildHookWindow(ed.hookWindow, ed);
    viewChanged = true;  // its marker is no longer highlighted
  }
  ed.page = page;
  if (page == PAGE_GROUP_PROPERTIES) buildGroupPropertiesWindow(ed.groupPropertiesWindow, ed);
  if (page == PAGE_MESHES) {
    buildMeshGroupWindow(ed.groupWindow, ed);
    buildMeshPropertiesWindow(ed.propertiesWindow, ed);
  }
  if (page == PAGE_LEGACY_FORMS) buildLegacyFormWindows(ed.legacyFirstWindow, ed.legacySecondWindow, ed);
  showPageWindows(app, now);
  if (viewChanged) showEditorView(app);
}

bool isLegacyForm(const MeshEditorState& ed, const Window* w) {
  return w == &ed.legacyFirstWindow || w == &ed.legacySecondWindow;
}

// The close box of an editor window.
void closeEditorWindow(Topolumina& app, Window& w) {
  MeshEditorState& ed = *app.meshEditor;
  if (&w == &ed.pieceFormWindow) {
    closePieceForm(ed, ed.propertiesWindow);
  } else if (&w == &ed.hookWindow) {
    ed.selectedHook = -1;
    buildHookWindow(ed.hookWindow, ed);
    showEditorView(app);  // the marker loses its highlight
  } else {
    // Closed until its page is chosen again (or, for a mesh's properties, a mesh is chosen).
    clearWindow(w);
  }
}

void editorWindowHit(Topolumina& app, const UiHit& hit, uint64_t now) {
  if (!hit.window) return;
  MeshEditorState& ed = *app.meshEditor;
  Window& w = *hit.window;
  if (hit.code == HIT_CLOSE_BOX) {
    closeEditorWindow(app, w);
    return;
  }
  if (hit.code == HIT_TITLE_BAR) {
    ed.draggedWindow = w.id;
    return;
  }
  if (hit.code != HIT_WINDOW) return;
  const uint16_t widget = focusedWidgetId(w);
  bool rebuild = false;
  if (&w == &ed.groupPropertiesWindow) {
    if (groupPropertiesEvent(ed, ed.groupPropertiesWindow, widget) == GroupWindowAction::ChooseTexture) {
      app.modalState = MODAL_CHOOSE_TEXTURE;
      if (!fileChooserOf(app).chooseOpenFile(*app.windowManager, "Image File", "Load Texture", {"jpg", "bmp", "png"},
                                             "", now))
        app.modalState = MODAL_NONE;
    }
    return;
  }
  if (&w == &ed.groupWindow) {
    rebuild = meshGroupWindowClick(ed, ed.groupWindow, ed.propertiesWindow, widget);
  } else if (&w == &ed.propertiesWindow) {
    rebuild = meshPropertiesWindowClick(ed, ed.groupWindow, ed.propertiesWindow, widget);
  } else if (&w == &ed.pieceFormWindow) {
    rebuild = pieceFormClick(ed, widget);
  } else if (&w == &ed.hookWindow) {
    rebuild = hookWindowClick(ed, ed.hookWindow, widget);
  }
  // The legacy forms are shown for inspection only: their clicks change nothing.
  showPageWindows(app, now);  // a chosen mesh's properties, a chosen piece's form
  if (rebuild) showEditorView(app);
}

// Whether the point lies on the menu bar, the toolbar or a shown window.
bool overUserInterface(const WindowManager& wm, int x, int y) {
  if (y < kToolbarBottom) return true;
  for (int s = 0; s < kMaxOpenWindows; ++s) {
    const Window* w = wm.windowInSlot(s);
    if (w && x >= w->left && x <= w->right && y >= w->top && y <= w->bottom) return true;
  }
  return false;
}

// A double click in the view on the meshes page chooses the piece under the pointer and opens
// its form (its first click began a camera drag, which its release ends).
void meshesPageDoubleClick(Topolumina& app, int x, int y, uint64_t now) {
  MeshEditorState& ed = *app.meshEditor;
  DocumentMesh* mesh = ed.mesh();
  if (!mesh || !app.graphics) return;
  core::vector3df point;
  const s32 id = pickMeshView(*app.graphics, x, y, point);
  if (id < kPieceNodeBase || id >= kPieceNodeBase + static_cast<s32>(mesh->pieces.size())) return;
  ed.selectedPiece = id - kPieceNodeBase;
  clearWindow(ed.pieceFormWindow);  // the form opens afresh, in front
  buildSelectedPieceForm(ed);
  buildMeshPropertiesWindow(ed.propertiesWindow, ed);
  showPageWindows(app, now);
}

}  // namespace

void Topolumina::enterMeshEditor(const std::string& path) {
  // The diagram, its monitors, discovery and windows go as for a new diagram; then the editor
  // takes the scene. Its windows and pictures need the resources the first frame went without.
  if (!loadRemainingResources()) return;
  startNewDocument();
  mode = 2;
  windowManager->reset();  // the diagram's menus and toolbar give way to the editor's
  refreshMeshCatalog(*this);  // the groups went with the diagram
  windowManager->meshPanel.visible = false;  // the editor has no mesh panel; a diagram shows it again
  windowManager->meshPanel.visibleChangeTime = 0;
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
    // The legacy forms are for looking at: keys do not edit the shown copies.
    if (isLegacyForm(ed, wm.windowInSlot(0))) return false;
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
        } else if (hit.code == HIT_WINDOW || hit.code == HIT_CLOSE_BOX || hit.code == HIT_TITLE_BAR) {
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
        if (id < 0) {
          interactionState = PAGE_DRAG_HOOKS;
        } else if (hooksPageClick(ed, id, point)) {
          buildHookWindow(ed.hookWindow, ed);  // a marker hit: its hook's window
          showPageWindows(*this, now());
          showEditorView(*this);
        }
      }
      return false;
    }
    case EMIE_LMOUSE_DOUBLE_CLICK:
      // Its press came first and did what a click does; in the view of the meshes page the
      // double click also opens the form of the piece under the pointer.
      if ((interactionState == PAGE_MESHES || interactionState == PAGE_DRAG_MESHES) &&
          !overUserInterface(wm, m.X, m.Y))
        meshesPageDoubleClick(*this, m.X, m.Y, now());
      return false;
    case EMIE_MOUSE_MOVED: {
      const int dx = m.X - lastMouseX, dy = m.Y - lastMouseY;
      lastMouseX = m.X;
      lastMouseY = m.Y;
      if (ed.draggedWindow >= 0) {
        int appliedX = 0, appliedY = 0;
        wm.dragWindow(ed.draggedWindow, dx, dy, appliedX, appliedY);
        return false;
      }
      const bool overUi = wm.routeMove(m.X, m.Y, now());
      if ((interactionState == PAGE_DRAG_MESHES || interactionState == PAGE_DRAG_HOOKS) && !overUi) {
        ed.camera.drag(dx, dy);
        if (graphics) placeViewCamera(*graphics, ed);
      }
      return false;
    }
    case EMIE_LMOUSE_LEFT_UP:
      wm.routeRelease();
      ed.draggedWindow = -1;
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
