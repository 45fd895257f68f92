// Autodiscovery through an SNMPv3 profile: the community list holds a community the agent does
// not know and "@core" (authPriv); the run finds the real agent on loopback through the profile
// with the same interfaces and addresses as a v2c run, and the device keeps "@core" as its
// community (the name, never a passphrase). Its tables are walked with GETBULK through SNMPv3.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/snmp_profiles.h"
#include "net/snmp_v3.h"
#include "tests/discovery/discovery_test_support.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace disctest;

TEST(DiscoveryV3, CommunityListWithAProfileFindsTheAgent) {
  nettest::Snmpd snmpd(
      "createUser topo-core SHA-512 \"core-auth-pass\" AES \"core-priv-pass\"\n"
      "rouser topo-core priv\n");
  ASSERT_TRUE(snmpd.ready());
  SnmpProfile core;
  core.name = "core";
  core.user = "topo-core";
  core.auth = SnmpAuth::Sha512;
  core.authPassphrase = "core-auth-pass";
  core.priv = SnmpPriv::Aes128;
  core.privPassphrase = "core-priv-pass";
  snmpSetProfiles({core});
  snmpV3ForgetAgents();

  PreferencesGuard restore;
  DiscoveryPreferences prefs = defaultDiscoveryPreferences();
  prefs.invalid4.erase(std::remove_if(prefs.invalid4.begin(), prefs.invalid4.end(),
                                      [](const PrefixEntry4& e) { return e.address[0] == 127; }),
                       prefs.invalid4.end());
  prefs.maxDepth = 1;
  setDiscoveryPreferences(prefs);

  auto run = [&](const std::vector<std::string>& communities) {
    DiscoveryTransport transport;
    transport.timeoutMs = 500;
    transport.snmpPort = snmpd.port();
    transport.sweep = [](std::vector<DiscoveryTarget>&) { return true; };  // nobody else
    auto engine = std::make_unique<DiscoveryEngine>(transport);
    EXPECT_TRUE(engine->start(DiscoveryMode::ArpTables, snmpd.address(), communities));
    EXPECT_EQ(runToEnd(*engine), "AutoDiscovery finished.");
    return engine;
  };
  auto v3 = run({"not-this-one", "@core"});
  auto v2 = run({nettest::Snmpd::kCommunity});
  // The seed is the first device (this machine's ARP table may add ping-only ones).
  ASSERT_GE(v3->devices.size(), 1u);
  const L3Device& d = *v3->devices[0];
  EXPECT_EQ(d.community, "@core");
  EXPECT_EQ(d.name, nettest::Snmpd::kSysName);
  EXPECT_EQ(d.snmpState, 1);
  EXPECT_FALSE(d.interfaces.empty());
  EXPECT_EQ(describeDevices(*v3), describeDevices(*v2));
  EXPECT_EQ(describeNetworks(*v3), describeNetworks(*v2));
}

}  // namespace
}  // namespace topo
