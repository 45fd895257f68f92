// "Monitors of %s", driven as a user drives it: opened from the device's "L3 Options", rows and
// types chosen by clicks through the window manager, fields typed; then the device's monitor
// records, the one change each action leaves in the history, undo and redo against a snapshot of
// the whole diagram, the window that comes back after them, the messages, and "Test Now" against
// snmpd, a TCP listener and ping on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/commands.h"
#include "editing/context_menus.h"
#include "editing/menus.h"
#include "editing/object_window_events.h"
#include "history/change_payloads.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo::testing {
namespace {

using montest::Snmpd;

// Widget ids of the window, as a user finds them by their labels.
enum : uint16_t {
  // The numbers must equal the ids the window gives its widgets. Those from 20 exist even with no
  // monitor chosen, the name, type and frequency boxes appear once a row is chosen, and those from
  // 40 depend on the monitor type.
  kList = 20, kAdd = 21, kDelete = 22,
  kName = 30, kType = 31, kFrequency = 32, kSave = 33, kTestNow = 34, kResult = 35,
  kPort = 40, kOid = 41, kLow = 42, kHigh = 43, kInterface = 44,
};

// Keeps only the slots of the two elements and looks up the window, its widgets and the device
// record afresh on each use. Clicks, undo and redo can build the window anew, so a Widget or
// Window pointer held across one of them may dangle. Input goes in through click, clickRow,
// chooseType and type; results are read back through text, rows, labels and result, and compared
// with the records and the change history.
class MonitorWindowTest : public CommandsTest {
 protected:
  // r1, a device, and lan, a network.
  MonitorWindowTest() {
    mesh = meshRefOf(loadLibrary(2), 0);
    dev = addBox({0, 0, 0}, mesh);
    net = addBox({10, 0, 0}, mesh);
    setElementName(diagram(), dev, "r1");
    EXPECT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
    EXPECT_TRUE(setElementL3Kind(diagram(), net, L3KindNetwork));
  }

  // Dereferenced without a test, so device() and monitors() may be called only while the element
  // is an L3 device. The last test takes that kind away and uses neither afterwards.
  L3Device& device() { return *elementL3Device(diagram(), dev); }
  const std::vector<Monitor>& monitors() { return device().monitors; }
  // Built from the window kind and the element slot, so each device has its own window id, and a
  // window opened again after undo is found under the same one.
  int32_t windowId() const { return objectWindowId(OBJWIN_MONITORS, static_cast<uint16_t>(dev)); }
  Window* window() { return app.extraWindows.find(windowId()); }
  // A window can be registered without being open, so both are checked.
  bool shown() {
    Window* w = window();
    return w && app.windowManager->isOpen(*w);
  }

  // Right click on the device, "L3 Dev. Options", "Edit Monitors".
  void openFromMenu() {
    openContextMenu(app, host, 300, 200, elementId(dev));
    // The first choice opens the L3 list, which is a popup too; choosePopupItem checks that one is
    // open before the second choice is sent.
    choosePopupItem(3);
    choosePopupItem(7);
    ASSERT_TRUE(shown());
  }
  void choosePopupItem(int32_t id) {
    ASSERT_TRUE(app.windowManager->popup.open);
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = id;
    popupItemChosen(app, host, hit);
  }

