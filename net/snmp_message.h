#pragma once
#include <cstddef>
#include <cstdint>

#include "net/snmp_varbind.h"

namespace topo {

// The two requests the client sends; each carries exactly one variable.
enum class SnmpPdu : uint8_t { Get = 0xA0, GetNext = 0xA1 };

constexpr size_t kSnmpRequestLimit = 1500;   // a whole request must fit in this
constexpr int32_t kSnmpOidLimit = 1024;      // longest encoded identifier we send
constexpr size_t kSnmpReceiveBuffer = 2000;  // one reply datagram

// Length octets as our requests write them: below 128 one byte, 128..254 as 0x81 n, 255 and
// more as 0x82 hi lo. Returns the number of bytes written to out (at most 3); 0 when the length
// needs more than two bytes.
size_t snmpLengthOctets(size_t length, uint8_t out[3]);

// Encodes one SNMPv2c request for the var-bind's identifier with a NULL value into `out`
// (kSnmpRequestLimit bytes). Returns the message size, or 0 when it does not fit.
size_t snmpEncodeRequest(SnmpPdu pdu, const char* community, uint16_t requestId,
                         const SnmpVarBind& varBind, uint8_t* out);

// Decodes a reply datagram for a request of kind `pdu` with `requestId`. On success the var-bind
// holds the value (and, for GetNext, the returned identifier). On failure the var-bind stays
// usable: for GetNext its identifier may already be the returned one, its value is then NULL.
bool snmpDecodeReply(const uint8_t* datagram, size_t size, SnmpPdu pdu, uint16_t requestId,
                     SnmpVarBind& varBind);

// Stores one value of a reply in the var-bind: numbers in host order, strings with a NUL after
// their bytes; every tag the client does not keep becomes NULL. False when memory runs out.
bool snmpDecodeValue(uint8_t tag, const uint8_t* content, size_t length, SnmpVarBind& varBind);

}  // namespace topo
