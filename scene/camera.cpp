/*
 * Builds the scene's fixed nodes and steers the main and AutoView cameras, all through the
 * GraphicsContext passed in. resetScene creates the cameras; until it has run, the movement
 * functions find null pointers and do nothing. The main camera's projection is kept as
 * viewExtentX, viewExtentY and orthographic, from which setMainProjection derives the matrix
 * whenever one of them is set or a rebuild is asked for. The AutoView functions store no angles:
 * each call reads position and target from the camera node, works on the offset between them and
 * writes the result back.
 */
#include "scene/camera.h"

#include <cmath>

using namespace irr;

namespace topo {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29577951f;

const CameraPreset kPresets[CAMERA_PRESET_COUNT] = {
    {"Default", {0.01f, 5.f, -5.f}, false, 0.5f, 0.3f, "Perspective", "700", "450"},
    {"Near", {0.01f, 5.f, -5.f}, false, 0.35f, 0.225f, "Perspective", "350", "225"},
    {"Ortho Far", {0.01f, 5.f, -5.f}, true, 20.f, 12.f, "Orthogonal", "2000", "1200"},
    {"Ortho Near", {0.01f, 2.f, -2.f}, true, 5.f, 3.f, "Orthogonal", "500", "300"},
    {"2D View", {0.01f, 100.f, -1.f}, true, 37.5f, 22.5f, "Orthogonal", "37500", "22500"},
};

// The flag passed with the matrix tells the engine whether it is orthogonal, so it has to change
// together with the matrix.
void setMainProjection(GraphicsContext& g) {
  if (!g.camera) return;
  if (g.orthographic)
    g.camera->setProjectionMatrix(orthographicProjection(g.viewExtentX, g.viewExtentY, 0.5f, 500.f),
                                  true);
  else
    g.camera->setProjectionMatrix(perspectiveProjection(g.viewExtentX, g.viewExtentY, 1.f, 500.f),
                                  false);
}
}  // namespace

// m[11] copies the view depth z into w, so the later divide by w shrinks x and y with distance.
// m[10] and m[14] map zNear to depth 0 and zFar to 1: with 1 and 500, z = 500 gives (500 * 500 -
// 500) / 499 = 500, divided by 500 is 1. zNear and zFar must differ.
core::matrix4 perspectiveProjection(float a, float b, float zNear, float zFar) {
  core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
  for (int i = 0; i < 16; ++i) m[i] = 0.f;
  m[0] = 1.f / a;
  m[5] = 1.f / b;
  m[10] = zFar / (zFar - zNear);
  m[11] = 1.f;
  m[14] = -zNear * zFar / (zFar - zNear);
  return m;
}

core::matrix4 orthographicProjection(float w, float h, float zNear, float zFar) {
  core::matrix4 m;
  m.buildProjectionMatrixOrthoLH(w, h, zNear, zFar);
  return m;
}

