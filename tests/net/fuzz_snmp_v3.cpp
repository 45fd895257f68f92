// Feeds arbitrary datagrams to the SNMPv3 message reader and what follows it: the security
// parameters, the ScopedPDU (plain, or decrypted with a fixed key) and the PDU with its
// variables. Whatever the bytes, every read stays inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/snmp_pdu.h"
#include "net/snmp_usm.h"
#include "net/snmp_v3_message.h"

using namespace topo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The datagram gets a buffer of exactly its size so that any read past it is caught.
  std::vector<uint8_t> datagram(data, data + size);
  V3Incoming m;
  if (!v3Decode(datagram.data(), datagram.size(), m)) return 0;
  if (m.authOffset + m.authLength > size) abort();
  ber::Bytes plain = m.data;
  if (m.encrypted) {
    const ber::Bytes key(16, 0x5A);
    uint8_t iv[16] = {};
    plain.resize(m.data.size());
    if (!usmAes128(false, key, iv, m.data.data(), m.data.size(), plain.data())) return 0;
  }
  ByteReader pdu;
  if (!v3ReadScopedPdu(plain, pdu)) return 0;
  SnmpReplyPdu reply;
  if (snmpDecodePdu(pdu, reply)) {
    for (const SnmpReplyBind& b : reply.binds) {
      if (b.varBind.oidLength <= 0 || b.varBind.oidLength > b.varBind.oidCapacity) abort();
      if (b.varBind.valueLength < 0) abort();
    }
  }
  return 0;
}
