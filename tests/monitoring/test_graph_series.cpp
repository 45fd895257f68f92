// The numbers behind a chart: the plotted series of the three graph types over the value types
// an agent can send, the vertical scale that fits them, the grid labels and the vertical grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "monitoring/graph_series.h"
#include "net/snmp_varbind.h"

using namespace topo;

namespace {

// Owns the two arrays a series is made from, one entry for each sample in both. view() takes the
// count from values alone, so valid must be at least as long.
struct Samples {
  std::vector<uint64_t> values;
  std::vector<uint8_t> valid;
  // The view holds pointers into this object, which must therefore outlive it. A temporary is
  // enough inside one call, as in plotSeries(allValid(...).view(), ...), because it lives until
  // the full expression ends.
  MetricSamples view() const { return {values.data(), valid.data(), static_cast<int32_t>(values.size())}; }
};

Samples allValid(std::vector<uint64_t> v) { return {v, std::vector<uint8_t>(v.size(), 1)}; }

// Known points as signed numbers, unknown ones as "?".
std::string describe(const std::vector<PlotPoint>& s, bool isSigned) {
  std::string out;
  for (const PlotPoint& p : s) {
    if (!out.empty()) out += " ";
    // The same 64 bits read differently by sign: 0xFFFFFFFFFFFFFFFB prints as -5 when signed and
    // as 18446744073709551611 when not.
    out += !p.known ? "?" : isSigned ? std::to_string(static_cast<int64_t>(p.value)) : std::to_string(p.value);
  }
  return out;
}

// expected is the text describe() makes; max and min are signed so that one table can hold both -5
// and 4294967295.
struct SeriesCase {
  const char* what;
  uint8_t graphType;
  bool bytesToBits;
  int32_t intervalMs;
  uint8_t valueType;
  Samples samples;
  const char* expected;
  int64_t max;
  int64_t min;
};

TEST(GraphSeries, EachGraphTypePlotsWhatItsRuleSays) {
  // 16 below 2^32, so the step from here to 5 is a fall and gives 0 instead of 21.
  const uint64_t big = 0xFFFFFFF0u;
  // Samples are 32-bit patterns for all but Counter64, hence the casts of negative numbers.
  // Differences give one point fewer than there are samples. Traced: (2000 - 1000) * 8 / 10 s is
  // 800; 0x20000001 * 8 is 0x100000008, which keeps 8 in 32 bits; 5000000000 * 8 / 10 passes
  // through 40000000000, which needs the 64 bits of Counter64.
  const SeriesCase cases[] = {
      {"values as they are", GraphValues, false, 10000, kSnmpGauge32, allValid({3, 7, 5}), "3 7 5", 7, 0},
      {"values as bits", GraphValues, true, 10000, kSnmpGauge32, allValid({3, 7}), "24 56", 56, 0},
      {"INTEGER values are signed", GraphValues, false, 10000, kSnmpInteger,
       allValid({static_cast<uint32_t>(-5), 4}), "-5 4", 4, -5},
      {"unsigned 32-bit values do not go below zero", GraphValues, false, 10000, kSnmpCounter32,
       allValid({static_cast<uint32_t>(-1)}), "4294967295", 4294967295LL, 0},
      {"invalid samples are not plotted", GraphValues, false, 10000, kSnmpGauge32, {{9, 2, 4}, {1, 0, 1}}, "9 ? 4",
       9, 0},
      {"differences of neighbours", GraphDifference, false, 10000, kSnmpCounter32, allValid({10, 15, 30}), "5 15",
       15, 0},
      {"a pair with an invalid end is unknown", GraphDifference, false, 10000, kSnmpCounter32,
       {{10, 15, 30, 31}, {1, 0, 1, 1}}, "? ? 1", 1, 0},
      {"a counter that wraps gives 0", GraphDifference, false, 10000, kSnmpCounter32, allValid({big, 5, 6}), "0 1",
       1, 0},
      {"1000 to 2000 octets in 10 s as bits per second", GraphDifferencePerSecond, true, 10000, kSnmpCounter32,
       allValid({1000, 2000}), "800", 800, 0},
      {"per second with a short interval divides by 1", GraphDifferencePerSecond, false, 500, kSnmpCounter32,
       allValid({0, 70}), "70", 70, 0},
      {"per second is an integer division", GraphDifferencePerSecond, false, 15000, kSnmpCounter32,
       allValid({0, 29}), "1", 1, 0},
      {"32-bit bits wrap in 32 bits", GraphDifference, true, 10000, kSnmpCounter32, allValid({0, 0x20000001}), "8", 8,
       0},
      {"Counter64 keeps 64 bits", GraphDifferencePerSecond, true, 10000, kSnmpCounter64,
       allValid({0x100000000ULL, 0x100000000ULL + 5000000000ULL}), "4000000000", 4000000000LL, 0},
      {"Counter64 wraps give 0", GraphDifference, false, 10000, kSnmpCounter64, allValid({~0ULL, 3}), "0", 0, 0},
      {"INTEGER differences that fall give 0", GraphDifference, false, 10000, kSnmpInteger,
       allValid({5, static_cast<uint32_t>(-3), 2}), "0 5", 5, 0},
  };
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new range for each case, because plotSeries widens the range it is given and would carry
    // over the extremes of the case before.
    SeriesRange range;
    const auto s = plotSeries(c.samples.view(), c.graphType, c.bytesToBits, c.intervalMs, c.valueType, range);
    // range.isSigned is filled in by plotSeries, so the series can be described only after that
    // call.
    EXPECT_EQ(describe(s, range.isSigned), c.expected);
    EXPECT_EQ(static_cast<int64_t>(range.max), c.max);
    EXPECT_EQ(static_cast<int64_t>(range.min), c.min);
  }
}

