// Poller threads against real peers: checks at each period, results taken by the frame update
// without waiting, pollers shared by agent, threads that end when their lists empty, and stops
// that never wait for a whole pass over silent addresses.
#include <gtest/gtest.h>

#include <chrono>

#include "monitoring/monitoring_state.h"
#include "platform/ticks.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo {
namespace {

using namespace montest;
using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

bool waitFor(const std::function<bool()>& condition, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The tick count the pollers read, moved by the test.
class FakeTicks {
 public:
  FakeTicks() {
    platform::setTickSource([this] { return now_.load(); });
  }
  ~FakeTicks() { platform::setTickSource({}); }
  void advance(uint32_t ms) { now_ += ms; }

 private:
  std::atomic<uint32_t> now_{1000000};
};

Monitor monitorOf(uint8_t kind, uint16_t port = 80) {
  Monitor m;
  m.kind = kind;
  m.port = port;
  m.frequencyMs = 10000;
  return m;
}

bool running(DevicePoller& p) {
  std::unique_lock<std::mutex> lock = p.lockForChange();
  return p.running();
}

TEST(DevicePoller, ChecksEachPeriodAndTheFrameTakesTheChange) {
  FakeTicks ticks;
  TcpListener listener;
  MonitoringState state(nullptr, nullptr);
  const uint32_t lo = ipv4("127.0.0.1");
  const int32_t id = addMonitorToPoller(state, monitorOf(MonitorTcpService, listener.port()), lo,
                                        161, "public");
  ASSERT_GE(id, 0);
  MonitorMarker marker;
  marker.monitorId = id;
  state.markers.push_back(marker);
  ASSERT_EQ(state.pollers.size(), 1u);
  DevicePoller& poller = *state.pollers[0];
  EXPECT_TRUE(running(poller));

  // The first check comes one full period after the start, not before.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(listener.accepted(), 0);
  EXPECT_FALSE(updateMonitoringFrame(state));
  ticks.advance(10000);
  ASSERT_TRUE(waitFor([&] { return listener.accepted() == 1; }, 2000));
  ASSERT_TRUE(waitFor([&] { return updateMonitoringFrame(state); }, 2000));
  EXPECT_TRUE(state.markers[0].up);
  EXPECT_FALSE(updateMonitoringFrame(state)) << "the change was taken once";
  ticks.advance(10000);
  ASSERT_TRUE(waitFor([&] { return listener.accepted() == 2; }, 2000));

  // Emptied, the thread ends at once; the poller stays for reuse and starts a new thread.
  removeMonitorFromPollers(state, id);
  EXPECT_TRUE(waitFor([&] { return !running(poller); }, 1000));
  EXPECT_EQ(state.pollers.size(), 1u);
  const int32_t again = addMonitorToPoller(state, monitorOf(MonitorTcpService, listener.port()),
                                           lo, 161, "public");
  EXPECT_NE(again, id);
  EXPECT_EQ(state.pollers.size(), 1u);
  EXPECT_TRUE(running(poller));
}

TEST(DevicePoller, SharedByAddressPortAndCommunity) {
  MonitoringState state(nullptr, nullptr);
  const uint32_t a = ipv4("127.0.0.1"), b = ipv4("127.0.0.2");
  Monitor m = monitorOf(MonitorSnmpPing);
  m.frequencyMs = 600000;  // nothing runs during the test
  addMonitorToPoller(state, m, a, 161, "public");
  addMonitorToPoller(state, m, a, 161, "public");
  EXPECT_EQ(state.pollers.size(), 1u) << "two monitors of one device share a thread";
  addMonitorToPoller(state, m, a, 161, "Public");
  EXPECT_EQ(state.pollers.size(), 2u) << "communities compare case-sensitively";
  addMonitorToPoller(state, m, b, 161, "public");
  addMonitorToPoller(state, m, a, 1161, "public");
  EXPECT_EQ(state.pollers.size(), 4u);
  std::unique_lock<std::mutex> lock = state.pollers[0]->lockForChange();
  EXPECT_EQ(state.pollers[0]->monitors().size(), 2u);
  EXPECT_NE(state.pollers[0]->monitors()[0].id, state.pollers[0]->monitors()[1].id);
}

TEST(DevicePoller, TheFrameUpdateNeverWaitsForABusyPoller) {
  FakeTicks ticks;
  FakeAgent silent([](const ParsedRequest&, const Bytes&) {
    FakeAgent::Answer a;
    a.silent = true;
    return a;
  });
  MonitoringState state(nullptr, nullptr);
  for (int i = 0; i < 3; ++i)
    addMonitorToPoller(state, monitorOf(MonitorSnmpPing), ipv4("127.0.0.1"), silent.port(), "c");
  ticks.advance(10000);
  // The pass now waits 3 x 1 s for the silent agent while holding the poller's lock.
  ASSERT_TRUE(waitFor([&] { return !silent.requests().empty(); }, 2000));
  long worst = 0;
  for (int i = 0; i < 20; ++i) {
    auto start = Clock::now();
    updateMonitoringFrame(state);
    worst = std::max(worst, msSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LT(worst, 20);
}

// Twenty pollers in a private network, each with monitors of several kinds on a silent address
// that all fall due together: one pass of a poller takes seconds. Stopping every monitor and
// then closing everything must each come back within about two seconds.
TEST(DevicePoller, StoppingWhilePollersWaitOnSilentAddressesIsPrompt) {
  int status = inPrivateNetwork(
      [] {
        FakeTicks ticks;
        MonitoringState state(nullptr, nullptr);
        std::vector<int32_t> ids;
        auto startAll = [&] {
          for (int p = 0; p < 20; ++p) {
            const uint32_t silent = ipv4(("198.18.0." + std::to_string(10 + p)).c_str());
            for (uint8_t kind : {MonitorPing, MonitorSnmpPing, MonitorInterfaceStatus,
                                 MonitorSnmpUInt32, MonitorTcpService}) {
              Monitor m = monitorOf(kind);
              m.text = kind == MonitorInterfaceStatus ? "eth0" : ".1.3.6.1.2.1.1.3.0";
              ids.push_back(addMonitorToPoller(state, m, silent, 161, "public"));
            }
          }
          ticks.advance(10000);
          std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // all deep in a pass
        };
        startAll();
        auto start = Clock::now();
        removeMonitorsFromPollers(state, ids);
        long stopMs = msSince(start);
        if (stopMs > 2200) return 10;
        for (auto& p : state.pollers)
          if (!waitFor([&] { return !running(*p); }, 1000)) return 11;

        startAll();
        start = Clock::now();
        stopAllPolling(state);
        long closeMs = msSince(start);
        if (closeMs > 2200) return 12;
        if (!state.pollers.empty()) return 13;
        return 0;
      },
      60);
  if (status == 90) GTEST_SKIP() << "network namespaces cannot be made here";
  EXPECT_EQ(status, 0) << "10/12: stopping / closing took longer than about two seconds";
}

}  // namespace
}  // namespace topo
