#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <vector>

#include "editing/tools.h"
#include "model/element.h"

// Helpers the tool handlers share (not part of the diagram mode's interface).
namespace topo {

class MeshCatalog;

const MeshCatalog* meshCatalogOf(AppState& app);
// The camera heading the drags turn their vectors by (0 without a camera).
float toolCameraYaw(AppState& app);

// The mouse-speed delta: the movement since the last position times mouseSpeedFactor. With
// freezeMouseWhileMove on and a movement, the pointer is put back at the last position;
// otherwise the last position becomes the new one.
void mouseDelta(AppState& app, int x, int y, float& dx, float& dy);
void showPointer(AppState& app, bool visible);

// The "Connector Settings" colour and width 2^(i - 3), and the "Element Settings" colour, read
// from their windows (the windows' initial values when they are not built).
void connectorSettings(AppState& app, Rgb& color, float& width);
Rgb elementSettingsColor(AppState& app);

// A pick that looks past the objects being moved (so a grabbed element never lands on itself).
ScenePick pickBeneathMoveSet(AppState& app, int x, int y);

// The previews: the placing preview of a mesh and the line of a connector or binding being drawn.
// The line is a connector segment of the shape (0-3), colour and width given, lit and dressed as
// the connector that the release makes.
void showPlacingPreview(AppState& app, bool visible, const irr::core::vector3df& at);
void removePlacingPreview(AppState& app);
void showLinePreview(AppState& app, const irr::core::vector3df& from, const irr::core::vector3df& to, int32_t shape,
                     Rgb color, float width);
void removeLinePreview(AppState& app);

// The world point a pick code stands for when a connector or binding starts or ends there: a
// hook's world position, a free end's point, an element's origin; `fallback` otherwise.
irr::core::vector3df anchorPoint(AppState& app, int64_t code, const irr::core::vector3df& fallback);

// The position of the first selected object in the information overlay.
void showFirstPositionOverlay(AppState& app, uint64_t now);

// Drops selection codes of objects that went away and re-applies the look of the rest.
void refreshSelection(AppState& app);

}  // namespace topo
