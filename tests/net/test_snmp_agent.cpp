// The client against Net-SNMP's snmpd, started here on a loopback port with a configuration
// written by the test: scalars, one value of every type, the interface table walked with
// GetNextRequests and compared with snmpwalk, missing objects and the end of the MIB.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>

#include "net/snmp_client.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

class SnmpAgent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { agent_ = new Snmpd; }
  static void TearDownTestSuite() {
    delete agent_;
    agent_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(agent_->ready()) << "snmpd did not answer on loopback"; }

  static bool get(SnmpVarBind& v, const char* community = Snmpd::kCommunity) {
    return snmpGet(community, agent_->address(), agent_->port(), v, 2000);
  }
  static bool getNext(SnmpVarBind& v) {
    return snmpGetNext(Snmpd::kCommunity, agent_->address(), agent_->port(), v, 2000);
  }
  static std::string pass(int n) { return std::string(Snmpd::kPassBase) + "." + std::to_string(n); }

  static Snmpd* agent_;
};
Snmpd* SnmpAgent::agent_ = nullptr;

TEST_F(SnmpAgent, ReadsSysNameWithBothCommunities) {
  for (std::string community : {std::string(Snmpd::kCommunity), Snmpd::longCommunity()}) {
    SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
    ASSERT_TRUE(get(v, community.c_str())) << community.size();
    char name[64];
    ASSERT_TRUE(varBindString(v, name, sizeof name));
    EXPECT_STREQ(name, Snmpd::kSysName);
  }
  // An unknown community gets no answer at all.
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  EXPECT_FALSE(snmpGet("wrong", agent_->address(), agent_->port(), v, 300));
}

TEST_F(SnmpAgent, ReadsEveryValueType) {
  SnmpVarBind v(pass(1).c_str());
  uint32_t u = 0;
  uint64_t u64 = 0;
  int32_t i = 0;
  uint8_t ip[4] = {};
  char text[32];

  ASSERT_TRUE(get(v));
  ASSERT_TRUE(varBindCounter32(v, u));
  EXPECT_EQ(u, 4000000000u);
  ASSERT_TRUE(oidFromText(v, pass(2).c_str()) && get(v));
  ASSERT_TRUE(varBindCounter64(v, u64));
  EXPECT_EQ(u64, 12345678901234567890ull);
  ASSERT_TRUE(oidFromText(v, pass(3).c_str()) && get(v));
  ASSERT_TRUE(varBindGauge32(v, u));
  EXPECT_EQ(u, 4294967295u);
  ASSERT_TRUE(oidFromText(v, pass(4).c_str()) && get(v));
  ASSERT_TRUE(varBindTimeTicks(v, u));
  EXPECT_EQ(u, 123456u);
  ASSERT_TRUE(oidFromText(v, pass(5).c_str()) && get(v));
  ASSERT_TRUE(varBindIpAddress(v, ip));
  EXPECT_EQ(Bytes(ip, ip + 4), (Bytes{198, 18, 7, 9}));
  ASSERT_TRUE(oidFromText(v, pass(6).c_str()) && get(v));
  ASSERT_TRUE(varBindInteger(v, i));
  EXPECT_EQ(i, -5);
  ASSERT_TRUE(oidFromText(v, pass(7).c_str()) && get(v));
  ASSERT_TRUE(varBindString(v, text, sizeof text));
  EXPECT_STREQ(text, "hello world");
}

TEST_F(SnmpAgent, ReadsInterfaceCountersOfLoopback) {
  // ifInOctets.1 is a Counter32, ifHCInOctets.1 a Counter64 of the same interface; the second is
  // read later, so it can only be larger (loopback carries far less than 4 GiB here).
  SnmpVarBind in(".1.3.6.1.2.1.2.2.1.10"), hc(".1.3.6.1.2.1.31.1.1.1.6");
  ASSERT_TRUE(oidAppendArc(in, 1) && oidAppendArc(hc, 1));
  ASSERT_TRUE(get(in));
  ASSERT_TRUE(get(hc));
  uint32_t c32 = 0;
  uint64_t c64 = 0;
  ASSERT_TRUE(varBindCounter32(in, c32));
  ASSERT_TRUE(varBindCounter64(hc, c64));
  EXPECT_GT(c32, 0u);
  EXPECT_GE(c64, c32);
  // snmpget reads at least as much afterwards.
  std::string out = agent_->tool("snmpget", ".1.3.6.1.2.1.31.1.1.1.6.1");
  auto at = out.find("Counter64: ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_GE(std::stoull(out.substr(at + 11)), c64);
}

TEST_F(SnmpAgent, WalkOfIfDescrMatchesSnmpwalk) {
  const char* column = ".1.3.6.1.2.1.2.2.1.2";
  SnmpVarBind base(column), cursor(column);
  std::ostringstream ours;
  int rows = 0;
  ASSERT_TRUE(getNext(cursor));
  while (oidCompare(base, cursor) == kOidOtherInSubtree) {
    char descr[256];
    ASSERT_TRUE(varBindString(cursor, descr, sizeof descr));
    ours << column << "." << oidArc(cursor, 10) << " = STRING: " << descr << "\n";
    ++rows;
    ASSERT_LT(rows, 1000);
    ASSERT_TRUE(getNext(cursor));
  }
  EXPECT_GE(rows, 1);  // at least loopback
  // snmpwalk prints strings quoted when they are printable; drop the quotes to compare.
  std::string theirs = agent_->tool("snmpwalk", column), plain;
  for (char ch : theirs)
    if (ch != '"') plain += ch;
  EXPECT_EQ(ours.str(), plain);
}

TEST_F(SnmpAgent, MissingObjectsAndTheEndOfTheMib) {
  // noSuchObject and noSuchInstance: the GetRequest succeeds with a NULL value.
  for (const std::string& oid : {std::string(".1.3.6.1.2.1.1.99.0"), pass(9)}) {
    SnmpVarBind v(oid.c_str());
    ASSERT_TRUE(v.setValue(kSnmpInteger, reinterpret_cast<const uint8_t*>("\1\0\0\0"), 4));
    ASSERT_TRUE(get(v)) << oid;
    EXPECT_EQ(v.valueType, kSnmpNull) << oid;
  }
  // Past the last object: endOfMibView, the identifier stays where it was asked.
  SnmpVarBind end(".2.0");
  ASSERT_TRUE(getNext(end));
  EXPECT_EQ(end.valueType, kSnmpNull);
  // A GetNextRequest from the top lands on the first object, sysDescr.0.
  SnmpVarBind first(".1.3");
  ASSERT_TRUE(getNext(first));
  EXPECT_EQ(oidCompare(first, SnmpVarBind(".1.3.6.1.2.1.1.1.0")), kOidEqual);
  EXPECT_EQ(first.valueType, kSnmpOctetString);
}

TEST_F(SnmpAgent, ManyThreadsAtOnce) {
  constexpr int kThreads = 6, kEach = 40;
  std::vector<int> good(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&good, t] {
      for (int i = 0; i < kEach; ++i) {
        SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
        char name[64];
        if (get(v) && varBindString(v, name, sizeof name) &&
            std::string(name) == Snmpd::kSysName)
          ++good[t];
      }
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[t], kEach) << t;
}

}  // namespace
}  // namespace topo
