// The one table walk: GETBULK walks against Net-SNMP's snmpd compared row by row with GetNext
// walks and with snmpwalk, and against an agent of our own that answers GETBULK with errors,
// with rows past the column, with identifiers that go backwards and with endOfMibView.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "net/snmp_pdu.h"
#include "net/snmp_request_id.h"
#include "net/snmp_walk.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

struct Row {
  Bytes oid;
  uint8_t type;
  Bytes value;
  bool operator==(const Row& o) const { return oid == o.oid && type == o.type && value == o.value; }
};

Row rowOf(const SnmpVarBind& v) {
  Row r;
  r.oid.assign(v.oidBytes.get(), v.oidBytes.get() + v.oidLength);
  r.type = v.valueType;
  if (v.valueLength > 0) r.value.assign(v.valueBytes.get(), v.valueBytes.get() + v.valueLength);
  return r;
}

std::string oidText(const Bytes& oid) {
  SnmpVarBind v;
  v.setOid(oid.data(), static_cast<int32_t>(oid.size()));
  std::string text;
  for (int i = 0; oidArc(v, i) >= 0; ++i) text += "." + std::to_string(oidArc(v, i));
  return text;
}

// Values that tick while two walks run (counters, time ticks) are compared by type only.
bool sameRows(const std::vector<Row>& a, const std::vector<Row>& b, std::string& why) {
  if (a.size() != b.size()) {
    why = std::to_string(a.size()) + " rows against " + std::to_string(b.size());
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const bool ticking = a[i].type == kSnmpCounter32 || a[i].type == kSnmpCounter64 ||
                         a[i].type == kSnmpTimeTicks || a[i].type == kSnmpGauge32;
    if (a[i].oid != b[i].oid || a[i].type != b[i].type || (!ticking && a[i].value != b[i].value)) {
      why = "row " + std::to_string(i) + ": " + oidText(a[i].oid) + " against " + oidText(b[i].oid);
      return false;
    }
  }
  return true;
}

class SnmpWalkAgent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { agent_ = new Snmpd; }
  static void TearDownTestSuite() {
    delete agent_;
    agent_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(agent_->ready()) << "snmpd did not answer on loopback"; }
  static Snmpd* agent_;
};
Snmpd* SnmpWalkAgent::agent_ = nullptr;

TEST_F(SnmpWalkAgent, BulkWalksGiveTheGetNextRowsAndSnmpwalksIdentifiers) {
  // Tables discovery and the monitors walk, and whole subtrees of some size. The UDP and TCP
  // tables are left out: the walks' own sockets come and go in them.
  const char* subtrees[] = {".1.3.6.1.2.1.1",      ".1.3.6.1.2.1.2.2.1.2", ".1.3.6.1.2.1.2",
                            ".1.3.6.1.2.1.4.20.1.1", ".1.3.6.1.2.1.4.22.1.4", ".1.3.6.1.2.1.55.1.8.1.2",
                            ".1.3.6.1.6.3",         ".1.3.6.1.2.1.25.2"};
  for (const char* subtree : subtrees) {
    SCOPED_TRACE(subtree);
    const SnmpVarBind column(subtree);
    std::vector<Row> bulk, next;
    SnmpWalkResult b = snmpWalk(Snmpd::kCommunity, agent_->address(), agent_->port(), column,
                                2000, 100000, [&](const SnmpVarBind& v) {
                                  bulk.push_back(rowOf(v));
                                  return true;
                                });
    SnmpWalkResult n = snmpWalkGetNext(Snmpd::kCommunity, agent_->address(), agent_->port(),
                                       column, 2000, 100000, [&](const SnmpVarBind& v) {
                                         next.push_back(rowOf(v));
                                         return true;
                                       });
    ASSERT_EQ(b.end, SnmpWalkEnd::Finished);
    ASSERT_EQ(n.end, SnmpWalkEnd::Finished);
    EXPECT_FALSE(b.fellBack);
    std::string why;
    EXPECT_TRUE(sameRows(bulk, next, why)) << why;
    // GetNext asks once per row and once more to see the end; GETBULK 25 rows at a time.
    EXPECT_EQ(n.requests, static_cast<int>(next.size()) + 1);
    EXPECT_EQ(b.requests, static_cast<int>(bulk.size()) / kSnmpWalkRepetitions + 1);

    // Net-SNMP's own walk names the same identifiers in the same order.
    std::istringstream lines(agent_->tool("snmpwalk", subtree));
    std::string line;
    std::vector<std::string> expected, got;
    while (std::getline(lines, line)) {
      // Not rows: "No Such Object" for an empty subtree, "No more variables" at the end of the
      // agent's view.
      if (line.rfind(".1.", 0) == 0 && line.find("No Such") == std::string::npos &&
          line.find("No more variables") == std::string::npos)
        expected.push_back(line.substr(0, line.find(' ')));
    }
    for (const Row& r : bulk) got.push_back(oidText(r.oid));
    EXPECT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
      ASSERT_EQ(got[i], expected[i]) << i;
    // The neighbour (ARP) table and the IPv6 prefixes may be empty on the machine the test
    // runs on; every other subtree has rows on any agent.
    const bool mayBeEmpty = std::string(subtree) == ".1.3.6.1.2.1.55.1.8.1.2" ||
                            std::string(subtree) == ".1.3.6.1.2.1.4.22.1.4";
    EXPECT_FALSE(got.empty() && !mayBeEmpty);
  }
}

