// Metric samplers against snmpd on loopback and a silent fake agent: the value kept for each
// type, type mismatches and failures as gaps, and missed intervals as invalid points.
#include <gtest/gtest.h>

#include "monitoring/metric_sampler.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo {
namespace {

using namespace montest;

std::vector<int> validFlags(const MetricSampler& s) { return {s.valid.begin(), s.valid.end()}; }

TEST(MetricSampler, NewSamplersAreClampedEmptyAndNumbered) {
  SnmpVarBind oid(".1.3.6.1.2.1.2.2.1.10.1");
  MetricSampler a = makeMetricSampler(oid, 1000, 0, kSnmpCounter32);
  EXPECT_EQ(a.intervalMs, 5000);
  EXPECT_EQ(a.points, 1);
  EXPECT_EQ(validFlags(a), std::vector<int>{0});
  MetricSampler b = makeMetricSampler(oid, 15000, 100, kSnmpCounter32);
  EXPECT_EQ(b.id, a.id + 1);
  EXPECT_EQ(b.values, std::vector<uint64_t>(100, 0));
  EXPECT_FALSE(b.newData);

  // Sharing: the same OID, interval, points and type only.
  EXPECT_TRUE(samplerMatches(b, oid, 15000, 100, kSnmpCounter32));
  EXPECT_TRUE(samplerMatches(a, oid, 4000, -3, kSnmpCounter32)) << "compared after clamping";
  EXPECT_FALSE(samplerMatches(b, SnmpVarBind(".1.3.6.1.2.1.2.2.1.10.2"), 15000, 100,
                              kSnmpCounter32));
  EXPECT_FALSE(samplerMatches(b, oid, 10000, 100, kSnmpCounter32));
  EXPECT_FALSE(samplerMatches(b, oid, 15000, 10, kSnmpCounter32));
  EXPECT_FALSE(samplerMatches(b, oid, 15000, 100, kSnmpCounter64));
}

TEST(MetricSampler, ValuesOfEachTypeAndGapsFromSnmpd) {
  Snmpd agent;
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  const std::string b = Snmpd::kPassBase;
  struct Case {
    const char* what;
    std::string oid;
    uint8_t type;
    bool valid;
    uint64_t value;
  } cases[] = {
      {"Counter32", b + ".1", kSnmpCounter32, true, 4000000000u},
      {"Counter64 whole", b + ".2", kSnmpCounter64, true, 12345678901234567890ull},
      {"Gauge32", b + ".3", kSnmpGauge32, true, 4294967295u},
      {"TimeTicks", b + ".4", kSnmpTimeTicks, true, 123456},
      {"INTEGER -5 as its 32 bits", b + ".6", kSnmpInteger, true, 0xFFFFFFFBu},
      {"a Counter32 read where Gauge32 was found", b + ".1", kSnmpGauge32, false, 0},
      {"a missing object", b + ".99", kSnmpCounter32, false, 0},
  };
  for (const auto& c : cases) {
    MetricSampler s = makeMetricSampler(SnmpVarBind(c.oid.c_str()), 10000, 3, c.type);
    s.lastRunMs = 1000;
    EXPECT_FALSE(sampleMetricIfDue(s, agent.address(), agent.port(), Snmpd::kCommunity, 10999))
        << c.what;
    EXPECT_FALSE(s.newData);
    EXPECT_TRUE(sampleMetricIfDue(s, agent.address(), agent.port(), Snmpd::kCommunity, 11000))
        << c.what;
    EXPECT_TRUE(s.newData);
    EXPECT_EQ(validFlags(s), (std::vector<int>{0, 0, c.valid})) << c.what;
    EXPECT_EQ(s.values.back(), c.value) << c.what;
  }
}

TEST(MetricSampler, MissedIntervalsAreInvalidPointsAndATimeOutIsAGap) {
  Snmpd agent;
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  MetricSampler s = makeMetricSampler(SnmpVarBind((std::string(Snmpd::kPassBase) + ".1").c_str()),
                                      10000, 6, kSnmpCounter32);
  s.lastRunMs = 0;
  ASSERT_TRUE(sampleMetricIfDue(s, agent.address(), agent.port(), Snmpd::kCommunity, 10000));
  // Three whole intervals more passed while the poller was busy: three gaps, then the sample.
  ASSERT_TRUE(sampleMetricIfDue(s, agent.address(), agent.port(), Snmpd::kCommunity, 50500));
  EXPECT_EQ(validFlags(s), (std::vector<int>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(s.lastRunMs, 50000u);
  // A wrapped tick count restarts from 0; far more missed intervals than points leave only gaps
  // and one sample.
  ASSERT_TRUE(sampleMetricIfDue(s, agent.address(), agent.port(), Snmpd::kCommunity, 900000));
  EXPECT_EQ(validFlags(s), (std::vector<int>{0, 0, 0, 0, 0, 1}));

  FakeAgent silent([](const ParsedRequest&, const Bytes&) {
    FakeAgent::Answer a;
    a.silent = true;
    return a;
  });
  s.lastRunMs = 890000;
  ASSERT_TRUE(sampleMetricIfDue(s, ipv4("127.0.0.1"), silent.port(), "pub", 900000));
  EXPECT_EQ(validFlags(s), (std::vector<int>{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(s.values.back(), 0u);
}

}  // namespace
}  // namespace topo
