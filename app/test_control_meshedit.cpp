// The control channel's view of the mesh-group editor (app/test_control.h).
#include <string>

#include "app/test_control_windows.h"
#include "editing/app_state.h"
#include "meshedit/mesh_editor.h"

namespace topo {

// Reports the mesh-group editor as one-line text replies. Both functions need mode 2 and an
// existing editor, and otherwise answer with a fixed "none" line, so the caller gets a reply
// either way. The second one finds a window by id and leaves its description to describeWindow.
std::string describeMeshEditor(const AppState& app) {
  if (app.mode != 2 || !app.meshEditor) return "@meshedit none";
  const MeshEditorState& ed = *app.meshEditor;
  // The mesh is read here, not changed; a null one makes the pieces and hooks counts 0.
  const DocumentMesh* m = const_cast<MeshEditorState&>(ed).mesh();
  return "@meshedit page=" + std::to_string(ed.page) + " mesh=" + std::to_string(ed.selectedMesh) +
         " piece=" + std::to_string(ed.selectedPiece) + " hook=" + std::to_string(ed.selectedHook) +
         " meshes=" + std::to_string(ed.document->meshes.size()) +
         " textures=" + std::to_string(ed.document->textures.size()) +
         " pieces=" + std::to_string(m ? m->pieces.size() : 0) + " hooks=" + std::to_string(m ? m->hooks.size() : 0);
}

std::string describeMeshEditorWindow(const AppState& app, int32_t id) {
  if (app.mode != 2 || !app.meshEditor) return "@window none";
  const MeshEditorState& ed = *app.meshEditor;
  // isBuilt is tested before the id, so a window not yet built cannot match on whatever id it
  // holds.
  for (const Window* w : {&ed.groupPropertiesWindow, &ed.groupWindow, &ed.propertiesWindow, &ed.hookWindow,
                          &ed.legacyFirstWindow, &ed.legacySecondWindow, &ed.pieceFormWindow})
    if (w->isBuilt && w->id == id) return describeWindow(app, *w);
  return "@window none";
}

}  // namespace topo
