// Prints what the table walk and SNMPv3 cost, against an snmpd started here on loopback:
//   - a walk of all of mib-2 and of the whole agent with the GETBULK walk (25 rows a request),
//     with the GetNext walk, and with Net-SNMP's snmpbulkwalk -Cr25 and snmpwalk on the same
//     subtrees (one process each, as a script would run them);
//   - one SNMPv3 authPriv get (SHA-256, AES-128) against one v2c get, both after the first, and
//     the first v3 get of a fresh process (engine-id discovery and the passphrase-to-key step).
#include <chrono>
#include <cstdio>
#include <string>

#include "net/snmp_client.h"
#include "net/snmp_profiles.h"
#include "net/snmp_v3.h"
#include "net/snmp_walk.h"
#include "tests/net/net_test_support.h"

using namespace topo;
using namespace topo::nettest;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The machine is shared: every figure is the best of a few runs.
constexpr int kRepeats = 7;
template <typename F>
double bestOf(F run) {
  double best = 1e30;
  for (int i = 0; i < kRepeats; ++i) best = std::min(best, run());
  return best;
}

double timeCommand(const std::string& command) {
  auto start = Clock::now();
  int rc = std::system((command + " >/dev/null 2>&1").c_str());
  double t = secondsSince(start);
  return rc == 0 ? t : -t;
}

}  // namespace

int main() {
  Snmpd agent(
      "createUser bench-priv SHA-256 \"bench-auth-pass\" AES \"bench-priv-pass\"\n"
      "rouser bench-priv priv\n");
  if (!agent.ready()) {
    fprintf(stderr, "snmpd did not start\n");
    return 1;
  }
  SnmpProfile profile;
  profile.name = "bench";
  profile.user = "bench-priv";
  profile.auth = SnmpAuth::Sha256;
  profile.authPassphrase = "bench-auth-pass";
  profile.priv = SnmpPriv::Aes128;
  profile.privPassphrase = "bench-priv-pass";
  snmpSetProfiles({profile});

  const std::string where = "127.0.0.1:" + std::to_string(agent.port());
  const std::string tools = "MIBS= SNMP_PERSISTENT_DIR='" + agent.dir() + "' ";
  printf("walks (best of %d), loopback snmpd:\n", kRepeats);
  for (const char* subtree : {".1.3.6.1.2.1", ".1.3.6.1"}) {
    const SnmpVarBind column(subtree);
    SnmpWalkResult bulk, next;
    auto count = [](const SnmpVarBind&) { return true; };
    // The four in turn in every round, so that the agent's own cache reloads (its process
    // table, for one) fall on each of them alike; the best round of each is kept.
    double bulkSeconds = 1e30, nextSeconds = 1e30, bulkwalk = 1e30, walk = 1e30;
    for (int round = 0; round < kRepeats; ++round) {
      auto start = Clock::now();
      bulk = snmpWalk(Snmpd::kCommunity, agent.address(), agent.port(), column, 2000, 1000000, count);
      bulkSeconds = std::min(bulkSeconds, secondsSince(start));
      start = Clock::now();
      next = snmpWalkGetNext(Snmpd::kCommunity, agent.address(), agent.port(), column, 2000,
                             1000000, count);
      nextSeconds = std::min(nextSeconds, secondsSince(start));
      bulkwalk = std::min(bulkwalk, timeCommand(tools + "snmpbulkwalk -v2c -c " + Snmpd::kCommunity +
                                                " -Cr25 -On -M /dev/null " + where + " " + subtree));
      walk = std::min(walk, timeCommand(tools + "snmpwalk -v2c -c " + Snmpd::kCommunity +
                                        " -On -M /dev/null " + where + " " + subtree));
    }
    printf("  %-13s %5d rows  GETBULK walk %4d requests %.3f s | GetNext walk %5d requests "
           "%.3f s | snmpbulkwalk -Cr25 %.3f s | snmpwalk %.3f s | GETBULK/snmpbulkwalk %.2fx\n",
           subtree, bulk.rows, bulk.requests, bulkSeconds, next.requests, nextSeconds, bulkwalk,
           walk, bulkSeconds / bulkwalk);
  }

  // One get of sysName, v2c and SNMPv3 authPriv, after a first one that is not counted.
  const int gets = 2000;
  auto getsPerSecond = [&](const char* community) {
    SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
    snmpGet(community, agent.address(), agent.port(), v, 2000);
    return bestOf([&] {
      auto start = Clock::now();
      int good = 0;
      for (int i = 0; i < gets; ++i) {
        SnmpVarBind w(".1.3.6.1.2.1.1.5.0");
        good += snmpGet(community, agent.address(), agent.port(), w, 2000) ? 1 : 0;
      }
      if (good != gets) fprintf(stderr, "%s: %d of %d answered\n", community, good, gets);
      return secondsSince(start);
    });
  };
  snmpV3ForgetAgents();
  auto first = Clock::now();
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  const bool answered = snmpGet("@bench", agent.address(), agent.port(), v, 2000);
  const double firstSeconds = secondsSince(first);
  const double v2 = getsPerSecond(Snmpd::kCommunity);
  const double v3 = getsPerSecond("@bench");
  printf("gets of sysName (best of %d x %d): v2c %.1f us each | SNMPv3 authPriv SHA-256/AES-128 "
         "%.1f us each (%.2fx) | first SNMPv3 get with discovery and keys %.1f ms%s\n",
         kRepeats, gets, v2 * 1e6 / gets, v3 * 1e6 / gets, v3 / v2, firstSeconds * 1e3,
         answered ? "" : " (unanswered)");
  return 0;
}
