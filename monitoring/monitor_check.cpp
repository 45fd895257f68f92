#include "monitoring/monitor_check.h"

#include <cstring>

#include "monitoring/schedule.h"
#include "net/icmp_echo.h"
#include "net/snmp_client.h"
#include "net/snmp_walk.h"
#include "net/tcp_check.h"

namespace topo {

const char* const kSysNameOid = ".1.3.6.1.2.1.1.5.0";
const char* const kIfDescrColumn = ".1.3.6.1.2.1.2.2.1.2";
const char* const kIfOperStatusColumn = ".1.3.6.1.2.1.2.2.1.8";

namespace {

// ifDescr is arcs 0..9; the row index is the arc after it.
constexpr int kIfDescrRowArc = 10;
// An agent that never leaves the column (or answers the same row again and again) must not keep
// a poller walking for ever: no real interface table comes near this many rows.
constexpr int kMaxInterfaceRows = 65536;

bool numericValue(const SnmpVarBind& v, uint32_t& low32, uint64_t& wide) {
  int32_t i = 0;
  uint32_t u = 0;
  uint64_t c = 0;
  if (varBindInteger(v, i)) {
    low32 = static_cast<uint32_t>(i);
    wide = low32;  // widened without sign: INTEGER -1 reads as 4294967295
    return true;
  }
  if (varBindCounter32(v, u) || varBindGauge32(v, u) || varBindTimeTicks(v, u)) {
    low32 = u;
    wide = u;
    return true;
  }
  if (varBindCounter64(v, c)) {
    low32 = static_cast<uint32_t>(c);
    wide = c;
    return true;
  }
  return false;
}

bool snmpValueCheck(const Monitor& m, const char* community, uint32_t address, uint16_t port) {
  SnmpVarBind v;
  // Text that is not an OID sends nothing and reads as down.
  if (!oidFromText(v, m.text.c_str()) || v.oidLength == 0) return false;
  if (!snmpGet(community, address, port, v, kMonitorSnmpTimeoutMs)) return false;
  return snmpValueWithinLimits(m.kind, v, m.low, m.high);
}

bool interfaceStatusCheck(Monitor& m, const char* community, uint32_t address, uint16_t port) {
  if (m.ifIndex == -1) m.ifIndex = findInterfaceIndex(m.text.c_str(), community, address, port);
  if (m.ifIndex == -1) return false;
  SnmpVarBind v(kIfOperStatusColumn);
  if (!oidAppendArc(v, static_cast<uint32_t>(m.ifIndex))) return false;
  if (!snmpGet(community, address, port, v, kMonitorSnmpTimeoutMs)) return false;
  int32_t status = 0;
  return varBindInteger(v, status) && status == 1;
}

}  // namespace

bool snmpValueWithinLimits(uint8_t kind, const SnmpVarBind& value, int64_t low, int64_t high) {
  uint32_t low32 = 0;
  uint64_t wide = 0;
  if (!numericValue(value, low32, wide)) return false;
  switch (kind) {
    case MonitorSnmpInt32: {
      auto v = static_cast<int32_t>(low32);
      return static_cast<int32_t>(low) <= v && v <= static_cast<int32_t>(high);
    }
    case MonitorSnmpUInt32:
      return static_cast<uint32_t>(low) <= low32 && low32 <= static_cast<uint32_t>(high);
    case MonitorSnmpUInt64:
      return static_cast<uint64_t>(low) <= wide && wide <= static_cast<uint64_t>(high);
    default:
      return false;
  }
}

int32_t findInterfaceIndex(const char* name, const char* community, uint32_t address,
                           uint16_t port) {
  const SnmpVarBind column(kIfDescrColumn);
  const size_t nameLength = strlen(name);
  int32_t found = -1;
  // The table walk stops outside the column and where the agent does not move on; a row that
  // is not a string ends the search without a match.
  snmpWalk(community, address, port, column, kInterfaceWalkTimeoutMs, kMaxInterfaceRows,
           [&](const SnmpVarBind& row) {
             if (row.valueType != kSnmpOctetString) return false;
             if (static_cast<size_t>(row.valueLength) == nameLength &&
                 (nameLength == 0 || memcmp(row.valueBytes.get(), name, nameLength) == 0)) {
               found = oidArc(row, kIfDescrRowArc);
               return false;
             }
             return true;
           });
  return found;
}

bool runMonitorCheck(Monitor& m, const char* community, uint32_t address, uint16_t snmpPort) {
  bool up = false;
  switch (m.kind) {
    case MonitorPing:
      up = pingHost(address);
      break;
    case MonitorTcpService:
      up = tcpServiceCheck(address, m.port);
      break;
    case MonitorSnmpPing: {
      SnmpVarBind v(kSysNameOid);
      up = snmpGet(community, address, snmpPort, v, kMonitorSnmpTimeoutMs);
      break;
    }
    case MonitorSnmpInt32:
    case MonitorSnmpUInt32:
    case MonitorSnmpUInt64:
      up = snmpValueCheck(m, community, address, snmpPort);
      break;
    case MonitorInterfaceStatus:
      up = interfaceStatusCheck(m, community, address, snmpPort);
      break;
    default:
      up = false;
      break;
  }
  if (up != m.up) m.changed = true;
  m.up = up;
  return m.changed;
}

bool monitorDue(Monitor& m, uint64_t nowMs) { return periodDue(m.lastRunMs, m.frequencyMs, nowMs); }

bool runMonitorIfDue(Monitor& m, uint64_t nowMs, const char* community, uint32_t address,
                     uint16_t snmpPort) {
  if (!monitorDue(m, nowMs)) return m.changed;
  return runMonitorCheck(m, community, address, snmpPort);
}

}  // namespace topo
