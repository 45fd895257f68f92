#pragma once
#include <irrlicht.h>

// The editor's 3D view: the selected mesh alone, built live from its pieces inside a wire-frame
// unit cube scaled by the mesh's global size, with a marker on every hook.
namespace topo {

struct GraphicsContext;
class MeshGroup;
struct MeshEditorState;

constexpr irr::s32 kUnitCubeNodeId = 0x3000000;
constexpr irr::s32 kPieceNodeBase = 0x4000000;     // + piece index
constexpr irr::s32 kHookMarkerNodeBase = 0x5000000;
constexpr int kHookMarkerMesh = 6;                  // of the global group

// The id of hook `hook`'s marker on the mesh numbered `meshNumber`.
inline irr::s32 hookMarkerNodeId(int meshNumber, int hook) {
  return hook + ((meshNumber + 0x500) << 16);
}

// Resets the scene and shows the selected mesh (nothing but the camera when none is selected);
// the main camera is placed at the view camera looking at the origin. `global` gives the unit
// cube's texture and the hook marker; without it those are left bare and hooks unmarked.
void showMesh(GraphicsContext& g, MeshEditorState& state, const MeshGroup* global);

// The node a click at (x, y) hits among the pieces and hook markers, with the hit point in
// world coordinates; -1 when nothing is hit.
irr::s32 pickMeshView(GraphicsContext& g, int x, int y, irr::core::vector3df& point);

// A click in the view on the hooks page: a hit on a piece adds a hook there, a hit on a
// hook's marker selects that hook. True when the view must be shown again.
bool hooksPageClick(MeshEditorState& state, irr::s32 nodeId, const irr::core::vector3df& point);

// Places the main camera at the view camera, looking at the origin.
void placeViewCamera(GraphicsContext& g, const MeshEditorState& state);

}  // namespace topo
