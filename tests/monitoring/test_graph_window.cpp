// "Graphs of %s", driven as a user drives it: opened from the device's "L3 Options", graphs and
// metrics added, chosen by clicks through the window manager, fields typed and applied; then the
// element's definitions, the one kind-73 change each action leaves, undo and redo against a
// snapshot of the whole diagram with the window coming back, and the refused fields. The
// element's "Open Graphs" list, the connector's "Predef. Graphs" and the graph's "Remove" are
// driven through the context menus against snmpd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/commands.h"
#include "editing/commands_edit.h"
#include "editing/commands_monitoring.h"
#include "editing/context_menus.h"
#include "editing/menus.h"
#include "editing/object_window_events.h"
#include "editing/tools.h"
#include "history/change_capture.h"
#include "history/change_payloads.h"
#include "history/change_tracker.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "monitoring/graph_commands.h"
#include "monitoring/graph_window.h"
#include "monitoring/monitoring_state.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo::testing {
namespace {

using namespace graphwin;
using montest::Snmpd;

// Builds a small diagram with one L3 device and one L3 network, and gives the tests helpers that
// act through the popup and the window manager as a user would. The helpers use ASSERT, which
// leaves the helper but not the test that called it, so a test goes on after a failed click.
class GraphWindowTest : public CommandsTest {
 protected:
  // EXPECT is used here because the ASSERT macros return from the function, which a constructor
  // does not allow.
  GraphWindowTest() {
    mesh = meshRefOf(loadLibrary(2), 0);
    dev = addBox({0, 0, 0}, mesh);
    net = addBox({10, 0, 0}, mesh);
    setElementName(diagram(), dev, "r1");
    EXPECT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
    EXPECT_TRUE(setElementL3Kind(diagram(), net, L3KindNetwork));
    // Read, changed and written back, so the other properties keep their values. ADD METRIC copies
    // this address and community into a new metric, which the first test checks.
    L3DeviceProperties p = getDeviceProperties(device());
    p.mgmtIPv4 = {127, 0, 0, 1};
    p.community = Snmpd::kCommunity;
    setDeviceProperties(device(), p);
  }

  // Looked up again at each call, because delete, undo and redo can take the element away or bring
  // it back. The element must exist and be an L3 device, as the result is dereferenced unchecked.
  L3Device& device() { return *elementL3Device(diagram(), dev); }
  Element& element() { return *diagram().elementSlots[static_cast<size_t>(dev)]; }
  // Copies of the definitions, so that a later action on the window cannot change what a test has
  // already read.
  std::vector<GraphDefinition> graphs() {
    std::vector<GraphDefinition> out;
    for (const auto& g : element().graphs) out.push_back(*g);
    return out;
  }
  int32_t windowId() const { return objectWindowId(OBJWIN_GRAPHS, static_cast<uint16_t>(dev)); }
  Window* window() { return app.extraWindows.find(windowId()); }
  // A window can be known to extraWindows and still be closed, so both are asked.
  bool shown() {
    Window* w = window();
    return w && app.windowManager->isOpen(*w);
  }

  void choosePopupItem(int32_t id) {
    ASSERT_TRUE(app.windowManager->popup.open);
    // The hit is made by hand and skips the mouse position; id is the item's own id within the
    // popup that is open now. Choosing an item with a submenu opens the next popup, so a path
    // through the menus is a series of these calls.
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = id;
    popupItemChosen(app, host, hit);
  }
  std::vector<std::string> popupTexts() {
    std::vector<std::string> out;
    for (const auto& item : app.windowManager->popup.items) out.push_back(item.text);
    return out;
  }
  // Right click on the device, "L3 Dev. Options", "Edit Graphs".
  void openFromMenu() {
    openContextMenu(app, host, 300, 200, elementId(dev));
    choosePopupItem(3);
    choosePopupItem(4);
    ASSERT_TRUE(shown());
  }

