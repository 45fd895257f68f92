// How the engine groups interfaces into networks and prunes them at the end of a run, on
// records built by hand.
#include <gtest/gtest.h>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "discovery_test_support.h"

namespace topo {
namespace {

using namespace disctest;
using Lines = std::vector<std::string>;

// A device with one interface per address text ("10.0.0.1/24" or "2001:db8::1/64").
L3Device& addDevice(DiscoveryEngine& e, const std::string& name, int depth,
                    const std::vector<std::vector<std::string>>& interfaces) {
  e.devices.push_back(std::make_unique<L3Device>());
  L3Device& d = *e.devices.back();
  d.name = name;
  d.depth = depth;
  int n = 0;
  for (const auto& addresses : interfaces) {
    int i = addInterface(d, "if" + std::to_string(n), n + 1);
    ++n;
    for (const std::string& text : addresses) {
      IPv4Bytes a4;
      IPv6Groups a6;
      int prefix;
      if (parseIPv4(text, a4, prefix)) {
        addIPv4(*d.interfaces[i], a4, prefix);
      } else if (parseIPv6(text, a6, prefix)) {
        addIPv6(*d.interfaces[i], ipv6ToBytes(a6), prefix);
      } else {
        ADD_FAILURE() << text;
      }
    }
  }
  return d;
}

TEST(DiscoveryGrouping, SharedPrefixesMergeAndLinkLocalOnesNever) {
  DiscoveryEngine e;
  L3Device& a = addDevice(e, "a", 0,
                          {{"10.0.0.1/24"}, {"127.0.0.1/8"}, {"fe80::1/64"}, {"2001:db8::1/64"},
                           {"169.254.0.1/16", "2001:db8:1::1/64"}, {}});
  L3Device& b = addDevice(e, "b", 3,
                          {{"10.0.0.2/24"}, {"127.0.0.1/8"}, {"fe80::1/64"}, {"2001:db8::2/64"},
                           {"169.254.0.2/16", "2001:db8:1::2/64"}});
  for (L3Device* d : {&a, &b}) ASSERT_TRUE(e.groupDeviceInterfaces(*d));
  EXPECT_EQ(describeNetworks(e),
            (Lines{"10.0.0.0/24 depth=1: a/if0 b/if0",
                   "127.0.0.0/8 depth=1: a/if1", "127.0.0.0/8 depth=4: b/if1",
                   "169.254.0.0/16 2001:DB8:1:0:0:0:0:0/64 depth=1: a/if4 b/if4",
                   "2001:DB8:0:0:0:0:0:0/64 depth=1: a/if3 b/if3",
                   "FE80:0:0:0:0:0:0:0/64 depth=1: a/if2", "FE80:0:0:0:0:0:0:0/64 depth=4: b/if2"}));
  // The interface without an address joined nothing.
  EXPECT_EQ(a.interfaces[5]->network, nullptr);

  // The end of the run keeps the shared networks only, and the interfaces on them.
  e.prune();
  EXPECT_EQ(describeNetworks(e),
            (Lines{"10.0.0.0/24 depth=1: a/if0 b/if0",
                   "169.254.0.0/16 2001:DB8:1:0:0:0:0:0/64 depth=1: a/if4 b/if4",
                   "2001:DB8:0:0:0:0:0:0/64 depth=1: a/if3 b/if3"}));
  EXPECT_EQ(describeDevices(e),
            (Lines{"a depth=0: if0=10.0.0.1/24 if3=2001:DB8:0:0:0:0:0:1/64 "
                   "if4=169.254.0.1/16,2001:DB8:1:0:0:0:0:1/64",
                   "b depth=3: if0=10.0.0.2/24 if3=2001:DB8:0:0:0:0:0:2/64 "
                   "if4=169.254.0.2/16,2001:DB8:1:0:0:0:0:2/64"}));
}

TEST(DiscoveryGrouping, LinkLocalListIsReadAtEachGrouping) {
  PreferencesGuard restore;
  DiscoveryPreferences prefs = defaultDiscoveryPreferences();
  prefs.linkLocal4.clear();
  setDiscoveryPreferences(prefs);
  DiscoveryEngine e;
  L3Device& a = addDevice(e, "a", 0, {{"127.0.0.1/8"}});
  L3Device& b = addDevice(e, "b", 0, {{"127.0.0.1/8"}});
  ASSERT_TRUE(e.groupDeviceInterfaces(a));
  ASSERT_TRUE(e.groupDeviceInterfaces(b));
  EXPECT_EQ(describeNetworks(e), (Lines{"127.0.0.0/8 depth=1: a/if0 b/if0"}));
}

TEST(DiscoveryGrouping, FindersAndDestroyingTheResults) {
  auto e = std::make_unique<DiscoveryEngine>();
  L3Device& a = addDevice(*e, "a", 0, {{"10.0.0.1/24"}, {"10.0.9.1/24"}});
  addDevice(*e, "b", 1, {{"10.0.0.2/24"}});
  ASSERT_TRUE(e->groupDeviceInterfaces(*e->devices[0]));
  ASSERT_TRUE(e->groupDeviceInterfaces(*e->devices[1]));
  EXPECT_EQ(e->findDeviceByName("a"), &a);
  EXPECT_EQ(e->findDeviceByName("c"), nullptr);
  EXPECT_EQ(e->findDeviceByAddress(IPv4Bytes{10, 0, 9, 1}), &a);
  EXPECT_EQ(e->findDeviceByAddress(IPv4Bytes{10, 0, 9, 2}), nullptr);
  e->prune();
  EXPECT_EQ(e->findDeviceByAddress(IPv4Bytes{10, 0, 9, 1}), nullptr);  // its network went
  EXPECT_EQ(a.interfaces.size(), 1u);
  // Devices and networks hold each other's interfaces; the engine frees all without a trace
  // (the address sanitizer build checks it).
  e.reset();
}

}  // namespace
}  // namespace topo