TEST_F(SnmpWalkAgent, RowFunctionAndRowLimitStopTheWalk) {
  const SnmpVarBind column(".1.3.6.1.2.1.1");
  int seen = 0;
  SnmpWalkResult stopped = snmpWalk(Snmpd::kCommunity, agent_->address(), agent_->port(), column,
                                    2000, 1000, [&](const SnmpVarBind&) { return ++seen < 3; });
  EXPECT_EQ(stopped.end, SnmpWalkEnd::Stopped);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(stopped.rows, 3);

  seen = 0;
  SnmpWalkResult limited = snmpWalk(Snmpd::kCommunity, agent_->address(), agent_->port(), column,
                                    2000, 5, [&](const SnmpVarBind&) { return ++seen > 0; });
  EXPECT_EQ(limited.end, SnmpWalkEnd::Finished);
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(limited.requests, 1);  // asked for no more rows than the limit

  // A community the agent does not know: no answer at all.
  SnmpWalkResult refused = snmpWalk("wrong", agent_->address(), agent_->port(), column, 200, 10,
                                    [](const SnmpVarBind&) { return true; });
  EXPECT_EQ(refused.end, SnmpWalkEnd::Failed);
  EXPECT_EQ(refused.rows, 0);
}

// --- an agent of our own -------------------------------------------------------------------

// A request as our own reader sees it: the PDU tag, the request-id content, the two integers
// after it and the first identifier.
struct Request {
  bool ok = false;
  uint8_t pdu = 0;
  Bytes requestId;
  int maxRepetitions = 0;
  Bytes oid;
};

Request readRequest(const Bytes& b) {
  Request r;
  size_t pos = 0, len;
  uint8_t tag;
  if (!readTl(b, pos, tag, len) || tag != 0x30) return r;
  if (!readTl(b, pos, tag, len) || tag != 0x02) return r;
  pos += len;
  if (!readTl(b, pos, tag, len) || tag != 0x04) return r;
  pos += len;
  if (!readTl(b, pos, tag, len)) return r;
  r.pdu = tag;
  if (!readTl(b, pos, tag, len) || tag != 0x02) return r;
  r.requestId.assign(b.begin() + pos, b.begin() + pos + len);
  pos += len;
  if (!readTl(b, pos, tag, len) || tag != 0x02) return r;
  pos += len;
  if (!readTl(b, pos, tag, len) || tag != 0x02) return r;
  for (size_t i = 0; i < len; ++i) r.maxRepetitions = (r.maxRepetitions << 8) | b[pos + i];
  pos += len;
  if (!readTl(b, pos, tag, len) || tag != 0x30) return r;
  if (!readTl(b, pos, tag, len) || tag != 0x30) return r;
  if (!readTl(b, pos, tag, len) || tag != 0x06) return r;
  r.oid.assign(b.begin() + pos, b.begin() + pos + len);
  r.ok = true;
  return r;
}

const char* kColumn = ".1.3.6.1.2.1.2.2.1.2";
constexpr int kTableRows = 60;

// ifDescr.1..60 ("if1".."if60") and ifType.1..60 after it. Arcs stay below 128, so ordering the
// encoded identifiers byte by byte orders them as identifiers.
std::map<Bytes, Bytes> table() {
  std::map<Bytes, Bytes> t;
  for (int i = 1; i <= kTableRows; ++i) {
    std::string name = "if" + std::to_string(i);
    t[oidBytes((std::string(kColumn) + "." + std::to_string(i)).c_str())] =
        item(0x04, Bytes(name.begin(), name.end()));
    t[oidBytes((".1.3.6.1.2.1.2.2.1.3." + std::to_string(i)).c_str())] = item(0x02, {6});
  }
  return t;
}

enum class Bulk { Answer, TooBig, GenErr, Silent, Backwards, EndOfView, Empty };

