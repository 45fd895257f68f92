#include "discovery/discovery_engine.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <unordered_map>

#include "discovery/discovery_engine_util.h"
#include "discovery/discovery_preferences.h"
#include "net/snmp_client.h"

namespace topo {

using namespace discovery_detail;

namespace {
constexpr size_t kMaxStatusLength = 255;
constexpr auto kStatusWait = std::chrono::milliseconds(2000);

// Takes the status lock, waiting at most 2000 ms. The wait is made of try_lock calls rather than
// try_lock_for: the C++ library implements that with pthread_mutex_clocklock, which the thread
// sanitizer does not see, so it would report every status copy as a race. The lock is held only
// for a copy of at most 255 characters, so the short sleeps cost nothing.
bool lockFor(std::timed_mutex& mutex, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (mutex.try_lock()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}
}  // namespace

DiscoveryEngine::DiscoveryEngine(DiscoveryTransport transport)
    : transport_(std::move(transport)) {
  // In the body: devicePort_ is declared (so initialised) before transport_.
  devicePort_ = transport_.snmpPort;
}

DiscoveryEngine::~DiscoveryEngine() { cancel(); }

bool DiscoveryEngine::start(DiscoveryMode mode, uint32_t seed,
                            const std::vector<std::string>& communities) {
  if (mode_ != DiscoveryMode::Idle) return false;
  if (mode != DiscoveryMode::PingNetworks && mode != DiscoveryMode::ArpTables) return false;
  if (communities.empty()) return false;
  try {
    communities_ = communities;
  } catch (const std::bad_alloc&) {
    setStatus("Internal ERROR creating comm struct");
    return false;
  }
  try {
    targets_.assign(1, DiscoveryTarget{seed, 32, 0, 0});
  } catch (const std::bad_alloc&) {
    setStatus("Internal ERROR creating comm struct2");
    return false;
  }
  mode_ = mode;
  setStatus(addressText(mode == DiscoveryMode::ArpTables ? "Scanning device %i.%i.%i.%i."
                                                         : "Pinging device %i.%i.%i.%i.",
                        bytesOf(seed)));
  return launch();
}

bool DiscoveryEngine::launch() {
  active_ = true;
  try {
    worker_ = std::thread(&DiscoveryEngine::run, this);
  } catch (const std::system_error&) {
    active_ = false;
    succeeded_ = false;
    setStatus("Internal ERROR starting discovery");
    return false;
  }
  return true;
}

bool DiscoveryEngine::startOneDevice(uint32_t address, const std::string& community,
                                     uint16_t port) {
  if (mode_ != DiscoveryMode::Idle) return false;
  try {
    communities_.assign(1, community);
    targets_.assign(1, DiscoveryTarget{address, 32, 0, 0});
  } catch (const std::bad_alloc&) {
    setStatus("Internal ERROR creating comm struct");
    return false;
  }
  mode_ = DiscoveryMode::OneDevice;
  devicePort_ = port;
  setStatus(addressText("Scanning device %i.%i.%i.%i.", bytesOf(address)));
  return launch();
}

bool DiscoveryEngine::status(std::string& text) {
  // Read the flag first: when it says the run ended, the text copied after it is the final one.
  bool running = active_;
  text.clear();
  if (lockFor(statusMutex_, kStatusWait)) {
    text = status_;
    statusMutex_.unlock();
  }
  return running;
}

void DiscoveryEngine::cancel() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void DiscoveryEngine::setStatus(const std::string& text) {
  if (!lockFor(statusMutex_, kStatusWait)) return;  // the update is skipped
  try {
    status_.assign(text, 0, std::min(text.size(), kMaxStatusLength));
  } catch (const std::bad_alloc&) {
  }
  statusMutex_.unlock();
}

DiscoveryEngine::Outcome DiscoveryEngine::fail(const std::string& text) {
  setStatus(text);
  return Outcome::Error;
}

void DiscoveryEngine::run() {
  Outcome outcome = Outcome::Error;
  try {
    switch (mode_) {
      case DiscoveryMode::PingNetworks: outcome = runPingNetworks(); break;
      case DiscoveryMode::ArpTables: outcome = runArpTables(); break;
      case DiscoveryMode::OneDevice: outcome = runOneDevice(); break;
      default: outcome = fail("Internal ERROR starting discovery"); break;
    }
    // A one-device scan keeps its networks: each has that one device as its only member, and the
    // results are merged into the device's element network by network. Interfaces without a
    // network go in every mode.
    if (outcome != Outcome::Error) {
      if (mode_ == DiscoveryMode::OneDevice) {
        dropInterfacesWithoutNetwork();
      } else {
        prune();
      }
    }
  } catch (const std::bad_alloc&) {
    if (buildingSweep_) {
      outcome = fail(addressText("Error scanning network %i.%i.%i.%i/%i (memory).",
                                 bytesOf(currentNetwork_.address), currentNetwork_.prefix));
    } else {
      outcome = fail(addressText("Error scanning %i.%i.%i.%i (memory).", bytesOf(current_.address)));
    }
  }
  if (outcome != Outcome::Error) {
    setStatus(cancel_ ? "AutoDiscovery canceled." : "AutoDiscovery finished.");
    succeeded_ = true;
  } else {
    succeeded_ = false;
  }
  // Last: once the user-interface thread sees the run inactive, the records are its to read.
  active_ = false;
}

bool DiscoveryEngine::request(bool getNext, const L3Device& device, SnmpVarBind& varBind) {
  ++snmpRequests_;
  uint32_t address = wireOf(device.mgmtIPv4);
  const char* community = device.community.c_str();
  const auto& call = getNext ? transport_.getNext : transport_.get;
  if (call) return call(community, address, device.snmpPort, varBind, transport_.timeoutMs);
  return getNext ? snmpGetNext(community, address, device.snmpPort, varBind, transport_.timeoutMs)
                 : snmpGet(community, address, device.snmpPort, varBind, transport_.timeoutMs);
}

L3Device* DiscoveryEngine::findDeviceByName(const std::string& name) const {
  for (const auto& d : devices) {
    if (d->name == name) return d.get();
  }
  return nullptr;
}

L3Device* DiscoveryEngine::findDeviceByAddress(const IPv4Bytes& address) const {
  for (const auto& d : devices) {
    for (const L3Interface* iface : d->interfaces) {
      for (const InterfaceIPv4& a : iface->ipv4) {
        if (a.address == address) return d.get();
      }
    }
  }
  return nullptr;
}

L3Network* DiscoveryEngine::addNetwork() {
  networks.reserve(networks.size() + 1);
  swept4_.reserve(networks.size() + 1);
  swept6_.reserve(networks.size() + 1);
  networks.push_back(std::make_unique<L3Network>());
  swept4_.emplace_back();
  swept6_.emplace_back();
  return networks.back().get();
}

std::vector<uint8_t>& DiscoveryEngine::sweptFlags4(size_t network) {
  // Attaching interfaces appends prefixes to a network; their flags start clear.
  if (swept4_.size() < networks.size()) swept4_.resize(networks.size());
  if (swept6_.size() < networks.size()) swept6_.resize(networks.size());
  auto& flags = swept4_[network];
  flags.resize(networks[network]->ipv4Prefixes.size(), 0);
  swept6_[network].resize(networks[network]->ipv6Prefixes.size(), 0);
  return flags;
}

namespace {

// The networks by the prefixes they hold, so that grouping the interfaces of a device with
// thousands of them does not compare every address with every network. The first network (in
// list order) that holds a prefix is the one found.
class PrefixIndex {
 public:
  explicit PrefixIndex(const std::vector<std::unique_ptr<L3Network>>& networks) {
    for (const auto& n : networks) add(*n);
  }
  void add(L3Network& n) {
    for (const NetworkPrefix4& p : n.ipv4Prefixes) v4_.emplace(key(p), &n);
    for (const NetworkPrefix6& p : n.ipv6Prefixes) v6_.emplace(key(p), &n);
  }
  // The prefixes an interface just brought to its network.
  void add(const L3Interface& iface, L3Network& n) {
    for (const InterfaceIPv4& a : iface.ipv4) {
      v4_.emplace(key(NetworkPrefix4{ipv4NetworkOf(a.address, a.prefix), a.prefix}), &n);
    }
    for (const InterfaceIPv6& a : iface.ipv6) {
      v6_.emplace(key(NetworkPrefix6{ipv6NetworkOf(a.address, a.prefix), a.prefix}), &n);
    }
  }
  L3Network* find(const NetworkPrefix4& p) const {
    auto it = v4_.find(key(p));
    return it == v4_.end() ? nullptr : it->second;
  }
  L3Network* find(const NetworkPrefix6& p) const {
    auto it = v6_.find(key(p));
    return it == v6_.end() ? nullptr : it->second;
  }