  // Null when there is no window or no such widget. The pointer belongs to the window, whose
  // widgets change with the chosen graph and metric, so it is fetched again for each action.
  const Widget* widget(uint16_t id) {
    Window* w = window();
    if (!w) return nullptr;
    for (const auto& wd : w->widgets)
      if (wd->id == id) return wd.get();
    return nullptr;
  }
  void clickAt(int x, int y) {
    UiHit hit;
    // The window manager finds what lies at the point, so a widget that is covered or misplaced
    // fails here or acts wrongly instead of being triggered by its id. The hit then goes on to the
    // diagram's event handling.
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    diagramWindowEvent(app, host, hit);
  }
  void click(uint16_t id) {
    Window* w = window();
    ASSERT_NE(w, nullptr);
    const Widget* wd = widget(id);
    ASSERT_NE(wd, nullptr) << "widget " << id;
    app.windowManager->openWindow(*w, host.time);
    // Widget positions count from below the title bar, so the window's corner and the bar's height
    // are added. A widget from 10 to 90 in a window at left 100 is clicked at x 150.
    clickAt(w->left + (wd->left + wd->right) / 2, w->top + kTitleBarHeight + (wd->top + wd->bottom) / 2);
  }
  // A check box takes clicks on its square.
  void tick(uint16_t id) {
    // w needs no check of its own: widget() finds nothing without a window, and the ASSERT then
    // returns before w is used.
    Window* w = window();
    const Widget* wd = widget(id);
    ASSERT_NE(wd, nullptr) << "check box " << id;
    app.windowManager->openWindow(*w, host.time);
    clickAt(w->left + wd->left + 7, w->top + kTitleBarHeight + wd->top + 7);
  }
  // A row of a list box, or an entry of an option list.
  void clickRow(uint16_t list, int row) {
    Window* w = window();
    const Widget* wd = widget(list);
    ASSERT_NE(wd, nullptr) << "list " << list;
    app.windowManager->openWindow(*w, host.time);
    // Null for an option list, which has no scroll position and starts at the widget's own top; a
    // list box has its first row 16 pixels further down and may be scrolled.
    const auto* box = wd->as<ListBoxData>();
    const int first = box ? box->firstVisible : 0;
    const int top = box ? w->top + wd->top + 16 : w->top + kTitleBarHeight + wd->top;
    // Rows are 15 pixels high and 7 is the middle of one. Row 2 with nothing scrolled away lies at
    // top + 37, with one row scrolled away at top + 22. Nothing scrolls here, so the row must be
    // visible already.
    clickAt(w->left + wd->left + 20, top + 15 * (row - first) + 7);
  }
  // Puts the text straight into the edit box, replacing what was there, without key events. The
  // definition takes it over when the test clicks the matching APPLY button.
  void type(uint16_t id, const std::string& text) {
    Window* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(setEditText(*w, id, text.c_str())) << "edit box " << id;
  }
  // Labels and group titles together, in the order of the window's widgets, so one comparison
  // shows which parts of the window are built and which are not.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    Window* w = window();
    if (!w) return out;
    for (const auto& wd : w->widgets) {
      if (const auto* l = wd->as<LabelData>()) out.push_back(l->text);
      if (const auto* g = wd->as<GroupBoxData>()) out.push_back(g->title);
    }
    return out;
  }
  std::string caption(uint16_t id) {
    const Widget* wd = widget(id);
    const auto* b = wd ? wd->as<ButtonData>() : nullptr;
    // A text no button carries, so a missing button or a widget of another kind fails the
    // comparison with a readable value.
    return b ? b->caption : "<none>";
  }

  int changes() const { return app.changeTracker->changeCount(); }
  // At least one change must have been recorded, since back() on an empty list is undefined;
  // expectGraphChange() asserts this first.
  const Change& lastChange() const { return *app.changeTracker->changes.back(); }
  std::string message() const { return host.messages.empty() ? "" : host.messages.back().line1; }
  std::string message2() const { return host.messages.empty() ? "" : host.messages.back().line2; }
  // Resets the modal state together with the list of messages, so that the next action starts
  // without a dialog and an empty list again means that nothing was reported.
  void dismissMessage() {
    app.modalState = MODAL_NONE;
    host.messages.clear();
  }

  void expectGraphChange() {
    ASSERT_GT(changes(), 0);
    EXPECT_EQ(lastChange().kind, ChangeElementGraphs);
    // Null when the payload is of another type, so a change with the right kind but the wrong
    // content is caught too.
    const auto* p = dynamic_cast<const ElementGraphsPayload*>(lastChange().payload.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->slot, dev);
  }

  // Undo then redo the last change from the toolbar, twice, comparing the whole diagram; after
  // each step the window is open again, built from the restored records.
  void undoAndRedo(const DiagramSnapshot& before, const DiagramSnapshot& after) {
    // Each pass ends with a redo, so the diagram is left as the action made it and the next step
    // can build on it. The second pass shows that a redone change can be undone again.
    for (int pass = 0; pass < 2; ++pass) {
      runMenuCommand(app, host, TOOL_UNDO);
      EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
      EXPECT_TRUE(shown());
      runMenuCommand(app, host, TOOL_REDO);
      EXPECT_EQ(diffSnapshots(after, snapshotOf(diagram())), "");
      EXPECT_TRUE(shown());
    }
    EXPECT_TRUE(host.messages.empty()) << message();
  }

  // Slot numbers in the diagram, not object ids: elementId(dev) makes the id that menus and the
  // selection take.
  int32_t mesh = 0, dev = -1, net = -1;
};

