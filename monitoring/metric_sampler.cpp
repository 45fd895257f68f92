/*
 * Keeps a fixed-length history of one SNMP variable, sampled at an interval. makeMetricSampler
 * sets up the history, and sampleMetricIfDue, called repeatedly with the current tick, reads the
 * agent and appends the result. Values and validity flags are two parallel arrays, oldest first,
 * that pushSample shifts together.
 */
#include "monitoring/metric_sampler.h"

#include <algorithm>

#include "monitoring/schedule.h"
#include "net/snmp_client.h"
#include "platform/ticks.h"

namespace topo {

namespace {
int32_t metricCounter = 0;
}  // namespace

int32_t nextMetricId() { return metricCounter++; }

MetricSampler makeMetricSampler(const SnmpVarBind& oid, int32_t intervalMs, int32_t points,
                                uint8_t valueType) {
  MetricSampler s;
  s.intervalMs = std::max(intervalMs, kMetricMinIntervalMs);
  s.points = std::max(points, 1);
  s.varBind = oid;
  s.varBind.clearValue();
  s.valueType = valueType;
  s.values.assign(static_cast<size_t>(s.points), 0);
  s.valid.assign(static_cast<size_t>(s.points), 0);
  // Counts the first interval from now, so the history does not start with a sample at once.
  s.lastRunMs = platform::tickCount();
  s.id = nextMetricId();
  return s;
}

// Applies the same minimums as makeMetricSampler; otherwise a request below them would never match
// the sampler it had created.
bool samplerMatches(const MetricSampler& s, const SnmpVarBind& oid, int32_t intervalMs,
                    int32_t points, uint8_t valueType) {
  return oidCompare(s.varBind, oid) == kOidEqual &&
         s.intervalMs == std::max(intervalMs, kMetricMinIntervalMs) &&
         s.points == std::max(points, 1) && s.valueType == valueType;
}

void pushSample(MetricSampler& s, uint64_t value, bool valid) {
  // Without this, begin() + 1 would step past the end. With three points, a b c becomes b c v.
  if (s.values.empty()) return;
  std::rotate(s.values.begin(), s.values.begin() + 1, s.values.end());
  std::rotate(s.valid.begin(), s.valid.begin() + 1, s.valid.end());
  s.values.back() = value;
  s.valid.back() = valid ? 1 : 0;
}

bool sampleValue(const SnmpVarBind& reply, uint8_t valueType, uint64_t& value) {
  if (reply.valueType != valueType) return false;
  int32_t i = 0;
  uint32_t u = 0;
  uint64_t c = 0;
  switch (valueType) {
    case kSnmpInteger:
      if (!varBindInteger(reply, i)) return false;
      // A negative integer keeps its 32 bits: -1 is stored as 4294967295, and valueType tells a
      // reader to turn it back.
      value = static_cast<uint32_t>(i);
      return true;
    case kSnmpCounter32:
      if (!varBindCounter32(reply, u)) return false;
      value = u;
      return true;
    case kSnmpGauge32:
      if (!varBindGauge32(reply, u)) return false;
      value = u;
      return true;
    case kSnmpTimeTicks:
      if (!varBindTimeTicks(reply, u)) return false;
      value = u;
      return true;
    case kSnmpCounter64:
      if (!varBindCounter64(reply, c)) return false;
      value = c;
      return true;
    default:
      return false;
  }
}

// The result says whether a sample was due, not whether the agent answered.
bool sampleMetricIfDue(MetricSampler& s, uint32_t address, uint16_t port, const char* community,
                       uint64_t nowMs) {
  uint64_t missed = 0;
  if (!periodDue(s.lastRunMs, static_cast<uint64_t>(std::max(s.intervalMs, 1)), nowMs, &missed))
    return false;
  s.newData = true;
  // More missed samples than points (a long stall, a wrapped tick count) leave only gaps.
  missed = std::min<uint64_t>(missed, static_cast<uint64_t>(s.points));
  for (uint64_t i = 0; i < missed; ++i) pushSample(s, 0, false);
  uint64_t value = 0;
  bool ok = snmpGet(community, address, port, s.varBind, kMetricSnmpTimeoutMs) &&
            sampleValue(s.varBind, s.valueType, value);
  // A failed read still takes its place in the history; the flag tells it from a real 0.
  pushSample(s, ok ? value : 0, ok);
  return true;
}

}  // namespace topo
