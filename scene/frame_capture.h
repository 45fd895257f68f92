#pragma once
#include <irrlicht.h>

// A picture of the frame being drawn, read from the back buffer before the frame is shown (the
// front buffer of a window is not reliably readable, under Xvfb it reads black).
namespace topo {

// A 24-bit red/green/blue picture of the whole back buffer, top row first; null without an
// OpenGL driver. The caller drops it.
irr::video::IImage* captureBackBuffer(irr::video::IVideoDriver* driver);

}  // namespace topo