  const Widget* widget(uint16_t id) {
    Window* w = window();
    if (!w) return nullptr;
    for (const auto& wd : w->widgets)
      if (wd->id == id) return wd.get();
    return nullptr;
  }
  // Takes the two steps of a real click: the window manager turns the point into a hit, then the
  // event handler acts on it. The point must land on a window, or the handler is not called.
  void clickAt(int x, int y) {
    UiHit hit;
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    diagramWindowEvent(app, host, hit);
  }
  void click(uint16_t id) {
    Window* w = window();
    ASSERT_NE(w, nullptr);
    const Widget* wd = widget(id);
    ASSERT_NE(wd, nullptr) << "widget " << id;
    app.windowManager->openWindow(*w, host.time);  // to the front, as a click on it would
    // Aims at the middle of the widget. Widget coordinates start below the title bar, so its
    // height is added to y but nothing is added to x.
    clickAt(w->left + (wd->left + wd->right) / 2, w->top + kTitleBarHeight + (wd->top + wd->bottom) / 2);
  }
  // A row of the monitor list, or an entry of the "Monitor Type" list.
  void clickRow(int row) {
    Window* w = window();
    const Widget* wd = widget(kList);
    ASSERT_NE(wd, nullptr);
    app.windowManager->openWindow(*w, host.time);
    // Rows are 15 pixels high and start 16 below the list's top; 7 more reaches the middle of a
    // row. Row 2 of an unscrolled list is hit at 16 + 30 + 7 = 53. Subtracting firstVisible allows
    // for scrolling, but the row itself must be in view.
    clickAt(w->left + wd->left + 20, w->top + wd->top + 16 + 15 * (row - wd->as<ListBoxData>()->firstVisible) + 7);
  }
  void chooseType(int kind) {
    Window* w = window();
    const Widget* wd = widget(kType);
    ASSERT_NE(wd, nullptr);
    app.windowManager->openWindow(*w, host.time);
    // Entries are 15 pixels high and stand in the order of the monitor kinds, so the kind doubles
    // as the row: kind 3 is hit 45 + 7 = 52 pixels below the top of the list.
    clickAt(w->left + wd->left + 20, w->top + kTitleBarHeight + wd->top + 15 * kind + 7);
    const auto* types = window() ? widgetDataAs<OptionListData>(*window(), kType) : nullptr;  // built anew
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->selected, kind);
  }
  // Sets the text of the box directly, without key events. It reaches the record only through a
  // later click on "Save".
  void type(uint16_t id, const std::string& text) {
    Window* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(setEditText(*w, id, text.c_str())) << "edit box " << id;
  }
  std::string text(uint16_t id) {
    Window* w = window();
    const auto* box = w ? widgetDataAs<EditBoxData>(*w, id) : nullptr;
    return box ? box->text : "<none>";
  }
  std::string caption(uint16_t id) {
    const Widget* wd = widget(id);
    const auto* b = wd ? wd->as<ButtonData>() : nullptr;
    return b ? b->caption : "<none>";
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    const Widget* wd = widget(kList);
    const auto* list = wd ? wd->as<ListBoxData>() : nullptr;
    // The list pointer is part of the loop condition, so a closed window gives no rows instead of
    // a null access.
    for (int i = 0; list && i < list->rowCount; ++i) out.push_back(list->rowText(i));
    return out;
  }
  // Label and group-box texts, in order.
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
  // The answer label is absent until "Test Now" has given an answer, which is why labels() does
  // not list it on a freshly chosen monitor. A missing label therefore reads as an empty string
  // here.
  std::string result() {
    const Widget* wd = widget(kResult);
    const auto* l = wd ? wd->as<LabelData>() : nullptr;
    return l ? l->text : "";
  }

  int changes() const { return app.changeTracker->changeCount(); }
  // Needs at least one change, since back() on an empty list is undefined; expectMonitorChange
  // asserts that first.
  const Change& lastChange() const { return *app.changeTracker->changes.back(); }
  std::string message() const { return host.messages.empty() ? "" : host.messages.back().line1; }
  // Clears the list as well as the modal state, so the next message is again the first one and
  // tests can expect exactly one.
  void dismissMessage() {
    app.modalState = MODAL_NONE;
    host.messages.clear();
  }

  // The last change is one kind-72 change of this device, holding the lists before and after.
  void expectMonitorChange(size_t before, size_t after) {
    ASSERT_GT(changes(), 0);
    EXPECT_EQ(lastChange().kind, ChangeDeviceMonitors);
    // The cast gives null for a payload of another type, which the next line turns into a failure.
    // Only the list lengths are compared here; the contents are covered by the snapshots in
    // undoAndRedo.
    const auto* p = dynamic_cast<const DeviceMonitorsPayload*>(lastChange().payload.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->slot, dev);
    EXPECT_EQ(p->before.size(), before);
    EXPECT_EQ(p->after.size(), after);
  }

