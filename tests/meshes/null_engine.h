#pragma once
// A NULL-driver engine device and a GraphicsContext around it, for tests without a window.
#include <irrlicht.h>

#include "model/graphics_context.h"

namespace topo::testing {

struct NullEngine {
  GraphicsContext context;
  NullEngine() {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    context.device = irr::createDeviceEx(p);
    context.driver = context.device->getVideoDriver();
    context.sceneManager = context.device->getSceneManager();
  }
  ~NullEngine() { context.device->drop(); }
  NullEngine(const NullEngine&) = delete;
  NullEngine& operator=(const NullEngine&) = delete;
};

// The engine hands the NULL driver no lights of its own (it can show none); with this light
// manager it hands over every light, as the OpenGL driver gets them.
struct EveryLight : irr::scene::ILightManager {
  void OnPreRender(irr::core::array<irr::scene::ISceneNode*>&) override {}
  void OnPostRender() override {}
  void OnRenderPassPreRender(irr::scene::E_SCENE_NODE_RENDER_PASS) override {}
  void OnRenderPassPostRender(irr::scene::E_SCENE_NODE_RENDER_PASS) override {}
  void OnNodePreRender(irr::scene::ISceneNode*) override {}
  void OnNodePostRender(irr::scene::ISceneNode*) override {}
};

// Every light of the scene manager's scene reaches its driver from the next frame on.
inline void handEveryLight(irr::scene::ISceneManager* smgr) {
  auto* lights = new EveryLight;
  smgr->setLightManager(lights);
  lights->drop();
}

}  // namespace topo::testing
