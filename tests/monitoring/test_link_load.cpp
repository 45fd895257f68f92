// Load-coloured links: the arithmetic from two counter samples to a share of the interface speed
// (wrap, restart, missing speed, width change, beyond belief), the colour scale, the reading of a
// reply's variables, and the poller's step against a fake agent with crafted replies (hostile
// values, a refused request, silence) and against the test's snmpd.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "monitoring/link_load.h"
#include "monitoring/link_load_sampler.h"
#include "platform/ticks.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo {
namespace {

using namespace montest;

// Builds a valid sample by hand. The default speed of 1 Mbit/s keeps the sums easy, since 10
// kbit/s is then 1 %, and the equal default uptime in two samples does not count as a restart.
LinkCounters counters(uint64_t in, uint64_t out, uint64_t tickMs, bool wide = true,
                      uint64_t speed = 1000000, uint32_t upTime = 1000) {
  LinkCounters c;
  c.valid = true;
  c.wide = wide;
  c.in = in;
  c.out = out;
  c.speedBps = speed;
  c.hasUpTime = true;
  c.upTime = upTime;
  c.tickMs = tickMs;
  return c;
}

// Each row is a pair of samples and the load expected from them. The share comes from the busier
// direction, not the sum: in the first row, in is 10 % and out is 2 %, and the answer is 10 %.
TEST(LinkLoad, TwoSamplesGiveTheLargerDirectionsShareOfTheSpeed) {
  struct Case {
    const char* what;
    LinkCounters before, after;
    double percent;  // negative: unknown
  };
  const uint64_t wrapBase = 0xFFFFFFFFull - 99999;  // 100000 octets before the 32-bit wrap
  // In the 32-bit wrap row the counter needs 100000 octets to pass zero and then reaches 50000, so
  // 150000 octets in 10 s make 120 kbit/s, or 12 %. A 64-bit counter that goes back is taken as a
  // restart instead. In the sysUpTime row the counter itself grows, so only the uptime falling
  // from 5000 to 40 gives the restart away.
  const Case cases[] = {
      // 125000 octets in 10 s on 1 Mbit/s: 100 kbit/s, 10 %.
      {"in larger", counters(0, 0, 1000), counters(125000, 25000, 11000), 10.0},
      {"out larger", counters(500, 1000, 1000), counters(500, 626000, 11000), 50.0},
      {"idle", counters(7, 7, 0), counters(7, 7, 10000), 0.0},
      {"32-bit wrap", counters(wrapBase, 0, 0, false), counters(150000 - 100000, 0, 10000, false), 12.0},
      {"64-bit counter back: restart", counters(900000, 0, 0), counters(10, 0, 10000), -1},
      {"sysUpTime back: restart", counters(0, 0, 0, false, 1000000, 5000),
       counters(1000, 0, 10000, false, 1000000, 40), -1},
      {"speed 0", counters(0, 0, 0, true, 0), counters(1000, 0, 10000, true, 0), -1},
      {"no time passed", counters(0, 0, 5000), counters(1000, 0, 5000), -1},
      {"tick went back", counters(0, 0, 9000), counters(1000, 0, 1000), -1},
      {"width changed", counters(0, 0, 0, true), counters(1000, 0, 10000, false), -1},
      // 2^40 octets in 10 s on 1 Mbit/s is no measurement.
      {"beyond belief", counters(0, 0, 0), counters(1ull << 40, 0, 10000), -1},
      {"above speed, still believable", counters(0, 0, 0), counters(2500000, 0, 10000), 200.0},
  };
  for (const Case& c : cases) {
    const LinkLoadReading r = computeLinkLoad(c.before, c.after);
    if (c.percent < 0) {
      EXPECT_FALSE(r.known()) << c.what << ": " << r.percent;
    } else {
      ASSERT_TRUE(r.known()) << c.what;
      EXPECT_NEAR(r.percent, c.percent, 0.01) << c.what;
    }
  }
  // An invalid sample on either side must leave the load unknown, even though the other one holds
  // usable counters.
  LinkCounters missing = counters(0, 0, 0);
  missing.valid = false;
  EXPECT_FALSE(computeLinkLoad(missing, counters(10, 10, 10000)).known());
  EXPECT_FALSE(computeLinkLoad(counters(10, 10, 0), missing).known());
  // The rates themselves, for the hover text.
  const LinkLoadReading r = computeLinkLoad(counters(0, 0, 0), counters(125000, 25000, 10000));
  EXPECT_DOUBLE_EQ(r.inBps, 100000.0);
  EXPECT_DOUBLE_EQ(r.outBps, 20000.0);
  EXPECT_EQ(linkLoadText(r), "10 % (in 100 kbit/s, out 20 kbit/s of 1 Mbit/s)");
  EXPECT_EQ(linkLoadText(LinkLoadReading()), "load unknown");
}

TEST(LinkLoad, TheScaleRunsFromGreenThroughYellowToRedWithGreyForUnknown) {
  // Both a negative share and NaN must end in the unknown colour. NaN needs its own check because
  // it compares false with every bound.
  EXPECT_EQ(linkLoadColourForPercent(-1), kLinkLoadUnknownColour);
  EXPECT_EQ(linkLoadColourForPercent(NAN), kLinkLoadUnknownColour);
  EXPECT_EQ(linkLoadColourForPercent(0), 0xFF00C000u);
  EXPECT_EQ(linkLoadColourForPercent(50), 0xFFFFD800u);
  EXPECT_EQ(linkLoadColourForPercent(100), 0xFFE00000u);
  // Loads above 100 % are possible readings, so the scale has to stop at its red end rather than
  // run past it.
  EXPECT_EQ(linkLoadColourForPercent(350), 0xFFE00000u);
  // Red grows and green falls along the way: no two bands of 10 % share a colour.
  uint32_t previous = 0;
  for (int p = 0; p <= 100; p += 10) {
    const uint32_t c = linkLoadColourForPercent(p);
    EXPECT_NE(c, previous) << p;
    // Colours are 0xAARRGGBB. Up to 50 % the red byte must rise at every step, and beyond that the
    // green byte must fall, from 0xD8 at 50 % to 0 at 100 %.
    if (p > 0 && p <= 50) EXPECT_GT((c >> 16) & 0xFF, (previous >> 16) & 0xFF) << p;
    if (p > 50) EXPECT_LT((c >> 8) & 0xFF, (previous >> 8) & 0xFF) << p;
    previous = c;
  }
  LinkLoadReading r;
  // An unknown load draws at normal width. A known one widens the link, doubling it at 50 %, and
  // the factor stops at 3, so 300 % does not produce a huge line.
  EXPECT_EQ(linkLoadWidthFactor(r), 1.0f);
  r.percent = 50;
  EXPECT_EQ(linkLoadWidthFactor(r), 2.0f);
  r.percent = 300;
  EXPECT_EQ(linkLoadWidthFactor(r), 3.0f);
}

// The seven values of one row: sysUpTime, ifHighSpeed, ifSpeed, ifHCIn, ifHCOut, ifIn, ifOut.
struct Row {
  // Tags and values run in parallel, in the same order as the variables that linkLoadVariables
  // fills in; a value under a null or string tag is ignored.
  uint8_t tags[kLinkLoadVariables];
  uint64_t values[kLinkLoadVariables];
};

// A value as the client keeps a decoded one: 32-bit numbers and Counter64 in native form.
void fill(SnmpVarBind& v, uint8_t tag, uint64_t value) {
  if (tag == kSnmpOctetString) {
    v.setValue(tag, reinterpret_cast<const uint8_t*>("abc"), 3);
  } else if (tag == kSnmpNull) {
    v.clearValue();
  } else if (tag == kSnmpCounter64) {
    v.setValue(tag, reinterpret_cast<const uint8_t*>(&value), 8);
  } else {
    // The value goes through a real 32-bit variable because the first four bytes of the 64-bit one
    // would be its low half on little-endian machines only.
    const uint32_t narrow = static_cast<uint32_t>(value);
    v.setValue(tag, reinterpret_cast<const uint8_t*>(&narrow), 4);
  }
}

TEST(LinkLoad, AReplysRowGivesCountersAndSpeedOrNothing) {
  constexpr uint8_t T = kSnmpTimeTicks, G = kSnmpGauge32, C = kSnmpCounter32, W = kSnmpCounter64,
                    N = kSnmpNull, S = kSnmpOctetString;
  struct Case {
    const char* what;
    Row row;
    bool read;
    bool wide;
    uint64_t speed;
  };
  // A non-zero ifHighSpeed wins and counts in Mbit/s, so 1000 gives 1000000000 even while ifSpeed
  // stands at its 32-bit ceiling. When it is zero or absent, ifSpeed is used in bit/s. Speed 0
  // still counts as a successful read, as the counters are usable. The 64-bit counters are taken
  // as a pair: with one missing, both directions fall back to 32 bits.
  const Case cases[] = {
      {"all there", {{T, G, G, W, W, C, C}, {5, 1000, 4294967295u, 9, 8, 7, 6}}, true, true, 1000000000ull},
      {"no ifHighSpeed", {{T, N, G, W, W, C, C}, {5, 0, 2000000, 9, 8, 7, 6}}, true, true, 2000000},
      {"ifHighSpeed 0 (below 1 Mbit/s)", {{T, G, G, W, W, C, C}, {5, 0, 64000, 9, 8, 7, 6}}, true, true, 64000},
      {"no speed at all", {{T, N, N, W, W, C, C}, {5, 0, 0, 9, 8, 7, 6}}, true, true, 0},
      {"32-bit agent", {{T, G, G, N, N, C, C}, {5, 10, 10000000, 0, 0, 7, 6}}, true, false, 10000000},
      {"one HC counter missing", {{T, G, G, W, N, C, C}, {5, 10, 0, 9, 0, 7, 6}}, true, false, 10000000},
      {"counters of the wrong type", {{T, G, G, S, S, G, S}, {5, 10, 0, 0, 0, 7, 0}}, false, false, 0},
      {"row gone", {{T, N, N, N, N, N, N}, {5, 0, 0, 0, 0, 0, 0}}, false, false, 0},
  };
  for (const Case& c : cases) {
    SnmpVarBind v[kLinkLoadVariables];
    ASSERT_TRUE(linkLoadVariables(3, v));
    // Only the value is replaced here; the name in each variable stays as linkLoadVariables set
    // it.
    for (int i = 0; i < kLinkLoadVariables; ++i) fill(v[i], c.row.tags[i], c.row.values[i]);
    LinkCounters out;
    EXPECT_EQ(readLinkCounters(v, 1234, out), c.read) << c.what;
    // After a failed read the contents of `out` carry no promise, so the remaining checks are
    // skipped.
    if (!c.read) continue;
    EXPECT_EQ(out.wide, c.wide) << c.what;
    EXPECT_EQ(out.speedBps, c.speed) << c.what;
    // The value tells which column was read: 9 stands in the 64-bit in counter and 7 in the 32-bit
    // one.
    EXPECT_EQ(out.in, c.wide ? 9u : 7u) << c.what;
    EXPECT_EQ(out.tickMs, 1234u);
    EXPECT_TRUE(out.hasUpTime);
  }
  // The identifiers asked for, row 3.
  SnmpVarBind v[kLinkLoadVariables];
  ASSERT_TRUE(linkLoadVariables(3, v));
  EXPECT_EQ(oidCompare(v[0], SnmpVarBind(".1.3.6.1.2.1.1.3.0")), kOidEqual);
  EXPECT_EQ(oidCompare(v[1], SnmpVarBind(".1.3.6.1.2.1.31.1.1.1.15.3")), kOidEqual);
  EXPECT_EQ(oidCompare(v[6], SnmpVarBind(".1.3.6.1.2.1.2.2.1.16.3")), kOidEqual);
  EXPECT_FALSE(linkLoadVariables(-1, v));
}

// A fake agent with one interface "eth0" in row 3, whose counters the test sets; its Get replies
// can be made hostile.
class CraftedAgent {
 public:
  // WrongOrder shuffles the names but not the values, GenErr sets an error status over otherwise
  // good variables, Garbage gives counters other types, and Silent sends nothing back.
  enum Mode { Normal, WrongOrder, GenErr, Garbage, Silent };
  CraftedAgent()
      : agent_([this](const ParsedRequest& r, const Bytes& raw) { return answer(r, raw); }) {}
  uint16_t port() const { return agent_.port(); }
  std::atomic<uint64_t> in{0}, out{0};
  std::atomic<uint32_t> highSpeed{1};
  std::atomic<int> mode{Normal};
  std::atomic<int> gets{0};

