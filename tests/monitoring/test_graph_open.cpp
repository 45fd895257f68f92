// Opening and closing live graphs against real agents (snmpd on loopback, and the fake agent for
// replies snmpd never sends): every set-up error text with nothing left behind, shared samplers,
// one graph per id, the interface columns of the four traffic metric types, and samples that go
// from the poller thread through the frame update into the graph's arrays.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "monitoring/graph_set.h"
#include "monitoring/monitoring_state.h"
#include "platform/ticks.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo {
namespace {

using namespace montest;
using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& condition, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class FakeTicks {
 public:
  FakeTicks() { platform::setTickSource([this] { return now_.load(); }); }
  ~FakeTicks() { platform::setTickSource({}); }
  void advance(uint32_t ms) { now_ += ms; }

 private:
  std::atomic<uint32_t> now_{5000000};
};

MetricDefinition metricOf(uint8_t type, const std::string& target, const char* name = "m",
                          const std::string& community = Snmpd::kCommunity, const char* host = "127.0.0.1") {
  MetricDefinition m;
  m.metricType = type;
  m.target = target;
  m.name = name;
  m.host = host;
  m.community = community;
  return m;
}

GraphDefinition graphOf(std::vector<MetricDefinition> metrics, int32_t intervalMs = 5000, int32_t points = 10) {
  GraphDefinition g;
  g.name = "test graph";
  g.pollIntervalMs = intervalMs;
  g.points = points;
  g.metrics = std::move(metrics);
  return g;
}

const std::string kPass = Snmpd::kPassBase;

size_t samplerCount(MonitoringState& state) {
  size_t n = 0;
  for (auto& p : state.pollers) {
    std::unique_lock<std::mutex> lock = p->lockForChange();
    n += p->samplers().size();
  }
  return n;
}

class GraphOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!agent.ready()) GTEST_SKIP() << "snmpd did not start";
  }
  bool open(const GraphDefinition& g, uint32_t id, uint16_t port = 0) {
    return openGraph(state, state.graphs, g, id, irr::core::vector3df(1, 2, 3), port ? port : agent.port());
  }
  Snmpd agent;
  MonitoringState state{nullptr, nullptr};
};

