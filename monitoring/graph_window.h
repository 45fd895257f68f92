#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files/diagram_records.h"
#include "ui/window.h"

// "Graphs of %s": the graph definitions of one layer-3 device. This part builds the window from
// the definitions and reads the user's fields back; the diagram mode's dispatcher turns its
// buttons into changes of the element's list (one history change each).
namespace topo {

struct L3Device;

namespace graphwin {

enum WidgetId : uint16_t {
  kLabel = 5,
  kGraphList = 20, kAddGraph = 21, kDeleteGraph = 22,
  kGraphName = 30, kGraphType = 31, kInterval = 32, kPoints = 33, kBytesToBits = 34, kBackground = 35,
  kTextColour = 36, kApplyGraph = 37,
  kMetricList = 40, kAddMetric = 41, kDeleteMetric = 42,
  kMetricName = 50, kLineColour = 51, kMetricType = 52, kHost = 53, kCommunity = 54, kTarget = 55,
  kTargetLabel = 56, kApplyMetric = 57,
};

// Limits of the numeric fields.
constexpr int kMinIntervalS = 5, kMaxIntervalS = 300;
constexpr int kMinPoints = 4, kMaxPoints = 100;

constexpr UiRect kRect{100, 60, 800, 515};

// "Graphs of %s" with the element's name.
std::string title(const std::string& elementName);

// The label of the target field for a metric type: "OID" for type 0, "If name" otherwise.
const char* targetLabel(uint8_t metricType);

// Fills the window: the graph list (or "No graphs") with its buttons; with a chosen graph its
// fields and "APPLY GRAPH", then its metric list (or "No metrics defined") with its buttons; with
// a chosen metric too, its fields and "APPLY METRIC". Out-of-range choices count as none.
bool fill(Window& w, const std::vector<GraphDefinition>& graphs, int graph, int metric);

// The rows the lists show, to tell whether a choice made in them still means the same thing.
std::vector<std::string> graphRows(const std::vector<GraphDefinition>& graphs);
std::vector<std::string> metricRows(const GraphDefinition& graph);

// Reads the graph fields into `g` (its metrics stay). Null when every field is good; otherwise the
// label of the first refused field ("Poll Interval (s)", "Num. Points").
const char* readGraph(const Window& w, GraphDefinition& g);
// Reads the metric fields into `m`. Null, or the label of a refused field.
const char* readMetric(const Window& w, MetricDefinition& m);

// A new metric for a device: "New Metric", ".1.3.6.1.2.1.", the management address as
// "%i.%i.%i.%i", the device's community, colour (0, 0, 128).
MetricDefinition newMetric(const L3Device& device);

}  // namespace graphwin
}  // namespace topo