  // Undo then redo the last change from the toolbar, twice, comparing the whole diagram; after
  // each step the monitors window is open again, built from the restored records.
  void undoAndRedo(const DiagramSnapshot& before, const DiagramSnapshot& after) {
    // Must be entered with the diagram in the state of the after snapshot, and leaves it there.
    // The second pass shows that a redone change can be undone again. Both snapshot differences
    // must be empty texts, meaning no difference at all.
    for (int pass = 0; pass < 2; ++pass) {
      runMenuCommand(app, host, TOOL_UNDO);
      EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
      EXPECT_TRUE(shown());
      EXPECT_EQ(rows().size(), monitors().size());
      expectInvariants();
      runMenuCommand(app, host, TOOL_REDO);
      EXPECT_EQ(diffSnapshots(after, snapshotOf(diagram())), "");
      EXPECT_TRUE(shown());
      EXPECT_EQ(rows().size(), monitors().size());
      expectInvariants();
    }
    EXPECT_TRUE(host.messages.empty()) << message();
  }

  // One monitor added through the window and chosen.
  void addOne() {
    click(kAdd);
    // The size is read after the click, so it already counts the new monitor, which is appended:
    // with three monitors the new one is row 2.
    clickRow(static_cast<int>(monitors().size()) - 1);
  }

  int32_t mesh = 0, dev = -1, net = -1;
};

// ---- opening ---------------------------------------------------------------------------------

TEST_F(MonitorWindowTest, EditMonitorsOpensTheWindowOfTheDeviceAndOnlyOfADevice) {
  openFromMenu();
  Window* w = window();
  EXPECT_STREQ(w->title, "Monitors of r1");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Monitor List", "No monitors"}));
  EXPECT_EQ(caption(kAdd), "ADD MONITOR");
  EXPECT_EQ(caption(kDelete), "DELETE MONITOR");
  EXPECT_EQ(widget(kName), nullptr);  // no group while nothing is chosen
  EXPECT_EQ(changes(), 0);
  EXPECT_TRUE(host.messages.empty()) << message();

  // The network is no device: no window, and the user is told.
  EXPECT_FALSE(openObjectWindowFor(app, host, OBJWIN_MONITORS, net));
  EXPECT_EQ(app.extraWindows.find(objectWindowId(OBJWIN_MONITORS, static_cast<uint16_t>(net))), nullptr);
  EXPECT_EQ(message(), "Element not a L3 Device.");
}