 private:
  static uint64_t key(const NetworkPrefix4& p) { return (uint64_t{hostOf(p.address)} << 8) | p.prefix; }
  static std::string key(const NetworkPrefix6& p) {
    std::string k(p.address.begin(), p.address.end());
    k.push_back(static_cast<char>(p.prefix));
    return k;
  }
  std::unordered_map<uint64_t, L3Network*> v4_;
  std::unordered_map<std::string, L3Network*> v6_;
};

}  // namespace

bool DiscoveryEngine::groupDeviceInterfaces(L3Device& device) {
  const DiscoveryPreferences prefs = discoveryPreferences();
  try {
    PrefixIndex index(networks);
    for (L3Interface* iface : device.interfaces) {
      if (iface->ipv4.empty() && iface->ipv6.empty()) continue;
      L3Network* found = nullptr;
      for (size_t i = 0; !found && i < iface->ipv4.size(); ++i) {
        const InterfaceIPv4& a = iface->ipv4[i];
        NetworkPrefix4 prefix{ipv4NetworkOf(a.address, a.prefix), a.prefix};
        if (!inPrefixList(prefs.linkLocal4, prefix.address, prefix.prefix)) found = index.find(prefix);
      }
      for (size_t i = 0; !found && i < iface->ipv6.size(); ++i) {
        const InterfaceIPv6& a = iface->ipv6[i];
        NetworkPrefix6 prefix{ipv6NetworkOf(a.address, a.prefix), a.prefix};
        if (!inPrefixList(prefs.linkLocal6, ipv6FromBytes(prefix.address), prefix.prefix)) {
          found = index.find(prefix);
        }
      }
      // An interface found again by a later scan keeps the network it already has.
      if (!found) found = iface->network ? iface->network : addNetwork();
      attachInterface(*iface, found);
      index.add(*iface, *found);
      found->depth = std::min(found->depth, device.depth + 1);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void DiscoveryEngine::prune() {
  // Compacted in one pass: erasing one by one moves the rest of the list each time.
  std::vector<std::unique_ptr<L3Network>> kept;
  std::vector<std::vector<uint8_t>> kept4, kept6;
  kept.reserve(networks.size());
  kept4.reserve(networks.size());
  kept6.reserve(networks.size());
  for (size_t i = 0; i < networks.size(); ++i) {
    if (networks[i]->interfaces.size() < 2) continue;
    kept.push_back(std::move(networks[i]));
    kept4.push_back(i < swept4_.size() ? std::move(swept4_[i]) : std::vector<uint8_t>());
    kept6.push_back(i < swept6_.size() ? std::move(swept6_[i]) : std::vector<uint8_t>());
  }
  networks.swap(kept);
  swept4_.swap(kept4);
  swept6_.swap(kept6);
  kept.clear();  // the networks that go free their interfaces
  dropInterfacesWithoutNetwork();
}

void DiscoveryEngine::dropInterfacesWithoutNetwork() {
  for (const auto& d : devices) {
    std::vector<L3Interface*> orphans;
    for (L3Interface* iface : d->interfaces) {
      if (!iface->network) orphans.push_back(iface);
    }
    for (L3Interface* iface : orphans) freeInterface(iface);
  }
}

std::vector<std::string> parseCommunities(const std::string& text) {
  std::vector<std::string> out;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin) out.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return out;
}

}  // namespace topo
