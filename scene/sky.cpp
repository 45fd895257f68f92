#include "scene/sky.h"

#include <algorithm>

using namespace irr;

namespace topo {

namespace {

// The view the camera's next render draws (the engine's camera keeps the frustum of the last one):
// built as the engine's camera builds it from its position, target, up vector and projection.
scene::SViewFrustum frustumNow(scene::ICameraSceneNode* camera) {
  camera->updateAbsolutePosition();
  const core::vector3df position = camera->getAbsolutePosition();
  const core::vector3df target = camera->getTarget();
  core::vector3df forward = target - position;
  forward.normalize();
  core::vector3df up = camera->getUpVector();
  up.normalize();
  if (core::equals(core::abs_(forward.dotProduct(up)), 1.f)) up.X += 0.5f;
  core::matrix4 view;
  view.buildCameraLookAtMatrixLH(position, target, up);
  view *= camera->getViewMatrixAffector();
  return scene::SViewFrustum(camera->getProjectionMatrix() * view);
}

// Every material paints its pixels over what was there, whatever it was.
bool opaque(scene::ISceneNode* node) {
  if (node->getMaterialCount() == 0) return false;
  for (u32 i = 0; i < node->getMaterialCount(); ++i) {
    const video::SMaterial& m = node->getMaterial(i);
    if (m.MaterialType != video::EMT_SOLID || m.Wireframe || m.PointCloud) return false;
  }
  return true;
}

}  // namespace

bool floorCoversView(scene::ICameraSceneNode* camera, scene::ISceneNode* floor) {
  if (!camera || !floor || !floor->isTrulyVisible() || !opaque(floor)) return false;
  const core::aabbox3df box = floor->getTransformedBoundingBox();
  const float spanX = box.MaxEdge.X - box.MinEdge.X, spanZ = box.MaxEdge.Z - box.MinEdge.Z;
  const float span = std::max(spanX, spanZ);
  if (spanX <= 0 || spanZ <= 0 || box.MaxEdge.Y - box.MinEdge.Y > 1e-4f * span) return false;
  const float y = box.MaxEdge.Y;
  // Clear of the rectangle's edges, so that no sample of an edge pixel is at stake.
  const float margin = 1e-3f * span;
  const scene::SViewFrustum view = frustumNow(camera);
  const core::vector3df nearCorners[4] = {view.getNearLeftUp(), view.getNearRightUp(), view.getNearLeftDown(),
                                          view.getNearRightDown()};
  const core::vector3df farCorners[4] = {view.getFarLeftUp(), view.getFarRightUp(), view.getFarLeftDown(),
                                         view.getFarRightDown()};
  for (int i = 0; i < 4; ++i) {
    const core::vector3df& a = nearCorners[i];
    const core::vector3df& b = farCorners[i];
    if (!(a.Y > y && b.Y < y)) return false;  // from above, between the near and far planes
    const core::vector3df hit = a + (b - a) * ((a.Y - y) / (a.Y - b.Y));
    if (!(hit.X > box.MinEdge.X + margin && hit.X < box.MaxEdge.X - margin && hit.Z > box.MinEdge.Z + margin &&
          hit.Z < box.MaxEdge.Z - margin))
      return false;
  }
  return true;
}

SkyUnderFloor::SkyUnderFloor(video::IVideoDriver* driver, scene::ISceneManager* smgr, int floorId) {
  if (!driver || !smgr) return;
  scene::ISceneNode* sky = nullptr;
  scene::ISceneNode* floor = nullptr;
  for (scene::ISceneNode* node : smgr->getRootSceneNode()->getChildren()) {
    if (!sky && node->getType() == scene::ESNT_SKY_DOME) sky = node;
    if (!floor && node->getID() == floorId && node->getType() == scene::ESNT_MESH) floor = node;
    if (sky && floor) break;
  }
  if (!sky || !sky->isVisible() || !floorCoversView(smgr->getActiveCamera(), floor)) return;
  sky->setVisible(false);
  sky_ = sky;
  // The engine sets only the render states that differ from the last material it drew with, so
  // the floor, drawn first now, would begin from whatever the last frame left (after an icon or
  // an AutoView frame, the 3D states of its last object). A 2D rectangle that covers no pixel
  // puts the engine in 2D mode, and its next 3D drawing sets every state afresh, as after the
  // interface of a frame: the floor then looks as it does after the sky.
  driver->draw2DRectangle(video::SColor(0, 0, 0, 0), core::recti(0, 0, 0, 0));
}

SkyUnderFloor::~SkyUnderFloor() {
  if (sky_) sky_->setVisible(true);
}

}  // namespace topo
