// Routing-area figures on a network of 1,000 routers and 1,500 links (500 switched networks of
// three routers each, routers on a 40 x 25 grid three units apart):
//  1. per protocol and style: computing the areas and drawing them into the scene (NULL
//     driver, the program's label font), median of 5 runs;
//  2. a frame's CPU time (scene manager drawAll on the NULL driver) with all four protocols
//     shown, beside the same frame with none.
// Prints figures only; nothing here passes or fails.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench_paths.h"
#include "model/graphics_context.h"
#include "routing/area_drawing.h"
#include "routing/area_grouping.h"
#include "scene/camera.h"
#include "tests/routing/routing_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace topo;
using namespace topo::routingtest;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr int kColumns = 40, kRows = 25, kRouters = kColumns * kRows, kNetworks = 500;

// Areas of 100 routers (a 10 x 10 block each), the backbone every fourth row; IS-IS level 1 in
// each block's area address, level 2 on the backbone rows; an AS per block, each router
// peering its right neighbour and every tenth a reflector.
void buildNetwork(Diagram& d) {
  DiagramBuilder b(d);
  std::vector<int32_t> routers;
  for (int i = 0; i < kRouters; ++i) {
    const int x = i % kColumns, z = i / kColumns;
    const int32_t r = b.router(3.0f * x, 3.0f * z, "r", true, true, true, true);
    L3Device& dev = b.device(r);
    const int block = (x / 10) + 4 * (z / 10);
    dev.mgmtIPv4 = {10, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF), 1};
    dev.routing.bgp.asNumber = 65000 + block;
    dev.routing.ospf.routerId = dev.mgmtIPv4;
    dev.routing.ospf.asbr = i % 97 == 0;
    IsisArea area{0x49, 0x00, static_cast<uint8_t>(block + 1)};
    dev.routing.isis.area = area;
    routers.push_back(r);
  }
  // Network n joins routers 2n, 2n + 1 and 2n + 2 (the last one wraps to router 0): three
  // links each, 1,500 in all.
  int made = 0;
  for (int n = 0; n < kNetworks; ++n) {
    const int members[3] = {2 * n, 2 * n + 1, (2 * n + 2) % kRouters};
    const int x = (2 * n) % kColumns, z = (2 * n) / kColumns;
    const int32_t net = b.network(3.0f * x + 1.5f, 3.0f * z + 1.5f, "n");
    const uint8_t areaByte = static_cast<uint8_t>((z % 4 == 0) ? 0 : 1 + (x / 10) + 4 * (z / 10));
    for (int m : members) {
      L3Interface* iface = b.ospf(routers[static_cast<size_t>(m)], net, {0, 0, 0, areaByte}, 10 + m % 7);
      if (!iface) continue;
      iface->ospfv3 = iface->ospf;
      setIsisLevels(iface->isis, areaByte != 0, areaByte == 0);
      addIPv4(*iface, {10, 100, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)}, 24);
    }
    ++made;
  }
  for (int i = 0; i < kRouters; ++i) {
    L3Device& dev = b.device(routers[static_cast<size_t>(i)]);
    if (i % kColumns + 1 < kColumns) {
      const int j = i + 1;
      addPeer(dev, {10, static_cast<uint8_t>(j >> 8), static_cast<uint8_t>(j & 0xFF), 1}, i % 10 == 0);
    }
    if (i % 50 == 0 && i + 3 * kColumns < kRouters) {
      dev.routing.ospf.hasVirtualLink = 1;
      const int j = i + 3 * kColumns;
      dev.routing.ospf.virtualLinkDestination = {10, static_cast<uint8_t>(j >> 8), static_cast<uint8_t>(j & 0xFF), 1};
    }
  }
  std::printf("network: %d routers, %d networks, %d links\n", kRouters, made, 3 * made);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double cpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double frameCpuMs(GraphicsContext& g, int frames) {
  const double start = cpuMs();
  for (int i = 0; i < frames; ++i) {
    g.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
    g.sceneManager->drawAll();
    g.driver->endScene();
  }
  return (cpuMs() - start) / frames;
}

}  // namespace

int main() {
  irr::SIrrlichtCreationParameters p;
  p.DriverType = irr::video::EDT_NULL;
  p.WindowSize = irr::core::dimension2du(1280, 800);
  p.LoggingLevel = irr::ELL_NONE;
  GraphicsContext g;
  g.device = irr::createDeviceEx(p);
  g.driver = g.device->getVideoDriver();
  g.sceneManager = g.device->getSceneManager();
  resetScene(g);
  const std::string font = bench::dataFolder() + "/fonts/fontlucida.png";
  g.fonts[FONT_LUCIDA] = g.device->getGUIEnvironment()->getFont(font.c_str());
  std::printf("label font %s: %s\n", font.c_str(), g.fonts[FONT_LUCIDA] ? "loaded" : "missing (labels draw nothing)");
  // Look at the whole grid from above and aside.
  if (g.camera) {
    g.camera->setPosition(irr::core::vector3df(60, 90, -40));
    g.camera->setTarget(irr::core::vector3df(60, 0, 36));
    g.camera->setFarValue(1000.0f);
  }

  Diagram d;
  const Clock::time_point built = Clock::now();
  buildNetwork(d);
  std::printf("built in %.1f ms\n\n", msSince(built));

  const char* protocols[4] = {"OSPF", "OSPFv3", "IS-IS", "BGP"};
  const char* styles[3] = {"square", "surrounding", "ellipse"};
  std::printf("%-8s %-12s %8s %8s %10s %10s %8s\n", "protocol", "style", "areas", "nodes", "compute", "draw", "total");
  for (int protocol = 0; protocol < 4; ++protocol)
    for (int style = 0; style < 3; ++style) {
      std::vector<double> compute, draw;
      size_t areas = 0;
      int nodes = 0;
      for (int run = 0; run < 5; ++run) {
        RoutingAreaSet set;
        Clock::time_point t = Clock::now();
        computeRoutingAreas(d, protocol, set);
        compute.push_back(msSince(t));
        t = Clock::now();
        const bool ok = drawRoutingAreas(g, set, style);
        draw.push_back(msSince(t));
        if (!ok) std::printf("(drawing failed)\n");
        areas = set.areas.size() + set.groups.size();
        nodes = countRoutingNodes(g, protocol);
        clearRoutingAreas(g, protocol);
      }
      std::printf("%-8s %-12s %8zu %8d %7.2f ms %7.2f ms %5.2f ms\n", protocols[protocol], styles[style], areas, nodes,
                  median(compute), median(draw), median(compute) + median(draw));
    }

  const double bare = frameCpuMs(g, 50);
  int nodes = 0;
  for (int protocol = 0; protocol < 4; ++protocol) {
    RoutingAreaSet set;
    computeRoutingAreas(d, protocol, set);
    drawRoutingAreas(g, set, 2);
    nodes += countRoutingNodes(g, protocol);
  }
  const double shown = frameCpuMs(g, 50);
  std::printf("\nframe CPU (NULL driver, drawAll, mean of 50): %.3f ms without areas, %.3f ms with all four "
              "protocols in the ellipse style (%d nodes)\n", bare, shown, nodes);
  g.device->drop();
  return 0;
}
