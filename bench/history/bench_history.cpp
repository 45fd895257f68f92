// Change-tracker figures: undo and redo of a full history of heavy changes, with the time to
// capture them and the resident memory they cost.
//  1. 100 changes, each the deletion of a 50-element bound chain with its 49 connectors
//     (one kind-1 group of kind-65 members, each holding its connectors as kind-129 changes).
//  2. Pastes of 1,000 elements (with 999 connectors and 500 bindings among them), each one
//     kind-1 group; as many as the 65,536-slot limit of element identifiers allows.
// Prints figures only; nothing here passes or fails.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "history/change_capture.h"
#include "history/change_tracker.h"
#include "model/diagram.h"
#include "model/diagram_bindings.h"
#include "model/diagram_clipboard.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/invariants.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"

namespace {

using topo::Rgb;
using V = irr::core::vector3df;
using Clock = std::chrono::steady_clock;

// Catalogue with a single unit-sized mesh behind reference 0; another reference gives null. The
// benches build their elements with reference 0, so no mesh files are loaded.
class BenchCatalog : public topo::MeshCatalog {
 public:
  BenchCatalog() {
    mesh_.boxMin = V(-0.5f, 0, -0.5f);
    mesh_.boxMax = V(0.5f, 1, 0.5f);
    // The order sets the hook numbers used below. Hook 1 of an element at x = 3 and hook 0 of its
    // neighbour at x = 2 both lie at x = 2.5, so neighbours one unit apart already touch where
    // they are bound.
    mesh_.hooks = {V(0.5f, 0.5f, 0), V(-0.5f, 0.5f, 0), V(0, 1, 0), V(0, 0.5f, 0.5f)};
  }
  // The pointer leads into this object, so it is valid only while the catalogue lives.
  const topo::MeshInfo* findMesh(int32_t meshRef) const override { return meshRef == 0 ? &mesh_ : nullptr; }

