#pragma once
// A simulated network for the discovery engine's tests: agents answer Get and GetNext from
// their own MIB tables (in process, or over loopback UDP through the network tests' FakeAgent),
// and a ping sweep answers from a set of live addresses. Time-outs cost nothing here: a request
// that would time out just fails.
#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "model/address.h"
#include "model/l3.h"
#include "net/snmp_varbind.h"

namespace topo::disctest {

using Arcs = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

inline uint32_t ip(const std::string& text) { return inet_addr(text.c_str()); }
inline IPv4Bytes ipBytes(const std::string& text) {
  IPv4Bytes b{};
  int prefix = 0;
  parseIPv4(text, b, prefix);
  return b;
}

inline Arcs arcsOf(const char* text) {
  SnmpVarBind v(text);
  Arcs out;
  for (int n = 0;; ++n) {
    int32_t a = oidArc(v, n);
    if (a < 0) break;
    out.push_back(static_cast<uint32_t>(a));
  }
  return out;
}
inline Arcs arcsOf(const SnmpVarBind& v) {
  Arcs out;
  for (int n = 0;; ++n) {
    int32_t a = oidArc(v, n);
    if (a < 0) break;
    out.push_back(static_cast<uint32_t>(a));
  }
  return out;
}
inline std::string textOf(const Arcs& arcs) {
  std::string t;
  for (uint32_t a : arcs) t += "." + std::to_string(a);
  return t;
}
inline Arcs operator+(Arcs a, const Arcs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct MibValue {
  uint8_t type = kSnmpNull;
  Bytes bytes;
};
// Values are held as the client keeps them after decoding: numbers in the machine's own order.
inline MibValue number(uint8_t type, uint32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return {type, b};
}
inline MibValue integer(int32_t v) { return number(kSnmpInteger, static_cast<uint32_t>(v)); }
inline MibValue octets(const std::string& s) { return {kSnmpOctetString, Bytes(s.begin(), s.end())}; }
inline MibValue octets(const Bytes& b) { return {kSnmpOctetString, b}; }
inline MibValue ipAddress(const std::string& text) {
  IPv4Bytes b = ipBytes(text);
  return number(kSnmpIpAddress, (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) |
                                    (uint32_t{b[2]} << 8) | b[3]);
}

using Mib = std::map<Arcs, MibValue>;

// The rows a device's agent serves, written the way a test reads a topology.
struct SimDevice {
  std::string sysName;
  std::set<std::string> communities{"public"};
  struct If {
    int32_t ifIndex;
    std::string descr;
    int32_t operStatus = 1;
  };
  struct Addr {
    std::string address;
    std::string mask;
    int32_t ifIndex;
  };
  struct Addr6 {
    int32_t ifIndex;
    IPv6Bytes address;
    int32_t prefix;
  };
  struct Arp {
    int32_t ifIndex;
    std::string address;
    int32_t type = 3;
    Bytes mac{0, 1, 2, 3, 4, 5};
  };
  std::vector<If> interfaces;
  std::vector<Addr> addresses;
  std::vector<Addr6> addresses6;
  std::vector<Arp> arp;

  Mib mib() const {
    Mib m;
    m[arcsOf(".1.3.6.1.2.1.1.5.0")] = octets(sysName);
    for (const If& i : interfaces) {
      Arcs row{static_cast<uint32_t>(i.ifIndex)};
      m[arcsOf(".1.3.6.1.2.1.2.2.1.1") + row] = integer(i.ifIndex);
      m[arcsOf(".1.3.6.1.2.1.2.2.1.2") + row] = octets(i.descr);
      m[arcsOf(".1.3.6.1.2.1.2.2.1.8") + row] = integer(i.operStatus);
    }
    for (const Addr& a : addresses) {
      IPv4Bytes b = ipBytes(a.address);
      Arcs row{b[0], b[1], b[2], b[3]};
      m[arcsOf(".1.3.6.1.2.1.4.20.1.1") + row] = ipAddress(a.address);
      m[arcsOf(".1.3.6.1.2.1.4.20.1.2") + row] = integer(a.ifIndex);
      m[arcsOf(".1.3.6.1.2.1.4.20.1.3") + row] = ipAddress(a.mask);
    }
    for (const Addr6& a : addresses6) {
      Arcs row{static_cast<uint32_t>(a.ifIndex)};
      for (uint8_t b : a.address) row.push_back(b);
      m[arcsOf(".1.3.6.1.2.1.55.1.8.1.2") + row] = integer(a.prefix);
    }
    for (const Arp& e : arp) {
      IPv4Bytes b = ipBytes(e.address);
      Arcs row{static_cast<uint32_t>(e.ifIndex), b[0], b[1], b[2], b[3]};
      m[arcsOf(".1.3.6.1.2.1.4.22.1.2") + row] = octets(e.mac);
      m[arcsOf(".1.3.6.1.2.1.4.22.1.4") + row] = integer(e.type);
    }
    return m;
  }
};

// Get: the value of that identifier, NULL when there is none (noSuchInstance). GetNext: the
// first identifier after it, or the same identifier with NULL (endOfMibView) past the end.
inline void answerGet(const Mib& mib, SnmpVarBind& v) {
  auto it = mib.find(arcsOf(v));
  if (it == mib.end()) {
    v.clearValue();
  } else {
    v.setValue(it->second.type, it->second.bytes.data(), static_cast<int32_t>(it->second.bytes.size()));
  }
}
inline void answerGetNext(const Mib& mib, SnmpVarBind& v) {
  auto it = mib.upper_bound(arcsOf(v));
  if (it == mib.end()) {
    v.clearValue();
    return;
  }
  oidFromText(v, textOf(it->first).c_str());
  v.setValue(it->second.type, it->second.bytes.data(), static_cast<int32_t>(it->second.bytes.size()));
}

// Devices by every address they answer on, and the addresses that answer pings.
class SimNetwork {
 public:
  struct Request {
    std::string community;
    uint32_t address;
    bool getNext;
    std::string oid;
  };
  struct Sweep {
    uint32_t first;
    size_t count;
  };

  // The device answers SNMP (and pings) on each of these addresses.
  void add(const SimDevice& device, const std::vector<std::string>& addresses) {
    auto agent = std::make_shared<Agent>(Agent{device.communities, device.mib()});
    for (const std::string& a : addresses) {
      agents_[ip(a)] = agent;
      alive.insert(ip(a));
    }
  }
  // A host that answers pings only.
  void addHost(const char* address) { alive.insert(ip(address)); }

  std::set<uint32_t> alive;
  // Called before each SNMP request is answered; returning false makes it time out.
  std::function<bool(const Request&)> onRequest;

  DiscoveryTransport transport() {
    DiscoveryTransport t;
    t.get = [this](const char* c, uint32_t a, uint16_t, SnmpVarBind& v, int) {
      return answer(c, a, v, false);
    };
    t.getNext = [this](const char* c, uint32_t a, uint16_t, SnmpVarBind& v, int) {
      return answer(c, a, v, true);
    };
    t.sweep = [this](std::vector<DiscoveryTarget>& targets) {
      {
        std::lock_guard<std::mutex> g(lock_);
        sweeps_.push_back({targets.empty() ? 0 : targets.front().address, targets.size()});
      }
      for (auto& target : targets) target.reply = alive.count(target.address) ? 1 : 0;
      return true;
    };
    return t;
  }

  std::vector<Request> requests() {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
  }
  std::vector<Sweep> sweeps() {
    std::lock_guard<std::mutex> g(lock_);
    return sweeps_;
  }

 private:
  struct Agent {
    std::set<std::string> communities;
    Mib mib;
  };

  bool answer(const char* community, uint32_t address, SnmpVarBind& v, bool getNext) {
    Request r{community, address, getNext, textOf(arcsOf(v))};
    {
      std::lock_guard<std::mutex> g(lock_);
      requests_.push_back(r);
    }
    if (onRequest && !onRequest(r)) return false;
    auto it = agents_.find(address);
    if (it == agents_.end() || !it->second->communities.count(community)) return false;
    if (getNext) {
      answerGetNext(it->second->mib, v);
    } else {
      answerGet(it->second->mib, v);
    }
    return true;
  }

  std::map<uint32_t, std::shared_ptr<Agent>> agents_;
  std::mutex lock_;
  std::vector<Request> requests_;
  std::vector<Sweep> sweeps_;
};

// Runs a discovery to its end (status() turning false) and returns the final status text.
inline std::string runToEnd(DiscoveryEngine& engine) {
  std::string text;
  while (engine.status(text)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  engine.status(text);
  return text;
}

// The results as sorted lines, one per device ("name depth=N: if=addr,addr;...") and per
// network ("net prefixes: device/if,..."), so a whole topology compares in one assertion.
inline std::string describeInterface(const L3Interface& i) {
  std::string s = i.name + "=";
  bool first = true;
  for (const auto& a : i.ipv4) {
    s += (first ? "" : ",") + formatIPv4(a.address, a.prefix);
    first = false;
  }
  for (const auto& a : i.ipv6) {
    s += (first ? "" : ",") + formatIPv6(ipv6FromBytes(a.address), a.prefix);
    first = false;
  }
  return s;
}

inline std::vector<std::string> describeDevices(const DiscoveryEngine& e) {
  std::vector<std::string> out;
  for (const auto& d : e.devices) {
    std::string s = d->name + " depth=" + std::to_string(d->depth) + ":";
    std::vector<std::string> ifs;
    for (const L3Interface* i : d->interfaces) ifs.push_back(describeInterface(*i));
    std::sort(ifs.begin(), ifs.end());
    for (const auto& i : ifs) s += " " + i;
    out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::string> describeNetworks(const DiscoveryEngine& e) {
  std::vector<std::string> out;
  for (const auto& n : e.networks) {
    std::string s;
    for (const auto& p : n->ipv4Prefixes) s += formatIPv4(p.address, p.prefix) + " ";
    for (const auto& p : n->ipv6Prefixes) s += formatIPv6(ipv6FromBytes(p.address), p.prefix) + " ";
    s += "depth=" + std::to_string(n->depth) + ":";
    std::vector<std::string> members;
    for (const L3Interface* i : n->interfaces) {
      members.push_back((i->device ? i->device->name : std::string("?")) + "/" + i->name);
    }
    std::sort(members.begin(), members.end());
    for (const auto& m : members) s += " " + m;
    out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Puts the default preferences back when a test that changed them ends, however it ends.
struct PreferencesGuard {
  ~PreferencesGuard() { resetDiscoveryPreferences(); }
};

}  // namespace topo::disctest
