#pragma once
#include <cstddef>
#include <cstdint>

namespace topo {

// One ICMP echo to an IPv4 address (network order): true when the address itself answered
// within one second. 32 data bytes 0..31 go out; a reply from any other address (a router's
// unreachable message, say) counts as no answer.
bool pingHost(uint32_t address);

// How the echo is sent. Automatic takes an unprivileged ICMP datagram socket where
// net.ipv4.ping_group_range allows it, else a raw socket.
enum class IcmpSocketKind { Automatic, Datagram, Raw };
bool pingHostWith(uint32_t address, IcmpSocketKind kind, int timeoutMs);

// Opens the ICMP socket `kind` asks for; `raw` tells which one it is (raw sockets receive the
// IPv4 header and every ICMP packet of the host; datagram sockets only their own replies, with
// the kernel's identifier). Negative when none could be opened.
int icmpOpenSocket(IcmpSocketKind kind, bool& raw);
// Reserves `count` consecutive echo identifiers for a raw socket's echoes, distinct from the
// other echoes of this process; returns the first.
uint16_t icmpTakeIdentifiers(uint16_t count);

constexpr size_t kIcmpEchoDataSize = 32;

// Builds the echo request (header and the 32 data bytes) with its checksum; returns its size.
size_t icmpBuildEcho(uint16_t identifier, uint16_t sequence, uint8_t* out);
uint16_t icmpChecksum(const uint8_t* data, size_t size);

// What one received packet means for the echo that is waiting.
enum class IcmpVerdict {
  Ignore,   // not about our echo (another program's traffic, our own request on loopback)
  Answer,   // the target's echo reply
  Foreign,  // about our echo but not from the target: a reply from elsewhere, an error report
};
// `packet` starts with an IPv4 header when `withIpHeader` (raw sockets); `source` is the sender
// (network order). Datagram sockets get replies matched to them by the kernel, which also puts
// its own identifier in, so `checkIdentifier` is false for them.
IcmpVerdict icmpClassify(const uint8_t* packet, size_t size, bool withIpHeader, uint32_t source,
                         uint32_t target, uint16_t identifier, uint16_t sequence,
                         bool checkIdentifier);

}  // namespace topo
