// Interface Status end to end: in a network namespace of the test's own, a veth pair and a snmpd
// inside; a poller checks the status of one end, and taking the other end down turns the marker
// red at the next period, bringing it up turns it green again.
#include <gtest/gtest.h>

#include <chrono>

#include "monitoring/monitoring_state.h"
#include "platform/ticks.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo {
namespace {

using namespace montest;
using Clock = std::chrono::steady_clock;

bool sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST(InterfaceStatus, TakingTheLinkDownTurnsTheMarkerRed) {
  int status = inPrivateNetwork(
      [] {
        if (!sh("ip link add topo-mon0 type veth peer name topo-mon1") ||
            !sh("ip addr add 198.18.5.1/24 dev topo-mon0") || !sh("ip link set topo-mon0 up") ||
            !sh("ip link set topo-mon1 up"))
          return 80;
        Snmpd agent;
        if (!agent.ready()) return 81;
        std::atomic<uint32_t> now{1000000};
        platform::setTickSource([&] { return now.load(); });
        MonitoringState state(nullptr, nullptr);
        Monitor m;
        m.kind = MonitorInterfaceStatus;
        m.text = "topo-mon0";
        m.frequencyMs = 10000;
        const int32_t id = addMonitorToPoller(state, m, agent.address(), agent.port(), Snmpd::kCommunity);
        MonitorMarker marker;
        marker.monitorId = id;
        state.markers.push_back(marker);
        // One period at a time until the marker shows `up` (the agent refreshes its interface
        // table every few seconds), at most 20 s.
        auto periodsUntil = [&](bool up) {
          auto until = Clock::now() + std::chrono::seconds(20);
          int periods = 0;
          while (Clock::now() < until) {
            now += 10000;
            ++periods;
            for (int i = 0; i < 30; ++i) {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              updateMonitoringFrame(state);
              if (state.markers[0].up == up) return periods;
            }
          }
          return -1;
        };
        int code = 0;
        if (periodsUntil(true) < 0) code = 82;
        else if (!sh("ip link set topo-mon1 down") || periodsUntil(false) < 0) code = 83;
        else if (!sh("ip link set topo-mon1 up") || periodsUntil(true) < 0) code = 84;
        stopAllPolling(state);
        platform::setTickSource({});
        return code;
      },
      90);
  if (status == 90) GTEST_SKIP() << "network namespaces cannot be made here";
  if (status == 80) GTEST_SKIP() << "veth pairs cannot be made here";
  EXPECT_EQ(status, 0) << "81: snmpd did not start; 82: never up; 83: not red after the link "
                          "went down; 84: not green again";
}

}  // namespace
}  // namespace topo