void resetScene(GraphicsContext& g) {
  scene::ISceneManager* smgr = g.sceneManager;
  if (!smgr) return;
  // This frees the nodes that the pointers in g refer to, so each of them has to be replaced or
  // nulled below before anything uses it.
  smgr->clear();

  g.camera = smgr->addCameraSceneNode(nullptr, core::vector3df(0, 5, -5), core::vector3df(0, 0, 0),
                                      NODE_MAIN_CAMERA, true);
  g.camera->setProjectionMatrix(perspectiveProjection(0.7f, 0.45f, 0.5f, 1000.f), false);
  g.camera->bindTargetAndRotation(true);
  // Has to agree with the matrix set above, because rebuildProjection starts from these fields and
  // not from the camera's matrix.
  g.viewExtentX = 0.7f;
  g.viewExtentY = 0.45f;
  g.orthographic = false;

  // Looks at a point 50 units below the origin, well away from the main camera's target, with a
  // view of 1.5 by 1.5 units.
  g.iconCamera = smgr->addCameraSceneNode(nullptr, core::vector3df(0.2f, -49.5f, -0.5f),
                                          core::vector3df(0, -50, 0), NODE_ICON_CAMERA, false);
  g.iconCamera->setProjectionMatrix(orthographicProjection(1.5f, 1.5f, 0.f, 100.f), true);

  g.autoViewCamera = smgr->addCameraSceneNode(nullptr, core::vector3df(0, 10, 10),
                                              core::vector3df(0, 0, 0), NODE_AUTOVIEW_CAMERA, false);
  g.autoViewCamera->setProjectionMatrix(perspectiveProjection(0.7f, 0.45f, 0.5f, 1000.f), false);

  smgr->setActiveCamera(g.camera);
  g.previewNode = nullptr;

  // The forward axis is turned by the same angles as the light and followed backwards for 1000
  // units, which puts the light near (354, 707, -612), shining towards the origin. Change the
  // angles here and in setRotation together.
  core::vector3df d(0, 0, 1);
  core::matrix4 rot;
  rot.setRotationDegrees(core::vector3df(45, -30, 0));
  rot.rotateVect(d);
  g.defaultLight = smgr->addLightSceneNode(nullptr, d * -1000.f, video::SColorf(1, 1, 1, 1), 10000.f,
                                           NODE_DEFAULT_LIGHT);
  g.defaultLight->enableCastShadow(true);
  g.defaultLight->setLightType(video::ELT_DIRECTIONAL);
  g.defaultLight->setRotation(core::vector3df(45, -30, 0));

  smgr->setAmbientLight(video::SColorf(96 / 255.f, 96 / 255.f, 96 / 255.f, 1.f));
  // The old nodes went with clear(), so these pointers would otherwise dangle.
  for (int k = 0; k < 4; ++k) {
    g.userLights[k] = nullptr;
    g.lightMarkers[k] = nullptr;
  }

  scene::ISceneNode* sky =
      smgr->addSkyDomeSceneNode(g.textures[TEXTURE_SKY], 16, 8, 0.9f, 2.0f, 1000.f, nullptr, -1);
  if (sky) {
    // Fog is switched on per material in the engine; without this the setFog call below would not
    // tint the dome.
    for (u32 i = 0; i < sky->getMaterialCount(); ++i) sky->getMaterial(i).FogEnable = true;
    // The cameras see at most 500 units far, so the dome is drawn at 45 % of its radius to
    // stay inside the view; the haze starts beyond the floor and tints the dome towards the
    // background colour at the horizon instead of the engine's default white.
    sky->setScale(core::vector3df(0.45f, 0.45f, 0.45f));
  }
  if (g.driver)
    g.driver->setFog(video::SColor(0xFFC0C0FF), video::EFT_FOG_LINEAR, 300.f, 1200.f, 0.01f, true, false);

  g.frameDelta = 1;
  if (g.device) g.lastFrameTime = g.device->getTimer()->getRealTime();
}

void setPerspective(GraphicsContext& g, float extentX, float extentY) {
  g.viewExtentX = extentX;
  g.viewExtentY = extentY;
  g.orthographic = false;
  setMainProjection(g);
}

void setOrthographic(GraphicsContext& g, float width, float height) {
  g.viewExtentX = width;
  g.viewExtentY = height;
  g.orthographic = true;
  setMainProjection(g);
}

void rebuildProjection(GraphicsContext& g) { setMainProjection(g); }

void placeCamera(GraphicsContext& g, const core::vector3df& position, const core::vector3df& target) {
  if (!g.camera) return;
  g.camera->setPosition(position);
  g.camera->setTarget(target);
  // The engine otherwise refreshes the absolute position only when the scene is next animated, and
  // code reading it before then would get the old place.
  g.camera->updateAbsolutePosition();
}

const CameraPreset* cameraPreset(int number) {
  return number >= 0 && number < CAMERA_PRESET_COUNT ? &kPresets[number] : nullptr;
}

// Presets look at the origin. With no main camera the extents and kind are still stored and the
// preset is returned.
const CameraPreset* applyCameraPreset(GraphicsContext& g, int number) {
  const CameraPreset* p = cameraPreset(number);
  if (!p) return nullptr;
  placeCamera(g, p->position, core::vector3df(0, 0, 0));
  if (p->orthographic)
    setOrthographic(g, p->extentX, p->extentY);
  else
    setPerspective(g, p->extentX, p->extentY);
  return p;
}

