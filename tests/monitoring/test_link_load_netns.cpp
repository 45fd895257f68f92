// A link coloured by its live load against a real agent: snmpd in a network namespace of the
// test's own, reached over a veth pair whose agent side reports 2 Mbit/s (ifHighSpeed 2, ifSpeed
// 2000000). After each sample the test sends a bounded number of UDP frames across the link,
// 10 %, 50 % and 90 % of what 2 Mbit/s carries in one 5 s interval; the reading and the colour
// of the connector follow. A second interface that is removed while coloured turns grey.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "model/object_ids.h"
#include "monitoring/link_loads.h"
#include "monitoring/monitoring_state.h"
#include "tests/model/test_nodes_fixture.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo::testing {
namespace {

constexpr const char* kNs = "tl-load";
constexpr const char* kRootLink = "tll-root";
constexpr const char* kAgentLink = "tll-agent";
constexpr const char* kGoneLink = "tll-gone";
constexpr const char* kRootAddress = "198.19.250.1";
constexpr const char* kAgentAddress = "198.19.250.2";
constexpr const char* kCommunity = "loadtest";
constexpr int kFrameBytes = 1042;      // 1000 bytes of UDP payload in an Ethernet frame
constexpr double kSpeedBps = 2000000;  // what the agent reports for the link
constexpr int kIntervalMs = 5000;

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void teardown() {
  run(std::string("ip link del ") + kRootLink);
  run(std::string("ip netns pids ") + kNs + " 2>/dev/null | xargs -r kill -9");
  run(std::string("ip netns del ") + kNs);
}

// The namespace, the veth pair, a second veth pair inside it, and snmpd serving both.
class LoadNetwork {
 public:
  // Held while the network is up, so that two runs of this test on one machine take turns.
  std::string up() {
    lock_ = open("/run/lock/topolumina-load-netns.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) return "cannot take the namespace lock";
    teardown();
    const std::string ns = kNs;
    for (const std::string& c :
         {"ip netns add " + ns, "ip link add " + std::string(kRootLink) + " type veth peer name " + kAgentLink +
                                    " netns " + ns,
          "ip addr add " + std::string(kRootAddress) + "/30 dev " + kRootLink,
          "ip link set " + std::string(kRootLink) + " up", "ip -n " + ns + " link set lo up",
          "ip -n " + ns + " addr add " + kAgentAddress + "/30 dev " + kAgentLink,
          "ip -n " + ns + " link set " + kAgentLink + " up",
          "ip -n " + ns + " link add " + kGoneLink + " type veth peer name tll-gone-peer",
          "ip -n " + ns + " link set " + kGoneLink + " up", "ip -n " + ns + " link set tll-gone-peer up"})
      if (!run(c)) return "failed: " + c;
    const std::string index = output("ip -n " + ns + " -o link show " + kAgentLink + " | cut -d: -f1");
    const int row = std::atoi(index.c_str());
    if (row <= 0) return "no index for " + std::string(kAgentLink);
    char folder[] = "/tmp/tll-agent-XXXXXX";
    if (!mkdtemp(folder)) return "no folder";
    dir_ = folder;
    std::ofstream(dir_ + "/snmpd.conf") << "agentaddress udp:" << kAgentAddress << ":161\n"
                                        << "rocommunity " << kCommunity << " " << kRootAddress << "\n"
                                        << "interface_fadeout 1\n"
                                        << "override .1.3.6.1.2.1.31.1.1.1.15." << row << " unsigned 2\n"
                                        << "override .1.3.6.1.2.1.2.2.1.5." << row << " unsigned 2000000\n";
    pid_ = fork();
    if (pid_ == 0) {
      int log = open((dir_ + "/snmpd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      setenv("SNMP_PERSISTENT_DIR", dir_.c_str(), 1);
      setenv("MIBS", "", 1);
      const std::string conf = dir_ + "/snmpd.conf";
      execl("/usr/sbin/ip", "ip", "netns", "exec", kNs, "/usr/sbin/snmpd", "-f", "-Lo", "-C", "-c", conf.c_str(),
            "-M", "/dev/null", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      SnmpVarBind v(".1.3.6.1.2.1.1.3.0");
      if (snmpGet(kCommunity, nettest::ipv4(kAgentAddress), 161, v, 100)) return "";
      usleep(50000);
    }
    return "snmpd in the namespace does not answer";
  }
  ~LoadNetwork() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
    teardown();
    if (!dir_.empty()) run("rm -rf '" + dir_ + "'");
    if (lock_ >= 0) close(lock_);
  }

 private:
  int lock_ = -1;
  pid_t pid_ = -1;
  std::string dir_;
};

// A UDP socket bound in the namespace, never read: the frames sent to it are counted by the
// interface and then dropped, and no ICMP error comes back to add octets the other way.
int sinkInNamespace(uint16_t& port) {
  const int self = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  const int other = open((std::string("/run/netns/") + kNs).c_str(), O_RDONLY | O_CLOEXEC);
  int s = -1;
  if (self >= 0 && other >= 0 && setns(other, CLONE_NEWNET) == 0) {
    s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = nettest::ipv4(kAgentAddress);
    int small = 4096;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    socklen_t l = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(s);
      s = -1;
    } else {
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
      port = ntohs(a.sin_port);
    }
    if (setns(self, CLONE_NEWNET) != 0) std::abort();  // the test must go on in its own namespace
  }
  if (self >= 0) close(self);
  if (other >= 0) close(other);
  return s;
}

// `frames` frames of 1000 payload bytes to the sink, spread over about one second.
void sendFrames(int frames, uint16_t port) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = nettest::ipv4(kAgentAddress);
  char payload[1000] = {};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    sendto(s, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / frames));
  }
  close(s);
}

