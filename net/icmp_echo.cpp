/*
 * Sends one ICMP echo request to an IPv4 address and waits a limited time for its reply. A ping
 * opens a socket, takes an identifier, builds and sends the request, then classifies incoming
 * packets until one settles the outcome or the deadline passes. The kind of socket obtained
 * decides how packets are parsed and matched, so that flag travels from opening to classification.
 * Pings share only an atomic identifier counter.
 */
#include "net/icmp_echo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/bytes.h"

namespace topo {

namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;
constexpr size_t kIcmpHeader = 8;

uint16_t big16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Skips an IPv4 header; false when it is not one or runs past the packet.
bool skipIpHeader(ByteReader& r, uint8_t* protocol, uint32_t* destination) {
  // Kept because reading advances the reader, while the field offsets below count from the
  // header's first byte.
  const uint8_t* start = r.current();
  uint8_t versionAndLength;
  if (!r.u8(versionAndLength) || (versionAndLength >> 4) != 4) return false;
  // The low nibble counts 32-bit words: 0x45 gives 5 * 4 = 20 bytes. One byte is already read, so
  // 19 remain to skip, and success proves that offsets 9 and 16 to 19 lie inside the packet.
  size_t headerLength = (versionAndLength & 0x0F) * 4u;
  if (headerLength < 20 || !r.skip(headerLength - 1)) return false;
  if (protocol) *protocol = start[9];
  if (destination) memcpy(destination, start + 16, 4);
  return true;
}

// Raw sockets see every echo of the process; each echo gets its own identifier.
std::atomic<uint16_t> nextIdentifier{static_cast<uint16_t>(getpid() * 2654435761u >> 16)};

}  // namespace

int icmpOpenSocket(IcmpSocketKind kind, bool& raw) {
  // Automatic tries the datagram socket first and falls through to a raw one; Datagram returns its
  // failure as it is.
  if (kind != IcmpSocketKind::Raw) {
    int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    raw = false;
    if (s >= 0 || kind == IcmpSocketKind::Datagram) return s;
  }
  raw = true;
  return socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
}

uint16_t icmpTakeIdentifiers(uint16_t count) {
  // Returns the first of `count` consecutive identifiers, wrapping after 65535. Relaxed order is
  // enough, since no other data depends on the counter.
  return nextIdentifier.fetch_add(count, std::memory_order_relaxed);
}

uint16_t icmpChecksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += big16(data + i);
  // An odd last byte counts as the high half of a word padded with zero.
  if (size & 1) sum += static_cast<uint32_t>(data[size - 1]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  // Carries are folded in by now: a sum of 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF, and its complement
  // is 0.
  return static_cast<uint16_t>(~sum);
}

size_t icmpBuildEcho(uint16_t identifier, uint16_t sequence, uint8_t* out) {
  out[0] = kEchoRequest;
  out[1] = 0;
  // The checksum covers its own field, which must be zero until the sum is taken.
  out[2] = out[3] = 0;
  out[4] = static_cast<uint8_t>(identifier >> 8);
  out[5] = static_cast<uint8_t>(identifier);
  out[6] = static_cast<uint8_t>(sequence >> 8);
  out[7] = static_cast<uint8_t>(sequence);
  for (size_t i = 0; i < kIcmpEchoDataSize; ++i) out[kIcmpHeader + i] = static_cast<uint8_t>(i);
  size_t size = kIcmpHeader + kIcmpEchoDataSize;
  uint16_t sum = icmpChecksum(out, size);
  out[2] = static_cast<uint8_t>(sum >> 8);
  out[3] = static_cast<uint8_t>(sum);
  return size;
}

IcmpVerdict icmpClassify(const uint8_t* packet, size_t size, bool withIpHeader, uint32_t source,
                         uint32_t target, uint16_t identifier, uint16_t sequence,
                         bool checkIdentifier) {
  ByteReader r(packet, size);
  if (withIpHeader) {
    uint8_t protocol = 0;
    if (!skipIpHeader(r, &protocol, nullptr) || protocol != IPPROTO_ICMP) return IcmpVerdict::Ignore;
  }
  if (r.remaining() < kIcmpHeader) return IcmpVerdict::Ignore;
  const uint8_t* icmp = r.current();
  auto ours = [&](const uint8_t* echo) {
    // On a datagram socket the kernel puts in its own identifier, so there only the sequence is
    // compared.
    return (!checkIdentifier || big16(echo + 4) == identifier) && big16(echo + 6) == sequence;
  };

  if (icmp[0] == kEchoReply) {
    if (!ours(icmp)) return IcmpVerdict::Ignore;
    return source == target ? IcmpVerdict::Answer : IcmpVerdict::Foreign;
  }
  // Error reports carry the start of the packet that caused them: our echo request to the target.
  switch (icmp[0]) {
    case 3:   // destination unreachable
    case 4:   // source quench
    case 5:   // redirect
    case 11:  // time exceeded
    case 12:  // parameter problem
      break;
    default:
      return IcmpVerdict::Ignore;
  }
  // Behind the report's own header comes the quoted packet, starting with its IP header.
  r.skip(kIcmpHeader);
  uint8_t protocol = 0;
  uint32_t destination = 0;
  if (!skipIpHeader(r, &protocol, &destination) || protocol != IPPROTO_ICMP) return IcmpVerdict::Ignore;
  if (r.remaining() < kIcmpHeader) return IcmpVerdict::Ignore;
  const uint8_t* original = r.current();
  // The report may come from a router on the way, so the quoted destination is compared, not the
  // sender.
  if (original[0] != kEchoRequest || destination != target || !ours(original))
    return IcmpVerdict::Ignore;
  // A redirect still delivers our echo; any other report means no reply will come.
  return icmp[0] == 5 ? IcmpVerdict::Ignore : IcmpVerdict::Foreign;
}

bool pingHostWith(uint32_t address, IcmpSocketKind kind, int timeoutMs) {
  bool raw = false;
  int s = icmpOpenSocket(kind, raw);
  if (s < 0) return false;

  uint16_t identifier = icmpTakeIdentifiers(1);
  const uint16_t sequence = 1;
  uint8_t request[kIcmpHeader + kIcmpEchoDataSize];
  size_t requestSize = icmpBuildEcho(identifier, sequence, request);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  bool answered = false;
  if (sendto(s, request, requestSize, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
      static_cast<ssize_t>(requestSize)) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so unrelated packets cannot prolong the wait.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t packet[1500];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd p{s, POLLIN, 0};
      // The cast rounds down: 999.7 ms left becomes 999, and the added one keeps poll from waking
      // before the deadline.
      int ready = poll(&p, 1, static_cast<int>(left.count()) + 1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      // Without MSG_DONTWAIT, a packet dropped after poll reported it could block this call past
      // the deadline.
      ssize_t got = recvfrom(s, packet, sizeof packet, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        break;  // an error the kernel matched to our datagram socket: no answer
      }
      IcmpVerdict v = icmpClassify(packet, static_cast<size_t>(got), raw, from.sin_addr.s_addr,
                                   address, identifier, sequence, raw);
      if (v == IcmpVerdict::Answer) answered = true;
      // Foreign ends the wait too, leaving `answered` false.
      if (v != IcmpVerdict::Ignore) break;
    }
  }
  close(s);
  return answered;
}

bool pingHost(uint32_t address) { return pingHostWith(address, IcmpSocketKind::Automatic, 1000); }

}  // namespace topo
