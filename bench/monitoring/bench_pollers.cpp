// Live monitoring under load, printed as figures:
//   - 200 agents on loopback addresses 127.0.0.1 .. 127.0.0.200 (one snmpd bound to all of them,
//     a TCP listener on every address) and 1,000 monitors, five per agent (Ping, TCP Service,
//     SNMP Ping, SNMP Value of sysUpTime, Interface Status of lo), each with the shortest period
//     of 10 s: CPU time of the per-frame update, memory and threads, and how late the checks run
//     against their period;
//   - 20 pollers whose monitors wait on silent agents (UDP ports that never answer): CPU time of
//     the per-frame update against an idle program with no pollers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "monitoring/monitoring_state.h"
#include "net/snmp_client.h"
#include "platform/ticks.h"

namespace topo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAgents = 200;
constexpr uint16_t kSnmpPort = 16161;
constexpr uint16_t kTcpPort = 16180;
constexpr uint64_t kPeriodMs = 10000;

uint32_t loopback(int n) { return htonl(0x7F000000u + static_cast<uint32_t>(n)); }

long statusField(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = strlen(name);
  while (std::getline(in, line))
    if (line.compare(0, n, name) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One snmpd answering on all 200 addresses.
class Agents {
 public:
  Agents() {
    char dir[] = "/tmp/topo-bench-snmpd-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    std::string addresses;
    for (int i = 1; i <= kAgents; ++i)
      addresses += (i > 1 ? "," : "") + std::string("udp:127.0.0.") + std::to_string(i) + ":" +
                   std::to_string(kSnmpPort);
    // The addresses go on the command line: a configuration line that long is not read whole.
    std::ofstream(dir_ + "/snmpd.conf") << "rocommunity public 127.0.0.0/8\n"
                                        << "sysName bench-agent\n";
    pid_ = fork();
    if (pid_ == 0) {
      int log = open((dir_ + "/snmpd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      setenv("SNMP_PERSISTENT_DIR", dir_.c_str(), 1);
      setenv("MIBS", "", 1);
      std::string conf = dir_ + "/snmpd.conf";
      execl("/usr/sbin/snmpd", "snmpd", "-f", "-Lo", "-C", "-c", conf.c_str(), "-M", "/dev/null",
            addresses.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready when the last address answers; a refused request returns at once, so wait a bit.
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (!ready_ && Clock::now() < until) {
      SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
      ready_ = snmpGet("public", loopback(kAgents), kSnmpPort, v, 100);
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~Agents() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
    if (!dir_.empty()) {
      std::string command = "rm -rf '" + dir_ + "'";
      if (std::system(command.c_str()) != 0) {
      }
    }
  }
  bool ready() const { return ready_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Accepts and closes connections on every loopback address.
class TcpAnswer {
 public:
  TcpAnswer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(kTcpPort);
    ok_ = bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(socket_, 256) == 0;
    thread_ = std::thread([this] {
      while (!stop_) {
        timeval tv{0, 50000};
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket_, &set);
        if (select(socket_ + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
        int c = accept(socket_, nullptr, nullptr);
        if (c >= 0) close(c);
      }
    });
  }
  ~TcpAnswer() {
    stop_ = true;
    thread_.join();
    close(socket_);
  }
  bool ok() const { return ok_; }

 private:
  int socket_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct FrameFigures {
  double meanUs = 0, maxUs = 0;
  int frames = 0;
};

// Calls the per-frame update at about 60 frames a second for `seconds`, timing its CPU.
FrameFigures runFrames(MonitoringState& state, double seconds,
                       const std::function<void()>& everyFrame = {}) {
  FrameFigures f;
  double total = 0;
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (Clock::now() < end) {
    const double before = threadCpuMs();
    updateMonitoringFrame(state);
    const double us = (threadCpuMs() - before) * 1000;
    total += us;
    f.maxUs = std::max(f.maxUs, us);
    ++f.frames;
    if (everyFrame) everyFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  f.meanUs = f.frames ? total / f.frames : 0;
  return f;
}

void loadBench(irr::scene::ISceneManager* smgr, double seconds) {
  Agents agents;
  TcpAnswer tcp;
  if (!agents.ready() || !tcp.ok()) {
    printf("load: snmpd on 200 loopback addresses or the TCP listener did not start; skipped\n");
    return;
  }
  const long rssBefore = statusField("VmRSS:");
  const long threadsBefore = statusField("Threads:");
  MonitoringState state(smgr, nullptr);
  const uint8_t kinds[5] = {MonitorPing, MonitorTcpService, MonitorSnmpPing, MonitorSnmpUInt32,
                            MonitorInterfaceStatus};
  const auto startBegin = Clock::now();
  for (int a = 1; a <= kAgents; ++a) {
    for (uint8_t kind : kinds) {
      Monitor m;
      m.kind = kind;
      m.name = "bench";
      m.frequencyMs = kPeriodMs;
      m.port = kTcpPort;
      m.text = kind == MonitorInterfaceStatus ? "lo" : ".1.3.6.1.2.1.1.3.0";
      m.low = 0;
      m.high = 0xFFFFFFFF;
      const int32_t id = addMonitorToPoller(state, m, loopback(a), kSnmpPort, "public");
      MonitorMarker marker;
      marker.monitorId = id;
      marker.kind = kind;
      marker.nodeId = markerNodeId(kElementMarkerType, id);
      if (smgr) buildMarkerNode(marker, state.markerMeshes(), smgr, smgr->getRootSceneNode());
      state.markers.push_back(std::move(marker));
    }
  }
  const double startMs =
      std::chrono::duration<double, std::milli>(Clock::now() - startBegin).count();

  // How far past its period each monitor is, sampled from the frame loop with the poller's
  // try-lock (as the frame update takes it): 0 while checks run on time.
  std::vector<uint64_t> overdue;
  int frame = 0;
  FrameFigures f = runFrames(state, seconds, [&] {
    if (++frame % 6) return;
    const uint64_t now = platform::tickCount();
    for (auto& p : state.pollers) {
      std::unique_lock<std::mutex> lock = p->tryLock();
      if (!lock.owns_lock()) continue;
      for (const Monitor& m : p->monitors()) {
        const uint64_t since = now >= m.lastRunMs ? now - m.lastRunMs : 0;
        overdue.push_back(since > m.frequencyMs ? since - m.frequencyMs : 0);
      }
    }
  });
  int up = 0;
  for (const MonitorMarker& m : state.markers) up += m.up;
  std::sort(overdue.begin(), overdue.end());
  auto pct = [&](double q) {
    return overdue.empty() ? 0ull
                           : static_cast<unsigned long long>(overdue[static_cast<size_t>(q * (overdue.size() - 1))]);
  };
  const long rssAfter = statusField("VmRSS:");
  const long threadsAfter = statusField("Threads:");
  printf("load: %d agents, %zu monitors, period %llu ms, %.0f s of frames\n", kAgents,
         state.markers.size(), static_cast<unsigned long long>(kPeriodMs), seconds);
  printf("  starting all monitors: %.1f ms\n", startMs);
  printf("  per-frame update CPU: mean %.1f us, max %.1f us over %d frames\n", f.meanUs, f.maxUs,
         f.frames);
  printf("  markers green at the end: %d of %zu\n", up, state.markers.size());
  printf("  memory: resident %ld kB before, %ld kB with the monitors running (+%ld kB)\n",
         rssBefore, rssAfter, rssAfter - rssBefore);
  printf("  threads: %ld before, %ld running (%zu pollers)\n", threadsBefore, threadsAfter,
         state.pollers.size());
  printf("  checks overdue past their period (sampled %zu times): median %llu ms, p99 %llu ms, "
         "max %llu ms\n",
         overdue.size(), pct(0.5), pct(0.99), pct(1.0));
  const auto stopBegin = Clock::now();
  stopAllPolling(state);
  printf("  stopping every poller: %.1f ms\n",
         std::chrono::duration<double, std::milli>(Clock::now() - stopBegin).count());
}

void silentBench(double seconds) {
  MonitoringState idle(nullptr, nullptr);
  FrameFigures base = runFrames(idle, seconds);

  // Twenty agents that never answer: sockets bound and never read.
  std::vector<int> sockets;
  MonitoringState state(nullptr, nullptr);
  std::atomic<uint32_t> fake{1000000};
  platform::setTickSource([&] { return fake.load(); });
  for (int p = 0; p < 20; ++p) {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t l = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
    sockets.push_back(s);
    for (int k = 0; k < 5; ++k) {
      Monitor m;
      m.kind = MonitorSnmpPing;
      m.frequencyMs = kPeriodMs;
      addMonitorToPoller(state, m, htonl(INADDR_LOOPBACK), ntohs(a.sin_port), "silent");
      MonitorMarker marker;
      state.markers.push_back(marker);
    }
  }
  fake += kPeriodMs;  // every monitor is due: each pass now waits 5 x 1 s
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  FrameFigures busy = runFrames(state, seconds, [&] {
    static int n = 0;
    if (++n % 60 == 0) fake += kPeriodMs;  // keep them due
  });
  printf("silent: per-frame update CPU with no pollers: mean %.2f us, max %.1f us (%d frames)\n",
         base.meanUs, base.maxUs, base.frames);
  printf("silent: with 20 pollers waiting on silent agents: mean %.2f us, max %.1f us (%d frames)\n",
         busy.meanUs, busy.maxUs, busy.frames);
  const auto stopBegin = Clock::now();
  stopAllPolling(state);
  printf("silent: stopping the 20 waiting pollers: %.1f ms\n",
         std::chrono::duration<double, std::milli>(Clock::now() - stopBegin).count());
  platform::setTickSource({});
  for (int s : sockets) close(s);
}

}  // namespace
}  // namespace topo

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 35;
  irr::IrrlichtDevice* device =
      irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(640, 480));
  topo::loadBench(device ? device->getSceneManager() : nullptr, seconds);
  topo::silentBench(std::min(seconds, 10.0));
  if (device) device->drop();
  return 0;
}
