/*
 * Creates monitors, limits their frequency, and writes and reads their stored records. A record is
 * a fixed-width name, the kind and the frequency, followed by fields that depend on the kind, so
 * writeMonitor and readMonitor must agree on every width and case. Ids and last-run ticks are not
 * stored: each monitor made, copied or read here takes a new id from one shared counter and the
 * current tick.
 */
#include "model/l3_monitor.h"

#include "platform/bytes.h"
#include "platform/ticks.h"

namespace topo {

const char* const kMonitorKindLabels[7] = {
    "Ping", "TCP Service", "SNMP Ping", "SNMP Value (INT32)", "SNMP Value (UINT32)",
    "SNMP Value (UINT64)", "Interface Status"};

namespace {

int32_t monitorCounter = 0;

// These widths are part of the stored record, so changing one makes existing records unreadable.
// The texts are cut shorter than their field, which leaves room for a closing NUL.
constexpr size_t kNameBytes = 256;
constexpr size_t kOidBytes = 512;
constexpr size_t kInterfaceBytes = 256;

std::string cut(const std::string& text, size_t maxChars) {
  // Drops whatever follows the first NUL, such as padding from a fixed-width field; without a NUL,
  // find gives npos and the whole text is kept.
  std::string s = text.substr(0, text.find('\0'));
  if (s.size() > maxChars) s.resize(maxChars);
  return s;
}

}  // namespace

int32_t nextMonitorId() { return monitorCounter++; }

Monitor makeMonitor() {
  Monitor m;
  m.id = nextMonitorId();
  m.lastRunMs = platform::tickCount();
  return m;
}

Monitor copyMonitorForPoller(const Monitor& source) {
  Monitor m = source;
  // The copy keeps the settings but gets its own id and a cleared result state, so nothing carries
  // over from the source's earlier runs.
  m.id = nextMonitorId();
  m.lastRunMs = platform::tickCount();
  m.ifIndex = -1;
  m.changed = false;
  m.up = false;
  return m;
}

void setMonitorFrequency(Monitor& monitor, uint64_t frequencyMs) {
  monitor.frequencyMs = frequencyMs <= kMonitorMinFrequencyMs ? kMonitorMinFrequencyMs : frequencyMs;
}

void writeMonitor(const Monitor& m, ByteWriter& out) {
  out.fixedText(cut(m.name, 255), kNameBytes);
  out.u8(m.kind);
  out.u64(m.frequencyMs);
  switch (m.kind) {
    case MonitorTcpService:
      out.u16(m.port);
      break;
    case MonitorSnmpInt32:
    case MonitorSnmpUInt32:
      out.fixedText(cut(m.text, 511), kOidBytes);
      // Only the low 32 bits are stored. An unsigned limit of 4000000000 goes out as -294967296,
      // and readMonitor turns it back into 4000000000.
      out.i32(static_cast<int32_t>(m.low));
      out.i32(static_cast<int32_t>(m.high));
      break;
    case MonitorSnmpUInt64:
      out.fixedText(cut(m.text, 511), kOidBytes);
      out.u64(static_cast<uint64_t>(m.low));
      out.u64(static_cast<uint64_t>(m.high));
      break;
    case MonitorInterfaceStatus:
      out.fixedText(cut(m.text, 254), kInterfaceBytes);
      break;
    default:
      break;
  }
}

bool readMonitor(Monitor& monitor, ByteReader& in) {
  // Everything is read into a local, so a failed read leaves the caller's monitor untouched and
  // uses up no id.
  Monitor m;
  m.name.clear();
  if (!in.fixedText(m.name, kNameBytes) || !in.u8(m.kind) || !in.u64(m.frequencyMs)) return false;
  m.name = cut(m.name, 255);
  switch (m.kind) {
    case MonitorPing:
    case MonitorSnmpPing:
      break;
    case MonitorTcpService:
      if (!in.u16(m.port)) return false;
      break;
    case MonitorSnmpInt32:
    case MonitorSnmpUInt32: {
      int32_t low = 0, high = 0;
      if (!in.fixedText(m.text, kOidBytes) || !in.i32(low) || !in.i32(high)) return false;
      m.text = cut(m.text, 511);
      // The checks compare only the low 32 bits; keep the value as the kind reads it.
      if (m.kind == MonitorSnmpInt32) {
        m.low = low;
        m.high = high;
      } else {
        // Going through uint32_t prevents sign extension: stored bits 0xFFFFFFFF become 4294967295
        // here but -1 for the signed kind.
        m.low = static_cast<uint32_t>(low);
        m.high = static_cast<uint32_t>(high);
      }
      break;
    }
    case MonitorSnmpUInt64: {
      uint64_t low = 0, high = 0;
      if (!in.fixedText(m.text, kOidBytes) || !in.u64(low) || !in.u64(high)) return false;
      m.text = cut(m.text, 511);
      m.low = static_cast<int64_t>(low);
      m.high = static_cast<int64_t>(high);
      break;
    }
    case MonitorInterfaceStatus:
      if (!in.fixedText(m.text, kInterfaceBytes)) return false;
      m.text = cut(m.text, 254);
      break;
    default:
      // The length of the record depends on its kind, so an unknown kind can't be skipped, and the
      // reader is marked failed as well.
      in.fail();
      return false;
  }
  // A stored frequency below the minimum is raised to it, just as for one set by hand.
  setMonitorFrequency(m, m.frequencyMs);
  m.id = nextMonitorId();
  m.lastRunMs = platform::tickCount();
  monitor = std::move(m);
  return true;
}

}  // namespace topo
