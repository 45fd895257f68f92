/*
 * Builds the mesh list window and the chosen mesh's properties window from the editor state, and
 * turns clicks in them into changes of the document. A click handler first checks the selection
 * and the widget's data, then changes the document, then moves the selection, and last rebuilds
 * the windows that show it. That order matters because the builders read the selected mesh, piece
 * and hook from the shared state. The piece form follows the same selection and is built, applied
 * and cleared here too.
 */
#include "meshedit/editor_windows.h"

#include <cstdio>
#include <string>
#include <vector>

#include "meshedit/hook_window.h"
#include "meshedit/mesh_editor.h"
#include "meshedit/piece_window.h"
#include "ui/widget.h"
#include "ui/window_manager.h"

namespace topo {

namespace {

// Indexed by piece type, 1 to 6; entry 0 is the blank row for a type that isPieceType refuses.
const char* const kPieceSymbols[7] = {"", "Cube", "Sphere", "Cylinder", "Torus", "Cone", "Server"};

// Apply reads this text back, so a size of 1.23456 shows as 1.2346 and is stored as that on the
// next Apply, even if the field was not touched.
std::string sizeText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// Fails both for text the field itself rejects and for text that does not parse as a number, so
// callers need only one test.
bool readNumber(const Window& w, uint16_t id, float& value) {
  const char* text = widgetText(w, id);  // null when the field's text is not valid
  return text && parseEditorNumber(text, value);
}

// Builds the window again in place; a shown window stays shown.
void start(Window& w, const char* title, int32_t id, UiRect rect) {
  // The owner is what marks the window as shown, so it is kept across the build and put back
  // afterwards; the old open time is handed on as well.
  WindowManager* owner = w.owner;
  w.isBuilt = 0;
  buildWindow(w, title, id, rect, w.openTime);
  w.owner = owner;
}

// With no mesh selected this still rebuilds the list, while the properties window closes.
void rebuildBoth(MeshEditorState& s, Window& group, Window& properties) {
  buildMeshGroupWindow(group, s);
  buildMeshPropertiesWindow(properties, s);
}

// Another mesh (or none) is chosen: its pieces and hooks are not the old ones.
void forgetPieceAndHook(MeshEditorState& s) {
  // Both indexes count within the old mesh's lists. They are reset before buildHookWindow runs,
  // because it reads selectedHook and closes the hook window when that is -1.
  s.selectedPiece = s.selectedHook = -1;
  clearWindow(s.pieceFormWindow);
  buildHookWindow(s.hookWindow, s);
}

}  // namespace

void buildMeshGroupWindow(Window& w, const MeshEditorState& s) {
  start(w, "Mesh Group", kMeshGroupWindowId, {5, 60, 255, 170});
  addLabel(w, 1, {10, 3, 80, 17}, "Meshes:");
  std::vector<ListRow> rows;
  for (const DocumentMesh& m : s.document->meshes) rows.push_back({kNoRowIcon, m.name});
  addListBox(w, MESHGROUP_LIST, {10, 18, 170, 90}, rows, s.selectedMesh);
  addButton(w, MESHGROUP_UP, {180, 3, 240, 18}, "UPMESH", "UP");
  addButton(w, MESHGROUP_DOWN, {180, 21, 240, 36}, "DWMESH", "DW");
  addButton(w, MESHGROUP_DUPLICATE, {180, 39, 240, 54}, "DUPLICATE", "DUP");
  addButton(w, MESHGROUP_ADD, {180, 57, 240, 72}, "ADDMESH", "ADD");
  addButton(w, MESHGROUP_DELETE, {180, 75, 240, 90}, "DELMESH", "DELETE");
}

void buildMeshPropertiesWindow(Window& w, const MeshEditorState& s) {
  // The cast is there only to call mesh() on a const state; the mesh is just read.
  const DocumentMesh* m = const_cast<MeshEditorState&>(s).mesh();
  if (!m) {
    // The owner has to close the window while it is still marked as built; after that nothing of
    // the former mesh stays on show.
    if (w.owner) w.owner->closeWindow(w);
    w.isBuilt = 0;
    return;
  }
  start(w, m->name.c_str(), kMeshPropertiesWindowId, {5, 170, 255, 650});
  addLabel(w, 1, {10, 20, 60, 35}, "Name:");
  addEditBox(w, MESHPROP_NAME, {60, 20, 240, 36}, m->name.c_str(), VALIDATE_ANY, 0, 127);
  addLabel(w, 8, {10, 45, 70, 60}, "Texture:");
  std::vector<ListRow> textures;
  for (const DocumentTexture& t : s.document->textures) textures.push_back({kNoRowIcon, t.name});
  addListBox(w, MESHPROP_TEXTURE, {70, 42, 200, 76}, textures, m->textureIndex);
  // A texture index outside the document's list, such as -1, gives an empty picture instead of
  // reading past the vector.
  irr::video::ITexture* picture = m->textureIndex >= 0 && m->textureIndex < static_cast<int>(s.document->textures.size())
                                      ? s.document->textures[m->textureIndex].texture : nullptr;
  addTextureView(w, MESHPROP_TEXTURE_PICTURE, {205, 42, 240, 76}, picture);
  addGroupBox(w, 2, {5, 80, 245, 160}, "Global Size & Lighting");
  const char* axes[3] = {"X", "Y", "Z"};
  const float sizes[3] = {m->globalSize.X, m->globalSize.Y, m->globalSize.Z};
  for (int i = 0; i < 3; ++i) {
    // Label ids run from 3 to 5 and field ids from 13 to 15. The rows are 20 apart, so Y (i = 1)
    // stands at 117 to 133.
    addLabel(w, static_cast<uint16_t>(3 + i), {15, 97 + 20 * i, 30, 113 + 20 * i}, axes[i]);
    addEditBox(w, static_cast<uint16_t>(MESHPROP_SIZE_X + i), {30, 97 + 20 * i, 130, 113 + 20 * i},
               sizeText(sizes[i]).c_str(), VALIDATE_DECIMAL, 1, 10000);
  }
  addCheckBox(w, MESHPROP_LIGHT, {145, 97, 235, 113}, m->lighting ? 1 : 0, "Light");
  addButton(w, MESHPROP_APPLY, {145, 133, 235, 151}, "APPLYSYZE", "Apply");
  addLabel(w, 6, {10, 167, 100, 182}, "Elements:");
  std::vector<ListRow> rows;
  // A piece of unknown type still gets a row, which keeps row numbers equal to piece indexes; the
  // click handler relies on that.
  for (const Piece& p : m->pieces) rows.push_back({kNoRowIcon, kPieceSymbols[isPieceType(p.type) ? p.type : 0]});
  addListBox(w, MESHPROP_PIECES, {10, 183, 130, 330}, rows, s.selectedPiece);
  addButton(w, MESHPROP_DELETE_PIECE, {10, 335, 130, 353}, "DELETEELEMENT", "DELETE");
  static const char* const kAdd[6][2] = {{"ADDCUBE", "+ CUBE"}, {"ADDSPHERE", "+ SPHERE"},
                                         {"ADDCYLINDER", "+ CYLINDER"}, {"ADDTORUS", "+ TORUS"},
                                         {"ADDCONE", "+ CONE"}, {"ADDSRV", "+ SERVER"}};
  // The ids follow the order of kAdd, from 19 for the cube to 24 for the server, and the click
  // handler works the piece type out of them.
  for (int i = 0; i < 6; ++i)
    addButton(w, static_cast<uint16_t>(MESHPROP_ADD_CUBE + i), {140, 183 + 22 * i, 240, 201 + 22 * i}, kAdd[i][0],
              kAdd[i][1]);
  addLabel(w, 7, {10, 362, 100, 377}, "Mesh Type");
  std::vector<ListRow> types;
  for (const char* t : kMeshTypeNames) types.push_back({kNoRowIcon, t});
  addListBox(w, MESHPROP_TYPE, {10, 378, 240, 460}, types, m->type);
}

bool meshGroupWindowClick(MeshEditorState& s, Window& group, Window& properties, uint16_t widget) {
  MeshGroupDocument& d = *s.document;
  const int n = static_cast<int>(d.meshes.size());
  switch (widget) {
    case MESHGROUP_LIST: {
      const auto* list = widgetDataAs<ListBoxData>(group, MESHGROUP_LIST);
      // No row chosen, or a row beyond the current meshes, leaves the selection as it was.
      if (!list || list->selected < 0 || list->selected >= n) return false;
      s.selectedMesh = list->selected;
      forgetPieceAndHook(s);
      // Only the properties are built again, since the clicked list already holds the new
      // selection.
      buildMeshPropertiesWindow(properties, s);
      return true;
    }
    case MESHGROUP_ADD: {
      int index = addDocumentMesh(d);
      // A negative index means no mesh was added, so the selection and both windows stay.
      if (index < 0) return false;
      s.selectedMesh = index;
      forgetPieceAndHook(s);
      rebuildBoth(s, group, properties);
      return true;
    }
    case MESHGROUP_DELETE:
      if (s.selectedMesh < 0 || s.selectedMesh >= n) return false;
      deleteDocumentMesh(d, s.selectedMesh);
      // No neighbour is selected in place of the deleted mesh, so rebuildBoth closes the
      // properties window.
      s.selectedMesh = -1;
      forgetPieceAndHook(s);
      rebuildBoth(s, group, properties);
      return true;
    case MESHGROUP_UP:
    case MESHGROUP_DOWN: {
      int other = s.selectedMesh + (widget == MESHGROUP_UP ? -1 : 1);
      // The selection needs its own test: with none (-1), "DW" would give other = 0, which passes
      // the range check. With three meshes and the last one selected, other = 3 is refused.
      if (s.selectedMesh < 0 || other < 0 || other >= n) return false;
      swapDocumentMeshes(d, s.selectedMesh, other);
      // The selection moves with the mesh, and must do so before the form and the windows are
      // built from it.
      s.selectedMesh = other;
      // The mesh keeps its pieces, but their forms are numbered after its new place.
      if (s.pieceFormWindow.isBuilt) buildSelectedPieceForm(s);
      rebuildBoth(s, group, properties);
      return true;
    }
    case MESHGROUP_DUPLICATE: {
      int index = duplicateDocumentMesh(d, s.selectedMesh);
      if (index < 0) return false;
      s.selectedMesh = index;
      forgetPieceAndHook(s);
      rebuildBoth(s, group, properties);
      return true;
    }
    default:
      return false;
  }
}

bool meshPropertiesWindowClick(MeshEditorState& s, Window& group, Window& properties, uint16_t widget) {
  DocumentMesh* m = s.mesh();
  if (!m) return false;
  MeshGroupDocument& d = *s.document;
  // The button's offset plus one is the piece type: widget 19 adds type 1 (Cube) and widget 24
  // adds type 6 (Server).
  if (widget >= MESHPROP_ADD_CUBE && widget < MESHPROP_ADD_CUBE + 6) {
    if (addPiece(d, s.selectedMesh, widget - MESHPROP_ADD_CUBE + 1) < 0) return false;  // 32 exist
    buildMeshPropertiesWindow(properties, s);
    return true;
  }
  switch (widget) {
    case MESHPROP_APPLY: {
      float x = 0, y = 0, z = 0;
      // All three sizes must parse, or nothing changes.
      if (!readNumber(properties, MESHPROP_SIZE_X, x) || !readNumber(properties, MESHPROP_SIZE_Y, y) ||
          !readNumber(properties, MESHPROP_SIZE_Z, z) || x <= 0 || y <= 0 || z <= 0)
        return false;
      m->globalSize.set(x, y, z);
      const auto* light = widgetDataAs<CheckBoxData>(properties, MESHPROP_LIGHT);
      // The light is stored only once the sizes have passed, so a bad size also holds back a
      // changed check box.
      m->lighting = light && light->state ? 1 : 0;
      buildMeshPropertiesWindow(properties, s);  // the fields show the stored sizes
      return true;
    }
    case MESHPROP_PIECES: {
      const auto* list = widgetDataAs<ListBoxData>(properties, MESHPROP_PIECES);
      if (!list || list->selected < 0 || list->selected >= static_cast<int>(m->pieces.size())) return false;
      // The form of the piece chosen before gives way to the chosen one's.
      s.selectedPiece = list->selected;
      clearWindow(s.pieceFormWindow);
      buildSelectedPieceForm(s);
      // Choosing a piece changes the form and not the mesh, so no new view is asked for.
      return false;
    }
    case MESHPROP_DELETE_PIECE:
      if (s.selectedPiece < 0 || s.selectedPiece >= static_cast<int>(m->pieces.size())) return false;
      deletePiece(d, s.selectedMesh, s.selectedPiece);
      // The old index no longer stands for the deleted piece, so the selection goes before the
      // list is rebuilt and the form goes with it.
      s.selectedPiece = -1;
      clearWindow(s.pieceFormWindow);
      buildMeshPropertiesWindow(properties, s);
      return true;
    case MESHPROP_TEXTURE: {
      const auto* list = widgetDataAs<ListBoxData>(properties, MESHPROP_TEXTURE);
      if (!list || list->selected < 0 || list->selected >= static_cast<int>(d.textures.size())) return false;
      setMeshTexture(d, s.selectedMesh, list->selected);
      // The picture is exchanged in place, so the properties window need not be built again.
      if (auto* view = widgetDataAs<TextureViewData>(properties, MESHPROP_TEXTURE_PICTURE))
        view->texture = d.textures[list->selected].texture;
      return true;
    }
    case MESHPROP_TYPE: {
      const auto* list = widgetDataAs<ListBoxData>(properties, MESHPROP_TYPE);
      // MeshTextH is the highest type accepted.
      if (!list || list->selected < 0 || list->selected > MeshTextH) return false;
      setMeshType(d, s.selectedMesh, list->selected);
      return false;
    }
    case MESHPROP_NAME: {
      const char* text = widgetText(properties, MESHPROP_NAME);
      // While the field's text is not valid, the stored name, the title and the mesh list stay as
      // they are.
      if (!text) return false;
      setMeshName(d, s.selectedMesh, text);
      // The title is read from the mesh after the change, so it shows the name as stored.
      setWindowTitle(properties, m->name.c_str());
      if (group.isBuilt) buildMeshGroupWindow(group, s);  // a list closed by its box stays closed
      return false;
    }
    default:
      return false;
  }
}

void buildSelectedPieceForm(MeshEditorState& s) {
  DocumentMesh* m = s.mesh();
  // Callers may come here with no selection or an outdated one; the form is then cleared rather
  // than left showing another piece.
  if (!m || s.selectedPiece < 0 || s.selectedPiece >= static_cast<int>(m->pieces.size())) {
    clearWindow(s.pieceFormWindow);
    return;
  }
  buildPieceFormWindow(s.pieceFormWindow, m->pieces[s.selectedPiece]);
}

bool pieceFormClick(MeshEditorState& s, uint16_t widget) {
  DocumentMesh* m = s.mesh();
  if (widget != kPieceApplyButton || !m || s.selectedPiece < 0 ||
      s.selectedPiece >= static_cast<int>(m->pieces.size()))
    return false;
  // The result is kept aside because the form is rebuilt either way, whether or not the piece
  // changed.
  const bool changed = applyPieceFormWindow(s.pieceFormWindow, m->pieces[s.selectedPiece]);
  // The form shows what the piece now holds: a field that did not parse shows its kept text.
  buildSelectedPieceForm(s);
  return changed;
}

void closePieceForm(MeshEditorState& s, Window& properties) {
  // The selection is dropped first so that the rebuilt list shows no chosen row.
  s.selectedPiece = -1;
  clearWindow(s.pieceFormWindow);
  if (properties.isBuilt) buildMeshPropertiesWindow(properties, s);
}

}  // namespace topo
