// The two ways a run widens its search ("PINGing Networks", "Using ARP tables") and the
// one-device scan, with the device lookup they share.
#include <algorithm>
#include <unordered_map>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_engine_util.h"
#include "discovery/discovery_preferences.h"
#include "net/ping_sweep.h"

namespace topo {

using namespace discovery_detail;

namespace {
constexpr int kMinSweptPrefix = 22;  // 1022 hosts at most
constexpr int kMaxSweptPrefix = 30;
}  // namespace

// Finds the device of a target (one that already has the address) or makes it, and scans it
// unless it was scanned; a failed scan leaves a ping-only device.
DiscoveryEngine::Outcome DiscoveryEngine::handleTarget(const DiscoveryTarget& target,
                                                       L3Device*& device) {
  current_ = target;
  const IPv4Bytes address = bytesOf(target.address);
  device = findDeviceByAddress(address);
  if (!device) {
    // The address a device was created for finds it again even when its scan listed the address
    // on no interface, so it is not made twice.
    for (const auto& d : devices) {
      if (d->mgmtIPv4 == address) device = d.get();
    }
  }
  if (!device) {
    try {
      auto made = std::make_unique<L3Device>();
      made->name = formatIPv4(address);
      made->mgmtIPv4 = address;
      made->snmpPort = devicePort_;
      made->depth = 255;
      devices.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
      return fail(addressText("Error creating device %i.%i.%i.%i.", address));
    }
    device = devices.back().get();
  }
  device->depth = std::min(device->depth, target.depth);
  if (device->scanned) return Outcome::Done;
  Outcome o = scanDevice(*device);
  if (o == Outcome::Failed) return makePingOnly(*device, target);
  return o;
}

// "Using ARP tables": each dynamic ARP neighbour of a device within the depth limit becomes a
// target one hop further; an address already listed only lowers its depth.
DiscoveryEngine::Outcome DiscoveryEngine::runArpTables() {
  std::unordered_map<uint32_t, size_t> listed;
  for (size_t i = 0; i < targets_.size(); ++i) listed.emplace(targets_[i].address, i);
  for (size_t i = 0; i < targets_.size(); ++i) {
    if (cancel_) return Outcome::Cancelled;
    const DiscoveryTarget target = targets_[i];  // the list grows below
    L3Device* device = nullptr;
    Outcome o = handleTarget(target, device);
    if (o != Outcome::Done) return o;
    const DiscoveryPreferences prefs = discoveryPreferences();
    if (!device->scanned || device->snmpState != 1) continue;
    if (prefs.maxDepth != 0 && device->depth >= prefs.maxDepth) continue;
    for (const ArpEntry& entry : device->arpEntries) {
      if (inPrefixList(prefs.invalid4, entry.ipv4, 32) || !inPrefixList(prefs.valid4, entry.ipv4, 32)) {
        continue;
      }
      // The prefix of the device's own address on that interface whose network holds the
      // neighbour; /32 when none does.
      int prefix = 32;
      for (const L3Interface* iface : device->interfaces) {
        if (iface->ifIndex != entry.ifIndex) continue;
        for (const InterfaceIPv4& a : iface->ipv4) {
          if (ipv4NetworkOf(a.address, a.prefix) == ipv4NetworkOf(entry.ipv4, a.prefix)) {
            prefix = a.prefix;
            break;
          }
        }
        if (prefix != 32) break;
      }
      const uint32_t wire = wireOf(entry.ipv4);
      const int32_t depth = device->depth + 1;
      auto it = listed.find(wire);
      if (it != listed.end()) {
        DiscoveryTarget& there = targets_[it->second];
        there.depth = std::min(there.depth, depth);
        continue;
      }
      try {
        targets_.push_back(DiscoveryTarget{wire, static_cast<uint8_t>(prefix), 0, depth});
        listed.emplace(wire, targets_.size() - 1);
      } catch (const std::bad_alloc&) {
        return fail(addressText("Error scanning device %i.%i.%i.%i (ARP ADD).", device->mgmtIPv4));
      }
    }
  }
  return Outcome::Done;
}

DiscoveryEngine::Outcome DiscoveryEngine::runOneDevice() {
  if (cancel_ || targets_.empty()) return Outcome::Cancelled;
  L3Device* device = nullptr;
  return handleTarget(targets_.front(), device);
}

bool DiscoveryEngine::sweepTargets() {
  for (DiscoveryTarget& t : targets_) t.reply = 0;
  if (transport_.sweep) return transport_.sweep(targets_);
  PingSweepProbe probe;
  probe.address = [this](int i) { return targets_[i].address; };
  probe.setReply = [this](int i, bool answered) { targets_[i].reply = answered ? 1 : 0; };
  // A cancel stops the sweep at once, between two echoes or while their replies are awaited.
  probe.stop = [this] { return cancel_.load(); };
  uint8_t done = 0;
  return pingSweepWith(static_cast<int>(targets_.size()), probe, done);
}

// The first IPv4 prefix of the networks, in order, that is still to sweep: not swept, not
// link-local, its network within the depth limit, and from /22 to /30. It is marked swept.
bool DiscoveryEngine::nextSweep(DiscoveryTarget& network) {
  const DiscoveryPreferences prefs = discoveryPreferences();
  for (size_t n = 0; n < networks.size(); ++n) {
    const L3Network& net = *networks[n];
    std::vector<uint8_t>& swept = sweptFlags4(n);
    if (prefs.maxDepth != 0 && net.depth > prefs.maxDepth) continue;
    for (size_t j = 0; j < net.ipv4Prefixes.size(); ++j) {
      const NetworkPrefix4& p = net.ipv4Prefixes[j];
      if (swept[j] || p.prefix < kMinSweptPrefix || p.prefix > kMaxSweptPrefix) continue;
      if (inPrefixList(prefs.linkLocal4, p.address, p.prefix)) continue;
      swept[j] = 1;
      network = DiscoveryTarget{wireOf(ipv4NetworkOf(p.address, p.prefix)), p.prefix, 0, net.depth};
      return true;
    }
  }
  return false;
}

// "PINGing Networks": sweep, scan what answered, then sweep the next network found.
DiscoveryEngine::Outcome DiscoveryEngine::runPingNetworks() {
  for (const auto& d : devices) d->scanned = 0;
  for (size_t n = 0; n < networks.size(); ++n) {
    std::fill(sweptFlags4(n).begin(), sweptFlags4(n).end(), 0);
    std::fill(swept6_[n].begin(), swept6_[n].end(), 0);
  }
  bool seedSweep = true;
  for (;;) {
    if (!sweepTargets()) {
      if (cancel_) return Outcome::Cancelled;
      if (seedSweep) {
        return fail(addressText("Error pinging %i.%i.%i.%i (network).",
                                bytesOf(targets_.empty() ? 0 : targets_.front().address)));
      }
      return fail(addressText("Error pinging network %i.%i.%i.%i/%i.",
                              bytesOf(currentNetwork_.address), currentNetwork_.prefix));
    }
    if (cancel_) return Outcome::Cancelled;
    for (const DiscoveryTarget& target : targets_) {
      if (!target.reply) continue;
      if (cancel_) return Outcome::Cancelled;
      L3Device* device = nullptr;
      Outcome o = handleTarget(target, device);
      if (o != Outcome::Done) return o;
    }
    targets_.clear();
    seedSweep = false;
    if (!nextSweep(currentNetwork_)) return Outcome::Done;
    const IPv4Bytes net = bytesOf(currentNetwork_.address);
    const uint32_t first = hostOf(net) + 1;
    const uint32_t hosts = (1u << (32 - currentNetwork_.prefix)) - 2;
    buildingSweep_ = true;
    targets_.reserve(hosts);
    for (uint32_t h = 0; h < hosts; ++h) {
      targets_.push_back(DiscoveryTarget{wireOf(bytesOfHost(first + h)), currentNetwork_.prefix, 0,
                                         currentNetwork_.depth});
    }
    buildingSweep_ = false;
    setStatus(addressText("Pinging network %i.%i.%i.%i/%i.", net, currentNetwork_.prefix));
  }
}

}  // namespace topo
