// Figures of a whole open: a diagram of 10,000 elements and 10,000 connectors (two bend points
// each) of five shipped mesh groups is read from its file into the records and every scene node
// is built, as the program does after "Open". Time (wall and CPU) and memory (peak resident set
// from getrusage, and the heap the open leaves in use) are printed; nothing passes or fails.
//   bench_open            NULL driver
//   bench_open --elements N   N elements and N connectors instead of 10,000
//   bench_open --no-shadows   the light casts no shadows
//   bench_open --opengl   an OpenGL window with a stencil buffer (run it under Xvfb): element
//                         meshes get their shadow volumes, and the first frame is timed too
//   bench_open --keep PATH    writes the diagram to PATH and leaves it there (bench_open_program
//                             opens the same file in the real program)
//   bench_open --write PATH   only writes the diagram to PATH
//   bench_open --file PATH    opens PATH (written before by --write) instead of writing one
//   bench_open --camera X,Y,Z,TX,TY,TZ[,FRAMES]   (repeatable) the scene as the program sets it up (its
//                             cameras' projection, default light and sky dome, the diagram's
//                             lights), the first camera for the open and its first frame; for
//                             each camera the view is then turned as the program's orbit turns it
//   bench_open --view A,B     that projection's extents (default 0.5,0.3: the program's default)
//   bench_open --window WxH   the window size (default 1024x768)
//   bench_open --antialias N  the window's antialiasing (default none; the program asks for 8)
//   bench_open --orbit-frames N --orbit-step DEGREES   the turned frames per camera (20) and the
//                             heading step between them (1.6, as an 8-pixel move turns it)
// The file is written by a child process, so the figures of this process are those of the open.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/diagram_file.h"
#include "files/diagram_file_io.h"
#include "meshes/mesh_group_library.h"
#include "meshes/shadow_volume.h"
#include "model/diagram.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/graphics_context.h"
#include "model/nodes_diagram.h"
#include "model/nodes_library.h"
#include "model/pick.h"
#include "scene/camera.h"
#include "scene/lights.h"
#include "scene/terrain.h"
#include "bench_paths.h"

using namespace topo;
using irr::core::vector3df;
using Clock = std::chrono::steady_clock;

namespace {

// 10,000 of each unless the command line gives another count (--elements N).
int kElements = 10000;
int kConnectors = 10000;
bool gShadows = true;  // --no-shadows: the light casts none, as with "Default Light Cast Shadows" off
// --camera: the program's cameras (position, target), its projection extents and window size, and
// the orbit that turns each.
struct CameraPlace {
  vector3df position, target;
  int frames = 0;  // 0: --orbit-frames
};
std::vector<CameraPlace> gCameras;
float gViewA = 0.5f, gViewB = 0.3f;
irr::core::dimension2du gWindow(1024, 768);
int gAntiAlias = 0;
int gOrbitFrames = 20;
float gOrbitStep = 1.6f;
const char* const kGroupFiles[] = {"ldevices.t2m", "servers.t2m", "network.t2m", "racks.t2m", "odevices.t2m"};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double rssMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024.0;
  return -1;
}

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

irr::IrrlichtDevice* makeDevice(bool opengl) {
  irr::SIrrlichtCreationParameters params;
  params.DriverType = opengl ? irr::video::EDT_OPENGL : irr::video::EDT_NULL;
  params.WindowSize = gWindow;
  params.AntiAlias = static_cast<irr::u8>(opengl ? gAntiAlias : 0);
  params.LoggingLevel = irr::ELL_ERROR;
  params.Stencilbuffer = true;
  return irr::createDeviceEx(params);
}

