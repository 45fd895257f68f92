// Links coloured by their load: the CPU time a frame of the user-interface thread takes with
// 1,000 coloured links against the same diagram with none. A frame here is the scene drawn, the
// monitoring update, the link-load update and the legend. Three figures: links with nothing new
// (most frames), and a frame in which all 1,000 readings changed (once per sampling interval,
// 10 s), with and without thickening. The readings are put into the pollers' samplers as a poll
// would leave them, so no network takes part.
//   monitoring_bench_link_loads            NULL driver
//   monitoring_bench_link_loads --opengl   an OpenGL window (run it under Xvfb)
#include <irrlicht.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "bench/bench_paths.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/graphics_context.h"
#include "model/l3.h"
#include "model/nodes_diagram.h"
#include "model/nodes_library.h"
#include "monitoring/link_load_legend.h"
#include "monitoring/link_loads.h"
#include "monitoring/monitoring_state.h"

using namespace topo;
using irr::core::vector3df;

namespace {

constexpr int kDevices = 20, kLinksPerDevice = 50;

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A UDP port on 127.0.0.1 where nothing listens: the pollers' own first samples fail at once.
uint16_t deadPort() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t l = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
  close(s);
  return ntohs(a.sin_port);
}

// Every sampler gets a reading (percent from `base`, spread over the links) as new data, and is
// held off its own next sample.
void report(MonitoringState& state, double base) {
  int i = 0;
  for (auto& p : state.pollers) {
    std::unique_lock<std::mutex> lock = p->lockForChange();
    for (LinkLoadSampler& s : p->linkLoads()) {
      s.lastRunMs = ~0ull >> 1;
      s.intervalMs = 1 << 30;
      s.reading = LinkLoadReading();
      s.reading.percent = std::fmod(base + (i++ % 97), 100.0);
      s.reading.speedBps = 1000000000;
      s.newData = true;
    }
  }
}

struct Frame {
  GraphicsContext& ctx;
  MonitoringState& state;
  Diagram& d;
  double run() {
    const double c = threadCpuMs();
    ctx.driver->beginScene(true, true, irr::video::SColor(255, 200, 200, 200));
    ctx.sceneManager->drawAll();
    drawLinkLoadLegend(ctx, state);
    ctx.driver->endScene();
    updateMonitoringFrame(state);
    updateLinkLoads(state, d);
    return threadCpuMs() - c;
  }
  // The mean CPU time of n frames.
  double mean(int n) {
    double total = 0;
    for (int i = 0; i < n; ++i) total += run();
    return total / n;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bool opengl = argc > 1 && std::strcmp(argv[1], "--opengl") == 0;
  irr::SIrrlichtCreationParameters params;
  params.DriverType = opengl ? irr::video::EDT_OPENGL : irr::video::EDT_NULL;
  params.WindowSize = irr::core::dimension2du(1024, 768);
  params.LoggingLevel = irr::ELL_ERROR;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  if (!device) {
    std::printf("no %s device\n", opengl ? "OpenGL" : "NULL");
    return 1;
  }
  int status = 0;
  {
    GraphicsContext ctx;
    ctx.device = device;
    ctx.driver = device->getVideoDriver();
    ctx.sceneManager = device->getSceneManager();
    ctx.camera = ctx.sceneManager->addCameraSceneNode(nullptr, vector3df(0, 40, -70), vector3df(0, 0, 0), 10);
    ctx.sceneManager->addLightSceneNode(nullptr, vector3df(0, 50, 0), irr::video::SColorf(1, 1, 1), 1000, 95);
    MeshGroupLibrary library(&ctx);
    ctx.meshLibrary = &library;
    std::string error;
    const int group = library.loadGlobalGroups(bench::dataFolder(), error)
                          ? library.addGroupFromFile(bench::dataFolder() + "/meshes/ldevices.t2m")
                          : -1;
    if (group < 0) {
      std::printf("no meshes: %s\n", error.c_str());
      status = 1;
    } else {
      MeshLibraryNodeSource source(library);
      DiagramNodes nodes(ctx, source);
      Diagram d;
      const uint16_t port = deadPort();
      // 20 routers in a row, each with 50 networks on a fan in front of it.
      for (int r = 0; r < kDevices; ++r) {
        const vector3df at(float(r) * 4.0f - 40.0f, 0, 0);
        const int dev = addElement(d, at, vector3df(), vector3df(-1, -1, -1), Rgb{90, 90, 160}, meshRefOf(group, 0),
                                   &library, &nodes);
        setElementL3Kind(d, dev, L3KindDevice);
        L3Device& device3 = *usedElement(d, dev)->l3Device;
        device3.mgmtIPv4 = {127, 0, 0, 1};
        device3.community = "bench" + std::to_string(r);  // one poller per router
        device3.snmpPort = port;
        for (int k = 0; k < kLinksPerDevice; ++k) {
          const vector3df net = at + vector3df(float(k % 5) * 0.8f - 1.6f, 0, 3.0f + float(k / 5) * 1.5f);
          const int n = addElement(d, net, vector3df(), vector3df(-1, -1, -1), Rgb{90, 160, 90}, meshRefOf(group, 0),
                                   &library, &nodes);
          setElementL3Kind(d, n, L3KindNetwork);
          const int c = addConnector(d, dev, -1, n, -1, ShapeLine, Rgb{40, 40, 40}, 0.05f, vector3df(), vector3df(),
                                     &nodes);
          Connector* con = liveConnector(d, c);
          L3Interface* iface = createConnectorInterface(con->l3Interface, con, &device3,
                                                        usedElement(d, n)->l3Network.get());
          if (iface) iface->name = "eth" + std::to_string(k);
        }
      }
      MonitoringState state(ctx.sceneManager, &nodes);
      Frame frame{ctx, state, d};
      frame.mean(5);  // warm
      const int n = opengl ? 30 : 200;
      const double none = frame.mean(n);
      const MonitorMessage started = startAllLinkLoads(state, d);
      usleep(300000);  // the pollers' first (failing) samples
      report(state, 0);
      frame.run();
      const double steady = frame.mean(n);
      // A frame in which every reading changed: the least of a few, and their mean.
      double changedTotal = 0, changedLeast = 1e9;
      const int changes = opengl ? 5 : 20;
      for (int i = 0; i < changes; ++i) {
        report(state, 3.0 * (i + 1));
        const double ms = frame.run();
        changedTotal += ms;
        changedLeast = std::min(changedLeast, ms);
      }
      toggleLinkLoadThickness(state, d);
      double thickTotal = 0;
      for (int i = 0; i < changes; ++i) {
        report(state, 5.0 * (i + 1));
        thickTotal += frame.run();
      }
      std::printf("driver: %s\n", opengl ? "OpenGL" : "NULL");
      std::printf("diagram: %d routers, %d coloured links (%s), %zu pollers\n", kDevices,
                  int(state.linkLoads.links.size()), started.empty() ? "started" : started.text.c_str(),
                  state.pollers.size());
      std::printf("frame CPU without link loads: %.3f ms (mean of %d)\n", none, n);
      std::printf("frame CPU with 1,000 coloured links, nothing new: %.3f ms, %+.3f ms added\n", steady,
                  steady - none);
      std::printf("frame CPU when all 1,000 readings changed: %.3f ms mean, %.3f ms least (of %d), %+.3f ms added\n",
                  changedTotal / changes, changedLeast, changes, changedTotal / changes - none);
      std::printf("the same with thickened links: %.3f ms mean, %+.3f ms added\n", thickTotal / changes,
                  thickTotal / changes - none);
      stopAllPolling(state);
    }
  }
  device->drop();
  return status;
}