 private:
  // The variables of a request, read by the test's own walk over its bytes.
  static std::vector<Bytes> requestedOids(const Bytes& b) {
    std::vector<Bytes> oids;
    // Looks for a SEQUENCE holding an OID of L bytes and then a NULL, with one-byte lengths. The
    // outer length must be L + 4: two bytes of OID header, the OID and two bytes of NULL. For
    // sysUpTime.0 the OID takes 8 bytes, so the outer length is 12.
    for (size_t i = 0; i + 2 < b.size(); ++i)
      if (b[i] == 0x30 && b[i + 2] == 0x06 && i + 4 + b[i + 3] <= b.size() && b[i + 1] == b[i + 3] + 4 &&
          i + 4 + b[i + 3] + 2 <= b.size() && b[i + 4 + b[i + 3]] == 0x05)
        oids.emplace_back(b.begin() + i + 4, b.begin() + i + 4 + b[i + 3]);
    return oids;
  }
  // Gives the shortest big-endian BER content. The loop runs at least once so that zero still
  // yields one byte, and a leading 0 keeps a set top bit from reading as a sign: 128 becomes 00
  // 80.
  static Bytes unsignedContent(uint64_t v) {
    Bytes out;
    do {
      out.insert(out.begin(), static_cast<uint8_t>(v & 0xFF));
      v >>= 8;
    } while (v);
    if (out.front() & 0x80) out.insert(out.begin(), 0);
    return out;
  }
  FakeAgent::Answer answer(const ParsedRequest& r, const Bytes& raw) {
    FakeAgent::Answer a;
    if (r.pdu == 0xA1 || r.pdu == 0xA5) {  // the ifDescr walk: row 3 "eth0", then the column ends
      const Bytes binds = cat({varBindItem(oidBytes(".1.3.6.1.2.1.2.2.1.2.3"), 0x04, {'e', 't', 'h', '0'}),
                               varBindItem(oidBytes(".1.3.6.1.2.1.2.2.1.3.1"), 0x02, {6})});
      a.bytes = response(r.requestIdContent, {0}, binds);
      return a;
    }
    // Walk requests have returned above, so this counts Gets alone, silent ones included; the
    // batching test relies on that.
    ++gets;
    if (mode == Silent) {
      a.silent = true;
      return a;
    }
    std::vector<Bytes> oids = requestedOids(raw);
    Bytes binds;
    for (size_t i = 0; i < oids.size(); ++i) {
      // One request can carry the variables of several links, seven for each, so the remainder
      // gives the variable's place within its own link.
      const int k = static_cast<int>(i % kLinkLoadVariables);
      // In WrongOrder the names are reversed while the values keep their places, so a reader that
      // trusted position alone would accept values belonging to other variables.
      Bytes name = oids[mode == WrongOrder ? oids.size() - 1 - i : i];
      switch (k) {
        case 0: binds = cat({binds, varBindItem(name, 0x43, unsignedContent(100))}); break;
        case 1: binds = cat({binds, varBindItem(name, 0x42, unsignedContent(highSpeed))}); break;
        // ifSpeed is pinned at its ceiling, so the 1 Mbit/s the tests count on has to come from
        // ifHighSpeed.
        case 2: binds = cat({binds, varBindItem(name, 0x42, unsignedContent(4294967295u))}); break;
        case 3:
          binds = cat({binds, mode == Garbage ? varBindItem(name, 0x04, {'x'})
                                              : varBindItem(name, 0x46, unsignedContent(in))});
          break;
        case 4: binds = cat({binds, varBindItem(name, 0x46, unsignedContent(out))}); break;
        default:
          binds = cat({binds, mode == Garbage ? varBindItem(name, 0x40, {1, 2, 3, 4})
                                              : varBindItem(name, 0x41, unsignedContent(in & 0xFFFFFFFF))});
          break;
      }
    }
    a.bytes = response(r.requestIdContent, {static_cast<uint8_t>(mode == GenErr ? 5 : 0)}, binds);
    return a;
  }
  // Declared last because its callback uses the atomics above through `this`: it is constructed
  // after them and destroyed before them.
  FakeAgent agent_;
};

// Runs the poller's step for one due round at `now`, as the poller thread would.
void round(std::vector<LinkLoadSampler>& s, uint16_t port, uint64_t& now) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // some time between two replies
  // The step equals the samplers' period, which makes every round due without waiting ten real
  // seconds. The caller's clock moves on with it, so successive rounds must share one `now`.
  now += 10000;
  sampleLinkLoadsIfDue(s, ipv4("127.0.0.1"), port, "pub", now, nullptr);
}

