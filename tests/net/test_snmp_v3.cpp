// SNMPv3 against Net-SNMP's snmpd with users of every level and hash (createUser lines written
// by the test): reads through "@name" profiles, the reports an agent sends for a wrong
// passphrase, an unknown user or a level the user does not have, and an agent restarted
// between two requests (its boots counter grows, the client synchronises again).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/snmp_client.h"
#include "net/snmp_profiles.h"
#include "net/snmp_request.h"
#include "net/snmp_v3.h"
#include "net/snmp_walk.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

const char* kSysNameOid = ".1.3.6.1.2.1.1.5.0";

std::string users() {
  return "createUser topo-noauth\n"
         "createUser topo-sha1 SHA \"authpass-sha1\"\n"
         "createUser topo-sha224 SHA-224 \"authpass-sha224\"\n"
         "createUser topo-sha256 SHA-256 \"authpass-sha256\"\n"
         "createUser topo-sha384 SHA-384 \"authpass-sha384\"\n"
         "createUser topo-sha512 SHA-512 \"authpass-sha512\"\n"
         "createUser topo-priv SHA \"authpass-priv\" AES \"privpass-priv\"\n"
         "createUser topo-priv512 SHA-512 \"authpass-p512\" AES \"privpass-p512\"\n"
         "rouser topo-noauth noauth\n"
         "rouser topo-sha1 auth\n"
         "rouser topo-sha224 auth\n"
         "rouser topo-sha256 auth\n"
         "rouser topo-sha384 auth\n"
         "rouser topo-sha512 auth\n"
         "rouser topo-priv priv\n"
         "rouser topo-priv512 priv\n";
}

SnmpProfile profile(const char* name, const char* user, SnmpAuth auth = SnmpAuth::None,
                    const char* authPass = "", SnmpPriv priv = SnmpPriv::None,
                    const char* privPass = "") {
  SnmpProfile p;
  p.name = name;
  p.user = user;
  p.auth = auth;
  p.authPassphrase = authPass;
  p.priv = priv;
  p.privPassphrase = privPass;
  return p;
}

std::vector<SnmpProfile> profiles() {
  return {
      profile("plain", "topo-noauth"),
      profile("sha1", "topo-sha1", SnmpAuth::Sha1, "authpass-sha1"),
      profile("sha224", "topo-sha224", SnmpAuth::Sha224, "authpass-sha224"),
      profile("sha256", "topo-sha256", SnmpAuth::Sha256, "authpass-sha256"),
      profile("sha384", "topo-sha384", SnmpAuth::Sha384, "authpass-sha384"),
      profile("sha512", "topo-sha512", SnmpAuth::Sha512, "authpass-sha512"),
      profile("priv", "topo-priv", SnmpAuth::Sha1, "authpass-priv", SnmpPriv::Aes128,
              "privpass-priv"),
      profile("priv512", "topo-priv512", SnmpAuth::Sha512, "authpass-p512", SnmpPriv::Aes128,
              "privpass-p512"),
      // What goes wrong in the field.
      profile("wrong-auth", "topo-sha1", SnmpAuth::Sha1, "not-the-passphrase"),
      profile("wrong-hash", "topo-sha1", SnmpAuth::Sha256, "authpass-sha1"),
      profile("stranger", "nobody-here", SnmpAuth::Sha1, "authpass-sha1"),
      profile("no-priv-user", "topo-sha1", SnmpAuth::Sha1, "authpass-sha1", SnmpPriv::Aes128,
              "privpass-sha1"),
      profile("wrong-priv", "topo-priv", SnmpAuth::Sha1, "authpass-priv", SnmpPriv::Aes128,
              "not-the-privpass"),
      profile("too-low", "topo-priv", SnmpAuth::Sha1, "authpass-priv"),
  };
}

class SnmpV3Agent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    agent_ = new Snmpd(users());
    snmpSetProfiles(profiles());
  }
  static void TearDownTestSuite() {
    delete agent_;
    agent_ = nullptr;
    snmpV3ForgetAgents();
  }
  void SetUp() override { ASSERT_TRUE(agent_->ready()) << "snmpd did not answer on loopback"; }

  static bool readName(const char* community, std::string& name, int timeoutMs = 2000) {
    SnmpVarBind v(kSysNameOid);
    if (!snmpGet(community, agent_->address(), agent_->port(), v, timeoutMs)) return false;
    char text[64] = "";
    if (!varBindString(v, text, sizeof text)) return false;
    name = text;
    return true;
  }
  static Snmpd* agent_;
};
Snmpd* SnmpV3Agent::agent_ = nullptr;

TEST_F(SnmpV3Agent, ReadsAtEveryLevelAndWithEveryHash) {
  for (const char* name : {"@plain", "@sha1", "@sha224", "@sha256", "@sha384", "@sha512", "@priv",
                           "@priv512"}) {
    SCOPED_TRACE(name);
    std::string sysName;
    ASSERT_TRUE(readName(name, sysName)) << snmpLastProblem();
    EXPECT_EQ(sysName, Snmpd::kSysName);
    EXPECT_STREQ(snmpLastProblem(), "");
    // GetNext from the system group's start lands on sysDescr.0.
    SnmpVarBind next(".1.3.6.1.2.1.1");
    ASSERT_TRUE(snmpGetNext(name, agent_->address(), agent_->port(), next, 2000));
    EXPECT_EQ(oidCompare(next, SnmpVarBind(".1.3.6.1.2.1.1.1.0")), kOidEqual);
  }
}

