#pragma once
#include "model/graphics_context.h"

// The fixed furniture of the scene: the three cameras, the default light, the ambient light and
// the sky dome; the camera presets and the AutoView orbit.
namespace topo {

// Scene node ids of the fixed nodes.
enum FixedNodeId {
  NODE_MAIN_CAMERA = 10, NODE_ICON_CAMERA = 11, NODE_AUTOVIEW_CAMERA = 14,
  NODE_LIGHT_MARKER0 = 90, NODE_DEFAULT_LIGHT = 95, NODE_USER_LIGHT0 = 96, NODE_TERRAIN = 100
};

// Left-handed projections as the program uses them. Perspective (a, b): horizontal scale 1/a,
// vertical scale 1/b. Orthographic (w, h): a view w wide and h high.
irr::core::matrix4 perspectiveProjection(float a, float b, float zNear, float zFar);
irr::core::matrix4 orthographicProjection(float w, float h, float zNear, float zFar);

// Removes every scene node and builds the cameras, the default light, the ambient light and the
// sky dome anew. The diagram's mesh groups are the caller's to drop (the library does that).
void resetScene(GraphicsContext& g);

void setPerspective(GraphicsContext& g, float extentX, float extentY);
void setOrthographic(GraphicsContext& g, float width, float height);
// Rebuilds the main camera's projection from viewExtentX/Y, keeping its kind (window resize).
void rebuildProjection(GraphicsContext& g);
void placeCamera(GraphicsContext& g, const irr::core::vector3df& position,
                 const irr::core::vector3df& target);

struct CameraPreset {
  const char* name;
  irr::core::vector3df position;
  bool orthographic;
  float extentX, extentY;
  const char* typeText;  // what the "Camera Settings" window shows
  const char* widthText;
  const char* heightText;
};
constexpr int CAMERA_PRESET_COUNT = 5;
const CameraPreset* cameraPreset(int number);  // null outside 0..4
// Places the main camera and sets its projection; returns the preset (null: nothing changed).
const CameraPreset* applyCameraPreset(GraphicsContext& g, int number);

// The heading of v in degrees as the AutoView turn uses it (atan2(z, x); 180 or 0 when x is 0).
float headingDegrees(const irr::core::vector3df& v);
// (x, y, z) turned about the vertical axis by a degrees: (x cos a - z sin a, y, x sin a + z cos a).
irr::core::vector3df turnAboutY(const irr::core::vector3df& v, float degrees);

void orbitAutoView(GraphicsContext& g, float dx, float dy);
void zoomAutoView(GraphicsContext& g, float amount);
// The per-frame AutoView turn: one full turn in 32 seconds.
void turnAutoViewCamera(GraphicsContext& g, uint32_t frameDeltaMs);
// Moves the AutoView target by a right-button drag of (dx, dy) pixels.
void panAutoView(GraphicsContext& g, float dx, float dy);

}  // namespace topo
