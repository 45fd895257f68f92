#include "meshes/mesh_icon.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "meshes/mesh_group.h"
#include "model/graphics_context.h"

namespace topo {

ImageData plainIcon() {
  ImageData icon;
  icon.width = kIconSize;
  icon.height = kIconSize;
  icon.format = irr::video::ECF_A8R8G8B8;
  icon.pixels.resize(kIconSize * kIconSize * 4);
  for (size_t i = 0; i < icon.pixels.size(); i += 4) {
    icon.pixels[i] = 128;      // blue
    icon.pixels[i + 1] = 128;  // green
    icon.pixels[i + 2] = 128;  // red
    icon.pixels[i + 3] = 0;    // alpha
  }
  return icon;
}

namespace {

bool isClear(const uint8_t* p) { return p[3] == 0 && p[0] == 128 && p[1] == 128 && p[2] == 128; }

}  // namespace

void outlineIcon(ImageData& icon) {
  if (icon.format != irr::video::ECF_A8R8G8B8 || !isValidImage(icon)) return;
  const int w = icon.width, h = icon.height;
  std::vector<uint8_t> shape(static_cast<size_t>(w) * h);
  for (int i = 0; i < w * h; ++i) shape[i] = isClear(&icon.pixels[static_cast<size_t>(i) * 4]) ? 0 : 1;
  // The rim: dark slate, nearly opaque next to the shape, half as strong one pixel further out.
  const uint8_t rimBlue = 64, rimGreen = 44, rimRed = 40;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (shape[static_cast<size_t>(y) * w + x]) continue;
      int nearest = 3;
      for (int dy = -2; dy <= 2 && nearest > 1; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          if (std::abs(dx) == 2 && std::abs(dy) == 2) continue;  // a round rim, not a square one
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || !shape[static_cast<size_t>(ny) * w + nx]) continue;
          nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
        }
      if (nearest > 2) continue;
      uint8_t* p = &icon.pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = rimBlue;
      p[1] = rimGreen;
      p[2] = rimRed;
      p[3] = nearest == 1 ? 220 : 110;
    }
}

irr::video::ITexture* renderMeshIcon(GraphicsContext& context, irr::scene::IMesh* mesh,
                                     const irr::core::vector3df& boxMin, const irr::core::vector3df& boxMax,
                                     const irr::core::vector3df& s, irr::video::ITexture* texture,
                                     ImageData& pixels) {
  using irr::core::vector3df;
  irr::video::IVideoDriver* driver = context.driver;
  irr::scene::ISceneManager* smgr = context.sceneManager;
  if (!driver || !smgr || !mesh || !driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET)) return nullptr;

  const float l = std::max({(boxMax.X - boxMin.X) * s.X, (boxMax.Y - boxMin.Y) * s.Y, (boxMax.Z - boxMin.Z) * s.Z});
  const float extent = l > 0 ? l : 1.0f;  // a mesh without size still gets a sane camera
  const vector3df c(s.X * (boxMax.X + boxMin.X) / 2, s.Y * (boxMax.Y + boxMin.Y) / 2, s.Z * (boxMax.Z + boxMin.Z) / 2);

  irr::video::ITexture* target = driver->addRenderTargetTexture(
      irr::core::dimension2d<irr::u32>(kIconSize, kIconSize), makeUniqueTextureName(context).c_str());
  if (!target) return nullptr;

  // The icon camera belongs to the scene; a scene that was never reset gets one for this call.
  irr::scene::ICameraSceneNode* previous = smgr->getActiveCamera();
  irr::scene::ICameraSceneNode* camera = context.iconCamera;
  bool ownCamera = false;
  if (!camera) {
    camera = smgr->addCameraSceneNode(nullptr, vector3df(0.2f, -49.5f, -0.5f), vector3df(0, -50, 0), 11, false);
    ownCamera = true;
  }
  camera->setPosition(vector3df(c.X + 0.2f * extent, c.Y + 0.5f * extent - 50, c.Z - 0.5f * extent));
  camera->setTarget(vector3df(c.X, c.Y - 50, c.Z));
  irr::core::matrix4 projection;
  projection.buildProjectionMatrixOrthoLH(1.5f * extent, 1.5f * extent, 0.0f, 20.0f);
  camera->setProjectionMatrix(projection, true);

  irr::scene::IMeshSceneNode* node =
      smgr->addMeshSceneNode(mesh, nullptr, -1, vector3df(0, -50, 0), vector3df(0, 0, 0), s);
  if (node) {
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).setTexture(0, texture);
    if (node->getMaterialCount() > 0) node->getMaterial(0).setFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
  }

  // Icon lighting.
  const irr::video::SColorf ambient = smgr->getAmbientLight();
  const bool defaultVisible = context.defaultLight ? context.defaultLight->isVisible() : false;
  smgr->setAmbientLight(irr::video::SColorf(96 / 255.0f, 96 / 255.0f, 96 / 255.0f, 1.0f));
  if (context.defaultLight) context.defaultLight->setVisible(true);
  // The diagram's own lights are put back as they were (an icon may be drawn while a diagram is
  // shown, not only while the scene is still empty).
  bool userVisible[sizeof(context.userLights) / sizeof(context.userLights[0])] = {};
  for (size_t k = 0; k < sizeof(context.userLights) / sizeof(context.userLights[0]); ++k)
    if (irr::scene::ILightSceneNode* light = context.userLights[k]) {
      userVisible[k] = light->isVisible();
      light->setVisible(false);
    }

  // Only the icon's own node is drawn: the rest of the scene (a diagram's nodes and their shadows,
  // when an icon is drawn while a diagram is shown) is hidden for the pass and shown again after.
  std::vector<irr::scene::ISceneNode*> hidden;
  for (irr::scene::ISceneNode* child : smgr->getRootSceneNode()->getChildren())
    if (child != node && child != camera && child->getType() != irr::scene::ESNT_LIGHT && child->isVisible()) {
      child->setVisible(false);
      hidden.push_back(child);
    }

  // Drawn into the render target alone, without a frame of its own: ending a frame would show
  // the window's back buffer (a swap per icon, paid at start-up for every icon of the library).
  smgr->setActiveCamera(camera);
  driver->setRenderTarget(target, true, true, irr::video::SColor(0, 128, 128, 128));
  smgr->drawAll();
  driver->setRenderTarget(nullptr, false, false);
  for (irr::scene::ISceneNode* n : hidden) n->setVisible(true);

  smgr->setAmbientLight(ambient);
  if (context.defaultLight) context.defaultLight->setVisible(defaultVisible);
  for (size_t k = 0; k < sizeof(context.userLights) / sizeof(context.userLights[0]); ++k)
    if (irr::scene::ILightSceneNode* light = context.userLights[k]) light->setVisible(userVisible[k]);
  if (node) node->remove();
  if (ownCamera) camera->remove();
  smgr->setActiveCamera(context.camera ? context.camera : previous);

  if (!imageFromTexture(target, pixels)) {
    pixels = plainIcon();
    return target;
  }
  // The rim is added to the pixels, and the icon becomes a plain texture made from them under
  // the render target's name: pixels written back into a render target would be turned upside
  // down on the way.
  outlineIcon(pixels);
  const irr::io::path name = target->getName().getPath();
  driver->removeTexture(target);
  return textureFromImage(driver, pixels, name.c_str());
}

}  // namespace topo
