/*
 * Lays out the editor for one element's graphs and reads the edited fields back into plain
 * definitions. fill works from the lists towards the chosen entry: each level of choice adds more
 * widgets, and a choice that doesn't exist ends the layout there. readGraph and readMetric later
 * find the same widgets by their ids, so the ids are what links the two directions. Nothing is
 * kept here between calls; the caller holds the window and the definitions.
 */
#include "monitoring/graph_window.h"

#include <cstdlib>

#include "model/address.h"
#include "model/l3.h"

namespace topo::graphwin {

namespace {

// The position in this table is the number stored in graphType, so reordering the entries would
// change the meaning of existing definitions.
const char* const kGraphTypes[] = {"Values", "Difference", "Difference/seconds"};
// Indexed by metricType, the same numbers metricOid uses to pick its column: 3 is the 64-bit
// inbound counter, for instance.
const char* const kMetricTypes[] = {"OID", "If IN traffic", "If OUT traffic", "If IN traffic (64bit)",
                                    "If OUT traffic (64bit)"};

// The two columns: lists and their buttons on the left, the chosen entry's fields on the right.
constexpr int kListLeft = 10, kListRight = 230, kFieldsLeft = 240, kFieldsRight = 690;
constexpr int kButtonSplit = 120;  // ADD left of it, DELETE right of it
constexpr int kMetricsTop = 195;  // the metric half starts here

// Keeps the order of the texts, so a selected row number is also the index of its definition.
std::vector<ListRow> rowsOf(const std::vector<std::string>& texts) {
  std::vector<ListRow> rows;
  for (const std::string& t : texts) rows.push_back({kNoRowIcon, t});
  return rows;
}

std::string editText(const Window& w, uint16_t id) {
  const auto* box = widgetDataAs<EditBoxData>(w, id);
  return box ? box->text : "";
}

// An integer box read back; false when it is missing or outside its range.
bool readInteger(const Window& w, uint16_t id, int minimum, int maximum, int& out) {
  const auto* box = widgetDataAs<EditBoxData>(w, id);
  if (!box || !box->valid || !box->text[0]) return false;
  // The whole text must be a number: end has to reach the terminator, so "12x" is refused. A
  // number too long for strtol comes back as its largest or smallest value and fails the callers'
  // narrow ranges.
  char* end = nullptr;
  const long v = std::strtol(box->text, &end, 10);
  if (*end || v < minimum || v > maximum) return false;
  out = static_cast<int>(v);
  return true;
}

// Without the picker, rgb keeps the colour it had.
void readColour(const Window& w, uint16_t id, uint8_t rgb[3]) {
  if (const auto* c = widgetDataAs<ColorPickerData>(w, id)) {
    rgb[0] = c->red;
    rgb[1] = c->green;
    rgb[2] = c->blue;
  }
}

// -1 stands for a missing list; both callers turn it into type 0.
int selectedOption(const Window& w, uint16_t id) {
  const auto* o = widgetDataAs<OptionListData>(w, id);
  return o ? o->selected : -1;
}

// The && chain adds the widgets in order and stops at the first that fails, returning false
// without removing those already added.
bool fillGraphFields(Window& w, const GraphDefinition& g) {
  const int x = kFieldsLeft + 10, mid = kFieldsLeft + 190, right = kFieldsRight - 10;
  // Shown in whole seconds: 7500 ms appears as 7, and applying it stores 7000.
  const std::string interval = std::to_string(g.pollIntervalMs / 1000);
  const std::string points = std::to_string(g.points);
  return addGroupBox(w, kLabel, {kFieldsLeft, 5, kFieldsRight, 180}, ("Graph " + g.name).c_str()) &&
         addLabel(w, kLabel, {x, 22, x + 110, 37}, "Name") &&
         addEditBox(w, kGraphName, {x + 115, 20, right, 37}, g.name.c_str(), VALIDATE_ANY, 0, 0) &&
         addLabel(w, kLabel, {x, 45, x + 150, 60}, "Graph Type") &&
         addOptionList(w, kGraphType, {x, 62, x + 150, 110}, {kGraphTypes[0], kGraphTypes[1], kGraphTypes[2]},
                       g.graphType <= 2 ? g.graphType : 0) &&
         addLabel(w, kLabel, {mid, 45, mid + 120, 60}, "Poll Interval (s)") &&
         addEditBox(w, kInterval, {mid + 125, 43, right, 60}, interval.c_str(), VALIDATE_INTEGER, kMinIntervalS,
                    kMaxIntervalS) &&
         addLabel(w, kLabel, {mid, 68, mid + 120, 83}, "Num. Points") &&
         addEditBox(w, kPoints, {mid + 125, 66, right, 83}, points.c_str(), VALIDATE_INTEGER, kMinPoints, kMaxPoints) &&
         addCheckBox(w, kBytesToBits, {mid, 91, right, 107}, g.bytesToBits ? 1 : 0, "Convert Bytes to Bits") &&
         addLabel(w, kLabel, {x, 115, x + 150, 130}, "Background Color") &&
         addColorPicker(w, kBackground, {x, 130, x + 140, 172}, g.background[0], g.background[1], g.background[2]) &&
         addLabel(w, kLabel, {x + 150, 115, x + 300, 130}, "Text Color") &&
         addColorPicker(w, kTextColour, {x + 150, 130, x + 290, 172}, g.textColour[0], g.textColour[1],
                        g.textColour[2]) &&
         addButton(w, kApplyGraph, {right - 95, 150, right, 172}, "APPLYGRAPH", "APPLY GRAPH");
}

bool fillMetricFields(Window& w, const MetricDefinition& m) {
  const int top = kMetricsTop, x = kFieldsLeft + 10, right = kFieldsRight - 10, mid = kFieldsLeft + 190;
  // The option list and the target label both use this checked value, so they agree even for an
  // unknown type: 7 selects "OID" and gets the OID label.
  const uint8_t type = m.metricType <= 4 ? m.metricType : 0;
  return addGroupBox(w, kLabel, {kFieldsLeft, top, kFieldsRight, top + 230}, ("Metric " + m.name).c_str()) &&
         addLabel(w, kLabel, {x, top + 17, x + 110, top + 32}, "Name") &&
         addEditBox(w, kMetricName, {x + 115, top + 15, right, top + 32}, m.name.c_str(), VALIDATE_ANY, 0, 0) &&
         addLabel(w, kLabel, {x, top + 40, x + 150, top + 55}, "Line Color") &&
         addColorPicker(w, kLineColour, {x, top + 57, x + 140, top + 102}, m.colour[0], m.colour[1], m.colour[2]) &&
         addLabel(w, kLabel, {mid, top + 40, mid + 150, top + 55}, "Metric Type") &&
         addOptionList(w, kMetricType, {mid, top + 57, right, top + 137},
                       {kMetricTypes[0], kMetricTypes[1], kMetricTypes[2], kMetricTypes[3], kMetricTypes[4]}, type) &&
         addLabel(w, kLabel, {x, top + 147, x + 80, top + 162}, "Host") &&
         addEditBox(w, kHost, {x + 90, top + 145, right, top + 162}, m.host.c_str(), VALIDATE_ANY, 0, 0) &&
         addLabel(w, kLabel, {x, top + 170, x + 80, top + 185}, "Community") &&
         addEditBox(w, kCommunity, {x + 90, top + 168, right, top + 185}, m.community.c_str(), VALIDATE_ANY, 0, 0) &&
         addLabel(w, kTargetLabel, {x, top + 193, x + 80, top + 208}, targetLabel(type)) &&
         addEditBox(w, kTarget, {x + 90, top + 191, right, top + 208}, m.target.c_str(), VALIDATE_ANY, 0, 0) &&
         addButton(w, kApplyMetric, {right - 95, top + 212, right, top + 228}, "APPLYMETRIC", "APPLY METRIC");
}

}  // namespace

std::string title(const std::string& elementName) { return "Graphs of " + elementName; }

const char* targetLabel(uint8_t metricType) { return metricType == 0 ? "OID" : "If name"; }

std::vector<std::string> graphRows(const std::vector<GraphDefinition>& graphs) {
  std::vector<std::string> rows;
  for (const GraphDefinition& g : graphs) rows.push_back(g.name);
  return rows;
}

std::vector<std::string> metricRows(const GraphDefinition& graph) {
  std::vector<std::string> rows;
  for (const MetricDefinition& m : graph.metrics) rows.push_back(m.name);
  return rows;
}

bool fill(Window& w, const std::vector<GraphDefinition>& graphs, int graph, int metric) {
  // An index left over from a longer list becomes -1: with 3 graphs, 3 is already out. An empty
  // list turns every index into -1, so the fields below are skipped.
  if (graph < 0 || graph >= static_cast<int>(graphs.size())) graph = -1;
  if (!addLabel(w, kLabel, {kListLeft, 5, kListRight, 20}, "Graph List")) return false;
  if (graphs.empty()) {
    if (!addLabel(w, kLabel, {kListLeft, 25, kListRight, 40}, "No graphs")) return false;
  } else if (!addListBox(w, kGraphList, {kListLeft, 22, kListRight, 152}, rowsOf(graphRows(graphs)), graph)) {
    return false;
  }
  if (!addButton(w, kAddGraph, {kListLeft, 158, kButtonSplit - 2, 178}, "ADDGRAPH", "ADD GRAPH") ||
      !addButton(w, kDeleteGraph, {kButtonSplit + 2, 158, kListRight, 178}, "DELETEGRAPH", "DELETE GRAPH"))
    return false;
  // Having no chosen graph is a complete window, not an error; returning here also keeps -1 from
  // being used as an index.
  if (graph < 0) return true;

  const GraphDefinition& g = graphs[static_cast<size_t>(graph)];
  if (!fillGraphFields(w, g)) return false;
  const int top = kMetricsTop;
  // Checked against the chosen graph's own metrics, so an index kept from another graph can't run
  // past this list.
  if (metric < 0 || metric >= static_cast<int>(g.metrics.size())) metric = -1;
  if (!addLabel(w, kLabel, {kListLeft, top, kListRight, top + 15}, "Metrics of Graph")) return false;
  if (g.metrics.empty()) {
    if (!addLabel(w, kLabel, {kListLeft, top + 20, kListRight, top + 35}, "No metrics defined")) return false;
  } else if (!addListBox(w, kMetricList, {kListLeft, top + 17, kListRight, top + 147}, rowsOf(metricRows(g)),
                         metric)) {
    return false;
  }
  if (!addButton(w, kAddMetric, {kListLeft, top + 153, kButtonSplit - 2, top + 173}, "ADDMETRIC", "ADD METRIC") ||
      !addButton(w, kDeleteMetric, {kButtonSplit + 2, top + 153, kListRight, top + 173}, "DELETEMETRIC",
                 "DELETE METRIC"))
    return false;
  if (metric < 0) return true;
  return fillMetricFields(w, g.metrics[static_cast<size_t>(metric)]);
}

// Both numbers are checked before anything is written, so a refused field leaves g as it was.
const char* readGraph(const Window& w, GraphDefinition& g) {
  int interval = 0, points = 0;
  if (!readInteger(w, kInterval, kMinIntervalS, kMaxIntervalS, interval)) return "Poll Interval (s)";
  if (!readInteger(w, kPoints, kMinPoints, kMaxPoints, points)) return "Num. Points";
  g.name = editText(w, kGraphName).substr(0, kGraphNameBytes - 1);
  const int type = selectedOption(w, kGraphType);
  // A missing or unexpected selection is stored as 0, matching what fillGraphFields shows for an
  // unknown type.
  g.graphType = static_cast<uint8_t>(type >= 0 && type <= 2 ? type : 0);
  g.pollIntervalMs = interval * 1000;
  g.points = points;
  const auto* check = widgetDataAs<CheckBoxData>(w, kBytesToBits);
  // Unlike the colours, a missing check box clears the flag instead of keeping the old value.
  g.bytesToBits = check && check->state ? 1 : 0;
  readColour(w, kBackground, g.background);
  readColour(w, kTextColour, g.textColour);
  return nullptr;
}

// No field is refused here, so the result is always null; checking the host and target is left to
// resolveGraphHost and metricOid. Long texts are cut without notice, to 255 bytes or, for the
// target, kMetricTargetBytes - 1.
const char* readMetric(const Window& w, MetricDefinition& m) {
  const int type = selectedOption(w, kMetricType);
  m.metricType = static_cast<uint8_t>(type >= 0 && type <= 4 ? type : 0);
  m.name = editText(w, kMetricName).substr(0, 255);
  m.target = editText(w, kTarget).substr(0, kMetricTargetBytes - 1);
  m.host = editText(w, kHost).substr(0, 255);
  m.community = editText(w, kCommunity).substr(0, 255);
  readColour(w, kLineColour, m.colour);
  return nullptr;
}

// Only host and community are filled from the device; name, target and colour stay as
// MetricDefinition starts them.
MetricDefinition newMetric(const L3Device& device) {
  MetricDefinition m;
  m.host = formatIPv4(device.mgmtIPv4);
  m.community = device.community;
  return m;
}

}  // namespace topo::graphwin
