#include "net/ping_sweep.h"

#include <system_error>
#include <thread>
#include <vector>

#include "net/icmp_echo.h"

namespace topo {

bool pingSweepWith(int count, const PingSweepProbe& probe, uint8_t& done) {
  auto ping = probe.ping ? probe.ping : pingHost;
  std::vector<std::thread> running;
  running.reserve(kPingSweepParallel);
  auto waitAll = [&running] {
    for (auto& t : running) t.join();
    running.clear();
  };

  for (int i = 0; i < count; ++i) {
    bool started = !probe.mayStart || probe.mayStart(i);
    if (started) {
      try {
        // Each thread writes only its own target's flag; the caller reads the flags after the
        // sweep returned, so no lock is needed.
        uint32_t address = probe.address(i);
        running.emplace_back([&probe, &ping, i, address] { probe.setReply(i, ping(address)); });
      } catch (const std::system_error&) {
        started = false;
      }
    }
    if (!started) {
      waitAll();
      done = 0;
      return false;
    }
    if (static_cast<int>(running.size()) == kPingSweepParallel) waitAll();
  }
  waitAll();
  done = 1;
  return true;
}

bool pingSweep(int count, PingTarget* targets, uint8_t& done) {
  return pingSweepOf(count, targets, done);
}

}  // namespace topo
