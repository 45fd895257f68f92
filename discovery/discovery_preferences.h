#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/address.h"

// The process-wide discovery preferences: the depth limit, two switches and the address lists
// that decide which addresses a discovery run adds, follows, merges and sweeps. The user-interface
// thread edits them (the "Autodiscovery Preferences" window); a running discovery reads a copy at
// each check, so an edit takes effect for the checks that follow. They are not saved.
namespace topo {

struct PrefixEntry4 {
  IPv4Bytes address{};
  uint8_t prefix = 0;
};
struct PrefixEntry6 {
  IPv6Groups address{};
  uint8_t prefix = 0;
};

struct DiscoveryPreferences {
  int32_t maxDepth = 0;  // 0 to 256, 0 = no limit
  bool discardInactiveInterfaces = true;
  bool gravity3D = false;
  std::vector<PrefixEntry4> linkLocal4;  // 127.0.0.0/8, 169.254.0.0/16
  std::vector<PrefixEntry6> linkLocal6;  // fe80::/10, ::1/128
  std::vector<PrefixEntry4> invalid4;    // 0/8, 127/8, 128.0/16, 191.255/16, 192.0.0/24, ...
  std::vector<PrefixEntry6> invalid6;    // ::1/128, ::/128
  std::vector<PrefixEntry4> valid4;      // 0.0.0.0/0
};

// The defaults listed above.
DiscoveryPreferences defaultDiscoveryPreferences();
// A copy of the current preferences, taken under their lock (any thread).
DiscoveryPreferences discoveryPreferences();
// Replaces the current preferences (user-interface thread).
void setDiscoveryPreferences(const DiscoveryPreferences& preferences);
// Puts the defaults back (the socket layer's start-up does this).
void resetDiscoveryPreferences();

// An address with prefix length `prefix` belongs to an entry N/P when prefix >= P and the
// address masked to P bits equals N (IPv6 is masked in 16-bit groups).
bool inPrefixList(const std::vector<PrefixEntry4>& list, const IPv4Bytes& address, int prefix);
bool inPrefixList(const std::vector<PrefixEntry6>& list, const IPv6Groups& address, int prefix);

}  // namespace topo
