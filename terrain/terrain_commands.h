#pragma once
#include <cstdint>
#include <string>

#include <irrlicht.h>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// The floor and elevation commands of the diagram mode: the "Terrain/Floor" menu command and its
// window, the elevation context menu and window, the texture files chosen for them, and the
// elevation nodes of the application's scene.
namespace topo {

class TerrainNodes;
struct ObjectWindowAction;
struct UiHit;

// The application's elevation nodes (made at the first use, and handed to the change tracker so
// that undo and redo rebuild them); null without graphics.
TerrainNodes* terrainNodesOf(AppState& app);
// A new document: the old elevations' textures are released.
void forgetElevationNodes(AppState& app);
// A diagram was read: every elevation gets its node.
void buildElevationNodes(AppState& app);

// "Terrain/Floor" (123): the "Terrain Settings" window, laid out from the settings, opens.
void openTerrainWindow(AppState& app, EditorHost& host);
// A click the window took: a list's change applies at once and is one undoable step; "LOAD
// TEXTURE" asks for a picture; the close box closes it.
void terrainWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);

// The elevation context menu (kind 7): item 0 "Open Properties", item 1 "Delete".
void elevationMenuCommand(AppState& app, EditorHost& host, int32_t slot, int32_t item);
// Opens the "Elevation Properties" window of the elevation; false (with "Error opening elevation
// window.") when it cannot be shown.
bool openElevationWindow(AppState& app, EditorHost& host, int32_t slot);
void elevationWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);
// Deletes the elevation, its node and its window; one undoable step (193). False for a free slot.
bool deleteElevation(AppState& app, int32_t slot);

// The picture chosen for the floor (modal state 17) or for the elevation whose window asked
// (18). A picture that cannot be read shows "ERROR IN TERRAIN TEXTURE" or "ERROR IN ELEVATION
// TEXTURE" and changes nothing.
void textureFileChosen(AppState& app, EditorHost& host, int modalState, const std::string& path);

// The floor settings and the elevations in the control channel's canonical form:
//   floor=W,D,TILESX,TILESZ,LEVELHEIGHT,NODEID,LEVELS,SHAPE,TEXTURE (one word, not an object, so
//   readers of the objects see only elements, connectors and elevations) and, per elevation slot,
//   V<slot>{kind=.. tex=.. shift=X,Z centre=X,Z size=W,D,H floors=.. color=R,G,B floortex=..
//            tiles=X,Z tilesize=X,Z custom="NAME":WxH|-}
std::string terrainRecordsText(const Diagram& d);
// The centre of the elevation's highest top (world space); false for a free slot.
bool elevationTopCentre(const Diagram& d, int32_t slot, irr::core::vector3df& point);

}  // namespace topo
