// Gravity-layout figures for a large discovery: 500 devices on 100 networks.
//  1. The simulation alone (no drawing): iterations per second over 2 s.
//  2. The whole drawing as CREATE runs it: elements and lines made, then the ten seconds of
//     gravity with a frame drawn every 16th iteration; frames drawn and iterations per second,
//     with the NULL driver and, when a display is there, with the OpenGL driver.
// Prints figures only; nothing here passes or fails. With "--picture PATH" it draws a smaller
// discovery (60 devices, 12 networks) with the OpenGL driver instead and saves the view from
// above once gravity ended, to look at the layout.
#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "discovery/discovered_diagram.h"
#include "discovery/discovery_engine.h"
#include "discovery/gravity.h"
#include "discovery/layout.h"
#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "editing/tools.h"
#include "history/change_tracker.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/nodes_diagram.h"
#include "model/nodes_library.h"
#include "monitoring/monitoring_state.h"
#include "scene/camera.h"
#include "scene/terrain.h"
#include "bench_paths.h"

namespace {

using namespace topo;
using Clock = std::chrono::steady_clock;

// Not constants, because main shrinks both for the picture; fillEngine and both measurements read
// them, so they must be set before any of those run.
int kDevices = 500, kNetworks = 100;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Every device on network d % 100; every third one also on the next network (routers), so the
// networks form a chain with some devices between them.
void fillEngine(DiscoveryEngine& engine) {
  for (int n = 0; n < kNetworks; ++n) {
    auto network = std::make_unique<L3Network>();
    network->ipv4Prefixes.push_back({{10, static_cast<uint8_t>(n / 256), static_cast<uint8_t>(n % 256), 0}, 24});
    engine.networks.push_back(std::move(network));
  }
  for (int d = 0; d < kDevices; ++d) {
    auto device = std::make_unique<L3Device>();
    device->name = "dev" + std::to_string(d);
    const int homes = d % 3 == 0 ? 2 : 1;
    for (int h = 0; h < homes; ++h) {
      // The modulo wraps the last network round to the first: with 100 networks, device 99 sits on
      // networks 99 and 0. With 12 networks only devices 0, 3, 6 and 9 of each dozen have two
      // homes, which joins the networks in separate pairs such as 0-1 and 3-4.
      const int n = (d + h) % kNetworks;
      const int k = addInterface(*device, "eth" + std::to_string(h), h + 1);
      L3Interface& iface = *device->interfaces[static_cast<size_t>(k)];
      addIPv4(iface, {10, static_cast<uint8_t>(n / 256), static_cast<uint8_t>(n % 256), static_cast<uint8_t>(1 + d / kNetworks + 10 * h)}, 24);
      attachInterface(iface, engine.networks[static_cast<size_t>(n)].get());
    }
    engine.devices.push_back(std::move(device));
  }
}

// Stands in for the editor during CREATE: message boxes and windows do nothing, so no run waits
// for a user, and only the clock and the busy frame do real work. It keeps a reference to the
// graphics context, which must outlive it.
class BenchHost : public EditorHost {
 public:
  explicit BenchHost(GraphicsContext& g) : g_(g) {}
  bool createBasicDiagram(int) override { return false; }
  bool openDiagramFile(const std::string&) override { return false; }
  void showMessageBox(const char*, const char*, const char*, bool) override {}
  void showMessageBox2(const char*, const char*, const char*, bool) override {}
  void showModalWindow(int) override {}
  void closeModalWindow() override {}
  uint64_t now() const override { return g_.device->getTimer()->getRealTime(); }
  bool drawBusyFrame(const char*, const char* line2) override {
    // The device's run() handles window events and turns false once the window is closed; that
    // call then draws nothing and is not counted.
    if (!g_.device->run()) return false;
    g_.driver->beginScene(true, true, irr::video::SColor(255, 192, 192, 255));
    g_.sceneManager->drawAll();
    if (g_.fonts[0]) g_.fonts[0]->draw(line2, irr::core::recti(10, 10, 300, 30), irr::video::SColor(255, 0, 0, 0));
    g_.driver->endScene();
    ++frames;
    return true;
  }
  // Frames completed so far; wholeDrawing derives its iteration figures from this.
  int frames = 0;

