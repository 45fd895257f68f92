/*
 * Keeps one process-wide set of preferences behind a mutex and tests addresses against its prefix
 * lists. Readers get a whole copy and writers replace the whole set, so no reader sees a half-made
 * edit. The list tests take no lock, because they work on the list the caller passes in, normally
 * from such a copy.
 */
#include "discovery/discovery_preferences.h"

#include <algorithm>
#include <mutex>

namespace topo {

namespace {

std::mutex& preferencesLock() {
  static std::mutex lock;
  return lock;
}

// The caller must hold preferencesLock() for as long as it uses the returned reference.
DiscoveryPreferences& currentPreferences() {
  static DiscoveryPreferences preferences = defaultDiscoveryPreferences();
  return preferences;
}

PrefixEntry4 entry4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t prefix) {
  return PrefixEntry4{IPv4Bytes{a, b, c, d}, prefix};
}

PrefixEntry6 entry6(uint16_t last, uint8_t prefix) {
  return PrefixEntry6{IPv6Groups{0, 0, 0, 0, 0, 0, 0, last}, prefix};
}

}  // namespace

DiscoveryPreferences defaultDiscoveryPreferences() {
  DiscoveryPreferences p;
  p.maxDepth = 0;
  p.discardInactiveInterfaces = true;
  p.gravity3D = false;
  p.linkLocal4 = {entry4(127, 0, 0, 0, 8), entry4(169, 254, 0, 0, 16)};
  p.linkLocal6 = {PrefixEntry6{IPv6Groups{0xFE80, 0, 0, 0, 0, 0, 0, 0}, 10}, entry6(1, 128)};
  p.invalid4 = {entry4(0, 0, 0, 0, 8),       entry4(127, 0, 0, 0, 8),   entry4(128, 0, 0, 0, 16),
                entry4(191, 255, 0, 0, 16),  entry4(192, 0, 0, 0, 24),  entry4(223, 255, 255, 0, 24),
                entry4(240, 0, 0, 0, 4)};
  p.invalid6 = {entry6(1, 128), entry6(0, 128)};
  // A zero-length entry matches every IPv4 address; an empty list would match none.
  p.valid4 = {entry4(0, 0, 0, 0, 0)};
  return p;
}

DiscoveryPreferences discoveryPreferences() {
  std::lock_guard<std::mutex> guard(preferencesLock());
  return currentPreferences();
}

void setDiscoveryPreferences(const DiscoveryPreferences& preferences) {
  DiscoveryPreferences copy = preferences;  // allocate outside the lock
  if (copy.maxDepth < 0) copy.maxDepth = 0;
  if (copy.maxDepth > 256) copy.maxDepth = 256;
  std::lock_guard<std::mutex> guard(preferencesLock());
  // The guard is destroyed before copy, so the old lists, now in copy, are freed after the lock is
  // released.
  std::swap(currentPreferences(), copy);
}

void resetDiscoveryPreferences() { setDiscoveryPreferences(defaultDiscoveryPreferences()); }

// Both sides are masked to the entry's length: an entry typed with host bits set ("10.1.2.3/8")
// still stands for its network instead of never matching anything.
bool inPrefixList(const std::vector<PrefixEntry4>& list, const IPv4Bytes& address, int prefix) {
  for (const PrefixEntry4& e : list) {
    int p = std::min<int>(e.prefix, 32);
    if (prefix < p) continue;
    if (ipv4NetworkOf(address, p) == ipv4NetworkOf(e.address, p)) return true;
  }
  return false;
}

namespace {
IPv6Groups maskGroups(const IPv6Groups& address, int prefix) {
  IPv6Groups out{};
  for (int g = 0; g < 8; ++g) {
    // Bits of the prefix that fall in group g: for /10, group 0 gets 10 (mask 0xFFC0) and the
    // others 0.
    int bits = std::clamp(prefix - g * 16, 0, 16);
    uint16_t mask = bits == 0 ? 0 : static_cast<uint16_t>(0xFFFFu << (16 - bits));
    out[g] = static_cast<uint16_t>(address[g] & mask);
  }
  return out;
}
}  // namespace

bool inPrefixList(const std::vector<PrefixEntry6>& list, const IPv6Groups& address, int prefix) {
  for (const PrefixEntry6& e : list) {
    int p = std::min<int>(e.prefix, 128);
    if (prefix < p) continue;
    if (maskGroups(address, p) == maskGroups(e.address, p)) return true;
  }
  return false;
}

}  // namespace topo
