#pragma once
#include <irrlicht.h>

#include "model/graphics_context.h"

// View controls of the diagram mode: panning, turning the camera in place and zooming, on the
// main camera of the graphics context. Angles are in degrees.
namespace topo {

// The heading of the main camera's viewing direction d = target - position: atan2(d.x, d.z).
float cameraYaw(const GraphicsContext& g);

// Left drag on empty space: (-0.05 dx, 0, 0.05 dy) turned by minus the camera heading is added to
// the camera's position and target. Refused (false) when the new position's height would be
// 0.05 or less, or its x or z would not lie strictly between -1000 and 1000.
bool panView(GraphicsContext& g, float dx, float dy);

// Right drag on empty space: the camera turns in place (its position stays).
bool turnView(GraphicsContext& g, float dx, float dy);

// Wheel with an empty selection: an orthographic camera multiplies both view extents by
// 1 + 0.1 w (only when both stay above 1); a perspective camera and its target rise by 0.2 w,
// with the limits of panning.
bool zoomView(GraphicsContext& g, float wheel);

// The spherical angles of v (p from the upward axis, h = atan2(z, x), 0 for a zero vector), and
// back.
void sphericalAngles(const irr::core::vector3df& v, float& p, float& h);
irr::core::vector3df fromSpherical(float r, float p, float h);

}  // namespace topo