TEST_F(MonitorWindowTest, EveryTypeShowsItsFieldsInsideTheWindow) {
  openFromMenu();
  addOne();
  // Typed once, before the loop, so that the check in each pass shows the text surviving every
  // change of type so far.
  type(kName, "typed name");
  struct Case {
    int kind;
    std::vector<std::string> fieldLabels;  // after "Frecuency (s):"
    std::vector<std::pair<uint16_t, std::string>> fields;
  } cases[] = {
      {MonitorTcpService, {"Port:"}, {{kPort, "80"}}},
      {MonitorSnmpInt32, {"OID:", "Low:", "High:"}, {{kOid, ".1.3.6.1.2.1..."}, {kLow, "0"}, {kHigh, "85"}}},
      {MonitorSnmpUInt32, {"OID:", "Low:", "High:"}, {{kOid, ".1.3.6.1.2.1..."}, {kLow, "0"}, {kHigh, "85"}}},
      {MonitorSnmpUInt64, {"OID:", "Low:", "High:"}, {{kOid, ".1.3.6.1.2.1..."}, {kLow, "0"}, {kHigh, "85"}}},
      {MonitorInterfaceStatus, {"Interface:"}, {{kInterface, "eth0"}}},
      {MonitorSnmpPing, {}, {}},
      {MonitorPing, {}, {}},
  };
  for (const Case& c : cases) {
    chooseType(c.kind);
    // The group title keeps the stored name, "PING MONITOR", although another name has been typed,
    // because nothing has been saved.
    std::vector<std::string> expected = {"Monitor List", "Monitor PING MONITOR", "Name", "Monitor Type",
                                         "Frecuency (s):"};
    expected.insert(expected.end(), c.fieldLabels.begin(), c.fieldLabels.end());
    EXPECT_EQ(labels(), expected) << c.kind;
    for (const auto& [id, value] : c.fields) EXPECT_EQ(text(id), value) << c.kind << " field " << id;
    // The reverse check: fields that belong to other types must be gone, not just the type's own
    // fields present.
    for (uint16_t id : {kPort, kOid, kLow, kHigh, kInterface}) {
      bool listed = false;
      for (const auto& f : c.fields) listed = listed || f.first == id;
      EXPECT_EQ(widget(id) != nullptr, listed) << c.kind << " field " << id;
    }
    // What was typed stays while the type changes; nothing is stored until "Save".
    EXPECT_EQ(text(kName), "typed name");
    EXPECT_EQ(text(kFrequency), "30");
    EXPECT_EQ(caption(kSave), "Save");
    EXPECT_EQ(caption(kTestNow), "Test Now");
  }
  const auto* types = widgetDataAs<OptionListData>(*window(), kType);
  ASSERT_EQ(types->count, 7);
  // Option k must carry the label of kind k; chooseType depends on this order when it works out
  // where to click.
  for (int k = 0; k < 7; ++k) EXPECT_STREQ(types->options[static_cast<size_t>(k)].data(), kMonitorKindLabels[k]);
  Window* w = window();
  for (const auto& wd : w->widgets) {
    EXPECT_GE(wd->left, 0);
    EXPECT_LE(wd->right, w->right - w->left) << "widget " << wd->id;
    // The bottom edge is measured from below the title bar, while the window's height includes it,
    // so the bar is added before comparing.
    EXPECT_LE(wd->bottom + kTitleBarHeight, w->bottom - w->top) << "widget " << wd->id;
  }
  EXPECT_EQ(monitors()[0].name, "PING MONITOR");
  EXPECT_EQ(monitors()[0].kind, MonitorPing);
  // The one change is the ADD; seven changes of type have recorded nothing.
  EXPECT_EQ(changes(), 1);
}

// ---- ADD, DELETE, Save: one change each ------------------------------------------------------

TEST_F(MonitorWindowTest, AddAppendsAPingMonitorAsOneChangeAndUndoReopensTheWindow) {
  openFromMenu();
  const DiagramSnapshot before = snapshotOf(diagram());
  click(kAdd);
  ASSERT_EQ(monitors().size(), 1u);
  EXPECT_EQ(monitors()[0].name, "PING MONITOR");
  EXPECT_EQ(monitors()[0].kind, MonitorPing);
  // The default period is stored in milliseconds and shown in seconds, so 30000 here is the "30"
  // of the frequency box.
  EXPECT_EQ(monitors()[0].frequencyMs, 30000u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"PING MONITOR"}));
  EXPECT_EQ(text(kName), "PING MONITOR");  // the new monitor is the chosen one
  expectMonitorChange(0, 1);
  EXPECT_EQ(changes(), 1);
  const DiagramSnapshot after = snapshotOf(diagram());
  undoAndRedo(before, after);

  // A second one goes after it.
  click(kAdd);
  EXPECT_EQ(rows(), (std::vector<std::string>{"PING MONITOR", "PING MONITOR"}));
  expectMonitorChange(1, 2);
  // Two, although the first change was undone and redone twice in between: stepping through the
  // history adds no entries.
  EXPECT_EQ(changes(), 2);
}

