#include "monitoring/device_poller.h"

#include <chrono>

#include "monitoring/monitor_check.h"
#include "net/snmp_request.h"
#include "platform/ticks.h"

namespace topo {

DevicePoller::DevicePoller(uint32_t address, uint16_t port, std::string community)
    : address_(address), port_(port), community_(std::move(community)) {}

DevicePoller::~DevicePoller() {
  requestStop();
  {
    std::unique_lock<std::mutex> lock = lockForChange();
    monitors_.clear();
    samplers_.clear();
    linkLoads_.clear();
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

std::unique_lock<std::mutex> DevicePoller::lockForChange() {
  ++waiting_;
  std::unique_lock<std::mutex> lock(mutex_);
  --waiting_;
  return lock;
}

std::unique_lock<std::mutex> DevicePoller::tryLock() {
  return std::unique_lock<std::mutex>(mutex_, std::try_to_lock);
}

void DevicePoller::requestStop() {
  stop_ = true;
  wake_.notify_all();
}

void DevicePoller::startOrWake(std::unique_lock<std::mutex>& lock) {
  if (stop_) return;
  if (running_) {
    wakeRequested_ = true;
    wake_.notify_all();
    return;
  }
  if (idle()) return;
  // A worker that found its lists empty has ended, or is ending: it touches nothing after its
  // last unlock, so joining it here (lock held) cannot wait on us.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    running_ = false;
  }
}

void DevicePoller::pass(uint64_t nowMs) {
  const char* community = community_.c_str();
  for (MetricSampler& s : samplers_) {
    if (interrupted()) return;
    sampleMetricIfDue(s, address_, port_, community, nowMs);
  }
  for (Monitor& m : monitors_) {
    if (interrupted()) return;
    runMonitorIfDue(m, nowMs, community, address_, port_);
  }
  sampleLinkLoadsIfDue(linkLoads_, address_, port_, community, nowMs,
                       [this] { return interrupted(); });
}

void DevicePoller::run() {
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  for (;;) {
    uint64_t now = platform::tickCount();
    lock.lock();
    if (stop_ || idle()) {
      running_ = false;
      lock.unlock();
      return;
    }
    pass(now);
    ++passes_;
    // The worker thread serves this agent alone, so the thread's last SNMP problem is this
    // agent's (v2c requests and successes leave it empty).
    const char* problem = snmpLastProblem();
    if (snmpProblem_ != problem) {
      snmpProblem_ = problem;
      snmpProblemChanged_ = true;
    }
    // The wait gives the lock up; a change that was waiting for it gets it now. Items left
    // unchecked by an interrupted pass are still due and run in the next one.
    wake_.wait_for(lock, std::chrono::milliseconds(kPollerSleepMs),
                   [this] { return stop_.load() || wakeRequested_; });
    wakeRequested_ = false;
    lock.unlock();
  }
}

}  // namespace topo
