#pragma once
#include <string>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "webgl/webgl_export.h"

// "Export WebGL...": after the folder was chosen, the export of the current diagram and its
// message, "Info" / "WebGL document created." or "Error" / "There was an error exporting to
// WebGL.". True when the export succeeded.
namespace topo {

bool runWebGLExport(AppState& app, EditorHost& host, const std::string& folder);

// What the export reads of the open diagram: its records, mesh groups, scene nodes, installation
// folder and custom floor picture. The menu command and `--export-webgl` both export from it.
WebGLExportSource webGLExportSource(const AppState& app);

}  // namespace topo
