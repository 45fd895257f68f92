#pragma once
// One request of one variable, whatever the protocol: SNMPv2c with the community, or SNMPv3
// when the community text is "@name" (profile "name", see snmp_profiles.h).
#include <cstdint>

#include "net/snmp_pdu.h"

namespace topo {

// `pduTag` is kSnmpPduGet, kSnmpPduGetNext or kSnmpPduGetBulk (max-repetitions `repetitions`,
// no non-repeaters). True when a Response came; its error-status is the caller's to judge.
bool snmpRequest(const char* community, uint32_t address, uint16_t port, uint8_t pduTag,
                 int32_t repetitions, const SnmpVarBind& varBind, int timeoutMs,
                 SnmpReplyPdu& reply);

// One GetRequest for several variables at once (at most kSnmpMostRequestVariables). True when a
// Response without error came whose variables are the ones asked for, in their order; each
// var-bind then holds its value, and `tags` (when given) the tag as received, so that an agent's
// noSuchObject or noSuchInstance for one variable (kept as NULL) can be told from a value.
// `answered` (when given) says whether the agent answered at all, with an error status or not.
constexpr size_t kSnmpMostRequestVariables = 48;
bool snmpGetVariables(const char* community, uint32_t address, uint16_t port,
                      SnmpVarBind* varBinds, size_t count, int timeoutMs,
                      uint8_t* tags = nullptr, bool* answered = nullptr);

// Why the calling thread's last SNMPv3 request failed ("" after a success or a v2c request).
const char* snmpLastProblem();

}  // namespace topo
