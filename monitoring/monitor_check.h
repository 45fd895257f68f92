#pragma once
#include <cstdint>

#include "model/l3_monitor.h"
#include "net/snmp_varbind.h"

// One check of a monitor against its device, and the poller's scheduling step around it. Both
// run on a poller's worker thread (and "Test Now" on the user-interface thread), so they touch
// nothing but the monitor given.
namespace topo {

// OIDs the checks read.
extern const char* const kSysNameOid;      // SNMP Ping
extern const char* const kIfDescrColumn;   // Interface Status: the name walk
extern const char* const kIfOperStatusColumn;

// Time-outs of the checks' SNMP requests.
constexpr int kMonitorSnmpTimeoutMs = 1000;
constexpr int kInterfaceWalkTimeoutMs = 2000;

// Runs the check of the monitor's kind once against `address` (IPv4, network order) and stores
// the result in `up`. When up differs from its previous value the changed flag is set. Returns the
// changed flag. SNMP checks go to `snmpPort` with `community`; TCP Service uses the monitor's
// own port.
bool runMonitorCheck(Monitor& monitor, const char* community, uint32_t address, uint16_t snmpPort);

// The scheduling step alone: true when the monitor is due at `nowMs`, with lastRunMs moved on
// (a wrapped tick count restarts from 0; missed periods are skipped, not caught up).
bool monitorDue(Monitor& monitor, uint64_t nowMs);

// What the poller does for each of its monitors in a pass: the check when it is due. Returns the
// changed flag, whether or not the check ran.
bool runMonitorIfDue(Monitor& monitor, uint64_t nowMs, const char* community, uint32_t address,
                     uint16_t snmpPort);

// The limit tests of the SNMP Value kinds, apart from the network: `value` as received.
bool snmpValueWithinLimits(uint8_t kind, const SnmpVarBind& value, int64_t low, int64_t high);

// Interface Status step 1: the ifDescr row whose OCTET STRING equals `name` exactly, or -1 when
// a request fails, a value is not a string, or the column ends without a match.
int32_t findInterfaceIndex(const char* name, const char* community, uint32_t address,
                           uint16_t snmpPort);

}  // namespace topo
