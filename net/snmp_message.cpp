/*
 * Encodes an SNMPv2c request with one var-bind into the caller's buffer and decodes the reply to
 * it. Encoding first adds up sizes, then writes through Cursor; both steps use snmpLengthOctets,
 * so computed and written lengths agree. Decoding checks the frame, request id and error status in
 * message order, then hands the first var-bind that fits to snmpDecodeValue. The decoder needs the
 * same pdu kind and request id that the encoder was given.
 */
#include "net/snmp_message.h"

#include <cstring>

#include "net/snmp_ber.h"
#include "platform/bytes.h"

namespace topo {

// Returns the number of octets written, or 0 for a length above 65535. For example, 200 gives 81
// C8 and 255 gives 82 00 FF.
size_t snmpLengthOctets(size_t length, uint8_t out[3]) {
  if (length < 128) {
    out[0] = static_cast<uint8_t>(length);
    return 1;
  }
  // 255 takes the two-byte form: agents of old took 0x81 0xFF for an indefinite marker.
  if (length < 255) {
    out[0] = 0x81;
    out[1] = static_cast<uint8_t>(length);
    return 2;
  }
  if (length <= 0xFFFF) {
    out[0] = 0x82;
    out[1] = static_cast<uint8_t>(length >> 8);
    out[2] = static_cast<uint8_t>(length);
    return 3;
  }
  return 0;
}

namespace {

size_t lengthSize(size_t length) {
  uint8_t scratch[3];
  return snmpLengthOctets(length, scratch);
}

// Tag, length octets and content: 130 content bytes take 1 + 2 + 130 = 133.
size_t itemSize(size_t contentLength) { return 1 + lengthSize(contentLength) + contentLength; }

// Does no bounds check of its own, so the total must be compared with kSnmpRequestLimit before the
// first write.
class Cursor {
 public:
  explicit Cursor(uint8_t* out) : out_(out) {}
  void header(uint8_t tag, size_t length) {
    out_[pos_++] = tag;
    pos_ += snmpLengthOctets(length, out_ + pos_);
  }
  void bytes(const void* p, size_t n) {
    if (n) memcpy(out_ + pos_, p, n);
    pos_ += n;
  }
  void byte(uint8_t b) { out_[pos_++] = b; }
  size_t size() const { return pos_; }

