// The engine of benchmarks that draw: an OpenGL window of the program's size with a stencil
// buffer, or the NULL driver where no display is to be had (figures then say which).
#pragma once

#include <irrlicht.h>

#include "model/graphics_context.h"

namespace bench {

struct Engine {
  topo::GraphicsContext context;
  bool openGl = false;
  Engine() {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_OPENGL;
    p.WindowSize = {1024, 700};
    p.Stencilbuffer = true;
    p.LoggingLevel = irr::ELL_NONE;
    context.device = irr::createDeviceEx(p);
    openGl = context.device != nullptr;
    if (!openGl) {
      p.DriverType = irr::video::EDT_NULL;
      context.device = irr::createDeviceEx(p);
    }
    context.driver = context.device->getVideoDriver();
    context.sceneManager = context.device->getSceneManager();
  }
  ~Engine() { context.device->drop(); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
};

}  // namespace bench
