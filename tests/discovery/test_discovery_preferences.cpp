// The discovery preferences: their defaults, the prefix-list membership rule, and copies taken
// while another thread replaces them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "discovery/discovery_preferences.h"

namespace topo {
namespace {

// Keeps the list's order and its duplicates, so comparing the texts checks the sequence of entries
// as well as their values.
std::vector<std::string> texts(const std::vector<PrefixEntry4>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(formatIPv4(e.address, e.prefix));
  return out;
}
// The IPv6 texts come out as eight uppercase groups without "::", so expected values must be
// written that way even though the parser takes "fe80::1/64".
std::vector<std::string> texts(const std::vector<PrefixEntry6>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(formatIPv6(e.address, e.prefix));
  return out;
}

TEST(DiscoveryPreferences, Defaults) {
  // The preferences are shared by the whole process, so values left by an earlier test are cleared
  // before the defaults are read.
  resetDiscoveryPreferences();
  DiscoveryPreferences p = discoveryPreferences();
  EXPECT_EQ(p.maxDepth, 0);
  EXPECT_TRUE(p.discardInactiveInterfaces);
  EXPECT_FALSE(p.gravity3D);
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(p.linkLocal4), (V{"127.0.0.0/8", "169.254.0.0/16"}));
  EXPECT_EQ(texts(p.linkLocal6), (V{"FE80:0:0:0:0:0:0:0/10", "0:0:0:0:0:0:0:1/128"}));
  EXPECT_EQ(texts(p.invalid4), (V{"0.0.0.0/8", "127.0.0.0/8", "128.0.0.0/16", "191.255.0.0/16",
                                  "192.0.0.0/24", "223.255.255.0/24", "240.0.0.0/4"}));
  EXPECT_EQ(texts(p.invalid6), (V{"0:0:0:0:0:0:0:1/128", "0:0:0:0:0:0:0:0/128"}));
  EXPECT_EQ(texts(p.valid4), (V{"0.0.0.0/0"}));
}

TEST(DiscoveryPreferences, SetKeepsTheValuesAndResetRestoresTheDefaults) {
  DiscoveryPreferences p = defaultDiscoveryPreferences();
  p.maxDepth = -4;  // stored as 0
  p.gravity3D = true;
  p.valid4 = {PrefixEntry4{{10, 0, 0, 0}, 8}};
  setDiscoveryPreferences(p);
  DiscoveryPreferences now = discoveryPreferences();
  EXPECT_EQ(now.maxDepth, 0);
  EXPECT_TRUE(now.gravity3D);
  ASSERT_EQ(now.valid4.size(), 1u);
  EXPECT_EQ(now.valid4[0].prefix, 8);
  // p still carries the other changed values, so this second set shows that a positive depth is
  // stored as given, where -4 became 0.
  p.maxDepth = 3;
  setDiscoveryPreferences(p);
  EXPECT_EQ(discoveryPreferences().maxDepth, 3);
  resetDiscoveryPreferences();
  now = discoveryPreferences();
  EXPECT_EQ(now.maxDepth, 0);
  EXPECT_FALSE(now.gravity3D);
  // The replaced list and the default one both hold one entry, so the size cannot show the reset;
  // the prefix can, going from 8 back to 0.
  EXPECT_EQ(now.valid4.size(), 1u);
  EXPECT_EQ(now.valid4[0].prefix, 0);
}

TEST(DiscoveryPreferences, IPv4Membership) {
  const DiscoveryPreferences d = defaultDiscoveryPreferences();
  struct Case {
    const std::vector<PrefixEntry4>* list;
    const char* address;  // with its prefix length
    bool member;
  } cases[] = {
      {&d.linkLocal4, "127.0.0.1/32", true},
      {&d.linkLocal4, "127.0.0.0/8", true},
      {&d.linkLocal4, "127.0.0.0/7", false},  // shorter than the entry
      {&d.linkLocal4, "169.254.3.0/24", true},
      {&d.linkLocal4, "169.255.0.1/32", false},
      {&d.linkLocal4, "10.0.0.0/24", false},
      {&d.invalid4, "0.1.2.3/32", true},
      {&d.invalid4, "191.255.7.7/32", true},
      {&d.invalid4, "191.254.7.7/32", false},
      {&d.invalid4, "223.255.255.9/32", true},
      {&d.invalid4, "223.255.254.9/32", false},
      {&d.invalid4, "240.0.0.1/32", true},
      {&d.invalid4, "255.255.255.255/32", true},
      {&d.invalid4, "239.255.255.255/32", false},
      {&d.valid4, "0.0.0.0/0", true},
      {&d.valid4, "198.18.0.1/32", true},
  };
  for (const Case& c : cases) {
    IPv4Bytes a;
    int prefix;
    // The assertion leaves the test when a text does not parse, so the uninitialised a and prefix
    // are never compared.
    ASSERT_TRUE(parseIPv4(c.address, a, prefix)) << c.address;
    EXPECT_EQ(inPrefixList(*c.list, a, prefix), c.member) << c.address;
  }
  // An entry typed with host bits set still stands for its network.
  std::vector<PrefixEntry4> typed{PrefixEntry4{{10, 1, 2, 3}, 8}};
  EXPECT_TRUE(inPrefixList(typed, IPv4Bytes{10, 200, 0, 1}, 32));
  EXPECT_FALSE(inPrefixList(typed, IPv4Bytes{11, 1, 2, 3}, 32));
  EXPECT_FALSE(inPrefixList({}, IPv4Bytes{10, 0, 0, 1}, 32));
}

// A /10 ends inside the first 16-bit group, whose mask is FFC0: febf masked gives fe80 and
// matches, fec0 stays fec0 and does not.
TEST(DiscoveryPreferences, IPv6MembershipIsMaskedBitByBitAcrossGroups) {
  const DiscoveryPreferences d = defaultDiscoveryPreferences();
  struct Case {
    const std::vector<PrefixEntry6>* list;
    const char* address;
    bool member;
  } cases[] = {
      {&d.linkLocal6, "fe80::1/64", true},
      {&d.linkLocal6, "febf:ffff::1/64", true},  // still inside fe80::/10
      {&d.linkLocal6, "fec0::1/64", false},
      {&d.linkLocal6, "fe80::/9", false},  // shorter than the entry
      {&d.linkLocal6, "::1/128", true},
      {&d.linkLocal6, "::1/127", false},
      {&d.invalid6, "::/128", true},
      {&d.invalid6, "::2/128", false},
      {&d.invalid6, "2001:db8::1/128", false},
  };
  for (const Case& c : cases) {
    IPv6Groups a;
    int prefix;
    ASSERT_TRUE(parseIPv6(c.address, a, prefix)) << c.address;
    EXPECT_EQ(inPrefixList(*c.list, a, prefix), c.member) << c.address;
  }
}

// A run copies the preferences while the window replaces them: every copy is whole, one set or
// the other, never a mixture.
TEST(DiscoveryPreferences, CopiesTakenDuringChangesAreWhole) {
  // The depth marks which set a copy came from: 1 goes with the default list, 2 with the list of
  // fifty entries.
  DiscoveryPreferences a = defaultDiscoveryPreferences();
  a.maxDepth = 1;
  DiscoveryPreferences b = defaultDiscoveryPreferences();
  b.maxDepth = 2;
  b.invalid4.assign(50, PrefixEntry4{{10, 0, 0, 0}, 8});
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) setDiscoveryPreferences(i % 2 ? a : b);
    stop = true;
  });
  // Mixtures are counted rather than asserted in the loop, since leaving the test early would
  // destroy a thread not yet joined and terminate the program.
  int mixed = 0;
  while (!stop) {
    DiscoveryPreferences p = discoveryPreferences();
    // A copy taken before the writer's first change has neither depth and is not counted.
    if (p.maxDepth == 2 && p.invalid4.size() != 50) ++mixed;
    if (p.maxDepth == 1 && p.invalid4.size() != a.invalid4.size()) ++mixed;
  }
  writer.join();
  EXPECT_EQ(mixed, 0);
  // The writer's last pass, i = 1999, stores a with depth 1, so the defaults are put back for
  // later tests.
  resetDiscoveryPreferences();
}

}  // namespace
}  // namespace topo
