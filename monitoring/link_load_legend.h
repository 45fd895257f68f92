#pragma once
#include <irrlicht.h>

// The legend of load-coloured links, drawn in the lower right corner of the view while any link
// is coloured: the scale from green (0 %) through yellow (50 %) to red (100 %), grey for unknown.
namespace topo {

struct GraphicsContext;
class MonitoringState;

// The legend's box for a screen of that size (what the drawing covers).
irr::core::recti linkLoadLegendBox(irr::u32 screenWidth, irr::u32 screenHeight);
// Draws it when links are coloured; nothing otherwise.
void drawLinkLoadLegend(GraphicsContext& g, const MonitoringState& state);

}  // namespace topo
