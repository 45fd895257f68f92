/*
 * Helpers shared by the diagram-mode commands: error messages that set the modal state, opening
 * fixed windows, and copying the mesh library into the window manager's catalog.
 */
#include "editing/commands_common.h"

#include <string>

#include "meshes/mesh_group_library.h"

namespace topo {

void showError(AppState& app, EditorHost& host, const char* title, const char* text) {
  app.modalState = MODAL_MESSAGE;
  host.showMessageBox(title, text, "OK", true);
}

void showError2(AppState& app, EditorHost& host, const char* title, const char* line1,
                const char* line2) {
  app.modalState = MODAL_MESSAGE;
  host.showMessageBox2(title, line1, line2, true);
}

void openFixedWindow(AppState& app, EditorHost& host, int fixedIndex) {
  // An index outside the array is ignored rather than used.
  if (!app.windowManager || fixedIndex < 0 || fixedIndex >= FIXED_WINDOW_COUNT) return;
  app.windowManager->openWindow(app.fixedWindows[fixedIndex], host.now());
}

// Rebuilds the whole catalog, so it can be called after any library change.
void refreshMeshCatalog(AppState& app) {
  if (!app.windowManager || !app.meshLibrary) return;
  MeshImageCatalog& c = app.windowManager->meshCatalog;
  auto fill = [](CatalogGroup& out, const MeshGroup* group) {
    out = CatalogGroup();
    if (!group) return;
    out.name = group->name;
    // Null meshes get a blank entry, so positions match those in the group.
    for (const auto& m : group->meshes)
      out.meshes.push_back(CatalogMesh{m ? m->name : "", m ? m->icon : nullptr});
  };
  c.groups.clear();
  for (int i = 0; i < app.meshLibrary->groupCount(); ++i) {
    // Added even for a null group, keeping catalog and library indexes equal.
    c.groups.emplace_back();
    fill(c.groups.back(), app.meshLibrary->group(i));
  }
  fill(c.globalGroup, app.meshLibrary->globalGroup());
}

}  // namespace topo