TEST(LinkLoadSampler, FollowsTheCountersAndTurnsHostileRepliesIntoUnknown) {
  CraftedAgent agent;
  std::vector<LinkLoadSampler> s{makeLinkLoadSampler("eth0", -1, 10000)};
  uint64_t now = s[0].lastRunMs;
  round(s, agent.port(), now);
  EXPECT_EQ(s[0].ifIndex, 3);
  EXPECT_TRUE(s[0].newData);
  EXPECT_FALSE(s[0].reading.known()) << "one sample gives no rate";
  // The real tick count times the samples; the rate over that time is the counters' growth.
  const uint64_t before = platform::tickCount();
  agent.in = 50000;
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  round(s, agent.port(), now);
  ASSERT_TRUE(s[0].reading.known());
  const double seconds = (platform::tickCount() - before) / 1000.0;
  // 50000 octets are 400000 bits, or 40 % of 1 Mbit/s spread over a whole second; over about 0.42
  // s that is near 95 %. The wide tolerance absorbs scheduling delays, as `before` is only close
  // to the moment of the first sample.
  EXPECT_NEAR(s[0].reading.percent, 50000 * 8 / 1e6 * 100 / seconds, 15.0);

  struct Case {
    CraftedAgent::Mode mode;
    const char* what;
  };
  for (const Case& c : {Case{CraftedAgent::Garbage, "counters of other types"},
                        Case{CraftedAgent::WrongOrder, "variables in another order"},
                        Case{CraftedAgent::GenErr, "an error status"}}) {
    agent.mode = c.mode;
    agent.in = agent.in + 1000;
    round(s, agent.port(), now);
    EXPECT_FALSE(s[0].reading.known()) << c.what;
    agent.mode = CraftedAgent::Normal;
    round(s, agent.port(), now);  // a fresh start...
    round(s, agent.port(), now);  // ...then a reading again
    // The counters stand still over these two rounds, so the load is zero, which must still count
    // as known.
    EXPECT_TRUE(s[0].reading.known()) << "after " << c.what;
    EXPECT_EQ(s[0].ifIndex, 3);
  }
}

