#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "net/icmp_echo.h"

namespace topo {

// One entry of a ping sweep. The sweep reads only the address and writes only the reply flag.
struct PingTarget {
  uint32_t address = 0;  // IPv4, network order
  uint8_t reply = 0;     // 1 when the address answered, 0 otherwise
};

// A sweep sends its echoes from one ICMP socket, one every kPingSweepGapMicroseconds, each with
// its own identifier and sequence number, and reads the replies in between. A target counts as
// answering when an echo reply from its own address, carrying its identifier and sequence,
// arrives within kPingSweepWaitMs of its echo being sent; nothing else (a reply from another
// address or with other numbers, an error report, a late reply) marks a target. The sweep ends
// when every target answered or the last echo has had its full wait. A /24 thus takes about
// 0.25 s of sending and one second of waiting.
constexpr int kPingSweepGapMicroseconds = 1000;
constexpr int kPingSweepWaitMs = 1000;

// A probe put in by the caller (PingSweepProbe::ping) runs on threads instead, at most 32 at a
// time: 32 threads start, all of them are waited for, then the next 32.
constexpr int kPingSweepParallel = 32;

// Pings every target. `done` becomes 1 and the result true when every target was probed. When
// the sweep stops early (no ICMP socket could be opened, a thread could not be started, the
// caller stopped it) `done` becomes 0 and the result false; targets not probed keep their flags.
bool pingSweep(int count, PingTarget* targets, uint8_t& done);

// The same over any record with `address` and `reply` fields (the discovery's own target list).
struct PingSweepProbe {
  std::function<uint32_t(int index)> address;
  std::function<void(int index, bool answered)> setReply;
  // Empty: the sweep's own echoes from one socket. Set (tests, other probes): this probe, called
  // once per target on threads of its own.
  std::function<bool(uint32_t address)> ping;
  // Asked before each target is probed; false stops the sweep there.
  std::function<bool(int index)> mayStart;
  // Asked before each target and, in the sweep's own echoes, about every millisecond while
  // replies are awaited; true stops the sweep at once (the discovery's cancel). Targets whose
  // echo went out but had no reply yet are then set to 0.
  std::function<bool()> stop;
  // Which ICMP socket the sweep's own echoes use.
  IcmpSocketKind socket = IcmpSocketKind::Automatic;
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
