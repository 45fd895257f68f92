// snmpGet and snmpGetNext over real UDP against an agent of our own that answers with crafted
// bytes: every rule by which the client refuses a reply, shown on the wire.
#include <gtest/gtest.h>

#include <chrono>

#include "net/snmp_client.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;
using Clock = std::chrono::steady_clock;

// Most tests here ask for this name; the crafted "different name" replies carry its neighbour
// ending in 8, so just the last arc differs.
const char* kIfDescr7 = ".1.3.6.1.2.1.2.2.1.2.7";

long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// One row of the table: `getNext` picks the request to send, `accepted` is the result the client
// must return, and `answer` builds the reply from the request just received, so a row can echo the
// live request-id and spoil one thing only.
struct WireCase {
  const char* what;
  bool getNext;
  bool accepted;
  FakeAgent::Responder answer;
};

FakeAgent::Answer reply(Bytes b, bool otherPort = false) {
  FakeAgent::Answer a;
  a.bytes = std::move(b);
  a.fromOtherPort = otherPort;
  return a;
}

// Each crafted reply departs from the proper one in the first row by a single property where
// possible, so a refusal points to one rule. Rows that must be accepted guard against a client
// that refuses too much.
TEST(SnmpFakeAgent, EachDecodingRuleOnTheWire) {
  const WireCase cases[] = {
      {"a proper reply", false, true,
       [](const ParsedRequest& r, const Bytes&) {
         return reply(response(r.requestIdContent, {0}, varBindItem(r.oid, 0x04, {'o', 'k'})));
       }},
      {"outer length one too long", false, false,
       [](const ParsedRequest& r, const Bytes&) {
         Bytes b = response(r.requestIdContent, {0}, varBindItem(r.oid, 0x04, {'o', 'k'}));
         // The message is well under 128 bytes, so byte 1 is the whole outer length; raising it
         // announces one byte more than is sent.
         b[1]++;
         return reply(b);
       }},
      {"one byte more than the outer length", false, false,
       [](const ParsedRequest& r, const Bytes&) {
         Bytes b = response(r.requestIdContent, {0}, varBindItem(r.oid, 0x04, {'o', 'k'}));
         b.push_back(0);
         return reply(b);
       }},
      {"wrong request-id", false, false,
       [](const ParsedRequest& r, const Bytes&) {
         // The cast wraps 65535 + 1 to 0, so the identifier stays in 16 bits and still differs
         // from the one asked.
         return reply(response(idBytes(static_cast<uint16_t>(r.requestId + 1)), {0},
                               varBindItem(r.oid, 0x04, {'o', 'k'})));
       }},
      {"error-status 2 (noSuchName) with a VarBind", false, false,
       [](const ParsedRequest& r, const Bytes&) {
         // The VarBind is well formed and has the right name, so the error-status alone must cause
         // the refusal.
         return reply(response(r.requestIdContent, {2}, varBindItem(r.oid, 0x04, {'o', 'k'})));
       }},
      {"from another source port", false, false,
       [](const ParsedRequest& r, const Bytes&) {
         return reply(response(r.requestIdContent, {0}, varBindItem(r.oid, 0x04, {'o', 'k'})),
                      true);
       }},
      {"a different name to a GetRequest", false, false,
       [](const ParsedRequest& r, const Bytes&) {
         return reply(response(r.requestIdContent, {0},
                               varBindItem(oidBytes(".1.3.6.1.2.1.2.2.1.2.8"), 0x04, {'x'})));
       }},
      {"a different name to a GetNextRequest", true, true,
       [](const ParsedRequest& r, const Bytes&) {
         // The same bytes that a GetRequest refuses: a GetNextRequest expects to be given another
         // name.
         return reply(response(r.requestIdContent, {0},
                               varBindItem(oidBytes(".1.3.6.1.2.1.2.2.1.2.8"), 0x04, {'x'})));
       }},
      {"a datagram over 2000 bytes", false, false,
       [](const ParsedRequest& r, const Bytes&) {
         return reply(response(r.requestIdContent, {0},
                               varBindItem(r.oid, 0x04, Bytes(2100, 'b'))));
       }},
      {"a reply that just fits in 2000 bytes", false, true,
       [](const ParsedRequest& r, const Bytes&) {
         Bytes b = response(r.requestIdContent, {0}, varBindItem(r.oid, 0x04, Bytes(1900, 'b')));
         // The first build only measures the overhead. If it came to 1950 bytes, `extra` is 50 and
         // the second build carries 1950 letters in exactly 2000 bytes; the length fields keep
         // their width because both sizes need two length bytes.
         size_t extra = 2000 - b.size();
         return reply(response(r.requestIdContent, {0},
                               varBindItem(r.oid, 0x04, Bytes(1900 + extra, 'b'))));
       }},
      {"garbage", false, false,
       [](const ParsedRequest&, const Bytes&) { return reply({0xDE, 0xAD, 0xBE, 0xEF}); }},
  };
  for (const auto& c : cases) {
    // A fresh agent for each case, so its request count below belongs to this case alone.
    FakeAgent agent(c.answer);
    SnmpVarBind v(kIfDescr7);
    auto start = Clock::now();
    // The time-out of 1000 ms lies above the 900 ms limit checked below, so a client that dropped
    // the bad reply and kept waiting would fail the test.
    bool ok = c.getNext ? snmpGetNext("public", ipv4("127.0.0.1"), agent.port(), v, 1000)
                        : snmpGet("public", ipv4("127.0.0.1"), agent.port(), v, 1000);
    EXPECT_EQ(ok, c.accepted) << c.what;
    // Refusals are immediate: the client never waits for a second datagram.
    EXPECT_LT(msSince(start), 900) << c.what;
    EXPECT_EQ(agent.requests().size(), 1u) << c.what;  // no retry
    if (!ok) {
      // A refused reply must leave the caller's VarBind as it was, even when the reply held a
      // valid name and value.
      EXPECT_EQ(oidCompare(v, SnmpVarBind(kIfDescr7)), kOidEqual) << c.what;
      EXPECT_EQ(v.valueType, kSnmpNull) << c.what;
    }
  }
}