TEST(LinkLoadSampler, ASilentAgentCostsOneTimeOutPerPassNotOnePerLink) {
  CraftedAgent agent;
  std::vector<LinkLoadSampler> s;
  for (int i = 0; i < 12; ++i) s.push_back(makeLinkLoadSampler("eth0", -1, 10000));
  uint64_t now = s[0].lastRunMs;
  // One common last run makes all twelve links due in the same pass; otherwise they might not be
  // asked for together.
  for (auto& x : s) x.lastRunMs = now;
  round(s, agent.port(), now);  // rows found, first counters
  for (auto& x : s) EXPECT_EQ(x.ifIndex, 3);
  EXPECT_EQ(agent.gets, 3) << "twelve links in requests of four";
  agent.mode = CraftedAgent::Silent;
  const auto start = std::chrono::steady_clock::now();
  round(s, agent.port(), now);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(waited, 2.0 * kLinkLoadTimeoutMs / 1000.0);
  // One more Get than before: after the first batch times out, the other two are not sent and the
  // first is not repeated. Their links must still be reported as new data with an unknown load.
  EXPECT_EQ(agent.gets, 4);
  for (auto& x : s) {
    EXPECT_TRUE(x.newData);
    EXPECT_FALSE(x.reading.known());
  }
}

TEST(LinkLoadSampler, AnInterfaceTheAgentDoesNotHaveStaysUnknownAndIsLookedForAgain) {
  Snmpd agent;
  ASSERT_TRUE(agent.ready());
  std::vector<LinkLoadSampler> s{makeLinkLoadSampler("no-such-if", -1, 10000),
                                 makeLinkLoadSampler("lo", -1, 10000)};
  uint64_t now = platform::tickCount();
  for (auto& x : s) x.lastRunMs = now;
  // Two passes are the minimum for a load on "lo", since the first supplies only the starting
  // counters. The missing name must not hold up its neighbour in the same list.
  for (int i = 0; i < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    now += 10000;
    sampleLinkLoadsIfDue(s, agent.address(), agent.port(), Snmpd::kCommunity, now, nullptr);
  }
  EXPECT_EQ(s[0].ifIndex, -1);
  EXPECT_FALSE(s[0].reading.known());
  // Passes count as samples even when the name was not found.
  EXPECT_EQ(s[0].samples, 2u);
  // The loopback of the agent's host: found by name, its 10 Mbit/s speed, a load read.
  EXPECT_GE(s[1].ifIndex, 1);
  EXPECT_TRUE(s[1].reading.known());
  EXPECT_EQ(s[1].reading.speedBps, 10000000u);
}

}  // namespace
}  // namespace topo
