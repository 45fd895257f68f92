#pragma once
#include <cstdint>
#include <string>

// The definition of one periodic check of a layer-3 device. The device owns its monitors and
// stores them with itself in the diagram file; the monitoring code hands copies to its pollers.
namespace topo {

class ByteReader;
class ByteWriter;

enum MonitorKind : uint8_t {
  MonitorPing = 0,
  MonitorTcpService = 1,
  MonitorSnmpPing = 2,
  MonitorSnmpInt32 = 3,
  MonitorSnmpUInt32 = 4,
  MonitorSnmpUInt64 = 5,
  MonitorInterfaceStatus = 6,
};

constexpr uint64_t kMonitorMinFrequencyMs = 10000;
constexpr uint64_t kMonitorDefaultFrequencyMs = 30000;

// Labels of the "Monitor Type" list, in kind order.
extern const char* const kMonitorKindLabels[7];

struct Monitor {
  int32_t id = 0;
  std::string name = "PING MONITOR";  // at most 255 characters
  uint8_t kind = MonitorPing;
  uint64_t frequencyMs = kMonitorDefaultFrequencyMs;
  uint64_t lastRunMs = 0;
  bool changed = false;
  bool up = false;
  uint16_t port = 80;
  std::string text;  // OID (kinds 3 to 5, at most 511) or interface name (kind 6, at most 254)
  int32_t ifIndex = -1;
  int64_t low = 0;
  int64_t high = 0;
};

// Ids come from one process-wide counter that starts at 0; it is used only on the user-interface
// thread.
int32_t nextMonitorId();

// A new monitor: the next id, lastRunMs = the current tick count, the defaults above.
Monitor makeMonitor();
// A copy handed to a poller: a fresh id, lastRunMs = now, ifIndex -1, not changed, down.
Monitor copyMonitorForPoller(const Monitor& source);
// Every setter turns a period of 10000 ms or less into 10000.
void setMonitorFrequency(Monitor& monitor, uint64_t frequencyMs);

// The stored form: char[256] name, uint8 kind, uint64 frequencyMs, then by kind: 1 uint16 port;
// 3 and 4 char[512] OID, int32 low, int32 high; 5 char[512] OID, int64 low, int64 high;
// 6 char[256] interface name. A kind above 6 fails the read.
void writeMonitor(const Monitor& monitor, ByteWriter& out);
bool readMonitor(Monitor& monitor, ByteReader& in);

}  // namespace topo
