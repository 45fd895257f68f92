/*
 * Turns the diagram's ambient colour and light slots into engine light nodes. applyLights goes
 * through the slots, and the function for each kind of light builds its node through addLight,
 * which first removes what the slot held. The scene manager owns the nodes; the context's arrays
 * only point at them, so a pointer has to be cleared whenever its node is removed.
 */
#include "scene/lights.h"

#include "scene/camera.h"

using namespace irr;

namespace topo {

namespace {
video::SColorf slotColor(const LightSlot& s) {
  return video::SColorf(s.color[0] / 255.f, s.color[1] / 255.f, s.color[2] / 255.f, 1.f);
}

// Removing a node may delete it, so both pointers are cleared at once; a second call for the same
// slot then does nothing.
void removeSlotNodes(GraphicsContext& g, int k) {
  if (g.userLights[k]) g.userLights[k]->remove();
  if (g.lightMarkers[k]) g.lightMarkers[k]->remove();
  g.userLights[k] = nullptr;
  g.lightMarkers[k] = nullptr;
}

scene::ILightSceneNode* addLight(GraphicsContext& g, int k, const core::vector3df& pos,
                                 const LightSlot& s, video::E_LIGHT_TYPE type) {
  removeSlotNodes(g, k);
  scene::ILightSceneNode* l =
      g.sceneManager->addLightSceneNode(nullptr, pos, slotColor(s), s.radius, NODE_USER_LIGHT0 + k);
  if (!l) return nullptr;
  l->enableCastShadow(s.castsShadows != 0);
  l->setLightType(type);
  g.userLights[k] = l;
  return l;
}
}  // namespace

// Turns the +Z axis by the two rotations and steps back along it: with both at 0 the direction is
// (0, 0, 1) and the light stands at (0, 0, -1000).
core::vector3df directionalLightPosition(float rotationX, float rotationY) {
  core::vector3df d(0, 0, 1);
  core::matrix4 m;
  m.setRotationDegrees(core::vector3df(rotationX, rotationY, 0));
  m.rotateVect(d);
  return d * -1000.f;
}

void makeDirectionalLight(GraphicsContext& g, int index, const LightSlot& s) {
  if (index < 0 || index > 3 || !g.sceneManager) return;
  scene::ILightSceneNode* l =
      addLight(g, index, directionalLightPosition(static_cast<float>(s.rotationX),
                                                  static_cast<float>(s.rotationY)),
               s, video::ELT_DIRECTIONAL);
  if (l) l->setRotation(core::vector3df(static_cast<float>(s.rotationX), static_cast<float>(s.rotationY), 0));
}

void makePointLight(GraphicsContext& g, int index, const LightSlot& s) {
  if (index < 0 || index > 3 || !g.sceneManager) return;
  if (!addLight(g, index, s.position, s, video::ELT_POINT)) return;
  // Of the three kinds only a point light gets a marker; for the others addLight has left the
  // slot's marker null.
  scene::ISceneNode* marker = g.sceneManager->addSphereSceneNode(0.1f, 8, nullptr,
                                                                 NODE_LIGHT_MARKER0 + index, s.position);
  if (marker) marker->setScale(core::vector3df(1, 1, 1));
  g.lightMarkers[index] = marker;
}

void makeSpotLight(GraphicsContext& g, int index, const LightSlot& s) {
  if (index < 0 || index > 3 || !g.sceneManager) return;
  scene::ILightSceneNode* l = addLight(g, index, s.position, s, video::ELT_SPOT);
  if (!l) return;
  l->setRotation(core::vector3df(static_cast<float>(s.rotationX), static_cast<float>(s.rotationY), 0));
  video::SLight& data = l->getLightData();
  data.InnerCone = s.innerCone;
  data.OuterCone = s.outerCone;
  data.Falloff = 128.f;
}

void applyLights(GraphicsContext& g, const Diagram& d) {
  if (!g.sceneManager) return;
  g.sceneManager->setAmbientLight(video::SColorf(d.ambientColor[0] / 255.f, d.ambientColor[1] / 255.f,
                                                 d.ambientColor[2] / 255.f, 1.f));
  bool any = false;
  for (const LightSlot& s : d.lights) any = any || s.enabled;
  if (any) {
    if (g.defaultLight) g.defaultLight->setVisible(false);
    for (int k = 0; k < 4; ++k) {
      // Clearing comes before the test for an enabled slot, so a slot that was switched off loses
      // the nodes of its earlier settings.
      removeSlotNodes(g, k);
      const LightSlot& s = d.lights[k];
      if (!s.enabled) continue;
      if (s.type == 0) makeDirectionalLight(g, k, s);
      else if (s.type == 1) makePointLight(g, k, s);
      else if (s.type == 2) makeSpotLight(g, k, s);
    }
  } else {
    if (g.defaultLight) {
      g.defaultLight->setVisible(true);
      g.defaultLight->enableCastShadow(d.defaultLightShadows != 0);
    }
    for (int k = 0; k < 4; ++k) removeSlotNodes(g, k);
  }
}

}  // namespace topo
