// Ping sweeps: the sweep's own echoes from one socket (answering, silent and forged replies, the
// stop), and a caller's own probe run on threads in rounds of at most 32.
#include <gtest/gtest.h>
#include <netinet/ip.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/icmp_echo.h"
#include "net/ping_sweep.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;
using Clock = std::chrono::steady_clock;

// --- A caller's own probe: threads in rounds ---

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

TEST(PingSweep, ACallersOwnProbeRunsInRoundsOfAtMost32) {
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
  done = 0;
  EXPECT_TRUE(pingSweep(0, nullptr, done));
  EXPECT_EQ(done, 1);
}

TEST(PingSweep, ACallersOwnProbeStopsWhereItMayNotStartOrIsStopped) {
  for (bool byStop : {false, true}) {
    auto targets = targetsOf(70);
    Recorder r(70);
    PingSweepProbe p = recordingProbe(targets, r);
    if (byStop) {
      p.stop = [asked = 0]() mutable { return ++asked > 40; };  // true before the 41st probe
    } else {
      p.mayStart = [](int i) { return i != 40; };
    }
    uint8_t done = 1;
    EXPECT_FALSE(pingSweepWith(70, p, done));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(r.calls, 40) << byStop;  // the ones already started were waited for
    for (int i = 0; i < 70; ++i)
      EXPECT_EQ(targets[i].reply, i < 40 ? ((i % 3) == 0 ? 1 : 0) : 7) << byStop << " " << i;
  }
}

// --- The sweep's own echoes, in a network namespace of the test's own ---

const IcmpSocketKind kKinds[] = {IcmpSocketKind::Datagram, IcmpSocketKind::Raw};

// Runs `body` in a private network (see inPrivateNetwork); skips the test where the kernel gives
// no network namespace.
#define IN_PRIVATE_NETWORK(limit, ...)                                    \
  do {                                                                    \
    int status_ = inPrivateNetwork(__VA_ARGS__, limit);                   \
    if (status_ == 90) GTEST_SKIP() << "no network namespace available"; \
    EXPECT_EQ(status_, 0);                                                \
  } while (0)

PingSweepProbe probeOf(std::vector<PingTarget>& targets, IcmpSocketKind kind) {
  PingSweepProbe p;
  p.address = [&targets](int i) { return targets[i].address; };
  p.setReply = [&targets](int i, bool a) { targets[i].reply = a ? 1 : 0; };
  p.socket = kind;
  return p;
}

// The discovery's own target record works through the same sweep.
struct WiderTarget {
  uint32_t address;
  uint8_t prefixLength;
  uint8_t reply;
  int32_t depth;
};

TEST(PingSweep, LoopbackAnswersAndSilentAddressesDoNot) {
  IN_PRIVATE_NETWORK(20, [] {
    std::vector<PingTarget> targets(40);
    for (int i = 0; i < 40; ++i) {
      char text[32];
      // Even entries are loopback addresses that answer, odd ones silent benchmarking addresses.
      snprintf(text, sizeof text, i % 2 ? "198.18.0.%d" : "127.0.0.%d", i + 1);
      targets[i].address = ipv4(text);
      targets[i].reply = 5;
    }
    for (IcmpSocketKind kind : kKinds) {
      for (auto& t : targets) t.reply = 5;
      uint8_t done = 0;
      if (!pingSweepWith(40, probeOf(targets, kind), done) || done != 1) return 1;
      for (int i = 0; i < 40; ++i)
        if (targets[i].reply != (i % 2 ? 0 : 1)) return 10 + i;
    }

    // The same address twice gets two echoes and two answers.
    WiderTarget wide[4] = {{ipv4("127.0.0.1"), 8, 0, 2}, {ipv4("198.18.1.1"), 24, 1, 3},
                           {ipv4("127.0.0.9"), 8, 0, 4}, {ipv4("127.0.0.1"), 8, 0, 5}};
    uint8_t done = 0;
    if (!pingSweepOf(4, wide, done) || done != 1) return 2;
    if (wide[0].reply != 1 || wide[1].reply != 0 || wide[2].reply != 1 || wide[3].reply != 1)
      return 3;
    if (wide[1].prefixLength != 24 || wide[1].depth != 3) return 4;

    // As an unprivileged user the sweep takes the datagram socket the namespace allows; a raw
    // socket is refused, and the sweep says so instead of calling every target silent.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 5;
    for (auto& t : targets) t.reply = 5;
    if (!pingSweep(40, targets.data(), done) || done != 1) return 6;
    for (int i = 0; i < 40; ++i)
      if (targets[i].reply != (i % 2 ? 0 : 1)) return 50 + i;
    for (auto& t : targets) t.reply = 5;
    if (pingSweepWith(40, probeOf(targets, IcmpSocketKind::Raw), done) || done != 0) return 7;
    for (const auto& t : targets)
      if (t.reply != 5) return 8;
    return 0;
  });
}

