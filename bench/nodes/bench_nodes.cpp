// Figures of the diagram's scene nodes: a diagram of 2,000 elements and 3,000 connectors with bend
// points: time to build all nodes, CPU time of a frame, time of a pick, time to move the root of a
// chain of 50 bound elements, time of a rubber band over the whole view (against a ray at every
// point), and the memory the nodes take. Prints figures; never fails on time.
//   bench_nodes            NULL driver
//   bench_nodes --opengl   an OpenGL window (run it under Xvfb)
//   bench_nodes --save F   also writes the diagram to the file F, to time the same in the program
//   bench_nodes --large    10,000 elements and 10,000 connectors instead (the band by rays left out)
//   bench_nodes --frames   the frame loop only, for profiling
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/graphics_context.h"
#include "model/nodes_diagram.h"
#include "model/nodes_library.h"
#include "model/object_ids.h"
#include "model/pick.h"
#include "tests/meshes/null_engine.h"
#include "model/pick_band.h"
#include "scene/terrain.h"
#include "bench_paths.h"

using namespace topo;
using irr::core::vector3df;
using Clock = std::chrono::steady_clock;

namespace {

long rssKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
double cpuMs(std::clock_t a, std::clock_t b) { return 1000.0 * double(b - a) / CLOCKS_PER_SEC; }

// What the rubber band takes: any part of an element (as the element) and bend points.
uint32_t bandKey(int32_t code) {
  if (code <= PickFloor) return 0;
  const uint32_t id = static_cast<uint32_t>(code);
  if (objectType(id) == 0x01) return elementId(objectSlot(id));
  return isBendHandleId(id) ? id : 0;
}

// The band's picks the plain way: a ray at every sample point (of every `rowStep`th row), the
// objects in the order met.
std::vector<int32_t> bandByRays(GraphicsContext& ctx, const Diagram& d, const irr::core::recti& band, int rowStep) {
  std::vector<int32_t> codes;
  std::vector<uint32_t> keys;
  for (int y = band.UpperLeftCorner.Y; y <= band.LowerRightCorner.Y; y += 4 * rowStep)
    for (int x = band.UpperLeftCorner.X; x <= band.LowerRightCorner.X; x += 4) {
      const int32_t code = pickFiltered(ctx, d, irr::core::position2di(x, y)).code;
      const uint32_t key = bandKey(code);
      if (key == 0 || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      keys.push_back(key);
      codes.push_back(code);
    }
  return codes;
}

// A rubber band over the whole view and over a part of it, timed, with the plain way's time for
// the same points (estimated from every 16th row for the whole view) and whether both found the
// same objects in the same order.
void rubberBand(GraphicsContext& ctx, const Diagram& d, bool byRays) {
  const irr::core::dimension2du screen = ctx.driver->getScreenSize();
  const irr::core::recti whole(0, 0, int(screen.Width) - 1, int(screen.Height) - 1);
  const irr::core::recti part(300, 250, 499, 399);
  const int points = (whole.getWidth() / 4 + 1) * (whole.getHeight() / 4 + 1);
  const int runs = 5;
  // The least of several runs: the machine may be busy with other work.
  BandPick banded;
  double bandMs = 1e9, bandWallMs = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t = Clock::now();
    const std::clock_t c = std::clock();
    banded = pickBand(ctx, d, ScreenBand{whole, 4}, bandKey);
    bandMs = std::min(bandMs, cpuMs(c, std::clock()));
    bandWallMs = std::min(bandWallMs, msSince(t));
  }
  std::printf("rubber band over the whole view (%u x %u, %d points): %.1f ms CPU, %.1f ms wall (least of %d), "
              "%zu objects found; %d pickable nodes looked at (%d cells passed over), %d in the band, %d own-triangle tests, "
              "%d points settled, "
              "%d tests by the engine's means\n",
              screen.Width, screen.Height, points, bandMs, bandWallMs, runs, banded.codes.size(),
              banded.nodes, banded.cellsPassed, banded.nodesInBand, banded.ownTests, banded.samplesSettled, banded.exactTests);
  BandPick selected;
  double selectedMs = 1e9;
  for (int i = 0; i < runs; ++i) {
    const std::clock_t c = std::clock();
    selected = pickBand(ctx, d, ScreenBand{whole, 4}, bandKey, 100);
    selectedMs = std::min(selectedMs, cpuMs(c, std::clock()));
  }
  std::printf("the same band as the selection takes it (its first 100 objects): %.1f ms CPU (least of %d), "
              "%d own-triangle tests\n", selectedMs, runs, selected.ownTests);
  if (!byRays) return;
  const int rowStep = 16;
  std::clock_t c0 = std::clock();
  bandByRays(ctx, d, whole, rowStep);
  const double raysMs = cpuMs(c0, std::clock()) * rowStep;
  std::printf("the same by a ray at every point: %.0f ms CPU (estimated from every %dth row), %.0f times the time\n",
              raysMs, rowStep, raysMs / bandMs);
  c0 = std::clock();
  const std::vector<int32_t> partBanded = pickBand(ctx, d, ScreenBand{part, 4}, bandKey).codes;
  const double partMs = cpuMs(c0, std::clock());
  c0 = std::clock();
  const std::vector<int32_t> partRays = bandByRays(ctx, d, part, 1);
  const double partRaysMs = cpuMs(c0, std::clock());
  std::printf("rubber band over 200 x 150 pixels: %.2f ms CPU, by a ray at every point %.0f ms; %zu objects, %s\n",
              partMs, partRaysMs, partBanded.size(),
              partBanded == partRays ? "the same objects in the same order" : "DIFFERENT from the rays' objects");
}

}  // namespace

