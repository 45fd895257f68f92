// The request-id counter seen on the wire: requests of a fresh process carry 0, 1, 2, ... and the
// counter wraps from 65535 to 0. Taking an id is atomic across threads.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "net/snmp_client.h"
#include "net/snmp_request_id.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

TEST(SnmpRequestId, StartsAtZeroAndWrapsOnTheWire) {
  FakeAgent agent([](const ParsedRequest& r, const Bytes&) {
    FakeAgent::Answer a;
    a.bytes = response(r.requestIdContent, {0},
                       varBindItem(r.oid, 0x02, {1}));
    return a;
  });
  auto sendOne = [&] {
    SnmpVarBind v(".1.3.6.1.2.1.1.7.0");
    return snmpGet("public", ipv4("127.0.0.1"), agent.port(), v, 2000);
  };
  // This is the first SNMP traffic of the process: no reset before it.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sendOne());
  snmpResetRequestId(65534);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(sendOne());

  std::vector<uint16_t> ids;
  for (const auto& raw : agent.requests()) {
    ParsedRequest r = parseRequest(raw);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.requestIdContent.size(), 2u);
    ids.push_back(r.requestId);
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{0, 1, 2, 65534, 65535, 0, 1}));
}

TEST(SnmpRequestId, TakingIsOneAtomicStep) {
  snmpResetRequestId(100);
  constexpr int kThreads = 8, kEach = 4000;  // 32000 ids: no value can come twice
  std::vector<std::vector<uint16_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kEach; ++i) taken[t].push_back(snmpTakeRequestId());
    });
  for (auto& t : threads) t.join();
  std::set<uint16_t> all;
  for (const auto& v : taken) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(snmpTakeRequestId(), static_cast<uint16_t>(100 + kThreads * kEach));
}

}  // namespace
}  // namespace topo
