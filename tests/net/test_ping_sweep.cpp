// Ping sweeps: rounds of at most 32 threads, the done flag, a thread that cannot start, and a
// real sweep over loopback and silent addresses.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "net/ping_sweep.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

// Records, for each target, when its probe started and ended on one shared clock of events.
struct Recorder {
  std::atomic<int> clock{0}, inFlight{0}, maxInFlight{0}, calls{0};
  std::vector<int> started, ended;
  explicit Recorder(int n) : started(n, -1), ended(n, -1) {}
};

PingSweepProbe recordingProbe(std::vector<PingTarget>& targets, Recorder& r) {
  PingSweepProbe p;
  p.address = [&targets](int i) { return targets[i].address; };
  p.setReply = [&targets](int i, bool a) { targets[i].reply = a ? 1 : 0; };
  p.ping = [&r](uint32_t address) {
    int i = static_cast<int>(ntohl(address) & 0xFFFF);
    r.started[i] = r.clock++;
    int now = ++r.inFlight;
    int seen = r.maxInFlight;
    while (now > seen && !r.maxInFlight.compare_exchange_weak(seen, now)) {
    }
    ++r.calls;
    usleep(20000);
    --r.inFlight;
    r.ended[i] = r.clock++;
    return (i % 3) == 0;  // every third target "answers"
  };
  return p;
}

std::vector<PingTarget> targetsOf(int n) {
  std::vector<PingTarget> t(n);
  for (int i = 0; i < n; ++i) {
    t[i].address = htonl(0xC6120000u | static_cast<uint32_t>(i));  // 198.18.x.y, never sent
    t[i].reply = 7;
  }
  return t;
}

TEST(PingSweep, RunsInRoundsOfAtMost32) {
  for (int n : {1, 31, 32, 33, 70}) {
    auto targets = targetsOf(n);
    Recorder r(n);
    uint8_t done = 9;
    ASSERT_TRUE(pingSweepWith(n, recordingProbe(targets, r), done)) << n;
    EXPECT_EQ(done, 1) << n;
    EXPECT_EQ(r.calls, n);
    EXPECT_LE(r.maxInFlight, 32) << n;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(targets[i].reply, (i % 3) == 0 ? 1 : 0) << n << " " << i;
      // A round starts only after every probe of the previous round ended.
      int round = i / 32;
      for (int j = 0; j < round * 32; ++j) EXPECT_LT(r.ended[j], r.started[i]) << n << " " << i;
    }
  }
}

TEST(PingSweep, NoTargetsStartsNothing) {
  std::vector<PingTarget> none;
  Recorder r(1);
  uint8_t done = 0;
  EXPECT_TRUE(pingSweepWith(0, recordingProbe(none, r), done));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(r.calls, 0);
  EXPECT_TRUE(pingSweep(0, nullptr, done));
}

TEST(PingSweep, AThreadThatCannotStartStopsTheSweep) {
  auto targets = targetsOf(70);
  Recorder r(70);
  PingSweepProbe p = recordingProbe(targets, r);
  p.mayStart = [](int i) { return i != 40; };
  uint8_t done = 1;
  EXPECT_FALSE(pingSweepWith(70, p, done));
  EXPECT_EQ(done, 0);
  EXPECT_EQ(r.calls, 40);  // the ones already started were waited for
  for (int i = 0; i < 70; ++i) {
    if (i < 40) {
      EXPECT_EQ(targets[i].reply, (i % 3) == 0 ? 1 : 0) << i;
    } else {
      EXPECT_EQ(targets[i].reply, 7) << i;  // not probed: left as it was
    }
  }
}

// The discovery's own target record works through the same sweep.
struct WiderTarget {
  uint32_t address;
  uint8_t prefixLength;
  uint8_t reply;
  int32_t depth;
};

TEST(PingSweep, RealSweepOverLoopbackAndSilentAddresses) {
  int status = inPrivateNetwork([] {
    std::vector<PingTarget> targets(40);
    for (int i = 0; i < 40; ++i) {
      char text[32];
      // Even entries are loopback addresses that answer, odd ones silent benchmarking addresses.
      snprintf(text, sizeof text, i % 2 ? "198.18.0.%d" : "127.0.0.%d", i + 1);
      targets[i].address = ipv4(text);
      targets[i].reply = 5;
    }
    uint8_t done = 0;
    if (!pingSweep(40, targets.data(), done) || done != 1) return 1;
    for (int i = 0; i < 40; ++i)
      if (targets[i].reply != (i % 2 ? 0 : 1)) return 10 + i;

    WiderTarget wide[3] = {{ipv4("127.0.0.1"), 8, 0, 2}, {ipv4("198.18.1.1"), 24, 1, 3},
                           {ipv4("127.0.0.9"), 8, 0, 4}};
    if (!pingSweepOf(3, wide, done) || done != 1) return 2;
    if (wide[0].reply != 1 || wide[1].reply != 0 || wide[2].reply != 1) return 3;
    if (wide[1].prefixLength != 24 || wide[1].depth != 3) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace topo
