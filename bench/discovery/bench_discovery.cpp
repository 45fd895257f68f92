// Prints what discovering the test network of namespaces costs (tests/discovery/
// netns_topology.sh: four routers with agents, a ping-only host, a /24, a /29 and a /30), in both
// modes, with real SNMP and real pings:
//   - wall time of the run, devices and networks found;
//   - SNMP requests in all and per device scanned (engine.snmpRequests());
//   - the time-outs the run is allowed to wait: 2 s for each community a device did not answer
//     (every community of a ping-only device, those before the one that answered otherwise) and
//     1 s for each sweep round of at most 32 pings; the rest of the wall time is the engine's
//     own work and the replies' travel.
// Needs root (network namespaces); says why and ends when they cannot be made.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "net/ping_sweep.h"
#include "tests/discovery/netns_network.h"

using namespace topo;
using namespace topo::netns;
using Clock = std::chrono::steady_clock;

namespace {

const std::vector<std::string> kCommunities = {"public", "private"};

struct Figures {
  double seconds = 0;
  int devices = 0, answered = 0, networks = 0, requests = 0;
  int silentCommunities = 0, sweeps = 0, pings = 0;
  std::string status;
};

Figures discover(DiscoveryMode mode) {
  Figures f;
  DiscoveryTransport transport;
  transport.sweep = [&f](std::vector<DiscoveryTarget>& targets) {
    ++f.sweeps;
    f.pings += static_cast<int>(targets.size());
    uint8_t done = 0;
    return pingSweepOf(static_cast<int>(targets.size()), targets.data(), done) && done == 1;
  };
  DiscoveryEngine engine(transport);
  auto start = Clock::now();
  if (!engine.start(mode, ipv4(kSeed), kCommunities)) {
    f.status = "did not start";
    return f;
  }
  while (engine.status(f.status)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  engine.status(f.status);
  f.devices = static_cast<int>(engine.devices.size());
  f.networks = static_cast<int>(engine.networks.size());
  f.requests = engine.snmpRequests();
  for (const auto& d : engine.devices) {
    if (d->snmpState == 1) {
      ++f.answered;
      for (size_t i = 0; i < kCommunities.size() && kCommunities[i] != d->community; ++i)
        ++f.silentCommunities;
    } else {
      f.silentCommunities += static_cast<int>(kCommunities.size());
    }
  }
  return f;
}

void print(const char* name, const Figures& f) {
  // A sweep sends one echo per kPingSweepGapMicroseconds and then waits for the last one.
  double sweepSeconds =
      f.sweeps * kPingSweepWaitMs / 1000.0 + f.pings * kPingSweepGapMicroseconds / 1e6;
  double budget = 2.0 * f.silentCommunities + sweepSeconds;
  printf("%s: \"%s\"\n", name, f.status.c_str());
  printf("  wall time                  %8.2f s\n", f.seconds);
  printf("  devices / SNMP answered    %5d / %d\n", f.devices, f.answered);
  printf("  networks                   %5d\n", f.networks);
  printf("  SNMP requests              %5d  (%.1f per device, %.1f per answering device)\n",
         f.requests, f.devices ? double(f.requests) / f.devices : 0.0,
         f.answered ? double(f.requests) / f.answered : 0.0);
  printf("  silent communities         %5d  (x 2 s = %.0f s)\n", f.silentCommunities,
         2.0 * f.silentCommunities);
  printf("  sweeps / pings             %5d / %d  (1 s each and %d us per ping = %.1f s)\n",
         f.sweeps, f.pings, kPingSweepGapMicroseconds, sweepSeconds);
  printf("  time-outs allowed          %8.2f s\n", budget);
  printf("  wall time / allowed        %8.2f\n", budget > 0 ? f.seconds / budget : 0.0);
  printf("  beyond the time-outs       %8.2f s\n", f.seconds - budget);
}

}  // namespace

int main() {
  std::string why = whyNoNamespaces();
  if (!why.empty()) {
    printf("bench_discovery: not run: %s\n", why.c_str());
    return 0;
  }
  resetDiscoveryPreferences();
  TestNetwork network;
  auto upStart = Clock::now();
  std::string error = network.up();
  if (!error.empty()) {
    printf("bench_discovery: the test network did not come up:\n%s\n", error.c_str());
    return 1;
  }
  printf("test network up in %.2f s after %.2f s waiting for its lock (seed %s, communities "
         "public, private)\n",
         std::chrono::duration<double>(Clock::now() - upStart).count() - network.lockWaitSeconds(),
         network.lockWaitSeconds(), kSeed);
  // ARP first: the /24 sweep leaves failed neighbour entries behind on r1 (not reported by its
  // agent, but kept out of the other mode's figures all the same).
  print("Using ARP tables", discover(DiscoveryMode::ArpTables));
  print("PINGing Networks", discover(DiscoveryMode::PingNetworks));
  network.release();
  return 0;
}