// A /24 of which a few hosts exist (addresses of the namespace's own) and the rest are silent.
TEST(PingSweep, ANetworkWithAFewHostsAmongSilentOnes) {
  IN_PRIVATE_NETWORK(30, [] {
    const int live[] = {1, 2, 77, 200, 254};
    for (int h : live) {
      std::string command = "ip addr add 198.18.5." + std::to_string(h) + "/32 dev lo";
      if (std::system(command.c_str()) != 0) return 1;
    }
    std::vector<PingTarget> targets(254);
    for (int i = 0; i < 254; ++i) {
      targets[i].address = htonl(ntohl(ipv4("198.18.5.0")) + i + 1);
      targets[i].reply = 3;
    }
    for (IcmpSocketKind kind : kKinds) {
      uint8_t done = 0;
      if (!pingSweepWith(254, probeOf(targets, kind), done) || done != 1) return 2;
      for (int i = 0; i < 254; ++i) {
        bool isLive = false;
        for (int h : live) isLive = isLive || h == i + 1;
        if (targets[i].reply != (isLive ? 1 : 0)) return 10 + i;
      }
    }
    return 0;
  });
}

TEST(PingSweep, StopsAtOnceAndLeavesTheTargetsNotProbed) {
  IN_PRIVATE_NETWORK(20, [] {
    // 0..9 answer at once, 10..49 are silent.
    std::vector<PingTarget> targets(50);
    for (int i = 0; i < 50; ++i) {
      char text[32];
      snprintf(text, sizeof text, i < 10 ? "127.0.0.%d" : "198.18.0.%d", i + 1);
      targets[i].address = ipv4(text);
    }
    for (IcmpSocketKind kind : kKinds) {
      // Refused before the 31st echo: the first 30 have their flags, the rest keep theirs.
      for (auto& t : targets) t.reply = 7;
      PingSweepProbe p = probeOf(targets, kind);
      p.mayStart = [](int i) { return i != 30; };
      uint8_t done = 1;
      if (pingSweepWith(50, p, done) || done != 0) return 1;
      for (int i = 0; i < 50; ++i)
        if (targets[i].reply != (i < 10 ? 1 : i < 30 ? 0 : 7)) return 100 + i;

      // Stopped while the silent ones' replies are awaited: the sweep does not sit out their
      // second.
      for (auto& t : targets) t.reply = 7;
      p = probeOf(targets, kind);
      auto start = Clock::now();
      p.stop = [start] { return Clock::now() - start > std::chrono::milliseconds(150); };
      done = 1;
      if (pingSweepWith(50, p, done) || done != 0) return 2;
      if (Clock::now() - start > std::chrono::milliseconds(800)) return 3;
      for (int i = 0; i < 50; ++i)
        if (targets[i].reply != (i < 10 ? 1 : 0)) return 200 + i;
    }

    // No ICMP socket at all (datagram sockets refused to every group): the sweep fails instead
    // of calling every target silent.
    if (FILE* f = fopen("/proc/sys/net/ipv4/ping_group_range", "w")) {
      fputs("1 0", f);
      fclose(f);
    }
    for (auto& t : targets) t.reply = 7;
    uint8_t done = 1;
    if (pingSweepWith(50, probeOf(targets, IcmpSocketKind::Datagram), done) || done != 0) return 4;
    for (const auto& t : targets)
      if (t.reply != 7) return 5;
    return 0;
  });
}

// --- Forged replies ---

