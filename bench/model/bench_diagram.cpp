// Diagram model figures: adding elements and connectors up to and past the slot limit, binding
// many chains and moving them, copy and paste of 1,000 elements, the invariant check, and the
// peak resident memory after each stage. Prints figures only; nothing here passes or fails.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// Stand-alone catalogue that knows one mesh, reference 0, and answers null for the rest, so the
// model can be measured without a mesh library or a graphics device.
class BenchCatalog : public topo::MeshCatalog {
 public:
  BenchCatalog() {
    mesh_.boxMin = V(-0.5f, 0, -0.5f);
    mesh_.boxMax = V(0.5f, 1, 0.5f);
    // Hooks are addressed by position in this list: the bindings below join hook 1, the left side,
    // to hook 0, the right side, of the element before.
    mesh_.hooks = {V(0.5f, 0.5f, 0), V(-0.5f, 0.5f, 0), V(0, 1, 0), V(0, 0.5f, 0.5f)};
  }
  const topo::MeshInfo* findMesh(int32_t meshRef) const override { return meshRef == 0 ? &mesh_ : nullptr; }

 private:
  topo::MeshInfo mesh_;
};

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The largest resident size the process has reached so far, in KiB on Linux. A later stage can
  // therefore show a peak left by an earlier one, even though that diagram is gone.
  return usage.ru_maxrss;
}

void report(const char* stage, double ms, const std::string& detail) {
  std::printf("%-34s %10.1f ms   peak RSS %8.1f MiB   %s\n", stage, ms, peakKiB() / 1024.0, detail.c_str());
}

}  // namespace

int main() {
  BenchCatalog meshes;
  const Rgb grey{128, 128, 128};

  // 1. Elements: 100,000 requests into one diagram; the 16-bit slot index stops it at 65,536.
  {
    topo::Diagram d;
    auto t = Clock::now();
    // A negative slot counts as refused. With the limit at 65,536, the 100,000 requests split into
    // 65,536 placed and 34,464 refused.
    int placed = 0, refused = 0;
    for (int i = 0; i < 100000; ++i) {
      const V p(float(i % 300), 0, float(i / 300));
      (topo::addElement(d, p, V(), V(1, 1, 1), grey, 0, &meshes) >= 0 ? placed : refused)++;
    }
    report("add 100,000 elements", msSince(t),
           std::to_string(placed) + " placed, " + std::to_string(refused) + " refused (slot limit)");

    t = Clock::now();
    int connected = 0, cRefused = 0;
    for (int i = 0; i < 100000; ++i) {
      // Spreads the links over the diagram: request 10 joins slots 10 and 71. Both ends stay below
      // placed, which must not be 0 here.
      const int a = i % placed, b = (i * 7 + 1) % placed;
      // A pair with equal ends counts as refused without a call. With 65,536 placed it does not
      // occur, as the ends differ by 6i + 1, which is odd and so no multiple of 65,536.
      const int32_t s = a == b ? -1 : topo::addConnector(d, a, 0, b, 1, topo::ShapeLine, grey, 0.05f, V(), V());
      (s >= 0 ? connected : cRefused)++;
    }
    report("add 100,000 connectors", msSince(t),
           std::to_string(connected) + " made, " + std::to_string(cRefused) + " refused");

    t = Clock::now();
    std::string why;
    // Checked before the deletions below, while the diagram is at its fullest.
    const bool sound = topo::checkDiagramInvariants(d, &why);
    report("invariant check, full diagram", msSince(t), sound ? "sound" : ("BROKEN: " + why));

    t = Clock::now();
    // The stride of 60 ends at slot 59,940, inside the filled range, and hits no slot twice.
    for (int i = 0; i < 1000; ++i) topo::deleteElement(d, i * 60);
    report("delete 1,000 linked elements", msSince(t), "");
  }

  // 2. 10,000 chains of 6 bound elements, then every root moved (the whole chain follows).
  {
    topo::Diagram d;
    const int chains = 10000, length = 6;
    // Slots run from 0 in order, so chain c owns slots 6c to 6c + 5: chain 2 has 12 to 17, with 12
    // as its root. The 60,000 elements fit under the slot limit, and their creation is not timed.
    for (int i = 0; i < chains * length; ++i) topo::addElement(d, V(float(i), 0, 0), V(), V(1, 1, 1), grey, 0, &meshes);
    auto t = Clock::now();
    // Counts successful bindings; 50,000 means that all five links of each chain were made.
    int bound = 0;
    for (int c = 0; c < chains; ++c)
      for (int k = 1; k < length; ++k) bound += topo::bindElements(d, c * length + k, 1, c * length + k - 1, 0) ? 1 : 0;
    report("bind 10,000 chains of 6", msSince(t), std::to_string(bound) + " bindings");
    t = Clock::now();
    for (int c = 0; c < chains; ++c) topo::moveElementTo(d, c * length, V(float(c), 2, 0));
    report("move 10,000 chain roots", msSince(t), "");
    t = Clock::now();
    // Starts from the third element of the chain, slot 14 for chain 2, whereas the move and the
    // scale start from the root.
    for (int c = 0; c < chains; ++c) topo::rotateElementBy(d, c * length + 2, 30);
    report("rotate 10,000 chains", msSince(t), "");
    t = Clock::now();
    for (int c = 0; c < chains; ++c) topo::scaleElementTo(d, c * length, V(2, 2, 2));
    report("absolute scale 10,000 chains", msSince(t), "");
    std::string why;
    // The 0 is a placeholder, as this line reports a verdict and not a time.
    report("chains sound", 0, topo::checkDiagramInvariants(d, &why) ? "yes" : why);
  }

  // 3. Copy and paste 1,000 elements joined by 999 connectors and 500 bindings.
  {
    topo::Diagram d;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 1000; ++i) {
      topo::addElement(d, V(float(i % 40), 0, float(i / 40)), V(), V(1, 1, 1), grey, 0, &meshes);
      // Uses i as the slot, which holds because this new diagram fills its slots from 0 upwards.
      ids.push_back(topo::elementId(i));
    }
    for (int i = 1; i < 1000; ++i) topo::addConnector(d, i - 1, 2, i, 2, topo::ShapeArrow, grey, 0.05f, V(), V());
    // Steps by two, binding 1 to 0, 3 to 2 and so on up to 999 to 998: 500 pairs.
    for (int i = 1; i < 1000; i += 2) topo::bindElements(d, i, 1, i - 1, 0);
    auto t = Clock::now();
    topo::copy(d, ids);
    // The clipboard is part of the diagram, so its sizes show what the copy took: 1,000 elements
    // and the 999 connectors between them.
    report("copy 1,000 elements", msSince(t),
           std::to_string(d.clipboardElements.size()) + " elements, " + std::to_string(d.clipboardConnectors.size()) +
               " connectors");
    t = Clock::now();
    // Receives what the paste created; its counts should match those of the source.
    topo::PasteResult result;
    topo::paste(d, 100, 0, 100, &meshes, nullptr, &result);
    report("paste 1,000 elements", msSince(t),
           std::to_string(result.elements.size()) + " elements, " + std::to_string(result.connectors.size()) +
               " connectors, " + std::to_string(result.bindings.size()) + " bindings");
    std::string why;
    report("after paste sound", 0, topo::checkDiagramInvariants(d, &why) ? "yes" : why);
  }
  // Sizes of the structs alone, without heap memory their members may own.
  std::printf("sizeof(Element) %zu bytes, sizeof(Connector) %zu bytes\n", sizeof(topo::Element), sizeof(topo::Connector));
  return 0;
}
