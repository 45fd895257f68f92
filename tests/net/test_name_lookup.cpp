// Reverse look-up through the system resolver. Only addresses the hosts file names are asked
// in the main namespace, so no query leaves the machine.
#include <gtest/gtest.h>

#include "net/name_lookup.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

TEST(ReverseLookup, NamesLoopbackFromTheHostsFile) {
  char host[kHostNameSize];
  memset(host, 'x', sizeof host);
  ASSERT_TRUE(reverseLookup(ipv4("127.0.0.1"), host, sizeof host));
  EXPECT_STREQ(host, "localhost");
}

TEST(ReverseLookup, TooSmallABufferFails) {
  char host[4];
  EXPECT_FALSE(reverseLookup(ipv4("127.0.0.1"), host, sizeof host));
  EXPECT_FALSE(reverseLookup(ipv4("127.0.0.1"), nullptr, 10));
}

TEST(ReverseLookup, AnAddressWithoutANameGivesTheNumericFormOrFails) {
  // In a namespace of our own the name server cannot be reached. Depending on the resolver that
  // is a failure (then the text is empty, never stale) or the numeric form.
  int status = inPrivateNetwork([] {
    char host[kHostNameSize];
    strcpy(host, "stale");
    if (!reverseLookup(ipv4("198.18.3.4"), host)) return host[0] == 0 ? 0 : 1;
    return std::string(host) == "198.18.3.4" ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace topo
