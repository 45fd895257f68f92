#pragma once
#include <cstdint>

#include "ui/window.h"

// The editor's "Mesh Group" window (the mesh list and its buttons) and the selected mesh's
// properties window (name, global size and lighting, pieces and the six "+" buttons, type).
// Their owner routes a click on a widget here; the functions change the editor state and say
// whether the view must be built again.
namespace topo {

struct MeshEditorState;

constexpr int32_t kMeshGroupWindowId = 104;
constexpr int32_t kMeshPropertiesWindowId = 105;

enum MeshGroupWidget : uint16_t {
  MESHGROUP_LIST = 10, MESHGROUP_ADD = 11, MESHGROUP_DELETE = 13, MESHGROUP_UP = 14, MESHGROUP_DOWN = 15,
  MESHGROUP_DUPLICATE = 16
};

enum MeshPropertiesWidget : uint16_t {
  MESHPROP_NAME = 10, MESHPROP_TEXTURE = 11, MESHPROP_SIZE_X = 13, MESHPROP_SIZE_Y = 14, MESHPROP_SIZE_Z = 15, MESHPROP_APPLY = 16,
  MESHPROP_DELETE_PIECE = 17, MESHPROP_PIECES = 18, MESHPROP_ADD_CUBE = 19,  // .. 24: + SERVER
  MESHPROP_TEXTURE_PICTURE = 12, MESHPROP_TYPE = 25, MESHPROP_LIGHT = 26
};

void buildMeshGroupWindow(Window& w, const MeshEditorState& state);
// Built for the selected mesh; left unbuilt when there is none.
void buildMeshPropertiesWindow(Window& w, const MeshEditorState& state);

// A click on widget `widget` of window `w`; true when the view must be shown again.
// The windows are rebuilt from the state where their contents changed.
bool meshGroupWindowClick(MeshEditorState& state, Window& groupWindow, Window& propertiesWindow, uint16_t widget);
bool meshPropertiesWindowClick(MeshEditorState& state, Window& groupWindow, Window& propertiesWindow,
                               uint16_t widget);

// The selected piece's form: built in state.pieceFormWindow for the selected piece, cleared when
// there is none. "Apply Changes" in it: true when the view must be shown again.
void buildSelectedPieceForm(MeshEditorState& state);
bool pieceFormClick(MeshEditorState& state, uint16_t widget);
// The form's close box: the form goes and no piece is selected; the properties window (when
// built) shows no selection in "Elements:".
void closePieceForm(MeshEditorState& state, Window& propertiesWindow);

}  // namespace topo
