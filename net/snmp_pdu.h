#pragma once
// Request and reply PDUs of any kind with their variable lists, for GETBULK walks and SNMPv3
// (the one-variable v2c Get and GetNext keep their own encoder in snmp_message.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/snmp_ber.h"
#include "net/snmp_varbind.h"

namespace topo {

enum SnmpPduTag : uint8_t {
  kSnmpPduGet = 0xA0,
  kSnmpPduGetNext = 0xA1,
  kSnmpPduResponse = 0xA2,
  kSnmpPduGetBulk = 0xA5,
  kSnmpPduReport = 0xA8,
};

// The exceptions a variable of a v2c or v3 reply may carry instead of a value.
enum SnmpException : uint8_t {
  kSnmpNoSuchObject = 0x80,
  kSnmpNoSuchInstance = 0x81,
  kSnmpEndOfMibView = 0x82,
};

constexpr int64_t kSnmpErrorTooBig = 1;

// Replies longer than this are not read (the largest UDP datagram).
constexpr size_t kSnmpLargestReply = 65535;
// No reply is read for more variables than this.
constexpr size_t kSnmpMostReplyVariables = 10000;

// A request PDU with one variable (NULL value). For GetBulk `first` and `second` are
// non-repeaters and max-repetitions; other requests send 0 and 0 there.
ber::Bytes snmpEncodePdu(uint8_t tag, int32_t requestId, int32_t first, int32_t second,
                         const SnmpVarBind& varBind);
// A request PDU with several variables (NULL values), in their order.
ber::Bytes snmpEncodePduList(uint8_t tag, int32_t requestId, const SnmpVarBind* varBinds,
                             size_t count);
// The same with no variable at all (the SNMPv3 engine-id discovery request).
ber::Bytes snmpEncodeEmptyPdu(uint8_t tag, int32_t requestId);

struct SnmpReplyBind {
  SnmpVarBind varBind;
  uint8_t tag = 0x05;  // the value's BER tag as received (exceptions included)
};

struct SnmpReplyPdu {
  uint8_t tag = 0;
  int64_t requestId = -1;
  int64_t errorStatus = 0;
  int64_t errorIndex = 0;
  std::vector<SnmpReplyBind> binds;
};

// Reads a Response or Report PDU that fills the reader exactly. Every variable must be a
// well-formed (identifier, value) pair; at most kSnmpMostReplyVariables are kept.
bool snmpDecodePdu(ByteReader& r, SnmpReplyPdu& out);

// An SNMPv2c message around an encoded PDU; false when the community is longer than 255.
bool snmpEncodeV2cMessage(const char* community, const ber::Bytes& pdu, ber::Bytes& out);
// A v2c message that fills the datagram exactly, with its PDU.
bool snmpDecodeV2cMessage(const uint8_t* datagram, size_t size, SnmpReplyPdu& out);

}  // namespace topo
