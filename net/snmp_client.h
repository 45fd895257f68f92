#pragma once
#include <cstdint>

#include "net/snmp_varbind.h"

namespace topo {

// A community text "@name" sends the request through SNMPv3 with profile "name" instead
// (snmp_profiles.h); snmpLastProblem() of snmp_request.h then says why a request failed.
//
// One SNMPv2c GetRequest for the var-bind's identifier, one UDP socket, no retry. `address` is an
// IPv4 address in network byte order, `port` in host order, `timeoutMs` the receive time-out.
// On success the var-bind holds the value the agent returned for that identifier.
bool snmpGet(const char* community, uint32_t address, uint16_t port, SnmpVarBind& varBind,
             int timeoutMs);
// The same as a GetNextRequest: on success the var-bind's identifier is the one returned and the
// var-bind holds its value. Table columns are walked by calling it until oidCompare of the
// column's identifier with the cursor is no longer kOidOtherInSubtree.
bool snmpGetNext(const char* community, uint32_t address, uint16_t port, SnmpVarBind& varBind,
                 int timeoutMs);

}  // namespace topo
