#pragma once
#include <cstdint>
#include <string>

// The commands that import files into the diagram: "Open XML Diagram..." and "Load IP Data File"
// of the menus, and "Load IP File" of a device element's context menu. Each runs once the file
// chooser has given its path.
namespace topo {

struct AppState;
class EditorHost;

// The XML diagram import. The diagram is built aside and takes the place of the open one only
// when the whole document was read; a refused document leaves the open diagram and its undo
// history as they were and shows "ERROR LOADING FILE" with the stage that failed (kept in
// app.importErrorText).
bool runXmlDiagramImport(AppState& app, EditorHost& host, const std::string& path);

// "Load IP Data File": the file read into an engine of its own and drawn as a discovery's
// results are (every device and network). Failures: "Load IP file ERROR" with the importer's
// message, or "ERROR drawing IP data".
bool runIpDataImport(AppState& app, EditorHost& host, const std::string& path);

// "Load IP File" of a device element: the element is remembered before the chooser opens, then
// the entry of the file bearing the element's name is merged into it. Failures: "ERROR" /
// "Unexpected error loading IP data." when the element is gone, "Load IP Data ERROR" with the
// importer's message or "Error redrawing device".
void rememberIpDataElement(AppState& app, int32_t slot);
bool runDeviceIpDataImport(AppState& app, EditorHost& host, const std::string& path);

}  // namespace topo
