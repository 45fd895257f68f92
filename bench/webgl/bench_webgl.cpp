// Figures of the WebGL export of a large diagram and of its page in a browser:
//   bench_webgl [--elements N] [--diagram PATH] [--frames F] [--keep FOLDER]
// - the export of the diagram bench_open writes (10,000 elements and 10,000 connectors unless
//   --elements says otherwise, or the .t2d given with --diagram): wall time of each of three
//   exports and the size of what they write;
// - the page in Debian's Chromium, headless, WebGL through SwiftShader (software: a real GPU
//   does better): time from opening index.html to the first drawn frame, and frames per second
//   while the camera orbits (F frames, 60 unless --frames says otherwise).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_paths.h"
#include "files/diagram_file.h"
#include "headless_browser.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/graphics_context.h"
#include "webgl/webgl_export.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Walks the folder and its subfolders, adding up regular files. Scripts count in both sums: a 3
// MiB .js beside a 1 MiB picture gives a total of 4 MiB and 3 MiB of scripts.
uint64_t folderBytes(const std::string& folder, uint64_t* scripts) {
  uint64_t total = 0;
  *scripts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    total += entry.file_size();
    if (entry.path().extension() == ".js") *scripts += entry.file_size();
  }
  return total;
}

}  // namespace

// Runs in stages, each needing the one before: find or write a diagram, load it, export it three
// times, then open the result in a browser. A failure up to the export returns 1 at once; later
// page failures set the status and still reach the clean-up at the end.
int main(int argc, char** argv) {
  int elements = 10000, frames = 60;
  std::string diagramPath, keep;
  for (int i = 1; i < argc; ++i) {
    // An option takes effect only when a value follows it, and ++i steps over that value so it is
    // not read as an option itself. Unknown words are passed over.
    if (std::strcmp(argv[i], "--elements") == 0 && i + 1 < argc) elements = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--diagram") == 0 && i + 1 < argc) diagramPath = argv[++i];
    else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) keep = argv[++i];
  }
  const std::string data = bench::dataFolder();
  if (data.empty()) return 1;
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char scratch[] = "/tmp/topo_bench_webgl_XXXXXX";
  if (!mkdtemp(scratch)) return 1;
  if (diagramPath.empty()) {
    diagramPath = std::string(scratch) + "/bench.t2d";
    // bench_open is expected in the same folder as this program. Its output is discarded, so the
    // exit status and the presence of the file are the only signs of success.
    const std::string command = bench::ownFolder() + "/bench_open --elements " + std::to_string(elements) +
                                " --keep " + diagramPath + " > /dev/null 2>&1";
    std::printf("writing the diagram with bench_open (%d elements, %d connectors)...\n", elements, elements);
    // Pushes the line out before the long wait for the child program; otherwise it could sit in
    // the buffer when the output goes to a file or pipe.
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0 || !fs::exists(diagramPath)) {
      std::printf("bench_open failed\n");
      return 1;
    }
  }

  irr::SIrrlichtCreationParameters p;
  p.DriverType = irr::video::EDT_NULL;
  p.LoggingLevel = irr::ELL_NONE;
  topo::GraphicsContext context;
  context.device = irr::createDeviceEx(p);
  context.driver = context.device->getVideoDriver();
  context.sceneManager = context.device->getSceneManager();
  int status = 0;
  {
    // The library keeps to this block so that it is gone before the device is dropped below.
    topo::MeshGroupLibrary library(&context);
    context.meshLibrary = &library;
    std::string error;
    if (!library.loadGlobalGroups(data, error)) {
      std::printf("%s\n", error.c_str());
      return 1;
    }
    topo::Diagram diagram;
    topo::CustomFloorImage floor;
    topo::DiagramFileContext files;
    // Loading fills both the library and the floor picture. The export source later points at each
    // of them, so they have to outlive the export loop.
    files.meshes = &library;
    files.floorImage = &floor;
    if (!topo::loadDiagram(diagram, diagramPath, files)) {
      std::printf("cannot open %s\n", diagramPath.c_str());
      return 1;
    }
    int used = 0, live = 0;
    // Slots may be empty, so the slot counts alone would overstate the diagram; each slot is
    // tested.
    for (int32_t s = 0; s < diagram.elementSlotCount(); ++s) used += topo::usedElement(diagram, s) ? 1 : 0;
    for (int32_t s = 0; s < diagram.connectorSlotCount(); ++s) live += topo::liveConnector(diagram, s) ? 1 : 0;
    std::printf("diagram: %d elements, %d connectors, %d mesh groups\n", used, live, library.groupCount());

    topo::WebGLExportSource source;
    source.diagram = &diagram;
    source.library = &library;
    source.driver = context.driver;
    source.scene = context.sceneManager;
    source.installPath = data;
    // Null tells the export that the diagram brought no floor picture of its own.
    source.customFloor = floor.present() ? &floor.image : nullptr;
    // The three runs share one folder, so the second and third find the files of the run before,
    // and the size measured afterwards is that of one folder, not of three.
    const std::string folder = keep.empty() ? std::string(scratch) + "/diagram.webgl" : keep;
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
      const Clock::time_point t = Clock::now();
      std::string reason;
      if (!topo::exportWebGL(folder, source, &reason)) {
        std::printf("export failed: %s\n", reason.c_str());
        return 1;
      }
      // The runs are kept apart and not averaged, so a slower first run shows in the printed line.
      times.push_back(msSince(t));
    }
    uint64_t scripts = 0;
    const uint64_t bytes = folderBytes(folder, &scripts);
    std::printf("export: %.0f / %.0f / %.0f ms (three runs), %.2f MiB written, %.2f MiB of it scripts\n", times[0],
                times[1], times[2], bytes / 1048576.0, scripts / 1048576.0);
    std::fflush(stdout);

    // A missing browser is no failure: the export figures stand and the status stays 0. A browser
    // that is installed but does not start sets it to 1.
    if (!HeadlessBrowser::available()) {
      std::printf("browser: chromium is not installed, no page figures\n");
    } else {
      HeadlessBrowser b(1024, 768);
      if (!b.ok()) {
        std::printf("browser: %s\n", b.startError().c_str());
        status = 1;
      } else {
        // The clock starts before the navigation, so the figure includes loading the page and its
        // scripts as well as drawing.
        const Clock::time_point t = Clock::now();
        b.call("Page.navigate", "{\"url\":" + json::quote("file://" + folder + "/index.html") + "}", 120000);
        // A negative value means that no frame has been seen yet.
        double firstFrame = -1;
        while (msSince(t) < 300000) {
          // The typeof test covers the time before the page's scripts have defined M, when naming
          // it directly would raise an error. Polling every 20 ms means the figure can run late by
          // about one pause plus the query itself.
          if (b.eval("String(typeof M!='undefined'&&M.framesDrawn>0)") == "true") {
            firstFrame = msSince(t);
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (firstFrame < 0) {
          std::printf("page: no frame within 300 s\n");
          status = 1;
        } else {
          std::printf("page: first frame %.0f ms after opening index.html (1024 x 768, SwiftShader)\n", firstFrame);
          // Orbit: each animation frame turns the camera by 2 degrees and waits for the drawing
          // to finish (gl.finish), so the figure counts the whole software rendering.
          const std::string fps = b.eval(
              "new Promise(function(done){var n=0,f0=M.framesDrawn,start=performance.now();"
              "function step(){if(M.framesDrawn>f0+n){gl.finish();n++;}"
              "if(n>=" + std::to_string(frames) + "){done(String(n*1000/(performance.now()-start)));return;}"
              "cry+=2;requestRedrawScene();window.requestAnimationFrame(step);}"
              "window.requestAnimationFrame(step);})",
              600000);
          // The page script counts a frame only once M.framesDrawn has moved past the frames
          // already counted, so a callback without a new drawing adds nothing. 60 frames in 4000
          // ms give 60 * 1000 / 4000 = 15 frames per second. An empty answer prints as "?".
          std::printf("page: orbit %s frames per second over %d frames\n", fps.empty() ? "?" : fps.c_str(), frames);
        }
        // Errors raised in the page are listed for the reader but leave the exit status as it is.
        for (const std::string& e : b.errors()) std::printf("page error: %s\n", e.c_str());
      }
    }
    // Cleared while the library still exists, so the context does not hold a dangling pointer once
    // the block ends.
    context.meshLibrary = nullptr;
  }
  context.device->drop();
  // Without --keep the export lies inside the scratch folder, so one removal takes both it and the
  // diagram bench_open wrote.
  if (keep.empty()) fs::remove_all(scratch);
  return status;
}
