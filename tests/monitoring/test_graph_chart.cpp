// The chart picture of a live graph, drawn in software with the shipped graph font: the layout
// rules checked on the pixels, and the pictures written next to the build for a person to look
// at (build/tests/monitoring/chart_*.png).
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <string>

#include "monitoring/graph_chart.h"
#include "monitoring/graph_series.h"
#include "net/snmp_varbind.h"

using namespace topo;

namespace {

class Chart : public ::testing::Test {
 protected:
  void SetUp() override {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(loadGraphFont(device->getVideoDriver(), TOPO_DATA_DIR, font));
  }
  void TearDown() override {
    if (device) device->drop();
  }

  void save(const Picture32& picture, const char* name) {
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8,
                                                    irr::core::dimension2d<irr::u32>(picture.width, picture.height));
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) image->setPixel(x, y, irr::video::SColor(picture.at(x, y)));
    const std::string path = std::string(TOPO_BINARY_DIR) + "/tests/monitoring/" + name;
    EXPECT_TRUE(driver->writeImageToFile(image, path.c_str())) << path;
    image->drop();
  }

  irr::IrrlichtDevice* device = nullptr;
  GraphFont font;
};

LiveGraph graphOf(const char* name, int32_t points, uint8_t type, uint8_t valueType) {
  LiveGraph g;
  g.name = name;
  g.points = points;
  g.graphType = type;
  g.valueType = valueType;
  return g;
}

void setSamples(LiveGraph& g, int metric, const std::vector<uint64_t>& values, const std::vector<uint8_t>& valid) {
  for (size_t i = 0; i < values.size(); ++i) {
    g.values[metric * g.points + i] = values[i];
    g.valid[metric * g.points + i] = valid[i];
  }
}

int countColour(const Picture32& p, uint32_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += p.at(x, y) == colour;
  return n;
}

// Pixels near `colour` (text is smoothed, so few of its pixels have the colour exactly).
int countNear(const Picture32& p, uint32_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = p.at(x, y);
      int d = 0;
      for (int shift = 0; shift <= 16; shift += 8) d += std::abs(int((c >> shift) & 0xFF) - int((colour >> shift) & 0xFF));
      n += d < 120;
    }
  return n;
}

// Pixels that are neither the background nor a line colour: ink of some text.
int countInk(const Picture32& p, uint32_t background, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = p.at(x, y);
      n += c != background && c != kChartGridColour;
    }
  return n;
}

TEST(GraphFontTable, ReadsBoxesAndRefusesOtherText) {
  std::vector<GlyphRect> boxes;
  ASSERT_TRUE(parseGlyphTable("[[0,0,6,24], [8,0,16,24]]\n", boxes));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].x0, 8);
  EXPECT_EQ(boxes[1].y1, 24);
  for (const char* bad : {"", "[]", "[[0,0,6]]", "[[0,0,6,24]", "[[6,0,0,24]]", "[[0,0,6,24]] x", "{\"a\":1}"})
    EXPECT_FALSE(parseGlyphTable(bad, boxes)) << bad;
}

TEST_F(Chart, AnEmptyGraphShowsTheScaleOfAllZeros) {
  LiveGraph g = graphOf("Idle", 10, GraphValues, kSnmpGauge32);
  g.addMetric({"Metric", 1, {0, 0, 128}});
  Picture32 p;
  drawGraphChart(g, font, p);
  save(p, "chart_empty.png");
  ASSERT_EQ(p.width, 256);
  ASSERT_EQ(p.height, 256);
  const int P = chartPlotHeight(1);  // 236
  EXPECT_EQ(P, 236);
  // -1 .. 16 in steps of 4: lines at 4, 8, 12 and 16; 16 is the top row.
  auto row = [&](double v) { return static_cast<int>(std::lround(P - P * (v + 1) / 17.0)); };
  for (int v : {4, 8, 12}) EXPECT_EQ(p.at(200, row(v)), kChartGridColour) << v;
  EXPECT_EQ(p.at(200, 0), kChartGridColour);
  EXPECT_EQ(p.at(200, row(2)), 0xFFFFFFFFu);  // no line between the steps
  // The base line is green and 3 rows thick, the zero line black and 2 rows thick.
  for (int r = P - 1; r <= P + 1; ++r) EXPECT_EQ(countColour(p, kChartBaseColour, 0, r, 256, r + 1), 256) << r;
  EXPECT_EQ(p.at(200, P - 2), 0xFFFFFFFFu);
  // No sample is known: the whole series runs red along the zero line, over the black one.
  const int zero = row(0);
  EXPECT_GT(countColour(p, kChartGapColour, 0, zero, 256, zero + 2), 2 * 240);
  // Labels at the left of each line ("4", "8", "12", "16"), the legend below the plot area.
  for (int v : {4, 8, 12}) EXPECT_GT(countInk(p, 0xFFFFFFFFu, 0, row(v) - 16, 20, row(v)), 10) << v;
  EXPECT_GT(countInk(p, 0xFFFFFFFFu, 0, 1, 20, 17), 10);  // "16" below the top line
  EXPECT_GT(countNear(p, 0xFF000080u, 16, P + 4, 120, P + 20), 20);
}

