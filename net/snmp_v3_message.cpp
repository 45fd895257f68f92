/*
 * Converts between SNMPv3 messages and their BER bytes. Encoding builds nested items from the
 * inside out, because each length precedes its content, and works out where the MAC belongs so
 * that the caller can fill it in afterwards. Decoding walks the same layout in wire order and
 * records the MAC's position without verifying it. Encryption, decryption and authentication are
 * left to the caller, which passes the decoded or decrypted bytes to v3ReadScopedPdu to reach the
 * PDU.
 */
#include "net/snmp_v3_message.h"

namespace topo {

namespace {
// BER length fields grow with the content, so the header is measured, not assumed. `item` must
// hold that single item and nothing else.
size_t headerSize(const ber::Bytes& item, size_t contentSize) { return item.size() - contentSize; }
}  // namespace

ber::Bytes v3Encode(const V3Outgoing& m, size_t& authOffset) {
  ber::Bytes global;
  ber::appendInteger(global, m.msgId);
  ber::appendInteger(global, kV3MaxSize);
  ber::appendItem(global, 0x04, &m.flags, 1);
  ber::appendInteger(global, 3);  // the user-based security model
  ber::Bytes globalItem;
  ber::appendItem(globalItem, 0x30, global);

  ber::Bytes security;
  ber::appendItem(security, 0x04, m.engineId);
  ber::appendInteger(security, m.boots);
  ber::appendInteger(security, m.time);
  ber::appendItem(security, 0x04, reinterpret_cast<const uint8_t*>(m.user.data()), m.user.size());
  size_t authInSecurity = security.size();
  ber::Bytes zeros(m.authLength, 0);
  ber::appendItem(security, 0x04, zeros);
  // Moves the offset from the start of the item to its content by adding the header size. With 30
  // bytes before it and a 12-byte field, the item takes 14, so the result is 30 + 14 - 12 = 32.
  authInSecurity += (security.size() - authInSecurity) - m.authLength;
  ber::appendItem(security, 0x04, m.privParameters);
  ber::Bytes securitySequence;
  ber::appendItem(securitySequence, 0x30, security);
  ber::Bytes securityItem;
  // The parameters are a SEQUENCE wrapped in an OCTET STRING, which is why two headers enter the
  // offset below.
  ber::appendItem(securityItem, 0x04, securitySequence);

  ber::Bytes content;
  ber::appendInteger(content, 3);
  const size_t versionSize = content.size();
  content.insert(content.end(), globalItem.begin(), globalItem.end());
  content.insert(content.end(), securityItem.begin(), securityItem.end());
  // The data already has its own tag and length, so it is copied without another header.
  content.insert(content.end(), m.data.begin(), m.data.end());
  ber::Bytes message;
  ber::appendItem(message, 0x30, content);
  // Sums everything in front of the field. A message header of 3, version of 3, global item of 17,
  // two security headers of 2 and an inner offset of 32 give 59.
  authOffset = headerSize(message, content.size()) + versionSize + globalItem.size() +
               headerSize(securityItem, securitySequence.size()) +
               headerSize(securitySequence, security.size()) + authInSecurity;
  return message;
}

ber::Bytes v3ScopedPdu(const ber::Bytes& contextEngineId, const ber::Bytes& pdu) {
  ber::Bytes content;
  ber::appendItem(content, 0x04, contextEngineId);
  ber::appendItem(content, 0x04, nullptr, 0);
  content.insert(content.end(), pdu.begin(), pdu.end());
  ber::Bytes out;
  ber::appendItem(out, 0x30, content);
  return out;
}

// Fields are stored as they are read, so `out` may be partly filled when this returns false.
bool v3Decode(const uint8_t* datagram, size_t size, V3Incoming& out) {
  if (!datagram || size == 0) return false;
  ByteReader outer(datagram, size);
  ByteReader message;
  if (!ber::readItem(outer, 0x30, message) || outer.remaining() != 0) return false;
  int64_t version, maxSize, model;
  if (!ber::readInteger(message, version) || version != 3) return false;
  ByteReader global;
  ber::Bytes flags;
  if (!ber::readItem(message, 0x30, global) || !ber::readInteger(global, out.msgId) ||
      !ber::readInteger(global, maxSize) || !ber::readOctets(global, flags, 1) ||
      flags.size() != 1 || !ber::readInteger(global, model) || model != 3 ||
      global.remaining() != 0)
    return false;
  out.flags = flags[0];
  ByteReader securityOctets, security;
  if (!ber::readItem(message, 0x04, securityOctets) ||
      !ber::readItem(securityOctets, 0x30, security) || securityOctets.remaining() != 0)
    return false;
  ber::Bytes user;
  if (!ber::readOctets(security, out.engineId, 32) || !ber::readInteger(security, out.boots) ||
      !ber::readInteger(security, out.time) || !ber::readOctets(security, user, 32))
    return false;
  out.user.assign(user.begin(), user.end());
  ByteReader auth;
  if (!ber::readItem(security, 0x04, auth)) return false;
  // The position is kept, not just the bytes, because the verifier must zero this field in place
  // before computing the MAC.
  out.authOffset = static_cast<size_t>(auth.current() - datagram);
  out.authLength = auth.size();
  if (!ber::readOctets(security, out.privParameters, 64) || security.remaining() != 0) return false;
  // Both are limited to 31 bits, so the caller's casts to 32 bits for the IV lose nothing.
  if (out.boots < 0 || out.boots > 0x7FFFFFFF || out.time < 0 || out.time > 0x7FFFFFFF)
    return false;

  // msgData: a plain ScopedPDU, or the encrypted one as an OCTET STRING.
  if (message.remaining() == 0) return false;
  // Saved before the header is consumed: a plain ScopedPDU is kept with its header, which
  // v3ReadScopedPdu expects, while encrypted data is kept without the OCTET STRING header, which
  // is not ciphertext.
  const uint8_t* start = message.current();
  uint8_t tag;
  size_t length;
  if (!ber::readHeader(message, tag, length)) return false;
  if (tag == 0x04) {
    out.encrypted = true;
    out.data.assign(message.current(), message.current() + length);
  } else if (tag == 0x30) {
    out.encrypted = false;
    out.data.assign(start, message.current() + length);
  } else {
    return false;
  }
  return message.skip(length) && message.remaining() == 0;
}

// `pdu` reads directly from `bytes`, so the buffer must outlive the reader.
bool v3ReadScopedPdu(const ber::Bytes& bytes, ByteReader& pdu) {
  ByteReader outer(bytes.data(), bytes.size());
  ByteReader scoped;
  // Bytes after the ScopedPDU (padding of a block cipher) are ignored, as USM asks.
  if (!ber::readItem(outer, 0x30, scoped)) return false;
  // The context fields are read only to step over them; their values are not compared with the
  // request's.
  ber::Bytes contextEngineId, contextName;
  if (!ber::readOctets(scoped, contextEngineId, 32) || !ber::readOctets(scoped, contextName, 255))
    return false;
  pdu = ByteReader(scoped.current(), scoped.remaining());
  return true;
}

}  // namespace topo
