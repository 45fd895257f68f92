#pragma once
#include <cstdint>

namespace topo {

struct GraphicsContext;

// The progress frame drawn while an opened diagram's scene is built: the background colour and
// the "Please wait while we load the Diagrams." box, and nothing of the scene. Drawing the half-built
// scene after every 50 objects made the frames, not the nodes, the cost of opening a large
// diagram (each one drew every node and shadow built so far).
// The text's dots follow `index` (an element or connector index): (index / 50) % 3 + 1 dots.
// Updates the frame timing as any frame does. Does nothing without a driver.
void drawLoadingScreen(GraphicsContext& g, int32_t index);

// The text shown for `index`.
const char* loadingText(int32_t index);

}  // namespace topo
