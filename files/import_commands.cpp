// The import commands: the XML diagram built aside and put in place on success, and the IP-data
// files drawn or merged through the discovery's drawing.
#include "files/import_commands.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "discovery/discovered_diagram.h"
#include "discovery/discovery_engine.h"
#include "editing/app_state.h"
#include "editing/commands_common.h"
#include "editing/editor_host.h"
#include "files/ip_data_import.h"
#include "files/xml_import.h"
#include "meshes/mesh_group.h"
#include "model/diagram.h"
#include "platform/text_encoding.h"

namespace topo {

namespace {

constexpr size_t kFilterMax = 128;  // an element's name as the filter of its import

// The element "Load IP File" was chosen on: its slot and record, so that another element taking
// the slot meanwhile is not mistaken for it.
struct RememberedElement {
  int32_t slot = -1;
  const Element* record = nullptr;
  uint32_t sceneId = 0;
};
RememberedElement gRemembered;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool runXmlDiagramImport(AppState& app, EditorHost& host, const std::string& path) {
  ImportedDiagram imported;
  std::string error;
  const MeshGroupLoader loader = fileMeshGroupLoader(app.graphics.get(), app.installPath, folderOf(path));
  if (!importXmlDiagram(path, loader, imported, error)) {
    app.importErrorText = error;
    showError(app, host, "ERROR LOADING FILE", platform::displayFromUtf8(error).c_str());
    return false;
  }
  if (!host.installDiagram(imported)) {
    app.importErrorText = "Error building the imported diagram";
    showError(app, host, "ERROR LOADING FILE", app.importErrorText.c_str());
    return false;
  }
  app.importErrorText.clear();
  return true;
}

bool runIpDataImport(AppState& app, EditorHost& host, const std::string& path) {
  // An engine of its own, never the one of a discovery run that may be going on.
  auto engine = std::make_unique<DiscoveryEngine>();
  std::string message;
  if (!importIpData(path, *engine, nullptr, message)) {
    showError(app, host, "Load IP file ERROR", platform::displayFromUtf8(message).c_str());
    return false;
  }
  if (!app.diagram || !createDiscoveredDiagram(app, host, *engine, nullptr, nullptr)) {
    showError(app, host, "Load IP file ERROR", "ERROR drawing IP data");
    return false;
  }
  return true;
}

void rememberIpDataElement(AppState& app, int32_t slot) {
  const Element* e = app.diagram ? usedElement(*app.diagram, slot) : nullptr;
  gRemembered = e ? RememberedElement{slot, e, e->sceneId} : RememberedElement{};
}

bool runDeviceIpDataImport(AppState& app, EditorHost& host, const std::string& path) {
  const RememberedElement remembered = gRemembered;
  gRemembered = RememberedElement{};
  Element* element = app.diagram ? usedElement(*app.diagram, remembered.slot) : nullptr;
  if (!element || element != remembered.record || element->sceneId != remembered.sceneId) {
    showError(app, host, "ERROR", "Unexpected error loading IP data.");
    return false;
  }
  const std::string name(element->name, std::min(std::strlen(element->name), kFilterMax));
  DiscoveryEngine engine;
  std::string message;
  if (!importIpData(path, engine, &name, message)) {
    showError(app, host, "Load IP Data ERROR", platform::displayFromUtf8(message).c_str());
    return false;
  }
  if (!mergeDiscoveredDevice(app, host, *element, engine, nullptr)) {
    showError(app, host, "Load IP Data ERROR", "Error redrawing device");
    return false;
  }
  return true;
}

}  // namespace topo
