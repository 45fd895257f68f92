#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

// One open, live graph: what its chart shows and where its board stands. The element's stored
// definitions are GraphDefinition records (files/diagram_records.h); a live graph is built from
// one of them and lives in the monitoring state until it is closed. Graph objects, their
// textures and their scene nodes belong to the user-interface thread.
namespace topo {

constexpr int kGraphMaxMetrics = 4;
constexpr int kChartSize = 256;           // the chart texture is 256 x 256
constexpr float kGraphMinSize = 0.1f;     // board width and height never go below this
constexpr float kGraphOpenSize = 2.0f;    // a new board is 2 x 2
constexpr uint32_t kConnectorGraphType = 0x07, kElementGraphType = 0x08;

struct LiveGraphMetric {
  std::string name;  // the legend text, at most 255 characters
  int32_t samplerId = -1;
  uint8_t colour[3] = {0, 0, 128};
};

struct LiveGraph {
  uint32_t nodeId = 0;
  uint8_t graphType = 0;
  uint8_t bytesToBits = 0;
  std::string name;
  int32_t points = 10;
  int32_t pollIntervalMs = 10000;
  uint8_t valueType = 0;  // the SNMP tag all its metrics share
  std::vector<LiveGraphMetric> metrics;
  // Copies of the samplers' values and valid flags, metric after metric, `points` each.
  std::vector<uint64_t> values;
  std::vector<uint8_t> valid;
  irr::core::vector3df position;
  float width = kGraphOpenSize, height = kGraphOpenSize;
  irr::core::vector3df rotation;
  uint8_t background[3] = {255, 255, 255};
  uint8_t textColour[3] = {0, 0, 0};
  irr::video::ITexture* texture = nullptr;  // the chart, owned through the driver
  irr::scene::ISceneNode* node = nullptr;   // the board
  bool redraw = false;
  // The element or connector the graph was opened on (null: opened without one), compared with
  // the object now in its slot so that a graph never outlives its object or passes to a new one.
  const void* owner = nullptr;
  // A connector's graph: the connector's middle when the board was last placed; the board moves
  // by as much as the middle moves.
  irr::core::vector3df anchor;

  // Adds a metric with all its points invalid; the sample arrays grow with it.
  void addMetric(const LiveGraphMetric& metric) {
    metrics.push_back(metric);
    values.resize(metrics.size() * static_cast<size_t>(points), 0);
    valid.resize(metrics.size() * static_cast<size_t>(points), 0);
  }
};

// The id of a graph opened from definition `index` of the element in `elementSlot` (8 in the top
// byte), and of a predefined graph on the connector in `connectorSlot` (7 in the top byte).
inline uint32_t elementGraphId(int32_t index, int32_t elementSlot) {
  return (static_cast<uint32_t>(index + 0x800) << 16) + static_cast<uint32_t>(elementSlot);
}
inline uint32_t connectorGraphId(int32_t connectorSlot) {
  return (kConnectorGraphType << 24) | static_cast<uint32_t>(connectorSlot);
}
inline bool isGraphId(uint32_t id) {
  return (id >> 24) == kConnectorGraphType || (id >> 24) == kElementGraphType;
}

}  // namespace topo
