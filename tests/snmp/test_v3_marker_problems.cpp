// A running SNMP monitor whose agent refuses its SNMPv3 profile says why where the user looks:
// the hover description of its red marker reads the agent's problem ("SNMPv3: unknown user
// name.") instead of the kind line, never a passphrase. Markers of checks that do not use SNMP
// keep their kind line, a profile the agent accepts shows none, and the text goes when the
// profile is mended.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "model/l3_monitor.h"
#include "monitoring/monitor_markers.h"
#include "monitoring/monitoring_state.h"
#include "net/snmp_profiles.h"
#include "net/snmp_v3.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

const char* kAuthPass = "marker-auth-Pass1";
const char* kPrivPass = "marker-priv-Pass2";

SnmpProfile profile(const char* name, const char* user, const char* authPass = kAuthPass) {
  SnmpProfile p;
  p.name = name;
  p.user = user;
  p.auth = SnmpAuth::Sha256;
  p.authPassphrase = authPass;
  p.priv = SnmpPriv::Aes128;
  p.privPassphrase = kPrivPass;
  return p;
}

Monitor monitorOf(uint8_t kind, const char* name) {
  Monitor m = makeMonitor();
  m.kind = kind;
  m.name = name;
  setMonitorFrequency(m, 10000);
  return m;
}

// Starts the monitor on the agent and gives it a marker as the monitor commands do (no scene).
void start(MonitoringState& state, const Monitor& m, const nettest::Snmpd& agent,
           const std::string& community) {
  const int32_t id = addMonitorToPoller(state, m, agent.address(), agent.port(), community);
  ASSERT_GE(id, 0) << state.lastError;
  MonitorMarker marker;
  marker.monitorId = id;
  marker.kind = m.kind;
  marker.name = m.name;
  marker.description = markerDescription(m);
  marker.address = agent.address();
  state.markers.push_back(marker);
}

// Runs frames until `done` holds or `seconds` pass.
template <typename F>
bool framesUntil(MonitoringState& state, F done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    updateMonitoringFrame(state);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(Snmpv3MarkerProblems, ARefusedProfileIsNamedOnTheMarkerUntilItIsMended) {
  nettest::Snmpd agent(std::string("createUser topo-mark SHA-256 \"") + kAuthPass + "\" AES \"" +
                       kPrivPass + "\"\nrouser topo-mark priv\n");
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  snmpSetProfiles({profile("good", "topo-mark"), profile("stranger", "nobody-here"),
                   profile("wrong", "topo-mark", "not-the-passphrase")});

  MonitoringState state(nullptr, nullptr);
  // Markers 0 and 1 on "@stranger" (SNMP Ping, and a TCP check that does not use SNMP),
  // 2 on "@wrong", 3 on "@good".
  start(state, monitorOf(MonitorSnmpPing, "snmp"), agent, "@stranger");
  start(state, monitorOf(MonitorTcpService, "tcp"), agent, "@stranger");
  Monitor status = monitorOf(MonitorInterfaceStatus, "lo status");
  status.text = "lo";
  start(state, status, agent, "@wrong");
  start(state, monitorOf(MonitorSnmpPing, "good"), agent, "@good");
  ASSERT_EQ(state.markers.size(), 4u);
  const auto& m = state.markers;
  EXPECT_EQ(markerHoverLine(m[0]), "SNMP PING monitor") << "no problem before the first check";

  ASSERT_TRUE(framesUntil(state, [&] { return !m[0].problem.empty() && !m[2].problem.empty() && m[3].up; }, 16))
      << "problems: \"" << m[0].problem << "\" \"" << m[2].problem << "\"";
  EXPECT_FALSE(m[0].up);
  EXPECT_EQ(markerHoverLine(m[0]), "SNMPv3: unknown user name.");
  EXPECT_EQ(markerHoverLine(m[1]), "TCP port 80") << "a check without SNMP keeps its kind line";
  EXPECT_EQ(markerHoverLine(m[2]),
            "SNMPv3: wrong digest (check the authentication passphrase and protocol).");
  EXPECT_EQ(markerHoverLine(m[3]), "SNMP PING monitor");
  EXPECT_TRUE(m[3].problem.empty());
  for (const MonitorMarker& marker : m) {
    EXPECT_EQ(marker.problem.find(kAuthPass), std::string::npos);
    EXPECT_EQ(marker.problem.find("not-the-passphrase"), std::string::npos);
    EXPECT_EQ(marker.problem.find(kPrivPass), std::string::npos);
  }

  // The user mends the profiles: the next checks succeed and the problem text goes.
  snmpSetProfiles({profile("good", "topo-mark"), profile("stranger", "topo-mark"),
                   profile("wrong", "topo-mark")});
  snmpV3ForgetAgents();
  ASSERT_TRUE(framesUntil(state, [&] { return m[0].up && m[2].up; }, 16));
  EXPECT_TRUE(m[0].problem.empty());
  EXPECT_TRUE(m[2].problem.empty());
  EXPECT_EQ(markerHoverLine(m[0]), "SNMP PING monitor");
  EXPECT_EQ(markerHoverLine(m[2]), "If lo status");
  stopAllPolling(state);
  snmpV3ForgetAgents();
}

}  // namespace
}  // namespace topo