TEST_F(GraphWindowTest, EditGraphsOpensTheWindowOfTheDeviceWithItsLists) {
  openFromMenu();
  EXPECT_STREQ(window()->title, "Graphs of r1");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Graph List", "No graphs"}));
  EXPECT_EQ(caption(kAddGraph), "ADD GRAPH");
  EXPECT_EQ(caption(kDeleteGraph), "DELETE GRAPH");
  // Without a chosen graph its fields are not built at all, rather than shown empty.
  EXPECT_EQ(widget(kGraphName), nullptr);
  // Opening the window must not leave a change for undo.
  EXPECT_EQ(changes(), 0);

  click(kAddGraph);
  expectGraphChange();
  ASSERT_EQ(graphs().size(), 1u);
  // The new graph is chosen at once: its fields and its empty metric list appear without a click
  // on the graph list.
  EXPECT_EQ(labels(), (std::vector<std::string>{"Graph List", "Graph New Graph", "Name", "Graph Type",
                                                "Poll Interval (s)", "Num. Points", "Background Color", "Text Color",
                                                "Metrics of Graph", "No metrics defined"}));
  EXPECT_EQ(caption(kApplyGraph), "APPLY GRAPH");
  EXPECT_EQ(caption(kAddMetric), "ADD METRIC");
  EXPECT_EQ(caption(kDeleteMetric), "DELETE METRIC");
  const auto* types = widgetDataAs<OptionListData>(*window(), kGraphType);
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->count, 3);
  // The index in this list is the stored graph type, so row 2 clicked below gives graphType 2.
  EXPECT_STREQ(types->options[2].data(), "Difference/seconds");

  click(kAddMetric);
  expectGraphChange();
  ASSERT_EQ(graphs()[0].metrics.size(), 1u);
  const MetricDefinition m = graphs()[0].metrics[0];
  EXPECT_EQ(m.name, "New Metric");
  EXPECT_EQ(m.host, "127.0.0.1");  // the device's management address and community
  EXPECT_EQ(m.community, Snmpd::kCommunity);
  EXPECT_EQ(m.target, ".1.3.6.1.2.1.");
  const std::vector<std::string> l = labels();
  // The metric's part comes last in the window: its title and six field names, of which the last
  // names the target field.
  EXPECT_EQ(std::vector<std::string>(l.end() - 7, l.end()),
            (std::vector<std::string>{"Metric New Metric", "Name", "Line Color", "Metric Type", "Host", "Community",
                                      "OID"}));
  EXPECT_EQ(caption(kApplyMetric), "APPLY METRIC");
  // Choosing an interface type names the field "If name".
  clickRow(kMetricType, 1);
  EXPECT_EQ(labels().back(), "If name");
  Window* w = window();
  // Checked with all three parts of the window built, when it is fullest. right is compared with
  // the window's width as it stands, bottom with the title bar added, because widgets count from
  // below the bar.
  for (const auto& wd : w->widgets) {
    EXPECT_GE(wd->left, 0);
    EXPECT_LE(wd->right, w->right - w->left) << "widget " << wd->id;
    EXPECT_LE(wd->bottom + kTitleBarHeight, w->bottom - w->top) << "widget " << wd->id;
  }

  // The network is no device: no window, and the user is told.
  EXPECT_FALSE(openObjectWindowFor(app, host, OBJWIN_GRAPHS, net));
  EXPECT_EQ(message(), "Element not a L3 Device.");
}

