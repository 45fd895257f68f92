#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/tools.h"

// The five elevation tools of the diagram mode: "Create Elevation" (states 23/24), "Move
// Elevation" (25/26), "Resize Elevation" (27/28), "Height Elevation" (29/30) and "Top Elevation"
// (31/32). The press starts the drag, the moves change the elevation and rebuild its node, the
// release records one undoable step (192 for a new elevation, 194 for a changed one).
namespace topo {

// A left press on the scene in an armed elevation state: "Create Elevation" over the floor makes
// a new elevation at the point (width 2, depth 0.2); the other tools on an elevation start their
// drag. True when a drag started.
bool elevationPress(AppState& app, const ScenePick& pick);
// The pointer moved to (x, y) during a drag (states 24, 26, 28, 30, 32).
void elevationDrag(AppState& app, int x, int y);
// The button came up: the step is recorded and the tool stays armed ("Create Elevation" returns
// to the move tool).
void elevationRelease(AppState& app);

// The drags' changes, for the tools and for tests: creating grows the width by 0.1 per pixel
// across (never below 1) and the depth by -0.1 per pixel down (never below 0.2); the others take
// the floor vector (0.01 dx, 0, -0.01 dy) already turned by the camera heading.
void growNewElevation(Elevation& e, float pixelsX, float pixelsY);
void dragElevation(Elevation& e, int state, float stepX, float stepZ, float dy);

}  // namespace topo