TEST_F(SnmpV3Agent, BulkWalkThroughPrivacyGivesTheCommunitysRows) {
  const SnmpVarBind column(".1.3.6.1.2.1.2");
  std::vector<Bytes> v2, v3;
  auto into = [](std::vector<Bytes>& rows) {
    return [&rows](const SnmpVarBind& v) {
      rows.emplace_back(v.oidBytes.get(), v.oidBytes.get() + v.oidLength);
      return true;
    };
  };
  SnmpWalkResult a = snmpWalk(Snmpd::kCommunity, agent_->address(), agent_->port(), column, 2000,
                              10000, into(v2));
  SnmpWalkResult b = snmpWalk("@priv512", agent_->address(), agent_->port(), column, 2000, 10000,
                              into(v3));
  ASSERT_EQ(a.end, SnmpWalkEnd::Finished);
  ASSERT_EQ(b.end, SnmpWalkEnd::Finished) << snmpLastProblem();
  EXPECT_FALSE(b.fellBack);
  EXPECT_GT(v3.size(), 20u);
  EXPECT_EQ(v2, v3);
}

TEST_F(SnmpV3Agent, RefusalsEndWithAClearMessage) {
  struct Case {
    const char* community;
    const char* problem;
  };
  const Case cases[] = {
      {"@wrong-auth", "SNMPv3: wrong digest (check the authentication passphrase and protocol)."},
      {"@wrong-hash", "SNMPv3: wrong digest (check the authentication passphrase and protocol)."},
      {"@stranger", "SNMPv3: unknown user name."},
      {"@no-priv-user", "SNMPv3: the agent does not allow this security level for the user."},
      // Net-SNMP drops a request it cannot decrypt without a report.
      {"@wrong-priv", "SNMPv3: no answer (an agent also keeps silent when the privacy passphrase "
                      "is wrong)."},
      {"@missing", "SNMPv3 profile \"missing\" not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.community);
    std::string name;
    EXPECT_FALSE(readName(c.community, name, 1000));
    EXPECT_STREQ(snmpLastProblem(), c.problem);
  }
  // A user whose access needs privacy, asked with authentication only, gets no variable: the
  // agent answers with an error (authorizationError) and nothing is read.
  std::string name;
  EXPECT_FALSE(readName("@too-low", name, 1000));
}

TEST_F(SnmpV3Agent, AgentRestartedBetweenTwoRequests) {
  std::string name;
  ASSERT_TRUE(readName("@priv", name)) << snmpLastProblem();
  agent_->stop();
  ASSERT_TRUE(agent_->start());
  // The agent counts one more boot and starts its time again: the first request is outside its
  // time window, its authenticated report gives the new boots and time, the request is sent
  // again.
  const uint64_t before = snmpV3Datagrams();
  ASSERT_TRUE(readName("@priv", name)) << snmpLastProblem();
  EXPECT_EQ(name, Snmpd::kSysName);
  EXPECT_EQ(snmpV3Datagrams() - before, 2u);
  // From then on one datagram per request.
  ASSERT_TRUE(readName("@priv", name)) << snmpLastProblem();
  EXPECT_EQ(snmpV3Datagrams() - before, 3u);
}

// Pollers and discovery ask from several threads at once: they share the agent's engine record
// and the localised keys (run under ThreadSanitizer too).
TEST_F(SnmpV3Agent, ThreadsShareTheAgentsEngineAndKeys) {
  snmpV3ForgetAgents();
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (const char* name : {"@priv", "@priv512", "@sha256", "@priv"}) {
    threads.emplace_back([&good, name] {
      for (int i = 0; i < 15; ++i) {
        std::string sysName;
        if (readName(name, sysName) && sysName == Snmpd::kSysName) ++good;
      }
      SnmpWalkResult w = snmpWalk(name, agent_->address(), agent_->port(),
                                  SnmpVarBind(".1.3.6.1.2.1.1"), 2000, 1000,
                                  [](const SnmpVarBind&) { return true; });
      if (w.end == SnmpWalkEnd::Finished && w.rows > 5) ++good;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good, 4 * 16);
}

TEST(SnmpV3NoAgent, SilenceIsNoAnswer) {
  snmpSetProfiles(profiles());
  SnmpVarBind v(kSysNameOid);
  FakeAgent silent([](const ParsedRequest&, const Bytes&) {
    FakeAgent::Answer a;
    a.silent = true;
    return a;
  });
  EXPECT_FALSE(snmpGet("@priv", ipv4("127.0.0.1"), silent.port(), v, 200));
  EXPECT_STREQ(snmpLastProblem(), "SNMPv3: no answer to the engine-id discovery.");
  // The one datagram sent is the discovery request: no user name, no passphrase on the wire.
  auto requests = silent.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string wire(requests[0].begin(), requests[0].end());
  EXPECT_EQ(wire.find("topo-priv"), std::string::npos);
  EXPECT_EQ(wire.find("pass"), std::string::npos);
}

}  // namespace
}  // namespace topo