// Sends ICMP messages with a source address of its choice to 127.0.0.1, where the sweep's socket
// receives them, and watches the echo requests that reach local addresses.
class Forger {
 public:
  Forger() {
    socket_ = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    int on = 1;
    setsockopt(socket_, IPPROTO_IP, IP_HDRINCL, &on, sizeof on);
    timeval tv{0, 100000};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~Forger() { close(socket_); }
  bool ready() const { return socket_ >= 0; }

  // Waits for an echo request to `destination`; gives its identifier.
  bool seeRequestTo(uint32_t destination, uint16_t& identifier, uint16_t& sequence) {
    auto until = Clock::now() + std::chrono::seconds(3);
    uint8_t packet[1500];
    while (Clock::now() < until) {
      ssize_t got = recv(socket_, packet, sizeof packet, 0);
      if (got < 28) continue;
      size_t ip = (packet[0] & 0x0F) * 4u;
      uint32_t to;
      memcpy(&to, packet + 16, 4);
      if (packet[9] != IPPROTO_ICMP || static_cast<size_t>(got) < ip + 8 || packet[ip] != 8 ||
          to != destination)
        continue;
      identifier = static_cast<uint16_t>(packet[ip + 4] << 8 | packet[ip + 5]);
      sequence = static_cast<uint16_t>(packet[ip + 6] << 8 | packet[ip + 7]);
      return true;
    }
    return false;
  }

  // An echo message of `type` (0 reply, 8 request) from `source`, cut to `icmpSize` bytes.
  void echo(uint32_t source, uint8_t type, uint16_t identifier, uint16_t sequence,
            size_t icmpSize = 40) {
    uint8_t icmp[64];
    icmpBuildEcho(identifier, sequence, icmp);
    icmp[0] = type;
    setChecksum(icmp, 40);
    send(source, icmp, icmpSize);
  }

  // A destination unreachable from `source` about our echo request to `about`.
  void unreachable(uint32_t source, uint32_t about, uint16_t identifier, uint16_t sequence) {
    uint8_t icmp[8 + 20 + 8] = {3, 1};
    uint8_t* quoted = icmp + 8;
    quoted[0] = 0x45;
    quoted[3] = 60;
    quoted[8] = 64;
    quoted[9] = IPPROTO_ICMP;
    uint32_t local = ipv4("127.0.0.1");
    memcpy(quoted + 12, &local, 4);
    memcpy(quoted + 16, &about, 4);
    uint8_t request[64];
    icmpBuildEcho(identifier, sequence, request);
    memcpy(quoted + 20, request, 8);
    setChecksum(icmp, sizeof icmp);
    send(source, icmp, sizeof icmp);
  }

 private:
  static void setChecksum(uint8_t* icmp, size_t size) {
    icmp[2] = icmp[3] = 0;
    uint16_t sum = icmpChecksum(icmp, size);
    icmp[2] = static_cast<uint8_t>(sum >> 8);
    icmp[3] = static_cast<uint8_t>(sum);
  }

  void send(uint32_t source, const uint8_t* icmp, size_t size) {
    uint8_t packet[128] = {0x45};
    uint16_t total = htons(static_cast<uint16_t>(20 + size));
    memcpy(packet + 2, &total, 2);
    packet[8] = 64;
    packet[9] = IPPROTO_ICMP;
    uint32_t local = ipv4("127.0.0.1");
    memcpy(packet + 12, &source, 4);
    memcpy(packet + 16, &local, 4);
    memcpy(packet + 20, icmp, size);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = local;
    sendto(socket_, packet, 20 + size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  int socket_ = -1;
};

// Every target but the first is silent; what the forger sends about target i is:
//   1  a reply from its address with another identifier,
//   2  a reply from its address carrying target 3's sequence,
//   3  a reply with its identifier and sequence from an address not probed, a destination
//      unreachable from its address about its echo, and a reply cut short,
//   4  an echo request (not a reply) from its address with its numbers,
//   5  two correct replies, half a second late: it counts once as answering.
// The sweep numbers its echoes by their position.
TEST(PingSweep, ForgedRepliesMarkNoTarget) {
  IN_PRIVATE_NETWORK(30, [] {
    const char* addresses[] = {"127.0.0.2",  "198.18.0.1", "198.18.0.2",
                               "198.18.0.3", "198.18.0.4", "198.18.0.5"};
    const uint8_t expected[] = {1, 0, 0, 0, 0, 1};
    const int n = 6;
    for (IcmpSocketKind kind : kKinds) {
      Forger forger;
      if (!forger.ready()) return 1;
      std::vector<PingTarget> targets(n);
      for (int i = 0; i < n; ++i) targets[i] = PingTarget{ipv4(addresses[i]), 9};

      std::atomic<int> stage{0};
      std::thread forge([&] {
        uint16_t id = 0, seq = 0;
        if (!forger.seeRequestTo(targets[0].address, id, seq) || seq != 0) return;
        stage = 1;
        // The sweep sends one echo a millisecond: by now every target has had its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto a = [&](int i) { return targets[i].address; };
        forger.echo(a(1), 0, static_cast<uint16_t>(id + 1), 1);
        forger.echo(a(1), 0, static_cast<uint16_t>(id - 1), 1);
        forger.echo(a(2), 0, id, 3);
        forger.echo(ipv4("198.18.0.99"), 0, id, 3);
        forger.unreachable(a(3), a(3), id, 3);
        forger.echo(a(3), 0, id, 3, 6);
        forger.echo(a(4), 8, id, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        forger.echo(a(5), 0, id, 5);
        forger.echo(a(5), 0, id, 5);
        stage = 2;
      });
      uint8_t done = 0;
      bool ok = pingSweepWith(n, probeOf(targets, kind), done);
      forge.join();
      if (stage != 2) return 2;  // the forger never saw the sweep's echo
      if (!ok || done != 1) return 3;
      for (int i = 0; i < n; ++i)
        if (targets[i].reply != expected[i]) return (kind == IcmpSocketKind::Raw ? 20 : 10) + i;
    }
    return 0;
  });
}

}  // namespace
}  // namespace topo