 private:
  GraphicsContext& g_;
};

void simulationAlone() {
  DiscoveryEngine engine;
  fillEngine(engine);
  LayoutInput input;
  GravityState state;
  for (auto& d : engine.devices) {
    std::vector<int> nets;
    // Network indices are collected in interface order, so a position in nets is also the
    // interface's index on the device. That relies on fillEngine attaching every interface, since
    // an unattached one would be skipped and shift the rest.
    for (const L3Interface* i : d->interfaces)
      for (int n = 0; n < kNetworks; ++n)
        if (engine.networks[static_cast<size_t>(n)].get() == i->network) nets.push_back(n);
    input.deviceInterfaceNetworks.push_back(nets);
  }
  input.networkMembers.resize(kNetworks);
  // Inverts the table above into (device, interface) pairs per network: device 0 with networks 0
  // and 1 adds (0, 0) to network 0 and (0, 1) to network 1.
  for (size_t d = 0; d < input.deviceInterfaceNetworks.size(); ++d)
    for (size_t i = 0; i < input.deviceInterfaceNetworks[d].size(); ++i)
      input.networkMembers[static_cast<size_t>(input.deviceInterfaceNetworks[d][i])].emplace_back(static_cast<int>(d), static_cast<int>(i));
  std::vector<LayoutNode> nodes = buildNetworkGraph(input);
  spanningTree(nodes);
  placeRadially(nodes, LayoutPoint{0, 0.1f, 0});
  for (int n = 0; n < kNetworks; ++n) {
    GravityBody b;
    // Element numbers are networks first, then devices: 0 to 99 and 100 to 599 at full size.
    b.element = n;
    b.x = nodes[static_cast<size_t>(n)].position.x;
    b.y = 0.11;
    b.z = nodes[static_cast<size_t>(n)].position.z;
    state.networks.push_back(b);
    std::vector<int> members;
    for (const auto& m : input.networkMembers[static_cast<size_t>(n)]) members.push_back(m.first);
    state.networkMembers.push_back(members);
  }
  for (int d = 0; d < kDevices; ++d) {
    // Needs the radially placed network nodes, so it comes after placeRadially.
    const LayoutPoint p = devicePosition(input, nodes, d);
    GravityBody b;
    b.element = kNetworks + d;
    b.x = p.x;
    b.y = 0.11;
    b.z = p.z;
    state.devices.push_back(b);
  }
  state.deviceNetworks = input.deviceInterfaceNetworks;
  GravityOptions o;
  // The printed rate divides by 2.0 seconds, so the two must change together.
  o.durationMs = 2000;
  const GravityResult r = runGravity(state, o);
  std::printf("simulation alone (%d devices, %d networks): %lld iterations in 2 s, %.0f iterations/s\n", kDevices,
              kNetworks, static_cast<long long>(r.iterations), r.iterations / 2.0);
}

void wholeDrawing(irr::video::E_DRIVER_TYPE type, const char* label, const char* picture = nullptr) {
  AppState app;
  app.graphics = std::make_unique<GraphicsContext>();
  GraphicsContext& g = *app.graphics;
  irr::SIrrlichtCreationParameters p;
  p.DriverType = type;
  p.WindowSize = irr::core::dimension2du(1024, 768);
  p.LoggingLevel = irr::ELL_NONE;
  p.Stencilbuffer = true;
  // A single-buffered window: the engine's screenshot reads the front buffer.
  if (picture) p.Doublebuffer = false;
  g.device = irr::createDeviceEx(p);
  if (!g.device) {
    std::printf("%s: no device\n", label);
    return;
  }
  g.driver = g.device->getVideoDriver();
  g.sceneManager = g.device->getSceneManager();
  resetScene(g);
  placeCamera(g, picture ? irr::core::vector3df(0, 75, -45) : irr::core::vector3df(0, 60, -60),
              irr::core::vector3df(0, 0, 0));
  app.installPath = bench::dataFolder();
  app.meshLibrary = std::make_unique<MeshGroupLibrary>(app.graphics.get());
  g.meshLibrary = app.meshLibrary.get();
  std::string error;
  if (!app.meshLibrary->loadGlobalGroups(app.installPath, error)) {
    std::printf("%s: %s\n", label, error.c_str());
    g.device->drop();
    return;
  }
  {
    // This inner scope ends the scene nodes' life before the mesh library and the device they were
    // built on are released below.
    MeshLibraryNodeSource source(*app.meshLibrary);
    DiagramNodes nodes(g, source);
    app.scene = &nodes;
    app.diagram = std::make_unique<Diagram>();
    app.changeTracker = std::make_unique<ChangeTracker>();
    app.mode = 1;
    buildTerrain(g, app.diagram->floor);
    DiscoveryEngine engine;
    fillEngine(engine);
    BenchHost host(g);
    const Clock::time_point start = Clock::now();
    // Only this call is timed; device, mesh library and terrain are set up beforehand.
    const bool ok = createDiscoveredDiagram(app, host, engine, nullptr, nullptr);
    const double seconds = secondsSince(start);
    int elements = 0, connectors = 0;
    // Slots can be free, so the used ones are counted rather than taking the slot count.
    for (int32_t s = 0; s < app.diagram->elementSlotCount(); ++s) elements += usedElement(*app.diagram, s) ? 1 : 0;
    for (int32_t s = 0; s < app.diagram->connectorSlotCount(); ++s) connectors += liveConnector(*app.diagram, s) ? 1 : 0;
    // One frame stands for 16 iterations, and rates divide by the ten seconds of gravity, not by
    // the measured time, which also covers making the elements. 300 frames give 30 frames/s, at
    // least 4800 iterations and 480 iterations/s.
    std::printf("%s: CREATE %s in %.1f s: %d elements, %d lines, %d frames drawn (%.1f frames/s), "
                "at least %d iterations (%.0f iterations/s)\n",
                label, ok ? "done" : "FAILED", seconds, elements, connectors, host.frames, host.frames / 10.0,
                host.frames * 16, host.frames * 16 / 10.0);
    if (picture) {
      // Draws the final positions once more before the capture; the figures are already printed,
      // so this frame does not enter them.
      host.drawBusyFrame("", "");
      irr::video::IImage* shot = g.driver->createScreenShot();
      const bool saved = shot && g.driver->writeImageToFile(shot, picture);
      // The caller owns the screenshot and must drop it; it is null when the driver could not take
      // one.
      if (shot) shot->drop();
      std::printf("picture %s: %s\n", picture, saved ? "saved" : "failed");
    }
    forgetToolState(app);
    // The scene pointer refers to a local of this scope, so it is cleared before that object goes.
    app.scene = nullptr;
    app.diagram.reset();
  }
  app.meshLibrary.reset();
  g.device->drop();
  // Goes last, because g refers to this object and is still used to drop the device.
  app.graphics.reset();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--picture") {
    // Set before wholeDrawing fills its engine; picture mode then returns without running the
    // measurements.
    kDevices = 60;
    kNetworks = 12;
    wholeDrawing(irr::video::EDT_OPENGL, "OpenGL driver", argv[2]);
    return 0;
  }
  simulationAlone();
  wholeDrawing(irr::video::EDT_NULL, "NULL driver");
  if (std::getenv("DISPLAY")) wholeDrawing(irr::video::EDT_OPENGL, "OpenGL driver");
  else std::printf("OpenGL driver: no display\n");
  return 0;
}