struct Scene {
  GraphicsContext ctx;
  std::unique_ptr<MeshGroupLibrary> library;
  bool start(irr::IrrlichtDevice* device, bool programScene = false) {
    ctx.device = device;
    ctx.driver = device->getVideoDriver();
    ctx.sceneManager = device->getSceneManager();
    if (programScene) {
      // The program's cameras, default light and sky dome, its projection, the first camera.
      resetScene(ctx);
      setPerspective(ctx, gViewA, gViewB);
      placeCamera(ctx, gCameras[0].position, gCameras[0].target);
      if (ctx.defaultLight) ctx.defaultLight->enableCastShadow(gShadows);
    } else {
      ctx.camera = ctx.sceneManager->addCameraSceneNode(nullptr, vector3df(0, 60, -120), vector3df(0, 0, 0), 10);
      irr::scene::ILightSceneNode* light =
          ctx.sceneManager->addLightSceneNode(nullptr, vector3df(0, 50, 0), irr::video::SColorf(1, 1, 1), 1000, 95);
      light->enableCastShadow(gShadows);
    }
    library = std::make_unique<MeshGroupLibrary>(&ctx);
    ctx.meshLibrary = library.get();
    std::string error;
    if (!library->loadGlobalGroups(bench::dataFolder(), error)) {
      std::printf("%s\n", error.c_str());
      return false;
    }
    return true;
  }
};

