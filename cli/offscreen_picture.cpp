#include "cli/offscreen_picture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/picture_png.h"
#include "editing/app_state.h"
#include "model/object_ids.h"
#include "platform/print_file.h"
#include "scene/camera.h"
#include "scene/draw_pacing.h"

namespace topo {

using irr::core::vector3df;

namespace {

constexpr uint32_t kBackground = 0xFFC0C0FF;  // the frame loop's clear colour
// The picture is drawn at twice its size and halved (a render target has no multisampling).
constexpr int kSupersample = 2;
constexpr irr::u32 kSampledLimit = 8192;
constexpr float kMargin = 0.92f;  // the part of the view the diagram may fill

// The diagram's own nodes: elements, connectors, elevations and text boxes (not the floor, the
// sky, the cameras or the lights).
bool diagramNode(irr::s32 id) {
  const uint32_t type = static_cast<uint32_t>(id) & 0xFF000000u;
  return id > 0 && (type == ElementIdBase || type == ConnectorIdBase || type == ElevationIdBase ||
                    type == TextElementIdBase);
}

void gatherBoxes(irr::scene::ISceneNode* node, irr::core::array<irr::core::aabbox3df>& boxes) {
  for (irr::scene::ISceneNode* child : node->getChildren()) {
    if (!child->isVisible()) continue;  // hidden nodes (selection handles, hooks) and their children
    // An element's own node is an empty node holding its parts; the parts' boxes count.
    if (diagramNode(child->getID()) && child->getType() != irr::scene::ESNT_EMPTY) {
      const irr::core::aabbox3df box = child->getTransformedBoundingBox();
      if (box.MinEdge.X <= box.MaxEdge.X && std::isfinite(box.MinEdge.X) && std::isfinite(box.MaxEdge.X) &&
          std::isfinite(box.MinEdge.Y) && std::isfinite(box.MaxEdge.Y) && std::isfinite(box.MinEdge.Z) &&
          std::isfinite(box.MaxEdge.Z))
        boxes.push_back(box);
    }
    gatherBoxes(child, boxes);
  }
}

}  // namespace

bool frameBoxes(const irr::core::array<irr::core::aabbox3df>& boxes, int width, int height, PictureCamera& camera) {
  if (boxes.empty()) return false;
  irr::core::aabbox3df all = boxes[0];
  for (irr::u32 i = 1; i < boxes.size(); ++i) all.addInternalBox(boxes[i]);
  const CameraPreset* preset = cameraPreset(0);
  // The preset's horizontal angle; the vertical one follows the picture's shape.
  camera.extentX = preset->extentX;
  camera.extentY = preset->extentX * static_cast<float>(height) / static_cast<float>(width);
  const vector3df centre = all.getCenter();
  const vector3df forward = (-preset->position).normalize();
  const vector3df right = vector3df(0, 1, 0).crossProduct(forward).normalize();
  const vector3df up = forward.crossProduct(right).normalize();
  vector3df corners[8];
  all.getEdges(corners);
  // Every corner p must satisfy |p.right| <= a z and |p.up| <= b z with z its depth in front of
  // the camera: the smallest distance from the centre that does it for all eight.
  float distance = 3.f;
  const float a = camera.extentX * kMargin, b = camera.extentY * kMargin;
  for (const vector3df& corner : corners) {
    const vector3df p = corner - centre;
    const float depth = p.dotProduct(forward);
    distance = std::max(distance, std::fabs(p.dotProduct(right)) / a - depth);
    distance = std::max(distance, std::fabs(p.dotProduct(up)) / b - depth);
  }
  camera.target = centre;
  camera.position = centre - forward * distance;
  camera.farPlane = std::max(500.f, distance + all.getExtent().getLength() + 10.f);
  return true;
}

bool writeDiagramPicture(AppState& app, int width, int height, const std::string& path, std::string& reason) {
  if (!app.graphics || !app.graphics->driver || !app.graphics->camera) {
    reason = "no drawing engine";
    return false;
  }
  GraphicsContext& g = *app.graphics;
  irr::video::IVideoDriver* driver = g.driver;
  if (driver->getDriverType() != irr::video::EDT_OPENGL || !driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET)) {
    reason = "the OpenGL driver cannot draw into a picture";
    return false;
  }
  const irr::core::dimension2du largest = driver->getMaxTextureSize();
  // Beyond 8192 pixels a side the doubled drawing would cost gigabytes for edges that are
  // already fine at that size: such pictures are drawn at their own size.
  const irr::u32 sampledLimitX = std::min<irr::u32>(largest.Width, kSampledLimit);
  const irr::u32 sampledLimitY = std::min<irr::u32>(largest.Height, kSampledLimit);
  int scale = kSupersample;
  while (scale > 1 && (static_cast<irr::u32>(width * scale) > sampledLimitX ||
                       static_cast<irr::u32>(height * scale) > sampledLimitY))
    --scale;
  if (static_cast<irr::u32>(width) > largest.Width || static_cast<irr::u32>(height) > largest.Height) {
    reason = "the picture is larger than the driver can draw (" + std::to_string(largest.Width) + "x" +
             std::to_string(largest.Height) + ")";
    return false;
  }
  const irr::core::dimension2du size(static_cast<irr::u32>(width * scale), static_cast<irr::u32>(height * scale));

