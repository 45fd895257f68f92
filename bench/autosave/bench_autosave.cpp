// Autosave figures for a 10,000-element diagram: the time a snapshot holds the frame (turning
// the diagram into bytes) against the time the worker then needs to compare and write the file
// beside it, and what a save done on the frame would cost. Prints figures only.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "autosave/autosave.h"
#include "files/diagram_file.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/mesh_catalog.h"

#include "bench_diagram_grid.h"

namespace {

using V = irr::core::vector3df;
using Clock = std::chrono::steady_clock;

using bench::msSince;

}  // namespace

int main() {
  constexpr int kElements = 10000;
  bench::UnitBoxCatalog meshes;
  topo::Diagram d;
  for (int i = 0; i < kElements; ++i) {
    const int32_t slot = topo::addElement(d, V(float(i % 100), 0, float(i / 100)), V(), V(1, 1, 1), topo::Rgb{}, 0, &meshes);
    if (slot < 0) return 1;
    topo::setElementName(d, slot, ("element-" + std::to_string(i)).c_str());
  }
  char folder[] = "/tmp/topo-bench-autosave-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string path = std::string(folder) + "/recovery.t2d";
  topo::DiagramFileContext context{};
  topo::Autosaver saver(path, 0);
  double worstBlock = 0, totalBlock = 0, totalWorker = 0;
  constexpr int kRounds = 5;
  for (int r = 0; r < kRounds; ++r) {
    topo::setElementName(d, r, ("edited-" + std::to_string(r)).c_str());
    const Clock::time_point start = Clock::now();
    saver.snapshotNow(d, context);
    const double held = saver.lastBlockMs();
    saver.wait();
    totalWorker += msSince(start) - held;
    totalBlock += held;
    if (held > worstBlock) worstBlock = held;
  }
  const Clock::time_point s = Clock::now();
  topo::saveDiagram(d, std::string(folder) + "/saved.t2d", context);
  const double onFrame = msSince(s);
  std::printf("autosave of %d elements: frame held %.2f ms on average (%.2f ms worst) to take the snapshot; "
              "the worker then compares and writes in %.2f ms off the frame (%s); a save on the frame takes %.2f ms\n",
              kElements, totalBlock / kRounds, worstBlock, totalWorker / kRounds, saver.lastResult().c_str(), onFrame);
  std::remove(path.c_str());
  std::remove((std::string(folder) + "/saved.t2d").c_str());
  std::remove((std::string(folder) + "/saved.t2d.bck").c_str());
  rmdir(folder);
  return 0;
}