TEST_F(MonitorWindowTest, DeleteRemovesTheChosenMonitorAsOneChange) {
  openFromMenu();
  // Each pass records two changes, one for the ADD and one for the Save, so six stand in the
  // history after the loop.
  for (const char* name : {"first", "second", "third"}) {
    click(kAdd);
    type(kName, name);
    click(kSave);
  }
  ASSERT_EQ(rows(), (std::vector<std::string>{"first", "second", "third"}));
  const int changesBefore = changes();

  // Nothing chosen: DELETE does nothing.
  runMenuCommand(app, host, TOOL_UNDO);
  runMenuCommand(app, host, TOOL_REDO);
  ASSERT_TRUE(shown());
  ASSERT_EQ(widget(kName), nullptr);
  click(kDelete);
  EXPECT_EQ(monitors().size(), 3u);
  EXPECT_EQ(changes(), changesBefore);

  const DiagramSnapshot before = snapshotOf(diagram());
  clickRow(1);
  EXPECT_EQ(text(kName), "second");
  click(kDelete);
  EXPECT_EQ(rows(), (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(widget(kName), nullptr);
  expectMonitorChange(3, 2);
  EXPECT_EQ(changes(), changesBefore + 1);
  // The second snapshot is taken while the arguments are evaluated, before the first undo, so it
  // holds the diagram after the deletion.
  undoAndRedo(before, snapshotOf(diagram()));

  // The last one gone: "No monitors" again.
  for (int i = 0; i < 2; ++i) {
    // Row 0 both times: once "first" is gone, "third" moves up into its place. The row has to be
    // clicked again because a deletion leaves nothing chosen.
    clickRow(0);
    click(kDelete);
  }
  EXPECT_TRUE(monitors().empty());
  EXPECT_EQ(labels(), (std::vector<std::string>{"Monitor List", "No monitors"}));
}

TEST_F(MonitorWindowTest, SaveStoresEachTypeWithItsFieldsAsOneChange) {
  // The typed pairs go into the boxes; frequencyMs to high are what the record must then hold, and
  // shownAfter is what the boxes must show once saved.
  struct Case {
    const char* what;
    int kind;
    std::vector<std::pair<uint16_t, std::string>> typed;
    // Typed seconds times 1000: "45" gives 45000. "5" is raised to 10 and stored as 10000, and the
    // box then shows "10".
    uint64_t frequencyMs;
    // Stays at the default 80 for the kinds that have no port field.
    uint16_t port;
    // Shared by two kinds of field: it holds the OID for the value monitors and the interface name
    // for the interface monitor.
    std::string text;
    // Signed for all kinds. The UINT64 case stores -5, which printed as an unsigned 64-bit number
    // is 2^64 - 5 = 18446744073709551611, the text expected in the box after saving.
    int64_t low, high;
    std::vector<std::pair<uint16_t, std::string>> shownAfter;
  } cases[] = {
      {"ping, 45 s", MonitorPing, {{kFrequency, "45"}}, 45000, 80, "", 0, 0, {{kFrequency, "45"}}},
      {"a period under ten seconds becomes ten", MonitorPing, {{kFrequency, "5"}}, 10000, 80, "", 0, 0,
       {{kFrequency, "10"}}},
      {"the longest period", MonitorSnmpPing, {{kFrequency, "600"}}, 600000, 80, "", 0, 0, {}},
      {"TCP port", MonitorTcpService, {{kPort, "8443"}}, 30000, 8443, "", 0, 0, {{kPort, "8443"}}},
      {"TCP default port", MonitorTcpService, {}, 30000, 80, "", 0, 0, {{kPort, "80"}}},
      {"INT32 limits", MonitorSnmpInt32, {{kOid, ".1.3.6.1.4.1.9.9.1"}, {kLow, "-100000"}, {kHigh, "100000"}}, 30000,
       80, ".1.3.6.1.4.1.9.9.1", -100000, 100000, {{kLow, "-100000"}, {kHigh, "100000"}}},
      {"UINT32 limits", MonitorSnmpUInt32, {{kOid, ".1.3.6.1.2.1.1.3.0"}, {kLow, "0"}, {kHigh, "100000"}}, 30000, 80,
       ".1.3.6.1.2.1.1.3.0", 0, 100000, {{kHigh, "100000"}}},
      {"UINT64 widens a negative limit with its sign", MonitorSnmpUInt64,
       {{kOid, ".1.3.6.1.2.1.31.1.1.1.6.1"}, {kLow, "-5"}, {kHigh, "85"}}, 30000, 80, ".1.3.6.1.2.1.31.1.1.1.6.1", -5,
       85, {{kLow, "18446744073709551611"}, {kHigh, "85"}}},
      {"interface", MonitorInterfaceStatus, {{kInterface, "ge-0/0/1"}}, 30000, 80, "ge-0/0/1", 0, 0,
       {{kInterface, "ge-0/0/1"}}},
  };
  openFromMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    addOne();
    const size_t index = monitors().size() - 1;
    chooseType(c.kind);
    type(kName, c.what);
    for (const auto& [id, value] : c.typed) type(id, value);
    const DiagramSnapshot before = snapshotOf(diagram());
    // Read after addOne, whose ADD is a change of its own, so the one extra change expected below
    // is the Save alone.
    const int changesBefore = changes();
    click(kSave);
    EXPECT_TRUE(host.messages.empty()) << message();
    ASSERT_EQ(changes(), changesBefore + 1);
    // Saving replaces a record in place, so the list is equally long before and after.
    expectMonitorChange(index + 1, index + 1);
    const Monitor& m = monitors()[index];
    EXPECT_EQ(m.name, c.what);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.frequencyMs, c.frequencyMs);
    EXPECT_EQ(m.port, c.port);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.low, c.low);
    EXPECT_EQ(m.high, c.high);
    EXPECT_EQ(rows()[index], c.what);
    // Label 0 is the title of the list; label 1 is the group title, which follows the name once it
    // is stored.
    EXPECT_EQ(labels()[1], std::string("Monitor ") + c.what);
    for (const auto& [id, value] : c.shownAfter) EXPECT_EQ(text(id), value) << "field " << id;
    const DiagramSnapshot after = snapshotOf(diagram());
    undoAndRedo(before, after);
    // Saved again as shown, it stays as it is (a UINT64 limit read back from its "%llu" form).
    clickRow(static_cast<int>(index));
    click(kSave);
    EXPECT_TRUE(host.messages.empty()) << message();
    EXPECT_EQ(diffSnapshots(after, snapshotOf(diagram())), "");
  }
}