 private:
  topo::MeshInfo mesh_;
};

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

long rssKiB() {
  // Current resident size from /proc; the peak from getrusage.
  long pages = 0, resident = 0;
  // The second field of statm is the resident page count; the first is read just to get past it.
  // If the file can't be opened or parsed, the result is 0.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  // Turns 4 KiB pages into KiB: 25,600 pages give 102,400, which report prints as 100.0 MiB.
  return resident * 4;
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux this is in KiB and is a high-water mark, so it does not fall when memory is freed.
  return usage.ru_maxrss;
}

// count is the divisor of the "ms each" column: 250 ms over 100 changes prints 2.500. A stage
// passed with 1 shows its total in both columns.
void report(const char* stage, double ms, int count, const std::string& detail) {
  std::printf("%-40s %9.1f ms  %8.3f ms each   RSS %7.1f MiB  peak %7.1f MiB  %s\n", stage, ms, ms / count,
              rssKiB() / 1024.0, peakKiB() / 1024.0, detail.c_str());
}

bool sound(const topo::Diagram& d) {
  std::string why;
  const bool ok = topo::checkDiagramInvariants(d, &why);
  // The reason appears above the figure line that says "no", because report prints only after its
  // detail text is built.
  if (!ok) std::printf("  invariants broken: %s\n", why.c_str());
  return ok;
}

void chains() {
  BenchCatalog meshes;
  topo::Diagram d;
  topo::ChangeTracker tracker;
  const Rgb grey{128, 128, 128};
  constexpr int kChains = 100, kLength = 50;
  // Slots of each chain in build order, root first; the deletion loop walks them in the same
  // order.
  std::vector<std::vector<int32_t>> slots(kChains);
  auto t = Clock::now();
  for (int c = 0; c < kChains; ++c) {
    for (int i = 0; i < kLength; ++i) {
      const int32_t s = topo::addElement(d, V(float(i), 0, float(c * 3)), V(), V(1, 1, 1), grey, 0, &meshes);
      if (i > 0) {
        // Each new element hangs on the previous one, so the chain is one bound tree.
        topo::bindElements(d, s, 1, slots[c].back(), 0);
        const int32_t k = topo::addConnector(d, slots[c].back(), 2, s, 2, topo::ShapeLine, grey, 0.05f, V(), V());
        topo::insertPoint(d, k, 0, V(float(i), 2, float(c * 3)));
      }
      slots[c].push_back(s);
    }
  }
  report("build 100 chains of 50", msSince(t), 1, "5,000 elements, 4,900 connectors");
  // Taken after the build, so the later difference leaves out what the diagram itself needed at
  // first.
  const long before = rssKiB();

  t = Clock::now();
  for (int c = 0; c < kChains; ++c) {
    auto group = std::make_unique<topo::GroupPayload>();
    for (int32_t s : slots[c]) {
      // The capture has to come before the deletion, since it reads the element from the diagram
      // by its slot.
      topo::addToGroup(*group, topo::ChangeElementDeleted, topo::captureElementDeleted(d, s));
      topo::deleteElement(d, s);
    }
    // The tracker takes ownership of the group. One record per chain makes a single undo bring
    // back all 50 elements.
    tracker.recordChange(topo::ChangeGroup, std::move(group));
  }
  report("delete + record 100 chains", msSince(t), kChains,
         "history holds " + std::to_string(tracker.changeCount()) + " changes, ~" +
             std::to_string((rssKiB() - before) / 1024) + " MiB more resident");

  t = Clock::now();
  // Counts the calls that return true; the first false ends the loop.
  int undone = 0;
  while (tracker.undo(d, &meshes)) ++undone;
  report("undo 100 chain deletions", msSince(t), undone, std::string("sound: ") + (sound(d) ? "yes" : "no"));
  t = Clock::now();
  int redone = 0;
  while (tracker.redo(d, &meshes)) ++redone;
  report("redo 100 chain deletions", msSince(t), redone, std::string("sound: ") + (sound(d) ? "yes" : "no"));
}

void pastes() {
  BenchCatalog meshes;
  topo::Diagram d;
  topo::ChangeTracker tracker;
  const Rgb grey{128, 128, 128};
  constexpr int kSource = 1000;
  std::vector<uint32_t> ids;
  for (int i = 0; i < kSource; ++i) {
    // Rows of 40: element 85 stands at x = 5, z = 2, by integer division.
    const int32_t s = topo::addElement(d, V(float(i % 40), 0, float(i / 40)), V(), V(1, 1, 1), grey, 0, &meshes);
    // s - 1 is the previous element because a fresh diagram hands out its slots in sequence.
    if (i > 0) topo::addConnector(d, s - 1, 0, s, 1, topo::ShapeLine, grey, 0.05f, V(), V());
    // Odd elements hang on the even one before them, which gives 500 separate pairs rather than
    // one long chain.
    if (i % 2 == 1) topo::bindElements(d, s, 1, s - 1, 0);
    ids.push_back(topo::elementId(s));
  }
  topo::copy(d, ids);
  // With 65,536 slots and 1,000 taken by the source, 64,536 / 1,000 leaves room for 64 pastes, so
  // the cap of 100 does not apply.
  const int fits = (topo::MaxSlots - kSource) / kSource;
  const int records = fits < 100 ? fits : 100;
  const long before = rssKiB();

  auto t = Clock::now();
  for (int r = 0; r < records; ++r) {
    topo::PasteResult result;
    if (!topo::paste(d, float(r * 50), 0, 100, &meshes, nullptr, &result)) break;
    // Unlike a deletion, a paste is captured afterwards, since the capture needs the list of what
    // was created.
    tracker.recordChange(topo::ChangeGroup, topo::capturePaste(d, result, &meshes));
  }
  report("paste + record 1,000 elements", msSince(t), records,
         std::to_string(tracker.changeCount()) + " pastes (slot limit 65,536), ~" +
             std::to_string((rssKiB() - before) / 1024) + " MiB more resident");

  t = Clock::now();
  int undone = 0;
  while (tracker.undo(d, &meshes)) ++undone;
  report("undo the pastes", msSince(t), undone, std::string("sound: ") + (sound(d) ? "yes" : "no"));
  t = Clock::now();
  int redone = 0;
  while (tracker.redo(d, &meshes)) ++redone;
  report("redo the pastes", msSince(t), redone, std::string("sound: ") + (sound(d) ? "yes" : "no"));
}

}  // namespace

int main() {
  std::printf("Change tracker: undo and redo of heavy changes\n");
  chains();
  // The first bench's diagram and history are destroyed by now, but its peak still counts in the
  // peak column here.
  pastes();
  return 0;
}
