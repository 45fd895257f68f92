#pragma once
#include <string>

#include <irrlicht.h>

// A picture of the open diagram as the program draws it (the scene with its floor, lights and
// labels, without the menus and windows), rendered into a render target of its own so that its
// size is the one asked for whatever the window's, from a camera that frames the whole diagram.
namespace topo {

struct AppState;

// The camera looks at the diagram from the direction of the "Default" view preset, at the
// distance where every object's bounding box fits a perspective view of the picture's aspect.
// An empty diagram keeps the default view.
struct PictureCamera {
  irr::core::vector3df position, target;
  float extentX = 0.5f, extentY = 0.3f;  // tangents of the half angles of view
  float farPlane = 500.f;
};
// The boxes to frame are the transformed bounding boxes of the diagram's visible nodes. False
// when there are none.
bool frameBoxes(const irr::core::array<irr::core::aabbox3df>& boxes, int width, int height, PictureCamera& camera);

// Draws the diagram into a width x height picture and writes it as PNG to `path` (through a
// temporary file beside it, renamed into place). False with `reason` set when the driver cannot
// render into a target of that size or the file cannot be written.
bool writeDiagramPicture(AppState& app, int width, int height, const std::string& path, std::string& reason);

}  // namespace topo