// Goes through bad inputs on one stored ping monitor and expects the same message from both
// buttons, with no change recorded. A frequency above the range is refused here, whereas one below
// it is raised to ten when saved.
TEST_F(MonitorWindowTest, RefusedFieldsSayWhyAndChangeNothing) {
  struct Case {
    int kind;
    uint16_t field;
    // "3O" ends in a letter, so it must be refused as a whole: read as 3 it would be raised to 10
    // and accepted. In the same way "-1" as a port must not wrap round to 65535.
    std::string typed, line1, line2;
  } cases[] = {
      {MonitorPing, kFrequency, "", "The frequency is not valid. Valid range: 10 to 600 s.", "Field: Frecuency (s)"},
      {MonitorPing, kFrequency, "601", "The frequency is not valid. Valid range: 10 to 600 s.", "Field: Frecuency (s)"},
      {MonitorPing, kFrequency, "3O", "The frequency is not valid. Valid range: 10 to 600 s.", "Field: Frecuency (s)"},
      {MonitorTcpService, kPort, "65536", "The port is not valid. Valid range: 0 to 65535.", "Field: Port"},
      {MonitorTcpService, kPort, "-1", "The port is not valid. Valid range: 0 to 65535.", "Field: Port"},
      {MonitorSnmpInt32, kOid, ".1.3.6.1.2.1...", "The OID is not valid. Valid format: .1.3.6.1.2.1.1.3.0",
       "Field: OID"},
      {MonitorSnmpInt32, kOid, "", "The OID is not valid. Valid format: .1.3.6.1.2.1.1.3.0", "Field: OID"},
      {MonitorSnmpInt32, kLow, "-100001", "The limit is not valid. Valid range: -100000 to 100000.", "Field: Low"},
      {MonitorSnmpUInt32, kLow, "-1", "The limit is not valid. Valid range: 0 to 100000.", "Field: Low"},
      {MonitorSnmpUInt32, kHigh, "100001", "The limit is not valid. Valid range: 0 to 100000.", "Field: High"},
      {MonitorSnmpUInt64, kHigh, "18446744073709551615999",
       "The limit is not valid. Valid range: -100000 to 100000.", "Field: High"},
      {MonitorSnmpUInt64, kLow, "200000", "The limit is not valid. Valid range: -100000 to 100000.", "Field: Low"},
  };
  openFromMenu();
  addOne();
  const DiagramSnapshot before = snapshotOf(diagram());
  const int changesBefore = changes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Choosing the row loads the stored record again, so bad text from the previous case does not
    // linger and bring up the wrong message.
    clickRow(0);
    chooseType(c.kind);
    // The OID a new value monitor starts with is itself refused, so the limit cases need a valid
    // one for the message to be about the limit. The range test relies on the three SNMP value
    // kinds being consecutive.
    if (c.kind >= MonitorSnmpInt32 && c.kind <= MonitorSnmpUInt64 && c.field != kOid) type(kOid, ".1.3.6.1.2.1.1.3.0");
    type(c.field, c.typed);
    for (uint16_t button : {kSave, kTestNow}) {
      click(button);
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].title, "Error Monitor");
      EXPECT_EQ(host.messages[0].line1, c.line1);
      EXPECT_EQ(host.messages[0].line2, c.line2);
      EXPECT_EQ(result(), "");
      dismissMessage();
    }
    // Compared with the count from before the loop, so a change left by an earlier case would show
    // up as well.
    EXPECT_EQ(changes(), changesBefore);
    EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
  }
}