TEST_F(GraphOpen, EachSetUpFailureSaysWhyAndLeavesNothing) {
  std::vector<MetricDefinition> five(5, metricOf(0, kPass + ".1"));
  MetricDefinition ipv6 = metricOf(0, kPass + ".1");
  ipv6.host = "::1";
  struct Case {
    const char* what;
    GraphDefinition graph;
    const char* error;
  } cases[] = {
      {"no metric", graphOf({}), "Too few or too many metrics"},
      {"five metrics", graphOf(five), "Too few or too many metrics"},
      {"an IPv6 host", graphOf({ipv6}), "IPv6 is not yet supported."},
      {"an unknown metric type", graphOf({metricOf(5, "lo")}), "Unknown metric type."},
      {"an OID without a value", graphOf({metricOf(0, ".1.3.6.1.2.1.1.99.0")}), "Unsupported OID type."},
      {"text that is no OID", graphOf({metricOf(0, "not an oid")}), "Can't contact destination."},
      {"a string value", graphOf({metricOf(0, kPass + ".7")}), "Unsupported OID type."},
      {"an address value", graphOf({metricOf(0, kPass + ".5")}), "Unsupported OID type."},
      {"a wrong community", graphOf({metricOf(0, kPass + ".1", "m", "nobody")}), "Can't contact destination."},
      {"types that differ", graphOf({metricOf(0, kPass + ".1"), metricOf(0, kPass + ".6")}), "OID types don't match."},
      {"an interface that is not there", graphOf({metricOf(1, "nosuch0")}), "If nosuch0 not found"},
      {"the 64-bit column of a missing interface", graphOf({metricOf(4, "nosuch1")}), "If nosuch1 not found"},
      {"points no window could set", graphOf({metricOf(0, kPass + ".1")}, 5000, 2000000000), "Can't create metric."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.lastError.clear();
    EXPECT_FALSE(open(c.graph, elementGraphId(0, 3)));
    EXPECT_EQ(state.lastError, c.error);
    EXPECT_TRUE(state.graphs.graphs.empty());
    EXPECT_EQ(samplerCount(state), 0u);
  }
}

TEST_F(GraphOpen, TheInterfaceWalkNamesItsOwnFailures) {
  using Answer = FakeAgent::Answer;
  // Silent: the first request of the walk fails.
  FakeAgent silent([](const ParsedRequest&, const Bytes&) { return Answer{{}, false, true}; });
  // ifDescr row 1 holds an INTEGER instead of a name.
  FakeAgent wrong([](const ParsedRequest& r, const Bytes&) {
    return Answer{response(r.requestIdContent, {0x00}, varBindItem(oidBytes(".1.3.6.1.2.1.2.2.1.2.1"), 0x02, {0x05}))};
  });
  struct Case {
    uint16_t port;
    const char* error;
  } cases[] = {{silent.port(), "Can't read interface table."}, {wrong.port(), "Error on interface name."}};
  for (const Case& c : cases) {
    state.lastError.clear();
    EXPECT_FALSE(open(graphOf({metricOf(2, "eth0")}), elementGraphId(0, 1), c.port));
    EXPECT_EQ(state.lastError, c.error);
    EXPECT_TRUE(state.graphs.graphs.empty());
    EXPECT_EQ(samplerCount(state), 0u);
  }
}

TEST_F(GraphOpen, TrafficMetricsSampleTheirInterfacesColumnAtItsRow) {
  // The agent's own loopback interface, found by its ifDescr text.
  const std::string table = agent.tool("snmpwalk", ".1.3.6.1.2.1.2.2.1.2");
  const size_t at = table.find("\"lo\"");
  ASSERT_NE(at, std::string::npos) << table;
  const size_t rowStart = table.rfind(".1.3.6.1.2.1.2.2.1.2.", at) + std::string(".1.3.6.1.2.1.2.2.1.2.").size();
  const std::string row = table.substr(rowStart, table.find(' ', rowStart) - rowStart);
  struct Case {
    uint8_t type;
    std::string oid;
    uint8_t valueType;
  } cases[] = {
      {1, ".1.3.6.1.2.1.2.2.1.10." + row, kSnmpCounter32},
      {2, ".1.3.6.1.2.1.2.2.1.16." + row, kSnmpCounter32},
      {3, ".1.3.6.1.2.1.31.1.1.1.6." + row, kSnmpCounter64},
      {4, ".1.3.6.1.2.1.31.1.1.1.10." + row, kSnmpCounter64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    std::string oid, error;
    EXPECT_EQ(metricOid(metricOf(c.type, "lo"), agent.address(), agent.port(), oid, error), nullptr);
    EXPECT_EQ(oid, c.oid);
    ASSERT_TRUE(open(graphOf({metricOf(c.type, "lo")}), connectorGraphId(c.type)));
    EXPECT_EQ(state.graphs.find(connectorGraphId(c.type))->valueType, c.valueType);
  }
}

TEST_F(GraphOpen, GraphsShareSamplersAndTheLastCloseDeletesThem) {
  const GraphDefinition a = graphOf({metricOf(0, kPass + ".1", "in"), metricOf(0, kPass + ".1", "again")});
  const uint32_t idA = elementGraphId(0, 7), idB = elementGraphId(1, 7), idC = elementGraphId(2, 7);
  ASSERT_TRUE(open(a, idA)) << state.lastError;
  ASSERT_EQ(state.graphs.graphs.size(), 1u);
  LiveGraph& g = *state.graphs.find(idA);
  EXPECT_EQ(g.nodeId >> 24, 8u);
  EXPECT_EQ(g.name, "test graph");
  EXPECT_EQ(g.position, irr::core::vector3df(1, 2, 3));
  EXPECT_EQ(g.valueType, kSnmpCounter32);
  ASSERT_EQ(g.metrics.size(), 2u);
  EXPECT_EQ(g.metrics[0].samplerId, g.metrics[1].samplerId);  // same OID, interval, points, type
  EXPECT_EQ(g.metrics[0].colour[2], 128);
  EXPECT_EQ(samplerCount(state), 1u);

  // The same definition again opens nothing new.
  ASSERT_TRUE(open(a, idA));
  EXPECT_EQ(state.graphs.graphs.size(), 1u);
  EXPECT_EQ(samplerCount(state), 1u);

  // Another graph on the same OID shares the sampler; other points make a sampler of their own.
  ASSERT_TRUE(open(graphOf({metricOf(0, kPass + ".1")}), idB));
  EXPECT_EQ(state.graphs.find(idB)->metrics[0].samplerId, g.metrics[0].samplerId);
  ASSERT_TRUE(open(graphOf({metricOf(0, kPass + ".1")}, 5000, 20), idC));
  EXPECT_NE(state.graphs.find(idC)->metrics[0].samplerId, g.metrics[0].samplerId);
  EXPECT_EQ(samplerCount(state), 2u);
  EXPECT_EQ(state.pollers.size(), 1u);

  closeGraph(state, state.graphs, idA);
  EXPECT_EQ(samplerCount(state), 2u);  // graph B still uses it
  closeGraph(state, state.graphs, idB);
  EXPECT_EQ(samplerCount(state), 1u);
  closeGraph(state, state.graphs, idC);
  EXPECT_EQ(samplerCount(state), 0u);
  EXPECT_TRUE(state.graphs.graphs.empty());
  // With nothing left to sample, the poller's thread ends.
  ASSERT_TRUE(waitFor(
      [&] {
        std::unique_lock<std::mutex> lock = state.pollers[0]->lockForChange();
        return !state.pollers[0]->running();
      },
      3000));
}

TEST_F(GraphOpen, AStoredDefinitionBelowTheLimitsKeepsTwoPointsEveryFiveSeconds) {
  ASSERT_TRUE(open(graphOf({metricOf(0, kPass + ".1")}, 1000, 1), elementGraphId(0, 9))) << state.lastError;
  const LiveGraph& g = *state.graphs.find(elementGraphId(0, 9));
  EXPECT_EQ(g.points, 2);
  EXPECT_EQ(g.pollIntervalMs, 5000);
  std::unique_lock<std::mutex> lock = state.pollers[0]->lockForChange();
  ASSERT_EQ(state.pollers[0]->samplers().size(), 1u);
  EXPECT_EQ(state.pollers[0]->samplers()[0].points, 2);
  EXPECT_EQ(state.pollers[0]->samplers()[0].intervalMs, 5000);
}

TEST_F(GraphOpen, AFailingLaterMetricTakesTheFirstMetricsSamplerWithIt) {
  ASSERT_FALSE(open(graphOf({metricOf(0, kPass + ".3"), metricOf(0, kPass + ".4")}), elementGraphId(0, 2)));
  EXPECT_EQ(state.lastError, "OID types don't match.");
  EXPECT_TRUE(state.graphs.graphs.empty());
  EXPECT_EQ(samplerCount(state), 0u);
  // An open graph's sampler survives another graph's failed open that shared it.
  ASSERT_TRUE(open(graphOf({metricOf(0, kPass + ".3")}), elementGraphId(1, 2)));
  ASSERT_FALSE(open(graphOf({metricOf(0, kPass + ".3"), metricOf(0, kPass + ".7")}), elementGraphId(0, 2)));
  EXPECT_EQ(state.graphs.graphs.size(), 1u);
  EXPECT_EQ(samplerCount(state), 1u);
}

TEST_F(GraphOpen, SamplesReachTheGraphThroughTheFrameUpdate) {
  FakeTicks ticks;
  // The octets of the agent's loopback interface beside a fixed counter.
  const uint32_t id = connectorGraphId(4);
  GraphDefinition g = graphOf({metricOf(1, "lo", "in"), metricOf(0, kPass + ".1", "fixed")}, 5000, 4);
  ASSERT_TRUE(open(g, id)) << state.lastError;
  LiveGraph& graph = *state.graphs.find(id);
  EXPECT_EQ(graph.valid, std::vector<uint8_t>(8, 0));

  // Three intervals: each one sample per sampler, taken by the poller and delivered by the frame.
  for (int i = 1; i <= 3; ++i) {
    ticks.advance(5000);
    ASSERT_TRUE(waitFor(
        [&] {
          updateMonitoringFrame(state);
          return graph.valid[4 - i] == 1 && graph.valid[8 - i] == 1;
        },
        4000))
        << "sample " << i;
  }
  EXPECT_EQ(graph.valid, (std::vector<uint8_t>{0, 1, 1, 1, 0, 1, 1, 1}));
  EXPECT_EQ(graph.values[5], 4000000000u);
  EXPECT_EQ(graph.values[7], 4000000000u);
  // The agent keeps its interface counters for a few seconds, so within this test they need not
  // move; they are the loopback's real octets all the same.
  EXPECT_GT(graph.values[3], 0u);
  EXPECT_LE(graph.values[1], graph.values[3]);

  // Three intervals pass while nobody looks: they show as three more points, the older two
  // invalid (missed) and the newest a real sample.
  ticks.advance(15000);
  ASSERT_TRUE(waitFor(
      [&] {
        updateMonitoringFrame(state);
        return graph.valid[3] == 1 && graph.valid[2] == 0;
      },
      4000));
  EXPECT_EQ(graph.valid, (std::vector<uint8_t>{1, 0, 0, 1, 1, 0, 0, 1}));
}

}  // namespace
}  // namespace topo
