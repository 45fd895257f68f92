#pragma once
#include <cstdint>
#include <functional>

#include "net/snmp_ber.h"

namespace topo {

// One request datagram to address:port (IPv4, network order; port in host order) from a fresh
// UDP socket, then datagrams from that agent only until `accept` takes one or `timeoutMs` has
// passed. Datagrams `accept` refuses (a late reply to an earlier request, a stranger's bytes) do
// not end the wait. Returns whether a datagram was accepted.
bool snmpRoundTrip(const ber::Bytes& request, uint32_t address, uint16_t port, int timeoutMs,
                   const std::function<bool(const uint8_t*, size_t)>& accept);

}  // namespace topo
