#pragma once
// The engine side of the editing fixtures: a NULL-driver device with the fixed scene, and the
// mesh library reading the generated data folder; and the order the fixtures take it all down.
#include <irrlicht.h>

#include <memory>

#include "editing/app_state.h"
#include "editing/tools.h"
#include "meshes/mesh_group_library.h"
#include "monitoring/monitoring_state.h"
#include "scene/camera.h"

namespace topo::testing {

// A NULL-driver device in `g` with the fixed scene (cameras, light, sky) made; the screen is the
// engine's default 800 x 600 unless a size is given.
inline void startNullEngine(GraphicsContext& g, irr::core::dimension2du screen = {800, 600}) {
  irr::SIrrlichtCreationParameters p;
  p.DriverType = irr::video::EDT_NULL;
  p.WindowSize = screen;
  p.LoggingLevel = irr::ELL_NONE;
  g.device = irr::createDeviceEx(p);
  g.driver = g.device->getVideoDriver();
  g.sceneManager = g.device->getSceneManager();
  resetScene(g);
}

// app.graphics as above, with the mesh library on the generated data folder.
inline void startNullApp(AppState& app, irr::core::dimension2du screen = {800, 600}) {
  app.graphics = std::make_unique<GraphicsContext>();
  startNullEngine(*app.graphics, screen);
  app.installPath = TOPO_DATA_DIR;
  app.meshLibrary = std::make_unique<MeshGroupLibrary>(app.graphics.get());
  app.graphics->meshLibrary = app.meshLibrary.get();
}

// Windows before the manager, the diagram before the meshes, the meshes before the device.
inline void stopNullApp(AppState& app) {
  // As the program does: monitoring (its markers and graph boards) leaves the scene first.
  app.monitoring.reset();
  forgetToolState(app);
  app.extraWindows.closeAllObjectWindows();
  app.windowManager.reset();
  app.diagram.reset();
  app.meshLibrary.reset();
  app.graphics->device->drop();
  app.graphics.reset();
}

}  // namespace topo::testing
