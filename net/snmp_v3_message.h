#pragma once
// The SNMPv3 message with the user-based security model's parameters, as written and as read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/snmp_ber.h"

namespace topo {

enum : uint8_t { kV3FlagAuth = 0x01, kV3FlagPriv = 0x02, kV3FlagReportable = 0x04 };

// msgMaxSize we announce: the largest UDP payload.
constexpr int32_t kV3MaxSize = 65507;

struct V3Outgoing {
  int32_t msgId = 0;
  uint8_t flags = 0;
  ber::Bytes engineId;
  int32_t boots = 0;
  int32_t time = 0;
  std::string user;
  size_t authLength = 0;    // zeros are written; the caller puts the HMAC at authOffset
  ber::Bytes privParameters;
  ber::Bytes data;          // the whole msgData item: a ScopedPDU or an OCTET STRING
};
// The encoded message and where its authentication parameter's bytes start.
ber::Bytes v3Encode(const V3Outgoing& m, size_t& authOffset);
// ScopedPDU { contextEngineID, contextName "", pdu }.
ber::Bytes v3ScopedPdu(const ber::Bytes& contextEngineId, const ber::Bytes& pdu);

struct V3Incoming {
  int64_t msgId = 0;
  uint8_t flags = 0;
  ber::Bytes engineId;
  int64_t boots = 0;
  int64_t time = 0;
  std::string user;
  size_t authOffset = 0;  // into the datagram
  size_t authLength = 0;
  ber::Bytes privParameters;
  bool encrypted = false;
  ber::Bytes data;  // the ScopedPDU item's bytes, or the encrypted octets
};
// Reads a message that fills the datagram exactly (version 3, security model 3).
bool v3Decode(const uint8_t* datagram, size_t size, V3Incoming& out);
// Reads the ScopedPDU item at the start of `bytes`: the PDU's reader is left in `pdu`.
bool v3ReadScopedPdu(const ber::Bytes& bytes, ByteReader& pdu);

}  // namespace topo
