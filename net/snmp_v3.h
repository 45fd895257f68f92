#pragma once
// SNMPv3 with the user-based security model: the agent's engine id is discovered on first
// contact and its boots and time are kept per agent (and synchronised again when the agent
// reports a request outside its time window or a new engine id, as after a restart). Reports
// end a request with a clear message.
#include <cstdint>
#include <string>

#include "net/snmp_pdu.h"
#include "net/snmp_profiles.h"

namespace topo {

// Sends the encoded request PDU (with request-id `requestId`) to the agent as `profile` and
// fills `reply` with the Response. False when no usable Response came; `problem` then says why
// ("SNMPv3: unknown user name.", ...). Passphrases never appear in a problem text.
bool snmpV3Exchange(const SnmpProfile& profile, uint32_t address, uint16_t port,
                    const ber::Bytes& pdu, int64_t requestId, int timeoutMs, SnmpReplyPdu& reply,
                    std::string& problem);

// Forgets every agent's engine id, boots and time and the localised keys.
void snmpV3ForgetAgents();

// Requests sent through SNMPv3 since the start (engine-id discovery and repeats included).
uint64_t snmpV3Datagrams();

}  // namespace topo
