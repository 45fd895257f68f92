#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a chart plots, apart from drawing: the series derived from a metric's samples (values,
// differences, differences per second), and the vertical scale that fits them into the plot area.
// Everything here is plain arithmetic so that the rules can be checked one number at a time.
namespace topo {

enum GraphType : uint8_t { GraphValues = 0, GraphDifference = 1, GraphDifferencePerSecond = 2 };

// One plotted point. For INTEGER graphs `value` holds a signed 64-bit number (int64 bits); for
// every other type it is unsigned.
struct PlotPoint {
  uint64_t value = 0;
  bool known = false;
};

// The samples of one metric, oldest first, as its sampler keeps them: 32-bit types in the low
// 32 bits, Counter64 whole.
struct MetricSamples {
  const uint64_t* values = nullptr;
  const uint8_t* valid = nullptr;
  int32_t points = 0;
};

// The extremes of everything plotted: both start at 0; min moves only for INTEGER graphs.
struct SeriesRange {
  bool isSigned = false;  // INTEGER graph: read max and min as int64
  uint64_t max = 0;
  uint64_t min = 0;
};

// The plotted series of one metric: `points` values for "Values", points - 1 for the two
// difference types (a pair whose newer value is smaller gives 0: a counter wrap or reset).
// "Difference/seconds" divides by pollIntervalMs / 1000, an integer division with the interval
// taken as at least 1000 ms. 32-bit types are computed in 32-bit arithmetic (INTEGER signed,
// the others unsigned), Counter64 in 64-bit. `range` is widened by the known points.
std::vector<PlotPoint> plotSeries(const MetricSamples& samples, uint8_t graphType, bool bytesToBits,
                                  int32_t pollIntervalMs, uint8_t valueType, SeriesRange& range);

// The vertical scale of a chart. All values are in shifted units: a plotted value v sits at
// (v >> shift); a grid line k * step stands for k * step * 2^shift.
struct VerticalScale {
  int shift = 0;
  int64_t top = 1;      // 2^E, the smallest power of two above max
  int64_t bottom = -1;  // -(2^F)
  int64_t step = 1;     // 2^(max(E, F) - 2), at least 1
};
VerticalScale verticalScale(const SeriesRange& range);

// The pixel row of a value (unshifted, in the range's signedness) in a plot area `plotHeight`
// rows high: P - P * (v - bottom) / (top - bottom).
float valueRow(const VerticalScale& scale, const SeriesRange& range, uint64_t value, int plotHeight);

// The label of a grid line: `magnitude` (already multiplied back by 2^shift) as "%u" (or "%llu"
// for Counter64 graphs) below 1024, then "%gK", "%gM", "%gG" of the value divided by 2^10, 2^20
// or 2^30 and cut to eighths; `negative` puts a "-" before it.
std::string gridLabel(uint64_t magnitude, bool negative, bool counter64);

// The columns of the vertical grid lines: every S samples at x = i * 256 / (points - 1).
// S = 1 up to 11 points; otherwise S starts at 2 and doubles while n = points - 1, halved each
// time, stays above 21.
int verticalGridStep(int32_t points);

}  // namespace topo