float headingDegrees(const core::vector3df& v) {
  if (v.X == 0.f) return v.Z < 0.f ? 180.f : 0.f;
  return std::atan2(v.Z, v.X) * kRadToDeg;
}

// Height and distance from the axis stay the same; (1, 0, 0) turned by 90 becomes (0, 0, 1).
core::vector3df turnAboutY(const core::vector3df& v, float degrees) {
  float a = degrees * kDegToRad;
  float c = std::cos(a), s = std::sin(a);
  return core::vector3df(v.X * c - v.Z * s, v.Y, v.X * s + v.Z * c);
}

// Converts the offset to a tilt from the vertical and a heading, changes each by 0.1 degree per
// unit of drag, and converts back at the same distance.
void orbitAutoView(GraphicsContext& g, float dx, float dy) {
  if (!g.autoViewCamera) return;
  core::vector3df target = g.autoViewCamera->getTarget();
  core::vector3df v = g.autoViewCamera->getPosition() - target;
  float dist = v.getLength();
  if (dist <= 0.f) return;
  // The clamp keeps rounding in the division from pushing the argument past 1, where acos gives
  // NaN.
  float theta = std::acos(core::clamp(v.Y / dist, -1.f, 1.f)) * kRadToDeg;
  float phi = headingDegrees(v);
  float theta2 = theta + 0.1f * dy;
  // Keeps the camera above the target and off the vertical, where the heading is lost. A tilt out
  // of range is dropped, not clamped, while the heading still turns: from 45, dy = 100 gives 55,
  // but dy = 450 would give 90 and leaves 45.
  if (!(theta2 > 1.f && theta2 < 89.f)) theta2 = theta;
  float phi2 = phi - 0.1f * dx;
  float t = theta2 * kDegToRad, p = phi2 * kDegToRad;
  core::vector3df pos = target + core::vector3df(std::sin(t) * std::cos(p), std::cos(t),
                                                 std::sin(t) * std::sin(p)) * dist;
  g.autoViewCamera->setPosition(pos);
  g.autoViewCamera->setTarget(target);
}

void zoomAutoView(GraphicsContext& g, float amount) {
  if (!g.autoViewCamera) return;
  core::vector3df target = g.autoViewCamera->getTarget();
  core::vector3df v = g.autoViewCamera->getPosition() - target;
  float dist = v.getLength();
  float nd = dist + amount;
  // A step that would end within 5 units is refused whole: from 14, an amount of -4 gives 10,
  // while -10 changes nothing. The second test prevents a division by zero.
  if (nd <= 5.f || dist <= 0.f) return;
  g.autoViewCamera->setPosition(target + v * (nd / dist));
  g.autoViewCamera->setTarget(target);
}

void turnAutoViewCamera(GraphicsContext& g, uint32_t frameDeltaMs) {
  if (!g.autoViewCamera) return;
  core::vector3df target = g.autoViewCamera->getTarget();
  core::vector3df o = g.autoViewCamera->getPosition() - target;
  // The angle follows elapsed time, not the number of frames: 16 ms turns 0.18 degrees, 8000 ms
  // turns 90.
  g.autoViewCamera->setPosition(target + turnAboutY(o, frameDeltaMs * 360.f / 32000.f));
  g.autoViewCamera->setTarget(target);
}

// Only the target moves; the camera stays where it is, so its distance and viewing angle change
// too.
void panAutoView(GraphicsContext& g, float dx, float dy) {
  if (!g.autoViewCamera) return;
  core::vector3df target = g.autoViewCamera->getTarget();
  core::vector3df o = g.autoViewCamera->getPosition() - target;
  float h = headingDegrees(o);
  // Turning by the heading less 90 makes the drag relative to the view. With the camera on the +X
  // side (heading 0), dx = 10 moves the target by +1 in Z, which is to the viewer's right.
  core::vector3df t = target + turnAboutY(core::vector3df(-0.1f * dx, 0, 0.1f * dy), h - 90.f);
  // A target outside these bounds is ignored as a whole, even if only one coordinate is out.
  if (t.X > -100.f && t.X < 100.f && t.Z > -100.f && t.Z < 100.f && t.Y >= 0.f && t.Y < 100.f)
    g.autoViewCamera->setTarget(t);
}

}  // namespace topo
