#pragma once
#include <cstdint>

namespace topo {

// The process-wide SNMP request-id counter: 16 bits, wrapping from 65535 to 0. Monitors, graph
// samplers and discovery threads send at the same time, so taking the current value and advancing
// it is one atomic step. It is 0 when the process starts.
uint16_t snmpTakeRequestId();
// Sets the value the next request takes; the socket layer's start-up sets it to 0.
void snmpResetRequestId(uint16_t next = 0);

}  // namespace topo
