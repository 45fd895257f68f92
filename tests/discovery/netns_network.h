#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "discovery/discovery_engine.h"
#include "model/address.h"
#include "model/l3.h"

// The network of namespaces that netns_topology.sh builds, for the discovery tests and the
// discovery benchmark: bringing it up and down, and the results of a run written as sorted
// lines that compare in one assertion and print readably when they differ.
namespace topo::netns {

inline const char* kSeed = "198.18.0.2";  // r1's end of the root namespace's link
inline const char* kScript = TOPO_SOURCE_DIR "/tests/discovery/netns_topology.sh";
// Held while the network is up, so two test programs run side by side (ctest -j) take turns
// instead of tearing down each other's network.
inline const char* kLockFile = "/run/lock/topolumina-netns.lock";

inline uint32_t ipv4(const char* text) { return inet_addr(text); }

inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Empty when namespaces can be made here, else why not.
inline std::string whyNoNamespaces() {
  if (geteuid() != 0) return "network namespaces need root";
  if (std::system("ip netns list >/dev/null 2>&1") != 0) return "`ip netns` is not available";
  if (std::system("test -x /usr/sbin/snmpd") != 0) return "snmpd is not installed";
  return "";
}

class TestNetwork {
 public:
  // Takes the lock, clears a left-over and builds the network. Empty on success, else the
  // script's complaint.
  std::string up() {
    auto start = std::chrono::steady_clock::now();
    lock_ = open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) return "cannot take " + std::string(kLockFile);
    lockWait_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    down();
    std::string out = commandOutput(std::string("bash ") + kScript + " up 2>&1; echo rc=$?");
    isUp_ = true;
    if (out.size() < 4 || out.compare(out.size() - 5, 5, "rc=0\n") != 0) return out;
    return "";
  }
  void down() {
    if (std::system((std::string("bash ") + kScript + " down").c_str()) != 0) {
    }
    isUp_ = false;
  }
  void release() {
    if (isUp_) down();
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
  }
  ~TestNetwork() { release(); }
  // How long up() waited for another program's network to go.
  double lockWaitSeconds() const { return lockWait_; }

 private:
  int lock_ = -1;
  double lockWait_ = 0;
  bool isUp_ = false;
};

// The MAC of a link in a namespace of the network ("" = the root namespace).
inline std::string macOf(const std::string& ns, const std::string& link) {
  std::string out = commandOutput("ip " + (ns.empty() ? "" : "-n " + ns) + " -o link show " +
                                  link + " 2>/dev/null");
  size_t at = out.find("link/ether ");
  return at == std::string::npos ? "" : out.substr(at + 11, 17);
}

inline std::string macText(const uint8_t* mac) {
  char text[32];
  snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
           mac[4], mac[5]);
  return text;
}

// "name 'community' management-address depth N snmp state"
inline std::vector<std::string> deviceLines(const DiscoveryEngine& engine) {
  std::vector<std::string> lines;
  for (const auto& d : engine.devices)
    lines.push_back(d->name + " '" + d->community + "' " + formatIPv4(d->mgmtIPv4) + " depth " +
                    std::to_string(d->depth) +
                    " snmp " + std::to_string(d->snmpState));
  std::sort(lines.begin(), lines.end());
  return lines;
}

inline std::string addressesText(const L3Interface& i) {
  std::string text;
  for (const auto& a : i.ipv4) text += " " + formatIPv4(a.address, a.prefix);
  for (const auto& a : i.ipv6) text += " " + formatIPv6(ipv6FromBytes(a.address), a.prefix);
  return text;
}

// "device:interface addresses..."
inline std::vector<std::string> interfaceLines(const DiscoveryEngine& engine) {
  std::vector<std::string> lines;
  for (const auto& d : engine.devices)
    for (const L3Interface* i : d->interfaces)
      lines.push_back(d->name + ":" + i->name + addressesText(*i));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// "prefixes depth N: device:interface ..." with the members sorted.
inline std::vector<std::string> networkLines(const DiscoveryEngine& engine) {
  std::vector<std::string> lines;
  for (const auto& n : engine.networks) {
    std::string line;
    for (const auto& p : n->ipv4Prefixes) line += formatIPv4(p.address, p.prefix) + " ";
    for (const auto& p : n->ipv6Prefixes)
      line += formatIPv6(ipv6FromBytes(p.address), p.prefix) + " ";
    line += "depth " + std::to_string(n->depth) + ":";
    std::vector<std::string> members;
    for (const L3Interface* i : n->interfaces)
      members.push_back((i->device ? i->device->name : std::string("?")) + ":" + i->name);
    std::sort(members.begin(), members.end());
    for (const auto& m : members) line += " " + m;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace topo::netns
