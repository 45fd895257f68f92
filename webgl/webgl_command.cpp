/*
 * Collects what the exporter reads from the application state, runs the export and reports the
 * outcome in a message box. The source holds bare pointers into that state, so it must be used
 * while the state is alive and its diagram unchanged.
 */
#include "webgl/webgl_command.h"

#include <cstdio>

#include "editing/commands_common.h"
#include "webgl/webgl_export.h"

namespace topo {

WebGLExportSource webGLExportSource(const AppState& app) {
  WebGLExportSource source;
  source.diagram = app.diagram.get();
  source.library = app.meshLibrary.get();
  // Without graphics both pointers are null, and the export then refuses to start for want of a
  // driver.
  source.driver = app.graphics ? app.graphics->driver : nullptr;
  source.scene = app.graphics ? app.graphics->sceneManager : nullptr;
  source.installPath = app.installPath;
  source.customFloor = app.floorImage.present() ? &app.floorImage.image : nullptr;
  return source;
}

bool runWebGLExport(AppState& app, EditorHost& host, const std::string& folder) {
  std::string reason;
  if (!exportWebGL(folder, webGLExportSource(app), &reason)) {
    // The message names no cause; the log keeps it for whoever looks into the failure.
    std::fprintf(stderr, "WebGL export to %s failed: %s\n", folder.c_str(), reason.c_str());
    showError(app, host, "Error", "There was an error exporting to WebGL.");
    return false;
  }
  app.modalState = MODAL_MESSAGE;
  host.showMessageBox("Info", "WebGL document created.", "OK", false);
  return true;
}

}  // namespace topo