TEST_F(GraphWindowTest, EachActionIsOneChangeThatUndoAndRedoTakeBackAndGiveAgain) {
  openFromMenu();
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  // The steps run in this order and build on one another: the second metric and the second graph
  // are added just to be deleted, which must leave the edited first ones as they were.
  std::vector<Step> steps = {
      {"ADD GRAPH", [&] { click(kAddGraph); }},
      {"APPLY GRAPH", [&] {
         // The undo and redo after a step build the window again, so the steps that need a graph
         // or a metric choose it themselves.
         clickRow(kGraphList, 0);
         type(kGraphName, "uplink");
         clickRow(kGraphType, 2);
         // Typed in seconds and stored in milliseconds: 15 becomes 15000.
         type(kInterval, "15");
         type(kPoints, "100");
         tick(kBytesToBits);
         click(kApplyGraph);
       }},
      {"ADD METRIC", [&] {
         clickRow(kGraphList, 0);
         click(kAddMetric);
       }},
      {"APPLY METRIC", [&] {
         clickRow(kGraphList, 0);
         clickRow(kMetricList, 0);
         type(kMetricName, "in");
         // Type 3 reads an interface column, so the target typed next is an interface name and not
         // an OID.
         clickRow(kMetricType, 3);
         type(kTarget, "eth0");
         type(kHost, "192.0.2.7");
         type(kCommunity, "private");
         click(kApplyMetric);
       }},
      {"a second metric", [&] {
         clickRow(kGraphList, 0);
         click(kAddMetric);
       }},
      {"DELETE METRIC", [&] {
         clickRow(kGraphList, 0);
         clickRow(kMetricList, 1);
         click(kDeleteMetric);
       }},
      {"a second graph", [&] { click(kAddGraph); }},
      {"DELETE GRAPH", [&] {
         clickRow(kGraphList, 1);
         click(kDeleteGraph);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Count and snapshot are taken before the action; choosing rows and typing belong to it too,
    // and must add nothing to the single change expected.
    const int count = changes();
    const DiagramSnapshot before = snapshotOf(diagram());
    s.act();
    ASSERT_TRUE(host.messages.empty()) << message() << " / " << message2();
    EXPECT_EQ(changes(), count + 1);
    expectGraphChange();
    const DiagramSnapshot after = snapshotOf(diagram());
    // Without this a step that did nothing would pass, as undo and redo would then compare equal
    // states.
    EXPECT_NE(diffSnapshots(before, after), "");
    undoAndRedo(before, after);
  }
  ASSERT_EQ(graphs().size(), 1u);
  // Every step has been undone and redone twice by now, so these values come from restored records
  // and not straight from the typed fields.
  const GraphDefinition g = graphs()[0];
  EXPECT_EQ(g.name, "uplink");
  EXPECT_EQ(g.graphType, 2);
  EXPECT_EQ(g.pollIntervalMs, 15000);
  EXPECT_EQ(g.points, 100);
  EXPECT_EQ(g.bytesToBits, 1);
  ASSERT_EQ(g.metrics.size(), 1u);
  EXPECT_EQ(g.metrics[0].name, "in");
  EXPECT_EQ(g.metrics[0].metricType, 3);
  EXPECT_EQ(g.metrics[0].target, "eth0");
  EXPECT_EQ(g.metrics[0].host, "192.0.2.7");
  EXPECT_EQ(g.metrics[0].community, "private");
}

TEST_F(GraphWindowTest, NumbersOutsideTheirRangesAreRefusedAndNothingChanges) {
  openFromMenu();
  click(kAddGraph);
  clickRow(kGraphList, 0);
  // The cases lie just outside 5 to 300 seconds and 4 to 100 points, with an empty text and one
  // that is no number. field is the label the second line of the message must show.
  struct Case {
    const char* interval;
    const char* points;
    const char* field;
  } cases[] = {{"4", "10", "Poll Interval (s)"}, {"301", "10", "Poll Interval (s)"}, {"", "10", "Poll Interval (s)"},
               {"10", "3", "Num. Points"}, {"10", "101", "Num. Points"}, {"10", "x", "Num. Points"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + " / " + c.points);
    const int count = changes();
    // Both fields are typed in every case, so that no refused text of the case before remains and
    // the message can be about one field alone.
    type(kInterval, c.interval);
    type(kPoints, c.points);
    click(kApplyGraph);
    EXPECT_EQ(message2(), c.field);
    EXPECT_EQ(changes(), count);
    // Still the values of a new graph, 10 seconds and 10 points: the valid field of the pair is
    // not applied either.
    EXPECT_EQ(graphs()[0].pollIntervalMs, 10000);
    EXPECT_EQ(graphs()[0].points, 10);
    dismissMessage();
  }
  // The ends of the ranges are taken.
  type(kInterval, "300");
  type(kPoints, "4");
  click(kApplyGraph);
  EXPECT_TRUE(host.messages.empty()) << message();
  EXPECT_EQ(graphs()[0].pollIntervalMs, 300000);
  EXPECT_EQ(graphs()[0].points, 4);
}

// ---- the commands against an agent ------------------------------------------------------------

class GraphCommandsTest : public GraphWindowTest {
 protected:
  // The agent's port is known once it runs, so it is added here to the properties the base
  // constructor wrote. Without an agent these tests are skipped and do not fail.
  void SetUp() override {
    if (!agent.ready()) GTEST_SKIP() << "snmpd did not start";
    L3DeviceProperties p = getDeviceProperties(device());
    p.snmpPort = agent.port();
    setDeviceProperties(device(), p);
  }
  MonitoringState& state() { return monitoringOf(app); }
  Snmpd agent;
};

TEST_F(GraphCommandsTest, OpenGraphsListsTheDefinitionsAndOpensTheChosenOneAboveTheElement) {
  auto good = std::make_shared<Graph>();
  good->name = "counter";
  MetricDefinition m;
  m.target = std::string(Snmpd::kPassBase) + ".1";
  m.host = "127.0.0.1";
  m.community = Snmpd::kCommunity;
  good->metrics.push_back(m);
  auto empty = std::make_shared<Graph>();
  empty->name = "empty";
  // Set directly on the element, without a recorded change, since opening graphs and not editing
  // them is tested here.
  element().graphs = {good, empty};

  openContextMenu(app, host, 300, 200, elementId(dev));
  choosePopupItem(3);
  EXPECT_NE(std::find(popupTexts().begin(), popupTexts().end(), "Open Graphs"), popupTexts().end());
  choosePopupItem(3);
  EXPECT_EQ(popupTexts(), (std::vector<std::string>{"counter", "empty"}));
  // In the list of graphs the item id is the definition's index, so 1 is the graph without
  // metrics.
  choosePopupItem(1);
  EXPECT_EQ(message(), "Graph definition is not valid.");
  EXPECT_EQ(message2(), "Too few or too many metrics");
  dismissMessage();
  EXPECT_TRUE(state().graphs.graphs.empty());

  openContextMenu(app, host, 300, 200, elementId(dev));
  choosePopupItem(3);
  choosePopupItem(3);
  choosePopupItem(0);
  EXPECT_TRUE(host.messages.empty()) << message() << " / " << message2();
  const LiveGraph* g = state().graphs.find(elementGraphId(0, dev));
  ASSERT_NE(g, nullptr);
  // The graph opens one unit above the element, Y being the height.
  EXPECT_EQ(g->position, element().position + irr::core::vector3df(0, 1, 0));
  EXPECT_NE(g->node, nullptr);
  EXPECT_NE(g->texture, nullptr);

  // The graph's own menu removes it, and its sampler with it.
  openContextMenu(app, host, 300, 200, g->nodeId);
  EXPECT_EQ(popupTexts(), (std::vector<std::string>{"Remove"}));
  // The live graph is gone after this, so g must not be used any more.
  choosePopupItem(0);
  EXPECT_TRUE(state().graphs.graphs.empty());
  for (auto& p : state().pollers) {
    // The poller's thread works on the same list, so it may be read only under this lock.
    std::unique_lock<std::mutex> lock = p->lockForChange();
    EXPECT_TRUE(p->samplers().empty());
  }
}

TEST_F(GraphCommandsTest, DraggingMovesTurnsAndSizesTheGraphAndTheWheelLiftsIt) {
  auto def = std::make_shared<Graph>();
  MetricDefinition m;
  m.target = std::string(Snmpd::kPassBase) + ".1";
  m.host = "127.0.0.1";
  m.community = Snmpd::kCommunity;
  def->metrics.push_back(m);
  element().graphs = {def};
  runOpenElementGraph(app, host, dev, 0);
  ASSERT_TRUE(host.messages.empty()) << message2();
  const uint32_t id = elementGraphId(0, dev);
  LiveGraph& g = *state().graphs.find(id);
  // Fixed settings, because the expected distances below depend on how pixels are scaled.
  app.settings.freezeMouseWhileMove = 0;
  app.settings.mouseSpeedFactor = 1.0f;
  ToolState& t = toolStateOf(app);
  auto drag = [&](int state, int dx, int dy) {
    app.interactionState = state;
    t.graph = id;
    // The start point is set for each drag, so a drag moves by just dx and dy and does not add to
    // the one before.
    app.lastMouseX = 400;
    app.lastMouseY = 300;
    mouseMoved(app, host, 400 + dx, 300 + dy);
  };
  const irr::core::vector3df start = g.position;
  drag(STATE_GRAPH_MOVING, 100, -50);  // across and up the screen: over the floor, never up
  EXPECT_FLOAT_EQ(g.position.Y, start.Y);
  // 100 and 50 pixels give 1 and 0.5 units, 0.01 a pixel. The directions depend on the camera, so
  // the length of the move is compared and not its parts.
  EXPECT_NEAR((g.position - start).getLength(), std::sqrt(1.0f + 0.25f), 1e-4f);
  EXPECT_EQ(g.node->getPosition(), g.position);
  drag(STATE_GRAPH_ROTATING, 20, 10);
  // Half a degree a pixel: 20 across turns 10 about Y, 10 down turns 5 about X.
  EXPECT_EQ(g.rotation, irr::core::vector3df(5, 10, 0));
  drag(STATE_GRAPH_RESIZING, 10, 0);
  EXPECT_FLOAT_EQ(g.width, 2.5f);
  EXPECT_FLOAT_EQ(g.height, 2.5f);
  drag(STATE_GRAPH_RESIZING, -200, 0);
  // A long pull inward stops at the smallest width, 0.1, and does not reach zero or turn the board
  // inside out.
  EXPECT_FLOAT_EQ(g.width, 0.1f);
  // After a move the wheel lifts the graph, and never below the floor.
  app.interactionState = STATE_GRAPH_MOVED;
  const float y = g.position.Y;
  mouseWheel(app, host, 400, 300, 3.0f);
  EXPECT_FLOAT_EQ(g.position.Y, y + 0.3f);
  mouseWheel(app, host, 400, 300, -100.0f);
  // One wheel unit is 0.1, so 3 lifts the graph from 1 to 1.3; -100 would take it 10 down to -8.7,
  // and it stops at 0.
  EXPECT_FLOAT_EQ(g.position.Y, 0.0f);
  EXPECT_EQ(changes(), 0);  // live graphs are not part of the diagram's history
}

TEST_F(GraphCommandsTest, DeletingAnElementOrAConnectorClosesItsGraphs) {
  auto def = std::make_shared<Graph>();
  MetricDefinition m;
  m.target = std::string(Snmpd::kPassBase) + ".1";
  m.host = "127.0.0.1";
  m.community = Snmpd::kCommunity;
  def->metrics.push_back(m);
  // The same definition twice still gives two live graphs, because the id is made from the index
  // and the element.
  element().graphs = {def, def};
  const int32_t c = link(dev, net);
  Connector& k = *diagram().connectorSlots[static_cast<size_t>(c)];
  ASSERT_NE(createConnectorInterface(k.l3Interface, &k, &device(), elementL3Network(diagram(), net)), nullptr);
  // The predefined graph looks the interface up at the agent by this name, and "lo" is one the
  // agent has.
  k.l3Interface->name = "lo";
  runOpenElementGraph(app, host, dev, 0);
  runOpenElementGraph(app, host, dev, 1);
  runPredefinedGraph(app, host, c, PredefinedBps32);
  ASSERT_TRUE(host.messages.empty()) << message2();
  ASSERT_EQ(state().graphs.graphs.size(), 3u);

  // The connector goes first, while the device still exists, to show that its graph alone closes
  // and the element's two stay.
  select(connectorId(c));
  ASSERT_TRUE(deleteSelection(app));
  EXPECT_EQ(state().graphs.find(connectorGraphId(c)), nullptr);
  EXPECT_EQ(state().graphs.graphs.size(), 2u);
  select(elementId(dev));
  ASSERT_TRUE(deleteSelection(app));
  EXPECT_TRUE(state().graphs.graphs.empty());
  irr::core::array<irr::scene::ISceneNode*> nodes;
  app.graphics->sceneManager->getSceneNodesFromType(irr::scene::ESNT_MESH, nodes);
  // The list of live graphs could be empty while boards are still drawn, so the scene is searched
  // as well.
  for (irr::u32 i = 0; i < nodes.size(); ++i) EXPECT_FALSE(isGraphId(static_cast<uint32_t>(nodes[i]->getID())));
}

// The graphs' node ids in the scene, each of them a graph id.
std::vector<uint32_t> boardIds(irr::scene::ISceneManager* scene) {
  std::vector<uint32_t> out;
  irr::core::array<irr::scene::ISceneNode*> nodes;
  scene->getSceneNodesFromType(irr::scene::ESNT_MESH, nodes);
  for (irr::u32 i = 0; i < nodes.size(); ++i)
    if (isGraphId(static_cast<uint32_t>(nodes[i]->getID()))) out.push_back(static_cast<uint32_t>(nodes[i]->getID()));
  // Sorted, so that comparisons do not depend on the order of the nodes in the scene.
  std::sort(out.begin(), out.end());
  return out;
}

// A definition that opens against the test agent: one metric on a fixed OID of it.
std::shared_ptr<Graph> counterGraph(const char* name) {
  auto def = std::make_shared<Graph>();
  def->name = name;
  MetricDefinition m;
  m.target = std::string(Snmpd::kPassBase) + ".1";
  m.host = "127.0.0.1";
  m.community = Snmpd::kCommunity;
  def->metrics.push_back(m);
  return def;
}

TEST_F(GraphCommandsTest, GraphsOfObjectsThatRedoTakesAwayCloseAndNoneSurvivesIntoALaterStep) {
  element().graphs = {counterGraph("a")};
  const int32_t c = link(dev, net);
  Connector& k = *diagram().connectorSlots[static_cast<size_t>(c)];
  ASSERT_NE(createConnectorInterface(k.l3Interface, &k, &device(), elementL3Network(diagram(), net)), nullptr);
  k.l3Interface->name = "lo";

  // Deleted and given back by undo, the connector gets its graph again; redo deletes it again.
  select(connectorId(c));
  ASSERT_TRUE(deleteSelection(app));
  // Leaves the deletion ready to be redone. The graph opened next is not a recorded change, so the
  // redo below still finds it.
  undoChange(app, host);
  ASSERT_NE(liveConnector(diagram(), c), nullptr);
  runPredefinedGraph(app, host, c, PredefinedBps32);
  ASSERT_TRUE(host.messages.empty()) << message2();
  ASSERT_NE(state().graphs.find(connectorGraphId(c)), nullptr);
  redoChange(app, host);
  EXPECT_EQ(state().graphs.find(connectorGraphId(c)), nullptr);
  EXPECT_TRUE(boardIds(app.graphics->sceneManager).empty());

  // The same for the element; its undo then brings the element back without the old graph.
  select(elementId(dev));
  ASSERT_TRUE(deleteSelection(app));
  undoChange(app, host);
  runOpenElementGraph(app, host, dev, 0);
  ASSERT_TRUE(host.messages.empty()) << message2();
  ASSERT_EQ(state().graphs.graphs.size(), 1u);
  redoChange(app, host);
  EXPECT_TRUE(state().graphs.graphs.empty());
  undoChange(app, host);
  // Undo restores the element and its definitions but opens no graph; the user has to do that
  // again.
  EXPECT_TRUE(state().graphs.graphs.empty());
  EXPECT_TRUE(boardIds(app.graphics->sceneManager).empty());
  for (auto& p : state().pollers) {
    std::unique_lock<std::mutex> lock = p->lockForChange();
    EXPECT_TRUE(p->samplers().empty());
  }

  // The frame's check alone closes the graph of an element gone by any other way.
  runOpenElementGraph(app, host, dev, 0);
  ASSERT_EQ(state().graphs.graphs.size(), 1u);
  // False says that nothing had to be closed or moved.
  EXPECT_FALSE(followGraphObjects(state(), diagram()));
  // Deletes in the model directly, past the command that closes graphs itself, so the check in the
  // next line has to notice it.
  ASSERT_TRUE(deleteElement(diagram(), dev, app.scene));
  EXPECT_TRUE(followGraphObjects(state(), diagram()));
  EXPECT_TRUE(state().graphs.graphs.empty());
}

TEST_F(GraphCommandsTest, AConnectorsGraphFollowsTheMiddleOfItsEndsThroughMovesUndoAndRedo) {
  const int32_t c = link(dev, net);
  Connector& k = *diagram().connectorSlots[static_cast<size_t>(c)];
  ASSERT_NE(createConnectorInterface(k.l3Interface, &k, &device(), elementL3Network(diagram(), net)), nullptr);
  k.l3Interface->name = "lo";
  runPredefinedGraph(app, host, c, PredefinedBps32);
  ASSERT_TRUE(host.messages.empty()) << message2();
  LiveGraph& g = *state().graphs.find(connectorGraphId(c));
  // The middle of the two ends at (0, 0, 0) and (10, 0, 0).
  ASSERT_EQ(g.position, irr::core::vector3df(5, 0, 0));

  // The network element moves as a recorded move does it.
  auto payload = captureMove(diagram(), {elementId(net)});
  ASSERT_NE(payload, nullptr);
  ASSERT_TRUE(moveElementTo(diagram(), net, {10, 2, 4}, app.scene));
  completeMove(diagram(), *payload);
  app.changeTracker->recordChange(ChangeObjectsMoved, std::move(payload));
  EXPECT_TRUE(followGraphObjects(state(), diagram()));
  // Half of the way from (0, 0, 0) to (10, 2, 4).
  EXPECT_EQ(g.position, irr::core::vector3df(5, 1, 2));
  EXPECT_EQ(g.node->getPosition(), g.position);
  EXPECT_FALSE(followGraphObjects(state(), diagram())) << "nothing moved since";

  // A board the user dragged aside keeps its offset from the middle.
  moveGraph(app, g.nodeId, 1, 0, 0);
  undoChange(app, host);
  // Undo puts the network back, so the middle is (5, 0, 0) again, and the offset of 1 along X is
  // added. The graph has moved with the undo itself, without a call of followGraphObjects here.
  EXPECT_EQ(g.position, irr::core::vector3df(6, 0, 0));
  redoChange(app, host);
  EXPECT_EQ(g.position, irr::core::vector3df(6, 1, 2));
  EXPECT_EQ(g.node->getPosition(), g.position);
}

TEST_F(GraphCommandsTest, DeletingADefinitionClosesItsGraphAndRenumbersTheOnesAfterIt) {
  element().graphs = {counterGraph("a"), counterGraph("b"), counterGraph("c")};
  for (int i = 0; i < 3; ++i) runOpenElementGraph(app, host, dev, i);
  ASSERT_TRUE(host.messages.empty()) << message2();
  auto nameAt = [&](int index) {
    const LiveGraph* g = state().graphs.find(elementGraphId(index, dev));
    // "-" stands for an index with no open graph, so that expectOpen can compare closed places
    // too.
    return g ? g->name : std::string("-");
  };
  auto expectOpen = [&](const std::vector<std::string>& names) {
    std::vector<std::string> open;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3; ++i) {
      open.push_back(nameAt(i));
      if (open.back() != "-") ids.push_back(elementGraphId(i, dev));
    }
    // The ids are collected in index order and boardIds() sorts its own, so the comparison counts
    // on ids that rise with the index.
    EXPECT_EQ(open, names);
    EXPECT_EQ(boardIds(app.graphics->sceneManager), ids) << "a board carries its graph's id";
  };
  openFromMenu();
  clickRow(kGraphList, 1);
  click(kDeleteGraph);
  ASSERT_TRUE(host.messages.empty()) << message();
  // "b" is closed, and "c" moves from index 2 to 1 without being closed; its board must take the
  // new id as well.
  expectOpen({"a", "c", "-"});
  undoChange(app, host);
  // The definition "b" is back but its graph stays closed, while "c" returns to index 2.
  expectOpen({"a", "-", "c"});
  redoChange(app, host);
  expectOpen({"a", "c", "-"});
  // Undoing the addition of a definition closes the graph opened from it.
  openFromMenu();
  click(kAddGraph);
  element().graphs.back() = counterGraph("d");  // a definition that opens, as editing would make it
  runOpenElementGraph(app, host, dev, 2);
  expectOpen({"a", "c", "d"});
  undoChange(app, host);
  expectOpen({"a", "c", "-"});
}

TEST(GraphDefinitionMoves, EachOldIndexGoesWhereTheChangedListHasIt) {
  auto def = [](const char* name) {
    GraphDefinition g;
    g.name = name;
    return g;
  };
  // Different names make the definitions unequal, which is how the map tells them apart.
  const GraphDefinition a = def("a"), b = def("b"), c = def("c"), b2 = def("b2");
  struct Case {
    const char* what;
    std::vector<GraphDefinition> before, after;
    std::vector<int32_t> map;
  };
  // map has one entry for each old index: the new index, or -1 if the definition is gone. From {a,
  // b, c} to {a, c}, a stays 0, b gives -1 and c goes from 2 to 1. An edited definition equals
  // none of the old ones and still keeps its place, so its open graph is not lost. Of two equal
  // ones the first keeps its index.
  const std::vector<Case> cases = {
      {"unchanged", {a, b, c}, {a, b, c}, {0, 1, 2}},
      {"added at the end", {a, b}, {a, b, c}, {0, 1}},
      {"last removed", {a, b, c}, {a, b}, {0, 1, -1}},
      {"first removed", {a, b, c}, {b, c}, {-1, 0, 1}},
      {"middle removed", {a, b, c}, {a, c}, {0, -1, 1}},
      {"put back in the middle", {a, c}, {a, b, c}, {0, 2}},
      {"edited in place", {a, b, c}, {a, b2, c}, {0, 1, 2}},
      {"all removed", {a, b}, {}, {-1, -1}},
      {"from nothing", {}, {a}, {}},
      {"one of two equal ones removed", {a, a}, {a}, {0, -1}},
  };
  for (const Case& k : cases) EXPECT_EQ(definitionIndexMap(k.before, k.after), k.map) << k.what;
}

TEST_F(GraphCommandsTest, PredefinedTrafficGraphsOfAnInterfaceOpenWithTheirCountersOfBothWidths) {
  // The device's connector to the network carries its interface "lo", the agent's loopback.
  const int32_t c = link(dev, net);
  Connector& k = *diagram().connectorSlots[static_cast<size_t>(c)];
  ASSERT_NE(createConnectorInterface(k.l3Interface, &k, &device(), elementL3Network(diagram(), net)), nullptr);
  k.l3Interface->name = "lo";

  GraphDefinition def;
  irr::core::vector3df at;
  uint16_t port = 0;
  for (int choice : {PredefinedBps32, PredefinedBps64}) {
    SCOPED_TRACE(choice);
    // An empty text means success; def, at and port are then filled in, and otherwise the text is
    // the reason.
    ASSERT_EQ(predefinedGraph(diagram(), c, choice, def, at, port), "");
    EXPECT_EQ(def.name, "r1 lo");
    EXPECT_EQ(def.graphType, 2);
    EXPECT_EQ(def.bytesToBits, 1);
    EXPECT_EQ(def.pollIntervalMs, choice == PredefinedBps32 ? 15000 : 10000);
    EXPECT_EQ(def.points, 100);
    ASSERT_EQ(def.metrics.size(), 2u);
    EXPECT_EQ(def.metrics[0].name, "Input  (bps)");
    EXPECT_EQ(def.metrics[1].name, "Output (bps)");
    EXPECT_EQ(def.metrics[0].metricType, choice == PredefinedBps32 ? 1 : 3);
    EXPECT_EQ(def.metrics[1].metricType, choice == PredefinedBps32 ? 2 : 4);
    EXPECT_EQ(def.metrics[1].colour[1], 128);
    EXPECT_EQ(at, irr::core::vector3df(5, 0, 0));
    EXPECT_EQ(port, agent.port());

    runPredefinedGraph(app, host, c, choice);
    EXPECT_TRUE(host.messages.empty()) << message() << " / " << message2();
    const LiveGraph* g = state().graphs.find(connectorGraphId(c));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nodeId >> 24, 7u);
    EXPECT_EQ(g->valueType, choice == PredefinedBps32 ? kSnmpCounter32 : kSnmpCounter64);
    // Both choices use the connector's one graph id, so the graph is removed here and find()
    // cannot return the old one for the next choice.
    runRemoveGraph(app, g->nodeId);
    EXPECT_TRUE(state().graphs.graphs.empty());
  }

  // The reasons a predefined graph cannot be made.
  k.l3Interface->name = "nosuch0";
  // This name is missing at the agent, not in the diagram, so the reason appears on opening and
  // the whole command is run. The two below are found by predefinedGraph itself, without the
  // agent.
  runPredefinedGraph(app, host, c, PredefinedBps64);
  EXPECT_EQ(message(), "Error creating Graph");
  EXPECT_EQ(message2(), "If nosuch0 not found");
  dismissMessage();
  L3Network* network = k.l3Interface->network;
  k.l3Interface->network = nullptr;
  EXPECT_EQ(predefinedGraph(diagram(), c, PredefinedBps32, def, at, port), "Data corruption in L3Net.");
  // Put back, so that the missing interface is the one reason left for the last check. The
  // interface is destroyed last because the checks above need it.
  k.l3Interface->network = network;
  k.l3Interface.reset();
  EXPECT_EQ(predefinedGraph(diagram(), c, PredefinedBps32, def, at, port), "Interface is not a l3 interface.");
}

}  // namespace
}  // namespace topo::testing
