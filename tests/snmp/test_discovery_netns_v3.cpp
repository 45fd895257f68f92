// Autodiscovery of the namespace network (tests/discovery/netns_topology.sh) through SNMPv3:
// every router also has the authPriv user topo-v3, so a run whose community list is "@ns" alone
// finds the same devices, interfaces and networks as the run with "public" and "private", and
// every router keeps "@ns" as its community. Needs root; skipped otherwise.
#include <gtest/gtest.h>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "net/snmp_profiles.h"
#include "net/snmp_v3.h"
#include "tests/discovery/netns_network.h"

namespace topo {
namespace {

using namespace netns;

std::string runToEnd(DiscoveryEngine& engine) {
  std::string status;
  auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (engine.status(status)) {
    if (std::chrono::steady_clock::now() > until) {
      engine.cancel();
      return "still running after two minutes";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  engine.status(status);
  return status;
}

TEST(DiscoveryNetnsV3, ProfileFindsWhatTheCommunitiesFind) {
  const std::string skip = whyNoNamespaces();
  if (!skip.empty()) GTEST_SKIP() << skip;
  TestNetwork network;
  ASSERT_EQ(network.up(), "") << "the test network did not come up";
  SnmpProfile ns;
  ns.name = "ns";
  ns.user = "topo-v3";
  ns.auth = SnmpAuth::Sha256;
  ns.authPassphrase = "topolumina-auth";
  ns.priv = SnmpPriv::Aes128;
  ns.privPassphrase = "topolumina-priv";
  snmpSetProfiles({ns});
  snmpV3ForgetAgents();
  resetDiscoveryPreferences();

  auto run = [](const std::vector<std::string>& communities) {
    auto engine = std::make_unique<DiscoveryEngine>();
    EXPECT_TRUE(engine->start(DiscoveryMode::ArpTables, ipv4(kSeed), communities));
    EXPECT_EQ(runToEnd(*engine), "AutoDiscovery finished.");
    return engine;
  };
  auto v3 = run({"@ns"});
  auto v2 = run({"public", "private"});
  // The same devices; only the community each router answered differs.
  auto withoutCommunity = [](std::vector<std::string> lines) {
    for (std::string& l : lines) {
      const size_t open = l.find('\''), close = l.find('\'', open + 1);
      if (open != std::string::npos && close != std::string::npos) l.erase(open, close - open + 1);
    }
    return lines;
  };
  EXPECT_EQ(withoutCommunity(deviceLines(*v3)), withoutCommunity(deviceLines(*v2)));
  EXPECT_EQ(interfaceLines(*v3), interfaceLines(*v2));
  EXPECT_EQ(networkLines(*v3), networkLines(*v2));
  int routers = 0;
  for (const auto& d : v3->devices) {
    if (d->snmpState != 1) continue;
    ++routers;
    EXPECT_EQ(d->community, "@ns") << d->name;
  }
  EXPECT_EQ(routers, 4);
  printf("requests: SNMPv3 run %d, v2c run %d\n", v3->snmpRequests(), v2->snmpRequests());
  network.release();
  resetDiscoveryPreferences();
}

}  // namespace
}  // namespace topo
