// Live-graph figures: the software chart drawing that runs once per frame for each graph that
// received samples, and the delivery of samples into open graphs.
//  1. drawGraphChart of a 4-metric, 100-point traffic graph (Counter64, Difference/seconds, in
//     bits, with gaps) and of a 1-metric, 10-point value graph: time per chart.
//  2. A frame in which 50 such traffic graphs all received samples: delivery plus redraw.
//  3. The memory a graph keeps: its sample copies and its 256 x 256 chart.
// Prints figures only; nothing here passes or fails.
#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "monitoring/graph_chart.h"
#include "monitoring/graph_series.h"
#include "monitoring/graph_set.h"
#include "net/snmp_varbind.h"
#include "bench_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace topo;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::unique_ptr<LiveGraph> trafficGraph(uint32_t id, std::mt19937_64& random) {
  auto g = std::make_unique<LiveGraph>();
  g->nodeId = id;
  g->name = "core-router-01 xe-0/0/1";
  g->graphType = GraphDifferencePerSecond;
  g->bytesToBits = 1;
  g->pollIntervalMs = 10000;
  g->points = 100;
  g->valueType = kSnmpCounter64;
  const char* names[] = {"Input  (bps)", "Output (bps)", "Errors", "Drops"};
  for (int m = 0; m < 4; ++m) {
    LiveGraphMetric metric;
    metric.name = names[m];
    metric.samplerId = static_cast<int32_t>(id * 4 + m);
    metric.colour[m % 3] = 160;
    g->addMetric(metric);
  }
  for (size_t i = 0; i < g->values.size(); ++i) {
    g->values[i] = (i % 100) * 1250000000ULL + random() % 100000000ULL;
    g->valid[i] = random() % 17 != 0;
  }
  return g;
}

}  // namespace

int main() {
  irr::SIrrlichtCreationParameters params;
  params.DriverType = irr::video::EDT_NULL;
  params.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  GraphFont font;
  if (!device || !loadGraphFont(device->getVideoDriver(), bench::dataFolder(), font)) {
    std::printf("graph font not found under %s\n", bench::dataFolder().c_str());
    return 1;
  }
  std::mt19937_64 random(7);
  Picture32 picture;

  // 1. One chart at a time.
  auto big = trafficGraph(1, random);
  LiveGraph small;
  small.name = "temperature";
  small.valueType = kSnmpInteger;
  small.addMetric({"inlet", 1, {200, 0, 0}});
  for (int i = 0; i < 10; ++i) {
    small.values[static_cast<size_t>(i)] = static_cast<uint32_t>(20 + i);
    small.valid[static_cast<size_t>(i)] = 1;
  }
  for (LiveGraph* g : {big.get(), &small}) {
    drawGraphChart(*g, font, picture);  // warm
    const int runs = 400;
    const auto t = Clock::now();
    for (int i = 0; i < runs; ++i) drawGraphChart(*g, font, picture);
    const double ms = msSince(t) / runs;
    std::printf("chart of %zu metric(s) x %d points: %.3f ms each (%.0f charts/s)\n", g->metrics.size(), g->points,
                ms, 1000.0 / ms);
  }

  // 2. A frame where 50 traffic graphs got samples: delivery of 200 samplers, then 50 redraws.
  GraphSet set;
  std::vector<MetricSampler> samplers;
  for (uint32_t id = 0; id < 50; ++id) {
    set.graphs.push_back(trafficGraph(id, random));
    for (int m = 0; m < 4; ++m) {
      MetricSampler s;
      s.id = static_cast<int32_t>(id * 4 + m);
      s.points = 100;
      s.values.assign(100, 0);
      s.valid.assign(100, 1);
      for (auto& v : s.values) v = random();
      samplers.push_back(std::move(s));
    }
  }
  const int frames = 20;
  double deliverMs = 0, drawMs = 0;
  for (int f = 0; f < frames; ++f) {
    auto t = Clock::now();
    for (const MetricSampler& s : samplers) deliverSamples(set, s);
    deliverMs += msSince(t);
    t = Clock::now();
    for (auto& g : set.graphs) {
      if (!g->redraw) continue;
      g->redraw = false;
      drawGraphChart(*g, font, picture);
    }
    drawMs += msSince(t);
  }
  std::printf("frame with 50 graphs x 4 metrics receiving samples: delivery %.3f ms, redraw %.2f ms\n",
              deliverMs / frames, drawMs / frames);

  // 3. Memory kept per graph.
  const size_t samples = big->values.size() * sizeof(uint64_t) + big->valid.size();
  std::printf("memory per 4 x 100 graph: %zu bytes of samples + %d bytes of chart texture\n", samples,
              kChartSize * kChartSize * 4);
  device->drop();
  return 0;
}
