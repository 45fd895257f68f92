// Importing a generated XML diagram of 10,000 elements and 10,000 connectors (two bend points
// each, five shipped mesh groups) against opening the same diagram from its ".t2d" file: the time
// to the first frame of each, split into reading, building the scene nodes and drawing. Each way
// runs in a process of its own, so neither profits from the other's warm caches of the engine.
//   bench_xml_import            NULL driver
//   bench_xml_import --opengl   an OpenGL window (run it under Xvfb)
//   bench_xml_import --elements N   N elements and N connectors
// Nothing passes or fails; the figures are printed.
#include <sys/wait.h>
#include <unistd.h>

#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "files/diagram_file.h"
#include "files/xml_import.h"
#include "meshes/mesh_group.h"
#include "meshes/mesh_group_library.h"
#include "meshes/predefined_library.h"
#include "model/diagram.h"
#include "model/graphics_context.h"
#include "model/nodes_diagram.h"
#include "model/nodes_library.h"
#include "scene/terrain.h"

using namespace topo;
using irr::core::vector3df;
using Clock = std::chrono::steady_clock;

namespace {

int gElements = 10000;
bool gOpenGl = false;
// Predefined libraries: L3 Devices, Servers, Network, Racks, Office Devices.
const int kPredefs[] = {2, 6, 3, 5, 4};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

irr::IrrlichtDevice* makeDevice() {
  irr::SIrrlichtCreationParameters params;
  params.DriverType = gOpenGl ? irr::video::EDT_OPENGL : irr::video::EDT_NULL;
  params.WindowSize = irr::core::dimension2du(1024, 768);
  params.LoggingLevel = irr::ELL_ERROR;
  params.Stencilbuffer = true;
  return irr::createDeviceEx(params);
}

struct Scene {
  GraphicsContext ctx;
  std::unique_ptr<MeshGroupLibrary> library;
  bool start(irr::IrrlichtDevice* device) {
    ctx.device = device;
    ctx.driver = device->getVideoDriver();
    ctx.sceneManager = device->getSceneManager();
    ctx.camera = ctx.sceneManager->addCameraSceneNode(nullptr, vector3df(0, 60, -120), vector3df(0, 0, 0), 10);
    ctx.sceneManager->addLightSceneNode(nullptr, vector3df(0, 50, 0), irr::video::SColorf(1, 1, 1), 1000, 95);
    library = std::make_unique<MeshGroupLibrary>(&ctx);
    ctx.meshLibrary = library.get();
    std::string error;
    if (!library->loadGlobalGroups(bench::dataFolder(), error)) {
      std::printf("%s\n", error.c_str());
      return false;
    }
    return true;
  }
  double firstFrame() {
    ctx.device->run();
    const auto t = Clock::now();
    ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
    ctx.sceneManager->drawAll();
    ctx.driver->endScene();
    return msSince(t);
  }
};

// The document: elements on a 100-wide grid cycling through the groups' meshes, connectors
// between grid neighbours at their first two hooks (the origin for meshes without), each with
// two bend points.
std::string makeDocument() {
  irr::IrrlichtDevice* device = makeDevice();
  std::ostringstream xml;
  if (!device) return "";
  {
    Scene scene;
    if (!scene.start(device)) return "";
    struct Ref {
      int group, mesh, hooks;
    };
    std::vector<Ref> refs;
    for (size_t g = 0; g < std::size(kPredefs); ++g) {
      if (!loadPredefinedMeshGroup(*scene.library, bench::dataFolder(), kPredefs[g])) continue;
      const int index = scene.library->groupCount() - 1;
      for (int m = 0; m < scene.library->meshCount(index); ++m)
        refs.push_back({static_cast<int>(g), m, scene.library->hookCount(index, m)});
    }
    xml << "<?xml version=\"1.0\"?>\n<diagram>\n <meshgroupset>\n";
    for (int p : kPredefs) xml << "  <mg predef=\"" << p << "\" />\n";
    xml << " </meshgroupset>\n <elements>\n";
    std::vector<Ref> placed;
    for (int i = 0; i < gElements; ++i) {
      const Ref& r = refs[size_t(i * 7) % refs.size()];
      placed.push_back(r);
      xml << "  <e name=\"element-" << i << "\"><position x=\"" << (i % 100) * 1.5 - 75 << "\" y=\"0\" z=\""
          << (i / 100) * 1.5 - 75 << "\" /><rotation y=\"" << (i % 4) * 90 << "\" /><meshdata mg=\"" << r.group
          << "\" me=\"" << r.mesh << "\" /><color r=\"120\" g=\"140\" b=\"200\" /></e>\n";
    }
    xml << " </elements>\n <connectors>\n";
    int linked = 0;
    for (int i = 0; i < gElements && linked < gElements; ++i) {
      for (int other : {i + 1, i + 100}) {
        if (other >= gElements || linked >= gElements || (other == i + 1 && other % 100 == 0)) continue;
        xml << "  <c type=\"" << linked % 4 << "\" width=\"0\"><obj1 id=\"" << i << "\"";
        if (placed[size_t(i)].hooks > 0) xml << " hook=\"0\"";
        xml << " /><obj2 id=\"" << other << "\"";
        if (placed[size_t(other)].hooks > 1) xml << " hook=\"1\"";
        xml << " /><point x=\"" << (i % 100) * 3 - 149 << "\" y=\"1\" z=\"" << (i / 100) * 3 - 150
            << "\" /><point x=\"" << (i % 100) * 3 - 148 << "\" y=\"1\" z=\"" << (i / 100) * 3 - 149 << "\" /></c>\n";
        ++linked;
      }
    }
    xml << " </connectors>\n</diagram>\n";
  }
  device->drop();
  return xml.str();
}

// Child: imports the XML, prints its figures and, when asked, saves the diagram as ".t2d".
int importChild(const std::string& xmlPath, const std::string& t2dPath) {
  irr::IrrlichtDevice* device = makeDevice();
  if (!device) return 1;
  int status = 1;
  {
    Scene scene;
    if (scene.start(device)) {
      MeshLibraryNodeSource source(*scene.library);
      DiagramNodes nodes(scene.ctx, source);
      ImportedDiagram imported;
      std::string error;
      const auto t0 = Clock::now();
      const bool ok = importXmlDiagram(xmlPath, fileMeshGroupLoader(&scene.ctx, bench::dataFolder(), ""), imported,
                                       error);
      const double readMs = msSince(t0);
      if (!ok) {
        std::printf("import failed: %s\n", error.c_str());
      } else {
        for (auto& g : imported.groups) scene.library->appendGroup(std::move(g));
        const auto t1 = Clock::now();
        buildTerrain(scene.ctx, imported.diagram->floor);
        nodes.buildAllNodes(*imported.diagram);
        const double buildMs = msSince(t1);
        const double frameMs = scene.firstFrame();
        std::printf("%-44s %10.1f %10.1f %10.1f %10.1f\n", "XML import (importXmlDiagram)", readMs, buildMs, frameMs,
                    readMs + buildMs + frameMs);
        const DiagramFileContext context{scene.library.get(), nullptr, nullptr};
        status = t2dPath.empty() || saveDiagram(*imported.diagram, t2dPath, context) ? 0 : 1;
      }
    }
  }
  device->drop();
  return status;
}

// Child: opens the ".t2d" as the program's "Open Diagram..." does and prints its figures.
int openChild(const std::string& t2dPath) {
  irr::IrrlichtDevice* device = makeDevice();
  if (!device) return 1;
  int status = 1;
  {
    Scene scene;
    if (scene.start(device)) {
      MeshLibraryNodeSource source(*scene.library);
      DiagramNodes nodes(scene.ctx, source);
      Diagram d;
      CustomFloorImage floor;
      const DiagramFileContext context{scene.library.get(), &floor, &scene.ctx};
      const auto t0 = Clock::now();
      const bool ok = loadDiagram(d, t2dPath, context);
      const double readMs = msSince(t0);
      if (ok) {
        const auto t1 = Clock::now();
        buildTerrain(scene.ctx, d.floor);
        nodes.buildAllNodes(d);
        const double buildMs = msSince(t1);
        const double frameMs = scene.firstFrame();
        std::printf("%-44s %10.1f %10.1f %10.1f %10.1f\n", "the same diagram from .t2d (loadDiagram)", readMs,
                    buildMs, frameMs, readMs + buildMs + frameMs);
        status = 0;
      } else {
        std::printf("open failed: %s\n", d.loadStatus.c_str());
      }
    }
  }
  device->drop();
  return status;
}

template <typename F>
int inChild(F f) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) _exit(f());
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--opengl") == 0) gOpenGl = true;
    if (std::strcmp(argv[i], "--elements") == 0 && i + 1 < argc) gElements = std::atoi(argv[++i]);
  }
  if (gElements < 100) gElements = 100;
  const std::string folder = std::filesystem::temp_directory_path() / ("xml-import-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string xmlPath = folder + "/diagram.xml", t2dPath = folder + "/diagram.t2d";
  int status = inChild([&] {
    const std::string text = makeDocument();
    std::ofstream(xmlPath, std::ios::binary) << text;
    return text.empty() ? 1 : 0;
  });
  if (status == 0) {
    std::printf("driver: %s; %d elements, %d connectors; XML %.2f MiB\n", gOpenGl ? "OpenGL" : "NULL", gElements,
                gElements, std::filesystem::file_size(xmlPath) / (1024.0 * 1024.0));
    std::printf("%-44s %10s %10s %10s %10s\n", "(ms, wall)", "read", "nodes", "1st frame", "total");
    // The first import also writes the ".t2d"; the second is the one compared, like the open,
    // from a process that starts cold.
    status = inChild([&] { return importChild(xmlPath, t2dPath); });
    if (status == 0) status = inChild([&] { return importChild(xmlPath, ""); });
    if (status == 0) status = inChild([&] { return openChild(t2dPath); });
    if (status == 0)
      std::printf(".t2d file %.2f MiB\n", std::filesystem::file_size(t2dPath) / (1024.0 * 1024.0));
  }
  std::filesystem::remove_all(folder);
  return status;
}
