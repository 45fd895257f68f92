#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace topo {

// One entry of a ping sweep. The sweep reads only the address and writes only the reply flag.
struct PingTarget {
  uint32_t address = 0;  // IPv4, network order
  uint8_t reply = 0;     // 1 when the address answered, 0 otherwise
};

constexpr int kPingSweepParallel = 32;

// Pings every target, at most 32 at a time: 32 threads start, all of them are waited for, then
// the next 32. `done` becomes 1 when every target was probed; when a thread cannot be started the
// sweep waits for those already running, sets `done` to 0 and returns false (the targets not
// probed keep their flags).
bool pingSweep(int count, PingTarget* targets, uint8_t& done);

// The same over any record with `address` and `reply` fields (the discovery's own target list).
struct PingSweepProbe {
  std::function<uint32_t(int index)> address;
  std::function<void(int index, bool answered)> setReply;
  std::function<bool(uint32_t address)> ping;  // pingHost unless a test puts another probe in
  // Asked before each thread starts; false acts as a thread that cannot be started (tests).
  std::function<bool(int index)> mayStart;
};
bool pingSweepWith(int count, const PingSweepProbe& probe, uint8_t& done);

template <typename Target>
bool pingSweepOf(int count, Target* targets, uint8_t& done) {
  PingSweepProbe probe;
  probe.address = [targets](int i) { return targets[i].address; };
  probe.setReply = [targets](int i, bool answered) { targets[i].reply = answered ? 1 : 0; };
  return pingSweepWith(count, probe, done);
}

}  // namespace topo
