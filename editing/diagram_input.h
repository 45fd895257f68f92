#pragma once
#include <irrlicht.h>

#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// The diagram mode's input dispatcher: every event of the diagram mode outside AutoView comes
// here. Mouse events are offered to the window manager first (routeClick, routeMove); menu,
// toolbar, pop-up and window hits go to the commands (editing/commands.h), and the scene reacts
// only when the user interface declines. The tools, the selection and the view controls it
// drives are in editing/tools.h, editing/selection.h and editing/view_control.h.
namespace topo {

// Returns true only for a key press that a window of the program used; false for every other
// event (the mouse handlers never consume an event).
bool diagramModeEvent(AppState& app, EditorHost& host, const irr::SEvent& event);

// Per-frame work of the tools: keeps the placing preview and the connector preview in the scene
// in step with the tool state. Cheap when nothing is armed.
void diagramModeFrame(AppState& app, EditorHost& host, uint64_t now);

}  // namespace topo
