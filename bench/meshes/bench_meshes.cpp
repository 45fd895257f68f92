// Compile time of every shipped mesh group (icons included) and the time to make a new network
// diagram's groups and draw its first frame. Run it under an X server (for example
// tests/with_xvfb.sh build/bench/bench_meshes) so icons are really rendered; without one it
// measures the NULL driver and says so.
#include <chrono>
#include <cstdio>
#include <string>

#include "meshes/mesh_group_library.h"
#include "meshes/predefined_library.h"
#include "model/graphics_context.h"
#include "bench_engine.h"
#include "bench_paths.h"

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A camera and the default light, for the icons' render targets.
struct Engine : bench::Engine {
  Engine() {
    context.camera = context.sceneManager->addCameraSceneNode(nullptr, {0, 5, -5}, {0, 0, 0}, 10, true);
    context.defaultLight = context.sceneManager->addLightSceneNode(nullptr, {-500, 700, -500}, {1, 1, 1, 1}, 10000, 95);
  }
};

}  // namespace

int main() {
  Engine engine;
  const std::string data = bench::dataFolder();
  std::printf("driver: %s\n", engine.openGl ? "OpenGL (icons rendered)" : "NULL (no render targets: plain icons)");

  topo::MeshGroupLibrary library(&engine.context);
  engine.context.meshLibrary = &library;
  auto t = Clock::now();
  std::string error;
  if (!library.loadGlobalGroups(data, error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  std::printf("%-14s %8.1f ms  (%zu + %zu meshes)\n", "global+snmp", msSince(t),
              library.globalGroup()->meshes.size(), library.snmpGroup()->meshes.size());

  double total = 0;
  int meshes = 0;
  for (int n = 0; n < topo::kPredefinedCount; ++n) {
    t = Clock::now();
    if (!topo::loadPredefinedMeshGroup(library, data, n)) {
      std::printf("library %d failed\n", n);
      return 1;
    }
    double ms = msSince(t);
    total += ms;
    const topo::MeshGroup& g = *library.group(library.groupCount() - 1);
    meshes += static_cast<int>(g.meshes.size());
    std::printf("%-14s %8.1f ms  (%zu meshes, %.2f ms per mesh)\n", g.name.c_str(), ms, g.meshes.size(),
                ms / static_cast<double>(g.meshes.size()));
  }
  std::printf("%-14s %8.1f ms  (%d meshes)\n", "all nine", total, meshes);

  // A new network diagram: its three template groups compiled, one node per mesh, first frame.
  const int rounds = 5;
  double best = 1e9, sum = 0;
  for (int r = 0; r < rounds; ++r) {
    library.clearGroups();
    engine.context.sceneManager->clear();
    engine.context.camera = engine.context.sceneManager->addCameraSceneNode(nullptr, {0, 5, -5}, {0, 0, 0}, 10, true);
    engine.context.defaultLight =
        engine.context.sceneManager->addLightSceneNode(nullptr, {-500, 700, -500}, {1, 1, 1, 1}, 10000, 95);
    t = Clock::now();
    for (int n : {7, 2, 4}) topo::loadPredefinedMeshGroup(library, data, n);
    for (int g = 0; g < library.groupCount(); ++g)
      for (int m = 0; m < library.meshCount(g); ++m)
        library.makeMeshNode(g, m, 0x01000000 + g * 100 + m, {g * 4.0f, 0, m * 3.0f}, {}, {1, 1, 1});
    engine.context.device->run();
    engine.context.driver->beginScene(true, true, irr::video::SColor(255, 100, 120, 160));
    engine.context.sceneManager->drawAll();
    engine.context.driver->endScene();
    double ms = msSince(t);
    best = std::min(best, ms);
    sum += ms;
  }
  std::printf("new network diagram to first frame: best %.1f ms, mean %.1f ms over %d rounds (target < 1000 ms)\n",
              best, sum / rounds, rounds);
  return 0;
}
