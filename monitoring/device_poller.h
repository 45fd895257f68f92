#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/l3_monitor.h"
#include "monitoring/link_load_sampler.h"
#include "monitoring/metric_sampler.h"

// One polled agent: the running monitor copies and the metric samplers of its address, port and
// community, checked by one worker thread. One mutex guards both lists and every field of their
// entries; the worker holds it for a whole pass, network waits included.
//
// Unlike a worker that only sleeps between passes, this one looks for a waiting change between
// two checks and gives the lock up at once, and it sleeps on a condition variable that a stop
// ends. So stopping, closing a diagram or quitting waits at most for the check in progress
// (one time-out of about a second, two for an interface-table request), not for a whole pass
// over silent addresses.
namespace topo {

constexpr uint16_t kSnmpAgentPort = 161;
constexpr int kPollerSleepMs = 500;

class DevicePoller {
 public:
  DevicePoller(uint32_t address, uint16_t port, std::string community);
  // Locks, empties both lists, unlocks and waits for the thread to end.
  ~DevicePoller();
  DevicePoller(const DevicePoller&) = delete;
  DevicePoller& operator=(const DevicePoller&) = delete;

  uint32_t address() const { return address_; }  // IPv4, network order
  uint16_t port() const { return port_; }
  const std::string& community() const { return community_; }
  bool matches(uint32_t address, uint16_t port, const std::string& community) const {
    return address_ == address && port_ == port && community_ == community;
  }

  // The lock for a change from the user-interface thread: the worker is asked to end its pass
  // after the check in progress, so this waits for one check at most.
  std::unique_lock<std::mutex> lockForChange();
  // Asks the worker to end its pass after the check in progress and to start no other until
  // release(); for changes to many pollers, so that all of them stop checking at once.
  void holdOff() { ++waiting_; }
  void release() { --waiting_; }
  // The lock only when it is free at once (the per-frame update); not owned otherwise.
  std::unique_lock<std::mutex> tryLock();

  // The lists; touch them only while holding one of the locks above.
  std::vector<Monitor>& monitors() { return monitors_; }
  std::vector<MetricSampler>& samplers() { return samplers_; }
  // The load samplers of coloured links whose interface belongs to this agent.
  std::vector<LinkLoadSampler>& linkLoads() { return linkLoads_; }
  // With the lock held: starts the worker when none runs and the lists are not empty, and wakes
  // a sleeping one so that it notices emptied lists at once.
  void startOrWake(std::unique_lock<std::mutex>& lock);
  // With the lock held: whether a worker thread runs.
  bool running() const { return running_; }

  // Ends the worker soon (it checks between checks) without waiting; the destructor waits.
  void requestStop();

  // With the lock held: the SNMPv3 problem of the last SNMP request of a pass ("SNMPv3: unknown
  // user name.", never a passphrase), empty when it succeeded or the agent is asked with v2c; and
  // whether it changed since takeSnmpProblemChange() was last called.
  const std::string& snmpProblem() const { return snmpProblem_; }
  void noteSnmpProblemWatcher() { snmpProblemChanged_ = true; }
  bool takeSnmpProblemChange() {
    const bool changed = snmpProblemChanged_;
    snmpProblemChanged_ = false;
    return changed;
  }

  // Passes the worker has completed (for tests and the benchmark).
  uint64_t passes() const { return passes_.load(); }

 private:
  void run();
  void pass(uint64_t nowMs);
  bool interrupted() const { return waiting_.load() > 0 || stop_.load(); }
  bool idle() const { return monitors_.empty() && samplers_.empty() && linkLoads_.empty(); }

  const uint32_t address_;
  const uint16_t port_;
  const std::string community_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Monitor> monitors_;
  std::vector<MetricSampler> samplers_;
  std::vector<LinkLoadSampler> linkLoads_;
  std::thread thread_;
  bool running_ = false;              // guarded by mutex_
  bool wakeRequested_ = false;        // guarded by mutex_
  std::string snmpProblem_;           // guarded by mutex_
  bool snmpProblemChanged_ = false;   // guarded by mutex_
  std::atomic<int> waiting_{0};       // user-interface calls waiting for the lock
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> passes_{0};
};

}  // namespace topo
