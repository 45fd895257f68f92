#include "cli/discover.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "discovery/discovered_diagram.h"
#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "editing/tools.h"
#include "files/diagram_file.h"
#include "history/change_tracker.h"
#include "model/address.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "monitoring/monitoring_state.h"
#include "platform/network.h"
#include "platform/paths.h"
#include "scene/camera.h"
#include "scene/terrain.h"

namespace topo {

namespace {

// The gravity layout runs its ten seconds on a clock of its own that advances at least one
// millisecond per iteration: ten thousand iterations without frames (more than the interactive
// layout gets while it draws), over in a fraction of a second for a network of tens of devices;
// a large network, whose iterations cost more, still ends after ten seconds of real time.
constexpr uint32_t kGravityMs = 10000;

// What the drawing asks of the program: nothing is shown; a message is kept for the report.
class QuietHost : public EditorHost {
 public:
  bool createBasicDiagram(int) override { return false; }
  bool openDiagramFile(const std::string&) override { return false; }
  void showMessageBox(const char* title, const char* text, const char*, bool) override {
    message = std::string(title) + ": " + text;
  }
  void showMessageBox2(const char* title, const char* line1, const char* line2, bool) override {
    message = std::string(title) + ": " + line1 + " " + line2;
  }
  void showModalWindow(int) override {}
  void closeModalWindow() override {}
  uint64_t now() const override { return 0; }
  bool drawBusyFrame(const char*, const char*) override { return true; }
  std::string message;
};

// The program's state on the engine's NULL driver: the scene's records and the global and SNMP
// mesh groups, without a window.
struct WindowlessApp {
  AppState app;
  bool start(const std::string& installPath, std::string& error) {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.WindowSize = irr::core::dimension2du(1024, 700);
    p.LoggingLevel = irr::ELL_NONE;
    app.graphics = std::make_unique<GraphicsContext>();
    app.graphics->device = irr::createDeviceEx(p);
    if (!app.graphics->device) {
      error = "the engine could not be started";
      return false;
    }
    GraphicsContext& g = *app.graphics;
    g.driver = g.device->getVideoDriver();
    g.sceneManager = g.device->getSceneManager();
    resetScene(g);
    applyCameraPreset(g, 0);
    app.installPath = installPath;
    app.meshLibrary = std::make_unique<MeshGroupLibrary>(&g);
    g.meshLibrary = app.meshLibrary.get();
    if (!app.meshLibrary->loadGlobalGroups(installPath, error)) return false;
    app.windowManager = std::make_unique<WindowManager>();
    app.diagram = std::make_unique<Diagram>();
    app.changeTracker = std::make_unique<ChangeTracker>();
    app.mode = 1;
    // The floor of a new diagram, as the program starts with: the drawing's root goes where the
    // default view's centre meets it.
    setTerrain(*app.diagram, &g, 0, 1, 100, 25.f, 25.f, 50.f, 50.f, 5.f, 0);
    // One frame places the camera and its view, which the pick under the view's centre reads.
    g.driver->beginScene(true, true, irr::video::SColor(0));
    g.sceneManager->drawAll();
    g.driver->endScene();
    return true;
  }
  ~WindowlessApp() {
    app.monitoring.reset();
    forgetToolState(app);
    app.extraWindows.closeAllObjectWindows();
    app.windowManager.reset();
    app.diagram.reset();
    app.meshLibrary.reset();
    if (app.graphics && app.graphics->device) app.graphics->device->drop();
    app.graphics.reset();
  }
};

uint32_t networkOrder(const IPv4Bytes& a) {
  uint32_t v = 0;
  std::memcpy(&v, a.data(), 4);
  return v;
}

// The run on its worker, waited for; the status text it ended with.
bool runEngine(DiscoveryEngine& engine, const DiscoverRequest& request, uint32_t seed, std::string& status) {
  const DiscoveryMode mode = request.pingNetworks ? DiscoveryMode::PingNetworks : DiscoveryMode::ArpTables;
  if (!engine.start(mode, seed, request.communities)) {
    engine.status(status);
    if (status.empty()) status = "Internal ERROR starting discovery";
    return false;
  }
  std::string text;
  while (engine.status(text)) {
    if (!text.empty()) status = text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  engine.status(text);  // the text the run ended with
  if (!text.empty()) status = text;
  return engine.succeeded();
}

int countKind(const Diagram& d, int kind) {
  int n = 0;
  for (int32_t i = 0; i < d.elementSlotCount(); ++i)
    if (const Element* e = usedElement(d, i); e && e->l3Kind == kind) ++n;
  return n;
}

}  // namespace

int runDiscover(const DiscoverRequest& request, FILE* out, FILE* err) {
  IPv4Bytes address{};
  int prefix = 0;
  if (!parseIPv4(request.seed, address, prefix)) {
    std::fprintf(err, "topolumina: %s: There is an error in the init device field\n", request.seed.c_str());
    return 2;
  }
  std::vector<std::string> communities;
  for (const std::string& c : request.communities)
    for (const std::string& one : parseCommunities(c)) communities.push_back(one);
  if (communities.empty()) {
    std::fprintf(err, "topolumina: There is an error in communities field\n");
    return 2;
  }
  if (request.out.empty()) {
    std::fprintf(err, "topolumina: --discover needs --out FILE.t2d\n");
    return 2;
  }
  const std::string launch = platform::currentFolder();
  std::string installPath;
  if (!platform::readInstallPath(platform::absolutePath(request.dataDir, launch), installPath)) {
    std::fprintf(err, "topolumina: the installation folder (fonts/, bitmaps/, meshes/) was not found\n");
    return 2;
  }
  const std::string path = diagramFilePath(platform::absolutePath(request.out, launch));

  platform::networkStart();  // the socket layer and the preferences' defaults
  DiscoverRequest effective = request;
  effective.communities = communities;
  if (request.maxDepth >= 0) {
    DiscoveryPreferences prefs = discoveryPreferences();
    prefs.maxDepth = request.maxDepth;
    setDiscoveryPreferences(prefs);
  }
  int status = 1;
  {
    WindowlessApp windowless;
    std::string error;
    if (!windowless.start(installPath, error)) {
      std::fprintf(err, "topolumina: %s\n", error.c_str());
      status = 2;
    } else {
      auto engine = std::make_unique<DiscoveryEngine>();
      std::string runStatus;
      QuietHost host;
      if (!runEngine(*engine, effective, networkOrder(address), runStatus)) {
        std::fprintf(err, "topolumina: SNMP DISCOVERY ERROR: %s\n", runStatus.c_str());
      } else {
        GravityOptions gravity;
        gravity.durationMs = kGravityMs;
        gravity.in3D = discoveryPreferences().gravity3D;
        auto virtualMs = std::make_shared<uint64_t>(0);
        const auto started = std::chrono::steady_clock::now();
        gravity.clock = [virtualMs, started] {
          const auto real = static_cast<uint64_t>(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
          *virtualMs = std::max(*virtualMs + 1, real);
          return *virtualMs;
        };
        AppState& app = windowless.app;
        if (!createDiscoveredDiagram(app, host, *engine, nullptr, nullptr, gravity)) {
          std::fprintf(err, "topolumina: Error processing discovery data\n");
        } else {
          DiagramFileContext context;
          context.meshes = app.meshLibrary.get();
          context.floorImage = &app.floorImage;
          std::string why;
          if (!saveDiagram(*app.diagram, path, context, &why)) {
            std::fprintf(err, "%s: %s\n", path.c_str(), why.c_str());
          } else {
            std::fprintf(out, "%s: %d devices, %d networks (%s)\n", path.c_str(),
                         countKind(*app.diagram, L3KindDevice), countKind(*app.diagram, L3KindNetwork),
                         runStatus.c_str());
            status = 0;
          }
        }
      }
      engine.reset();
    }
  }
  platform::networkStop();
  return status;
}

}  // namespace topo