// ---- Test Now --------------------------------------------------------------------------------

TEST_F(MonitorWindowTest, TestNowChecksTheTypedMonitorAgainstTheDeviceAndStoresNothing) {
  Snmpd agent;
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  montest::TcpListener listener;
  ASSERT_NE(listener.port(), 0);
  // Written directly into the record, not through a command, so no change is recorded. It has to
  // happen before the snapshot below, or the final comparison would report it.
  device().mgmtIPv4 = {127, 0, 0, 1};
  device().community = Snmpd::kCommunity;
  device().snmpPort = agent.port();
  const std::string pass = Snmpd::kPassBase;
  struct Case {
    const char* what;
    int kind;
    std::vector<std::pair<uint16_t, std::string>> typed;
    // The value at .6 is -5: limits -10 to 10 hold it, so "UP"; 0 to 10 do not, so "DOWN". Cases
    // that type no limits use the defaults 0 to 85, which 123456 exceeds.
    const char* answer;
  } cases[] = {
      {"ping 127.0.0.1", MonitorPing, {}, "UP"},
      {"TCP listener", MonitorTcpService, {{kPort, std::to_string(listener.port())}}, "UP"},
      {"TCP closed port", MonitorTcpService, {{kPort, std::to_string(montest::closedTcpPort())}}, "DOWN"},
      {"SNMP Ping", MonitorSnmpPing, {}, "UP"},
      {"INT32 -5 within -10..10", MonitorSnmpInt32, {{kOid, pass + ".6"}, {kLow, "-10"}, {kHigh, "10"}}, "UP"},
      {"INT32 -5 outside 0..10", MonitorSnmpInt32, {{kOid, pass + ".6"}, {kLow, "0"}, {kHigh, "10"}}, "DOWN"},
      {"UINT64 12345678901234567890 above 100000", MonitorSnmpUInt64, {{kOid, pass + ".2"}}, "DOWN"},
      {"UINT32 timeticks 123456 outside 0..85", MonitorSnmpUInt32, {{kOid, pass + ".4"}}, "DOWN"},
      {"missing OID", MonitorSnmpInt32, {{kOid, pass + ".99"}}, "DOWN"},
      {"interface lo", MonitorInterfaceStatus, {{kInterface, "lo"}}, "UP"},
      {"no such interface", MonitorInterfaceStatus, {{kInterface, "no-such-if0"}}, "DOWN"},
  };
  openFromMenu();
  addOne();
  const DiagramSnapshot before = snapshotOf(diagram());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clickRow(0);
    EXPECT_EQ(result(), "");  // choosing the row again forgets the last answer
    chooseType(c.kind);
    for (const auto& [id, value] : c.typed) type(id, value);
    click(kTestNow);
    EXPECT_TRUE(host.messages.empty()) << message();
    EXPECT_EQ(result(), c.answer);
    // The typed fields stay as they were; nothing is stored or recorded.
    for (const auto& [id, value] : c.typed) EXPECT_EQ(text(id), value);
    // The chosen type must also survive the test, although the stored record is still a ping
    // monitor.
    EXPECT_EQ(widgetDataAs<OptionListData>(*window(), kType)->selected, c.kind);
  }
  EXPECT_EQ(changes(), 1);
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");

  // Another community: the agent does not answer.
  device().community = "wrong";
  clickRow(0);
  // Clicking the row has loaded the stored ping monitor again, so the type has to be chosen anew.
  chooseType(MonitorSnmpPing);
  click(kTestNow);
  EXPECT_EQ(result(), "DOWN");
  // A device with no management address is not checked at all.
  device().community = Snmpd::kCommunity;
  device().mgmtIPv4 = {0, 0, 0, 0};
  click(kTestNow);
  EXPECT_EQ(result(), "DOWN");
}