class LinkLoadNetnsTest : public NodesTest {
 protected:
  int32_t link(int32_t dev, const char* name, float z) {
    const int32_t net = addElement(d, V(6, 0, z), V(), V(1, 1, 1), Rgb{1, 2, 3}, kBox, &meshes, nodes.get());
    EXPECT_TRUE(setElementL3Kind(d, net, L3KindNetwork));
    const int32_t c = addConnector(d, dev, -1, net, -1, ShapeLine, Rgb{40, 40, 40}, 0.1f, V(), V(), nodes.get());
    Connector* con = liveConnector(d, c);
    L3Interface* iface = createConnectorInterface(con->l3Interface, con, usedElement(d, dev)->l3Device.get(),
                                                  usedElement(d, net)->l3Network.get());
    EXPECT_NE(iface, nullptr);
    iface->name = name;
    return c;
  }
  // Runs frames until the poller took `count` samples of the link in `slot` since `after`.
  const LinkLoadView* waitSamples(MonitoringState& state, int32_t slot, uint32_t count, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      updateLinkLoads(state, d);
      const LinkLoadView* v = findLinkLoad(state, slot);
      if (v && v->samples >= count) return v;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return findLinkLoad(state, slot);
  }
  irr::video::SColor segmentColour(int32_t slot) {
    irr::scene::ISceneNode* n = nodes->findNode(segmentId(slot, 0));
    return n ? n->getMaterial(0).DiffuseColor : irr::video::SColor(0);
  }
};

TEST_F(LinkLoadNetnsTest, TheColourFollowsTheRateSentAcrossTheLink) {
  if (geteuid() != 0 || !run("ip netns list") || !run("test -x /usr/sbin/snmpd"))
    GTEST_SKIP() << "network namespaces and snmpd are needed (as root)";
  LoadNetwork network;
  const std::string why = network.up();
  ASSERT_EQ(why, "");
  uint16_t sinkPort = 0;
  const int sink = sinkInNamespace(sinkPort);
  ASSERT_GE(sink, 0);

  const int32_t dev = addElement(d, V(), V(), V(1, 1, 1), Rgb{1, 2, 3}, kBox, &meshes, nodes.get());
  ASSERT_TRUE(setElementL3Kind(d, dev, L3KindDevice));
  L3Device& device = *usedElement(d, dev)->l3Device;
  device.mgmtIPv4 = {198, 19, 250, 2};
  device.community = kCommunity;
  const int32_t traffic = link(dev, kAgentLink, 0);
  const int32_t gone = link(dev, kGoneLink, 6);

  MonitoringState state(context.sceneManager, nodes.get());
  state.linkLoads.intervalMs = kIntervalMs;
  ASSERT_TRUE(startAllLinkLoads(state, d).empty());
  EXPECT_EQ(segmentColour(traffic), irr::video::SColor(kLinkLoadUnknownColour));

  // The first sample is the starting point; each later one closes an interval whose frames were
  // all sent in its first second, so the agent's counters hold them whole at its end.
  const LinkLoadView* v = waitSamples(state, traffic, 1);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->samples, 1u);
  EXPECT_FALSE(v->reading.known());
  uint32_t previousRed = 0, previousGreen = 255;
  std::vector<double> seen;
  for (double percent : {10.0, 50.0, 90.0}) {
    const uint32_t before = v->samples;
    const int frames = static_cast<int>(kSpeedBps * kIntervalMs / 1000 * percent / 100 / 8 / kFrameBytes);
    sendFrames(frames, sinkPort);
    v = waitSamples(state, traffic, before + 1);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->samples, before + 1);
    ASSERT_TRUE(v->reading.known()) << percent;
    seen.push_back(v->reading.percent);
    EXPECT_EQ(v->reading.speedBps, 2000000u);
    // The poller's pass comes within half a second of the interval's end either way.
    EXPECT_NEAR(v->reading.percent, percent, percent * 0.12 + 2) << linkLoadText(v->reading);
    const irr::video::SColor shown = segmentColour(traffic);
    EXPECT_EQ(shown, irr::video::SColor(linkLoadColourForPercent(v->reading.percent)));
    // Towards yellow red rises; past it green falls.
    if (percent <= 50) EXPECT_GT(shown.getRed(), previousRed) << percent;
    if (percent > 50) EXPECT_LT(shown.getGreen(), previousGreen) << percent;
    previousRed = shown.getRed();
    previousGreen = shown.getGreen();
  }
  std::printf("readings: %.1f %% %.1f %% %.1f %%\n", seen[0], seen[1], seen[2]);

  // The idle second interface was known (its veth says 10 Gbit/s), then it is removed.
  const LinkLoadView* g = findLinkLoad(state, gone);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->reading.known());
  EXPECT_LT(g->reading.percent, 1.0);
  ASSERT_TRUE(run(std::string("ip -n ") + kNs + " link del " + kGoneLink));
  const uint32_t before = g->samples;
  g = waitSamples(state, gone, before + 2);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->reading.known());
  EXPECT_EQ(segmentColour(gone), irr::video::SColor(kLinkLoadUnknownColour));
  close(sink);
}

}  // namespace
}  // namespace topo::testing
