#pragma once
#include <cstdint>

#include "monitoring/graph_font.h"
#include "monitoring/graph_record.h"

namespace irr::video {
class IVideoDriver;
}

// The chart of a live graph: drawn in software into a 256 x 256 picture, then copied into the
// graph's texture, so its cost never depends on how large the board is in the scene.
namespace topo {

// Colours of the fixed parts of the chart.
constexpr uint32_t kChartGridColour = 0xFFE0E0E0u;   // (224, 224, 224)
constexpr uint32_t kChartBaseColour = 0xFF40FF40u;   // the green line under the plot area
constexpr uint32_t kChartZeroColour = 0xFF000000u;   // the line of the value 0
constexpr uint32_t kChartGapColour = 0xFFFF0000u;    // segments with an unknown end
constexpr int kChartLabelHeight = 16;
constexpr int kChartTitleMaxWidth = 239;             // wider titles are scaled by 240 / width

// The rows of the plot area: 256 - 20 per metric (the legend takes the band below).
inline int chartPlotHeight(int metricCount) { return kChartSize - 20 * metricCount; }

// Draws the whole chart of `graph` (background, grid with its labels, base and zero lines, the
// series with red gaps, legend and title) into `picture`, which becomes 256 x 256.
void drawGraphChart(const LiveGraph& graph, const GraphFont& font, Picture32& picture);

// Draws the chart and copies it into the graph's texture (made on first use, named with the
// program's texture counter "_kjashdajkrr%i"), then regenerates its mipmaps. False when no
// texture could be made.
bool drawGraphTexture(LiveGraph& graph, const GraphFont& font, irr::video::IVideoDriver* driver,
                      int& textureSerial);

}  // namespace topo
