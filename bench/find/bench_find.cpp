// Find figures: building the index of a 10,000-element diagram (each element named, with two
// data fields, every tenth a device with an interface address) and the time per keystroke while
// typing queries that hit many, few and no elements. Prints figures only.
#include <chrono>
#include <cstdio>
#include <string>

#include "find/find_index.h"
#include "model/data_definition.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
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
    if (slot < 0) { std::printf("could not add element %d\n", i); return 1; }
    char name[64];
    std::snprintf(name, sizeof name, "site%03d-sw%04d", i / 40, i);
    topo::setElementName(d, slot, name);
    topo::DataDefinitionList& data = *topo::elementDataValues(d, slot);
    topo::addTextField(data, "Location", "building " + std::to_string(i % 17) + " floor " + std::to_string(i % 5), false, "1");
    topo::addIPv4Field(data, "Console", "172.16." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    if (i % 10 == 0 && topo::setElementL3Kind(d, slot, topo::L3KindDevice)) {
      topo::L3Device& dev = *topo::elementL3Device(d, slot);
      const int k = topo::addInterface(dev, "eth0", 1);
      if (k >= 0) topo::addIPv4(*dev.interfaces[size_t(k)], topo::IPv4Bytes{10, uint8_t(i >> 8), uint8_t(i), 1}, 24);
    }
  }
  topo::FindIndex index;
  Clock::time_point t = Clock::now();
  index.build(d);
  std::printf("find: index of %d elements (%zu texts) built in %.2f ms (once, when Find opens)\n", kElements,
              index.textCount(), msSince(t));
  // Each query is typed one character at a time; every prefix is one keystroke's search.
  const char* queries[] = {"site", "site123-sw4921", "172.16.39.", "building 16 floor 4", "10.12.", "zzzz-nothing"};
  for (const char* q : queries) {
    const std::string full(q);
    double total = 0, worst = 0;
    size_t lastCount = 0;
    for (size_t n = 1; n <= full.size(); ++n) {
      const Clock::time_point s = Clock::now();
      lastCount = index.search(full.substr(0, n), 200).size();
      const double ms = msSince(s);
      total += ms;
      if (ms > worst) worst = ms;
    }
    std::printf("find: typing \"%s\": %.3f ms per keystroke on average, %.3f ms worst, %zu results at the end\n", q,
                total / double(full.size()), worst, lastCount);
  }
  return 0;
}
