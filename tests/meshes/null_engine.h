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

}  // namespace topo::testing
