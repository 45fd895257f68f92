#pragma once
#include <cstdint>

#include "model/diagram.h"
#include "ui/window.h"

// The "Lighting" window (id 126): the ambient colour, the default light's shadows and the four
// user lights of the diagram. Every change applies at once; none is recorded for undo.
namespace topo {

void showLightingWindow(Window& w, const Diagram& d);

struct LightingChange {
  bool rebuild = false;  // the window must be laid out again
  bool apply = false;    // the lights must be applied to the scene
};
// Handles a click or key that widget `id` of the window took.
LightingChange handleLightingWidget(const Window& w, Diagram& d, uint16_t id);

struct AppState;
struct UiHit;
// The "Lights" command: the window is laid out from the diagram and opened.
void openLightingWindow(AppState& app, uint64_t now);
// A click or key the window took (hit codes 5 to 7): the change applies at once and the window
// is laid out again where needed; the close box closes it.
void lightingWindowEvent(AppState& app, const UiHit& hit);

}  // namespace topo
