#pragma once
#include <string>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// "Export WebGL...": after the folder was chosen, the export of the current diagram and its
// message, "Info" / "WebGL document created." or "Error" / "There was an error exporting to
// WebGL.". True when the export succeeded.
namespace topo {

bool runWebGLExport(AppState& app, EditorHost& host, const std::string& folder);

}  // namespace topo