struct Options {
  bool opengl = false;
  const char* savePath = nullptr;
  bool large = false;
  bool framesOnly = false;
};

int run(irr::IrrlichtDevice* device, const Options& options);

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--opengl") == 0) options.opengl = true;
    if (std::strcmp(argv[i], "--large") == 0) options.large = true;
    if (std::strcmp(argv[i], "--frames") == 0) options.framesOnly = true;
    if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) options.savePath = argv[++i];
  }
  const bool opengl = options.opengl;
  irr::SIrrlichtCreationParameters params;
  params.DriverType = opengl ? irr::video::EDT_OPENGL : irr::video::EDT_NULL;
  params.WindowSize = irr::core::dimension2du(1024, 768);
  params.LoggingLevel = irr::ELL_ERROR;
  params.Stencilbuffer = true;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  if (!device) {
    std::printf("no %s device\n", opengl ? "OpenGL" : "NULL");
    return 1;
  }
  // The mesh groups give their textures back to the driver: the device goes last.
  const int status = run(device, options);
  device->drop();
  return status;
}

int run(irr::IrrlichtDevice* device, const Options& options) {
  const bool opengl = options.opengl;
  const char* savePath = options.savePath;
  GraphicsContext ctx;
  ctx.device = device;
  ctx.driver = device->getVideoDriver();
  ctx.sceneManager = device->getSceneManager();
  ctx.camera = ctx.sceneManager->addCameraSceneNode(nullptr, vector3df(0, 30, -60), vector3df(0, 0, 0), 10);
  ctx.sceneManager->addLightSceneNode(nullptr, vector3df(0, 50, 0), irr::video::SColorf(1, 1, 1), 1000, 95);

  MeshGroupLibrary library(&ctx);
  ctx.meshLibrary = &library;
  std::string error;
  if (!library.loadGlobalGroups(bench::dataFolder(), error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  const int group = library.addGroupFromFile(bench::dataFolder() + "/meshes/ldevices.t2m");
  if (group < 0) {
    std::printf("no element meshes\n");
    return 1;
  }
  int meshWithHooks = 0;
  for (int m = 0; m < library.meshCount(group); ++m)
    if (library.hookCount(group, m) >= 2) {
      meshWithHooks = m;
      break;
    }
  MeshLibraryNodeSource source(library);
  DiagramNodes nodes(ctx, source);
  Diagram d;
  buildTerrain(ctx, d.floor);

  // 2,000 elements on a 50 x 40 grid; 3,000 connectors to the right and front neighbours, each
  // with two bend points. Large: 9,950 elements on a 199 x 50 grid and 10,000 connectors.
  const int columns = options.large ? 199 : 50, rows = options.large ? 50 : 40;
  const int connectorTarget = options.large ? 10000 : 3000;
  for (int i = 0; i < columns * rows; ++i)
    addElement(d, vector3df(float(i % columns) * 1.0f - 25.0f, 0, float(i / columns) * 1.0f - 20.0f), vector3df(),
               vector3df(-1, -1, -1), Rgb{120, 140, 200}, meshRefOf(group, meshWithHooks), &library);
  int connectors = 0;
  for (int i = 0; i < columns * rows && connectors < connectorTarget; ++i) {
    const int right = (i % columns) + 1 < columns ? i + 1 : -1;
    const int front = i + columns < columns * rows ? i + columns : -1;
    for (int other : {right, front}) {
      if (other < 0 || connectors >= connectorTarget) continue;
      const int c = addConnector(d, i, -1, other, -1, connectors % 4, Rgb{0, 0, 0}, 0.05f, vector3df(), vector3df());
      const vector3df a = d.elementSlots[size_t(i)]->position, b = d.elementSlots[size_t(other)]->position;
      insertPoint(d, c, 0, a + (b - a) * 0.33f + vector3df(0, 0.5f, 0));
      insertPoint(d, c, 1, a + (b - a) * 0.66f + vector3df(0, 0.5f, 0));
      ++connectors;
    }
  }
  // A chain of 50 bound elements beside the grid.
  int chainRoot = -1, previous = -1;
  for (int i = 0; i < 50; ++i) {
    const int e = addElement(d, vector3df(40, 0, float(i)), vector3df(), vector3df(-1, -1, -1), Rgb{200, 0, 0},
                             meshRefOf(group, meshWithHooks), &library);
    if (previous >= 0) bindElements(d, e, 0, previous, 1);
    if (chainRoot < 0) chainRoot = e;
    previous = e;
  }

  int bound = 0;
  for (int slot = chainRoot; slot < chainRoot + 50; ++slot) bound += d.elementSlots[size_t(slot)]->bindingCount();
  std::printf("chain: %d binding entries (49 pairs make 98)\n", bound);
  if (savePath) {
    std::string error;
    const bool saved = saveDiagram(d, savePath, DiagramFileContext{&library, nullptr, nullptr}, &error);
    std::printf("diagram written to %s: %s\n", savePath, saved ? "yes" : error.c_str());
  }
  const long rssBefore = rssKiB();
  auto t = Clock::now();
  std::clock_t c0 = std::clock();
  nodes.buildAllNodes(d);
  std::clock_t c1 = std::clock();
  const double buildMs = msSince(t);
  const long rssAfter = rssKiB();
  std::printf("driver: %s\n", opengl ? "OpenGL" : "NULL");
  std::printf("diagram: %d elements, %d connectors with 2 bend points, %u top-level scene nodes\n",
              columns * rows + 50, connectors, ctx.sceneManager->getRootSceneNode()->getChildren().size());
  std::printf("build all nodes: %.1f ms wall, %.1f ms CPU\n", buildMs, cpuMs(c0, c1));
  {
    int below = 0, visibleBelow = 0;
    for (int slot = 0; slot < d.elementSlotCount(); ++slot)
      if (irr::scene::ISceneNode* n = nodes.findNode(elementId(slot)))
        for (irr::scene::ISceneNode* child : n->getChildren()) {
          ++below;
          visibleBelow += child->isVisible() ? 1 : 0;
        }
    std::printf("nodes below the element nodes: %d (%d shown)\n", below, visibleBelow);
  }
  std::printf("memory of the nodes: %.1f MiB (RSS %.1f -> %.1f MiB)\n", (rssAfter - rssBefore) / 1024.0,
              rssBefore / 1024.0, rssAfter / 1024.0);

  const int frames = options.framesOnly ? 200 : opengl ? 10 : 20;
  device->run();
  // The first frame after the nodes are built does the work of the open (the cells sort their
  // nodes and merge their segments' triangles, shadows are made): timed on its own.
  c0 = std::clock();
  t = Clock::now();
  ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
  ctx.sceneManager->drawAll();
  ctx.driver->endScene();
  c1 = std::clock();
  std::printf("first frame: %.2f ms CPU, %.2f ms wall\n", cpuMs(c0, c1), msSince(t));
  c0 = std::clock();
  t = Clock::now();
  for (int i = 0; i < frames; ++i) {
    ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
    ctx.sceneManager->drawAll();
    ctx.driver->endScene();
  }
  c1 = std::clock();
  // Goals with the NULL driver: a frame's CPU under 8 ms at 2,050/3,000 and under 16 ms at
  // 10,000/10,000; a pick under 2 ms at 10,000 elements.
  const double frameGoal = options.large ? 16.0 : 8.0;
  const auto verdict = [](double figure, double goal) { return figure < goal ? "met" : "MISSED"; };
  const double stillMs = cpuMs(c0, c1) / frames;
  std::printf("one frame: %.2f ms CPU, %.2f ms wall (mean of %d, the camera still)", stillMs, msSince(t) / frames,
              frames);
  if (opengl)
    std::printf("\n");
  else
    std::printf("   goal: under %.0f ms CPU (%s)\n", frameGoal, verdict(stillMs, frameGoal));
  // The same while the camera circles the centre a degree a frame, as when the user turns the view.
  const auto orbit = [&](double& wallMs) {
    const vector3df start = ctx.camera->getPosition();
    c0 = std::clock();
    t = Clock::now();
    for (int i = 0; i < frames; ++i) {
      vector3df p = start;
      p.rotateXZBy(double(i + 1));
      ctx.camera->setPosition(p);
      ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
      ctx.sceneManager->drawAll();
      ctx.driver->endScene();
    }
    c1 = std::clock();
    wallMs = msSince(t) / frames;
    ctx.camera->setPosition(start);
    ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
    ctx.sceneManager->drawAll();
    ctx.driver->endScene();
    return cpuMs(c0, c1) / frames;
  };
  {
    double wallMs = 0;
    const double orbitMs = orbit(wallMs);
    std::printf("one frame while orbiting: %.2f ms CPU, %.2f ms wall (mean of %d)", orbitMs, wallMs, frames);
    if (opengl)
      std::printf("\n");
    else
      std::printf("   goal: under %.0f ms CPU (%s)\n", frameGoal, verdict(orbitMs, frameGoal));
  }
  if (!opengl) {
    // The engine hands the NULL driver no lights (it can show none), so no shadow is built above.
    // With the light handed over as the OpenGL driver gets it, the shadows in view are built and
    // given to the driver: their cost on the CPU side, for a look (the goal is the frame above).
    topo::testing::handEveryLight(ctx.sceneManager);
    double wallMs = 0;
    const double shadowedMs = orbit(wallMs);
    std::printf("one frame while orbiting, the light casting shadows: %.2f ms CPU, %.2f ms wall (mean of %d)\n",
                shadowedMs, wallMs, frames);
    ctx.sceneManager->setLightManager(nullptr);
  }
  if (options.framesOnly) return 0;

  const int picks = 20;
  int hits = 0;
  t = Clock::now();
  for (int i = 0; i < picks; ++i) {
    const PickHit hit = pickFiltered(ctx, d, irr::core::position2di(300 + 20 * i, 400));
    hits += hit.code > 100 ? 1 : 0;
  }
  const double pickMs = msSince(t) / picks;
  std::printf("one pick: %.2f ms (mean of %d, %d on objects)", pickMs, picks, hits);
  if (options.large)
    std::printf("   goal: under 2 ms at 10,000 elements (%s)\n", verdict(pickMs, 2.0));
  else
    std::printf("\n");
  // The same picks, each after a frame (element boxes are looked at again after a frame), and by
  // the engine's walk over every node, as picks went before the cells.
  {
    double picked = 0.0, walked = 0.0;
    int same = 0;
    irr::scene::ISceneCollisionManager* collisions = ctx.sceneManager->getSceneCollisionManager();
    for (int i = 0; i < picks; ++i) {
      ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
      ctx.sceneManager->drawAll();
      ctx.driver->endScene();
      const irr::core::position2di at(300 + 20 * i, 400);
      t = Clock::now();
      const PickHit hit = pickFiltered(ctx, d, at);
      picked += msSince(t);
      t = Clock::now();
      irr::core::vector3df point;
      irr::core::triangle3df triangle;
      irr::scene::ISceneNode* node = collisions->getSceneNodeAndCollisionPointFromRay(
          collisions->getRayFromScreenCoordinates(at, ctx.camera), point, triangle);
      walked += msSince(t);
      same += (node ? node->getID() : -1) == hit.rawId ? 1 : 0;
    }
    std::printf("one pick after a frame: %.2f ms; by the engine's walk over every node: %.2f ms (mean of %d; "
                "%d of %d the same node)\n", picked / picks, walked / picks, picks, same, picks);
  }

  rubberBand(ctx, d, !options.large);

  const int moves = 20;
  t = Clock::now();
  for (int i = 0; i < moves; ++i)
    moveElementTo(d, chainRoot, vector3df(40.0f + 0.1f * float(i), 0, 0), &nodes);
  std::printf("chain end moved to x %.2f\n", d.elementSlots[size_t(chainRoot + 49)]->position.X);
  std::printf("move the root of a chain of 50 bound elements: %.3f ms (mean of %d)\n", msSince(t) / moves, moves);

  // Turning rebuilds the element's connectors: the removals search the scene's child list.
  const int middle = columns * (rows / 2) + columns / 2;
  t = Clock::now();
  for (int i = 0; i < moves; ++i) rotateElementBy(d, middle, 1.0f, &nodes);
  std::printf("turn an element with %d connectors (rebuilt): %.3f ms (mean of %d)\n",
              d.elementSlots[size_t(middle)]->connectorCount(), msSince(t) / moves, moves);

  t = Clock::now();
  nodes.removeAllNodes();
  std::printf("remove all nodes: %.1f ms\n", msSince(t));
  return 0;
}
