/*
 * Builds SNMP request PDUs from the inside out and reads replies back into SnmpReplyPdu. The
 * encoders differ in the variable list they make; pduWithList puts the three integers before that
 * list and the tag around everything. snmpEncodeV2cMessage wraps finished PDU bytes, and
 * snmpDecodeV2cMessage undoes that wrapping before snmpDecodePdu reads the rest. Decoding requires
 * the nested items to fill their containers, so stray trailing bytes refuse the whole reply.
 */
#include "net/snmp_pdu.h"

#include <cstring>

#include "net/snmp_message.h"

namespace topo {

namespace {

ber::Bytes pduWithList(uint8_t tag, int32_t requestId, int32_t first, int32_t second,
                       const ber::Bytes& list) {
  ber::Bytes content;
  ber::appendInteger(content, requestId);
  ber::appendInteger(content, first);
  ber::appendInteger(content, second);
  ber::appendItem(content, 0x30, list);
  ber::Bytes out;
  ber::appendItem(out, tag, content);
  return out;
}

}  // namespace

ber::Bytes snmpEncodePdu(uint8_t tag, int32_t requestId, int32_t first, int32_t second,
                         const SnmpVarBind& varBind) {
  ber::Bytes bind;
  ber::appendItem(bind, 0x06, varBind.oidBytes.get(), static_cast<size_t>(varBind.oidLength));
  // Tag 5 with length 0 is the BER NULL that stands where a reply has its value.
  bind.push_back(0x05);
  bind.push_back(0x00);
  ber::Bytes list;
  ber::appendItem(list, 0x30, bind);
  return pduWithList(tag, requestId, first, second, list);
}

ber::Bytes snmpEncodePduList(uint8_t tag, int32_t requestId, const SnmpVarBind* varBinds,
                             size_t count) {
  ber::Bytes list;
  for (size_t i = 0; i < count; ++i) {
    ber::Bytes bind;
    ber::appendItem(bind, 0x06, varBinds[i].oidBytes.get(),
                    static_cast<size_t>(varBinds[i].oidLength));
    bind.push_back(0x05);
    bind.push_back(0x00);
    ber::appendItem(list, 0x30, bind);
  }
  return pduWithList(tag, requestId, 0, 0, list);
}

ber::Bytes snmpEncodeEmptyPdu(uint8_t tag, int32_t requestId) {
  return pduWithList(tag, requestId, 0, 0, ber::Bytes());
}

bool snmpDecodePdu(ByteReader& r, SnmpReplyPdu& out) {
  uint8_t tag;
  size_t length;
  if (!ber::readHeader(r, tag, length) || (tag != kSnmpPduResponse && tag != kSnmpPduReport))
    return false;
  // The reader must end where the PDU ends: a header announcing 40 bytes with 38 or 42 left is
  // refused.
  if (length != r.remaining()) return false;
  out.tag = tag;
  // A reused `out` loses its old variables here; after a later failure it may hold part of the new
  // reply.
  out.binds.clear();
  if (!ber::readInteger(r, out.requestId) || !ber::readInteger(r, out.errorStatus) ||
      !ber::readInteger(r, out.errorIndex))
    return false;
  ByteReader list;
  if (!ber::readItem(r, 0x30, list) || r.remaining() != 0) return false;
  while (list.remaining() > 0) {
    ByteReader bind;
    if (!ber::readItem(list, 0x30, bind)) return false;
    ByteReader name;
    if (!ber::readItem(bind, 0x06, name) || name.size() == 0 ||
        name.size() > static_cast<size_t>(kSnmpOidLimit))
      return false;
    uint8_t valueTag;
    size_t valueLength;
    if (!ber::readHeader(bind, valueTag, valueLength)) return false;
    // Taken before skip() moves the reader past the value, which also proves that valueLength
    // bytes are there.
    const uint8_t* value = bind.current();
    if (!bind.skip(valueLength) || bind.remaining() != 0) return false;
    // Variables past the limit are still checked for form but not stored: of 10001 good ones,
    // 10000 are kept and the call succeeds.
    if (out.binds.size() >= kSnmpMostReplyVariables) continue;
    SnmpReplyBind b;
    // The raw tag is kept because snmpDecodeValue turns exceptions such as 0x80 into a plain NULL.
    b.tag = valueTag;
    if (!b.varBind.setOid(name.current(), static_cast<int32_t>(name.size()))) return false;
    if (!snmpDecodeValue(valueTag, value, valueLength, b.varBind)) return false;
    out.binds.push_back(std::move(b));
  }
  return true;
}

bool snmpEncodeV2cMessage(const char* community, const ber::Bytes& pdu, ber::Bytes& out) {
  if (!community) return false;
  // The scan stops at 256 bytes, enough to tell a community of 255 from a longer one.
  size_t communityLength = strnlen(community, 256);
  if (communityLength > 255) return false;
  ber::Bytes content;
  ber::appendInteger(content, 1);  // version 1 = SNMPv2c
  ber::appendItem(content, 0x04, reinterpret_cast<const uint8_t*>(community), communityLength);
  // The PDU already has its own tag and length, so its bytes go in unwrapped.
  content.insert(content.end(), pdu.begin(), pdu.end());
  out.clear();
  ber::appendItem(out, 0x30, content);
  return true;
}

bool snmpDecodeV2cMessage(const uint8_t* datagram, size_t size, SnmpReplyPdu& out) {
  if (!datagram || size == 0) return false;
  ByteReader outer(datagram, size);
  ByteReader message;
  if (!ber::readItem(outer, 0x30, message) || outer.remaining() != 0) return false;
  int64_t version;
  ber::Bytes community;
  if (!ber::readInteger(message, version) || version != 1) return false;
  // The community is read only to move past it; it is not compared with the one sent.
  if (!ber::readOctets(message, community, 65535)) return false;
  return snmpDecodePdu(message, out);
}

}  // namespace topo
