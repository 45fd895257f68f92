// Feeds arbitrary datagrams to the SNMP reply decoder. Input layout (as written by
// net_capture_corpus): flags (bit 0 = GetNext), request-id high and low byte, identifier length,
// identifier bytes, then the datagram. Whatever the bytes, the decoder must stay inside them and
// leave a var-bind whose lengths agree with its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/snmp_message.h"

using namespace topo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  SnmpPdu pdu = (data[0] & 1) ? SnmpPdu::GetNext : SnmpPdu::Get;
  uint16_t id = static_cast<uint16_t>((data[1] << 8) | data[2]);
  size_t oidLength = data[3];
  if (size < 4 + oidLength) return 0;
  SnmpVarBind v;
  v.setOid(data + 4, static_cast<int32_t>(oidLength));
  if (data[0] & 2) v.setValue(kSnmpOctetString, reinterpret_cast<const uint8_t*>("old"), 3);

  // The datagram gets a buffer of exactly its size so that any read past it is caught.
  size_t datagramSize = size - 4 - oidLength;
  std::vector<uint8_t> datagram(data + 4 + oidLength, data + size);
  bool ok = snmpDecodeReply(datagram.data(), datagramSize, pdu, id, v);

  if (v.oidLength < 0 || v.oidLength > v.oidCapacity) abort();
  if (v.valueLength < 0 || v.valueLength > v.valueCapacity) abort();
  if (ok) {
    switch (v.valueType) {
      case kSnmpInteger: case kSnmpIpAddress: case kSnmpCounter32: case kSnmpGauge32:
      case kSnmpTimeTicks:
        if (v.valueLength != 4) abort();
        break;
      case kSnmpCounter64:
        if (v.valueLength != 8) abort();
        break;
      case kSnmpOctetString:
        if (v.valueCapacity != v.valueLength + 1 || v.valueBytes[v.valueLength] != 0) abort();
        break;
      case kSnmpNull:
        if (v.valueLength != 0) abort();
        break;
      default:
        abort();
    }
  }
  return 0;
}
