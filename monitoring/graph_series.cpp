#include "monitoring/graph_series.h"

#include <cmath>
#include <cstdio>

#include "net/snmp_varbind.h"

namespace topo {

namespace {

// A 32-bit sample read as the graph's type: INTEGER sign-extended, the others as they are.
int64_t asSigned32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// One plotted value in the graph's own arithmetic width. Multiplying by 8 and dividing happen in
// that width, so a 32-bit counter's step wraps as the 32-bit value would.
struct Arithmetic {
  uint8_t valueType;
  bool bytesToBits;
  uint32_t divisor;  // 1 for "Values" and "Difference"

  bool isSigned() const { return valueType == kSnmpInteger; }
  bool is64() const { return valueType == kSnmpCounter64; }

  uint64_t value(uint64_t v) const {
    if (is64()) return (bytesToBits ? v * 8 : v) / divisor;
    if (isSigned()) {
      int32_t s = static_cast<int32_t>(static_cast<uint32_t>(v) * (bytesToBits ? 8u : 1u));
      return static_cast<uint64_t>(static_cast<int64_t>(s / static_cast<int32_t>(divisor)));
    }
    const uint32_t u = static_cast<uint32_t>(v) * (bytesToBits ? 8u : 1u);
    return u / divisor;
  }

  // newer - older, or 0 when the newer is smaller (a wrap or a reset of the counter).
  uint64_t difference(uint64_t older, uint64_t newer) const {
    if (is64()) return newer < older ? 0 : newer - older;
    if (isSigned()) {
      const int64_t a = asSigned32(older), b = asSigned32(newer);
      return b < a ? 0 : static_cast<uint32_t>(b - a);
    }
    const uint32_t a = static_cast<uint32_t>(older), b = static_cast<uint32_t>(newer);
    return b < a ? 0 : b - a;
  }
};

void widen(SeriesRange& range, uint64_t v) {
  if (range.isSigned) {
    const int64_t s = static_cast<int64_t>(v);
    if (s > static_cast<int64_t>(range.max)) range.max = v;
    if (s < static_cast<int64_t>(range.min)) range.min = v;
  } else if (v > range.max) {
    range.max = v;
  }
}

// The exponent of the smallest power of two strictly above `v` (0 for 0), as an unsigned 64-bit
// number; the shifted values never pass 512, but a huge unshifted value would still be answered.
int powerAbove(uint64_t v) {
  int e = 0;
  while (e < 63 && (uint64_t{1} << e) <= v) ++e;
  return e;
}

}  // namespace

std::vector<PlotPoint> plotSeries(const MetricSamples& samples, uint8_t graphType, bool bytesToBits,
                                  int32_t pollIntervalMs, uint8_t valueType, SeriesRange& range) {
  range.isSigned = valueType == kSnmpInteger;
  std::vector<PlotPoint> out;
  const int32_t n = samples.points;
  if (n <= 0 || !samples.values || !samples.valid) return out;
  uint32_t divisor = 1;
  if (graphType == GraphDifferencePerSecond) divisor = static_cast<uint32_t>((pollIntervalMs < 1000 ? 1000 : pollIntervalMs) / 1000);
  const Arithmetic a{valueType, bytesToBits, divisor};

  if (graphType != GraphDifference && graphType != GraphDifferencePerSecond) {
    out.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      if (!samples.valid[i]) continue;
      out[i] = {a.value(samples.values[i]), true};
      widen(range, out[i].value);
    }
    return out;
  }
  if (n < 2) return out;
  out.resize(static_cast<size_t>(n - 1));
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (!samples.valid[i] || !samples.valid[i + 1]) continue;
    out[i] = {a.value(a.difference(samples.values[i], samples.values[i + 1])), true};
    widen(range, out[i].value);
  }
  return out;
}

VerticalScale verticalScale(const SeriesRange& range) {
  VerticalScale s;
  if (range.isSigned) {
    int64_t max = static_cast<int64_t>(range.max), min = static_cast<int64_t>(range.min);
    if (max == min) max = min + 10;
    while (max > 512 || max < -512 || min > 512 || min < -512) {
      max >>= 1;
      min >>= 1;
      ++s.shift;
    }
    const int e = max > 0 ? powerAbove(static_cast<uint64_t>(max)) : 0;
    const int f = min < 0 ? powerAbove(static_cast<uint64_t>(-min)) : 0;
    s.top = int64_t{1} << e;
    s.bottom = -(int64_t{1} << f);
    const int k = e > f ? e : f;
    s.step = k >= 2 ? int64_t{1} << (k - 2) : 1;
    return s;
  }
  uint64_t max = range.max;
  if (max == 0) max = 10;  // max equals min (0): min + 10
  while (max > 512) {
    max >>= 1;
    ++s.shift;
  }
  const int e = powerAbove(max);
  s.top = int64_t{1} << e;
  s.bottom = -1;
  s.step = e >= 2 ? int64_t{1} << (e - 2) : 1;
  return s;
}

float valueRow(const VerticalScale& scale, const SeriesRange& range, uint64_t value, int plotHeight) {
  const double v = range.isSigned ? static_cast<double>(static_cast<int64_t>(value) >> scale.shift)
                                  : static_cast<double>(value >> scale.shift);
  const double p = plotHeight;
  return static_cast<float>(p - p * (v - static_cast<double>(scale.bottom)) /
                                    static_cast<double>(scale.top - scale.bottom));
}

std::string gridLabel(uint64_t magnitude, bool negative, bool counter64) {
  char text[64];
  const char* sign = negative ? "-" : "";
  // The divided value is cut to eighths, so "%g" never prints a long fraction.
  auto eighths = [](uint64_t v, int bits) {
    const uint64_t whole = v >> bits;
    const uint64_t part = ((v & ((uint64_t{1} << bits) - 1)) << 3) >> bits;
    return static_cast<double>(whole) + static_cast<double>(part) / 8.0;
  };
  if (magnitude < 1024) {
    if (counter64)
      std::snprintf(text, sizeof text, "%s%llu", sign, static_cast<unsigned long long>(magnitude));
    else
      std::snprintf(text, sizeof text, "%s%u", sign, static_cast<unsigned>(magnitude));
  } else if (magnitude < (uint64_t{1} << 20)) {
    std::snprintf(text, sizeof text, "%s%gK", sign, eighths(magnitude, 10));
  } else if (magnitude < (uint64_t{1} << 30)) {
    std::snprintf(text, sizeof text, "%s%gM", sign, eighths(magnitude, 20));
  } else {
    std::snprintf(text, sizeof text, "%s%gG", sign, eighths(magnitude, 30));
  }
  return text;
}

int verticalGridStep(int32_t points) {
  int n = points - 1;
  if (n <= 10) return 1;
  int s = 2;
  while (n > 21) {
    n /= 2;
    s *= 2;
  }
  return s;
}

}  // namespace topo
