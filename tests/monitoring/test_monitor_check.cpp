// The checks of the seven monitor kinds against real peers (snmpd on loopback, 127.0.0.1 ping, a
// TCP listener of the test's own, a fake agent for crafted replies, a silent address in a private
// network namespace), the limit comparisons and the scheduling rule.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "monitoring/monitor_check.h"
#include "monitoring/schedule.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo {
namespace {

using namespace montest;
using Clock = std::chrono::steady_clock;

// Only the fields given here are set; the port, the times and the found interface index keep the
// defaults of Monitor, so a test that needs them sets them on the result. The tests below rely on
// a new monitor being down.
Monitor monitorOf(uint8_t kind, const std::string& text = "", int64_t low = 0, int64_t high = 0) {
  Monitor m;
  m.kind = kind;
  m.text = text;
  m.low = low;
  m.high = high;
  return m;
}

// Polls every 5 ms instead of sleeping a fixed time, because a connection can be complete for the
// client before the listener has counted it. The condition is tested before the clock, so it runs
// at least once.
bool waitFor(const std::function<bool()>& condition, int ms = 2000) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// ---- scheduling ----

TEST(MonitorSchedule, PeriodsWrapsAndSkippedPeriods) {
  // lastAfter is the end of the last whole period, not the time of the call, so late polls do not
  // shift the schedule. From 1000 to 31500 there are three whole periods: last becomes 31000 and
  // missed is 3 - 1 = 2. When now is below last, the tick count has wrapped and last restarts from
  // 0, so at 12000 one period has passed and last becomes 10000.
  struct Case {
    const char* what;
    uint64_t last, period, now;
    bool due;
    uint64_t lastAfter;
    uint64_t missed;
  } cases[] = {
      {"just before the period ends", 1000, 10000, 10999, false, 1000, 0},
      {"at the same tick", 5000, 10000, 5000, false, 5000, 0},
      {"exactly one period", 1000, 10000, 11000, true, 11000, 0},
      {"one period and a bit", 1000, 10000, 12500, true, 11000, 0},
      {"three periods passed: runs once, two skipped", 1000, 10000, 31500, true, 31000, 2},
      {"wrapped counter, not yet one period from 0", 4294960000ull, 10000, 5000, false, 0, 0},
      {"wrapped counter, due from 0", 4294960000ull, 10000, 12000, true, 10000, 0},
      {"long after a wrap", 4294967295ull, 10000, 4294967000ull, true, 4294960000ull, 429495},
  };
  for (const auto& c : cases) {
    // missed starts at 99, a value no row expects, so the rows that want 0 prove that periodDue
    // writes it even when it returns false.
    uint64_t last = c.last, missed = 99;
    EXPECT_EQ(periodDue(last, c.period, c.now, &missed), c.due) << c.what;
    EXPECT_EQ(last, c.lastAfter) << c.what;
    EXPECT_EQ(missed, c.missed) << c.what;

    Monitor m = monitorOf(MonitorPing);
    m.frequencyMs = c.period;
    m.lastRunMs = c.last;
    EXPECT_EQ(monitorDue(m, c.now), c.due) << c.what;
    EXPECT_EQ(m.lastRunMs, c.lastAfter) << c.what;
  }
}

TEST(MonitorSchedule, MissedPeriodsRunTheCheckOnceAndNotDueKeepsTheFlag) {
  TcpListener listener;
  ASSERT_NE(listener.port(), 0);
  Monitor m = monitorOf(MonitorTcpService);
  m.port = listener.port();
  m.frequencyMs = 10000;
  m.lastRunMs = 0;
  // Three periods elapsed while the poller was busy: one connection, not three.
  EXPECT_TRUE(runMonitorIfDue(m, 35000, "public", ipv4("127.0.0.1"), 161));
  ASSERT_TRUE(waitFor([&] { return listener.accepted() >= 1; }));
  // 35000 ms hold three whole periods, so lastRunMs lands on 30000 and the next check is due at
  // 40000. The calls at 39999 are 1 ms early.
  EXPECT_EQ(m.lastRunMs, 30000u);
  // Not due: no check, and the changed flag comes back as it is.
  EXPECT_TRUE(runMonitorIfDue(m, 39999, "public", ipv4("127.0.0.1"), 161));
  m.changed = false;
  EXPECT_FALSE(runMonitorIfDue(m, 39999, "public", ipv4("127.0.0.1"), 161));
  // Leaves time for a stray connection to be counted; without the wait, the count of 1 could pass
  // before an unwanted second check showed up.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(listener.accepted(), 1);
  EXPECT_FALSE(runMonitorIfDue(m, 40000, "public", ipv4("127.0.0.1"), 161));
  EXPECT_TRUE(waitFor([&] { return listener.accepted() == 2; }));
  EXPECT_TRUE(m.up);
}

// ---- limits ----

TEST(MonitorLimits, SignedUnsignedAndWideComparisons) {
  const int64_t u64max = -1;  // all bits set: the largest unsigned 64-bit limit
  struct Case {
    const char* what;
    uint8_t kind;
    // Limits are stored signed, and the kind decides how they are read. For UINT64, -1 is the
    // largest unsigned value, so 0 to -1 takes in every value, where a signed comparison would
    // find the range empty. For UINT32 only the low 32 bits count: 0x1FFFFFFF0 to 0x1FFFFFFFF
    // means 0xFFFFFFF0 to 0xFFFFFFFF, which holds 0xFFFFFFF5.
    int64_t low, high;
    uint8_t type;
    // Holds a negative INTEGER as its 32 bits with zeros above, so -5 is 4294967291 here. INT32
    // reads the low 32 bits as signed, which turns 0x100000005 into 5. UINT64 does not extend the
    // sign: INTEGER -1 stays 4294967295, exactly on that row's upper limit.
    uint64_t value;
    bool up;
  } cases[] = {
      {"INT32 -5 within -10..10", MonitorSnmpInt32, -10, 10, kSnmpInteger, uint32_t(-5), true},
      {"INT32 11 above -10..10", MonitorSnmpInt32, -10, 10, kSnmpInteger, 11, false},
      {"INT32 -10 on the lower limit", MonitorSnmpInt32, -10, 10, kSnmpInteger, uint32_t(-10), true},
      {"INT32 -11 below", MonitorSnmpInt32, -10, 10, kSnmpInteger, uint32_t(-11), false},
      {"INT32 Counter32 4294967295 reads -1", MonitorSnmpInt32, -10, 10, kSnmpCounter32,
       4294967295u, true},
      {"INT32 low 32 bits of a Counter64", MonitorSnmpInt32, -10, 10, kSnmpCounter64,
       0x100000005ull, true},
      {"UINT32 INTEGER -1 is 4294967295", MonitorSnmpUInt32, 0, 100, kSnmpInteger, uint32_t(-1),
       false},
      {"UINT32 Gauge32 on the upper limit", MonitorSnmpUInt32, 0, 100, kSnmpGauge32, 100, true},
      {"UINT32 Counter32 above", MonitorSnmpUInt32, 0, 100, kSnmpCounter32, 101, false},
      {"UINT32 TimeTicks 0", MonitorSnmpUInt32, 0, 100, kSnmpTimeTicks, 0, true},
      {"UINT32 limits use their low 32 bits", MonitorSnmpUInt32, 0x1FFFFFFF0ll, 0x1FFFFFFFFll,
       kSnmpCounter32, 0xFFFFFFF5u, true},
      {"UINT32 low 32 bits of a Counter64", MonitorSnmpUInt32, 0, 100, kSnmpCounter64,
       0x700000064ull, true},
      {"UINT64 whole Counter64 above 2^32", MonitorSnmpUInt64, 5000000000ll, 6000000000ll,
       kSnmpCounter64, 5000000001ull, true},
      {"UINT64 Counter64 near the top", MonitorSnmpUInt64, 0, u64max, kSnmpCounter64,
       12345678901234567890ull, true},
      {"UINT64 limits compared unsigned", MonitorSnmpUInt64, int64_t(12345678901234567891ull),
       u64max, kSnmpCounter64, 12345678901234567890ull, false},
      {"UINT64 INTEGER -1 widened without sign", MonitorSnmpUInt64, 0, 4294967295ll, kSnmpInteger,
       uint32_t(-1), true},
      {"UINT64 Counter32 below", MonitorSnmpUInt64, 5000000000ll, 6000000000ll, kSnmpCounter32,
       4000000000u, false},
      {"a string is down", MonitorSnmpInt32, -10, 10, kSnmpOctetString, 0, false},
      {"a NULL (missing object) is down", MonitorSnmpUInt32, 0, 100, kSnmpNull, 0, false},
      {"an IpAddress is down", MonitorSnmpUInt64, 0, u64max, kSnmpIpAddress, 1, false},
  };
  for (const auto& c : cases) {
    // Both limits belong to the range. The last three rows carry 0 or 1, which lie inside their
    // limits as numbers, so only the type can make them down.
    EXPECT_EQ(snmpValueWithinLimits(c.kind, valueOf(c.type, c.value), c.low, c.high), c.up)
        << c.what;
  }
}

// ---- against a real agent ----

TEST(MonitorCheck, EverySnmpKindAgainstSnmpd) {
  Snmpd agent;
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  const std::string b = Snmpd::kPassBase;
  // Its low 32 bits are 0xEB1F0AD2, or 3944680146. The row that masks it uses that number as both
  // limits, so it is up only if the check cuts the Counter64 down to exactly those bits.
  const uint64_t c64 = 12345678901234567890ull;
  const int64_t u64max = -1;
  struct Case {
    const char* what;
    // The IpAddress row has limits 0 to -1, which for UINT32 span every 32-bit value, so its type
    // alone decides that it is down.
    Monitor monitor;
    const char* community;
    bool up;
  } cases[] = {
      {"SNMP Ping", monitorOf(MonitorSnmpPing), Snmpd::kCommunity, true},
      {"SNMP Ping with a wrong community", monitorOf(MonitorSnmpPing), "wrong", false},
      {"INT32 -5 within -10..10", monitorOf(MonitorSnmpInt32, b + ".6", -10, 10),
       Snmpd::kCommunity, true},
      {"INT32 -5 outside 0..10", monitorOf(MonitorSnmpInt32, b + ".6", 0, 10), Snmpd::kCommunity,
       false},
      {"UINT32 Counter32 4000000000", monitorOf(MonitorSnmpUInt32, b + ".1", 3999999999ll,
                                                4000000000ll), Snmpd::kCommunity, true},
      {"UINT32 Gauge32 4294967295 outside 0..100", monitorOf(MonitorSnmpUInt32, b + ".3", 0, 100),
       Snmpd::kCommunity, false},
      {"UINT32 low bits of the Counter64",
       monitorOf(MonitorSnmpUInt32, b + ".2", c64 & 0xFFFFFFFF, c64 & 0xFFFFFFFF),
       Snmpd::kCommunity, true},
      {"UINT64 Counter64 whole", monitorOf(MonitorSnmpUInt64, b + ".2", int64_t(c64), u64max),
       Snmpd::kCommunity, true},
      {"UINT64 Counter64 just above the limit",
       monitorOf(MonitorSnmpUInt64, b + ".2", 0, int64_t(c64 - 1)), Snmpd::kCommunity, false},
      {"UINT64 TimeTicks", monitorOf(MonitorSnmpUInt64, b + ".4", 123456, 123456),
       Snmpd::kCommunity, true},
      {"a string value", monitorOf(MonitorSnmpInt32, b + ".7", -100000, 100000),
       Snmpd::kCommunity, false},
      {"an IpAddress value", monitorOf(MonitorSnmpUInt32, b + ".5", 0, -1), Snmpd::kCommunity,
       false},
      {"a missing object", monitorOf(MonitorSnmpInt32, b + ".99", -100000, 100000),
       Snmpd::kCommunity, false},
      {"OID text that does not parse", monitorOf(MonitorSnmpInt32, ".1.3.6.1.2.1...", 0, 85),
       Snmpd::kCommunity, false},
      {"Interface Status of lo", monitorOf(MonitorInterfaceStatus, "lo"), Snmpd::kCommunity,
       true},
      {"Interface Status of a missing name", monitorOf(MonitorInterfaceStatus, "no-such-if0"),
       Snmpd::kCommunity, false},
      {"Interface Status, name differs in case", monitorOf(MonitorInterfaceStatus, "LO"),
       Snmpd::kCommunity, false},
  };
  for (auto& c : cases) {
    Monitor m = c.monitor;
    bool changed = runMonitorCheck(m, c.community, agent.address(), agent.port());
    EXPECT_EQ(m.up, c.up) << c.what;
    EXPECT_EQ(changed, c.up) << c.what << ": changed only when up differs from the first down";
    if (m.kind == MonitorInterfaceStatus) {
      EXPECT_EQ(m.ifIndex > 0, c.up) << c.what;
    }
  }
}

TEST(MonitorCheck, PingTcpAndTheChangedFlag) {
  Monitor ping = monitorOf(MonitorPing);
  EXPECT_TRUE(runMonitorCheck(ping, "public", ipv4("127.0.0.1"), 161));
  EXPECT_TRUE(ping.up);

  TcpListener listener;
  Monitor tcp = monitorOf(MonitorTcpService);
  tcp.port = listener.port();
  EXPECT_TRUE(runMonitorCheck(tcp, "public", ipv4("127.0.0.1"), 161));
  EXPECT_TRUE(tcp.up && tcp.changed);
  tcp.changed = false;  // the frame update took it
  EXPECT_FALSE(runMonitorCheck(tcp, "public", ipv4("127.0.0.1"), 161)) << "still up: no change";
  tcp.port = closedTcpPort();
  EXPECT_TRUE(runMonitorCheck(tcp, "public", ipv4("127.0.0.1"), 161));
  EXPECT_FALSE(tcp.up);
  // An unknown kind (never read from a file) is down, not a crash.
  Monitor odd = monitorOf(7);
  odd.up = true;
  EXPECT_TRUE(runMonitorCheck(odd, "public", ipv4("127.0.0.1"), 161));
  EXPECT_FALSE(odd.up);
}

TEST(MonitorCheck, SilentAddressIsDownWithinTheTimeOuts) {
  int status = inPrivateNetwork([] {
    const uint32_t silent = ipv4("198.18.0.9");
    struct {
      uint8_t kind;
      long maxMs;
    } cases[] = {{MonitorPing, 1500}, {MonitorSnmpPing, 1500}, {MonitorSnmpUInt32, 1500},
                 {MonitorInterfaceStatus, 2500}, {MonitorTcpService, 1500}};
    // Each case owns two codes, the even one for still up and the odd one for too slow: 10 and 11
    // for ping, up to 18 and 19 for the TCP service. A status of 17 means that Interface Status
    // took longer than 2500 ms.
    int code = 10;
    for (auto c : cases) {
      Monitor m = monitorOf(c.kind, c.kind == MonitorInterfaceStatus ? "eth0" : ".1.3.6.1.2.1.1.3.0",
                            0, 100);
      // Starts as up, so a check that gave up without storing a result would still read as up and
      // fail the case.
      m.up = true;
      auto start = Clock::now();
      runMonitorCheck(m, "public", silent, 161);
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (m.up) return code;
      if (ms > c.maxMs) return code + 1;
      code += 2;
    }
    return 0;
  });
  if (status == 90) GTEST_SKIP() << "network namespaces cannot be made here";
  EXPECT_EQ(status, 0);
}

// ---- Interface Status against crafted replies ----

// A fake agent with an ifDescr column and ifOperStatus, answering GetNext in row order.
struct InterfaceTable {
  struct Row {
    // Appended to the column name as a single byte, which can encode an OID number only below 128.
    uint8_t index;
    uint8_t descrTag;
    std::string descr;
    uint8_t statusTag;
    uint8_t status;
  };
  std::vector<Row> rows;
  bool stuck = false;  // GetNext always answers the first row again

