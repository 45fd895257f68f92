/*
 * Carries out the user's graph commands: opening, closing and handling live graphs, and editing an
 * element's graph definitions in its window. Definitions belong to the element, and editing them
 * is a recorded change; live graphs belong to the monitoring state, and moving, turning or
 * resizing them is not recorded here. The two sides meet through the graph id, which holds the
 * object's slot in its low 16 bits, and through the owner pointer set at opening. When objects
 * vanish or definitions shift, the open graphs are closed or rekeyed to match.
 */
#include "monitoring/graph_commands.h"

#include <memory>
#include <utility>
#include <vector>

#include "editing/commands_common.h"
#include "editing/commands_monitoring.h"
#include "editing/device_windows_common.h"
#include "history/change_payloads.h"
#include "model/address.h"
#include "model/diagram.h"
#include "monitoring/graph_board.h"
#include "monitoring/graph_set.h"
#include "monitoring/graph_window.h"
#include "monitoring/monitoring_state.h"
#include "net/snmp_varbind.h"

namespace topo {

namespace {

using namespace graphwin;

// The graph set, tied to the program's engine so that charts can be drawn.
GraphSet& graphSetOf(AppState& app, MonitoringState& state) {
  if (app.graphics) setGraphDrawing(state.graphs, *app.graphics, app.installPath);
  return state.graphs;
}

// Copies the definition part of each graph and leaves out null entries. Callers edit this copy, so
// the element stays untouched until commit().
std::vector<GraphDefinition> definitionsOf(const Element& e) {
  std::vector<GraphDefinition> list;
  for (const auto& g : e.graphs)
    if (g) list.push_back(*g);
  return list;
}

// Makes a new Graph object for each definition and replaces the whole list at the end. Only the
// definition part is carried over, and pointers to the former Graph objects no longer lead to the
// element's graphs.
void setDefinitions(Element& e, const std::vector<GraphDefinition>& list) {
  std::vector<std::shared_ptr<Graph>> graphs;
  for (const GraphDefinition& g : list) {
    auto copy = std::make_shared<Graph>();
    static_cast<GraphDefinition&>(*copy) = g;
    graphs.push_back(std::move(copy));
  }
  e.graphs = std::move(graphs);
}

Element* elementInSlot(AppState& app, int32_t slot) {
  return app.diagram ? usedElement(*app.diagram, slot) : nullptr;
}

// The middle of a connector: between its two elements, or its free ends.
irr::core::vector3df connectorMiddle(const Connector& c) {
  // Each end is resolved by itself, so a connector with one attached and one free end works too.
  // The lower bound of 0 keeps the index valid when the point count is 0. Ends at (0, 0, 0) and
  // (4, 0, 2) give (2, 0, 1).
  const irr::core::vector3df a = c.end1 ? c.end1->position : c.points[0].position;
  const irr::core::vector3df b = c.end2 ? c.end2->position : c.points[std::max(c.pointCount - 1, 0)].position;
  return (a + b) * 0.5f;
}

// A graph just opened remembers its object; one that was open already keeps what it had.
void tieToOwner(GraphSet& set, uint32_t graphId, const void* owner, const irr::core::vector3df& anchor) {
  // The owner is kept as a plain address that followGraphObjects() compares with whatever is in
  // the slot later. The anchor is the reference point from which that function measures a
  // connector's movement.
  LiveGraph* g = set.find(graphId);
  if (!g || g->owner) return;
  g->owner = owner;
  g->anchor = anchor;
}

// ---- the window ----

bool fillFor(Window& w, const Element& e, int graph, int metric) {
  return fill(w, definitionsOf(e), graph, metric);
}

// A graph or metric of -1 means that nothing is chosen in that list.
void refill(Window& w, const Element& e, int graph, int metric) {
  devwin::refillWindow(w, [&](Window& win) { return fillFor(win, e, graph, metric); });
}

// The lists on screen no longer match the element (an undo, another window): a choice made in
// them cannot be trusted.
bool stale(const Window& w, const Element& e) {
  // Rows made afresh from the element are compared with the rows on screen. The metric list is
  // compared only when a graph is selected and the widget exists, since its rows belong to that
  // graph.
  const std::vector<GraphDefinition> list = definitionsOf(e);
  if (devwin::listRows(w, kGraphList) != graphRows(list)) return true;
  const int graph = devwin::selectedRow(w, kGraphList);
  if (graph < 0 || graph >= static_cast<int>(list.size())) return false;
  return widgetKind(w, kMetricList) && devwin::listRows(w, kMetricList) != metricRows(list[static_cast<size_t>(graph)]);
}

void refuseStale(AppState& app, EditorHost& host, Window& w, const Element& e) {
  // The lists are refilled before the message, with the choice cleared, so the user chooses again
  // from current rows.
  refill(w, e, -1, -1);
  showError(app, host, "Error", "The graphs changed since the list was shown. Choose the graph again.");
}

// Replaces the element's definitions with `next` as one change of its graphs.
bool commit(AppState& app, EditorHost& host, Element& e, int32_t slot, std::vector<GraphDefinition> next) {
  // The payload keeps both lists, so that a step can go either way. It is moved into the recording
  // call, so the way back needs its own copy of the old list. Callers refresh the window only when
  // this returns true.
  auto payload = std::make_unique<ElementGraphsPayload>(slot);
  payload->before = definitionsOf(e);
  payload->after = next;
  std::vector<GraphDefinition> before = payload->before;
  setDefinitions(e, next);
  return devwin::recordOrTakeBack(app, host, ChangeElementGraphs, std::move(payload),
                                  [&] { setDefinitions(e, before); });
}

void refuseNumber(AppState& app, EditorHost& host, const char* field) {
  // The field name is what readGraph() returned for the refused entry. It is compared as text,
  // because comparing the pointers would only compare addresses.
  const bool interval = std::string(field) == "Poll Interval (s)";
  const std::string range = interval ? "The value is not valid. Valid range: 5 to 300"
                                     : "The value is not valid. Valid range: 4 to 100";
  showError2(app, host, "Error", range.c_str(), field);
}

void windowClicked(AppState& app, EditorHost& host, Window& w, Element& e, int32_t slot, uint16_t widget) {
  // Every edit below follows one path: check that the lists are current, alter this copy, commit
  // it, then refill the window with the row to select. A refusal before the commit therefore
  // leaves the element as it was.
  std::vector<GraphDefinition> list = definitionsOf(e);
  const int graph = devwin::selectedRow(w, kGraphList);
  const int metric = devwin::selectedRow(w, kMetricList);
  const bool chosen = graph >= 0 && graph < static_cast<int>(list.size());
  switch (widget) {
    case kGraphList:
      // The metric choice is cleared because its row belonged to the graph selected before.
      refill(w, e, stale(w, e) ? -1 : graph, -1);
      return;
    case kMetricList:
      if (stale(w, e)) return refuseStale(app, host, w, e);
      refill(w, e, graph, metric);
      return;
    case kMetricType:
      // The target field is an OID or an interface name, as the chosen type says.
      if (auto* label = widgetDataAs<LabelData>(w, kTargetLabel)) {
        const auto* types = widgetDataAs<OptionListData>(w, kMetricType);
        // Only the label changes, with no refill; the chosen type is stored when the metric is
        // applied. A missing type list counts as type 0, and a long label is cut to the buffer.
        snprintf(label->text, sizeof label->text, "%s", targetLabel(types ? static_cast<uint8_t>(types->selected) : 0));
      }
      return;
    case kAddGraph:
      if (stale(w, e)) return refuseStale(app, host, w, e);
      list.push_back(GraphDefinition{});
      // commit() takes the list by value, so the list still holds the new graph here and its last
      // row can be selected.
      if (commit(app, host, e, slot, list)) refill(w, e, static_cast<int>(list.size()) - 1, -1);
      return;
    case kDeleteGraph:
      if (stale(w, e)) return refuseStale(app, host, w, e);
      if (!chosen) return showError(app, host, "Error", "Choose a graph in \"Graph List\" first.");
      list.erase(list.begin() + graph);
      if (!commit(app, host, e, slot, list)) return;
      // The open graph of the deleted definition closes; those after it move up one index.
      if (app.monitoring) {
        // The list has already lost its entry, so the loop runs up to and including its size to
        // cover the former indices. Deleting index 1 of four graphs gives 0, -1, 1, 2. This comes
        // after the commit, so a change that was not recorded does not disturb the open graphs.
        std::vector<int32_t> next;
        for (int i = 0; i <= static_cast<int>(list.size()); ++i) next.push_back(i < graph ? i : i == graph ? -1 : i - 1);
        rekeyElementGraphs(*app.monitoring, app.monitoring->graphs, slot, next);
      }
      refill(w, e, -1, -1);
      return;
    case kApplyGraph: {
      if (stale(w, e) || !chosen) return refuseStale(app, host, w, e);
      GraphDefinition& g = list[static_cast<size_t>(graph)];
      // The fields are read into the copy, so values read before a refused one are dropped with
      // it.
      if (const char* refused = readGraph(w, g)) return refuseNumber(app, host, refused);
      if (commit(app, host, e, slot, list)) refill(w, e, graph, metric);
      return;
    }
    case kAddMetric: {
      if (stale(w, e)) return refuseStale(app, host, w, e);
      // The device is needed because newMetric() builds the metric from it.
      L3Device* device = e.l3Kind == L3KindDevice ? e.l3Device.get() : nullptr;
      if (!device) return showError(app, host, "Error", "Element not a L3 Device.");
      if (!chosen) return showError(app, host, "Error", "Choose a graph in \"Graph List\" first.");
      GraphDefinition& g = list[static_cast<size_t>(graph)];
      g.metrics.push_back(newMetric(*device));
      if (commit(app, host, e, slot, list)) refill(w, e, graph, static_cast<int>(g.metrics.size()) - 1);
      return;
    }
    case kDeleteMetric: {
      if (stale(w, e)) return refuseStale(app, host, w, e);
      // The order of the tests matters: the metric count may be read only once the graph index is
      // known to be in range.
      if (!chosen || metric < 0 || metric >= static_cast<int>(list[static_cast<size_t>(graph)].metrics.size()))
        return showError(app, host, "Error", "Choose a metric in \"Metrics of Graph\" first.");
      auto& metrics = list[static_cast<size_t>(graph)].metrics;
      metrics.erase(metrics.begin() + metric);
      if (commit(app, host, e, slot, list)) refill(w, e, graph, -1);
      return;
    }
    case kApplyMetric: {
      if (stale(w, e) || !chosen || metric < 0 ||
          metric >= static_cast<int>(list[static_cast<size_t>(graph)].metrics.size()))
        return refuseStale(app, host, w, e);
      // The tests above guarantee both indices. Unlike the graph's fields, a metric's fields give
      // no refusal here.
      readMetric(w, list[static_cast<size_t>(graph)].metrics[static_cast<size_t>(metric)]);
      if (commit(app, host, e, slot, list)) refill(w, e, graph, metric);
      return;
    }
    default:
      return;
  }
}

}  // namespace

// Returns an empty text on success and the reason otherwise. The three output parameters are
// written only at the end, so a refusal leaves them as the caller set them.
std::string predefinedGraph(const Diagram& d, int32_t connectorSlot, int choice, GraphDefinition& out,
                            irr::core::vector3df& position, uint16_t& snmpPort) {
  // The chain from connector to interface to device to element is checked link by link, since the
  // name, address, community and port below are read through it.
  const Connector* c = liveConnector(d, connectorSlot);
  if (!c || !c->l3Interface) return "Interface is not a l3 interface.";
  const L3Interface& iface = *c->l3Interface.get();
  if (!iface.network) return "Data corruption in L3Net.";
  const L3Device* device = iface.device;
  if (!device || !device->element) return "Data corruption in L3Dev.";
  const bool wide = choice == PredefinedBps64;
  GraphDefinition g;
  g.name = std::string(device->element->name) + " " + iface.name;
  g.graphType = 2;  // Difference/seconds
  g.bytesToBits = 1;
  // With 100 samples there are 99 intervals, so a full graph spans 990 seconds at 10 seconds a
  // poll and 1485 seconds at 15.
  g.pollIntervalMs = wide ? 10000 : 15000;
  g.points = 100;
  MetricDefinition in, outMetric;
  in.metricType = wide ? 3 : 1;
  in.name = "Input  (bps)";
  outMetric.metricType = wide ? 4 : 2;
  outMetric.name = "Output (bps)";
  outMetric.colour[0] = 0;
  outMetric.colour[1] = 128;
  outMetric.colour[2] = 0;
  // The loop goes through pointers so that it fills the two metrics themselves, and it must run
  // before they are copied into the definition. Both ask the same agent about the same interface;
  // they differ in type, name and colour.
  for (MetricDefinition* m : {&in, &outMetric}) {
    m->target = iface.name;
    m->host = formatIPv4(device->mgmtIPv4);
    m->community = device->community;
  }
  g.metrics = {in, outMetric};
  out = std::move(g);
  position = connectorMiddle(*c);
  snmpPort = device->snmpPort;
  return "";
}

// A slot or index that leads to no graph is ignored without a message, while an element that is
// not an L3 device gets one, because the port to poll comes from the device.
void runOpenElementGraph(AppState& app, EditorHost& host, int32_t elementSlot, int32_t index) {
  Element* e = elementInSlot(app, elementSlot);
  if (!e || index < 0 || index >= static_cast<int32_t>(e->graphs.size()) || !e->graphs[static_cast<size_t>(index)])
    return;
  if (e->l3Kind != L3KindDevice || !e->l3Device) return showError(app, host, "Error", "Element not a L3 Device.");
  MonitoringState& state = monitoringOf(app);
  GraphSet& set = graphSetOf(app, state);
  const irr::core::vector3df above = e->position + irr::core::vector3df(0, 1.0f, 0);
  const uint32_t id = elementGraphId(index, elementSlot);
  // The graph is tied to its element only after it has opened, because tieToOwner() looks it up in
  // the set by id.
  if (!openGraph(state, set, *e->graphs[static_cast<size_t>(index)], id, above, e->l3Device->snmpPort))
    return showError2(app, host, "Error", "Graph definition is not valid.", state.lastError.c_str());
  tieToOwner(set, id, e, above);
}

void runPredefinedGraph(AppState& app, EditorHost& host, int32_t connectorSlot, int choice) {
  if (!app.diagram) return;
  GraphDefinition definition;
  irr::core::vector3df position;
  uint16_t port = 161;
  const std::string refused = predefinedGraph(*app.diagram, connectorSlot, choice, definition, position, port);
  if (!refused.empty()) return showError(app, host, "Error", refused.c_str());
  MonitoringState& state = monitoringOf(app);
  GraphSet& set = graphSetOf(app, state);
  // The id depends on the connector's slot alone, so whichever predefined choice is made, a
  // connector has one graph id.
  if (!openGraph(state, set, definition, connectorGraphId(connectorSlot), position, port))
    return showError2(app, host, "Error", "Error creating Graph", state.lastError.c_str());
  tieToOwner(set, connectorGraphId(connectorSlot), liveConnector(*app.diagram, connectorSlot), position);
}

// Closes the live graph only; the definition stays with its element.
void runRemoveGraph(AppState& app, uint32_t graphId) {
  MonitoringState& state = monitoringOf(app);
  closeGraph(state, state.graphs, graphId);
}

void closeObjectGraphs(AppState& app, uint32_t objectId) {
  if (!app.monitoring) return;  // no graph was ever opened
  MonitoringState& state = *app.monitoring;
  // The top byte tells the kind of object and the low 16 bits its slot: 0x02000005 is the
  // connector in slot 5.
  const uint32_t type = objectId >> 24, slot = objectId & 0xFFFFu;
  std::vector<uint32_t> ids;
  for (const auto& g : state.graphs.graphs) {
    // The bits between type and slot are ignored, so this finds the graphs of every definition of
    // the element.
    const bool ofElement = type == 0x01 && (g->nodeId >> 24) == kElementGraphType && (g->nodeId & 0xFFFFu) == slot;
    if (ofElement || (type == 0x02 && g->nodeId == connectorGraphId(static_cast<int32_t>(slot)))) ids.push_back(g->nodeId);
  }
  // The ids are gathered first, so that closing does not alter the list while it is being walked.
  for (uint32_t id : ids) closeGraph(state, state.graphs, id);
}

// Closes the graphs whose object has gone and shifts connector graphs along with their connectors.
// An element's graph is only checked, not moved. Returns true when a graph was moved or marked for
// closing.
bool followGraphObjects(MonitoringState& state, const Diagram& d) {
  GraphSet& set = state.graphs;
  std::vector<uint32_t> gone;
  bool moved = false;
  for (auto& g : set.graphs) {
    if (!g->owner) continue;
    const int32_t slot = static_cast<int32_t>(g->nodeId & 0xFFFFu);
    if ((g->nodeId >> 24) == kElementGraphType) {
      // Comparing addresses covers an emptied slot as well as one now held by a different object.
      // Owners are not dereferenced, as they may no longer exist.
      if (usedElement(d, slot) != g->owner) gone.push_back(g->nodeId);
      continue;
    }
    const Connector* c = liveConnector(d, slot);
    // An owner is not null at this point, so a missing connector also ends here and the code below
    // has a valid one.
    if (c != g->owner) {
      gone.push_back(g->nodeId);
      continue;
    }
    const irr::core::vector3df middle = connectorMiddle(*c);
    if (middle == g->anchor) continue;
    // Adding the shift, not setting the position, keeps any offset the user gave the graph. With
    // the anchor at (2, 0, 1) and the middle now at (3, 0, 1), a graph dragged to (2, 5, 1) goes
    // to (3, 5, 1).
    const irr::core::vector3df shift = middle - g->anchor;
    moveGraphBy(*g, shift.X, shift.Y, shift.Z);
    g->anchor = middle;
    moved = true;
  }
  for (uint32_t id : gone) closeGraph(state, set, id);
  return moved || !gone.empty();
}

void graphsAfterHistoryStep(AppState& app, const Change* change, bool undone) {
  if (!app.monitoring) return;
  // An undo and a redo in one frame: the graphs of what the first took away must not reach the
  // second.
  if (app.diagram) followGraphObjects(*app.monitoring, *app.diagram);
  if (!change || change->kind != ChangeElementGraphs) return;
  const auto* p = dynamic_cast<const ElementGraphsPayload*>(change->payload.get());
  if (!p) return;
  MonitoringState& state = *app.monitoring;
  // The map leads from the list the element had before this step to the one it has now, so an undo
  // takes the payload's lists in reverse.
  rekeyElementGraphs(state, state.graphs, p->slot,
                     undone ? definitionIndexMap(p->after, p->before) : definitionIndexMap(p->before, p->after));
}

// Does nothing when no open graph has this id; the same holds for turning and resizing.
void moveGraph(AppState& app, uint32_t graphId, float dx, float dy, float dz) {
  if (LiveGraph* g = monitoringOf(app).graphs.find(graphId)) moveGraphBy(*g, dx, dy, dz);
}

void rotateGraph(AppState& app, uint32_t graphId, float dx, float dy, float dz) {
  if (LiveGraph* g = monitoringOf(app).graphs.find(graphId)) rotateGraphBy(*g, dx, dy, dz);
}

void resizeGraph(AppState& app, uint32_t graphId, float dw, float dh) {
  MonitoringState& state = monitoringOf(app);
  // The scene may be null here; resizeGraphBy() then uses the one its node belongs to.
  if (LiveGraph* g = state.graphs.find(graphId)) resizeGraphBy(*g, state.graphs.drawing.scene, dw, dh);
}

bool openGraphsWindow(AppState& app, EditorHost& host, int32_t elementSlot) {
  L3Device* device = devwin::deviceInSlot(app, elementSlot);
  Element* e = elementInSlot(app, elementSlot);
  if (!device || !e) {
    showError(app, host, "Error", "Element not a L3 Device.");
    return false;
  }
  const int32_t id = objectWindowId(OBJWIN_GRAPHS, static_cast<uint16_t>(elementSlot));
  // The window opens with no graph and no metric chosen.
  return devwin::openFilledWindow(app, host, id, title(std::string(e->name)), kRect, *device, "Error opening graph window.",
                                  [e](Window& w) { return fillFor(w, *e, -1, -1); });
}

void graphsWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  if (action.kind != ObjectWindowAction::ForOwner || !action.window || !app.diagram) return;
  // A click on a window whose device is gone closes it.
  if (!devwin::deviceOfWindow(app, action)) return;
  // The element is looked up again from its slot at each event, so no pointer to it has to outlast
  // a change of the diagram.
  Element* e = elementInSlot(app, action.objectIndex);
  if (!e) return;
  windowClicked(app, host, *action.window, *e, action.objectIndex, action.widgetId);
}

}  // namespace topo