// One range goes through both calls: 40 comes from the first metric and must survive the second,
// which brings the -9.
TEST(GraphSeries, TheRangeSpansEveryMetricOfAGraph) {
  SeriesRange range;
  plotSeries(allValid({1, 40}).view(), GraphValues, false, 10000, kSnmpInteger, range);
  plotSeries(allValid({static_cast<uint32_t>(-9), 2}).view(), GraphValues, false, 10000, kSnmpInteger, range);
  EXPECT_EQ(static_cast<int64_t>(range.max), 40);
  EXPECT_EQ(static_cast<int64_t>(range.min), -9);
}

// top, bottom and step count in units already shifted right by shift; max and min are the plain
// values.
struct ScaleCase {
  const char* what;
  bool isSigned;
  int64_t max, min;
  int shift;
  int64_t top, bottom, step;
};

TEST(GraphScale, TopBottomStepAndShiftFollowThePowersOfTwo) {
  // The top is the first power of two above the shifted maximum, and the step a quarter of the
  // larger side, at least 1. 800 >> 1 is 400, so the top is 512 and the step 128; 1000000 >> 11 is
  // 488, with the same result. Unsigned scales end at -1.
  const ScaleCase cases[] = {
      {"all zeros: max becomes 10", false, 0, 0, 0, 16, -1, 4},
      {"largest value 1", false, 1, 0, 0, 2, -1, 1},
      {"largest value 2 is not above 2", false, 2, 0, 0, 4, -1, 1},
      {"800 bits per second", false, 800, 0, 1, 512, -1, 128},
      {"512 needs no shift", false, 512, 0, 0, 1024, -1, 256},
      {"a million is shifted down", false, 1000000, 0, 11, 512, -1, 128},
      {"signed with a negative minimum", true, 100, -5, 0, 128, -8, 32},
      {"signed, the minimum decides the step", true, 3, -300, 0, 4, -512, 128},
      {"signed, equal extremes: max becomes min + 10", true, -4, -4, 0, 8, -8, 2},
      {"signed, both shifted", true, 2000, -2000, 2, 512, -512, 128},
      {"Counter64 above 2^32", false, int64_t{1} << 40, 0, 31, 1024, -1, 256},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    SeriesRange r{c.isSigned, static_cast<uint64_t>(c.max), static_cast<uint64_t>(c.min)};
    const VerticalScale s = verticalScale(r);
    EXPECT_EQ(s.shift, c.shift);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_EQ(s.step, c.step);
  }
}

// -1 to 16 is 17 units over 170 rows, 10 rows a unit, so 0 lies at row 160, one unit above the
// lower edge.
TEST(GraphScale, ValuesMapFromTheBottomOfThePlotAreaToItsTop) {
  SeriesRange r{false, 0, 0};
  const VerticalScale s = verticalScale(r);  // -1 .. 16
  EXPECT_FLOAT_EQ(valueRow(s, r, 16, 170), 0.0f);
  EXPECT_FLOAT_EQ(valueRow(s, r, 0, 170), 160.0f);
  SeriesRange big{false, 1000000, 0};
  const VerticalScale sb = verticalScale(big);
  EXPECT_FLOAT_EQ(valueRow(sb, big, 512u << sb.shift, 236), 0.0f);
  SeriesRange neg{true, 0, static_cast<uint64_t>(int64_t{-7})};
  const VerticalScale sn = verticalScale(neg);  // -8 .. 1
  EXPECT_FLOAT_EQ(valueRow(sn, neg, static_cast<uint64_t>(int64_t{-8}), 90), 90.0f);
}

TEST(GraphScale, LabelsUseUnitsCutToEighths) {
  struct {
    // value is the magnitude; negative adds the minus sign.
    uint64_t value;
    bool negative, counter64;
    const char* text;
  } cases[] = {
      {4, false, false, "4"},
      {1023, false, false, "1023"},
      {1024, false, false, "1K"},
      {1536, false, false, "1.5K"},
      {1100, false, false, "1K"},  // 1.07 cut to eighths is 1
      {1000 * 1024 + 1023, false, false, "1000.88K"},
      {3u << 20, false, false, "3M"},
      {(5u << 20) + (1u << 17), false, false, "5.125M"},
      {uint64_t{1} << 30, false, false, "1G"},
      {uint64_t{12} << 30, false, true, "12G"},
      {900, false, true, "900"},
      {128, true, false, "-128"},
      {2048, true, false, "-2K"},
  };
  for (const auto& c : cases) EXPECT_EQ(gridLabel(c.value, c.negative, c.counter64), c.text) << c.value;
}

// The steps are powers of two that leave at most ten whole steps: 11 points have 10 intervals and
// keep step 1, 12 have 11 and need 2, 45 have 44 and need 8 because 44 / 4 is 11.
TEST(GraphScale, VerticalGridEverySSamples) {
  struct {
    int32_t points;
    int step;
  } cases[] = {{2, 1}, {10, 1}, {11, 1}, {12, 2}, {22, 2}, {23, 4}, {24, 4}, {44, 4}, {45, 8}, {100, 16}};
  for (const auto& c : cases) EXPECT_EQ(verticalGridStep(c.points), c.step) << c.points << " points";
}

}  // namespace
