// One GetRequest for several variables, against Net-SNMP's snmpd on loopback, through SNMPv2c and
// through SNMPv3 with privacy: every value in the order asked, an object the agent does not have
// as NULL with its exception tag, and requests the client refuses to send.
#include <gtest/gtest.h>

#include <string>

#include "net/snmp_profiles.h"
#include "net/snmp_request.h"
#include "net/snmp_v3.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

TEST(SnmpGetVariables, ReadsEveryVariableOfOneRequestInOrder) {
  Snmpd agent("createUser topo-priv SHA \"authpass-priv\" AES \"privpass-priv\"\nrouser topo-priv priv\n");
  ASSERT_TRUE(agent.ready());
  SnmpProfile p;
  p.name = "priv";
  p.user = "topo-priv";
  p.auth = SnmpAuth::Sha1;
  p.authPassphrase = "authpass-priv";
  p.priv = SnmpPriv::Aes128;
  p.privPassphrase = "privpass-priv";
  snmpSetProfiles({p});
  const std::string base = Snmpd::kPassBase;
  for (const char* community : {Snmpd::kCommunity, "@priv"}) {
    SCOPED_TRACE(community);
    SnmpVarBind v[5] = {SnmpVarBind((base + ".3").c_str()), SnmpVarBind((base + ".2").c_str()),
                        SnmpVarBind(".1.3.6.1.2.1.2.2.1.10.999999"), SnmpVarBind((base + ".1").c_str()),
                        SnmpVarBind(".1.3.6.1.2.1.1.5.0")};
    uint8_t tags[5] = {};
    bool answered = false;
    ASSERT_TRUE(snmpGetVariables(community, agent.address(), agent.port(), v, 5, 2000, tags, &answered))
        << snmpLastProblem();
    EXPECT_TRUE(answered);
    uint32_t gauge = 0, counter = 0;
    uint64_t wide = 0;
    EXPECT_TRUE(varBindGauge32(v[0], gauge));
    EXPECT_EQ(gauge, 4294967295u);
    EXPECT_TRUE(varBindCounter64(v[1], wide));
    EXPECT_EQ(wide, 12345678901234567890ull);
    EXPECT_EQ(v[2].valueType, kSnmpNull);
    EXPECT_TRUE(tags[2] == kSnmpNoSuchInstance || tags[2] == kSnmpNoSuchObject) << int(tags[2]);
    EXPECT_TRUE(varBindCounter32(v[3], counter));
    EXPECT_EQ(counter, 4000000000u);
    char name[64] = "";
    EXPECT_TRUE(varBindString(v[4], name, sizeof name));
    EXPECT_STREQ(name, Snmpd::kSysName);
    EXPECT_EQ(tags[4], kSnmpOctetString);
  }
  // Nothing to ask, too much to ask, or an empty identifier: refused before anything is sent.
  SnmpVarBind many[kSnmpMostRequestVariables + 1];
  for (auto& m : many) oidFromText(m, ".1.3.6.1.2.1.1.5.0");
  bool answered = true;
  EXPECT_FALSE(snmpGetVariables(Snmpd::kCommunity, agent.address(), agent.port(), many, 0, 500, nullptr, &answered));
  EXPECT_FALSE(answered);
  EXPECT_FALSE(snmpGetVariables(Snmpd::kCommunity, agent.address(), agent.port(), many,
                                kSnmpMostRequestVariables + 1, 500));
  EXPECT_TRUE(snmpGetVariables(Snmpd::kCommunity, agent.address(), agent.port(), many, kSnmpMostRequestVariables,
                               2000));
  SnmpVarBind empty[2] = {SnmpVarBind(".1.3.6.1.2.1.1.5.0"), SnmpVarBind()};
  EXPECT_FALSE(snmpGetVariables(Snmpd::kCommunity, agent.address(), agent.port(), empty, 2, 500));
  // A wrong community: no answer at all.
  SnmpVarBind one[1] = {SnmpVarBind(".1.3.6.1.2.1.1.5.0")};
  EXPECT_FALSE(snmpGetVariables("wrong", agent.address(), agent.port(), one, 1, 300, nullptr, &answered));
  EXPECT_FALSE(answered);
  snmpSetProfiles({});
  snmpV3ForgetAgents();
}

}  // namespace
}  // namespace topo
