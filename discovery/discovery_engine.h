#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/l3.h"
#include "net/snmp_varbind.h"

// One autodiscovery run: finds devices over SNMP from a seed address, groups their interfaces
// into networks by shared prefixes and widens the search by ping sweeps of the networks found
// ("PINGing Networks") or by the devices' ARP tables ("Using ARP tables"); or scans one device.
// The run works on one worker thread; while it is active the only thing shared with the
// user-interface thread is the status text. The records are read by the user-interface thread
// only after the worker ended (status() returned false, or cancel() returned).
namespace topo {

enum class DiscoveryMode { Idle = 0, PingNetworks = 1, ArpTables = 2, OneDevice = 3 };

// An address to handle, and an entry of the run's ping sweeps.
struct DiscoveryTarget {
  uint32_t address = 0;  // IPv4, network order
  uint8_t prefix = 32;
  uint8_t reply = 0;
  int32_t depth = 0;  // hops from the seed
};

// What the engine talks through. Empty functions mean the real network: snmpGet/snmpGetNext of
// net/snmp_client.h and the ping sweep of net/ping_sweep.h. Tests and the benchmark put their
// own in (or count through them).
struct DiscoveryTransport {
  // (community, address in network order, port, var-bind, time-out ms) -> answered
  std::function<bool(const char*, uint32_t, uint16_t, SnmpVarBind&, int)> get;
  std::function<bool(const char*, uint32_t, uint16_t, SnmpVarBind&, int)> getNext;
  // Pings every target, setting its reply flag; false when the sweep could not run.
  std::function<bool(std::vector<DiscoveryTarget>&)> sweep;
  int timeoutMs = 2000;
  uint16_t snmpPort = 161;  // the port new devices get
};

class DiscoveryEngine {
 public:
  explicit DiscoveryEngine(DiscoveryTransport transport = {});
  ~DiscoveryEngine();  // cancels a run still active and waits for its worker
  DiscoveryEngine(const DiscoveryEngine&) = delete;
  DiscoveryEngine& operator=(const DiscoveryEngine&) = delete;

  // Starts a run from `seed` (network order) on the worker thread with the communities in the
  // order given (at least one). false when a run was already started here or the thread could
  // not start ("Internal ERROR starting discovery" is then the status text).
  bool start(DiscoveryMode mode, uint32_t seed, const std::vector<std::string>& communities);
  // The one-device scan: `address` with its community and SNMP port; nothing more is followed.
  bool startOneDevice(uint32_t address, const std::string& community, uint16_t port);

  // Copies the status text (waiting at most 2000 ms for its lock; empty when the wait fails) and
  // tells whether the run is still active.
  bool status(std::string& text);
  // Sets cancel and waits for the worker to end (after its current device or sweep).
  void cancel();
  // After the run ended: true for a completed or cancelled run, false after an error.
  bool succeeded() const { return succeeded_; }
  bool cancelled() const { return cancel_; }
  DiscoveryMode mode() const { return mode_; }
  // SNMP requests sent so far (all threads of the run).
  int snmpRequests() const { return snmpRequests_; }

  // The results; valid once the run ended. The IP-data import fills them itself.
  std::vector<std::unique_ptr<L3Device>> devices;
  std::vector<std::unique_ptr<L3Network>> networks;

  // Helpers the import shares: the device of that name (null when none), the device that owns
  // the address on one of its interfaces (null when none).
  L3Device* findDeviceByName(const std::string& name) const;
  L3Device* findDeviceByAddress(const IPv4Bytes& address) const;
  // Attaches each interface of the device that has an address to the network holding its masked
  // prefix (link-local prefixes are never merged with another device's network), or to a new
  // network; the network's depth becomes at most the device's depth + 1.
  bool groupDeviceInterfaces(L3Device& device);
  // The end-of-run pruning: networks with fewer than two members go, then interfaces left without
  // a network.
  void prune();

  // The longest run of a table column that a scan follows: a walk also ends when a reply's
  // identifier does not grow or leaves the column, so an agent that loops cannot hold it.
  static constexpr int kMaxWalkRows = 65536;

 private:
  // What a step of the run came to: done, failed (SNMP or ping; the device is left out or made
  // ping-only), cancelled by the user, or an error that ends the run (status holds its text).
  enum class Outcome { Done, Failed, Cancelled, Error };

  // Starts the worker on the prepared run; false with "Internal ERROR starting discovery".
  bool launch();
  void run();
  void setStatus(const std::string& text);
  Outcome fail(const std::string& text);
  // The modes (discovery_modes.cpp).
  Outcome runPingNetworks();
  Outcome runArpTables();
  Outcome runOneDevice();
  Outcome handleTarget(const DiscoveryTarget& target, L3Device*& device);
  Outcome followArpEntries(const L3Device& device);
  bool sweepTargets();
  bool nextSweep(DiscoveryTarget& network);
  // The device scan (discovery_scan.cpp).
  Outcome scanDevice(L3Device& device);
  Outcome makePingOnly(L3Device& device, const DiscoveryTarget& target);
  Outcome walkColumn(L3Device& device, const char* column,
                     const std::function<Outcome(const SnmpVarBind&)>& row);
  bool request(bool getNext, const L3Device& device, SnmpVarBind& varBind);
  L3Network* addNetwork();
  void dropInterfacesWithoutNetwork();
  std::vector<uint8_t>& sweptFlags4(size_t network);

  uint16_t devicePort_ = 161;  // the SNMP port new devices get
  DiscoveryTarget current_;    // the target being handled (for the memory error texts)
  DiscoveryTarget currentNetwork_;  // the IPv4 prefix being swept
  bool buildingSweep_ = false;      // making currentNetwork_'s host list

  DiscoveryTransport transport_;
  DiscoveryMode mode_ = DiscoveryMode::Idle;
  std::vector<DiscoveryTarget> targets_;
  std::vector<std::string> communities_;
  std::thread worker_;
  std::timed_mutex statusMutex_;
  std::string status_ = "Initializing Discovery";
  std::atomic<bool> active_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> succeeded_{false};
  std::atomic<int> snmpRequests_{0};
  // Swept flags of the networks' prefixes, parallel to networks[i]->ipv4Prefixes / ipv6Prefixes.
  std::vector<std::vector<uint8_t>> swept4_, swept6_;
};

// "START" of the "AutoDiscovery" window: the communities text split at "\n" and "\r" with empty
// lines skipped.
std::vector<std::string> parseCommunities(const std::string& text);

}  // namespace topo
