#pragma once
// Small helpers the engine's source files share: address forms and the status texts.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/address.h"

namespace topo::discovery_detail {

// Addresses travel in network order as uint32 and are kept as bytes, most significant first; in
// memory both are the same four bytes.
inline IPv4Bytes bytesOf(uint32_t wire) {
  IPv4Bytes b;
  std::memcpy(b.data(), &wire, 4);
  return b;
}
inline uint32_t wireOf(const IPv4Bytes& b) {
  uint32_t wire;
  std::memcpy(&wire, b.data(), 4);
  return wire;
}
// Host-order number of an address, for counting through a prefix.
inline uint32_t hostOf(const IPv4Bytes& b) {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}
inline IPv4Bytes bytesOfHost(uint32_t h) {
  return IPv4Bytes{static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                   static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h)};
}

// "<format>" with the four address bytes (and a prefix length when the format has a fifth %i).
inline std::string addressText(const char* format, const IPv4Bytes& a, int prefix = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a[0], a[1], a[2], a[3], prefix);
  return text;
}

// Leading one bits of a network mask: a mask that is not contiguous counts only its first run.
inline int maskLength(const IPv4Bytes& mask) {
  uint32_t m = hostOf(mask);
  int n = 0;
  while (n < 32 && (m & (0x80000000u >> n))) ++n;
  return n;
}

}  // namespace topo::discovery_detail