  // The nodes' world boxes are known once their absolute places are worked out, as a frame's
  // animation step does.
  g.sceneManager->getRootSceneNode()->OnAnimate(g.device->getTimer()->getTime());
  irr::core::array<irr::core::aabbox3df> boxes;
  gatherBoxes(g.sceneManager->getRootSceneNode(), boxes);
  PictureCamera framing;
  if (frameBoxes(boxes, width, height, framing)) {
    placeCamera(g, framing.position, framing.target);
    g.camera->setProjectionMatrix(
        perspectiveProjection(framing.extentX, framing.extentY, 1.f, framing.farPlane), false);
  } else {
    // Nothing to frame: the view the program opens with, in the picture's shape.
    const CameraPreset* preset = cameraPreset(0);
    placeCamera(g, preset->position, vector3df(0, 0, 0));
    g.camera->setProjectionMatrix(
        perspectiveProjection(preset->extentX, preset->extentX * static_cast<float>(height) / width, 1.f, 500.f),
        false);
  }
  g.sceneManager->setActiveCamera(g.camera);

  irr::video::ITexture* target = driver->addRenderTargetTexture(size, "_topolumina_picture", irr::video::ECF_A8R8G8B8);
  if (!target || target->getSize() != size) {
    if (target) driver->removeTexture(target);
    reason = "the driver cannot draw into a picture of " + std::to_string(size.Width) + "x" + std::to_string(size.Height);
    return false;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(size.Width) * size.Height * 4);
  driver->beginScene(true, true, irr::video::SColor(kBackground));
  driver->setRenderTarget(target, true, true, irr::video::SColor(kBackground));
  g.sceneManager->drawAll();
  // The render target's framebuffer is still bound: read it before the window's returns.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  driver->setRenderTarget(nullptr, false, false);
  driver->endScene();
  endPacedFrame();  // the program's start-up paced the draws of a software OpenGL (scene/draw_pacing.h)
  driver->removeTexture(target);
  const GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) {
    reason = "OpenGL could not read the picture back (error " + std::to_string(glError) + ")";
    return false;
  }

  // OpenGL rows run bottom-up; each picture pixel is the mean of its scale x scale samples.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const size_t rowBytes = static_cast<size_t>(size.Width) * 4;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int sy = 0; sy < scale; ++sy) {
        const size_t glRow = static_cast<size_t>(size.Height) - 1 - static_cast<size_t>(y * scale + sy);
        const uint8_t* p = pixels.data() + glRow * rowBytes + static_cast<size_t>(x * scale) * 4;
        for (int sx = 0; sx < scale; ++sx, p += 4)
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
      }
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>(sum[c] / static_cast<unsigned>(scale * scale));
    }
  }
  pixels = std::vector<uint8_t>();
  const std::vector<uint8_t> png = encodePicturePng(rgb.data(), width, height);
  if (png.empty()) {
    reason = "out of memory";
    return false;
  }
  // Written beside its name and renamed into place: a failed write never leaves half a picture.
  if (!print::writeFileAtomically(path, png, reason)) return false;
  return true;
}

}  // namespace topo