TEST(SnmpFakeAgent, Counter64OfNineBytesAndEndOfMibView) {
  FakeAgent agent([](const ParsedRequest& r, const Bytes&) {
    // 0xA0 is a GetRequest and gets the counter; the GetNextRequest gets tag 0x82, endOfMibView,
    // with no content.
    if (r.pdu == 0xA0)
      return reply(response(r.requestIdContent, {0},
                            varBindItem(r.oid, 0x46, {0x01, 0, 0, 0, 0, 0, 0, 0, 0x2A})));
    return reply(response(r.requestIdContent, {0}, varBindItem(r.oid, 0x82, {})));
  });
  SnmpVarBind v(".1.3.6.1.2.1.31.1.1.1.6.1");
  ASSERT_TRUE(snmpGet("public", ipv4("127.0.0.1"), agent.port(), v, 1000));
  // Starts at a value other than the expected 42, so a read that stored nothing would show.
  uint64_t counter = 99;
  ASSERT_TRUE(varBindCounter64(v, counter));
  EXPECT_EQ(counter, 0x2Au);  // only the low 64 bits remain

  // `v` still holds the counter from the GetRequest, so NULL afterwards proves the old value was
  // cleared. The call succeeds at the end of the MIB; callers must look at `valueType`.
  ASSERT_TRUE(snmpGetNext("public", ipv4("127.0.0.1"), agent.port(), v, 1000));
  EXPECT_EQ(v.valueType, kSnmpNull);
  EXPECT_FALSE(varBindCounter64(v, counter));
}

TEST(SnmpFakeAgent, SilentAgentFailsAfterTheTimeout) {
  FakeAgent agent([](const ParsedRequest&, const Bytes&) {
    FakeAgent::Answer a;
    a.silent = true;
    return a;
  });
  // Two different time-outs show that the wait follows the argument: a fixed wait of 150 ms would
  // miss the lower bound of 380 ms in the second round.
  for (int timeoutMs : {150, 400}) {
    SnmpVarBind v(kIfDescr7);
    auto start = Clock::now();
    EXPECT_FALSE(snmpGet("public", ipv4("127.0.0.1"), agent.port(), v, timeoutMs));
    long took = msSince(start);
    EXPECT_GE(took, timeoutMs - 20);
    EXPECT_LT(took, timeoutMs + 2000);  // bounded: it never hangs
  }
  // A zero time-out must not turn into an endless wait.
  SnmpVarBind v(kIfDescr7);
  auto start = Clock::now();
  EXPECT_FALSE(snmpGetNext("public", ipv4("127.0.0.1"), agent.port(), v, 0));
  EXPECT_LT(msSince(start), 2000);
}

TEST(SnmpFakeAgent, RequestOnTheWireCarriesCommunityAndIdentifier) {
  FakeAgent agent([](const ParsedRequest& r, const Bytes&) {
    return reply(response(r.requestIdContent, {0}, varBindItem(r.oid, 0x02, {5})));
  });
  // 130 characters no longer fit the one-byte length form, which ends at 127.
  std::string community(130, 'k');
  SnmpVarBind v(".1.3.6.1.2.1.2.2.1.8");
  ASSERT_TRUE(oidAppendArc(v, 12));
  ASSERT_TRUE(snmpGet(community.c_str(), ipv4("127.0.0.1"), agent.port(), v, 1000));
  // The agent returns the very name it was asked for, and the client accepts that for a
  // GetNextRequest too.
  ASSERT_TRUE(snmpGetNext("", ipv4("127.0.0.1"), agent.port(), v, 1000));
  auto requests = agent.requests();
  ASSERT_EQ(requests.size(), 2u);
  ParsedRequest a = parseRequest(requests[0]), b = parseRequest(requests[1]);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.pdu, 0xA0);
  EXPECT_EQ(b.pdu, 0xA1);
  EXPECT_EQ(a.community, community);
  // The community starts at offset 6, after three bytes of outer tag and length and three of
  // version. Its tag 0x04 is followed by 0x81, one length byte to come, and 0x82, which is 130.
  EXPECT_EQ(Bytes(requests[0].begin() + 6, requests[0].begin() + 9), (Bytes{0x04, 0x81, 0x82}));
  EXPECT_EQ(b.community, "");
  EXPECT_EQ(a.oid, oidBytes(".1.3.6.1.2.1.2.2.1.8.12"));
  int32_t status = 0;
  ASSERT_TRUE(varBindInteger(v, status));
  EXPECT_EQ(status, 5);
}

TEST(SnmpFakeAgent, UnreachablePortsAndBadArgumentsFail) {
  // Nothing listens on this port: no reply, a clean failure within the timeout.
  int s = udpSocket();
  uint16_t closed = boundPort(s);
  close(s);
  SnmpVarBind v(kIfDescr7);
  EXPECT_FALSE(snmpGet("public", ipv4("127.0.0.1"), closed, v, 200));
  EXPECT_FALSE(snmpGet(nullptr, ipv4("127.0.0.1"), closed, v, 200));
  std::string huge(1600, 'c');
  EXPECT_FALSE(snmpGet(huge.c_str(), ipv4("127.0.0.1"), closed, v, 200));
}

}  // namespace
}  // namespace topo
