#pragma once
#include <cstdint>

namespace topo {

// One TCP connection attempt to an IPv4 address (network order) and port (host order): true when
// the connection was established within one second. A refused or failed connection, or a second
// without an answer, gives false. The connection is closed again at once.
bool tcpServiceCheck(uint32_t address, uint16_t port);

}  // namespace topo
