// Wall time of the command-line forms for scripts, run as a script runs them (the whole process,
// the private display's start included): --check, --export-webgl and --export-png of a small
// XML diagram and of a grid of 400 devices with 760 connectors, pictures from 1024x700 to
// 3840x2160. Three runs each, the median printed. Prints figures only; nothing passes or fails.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_diagram_grid.h"
#include "bench_paths.h"

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The median wall time of three runs in milliseconds, or -1 when a run failed.
double medianMs(const std::string& command) {
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    times.push_back(bench::msSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// 20 x 20 routers of the "L3 Devices" library, each joined to its right and lower neighbour.
void writeGrid(const std::string& path) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<diagram>\n <meshgroupset><mg predef=\"2\" /></meshgroupset>\n <elements>\n";
  const int side = 20;
  for (int i = 0; i < side * side; ++i)
    out << "  <e name=\"r" << i << "\"><position x=\"" << (i % side) * 2 - side << "\" y=\"0\" z=\""
        << (i / side) * 2 - side << "\" /><color r=\"" << (i * 37) % 256 << "\" g=\"120\" b=\"200\" /></e>\n";
  out << " </elements>\n <connectors>\n";
  for (int i = 0; i < side * side; ++i) {
    if (i % side + 1 < side) out << "  <c><obj1 id=\"" << i << "\" /><obj2 id=\"" << i + 1 << "\" /></c>\n";
    if (i + side < side * side) out << "  <c><obj1 id=\"" << i << "\" /><obj2 id=\"" << i + side << "\" /></c>\n";
  }
  out << " </connectors>\n</diagram>\n";
}

}  // namespace

int main() {
  const std::string program = bench::programFile(), data = bench::dataFolder();
  if (program.empty() || data.empty()) return 1;
  char folder[] = "/tmp/topo_bench_cli_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string work = folder;
  const std::string grid = work + "/grid.xml";
  writeGrid(grid);
  const std::string small = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/import_full.xml";
  const std::string run = "cd " + quoted(work) + " && env -i PATH=/usr/bin:/bin HOME=" + quoted(work) + " " +
                          quoted(program) + " --data-dir " + quoted(data) + " ";
  const char* quiet = " >/dev/null 2>&1";
  struct Diagram { const char* name; std::string path; };
  for (const Diagram& d : {Diagram{"small (4 elements)", small}, Diagram{"grid (400 elements, 760 connectors)", grid}}) {
    std::printf("%s\n", d.name);
    std::printf("  --check:                   %8.0f ms\n", medianMs(run + "--check " + quoted(d.path) + quiet));
    std::printf("  --export-webgl:            %8.0f ms\n",
                medianMs(run + "--export-webgl page " + quoted(d.path) + quiet));
    for (const char* size : {"1024x700", "1920x1080", "3840x2160"})
      std::printf("  --export-png %-12s %8.0f ms\n", size,
                  medianMs(run + "--export-png picture.png " + quoted(d.path) + " --size " + size + quiet));
  }
  std::system(("rm -rf " + quoted(work)).c_str());
  return 0;
}
