#include "net/snmp_request_id.h"

#include <atomic>

namespace topo {

namespace {
std::atomic<uint16_t> nextRequestId{0};
}

uint16_t snmpTakeRequestId() {
  // Unsigned 16-bit arithmetic wraps 65535 + 1 to 0 by itself.
  return nextRequestId.fetch_add(1, std::memory_order_relaxed);
}

void snmpResetRequestId(uint16_t next) { nextRequestId.store(next, std::memory_order_relaxed); }

}  // namespace topo
