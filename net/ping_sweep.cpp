#include "net/ping_sweep.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace topo {

namespace {

using Clock = std::chrono::steady_clock;

bool stopRequested(const PingSweepProbe& probe, int index) {
  return (probe.mayStart && !probe.mayStart(index)) || (probe.stop && probe.stop());
}

// A probe of the caller's own: one thread per target, rounds of kPingSweepParallel.
bool threadSweep(int count, const PingSweepProbe& probe, uint8_t& done) {
  std::vector<std::thread> running;
  running.reserve(kPingSweepParallel);
  auto waitAll = [&running] {
    for (auto& t : running) t.join();
    running.clear();
  };

  for (int i = 0; i < count; ++i) {
    bool started = !stopRequested(probe, i);
    if (started) {
      try {
        // Each thread writes only its own target's flag; the caller reads the flags after the
        // sweep returned, so no lock is needed.
        uint32_t address = probe.address(i);
        running.emplace_back([&probe, i, address] { probe.setReply(i, probe.ping(address)); });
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

uint16_t big16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// The type, identifier and sequence of the ICMP message in a received packet (after the IPv4
// header on raw sockets); false when the packet is too short to hold them.
bool peekEcho(const uint8_t* packet, size_t size, bool raw, uint8_t& type, uint16_t& identifier,
              uint16_t& sequence) {
  size_t offset = 0;
  if (raw) {
    if (size < 20 || (packet[0] >> 4) != 4) return false;
    offset = (packet[0] & 0x0F) * 4u;
    if (offset < 20) return false;
  }
  if (size < offset + 8) return false;
  type = packet[offset];
  identifier = big16(packet + offset + 4);
  sequence = big16(packet + offset + 6);
  return true;
}

// The sweep's own echoes, all from one socket.
class SocketSweep {
 public:
  SocketSweep(int count, const PingSweepProbe& probe)
      : count_(count), probe_(probe), address_(count, 0), state_(count, NotSent), sentAt_(count) {}
  ~SocketSweep() {
    if (socket_ >= 0) close(socket_);
  }

  bool run(uint8_t& done) {
    socket_ = icmpOpenSocket(probe_.socket, raw_);
    if (socket_ < 0) {
      done = 0;
      return false;
    }
    // Replies of a large sweep may come faster than they are read between two sends.
    int buffer = 1 << 20;
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    // On a raw socket every echo carries the sweep's identifier for its block of 65,536 targets
    // and the target's position in the block as its sequence number. A datagram socket's
    // identifier is the kernel's, which also hands it only the replies to its own echoes.
    firstIdentifier_ = icmpTakeIdentifiers(static_cast<uint16_t>((count_ + 0xFFFF) / 0x10000));

    const auto gap = std::chrono::microseconds(kPingSweepGapMicroseconds);
    const auto wait = std::chrono::milliseconds(kPingSweepWaitMs);
    int next = 0;
    Clock::time_point nextSend = Clock::now(), firstTry = nextSend, lastDeadline = nextSend;
    bool retrying = false;
    for (;;) {
      Clock::time_point now = Clock::now();
      if (next < count_ && now >= nextSend) {
        if (stopRequested(probe_, next)) return stopNow(done);
        if (!retrying) firstTry = now;
        Sent sent = send(next, now);
        retrying = sent == Sent::Later && now - firstTry < wait;
        if (!retrying) {
          if (sent == Sent::Yes) lastDeadline = now + wait;
          ++next;
        }
        // After a stall (a busy machine) the pace goes on from now instead of catching up.
        nextSend = std::max(nextSend + gap, now);
      } else if (probe_.stop && probe_.stop()) {
        return stopNow(done);
      }
      receive();
      now = Clock::now();
      if (next == count_ && (awaiting_ == 0 || now >= lastDeadline)) break;

      Clock::time_point until = next < count_ ? nextSend : lastDeadline;
      until = std::min(until, now + std::chrono::milliseconds(1));  // keeps `stop` prompt
      if (until > now) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
        timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p{socket_, POLLIN, 0};
        ppoll(&p, 1, &timeout, nullptr);
      }
    }
    report(count_);
    done = 1;
    return true;
  }

 private:
  enum State : uint8_t { NotSent, Awaiting, Answered, NoAnswer };
  enum class Sent { Yes, No, Later };

  Sent send(int i, Clock::time_point now) {
    address_[i] = probe_.address(i);
    uint8_t request[64];
    size_t size = icmpBuildEcho(identifierOf(i), static_cast<uint16_t>(i), request);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address_[i];
    ssize_t n = sendto(socket_, request, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
    if (n == static_cast<ssize_t>(size)) {
      state_[i] = Awaiting;
      sentAt_[i] = now;
      ++awaiting_;
      return Sent::Yes;
    }
    // A full send queue clears by itself; no route or a refused address is no answer.
    state_[i] = NoAnswer;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EINTR))
      return Sent::Later;
    return Sent::No;
  }

  uint16_t identifierOf(int i) const {
    return static_cast<uint16_t>(firstIdentifier_ + static_cast<uint32_t>(i) / 0x10000);
  }

  // Reads every packet waiting on the socket and marks the targets they answer.
  void receive() {
    uint8_t packet[1500];
    for (;;) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      ssize_t got = recvfrom(socket_, packet, sizeof packet, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (got < 0) {
        if (errno == EINTR) continue;
        // Nothing more waiting, or an error the kernel reported on the socket (read and so
        // cleared): neither marks a target.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        continue;
      }
      int i = match(packet, static_cast<size_t>(got), from.sin_addr.s_addr);
      if (i >= 0) {
        state_[i] = Answered;
        --awaiting_;
      }
    }
  }

  // The target a packet is the awaited reply of, or -1.
  int match(const uint8_t* packet, size_t size, uint32_t source) const {
    uint8_t type = 0;
    uint16_t identifier = 0, sequence = 0;
    if (!peekEcho(packet, size, raw_, type, identifier, sequence) || type != 0) return -1;
    int64_t first = sequence, step = 0x10000;
    if (raw_) {
      uint16_t block = static_cast<uint16_t>(identifier - firstIdentifier_);
      first = static_cast<int64_t>(block) * 0x10000 + sequence;
      step = count_;  // the identifier names the one candidate
    }
    const Clock::time_point now = Clock::now();
    for (int64_t c = first; c < count_; c += step) {
      int i = static_cast<int>(c);
      if (state_[i] != Awaiting || address_[i] != source) continue;
      if (icmpClassify(packet, size, raw_, source, address_[i], identifierOf(i), sequence, raw_) !=
          IcmpVerdict::Answer)
        continue;
      if (now - sentAt_[i] > std::chrono::milliseconds(kPingSweepWaitMs)) continue;  // too late
      return i;
    }
    return -1;
  }

  // Every target before `end` has been probed: its flag is whether it answered.
  void report(int end) {
    for (int i = 0; i < end; ++i) probe_.setReply(i, state_[i] == Answered);
  }

  bool stopNow(uint8_t& done) {
    int probed = 0;
    while (probed < count_ && state_[probed] != NotSent) ++probed;
    report(probed);
    done = 0;
    return false;
  }

  const int count_;
  const PingSweepProbe& probe_;
  std::vector<uint32_t> address_;
  std::vector<State> state_;
  std::vector<Clock::time_point> sentAt_;
  int socket_ = -1;
  bool raw_ = false;
  uint16_t firstIdentifier_ = 0;
  int awaiting_ = 0;
};

}  // namespace

bool pingSweepWith(int count, const PingSweepProbe& probe, uint8_t& done) {
  if (probe.ping) return threadSweep(count, probe, done);
  if (count <= 0) {
    done = 1;
    return true;
  }
  return SocketSweep(count, probe).run(done);
}

bool pingSweep(int count, PingTarget* targets, uint8_t& done) {
  return pingSweepOf(count, targets, done);
}

}  // namespace topo
