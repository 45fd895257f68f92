#include "monitoring/graph_chart.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "monitoring/graph_series.h"
#include "net/snmp_varbind.h"

namespace topo {

namespace {

uint32_t argb(const uint8_t rgb[3]) {
  return 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// A horizontal band `thickness` rows high, centred on row y.
void horizontalLine(Picture32& p, float y, int thickness, uint32_t colour) {
  const int first = static_cast<int>(std::lround(y - (thickness - 1) / 2.0f));
  for (int r = first; r < first + thickness; ++r)
    for (int x = 0; x < p.width; ++x) p.set(x, r, colour);
}

void verticalLine(Picture32& p, int x, int top, int bottom, uint32_t colour) {
  for (int y = std::max(top, 0); y <= std::min(bottom, p.height - 1); ++y) p.set(x, y, colour);
}

// A segment two pixels thick: a 2 x 2 brush stepped along the longer axis.
void segment(Picture32& p, float x0, float y0, float x1, float y1, uint32_t colour) {
  const float dx = x1 - x0, dy = y1 - y0;
  const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const int x = static_cast<int>(std::lround(x0 + dx * t)), y = static_cast<int>(std::lround(y0 + dy * t));
    p.set(x, y, colour);
    p.set(x + 1, y, colour);
    p.set(x, y + 1, colour);
    p.set(x + 1, y + 1, colour);
  }
}

// The pixel row of a value already in shifted units.
float shiftedRow(const VerticalScale& s, double v, int plotHeight) {
  const double p = plotHeight;
  return static_cast<float>(p - p * (v - static_cast<double>(s.bottom)) / static_cast<double>(s.top - s.bottom));
}

// A grid label sits just above its line, or just below it where the picture ends.
void gridLabelAt(Picture32& p, const GraphFont& font, const std::string& text, float row, uint32_t colour) {
  float y = row - kChartLabelHeight;
  if (y < 0.0f) y = row + 1.0f;
  drawText(p, font, text, 0.0f, y, kChartLabelHeight, colour);
}

}  // namespace

void drawGraphChart(const LiveGraph& graph, const GraphFont& font, Picture32& picture) {
  picture = Picture32(kChartSize, kChartSize, argb(graph.background));
  const int metricCount = static_cast<int>(graph.metrics.size());
  const int plotHeight = chartPlotHeight(metricCount);
  const int32_t points = graph.points;
  const uint32_t textColour = argb(graph.textColour);
  const bool counter64 = graph.valueType == kSnmpCounter64;

  // Every metric's series first: the scale needs the extremes of all of them.
  SeriesRange range;
  std::vector<std::vector<PlotPoint>> series;
  for (int m = 0; m < metricCount; ++m) {
    const size_t base = static_cast<size_t>(m) * static_cast<size_t>(points);
    MetricSamples samples;
    if (points > 0 && base + static_cast<size_t>(points) <= graph.values.size() &&
        base + static_cast<size_t>(points) <= graph.valid.size())
      samples = {graph.values.data() + base, graph.valid.data() + base, points};
    series.push_back(plotSeries(samples, graph.graphType, graph.bytesToBits != 0, graph.pollIntervalMs,
                                graph.valueType, range));
  }
  const VerticalScale scale = verticalScale(range);

  // Horizontal grid lines at the multiples of the step, with their labels.
  for (int64_t v = scale.step; v <= scale.top; v += scale.step) {
    const float row = shiftedRow(scale, static_cast<double>(v), plotHeight);
    horizontalLine(picture, row, 1, kChartGridColour);
  }
  for (int64_t v = -scale.step; v >= scale.bottom; v -= scale.step)
    horizontalLine(picture, shiftedRow(scale, static_cast<double>(v), plotHeight), 1, kChartGridColour);

  // Vertical grid lines every S samples.
  if (points > 1) {
    const int s = verticalGridStep(points);
    for (int i = 0; i < points; i += s) {
      const int x = static_cast<int>(static_cast<int64_t>(i) * kChartSize / (points - 1));
      verticalLine(picture, std::min(x, kChartSize - 1), 0, plotHeight, kChartGridColour);
    }
  }

  // The labels go over the grid lines, so that no line crosses a figure.
  for (int64_t v = scale.step; v <= scale.top; v += scale.step)
    gridLabelAt(picture, font, gridLabel(static_cast<uint64_t>(v) << scale.shift, false, counter64),
                shiftedRow(scale, static_cast<double>(v), plotHeight), textColour);
  for (int64_t v = -scale.step; v >= scale.bottom; v -= scale.step)
    gridLabelAt(picture, font, gridLabel(static_cast<uint64_t>(-v) << scale.shift, true, counter64),
                shiftedRow(scale, static_cast<double>(v), plotHeight), textColour);

  horizontalLine(picture, static_cast<float>(plotHeight), 3, kChartBaseColour);
  const float zeroRow = shiftedRow(scale, 0.0, plotHeight);
  horizontalLine(picture, zeroRow, 2, kChartZeroColour);

  // The series: the newest value at the right edge; difference series (one value fewer) leave
  // the first column empty, so each value stands under the sample that completed it.
  if (points > 1) {
    for (int m = 0; m < metricCount; ++m) {
      const std::vector<PlotPoint>& s = series[static_cast<size_t>(m)];
      const int offset = points - static_cast<int>(s.size());
      auto column = [&](int j) {
        return static_cast<float>(static_cast<int64_t>(j + offset) * kChartSize / (points - 1));
      };
      const uint32_t colour = argb(graph.metrics[static_cast<size_t>(m)].colour);
      for (size_t j = 0; j + 1 < s.size(); ++j) {
        const PlotPoint &a = s[j], &b = s[j + 1];
        const float xa = column(static_cast<int>(j)), xb = column(static_cast<int>(j) + 1);
        const float ya = a.known ? valueRow(scale, range, a.value, plotHeight) : zeroRow;
        const float yb = b.known ? valueRow(scale, range, b.value, plotHeight) : zeroRow;
        segment(picture, xa, ya, xb, yb, a.known && b.known ? colour : kChartGapColour);
      }
    }
  }

  // Legend in the band below the plot area.
  for (int m = 0; m < metricCount; ++m)
    drawText(picture, font, graph.metrics[static_cast<size_t>(m)].name, 16.0f,
             static_cast<float>(plotHeight + 4 + 20 * m), kChartLabelHeight,
             argb(graph.metrics[static_cast<size_t>(m)].colour));

  // Title, centred at the top; a name wider than 239 pixels is scaled by 240 / width.
  float height = kChartLabelHeight;
  float width = textWidth(font, graph.name, height);
  if (width > kChartTitleMaxWidth) {
    height *= 240.0f / width;
    width = 240.0f;
  }
  drawText(picture, font, graph.name, (kChartSize - width) / 2.0f, 2.0f, height, textColour);
}

bool drawGraphTexture(LiveGraph& graph, const GraphFont& font, irr::video::IVideoDriver* driver,
                      int& textureSerial) {
  Picture32 picture;
  drawGraphChart(graph, font, picture);
  if (!driver) return false;
  if (!graph.texture) {
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(kChartSize, kChartSize));
    if (!image) return false;
    std::memcpy(image->lock(), picture.pixels.data(), picture.pixels.size() * 4);
    image->unlock();
    const std::string name = "_kjashdajkrr" + std::to_string(textureSerial++);
    graph.texture = driver->addTexture(name.c_str(), image);
    image->drop();
    if (!graph.texture) return false;
    graph.texture->regenerateMipMapLevels();
    return true;
  }
  // The texture is locked while the picture goes in, then its mipmaps follow.
  auto* texture = graph.texture;
  if (texture->getColorFormat() != irr::video::ECF_A8R8G8B8 || texture->getSize().Width != kChartSize ||
      texture->getSize().Height != kChartSize || texture->getPitch() != kChartSize * 4)
    return false;
  void* pixels = texture->lock();
  if (!pixels) return false;
  std::memcpy(pixels, picture.pixels.data(), picture.pixels.size() * 4);
  texture->unlock();
  texture->regenerateMipMapLevels();
  return true;
}

}  // namespace topo