  FakeAgent::Answer answer(const ParsedRequest& r) const {
    Bytes column = oidBytes(kIfDescrColumn);
    Bytes status = oidBytes(kIfOperStatusColumn);
    FakeAgent::Answer a;
    auto descrOf = [&](const Row& row) {
      Bytes name = column;
      name.push_back(row.index);
      return varBindItem(name, row.descrTag, Bytes(row.descr.begin(), row.descr.end()));
    };
    // A GetBulkRequest gets one row, as an agent may answer it.
    if (r.pdu == 0xA1 || r.pdu == 0xA5) {
      // Only a name one byte longer than the column continues after a row; the column itself
      // starts at row 0. Index 2 is found at i = 1 and sets next to 2, the third row. When stuck,
      // next stays 0 whatever was asked.
      size_t next = 0;
      if (!stuck && r.oid.size() == column.size() + 1) {
        for (size_t i = 0; i < rows.size(); ++i)
          if (r.oid.back() == rows[i].index) next = i + 1;
      }
      // Past the last row the answer moves on to a name in the next column, as a real agent's
      // table does, so the walk leaves ifDescr and ends.
      Bytes vb = next < rows.size() ? descrOf(rows[next])
                                    : varBindItem(oidBytes(".1.3.6.1.2.1.2.2.1.3.1"), 0x02, {6});
      a.bytes = response(r.requestIdContent, {0}, vb);
      return a;
    }
    for (const auto& row : rows) {
      Bytes name = status;
      name.push_back(row.index);
      if (name == r.oid) {
        a.bytes = response(r.requestIdContent, {0}, varBindItem(name, row.statusTag, {row.status}));
        return a;
      }
    }
    a.bytes = response(r.requestIdContent, {0}, varBindItem(r.oid, 0x81, {}));  // noSuchInstance
    return a;
  }
};

TEST(MonitorCheck, InterfaceStatusWalksOnceAndAgainOnlyWhileNotFound) {
  InterfaceTable table;
  table.rows = {{1, 0x04, "lo", 0x02, 1}, {2, 0x04, "eth0", 0x02, 1}, {3, 0x04, "eth1", 0x02, 2},
                {4, 0x04, "wan0", 0x42, 1}};
  // The agent's handler reads table by reference, so table is declared first and outlives the
  // agent.
  FakeAgent agent([&](const ParsedRequest& r, const Bytes&) { return table.answer(r); });
  auto count = [&](uint8_t pdu) {
    int n = 0;
    // The walk's requests (GetNext or GetBulk) are counted as 0xA1.
    for (const auto& req : agent.requests()) {
      uint8_t sent = parseRequest(req).pdu;
      n += sent == pdu || (pdu == 0xA1 && sent == 0xA5);
    }
    return n;
  };
  const uint32_t lo = ipv4("127.0.0.1");

  Monitor eth0 = monitorOf(MonitorInterfaceStatus, "eth0");
  runMonitorCheck(eth0, "pub", lo, agent.port());
  EXPECT_TRUE(eth0.up);
  EXPECT_EQ(eth0.ifIndex, 2);
  // Asking after the column gives lo, and asking after lo gives eth0; the walk stops at the match
  // without reading eth1 or wan0.
  EXPECT_EQ(count(0xA1), 2);
  runMonitorCheck(eth0, "pub", lo, agent.port());
  EXPECT_EQ(count(0xA1), 2) << "the found row is kept: no second walk";
  EXPECT_EQ(count(0xA0), 2);

  struct Case {
    const char* name;
    bool up;
    // eth1 and wan0 keep the index of their row although they are down: eth1 reports status 2, and
    // wan0 reports 1 but as a Gauge32 instead of an INTEGER. "eth" is only a prefix of a name and
    // "ETH0" differs in case, so neither matches and the index stays -1.
    int32_t ifIndex;
  } cases[] = {{"eth1", false, 3}, {"wan0", false, 4}, {"eth", false, -1}, {"ETH0", false, -1}};
  for (auto c : cases) {
    Monitor m = monitorOf(MonitorInterfaceStatus, c.name);
    runMonitorCheck(m, "pub", lo, agent.port());
    EXPECT_EQ(m.up, c.up) << c.name;
    EXPECT_EQ(m.ifIndex, c.ifIndex) << c.name;
  }

  // A missing name walks the whole column again at every check.
  Monitor missing = monitorOf(MonitorInterfaceStatus, "nope0");
  int before = count(0xA1);
  runMonitorCheck(missing, "pub", lo, agent.port());
  runMonitorCheck(missing, "pub", lo, agent.port());
  // Each walk takes five requests, four that return rows and one that runs past the end, so two
  // checks make ten.
  EXPECT_EQ(count(0xA1) - before, 10);
  EXPECT_EQ(missing.ifIndex, -1);
}

TEST(MonitorCheck, InterfaceWalkStopsOnHostileTables) {
  InterfaceTable notString;
  // The first name is tagged INTEGER, which ends the walk there; eth0 in the second row must not
  // be reached.
  notString.rows = {{1, 0x02, "x", 0x02, 1}, {2, 0x04, "eth0", 0x02, 1}};
  InterfaceTable stuck;
  stuck.rows = {{1, 0x04, "lo", 0x02, 1}, {2, 0x04, "eth0", 0x02, 1}};
  // The second answer repeats lo, so the name does not increase. Without a stop there, the walk
  // would go on asking for the same row.
  stuck.stuck = true;
  for (InterfaceTable* table : {&notString, &stuck}) {
    FakeAgent agent([&](const ParsedRequest& r, const Bytes&) { return table->answer(r); });
    Monitor m = monitorOf(MonitorInterfaceStatus, "eth0");
    auto start = Clock::now();
    runMonitorCheck(m, "pub", ipv4("127.0.0.1"), agent.port());
    EXPECT_FALSE(m.up);
    EXPECT_EQ(m.ifIndex, -1);
    EXPECT_LT(agent.requests().size(), 3u);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              1000);
  }
}

}  // namespace
}  // namespace topo
