// Prints what GETBULK walks save on a whole discovery of the test network of namespaces
// (tests/discovery/netns_topology.sh, "Using ARP tables" from the seed): the same run with every
// table walked by GETBULK (the program's way) and with GetNext walks only, once with the v2c
// communities "public" and "private" and once through the SNMPv3 authPriv profile "@ns" every
// router also serves. For each: SNMP requests (engine.snmpRequests()), devices and networks found
// (they must be equal both ways), and the best wall time of a few runs.
// Needs root (network namespaces); says why and ends when they cannot be made.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "net/snmp_profiles.h"
#include "net/snmp_v3.h"
#include "net/snmp_walk.h"
#include "tests/discovery/netns_network.h"

using namespace topo;
using namespace topo::netns;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 3;  // the machine is shared: the best wall time of these

struct Figures {
  double bestSeconds = 1e30;
  int requests = 0, devices = 0, networks = 0;
  std::string status;
};

Figures discover(const std::vector<std::string>& communities, bool getNextOnly) {
  Figures f;
  snmpSetWalkGetNextOnly(getNextOnly);
  for (int i = 0; i < kRuns; ++i) {
    snmpV3ForgetAgents();  // every run discovers the engines again
    DiscoveryEngine engine;
    const auto start = Clock::now();
    if (!engine.start(DiscoveryMode::ArpTables, ipv4(kSeed), communities)) {
      f.status = "did not start";
      break;
    }
    while (engine.status(f.status)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    f.bestSeconds = std::min(f.bestSeconds, std::chrono::duration<double>(Clock::now() - start).count());
    engine.status(f.status);
    f.requests = engine.snmpRequests();
    f.devices = static_cast<int>(engine.devices.size());
    f.networks = static_cast<int>(engine.networks.size());
  }
  snmpSetWalkGetNextOnly(false);
  return f;
}

void compare(const char* name, const std::vector<std::string>& communities) {
  const Figures bulk = discover(communities, false);
  const Figures next = discover(communities, true);
  printf("%s\n", name);
  printf("  %-22s %9s %9s %9s %8s  %s\n", "walks", "requests", "wall s", "devices", "networks", "status");
  for (const auto& [label, f] : {std::pair<const char*, const Figures&>{"GETBULK (25 rows)", bulk},
                                 std::pair<const char*, const Figures&>{"GetNext", next}})
    printf("  %-22s %9d %9.3f %9d %8d  \"%s\"\n", label, f.requests, f.bestSeconds, f.devices,
           f.networks, f.status.c_str());
  printf("  GetNext / GETBULK      requests %.2fx, wall time %.2fx%s\n",
         bulk.requests ? double(next.requests) / bulk.requests : 0.0,
         bulk.bestSeconds > 0 ? next.bestSeconds / bulk.bestSeconds : 0.0,
         bulk.devices == next.devices && bulk.networks == next.networks ? ""
                                                                         : "  (RESULTS DIFFER)");
}

}  // namespace

int main() {
  const std::string why = whyNoNamespaces();
  if (!why.empty()) {
    printf("bench_discovery_walks: not run: %s\n", why.c_str());
    return 0;
  }
  resetDiscoveryPreferences();
  TestNetwork network;
  const std::string error = network.up();
  if (!error.empty()) {
    printf("bench_discovery_walks: the test network did not come up:\n%s\n", error.c_str());
    return 1;
  }
  SnmpProfile ns;
  ns.name = "ns";
  ns.user = "topo-v3";
  ns.auth = SnmpAuth::Sha256;
  ns.authPassphrase = "topolumina-auth";
  ns.priv = SnmpPriv::Aes128;
  ns.privPassphrase = "topolumina-priv";
  snmpSetProfiles({ns});
  printf("discovery of the namespace network from %s, \"Using ARP tables\", best of %d runs\n", kSeed,
         kRuns);
  printf("(the routers' tables are a few rows each, so wall time is mostly the time-outs of\n"
         " addresses that do not answer; the requests show what GETBULK saves per agent)\n");
  compare("v2c, communities public and private", {"public", "private"});
  compare("SNMPv3 authPriv (SHA-256, AES-128), profile @ns", {"@ns"});
  network.release();
  resetDiscoveryPreferences();
  return 0;
}
