#pragma once
#include <cstdint>
#include <vector>

#include "net/snmp_varbind.h"

// One sampled SNMP variable of live graphs, kept in the list of the poller of its agent. Graphs
// that sample the same OID with the same interval, points and value type through the same poller
// share one sampler and its id. The poller thread writes it under the poller's mutex; the
// user-interface thread reads it only while holding that mutex.
namespace topo {

constexpr int32_t kMetricMinIntervalMs = 5000;
constexpr int kMetricSnmpTimeoutMs = 2000;

struct MetricSampler {
  int32_t intervalMs = 10000;  // at least 5000
  int32_t points = 1;          // at least 1
  SnmpVarBind varBind;         // the sampled OID (its value is the last reply)
  uint8_t valueType = kSnmpInteger;  // INTEGER, Counter32, Gauge32, TimeTicks or Counter64
  // Oldest first, the newest at the end: 32-bit types in the low 32 bits (INTEGER as its bits),
  // Counter64 whole.
  std::vector<uint64_t> values;
  std::vector<uint8_t> valid;
  bool newData = false;
  uint64_t lastRunMs = 0;  // tick count of the last scheduled sample
  int32_t id = 0;
};

// Metric ids come from one process-wide counter used only on the user-interface thread.
int32_t nextMetricId();

// A new sampler: interval and points raised to their minimum, every point invalid and zero,
// lastRunMs the current tick count, the next metric id.
MetricSampler makeMetricSampler(const SnmpVarBind& oid, int32_t intervalMs, int32_t points,
                                uint8_t valueType);

// Whether two graphs' requests can share this sampler.
bool samplerMatches(const MetricSampler& sampler, const SnmpVarBind& oid, int32_t intervalMs,
                    int32_t points, uint8_t valueType);

// Shifts the arrays left by one and appends a point.
void pushSample(MetricSampler& sampler, uint64_t value, bool valid);

// The monitors' scheduling rule with intervalMs. When due: newData is set, one invalid zero point
// is appended for every whole extra interval that passed, then one snmpGet of the OID (time-out
// 2000 ms) appends its value when the reply has the sampler's type, an invalid zero point
// otherwise. True when it took a sample or recorded a missed one.
bool sampleMetricIfDue(MetricSampler& sampler, uint32_t address, uint16_t port,
                       const char* community, uint64_t nowMs);

// The value of a reply as the arrays keep it; false unless the reply has `valueType`.
bool sampleValue(const SnmpVarBind& reply, uint8_t valueType, uint64_t& value);

}  // namespace topo