FakeAgent::Responder tableAgent(Bulk mode) {
  return [mode](const ParsedRequest&, const Bytes& raw) {
    static const std::map<Bytes, Bytes> t = table();
    FakeAgent::Answer a;
    Request r = readRequest(raw);
    if (!r.ok) {
      a.silent = true;
      return a;
    }
    // The request-id comes back in its two low bytes, as agents do that keep it in 16 bits.
    const Bytes id(r.requestId.end() - std::min<long>(2, static_cast<long>(r.requestId.size())),
                   r.requestId.end());
    Bytes binds;
    auto it = t.upper_bound(r.oid);
    auto bind = [&](const Bytes& oid, const Bytes& valueItem) {
      binds = cat({binds, item(0x30, cat({item(0x06, oid), valueItem}))});
    };
    if (r.pdu == 0xA1) {
      if (it == t.end()) bind(r.oid, item(0x82, {}));
      else bind(it->first, it->second);
      a.bytes = response(id, {0}, binds);
      return a;
    }
    if (r.pdu != 0xA5) {
      a.silent = true;
      return a;
    }
    switch (mode) {
      case Bulk::TooBig:
      case Bulk::GenErr:
        bind(r.oid, item(0x05, {}));
        a.bytes = response(id, {static_cast<uint8_t>(mode == Bulk::TooBig ? 1 : 5)}, binds);
        return a;
      case Bulk::Silent:
        a.silent = true;
        return a;
      case Bulk::Empty:
        a.bytes = response(id, {0}, Bytes());
        return a;
      default:
        break;
    }
    std::vector<std::pair<Bytes, Bytes>> rows;
    for (int n = 0; n < r.maxRepetitions && it != t.end(); ++n, ++it) rows.push_back(*it);
    if (it == t.end()) rows.emplace_back(rows.empty() ? r.oid : rows.back().first, item(0x82, {}));
    for (size_t i = 0; i < rows.size(); ++i) {
      bind(rows[i].first, rows[i].second);
      // Row 7 comes again after row 8, or row 8 is followed by the end of the view.
      if (mode == Bulk::Backwards && rows[i].first == oidBytes(".1.3.6.1.2.1.2.2.1.2.8"))
        bind(oidBytes(".1.3.6.1.2.1.2.2.1.2.7"), item(0x04, {'x'}));
      if (mode == Bulk::EndOfView && rows[i].first == oidBytes(".1.3.6.1.2.1.2.2.1.2.8"))
        bind(oidBytes(".1.3.6.1.2.1.2.2.1.2.9"), item(0x82, {}));
    }
    a.bytes = response(id, {0}, binds);
    return a;
  };
}

TEST(SnmpWalkFakeAgent, EveryAnswerToGetBulk) {
  struct Case {
    const char* what;
    Bulk mode;
    int rows;       // rows the walk takes
    bool fellBack;  // went on with GetNext
    int requests;
    SnmpWalkEnd end = SnmpWalkEnd::Finished;
  };
  const Case cases[] = {
      // 60 rows: three GETBULKs (25, 25, then 10 rows and the first row of ifType).
      {"rows past the column", Bulk::Answer, kTableRows, false, 3},
      {"tooBig", Bulk::TooBig, kTableRows, true, 1 + kTableRows + 1},
      {"genErr", Bulk::GenErr, kTableRows, true, 1 + kTableRows + 1},
      {"an empty list", Bulk::Empty, kTableRows, true, 1 + kTableRows + 1},
      // Silence ends the walk at once, as it ends a GetNext walk.
      {"no answer", Bulk::Silent, 0, false, 1, SnmpWalkEnd::Failed},
      {"an identifier going back", Bulk::Backwards, 8, false, 1},
      {"endOfMibView inside the reply", Bulk::EndOfView, 8, false, 1},
  };
  const SnmpVarBind column(kColumn);
  // The request-ids cross 0x8000, where a two-byte echo reads as a negative number.
  snmpResetRequestId(0x7FE0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAgent agent(tableAgent(c.mode));
    std::vector<std::string> names;
    SnmpWalkResult r = snmpWalk("public", ipv4("127.0.0.1"), agent.port(), column,
                                c.mode == Bulk::Silent ? 300 : 2000, 1000,
                                [&](const SnmpVarBind& v) {
                                  char text[16] = "";
                                  varBindString(v, text, sizeof text);
                                  names.push_back(text);
                                  return true;
                                });
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(r.fellBack, c.fellBack);
    EXPECT_EQ(r.requests, c.requests);
    ASSERT_EQ(names.size(), static_cast<size_t>(c.rows));
    for (int i = 0; i < c.rows; ++i) EXPECT_EQ(names[i], "if" + std::to_string(i + 1));
    // The GETBULKs asked for 25 rows at most.
    for (const Bytes& raw : agent.requests()) {
      Request q = readRequest(raw);
      if (q.pdu == 0xA5) {
        EXPECT_EQ(q.maxRepetitions, kSnmpWalkRepetitions);
      }
    }
  }
}

}  // namespace
}  // namespace topo