 private:
  uint8_t* out_;
  size_t pos_ = 0;
};

}  // namespace

size_t snmpEncodeRequest(SnmpPdu pdu, const char* community, uint16_t requestId,
                         const SnmpVarBind& varBind, uint8_t* out) {
  if (!community || !out) return 0;
  // The scan ends one byte past the limit, which is enough to refuse an overlong community without
  // reading all of it.
  size_t communityLength = strnlen(community, kSnmpRequestLimit + 1);
  if (communityLength > kSnmpRequestLimit) return 0;
  if (varBind.oidLength < 0 || varBind.oidLength > kSnmpOidLimit) return 0;
  if (varBind.oidLength > 0 && !varBind.oidBytes) return 0;
  size_t oidLength = static_cast<size_t>(varBind.oidLength);

  // Sizes from the inside out, so every length octet is known before writing front to back.
  size_t varBindContent = itemSize(oidLength) + 2;   // name, NULL value
  size_t listContent = itemSize(varBindContent);     // exactly one VarBind
  // Request-id takes 4 bytes, error-status and error-index 3 each. With an 8-byte identifier
  // varBindContent is 12, listContent 14 and pduContent 10 + 16 = 26.
  size_t pduContent = 4 + 3 + 3 + itemSize(listContent);
  size_t messageContent = 3 + itemSize(communityLength) + itemSize(pduContent);
  size_t total = itemSize(messageContent);
  if (total > kSnmpRequestLimit) return 0;

  Cursor c(out);
  c.header(0x30, messageContent);
  c.bytes("\x02\x01\x01", 3);  // version 1 = SNMPv2c
  c.header(0x04, communityLength);
  c.bytes(community, communityLength);
  c.header(static_cast<uint8_t>(pdu), pduContent);
  // The request-id always takes two content bytes, also from 0x8000 up.
  c.byte(0x02);
  c.byte(0x02);
  c.byte(static_cast<uint8_t>(requestId >> 8));
  c.byte(static_cast<uint8_t>(requestId));
  c.bytes("\x02\x01\x00\x02\x01\x00", 6);  // error-status, error-index
  c.header(0x30, listContent);
  c.header(0x30, varBindContent);
  c.header(0x06, oidLength);
  c.bytes(varBind.oidBytes.get(), oidLength);
  // A request carries NULL where the reply has the value; these two bytes are the + 2 in
  // varBindContent.
  c.byte(0x05);
  c.byte(0x00);
  return c.size();
}

namespace {

using ber::readHeader;

bool skipItem(ByteReader& r) {
  uint8_t tag;
  size_t length;
  return readHeader(r, tag, length) && r.skip(length);
}

// Content bytes accumulated high byte first; the caller keeps as many low bits as it needs.
uint64_t accumulate(const uint8_t* p, size_t length) {
  uint64_t v = 0;
  for (size_t i = 0; i < length; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

// Turns BER content into the form the var-bind stores, with numbers in host byte order. A tag
// without a case of its own still counts as success with the value cleared, so a Get for an absent
// object can return true; false comes only from setValue.
bool snmpDecodeValue(uint8_t tag, const uint8_t* p, size_t length, SnmpVarBind& varBind) {
  switch (tag) {
    case kSnmpInteger: {
      // Two's complement, sign-extended from the content length, kept in 32 bits.
      uint32_t v = (length > 0 && (p[0] & 0x80)) ? 0xFFFFFFFFu : 0u;
      // FF 7F ends as 0xFFFFFF7F, which is -129. Empty content gives 0, and content longer than
      // four bytes keeps its low 32 bits.
      for (size_t i = 0; i < length; ++i) v = (v << 8) | p[i];
      int32_t number;
      memcpy(&number, &v, 4);
      return varBind.setValue(kSnmpInteger, reinterpret_cast<const uint8_t*>(&number), 4);
    }
    case kSnmpIpAddress:
    case kSnmpCounter32:
    case kSnmpGauge32:
    case kSnmpTimeTicks: {
      uint32_t v = static_cast<uint32_t>(accumulate(p, length));
      return varBind.setValue(tag, reinterpret_cast<const uint8_t*>(&v), 4);
    }
    case kSnmpCounter64: {
      uint64_t v = accumulate(p, length);
      return varBind.setValue(tag, reinterpret_cast<const uint8_t*>(&v), 8);
    }
    case kSnmpOctetString:
      return varBind.setValue(tag, p, static_cast<int32_t>(length));
    default:
      // noSuchObject, noSuchInstance, endOfMibView, identifiers and anything unknown.
      varBind.clearValue();
      return true;
  }
}

// The checks up to the start of the bind list leave varBind as it was; only a chosen bind changes
// it.
bool snmpDecodeReply(const uint8_t* datagram, size_t size, SnmpPdu pdu, uint16_t requestId,
                     SnmpVarBind& varBind) {
  if (!datagram || size == 0) return false;
  ByteReader r(datagram, size);
  uint8_t tag;
  size_t length;

  // The message must fill the datagram exactly.
  if (!readHeader(r, tag, length) || tag != 0x30 || r.position() + length != size) return false;
  if (!skipItem(r) || !skipItem(r)) return false;  // version, community
  if (!readHeader(r, tag, length) || tag != 0xA2) return false;

  if (!readHeader(r, tag, length) || tag != 0x02 || length == 0) return false;
  // Keeping 16 bits accepts both spellings of an id from 0x8000 up: 80 01 and 00 80 01 both give
  // 0x8001.
  uint16_t id = static_cast<uint16_t>(accumulate(r.current(), length));
  if (!r.skip(length) || id != requestId) return false;

  if (!readHeader(r, tag, length) || tag != 0x02 || length == 0) return false;
  // error-status must be 0: an INTEGER is zero exactly when all its content bytes are.
  for (size_t i = 0; i < length; ++i)
    if (r.current()[i] != 0) return false;
  if (!r.skip(length)) return false;
  if (!skipItem(r)) return false;  // error-index

  if (!readHeader(r, tag, length) || tag != 0x30) return false;
  // A reader limited to the list keeps binds from running into bytes that follow it.
  ByteReader list(r.current(), length);

  while (list.remaining() > 0) {
    size_t bindLength;
    if (!readHeader(list, tag, bindLength)) return false;
    ByteReader bind(list.current(), bindLength);
    // The list moves on before the bind is examined, so each continue below goes to the next bind.
    // The skip cannot fail, because readHeader has checked the length.
    list.skip(bindLength);
    if (tag != 0x30) continue;

    uint8_t nameTag, valueTag;
    size_t nameLength, valueLength;
    if (!readHeader(bind, nameTag, nameLength) || nameTag != 0x06) continue;
    const uint8_t* name = bind.current();
    bind.skip(nameLength);
    if (!readHeader(bind, valueTag, valueLength)) continue;
    const uint8_t* value = bind.current();

    if (pdu == SnmpPdu::Get) {
      // For a Get, varBind still holds the identifier asked for; if no bind matches it, the loop
      // runs out and the result is false.
      if (oidCompare(varBind, static_cast<int32_t>(nameLength), name) != kOidEqual) continue;
    } else {
      // For a GetNext the returned name replaces the old one and so becomes the starting point of
      // the next call in a walk.
      if (!varBind.setOid(name, static_cast<int32_t>(nameLength))) {
        varBind.clearValue();
        return false;
      }
    }
    if (!snmpDecodeValue(valueTag, value, valueLength, varBind)) {
      varBind.clearValue();
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace topo
