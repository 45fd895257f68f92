// A traffic graph against real moving counters: in a network namespace of the test's own, a veth
// pair with a snmpd inside. UDP sent out of one end (to a neighbour entry that names the other
// end) makes the first end's ifHCOutOctets and the second end's ifInOctets rise; a graph of both,
// in bits per second, shows each burst, larger bursts higher. The chart is written to
// build/tests/monitoring/chart_veth_traffic.png.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cstring>

#include "monitoring/graph_chart.h"
#include "monitoring/graph_series.h"
#include "monitoring/monitoring_state.h"
#include "platform/ticks.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo {
namespace {

using namespace montest;

bool sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The hardware address of a device of this namespace (sysfs still shows the parent's devices).
std::string macOf(const char* device) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, device, IFNAMSIZ - 1);
  const bool ok = ioctl(s, SIOCGIFHWADDR, &ifr) == 0;
  close(s);
  if (!ok) return "";
  char text[32];
  const auto* m = reinterpret_cast<const unsigned char*>(ifr.ifr_hwaddr.sa_data);
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  return text;
}

// `bytes` of UDP payload to 198.18.6.2 in datagrams of 1000 bytes.
void sendBurst(int bytes) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);
  to.sin_addr.s_addr = ipv4("198.18.6.2");
  char payload[1000] = {};
  for (int sent = 0; sent < bytes; sent += sizeof payload) {
    sendto(s, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (sent % 50000 == 0) usleep(1000);  // the veth queue keeps up
  }
  close(s);
}

void savePicture(const Picture32& p, const std::string& path) {
  irr::SIrrlichtCreationParameters params;
  params.DriverType = irr::video::EDT_NULL;
  params.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  if (!device) return;
  irr::video::IImage* image = device->getVideoDriver()->createImage(
      irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(p.width, p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) image->setPixel(x, y, irr::video::SColor(p.at(x, y)));
  device->getVideoDriver()->writeImageToFile(image, path.c_str());
  image->drop();
  device->drop();
}

TEST(GraphTraffic, BurstsThroughAVethPairRiseInTheGraphOfBothEnds) {
  int status = inPrivateNetwork(
      [] {
        if (!sh("ip link add topo-gr0 type veth peer name topo-gr1") ||
            !sh("ip addr add 198.18.6.1/24 dev topo-gr0") || !sh("ip link set topo-gr0 up") ||
            !sh("ip link set topo-gr1 up") ||
            !sh("ip neigh replace 198.18.6.2 lladdr " + macOf("topo-gr1") + " dev topo-gr0 nud permanent"))
          return 80;
        Snmpd agent;
        if (!agent.ready()) return 81;
        std::atomic<uint32_t> now{2000000};
        platform::setTickSource([&] { return now.load(); });
        MonitoringState state(nullptr, nullptr);
        GraphDefinition d;
        d.name = "veth traffic";
        d.graphType = GraphDifferencePerSecond;
        d.bytesToBits = 1;
        d.pollIntervalMs = 5000;
        d.points = 5;
        // As the connector's predefined graphs: input on the receiving end, output on the
        // sending end, once with the 32-bit counters and once with the 64-bit ones.
        int code = 0;
        for (uint8_t wide : {0, 1}) {
          GraphDefinition g = d;
          MetricDefinition in, out;
          in.metricType = wide ? 3 : 1;
          in.name = "Input  (bps)";
          in.target = "topo-gr1";
          out.metricType = wide ? 4 : 2;
          out.name = "Output (bps)";
          out.target = "topo-gr0";
          out.colour[2] = 0;
          out.colour[1] = 128;
          for (MetricDefinition* m : {&in, &out}) {
            m->host = "127.0.0.1";
            m->community = Snmpd::kCommunity;
          }
          g.metrics = {in, out};
          g.name = wide ? "veth traffic (64 bit)" : "veth traffic (32 bit)";
          if (!openGraph(state, state.graphs, g, 0x07000000u + wide, {}, agent.port())) {
            std::fprintf(stderr, "open: %s\n", state.lastError.c_str());
            code = 82;
            break;
          }
        }
        // A sample now (the baseline), then one after each burst of 100, 200 and 300 kB. The
        // agent refreshes its interface counters every few seconds, so real time passes too.
        const int bursts[] = {0, 100000, 200000, 300000};
        for (int b = 0; code == 0 && b < 4; ++b) {
          sendBurst(bursts[b]);
          std::this_thread::sleep_for(std::chrono::milliseconds(3500));
          now += 5000;
          auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
          bool taken = false;
          while (!taken && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            updateMonitoringFrame(state);
            taken = true;
            for (const auto& g : state.graphs.graphs) taken = taken && g->valid[static_cast<size_t>(g->points - 1 - b)];
          }
          if (!taken) code = 83;
        }
        for (const auto& g : state.graphs.graphs) {
          for (size_t m = 0; m < g->metrics.size() && !code; ++m) {
            SeriesRange range;
            const size_t base = m * static_cast<size_t>(g->points);
            const auto s = plotSeries({g->values.data() + base, g->valid.data() + base, g->points}, g->graphType,
                                      true, g->pollIntervalMs, g->valueType, range);
            // Differences 2, 3 and 4 carry the bursts: at least the payload in bits per 5 s,
            // and each larger than the one before.
            for (int k = 1; k <= 3 && !code; ++k) {
              const uint64_t bps = s[static_cast<size_t>(k)].value;
              std::fprintf(stderr, "%s %s step %d: %llu bps\n", g->name.c_str(), g->metrics[m].name.c_str(), k,
                           static_cast<unsigned long long>(bps));
              if (!s[static_cast<size_t>(k)].known || bps < static_cast<uint64_t>(bursts[k]) * 8 / 5) code = 84;
              if (k > 1 && bps <= s[static_cast<size_t>(k - 1)].value) code = 85;
            }
          }
        }
        // The 64-bit graph's chart, drawn as the program draws it.
        if (code == 0 && state.graphs.graphs.size() == 2) {
          GraphFont font;
          irr::SIrrlichtCreationParameters params;
          params.DriverType = irr::video::EDT_NULL;
          params.LoggingLevel = irr::ELL_NONE;
          if (irr::IrrlichtDevice* device = irr::createDeviceEx(params)) {
            loadGraphFont(device->getVideoDriver(), TOPO_DATA_DIR, font);
            device->drop();
          }
          Picture32 picture;
          drawGraphChart(*state.graphs.graphs[1], font, picture);
          savePicture(picture, std::string(TOPO_BINARY_DIR) + "/tests/monitoring/chart_veth_traffic.png");
        }
        stopAllPolling(state);
        platform::setTickSource({});
        return code;
      },
      90);
  if (status == 90) GTEST_SKIP() << "network namespaces cannot be made here";
  if (status == 80) GTEST_SKIP() << "veth pairs cannot be made here";
  EXPECT_EQ(status, 0) << "81: snmpd did not start; 82: a graph did not open; 83: a sample did not "
                          "arrive; 84: a burst is missing from the graph; 85: a larger burst is not higher";
}

}  // namespace
}  // namespace topo