// The diagram file, written in a child process: elements on a 100 x 100 grid cycling through
// the meshes of the five groups, named, every connector between grid neighbours at their first
// two hooks (the origin for meshes without), with two bend points.
int writeDiagramFile(const std::string& path) {
  irr::IrrlichtDevice* device = makeDevice(false);
  if (!device) return 1;
  int status = 1;
  {
    Scene scene;
    Diagram d;
    if (scene.start(device)) {
      std::vector<int32_t> refs;
      std::vector<int32_t> hooks;
      for (const char* file : kGroupFiles) {
        const int g = scene.library->addGroupFromFile(bench::dataFolder() + "/meshes/" + file);
        for (int m = 0; g >= 0 && m < scene.library->meshCount(g); ++m) {
          refs.push_back(meshRefOf(g, m));
          hooks.push_back(scene.library->hookCount(g, m));
        }
      }
      int placed = 0, linked = 0;
      for (int i = 0; i < kElements && !refs.empty(); ++i) {
        const size_t k = size_t(i * 7) % refs.size();
        const int slot = addElement(d, vector3df(float(i % 100) * 3.0f - 150, 0, float(i / 100) * 3.0f - 150),
                                    vector3df(0, float(i % 4) * 90.0f, 0), vector3df(-1, -1, -1),
                                    Rgb{120, 140, 200}, refs[k], scene.library.get());
        if (slot < 0) continue;
        setElementName(d, slot, ("element-" + std::to_string(i)).c_str());
        ++placed;
      }
      for (int i = 0; i < kElements && linked < kConnectors; ++i) {
        for (int other : {i + 1, i + 100}) {
          if (other >= kElements || linked >= kConnectors || (other == i + 1 && other % 100 == 0)) continue;
          const Element* a = usedElement(d, i);
          const Element* b = usedElement(d, other);
          if (!a || !b) continue;
          const int c = addConnector(d, i, a->hookCount > 0 ? 0 : -1, other, b->hookCount > 1 ? 1 : -1, linked % 4,
                                     Rgb{0, 0, 0}, 0.05f, vector3df(), vector3df());
          if (c < 0) continue;
          insertPoint(d, c, 0, (a->position * 2 + b->position) / 3 + vector3df(0, 1, 0));
          insertPoint(d, c, 1, (a->position + b->position * 2) / 3 + vector3df(0, 1, 0));
          ++linked;
        }
      }
      const DiagramFileContext context{scene.library.get(), nullptr, nullptr};
      std::string error;
      if (placed == kElements && linked == kConnectors && saveDiagram(d, path, context, &error))
        status = 0;
      else
        std::printf("writing failed (%d elements, %d connectors) %s\n", placed, linked, error.c_str());
    }
  }
  device->drop();
  return status;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void drawFrame(GraphicsContext& ctx) {
  ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
  ctx.sceneManager->drawAll();
  ctx.driver->endScene();
}

// The view from camera `k`, turned as the program's orbit turns it: the camera stays, its heading
// goes down by the step each frame (the pitch is kept), one frame drawn per step.
void orbitFrames(GraphicsContext& ctx, size_t k) {
  placeCamera(ctx, gCameras[k].position, gCameras[k].target);
  ctx.device->run();
  drawFrame(ctx);  // what came into view is animated once, as after the program's own move
  std::vector<double> times;
  const int frames = gCameras[k].frames > 0 ? gCameras[k].frames : gOrbitFrames;
  const double cpu0 = cpuMs();
  for (int f = 0; f < frames; ++f) {
    const vector3df position = ctx.camera->getPosition();
    const vector3df v = ctx.camera->getTarget() - position;
    const float r = v.getLength();
    const float p = r > 0 ? std::acos(irr::core::clamp(v.Y / r, -1.0f, 1.0f)) : 0.0f;
    const float h = std::atan2(v.Z, v.X) - gOrbitStep * irr::core::DEGTORAD;
    ctx.camera->setTarget(position + vector3df(std::sin(p) * std::cos(h), std::cos(p), std::sin(p) * std::sin(h)));
    ctx.camera->updateAbsolutePosition();
    const auto t = Clock::now();
    drawFrame(ctx);
    times.push_back(msSince(t));
  }
  const double cpu = (cpuMs() - cpu0) / frames;
  char name[64];
  std::snprintf(name, sizeof name, "orbit frame, camera %zu (median)", k + 1);
  std::printf("%-40s %10.1f            (%d frames, slowest %.1f; camera at %.2f,%.2f,%.2f to %.2f,%.2f,%.2f)\n",
              name, median(times), frames, *std::max_element(times.begin(), times.end()),
              gCameras[k].position.X, gCameras[k].position.Y, gCameras[k].position.Z, gCameras[k].target.X,
              gCameras[k].target.Y, gCameras[k].target.Z);
  std::snprintf(name, sizeof name, "orbit frame, camera %zu (CPU)", k + 1);
  std::printf("%-40s %10.1f            (all threads, the renderer's among them, per frame)\n", name, cpu);
  std::printf("resident memory after orbiting camera %zu: %.1f MiB, peak %.1f MiB\n", k + 1, rssMiB(), peakRssMiB());
}

int openDiagramFile(const std::string& path, bool opengl) {
  irr::IrrlichtDevice* device = makeDevice(opengl);
  if (!device) {
    std::printf("no %s device\n", opengl ? "OpenGL" : "NULL");
    return 1;
  }
  int status = 1;
  const bool programScene = !gCameras.empty();
  {
    Scene scene;
    if (scene.start(device, programScene)) {
      MeshLibraryNodeSource source(*scene.library);
      auto nodes = std::make_unique<DiagramNodes>(scene.ctx, source);
      auto d = std::make_unique<Diagram>();
      CustomFloorImage floorImage;
      const DiagramFileContext context{scene.library.get(), &floorImage, &scene.ctx};
      const double rssBefore = rssMiB(), peakBefore = peakRssMiB();

      const auto t0 = Clock::now();
      const double c0 = cpuMs();
      const bool read = loadDiagram(*d, path, context);
      const double readMs = msSince(t0), readCpu = cpuMs() - c0;
      const double rssRead = rssMiB();
      const auto t1 = Clock::now();
      const double c1 = cpuMs();
      buildTerrain(scene.ctx, d->floor);
      nodes->buildAllNodes(*d);
      if (programScene) {
        applyLights(scene.ctx, *d);
        if (scene.ctx.defaultLight && !gShadows) scene.ctx.defaultLight->enableCastShadow(false);
      }
      const double buildMs = msSince(t1), buildCpu = cpuMs() - c1;
      const double openMs = msSince(t0), openCpu = cpuMs() - c0;
      const double rssAfter = rssMiB(), peakAfter = peakRssMiB();
      if (!read) {
        std::printf("read failed: %s\n", d->loadStatus.c_str());
      } else {
        int elements = 0, connectors = 0;
        for (int32_t s = 0; s < d->elementSlotCount(); ++s) elements += usedElement(*d, s) ? 1 : 0;
        for (int32_t s = 0; s < d->connectorSlotCount(); ++s) connectors += liveConnector(*d, s) ? 1 : 0;
        std::printf("driver: %s%s, antialiasing %d\n", opengl ? "OpenGL (stencil shadows)" : "NULL",
                    programScene ? ", the program's scene and cameras" : "", opengl ? gAntiAlias : 0);
        std::printf("diagram: %d elements, %d connectors, %d mesh groups, %.2f MiB file\n", elements, connectors,
                    scene.library->groupCount(), std::filesystem::file_size(path) / (1024.0 * 1024.0));
        std::printf("scene nodes at the top level: %u\n",
                    scene.ctx.sceneManager->getRootSceneNode()->getChildren().size());
        std::printf("%-40s %10s %10s\n", "(ms)", "wall", "CPU");
        std::printf("%-40s %10.1f %10.1f\n", "read into the records (loadDiagram)", readMs, readCpu);
        std::printf("%-40s %10.1f %10.1f\n", "build every scene node", buildMs, buildCpu);
        std::printf("%-40s %10.1f %10.1f   (target: under 3000)\n", "whole open", openMs, openCpu);
        std::printf("resident memory: %.1f MiB before, %.1f after the read, %.1f after the nodes\n", rssBefore,
                    rssRead, rssAfter);
        std::printf("peak resident memory: %.1f MiB before the open, %.1f after (getrusage)\n", peakBefore,
                    peakAfter);

        // The first frame animates every node once; with a stencil buffer it also makes the
        // shadow volumes of the element meshes.
        device->run();
        auto t = Clock::now();
        double c = cpuMs();
        scene.ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
        scene.ctx.sceneManager->drawAll();
        scene.ctx.driver->endScene();
        std::printf("%-40s %10.1f %10.1f\n", "first frame", msSince(t), cpuMs() - c);
        t = Clock::now();
        c = cpuMs();
        const int frames = 3;
        for (int i = 0; i < frames; ++i) {
          scene.ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
          scene.ctx.sceneManager->drawAll();
          scene.ctx.driver->endScene();
        }
        std::printf("%-40s %10.1f %10.1f\n", "a later frame (mean of 3)", msSince(t) / frames,
                    (cpuMs() - c) / frames);
        std::printf("resident memory after the frames: %.1f MiB, peak %.1f MiB\n", rssMiB(), peakRssMiB());
        for (size_t k = 0; k < gCameras.size(); ++k) orbitFrames(scene.ctx, k);
        // The shadow volumes the frames built, on the element nodes.
        size_t volumes = 0, points = 0, unbuilt = 0;
        std::vector<irr::scene::ISceneNode*> open{scene.ctx.sceneManager->getRootSceneNode()};
        while (!open.empty()) {
          irr::scene::ISceneNode* node = open.back();
          open.pop_back();
          for (irr::scene::ISceneNode* child : node->getChildren()) open.push_back(child);
          if (auto* shadow = dynamic_cast<ShadowVolumeNode*>(node)) {
            volumes += shadow->volumeCount();
            unbuilt += shadow->rebuilds() == 0 && shadow->skipped() > 0 ? 1 : 0;
            for (size_t v = 0; v < shadow->volumeCount(); ++v) points += shadow->volumes()[v].size();
          }
        }
        std::printf("shadow volumes: %zu, %zu triangles, %.1f MiB of points, %lld mesh geometries\n", volumes,
                    points / 3, points * sizeof(vector3df) / (1024.0 * 1024.0),
                    static_cast<long long>(shadowGeometriesMade()));
        std::printf("shadows never built, their elements' shadows outside the view: %zu\n", unbuilt);
        const int picks = 20;
        int hits = 0;
        t = Clock::now();
        for (int i = 0; i < picks; ++i)
          hits += pickFiltered(scene.ctx, *d, irr::core::position2di(200 + 30 * i, 400)).code > 100 ? 1 : 0;
        std::printf("one pick: %.2f ms (mean of %d, %d on objects)\n", msSince(t) / picks, picks, hits);
        t = Clock::now();
        nodes->removeAllNodes();
        std::printf("remove all nodes: %.1f ms\n", msSince(t));

        // The same file read plainly, and read into records alone (no engine textures for the
        // pictures): the fastest of five.
        double plainBest = 1e9, recordsBest = 1e9;
        for (int r = 0; r < 5; ++r) {
          std::vector<uint8_t> bytes;
          t = Clock::now();
          readWholeFile(path, bytes);
          plainBest = std::min(plainBest, msSince(t));
          MeshGroupLibrary recordsLibrary;
          const DiagramFileContext recordsContext{&recordsLibrary, nullptr, nullptr};
          Diagram records;
          t = Clock::now();
          loadDiagram(records, path, recordsContext);
          recordsBest = std::min(recordsBest, msSince(t));
        }
        std::printf("this file read plainly %.1f ms, into records alone %.1f ms (%.2f x)\n", plainBest,
                    recordsBest, recordsBest / plainBest);
        status = 0;
      }
    }
  }
  device->drop();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool opengl = false;
  std::string keep, writeOnly, given;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--opengl") == 0) opengl = true;
    if (std::strcmp(argv[i], "--elements") == 0 && i + 1 < argc) kElements = kConnectors = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--no-shadows") == 0) gShadows = false;
    if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) keep = argv[++i];
    if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) writeOnly = argv[++i];
    if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) given = argv[++i];
    if (std::strcmp(argv[i], "--camera") == 0 && i + 1 < argc) {
      CameraPlace c;
      if (std::sscanf(argv[++i], "%f,%f,%f,%f,%f,%f,%d", &c.position.X, &c.position.Y, &c.position.Z, &c.target.X,
                      &c.target.Y, &c.target.Z, &c.frames) >= 6)
        gCameras.push_back(c);
      else
        std::printf("--camera wants X,Y,Z,TX,TY,TZ, not %s\n", argv[i]);
    }
    if (std::strcmp(argv[i], "--view") == 0 && i + 1 < argc) std::sscanf(argv[++i], "%f,%f", &gViewA, &gViewB);
    if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
      unsigned w = 0, h = 0;
      if (std::sscanf(argv[++i], "%ux%u", &w, &h) == 2 && w >= 64 && h >= 64) gWindow = irr::core::dimension2du(w, h);
    }
    if (std::strcmp(argv[i], "--antialias") == 0 && i + 1 < argc) gAntiAlias = std::max(0, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--orbit-frames") == 0 && i + 1 < argc) gOrbitFrames = std::max(2, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--orbit-step") == 0 && i + 1 < argc) gOrbitStep = float(std::atof(argv[++i]));
  }
  if (!given.empty()) return openDiagramFile(given, opengl);
  if (kElements < 100) kElements = kConnectors = 100;
  const std::string folder = std::filesystem::temp_directory_path() / ("open-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = !writeOnly.empty() ? writeOnly : keep.empty() ? folder + "/open.t2d" : keep;
  const pid_t child = fork();
  if (child == 0) _exit(writeDiagramFile(path));
  int childStatus = 0;
  if (child < 0 || waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) ||
      WEXITSTATUS(childStatus) != 0) {
    std::printf("the diagram file could not be written\n");
    std::filesystem::remove_all(folder);
    return 1;
  }
  if (!writeOnly.empty()) {
    std::filesystem::remove_all(folder);
    return 0;
  }
  const int status = openDiagramFile(path, opengl);
  std::filesystem::remove_all(folder);
  return status;
}