TEST_F(Chart, ATrafficGraphRisesInItsColoursWithARedGap) {
  // Two counters sampled every 10 s, shown in bits per second: input grows by 1000 octets per
  // sample (800 bps), output by 250 more each sample; output's fourth sample timed out.
  LiveGraph g = graphOf("router eth0", 10, GraphDifferencePerSecond, kSnmpCounter32);
  g.bytesToBits = 1;
  g.addMetric({"Input  (bps)", 1, {0, 0, 128}});
  g.addMetric({"Output (bps)", 2, {0, 128, 0}});
  std::vector<uint64_t> in, out;
  for (int i = 0; i < 10; ++i) {
    in.push_back(1000u * i);
    out.push_back(125u * i * (i + 1));
  }
  setSamples(g, 0, in, std::vector<uint8_t>(10, 1));
  setSamples(g, 1, out, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1});
  Picture32 p;
  drawGraphChart(g, font, p);
  save(p, "chart_traffic.png");
  const int P = chartPlotHeight(2);  // 216
  // Output reaches 250 * 9 * 8 / 10 = 1800: top 2048 after no shift? 1800 > 512: shifted twice
  // to 450, top 512, step 128, labels 512, 1K, 1.5K, 2K.
  SeriesRange range{false, 1800, 0};
  const VerticalScale s = verticalScale(range);
  ASSERT_EQ(s.shift, 2);
  ASSERT_EQ(s.top, 512);
  const float zero = valueRow(s, range, 0, P);
  // The input line is flat at 800 bps, in its own colour, from the second column to the right.
  const int inRow = static_cast<int>(std::lround(valueRow(s, range, 800, P)));
  EXPECT_GT(countColour(p, 0xFF000080u, 40, inRow - 1, 250, inRow + 2), 150);
  // The output line rises: its colour is found low on the left and high on the right.
  const int early = static_cast<int>(std::lround(valueRow(s, range, 200, P)));
  EXPECT_GT(countColour(p, 0xFF008000u, 26, early - 3, 32, early + 4), 0);
  const int late = static_cast<int>(std::lround(valueRow(s, range, 1800, P)));
  EXPECT_GT(countColour(p, 0xFF008000u, 245, late - 2, 256, late + 7), 0);
  EXPECT_EQ(countColour(p, 0xFF008000u, 245, early - 3, 256, early + 4), 0);
  // Samples 3 and 4 of output leave differences 3 and 4 unknown: red segments run between the
  // known ends and the zero line there, and nowhere else.
  EXPECT_GT(countColour(p, kChartGapColour, 56, 0, 144, P), 20);
  EXPECT_EQ(countColour(p, kChartGapColour, 150, 0, 256, P), 0);
  EXPECT_EQ(countColour(p, kChartGapColour, 0, 0, 50, P), 0);
  // The black zero line lies on the green base line here (the bottom is -1), two rows thick,
  // cut only where the red gaps come down to it.
  const int zeroRow = static_cast<int>(std::lround(zero - 0.5f));
  EXPECT_GT(countColour(p, kChartZeroColour, 0, zeroRow, 256, zeroRow + 2), 2 * 150);
  EXPECT_EQ(countColour(p, kChartBaseColour, 0, zeroRow + 2, 256, zeroRow + 3) +
                countColour(p, kChartGapColour, 0, zeroRow + 2, 256, zeroRow + 3),
            256);
  // Both legend lines, each in its metric's colour.
  EXPECT_GT(countNear(p, 0xFF000080u, 16, P + 4, 140, P + 20), 20);
  EXPECT_GT(countNear(p, 0xFF008000u, 16, P + 24, 140, P + 40), 20);
  EXPECT_EQ(countNear(p, 0xFF008000u, 16, P + 4, 140, P + 20), 0);  // each line in its own colour
}

TEST_F(Chart, ALongTitleIsScaledToFitAndAShortOneIsCentred) {
  LiveGraph g = graphOf("a very long graph name that cannot fit on the board at all", 10, GraphValues, kSnmpGauge32);
  g.addMetric({"m", 1, {0, 0, 128}});
  ASSERT_GT(textWidth(font, g.name, kChartLabelHeight), 239.0f);
  g.textColour[0] = 200;  // a title colour of its own, so its pixels can be told apart
  Picture32 p;
  drawGraphChart(g, font, p);
  save(p, "chart_long_title.png");
  // The title keeps to the 240 middle columns and uses most of them.
  int left = 256, right = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint32_t c = p.at(x, y);
      if (((c >> 16) & 0xFF) > 100 && ((c >> 8) & 0xFF) < 150 && x > 20) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  // Unscaled it would run past the right edge; scaled it ends at column 248 at the latest (the
  // first 20 columns also hold the label of the top line, so only the right end is looked at).
  EXPECT_LT(left, 40);
  EXPECT_LE(right, 248);
  EXPECT_GE(right, 230);

  g.name = "Short";
  drawGraphChart(g, font, p);
  const float w = textWidth(font, "Short", kChartLabelHeight);
  const int expectedLeft = static_cast<int>((256 - w) / 2);
  int first = 256;
  for (int y = 2; y < 18; ++y)
    for (int x = 21; x < 256; ++x)
      if (((p.at(x, y) >> 16) & 0xFF) > 100 && ((p.at(x, y) >> 8) & 0xFF) < 150) first = std::min(first, x);
  EXPECT_NEAR(first, expectedLeft, 2);
}

}  // namespace