// ---- undo and redo ---------------------------------------------------------------------------

TEST_F(MonitorWindowTest, UndoAndRedoOfSavedMonitorsReopenTheWindowWhereItWas) {
  openFromMenu();
  addOne();
  chooseType(MonitorTcpService);
  type(kPort, "22");
  click(kSave);
  ASSERT_EQ(changes(), 2);
  int dx = 0, dy = 0;
  // Moves the window away from where it first opened; otherwise one reopened at its starting place
  // would pass the position checks too.
  app.windowManager->dragWindow(windowId(), 40, 30, dx, dy);
  // Copied as numbers, because the undo below may replace the window.
  const int left = window()->left, top = window()->top;

  runMenuCommand(app, host, TOOL_UNDO);  // the Save
  ASSERT_TRUE(shown());
  EXPECT_EQ(window()->left, left);
  EXPECT_EQ(window()->top, top);
  EXPECT_EQ(monitors()[0].kind, MonitorPing);
  EXPECT_EQ(rows(), (std::vector<std::string>{"PING MONITOR"}));
  runMenuCommand(app, host, TOOL_UNDO);  // the ADD
  ASSERT_TRUE(shown());
  EXPECT_EQ(labels(), (std::vector<std::string>{"Monitor List", "No monitors"}));
  runMenuCommand(app, host, TOOL_REDO);
  // Two redos, in the order the changes were made: the first brings back the ADD, the second the
  // Save with its port 22.
  runMenuCommand(app, host, TOOL_REDO);
  ASSERT_TRUE(shown());
  ASSERT_EQ(monitors().size(), 1u);
  EXPECT_EQ(monitors()[0].kind, MonitorTcpService);
  EXPECT_EQ(monitors()[0].port, 22);
  // A window reopened by redo has no row chosen, so the port box does not exist until the row is
  // clicked.
  clickRow(0);
  EXPECT_EQ(text(kPort), "22");
  EXPECT_TRUE(host.messages.empty()) << message();

  // The device gone under the open window: redo says so, and a click on the window closes it
  // without touching anything.
  runMenuCommand(app, host, TOOL_UNDO);
  ASSERT_TRUE(shown());
  // Set directly on the diagram and not as a command, so the undone Save is still there to redo,
  // but its device no longer is.
  ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3None));
  runMenuCommand(app, host, TOOL_REDO);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, "Redo Error");
  EXPECT_EQ(host.messages[0].line1, "Modify monitors redo error");
  dismissMessage();
  const int changesBefore = changes();
  click(kAdd);
  // A null window means it was removed from the list of extra windows, not just hidden.
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(changes(), changesBefore);
  EXPECT_TRUE(host.messages.empty()) << message();
}

}  // namespace
}  // namespace topo::testing
