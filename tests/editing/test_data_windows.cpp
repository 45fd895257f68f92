// The data-field windows of elements and connectors and the element properties window, driven as
// a user drives them: opened from the context menus, typed into, clicked through the window
// manager; then the records, the recorded change, undo and redo and the messages are checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editing/commands.h"
#include "editing/context_menus.h"
#include "editing/data_windows.h"
#include "editing/data_windows_properties.h"
#include "editing/menus.h"
#include "editing/object_window_events.h"
#include "history/change_payloads.h"
#include "model/diagram_scene.h"
#include "model/l3.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"

namespace topo::testing {
namespace {

using irr::core::vector3df;

// Checks that edits stay in a window's own copy until APPLY or OK writes them to the diagram as
// one recorded change, and that CANCEL and the close box drop them. The fixture finds windows by
// object, turns widget positions into screen points and passes the window manager's hits to
// diagramWindowEvent. Snapshots of the records let roundTrip compare the diagram exactly through
// undo and redo. A window reference ends with its window, so tests look the window up again after
// it closes or is reopened by an undo. The properties tests use the same helpers with a scene that
// counts notifications.
const char* const kDeviceDataError = "There was an error processing the device data window.";
// The connector's window reports the same failure in its own words, and the tests compare the
// whole line.
const char* const kConnectorDataError = "There was an error processing the connector data window.";

// Counts what the windows ask the scene to show again.
class CountingScene : public DiagramScene {
 public:
  // The two notifications that the properties tests read; the other callbacks do nothing.
  int labels = 0, texts = 0;
  void elementPlaced(const Diagram&, int32_t) override {}
  void elementRemoved(const Diagram&, int32_t) override {}
  void elementMoved(const Diagram&, int32_t) override {}
  void elementTurned(const Diagram&, int32_t) override {}
  void elementScaled(const Diagram&, int32_t) override {}
  void elementRecoloured(const Diagram&, int32_t) override {}
  void elementLabelChanged(const Diagram&, int32_t) override { ++labels; }
  void elementTextChanged(const Diagram&, int32_t) override { ++texts; }
  void elementEditableChanged(const Diagram&, int32_t) override {}
  void elementHooksShown(const Diagram&, int32_t) override {}
  void connectorBuilt(const Diagram&, int32_t) override {}
  void connectorRebuilt(const Diagram&, int32_t) override {}
  void connectorPlaced(const Diagram&, int32_t) override {}
  void connectorRemoved(const Diagram&, int32_t) override {}
};

// A widget's rectangle in the coordinates of the window's content, which start below the title
// bar. Adding the window's corner and kTitleBarHeight gives screen coordinates.
struct Box {
  int left, top, right, bottom;
};
// Together with the printing operator below, this lets EXPECT_EQ compare four edges at once and
// show both rectangles on failure.
bool operator==(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "(" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

class DataWindowTest : public CommandsTest {
 protected:
  DataWindowTest() { mesh = meshRefOf(loadLibrary(2), 0); }

  // Empties the data fields of the new element, so the entries and the dataIds of a test start
  // from nothing. The name matters because it appears in the window titles.
  int32_t element(const char* name, const vector3df& at = {0, 0, 0}) {
    int32_t slot = addBox(at, mesh);
    setElementName(diagram(), slot, name);
    elementDataValues(diagram(), slot)->fields.clear();
    return slot;
  }
  // A reference into the live diagram, not a copy. It ends with the element, and a test that needs
  // the earlier values has to copy the list.
  DataDefinitionList& data(int32_t slot) { return *elementDataValues(diagram(), slot); }

  // Right click on the object, then the menu item, as the user chooses it.
  void openFromMenu(uint32_t objectId, int32_t item) {
    openContextMenu(app, host, 500, 400, objectId);
    ASSERT_TRUE(app.windowManager->popup.open);
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = item;
    popupItemChosen(app, host, hit);
  }
  // Gives nullptr once the window is closed, which is how the tests tell that OK, CANCEL or a lost
  // object closed it.
  Window* window(uint8_t type, int32_t slot) {
    return app.extraWindows.find(objectWindowId(type, static_cast<uint16_t>(slot)));
  }
  const Widget* widget(const Window& w, uint16_t id) {
    for (const auto& wd : w.widgets)
      if (wd->id == id) return wd.get();
    return nullptr;
  }
  Box box(const Window& w, uint16_t id) {
    const Widget* wd = widget(w, id);
    // A missing widget gives a rectangle of -1s, so a comparison fails with a readable message
    // instead of following a null pointer.
    return wd ? Box{wd->left, wd->top, wd->right, wd->bottom} : Box{-1, -1, -1, -1};
  }
  int contentHeight(const Window& w) { return w.bottom - w.top - kTitleBarHeight; }

  // A click at a point of the widget (dx, dy from its top-left; -1: its middle), routed by the
  // window manager and handed to the diagram mode's window handler.
  void clickAt(Window& w, uint16_t id, int dx = -1, int dy = -1) {
    // The pointer is good just until the hit is handled, because the handler may rebuild the
    // window's widgets.
    const Widget* target = widget(w, id);
    ASSERT_NE(target, nullptr) << "widget " << id;
    // A negative offset selects the middle of the widget. Otherwise the offset counts from its
    // left edge, so dx 5 on a widget at 280 in a window at 300 gives x 585.
    int x = w.left + (dx < 0 ? (target->left + target->right) / 2 : target->left + dx);
    int y = w.top + kTitleBarHeight + (dy < 0 ? (target->top + target->bottom) / 2 : target->top + dy);
    UiHit hit;
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    // Proves that the click landed on the wanted widget and not on a neighbour or one lying over
    // it.
    ASSERT_EQ(focusedWidgetId(w), id);
    // This may close the window, after which the reference w is no longer valid for the caller.
    diagramWindowEvent(app, host, hit);
  }
  void click(Window& w, uint16_t id) { clickAt(w, id); }
  // The point 5, 5 lies in the box itself. A click further right, on the caption, does not change
  // the state.
  void toggle(Window& w, uint16_t checkBox) { clickAt(w, checkBox, 5, 5); }
  // Rows are 15 pixels high and 7 is about the middle of one: row 2 is clicked at y 37, between 30
  // and 45.
  void chooseRow(Window& w, uint16_t list, int row) { clickAt(w, list, 5, row * 15 + 7); }
  void clickCloseBox(Window& w) {
    UiHit hit;
    // The close box sits in the title bar, so the point is taken from the window's top right
    // corner without adding the title bar's height.
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), w.right - 7, w.top + 5, host.time, hit));
    ASSERT_EQ(hit.code, HIT_CLOSE_BOX);
    diagramWindowEvent(app, host, hit);
  }
  // Types into a text area through the keyboard: the area is clicked, then each character goes
  // through the window manager's key routing ("\r" is the Return key).
  void typeKeys(Window& w, uint16_t id, const std::string& text) {
    // The click gives the area the keyboard focus, which the routed keys need to find it.
    clickAt(w, id, 3, 3);
    for (char ch : text) {
      UiHit hit;
      // Return is sent as a key code together with its character; the other characters travel with
      // key code 0.
      const int key = ch == '\r' ? KEY_CODE_RETURN : 0;
      ASSERT_TRUE(app.windowManager->routeKey(app.graphics.get(), key, static_cast<wchar_t>(ch), false, false, hit));
      diagramWindowEvent(app, host, hit);
    }
  }
  // Sets the text in the widget directly, without focus or key routing. Nothing reaches the
  // handler, so the edit is noticed at the next click.
  void type(Window& w, uint16_t id, const char* text) { ASSERT_TRUE(setEditText(w, id, text)); }
  const char* editText(const Window& w, uint16_t id) {
    const auto* e = widgetDataAs<EditBoxData>(w, id);
    // A placeholder for a missing widget or one of another kind keeps the string comparisons from
    // being given a null pointer.
    return e ? e->text : "<none>";
  }

  DiagramSnapshot records() { return snapshotOf(diagram()); }
  // An empty difference means that the records are equal; otherwise the failure prints what
  // differs.
  void expectSame(const DiagramSnapshot& want) { EXPECT_EQ(diffSnapshots(want, records()), ""); }
  // Undo and redo the last change twice over, comparing the records exactly each time.
  void roundTrip(const DiagramSnapshot& before, const DiagramSnapshot& after) {
    // The second pass shows that a redo leaves the change fit to be undone again. The diagram ends
    // in the state after the change, so a later roundTrip can start from there.
    for (int pass = 0; pass < 2; ++pass) {
      // Calls the tracker directly, which leaves the open windows as they are, so a test may go on
      // using its window reference. The change being undone has to be the one that led from before
      // to after.
      ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene)) << app.changeTracker->message;
      expectSame(before);
      ASSERT_TRUE(app.changeTracker->redo(diagram(), app.meshLibrary.get(), app.scene)) << app.changeTracker->message;
      expectSame(after);
    }
  }
  // Needs at least one recorded change, so the tests assert the count first.
  const Change& lastChange() { return *app.changeTracker->changes.back(); }
  int changes() { return app.changeTracker->changeCount(); }
  // "Undo" and "Redo" of the toolbar.
  void undo() { runMenuCommand(app, host, TOOL_UNDO); }
  // The toolbar's commands also close and reopen object windows, which the tracker calls in
  // roundTrip do not.
  void redo() { runMenuCommand(app, host, TOOL_REDO); }
  bool shown(uint8_t type, int32_t slot) {
    Window* w = window(type, slot);
    // Two conditions are needed: the window exists for the object, and the window manager has it
    // open.
    return w && app.windowManager->isOpen(*w);
  }

  int32_t mesh = 0;
};

// ---------------------------------------------------------------- layout

TEST_F(DataWindowTest, EmptyListOpensFromTheMenuAsASmallWindow) {
  int32_t a = element("core-1");
  // Item 1 of the element's menu is "Data"; item 0 opens the properties.
  openFromMenu(elementId(a), 1);
  Window* w = window(OBJWIN_ELEMENT_DATA, a);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(app.windowManager->isOpen(*w));
  EXPECT_STREQ(w->title, "core-1 Data");
  EXPECT_EQ(w->left, 300);
  EXPECT_EQ(w->top, 100);
  EXPECT_EQ(w->right - w->left, 400);
  // An empty list takes 25 pixels, 10 before the entries and 15 after them, and the row of buttons
  // adds 35, so the content is 60 high.
  EXPECT_EQ(contentHeight(*w), 25 + 35);
  // Ids from kDataEntryFirstWidget upwards belong to the entries; the window's own controls have
  // lower ones.
  for (const auto& wd : w->widgets) EXPECT_LT(wd->id, kDataEntryFirstWidget) << "no field widgets";
  EXPECT_EQ(box(*w, DATA_EDIT_MODE).left, 280);
  EXPECT_EQ(box(*w, DATA_EDIT_MODE).right, 400);
  for (uint16_t id : {DATA_APPLY, DATA_OK, DATA_CANCEL}) {
    EXPECT_EQ(widgetKind(*w, id), static_cast<int>(WidgetKind::Button)) << id;
    // The buttons have to end inside the content, or they would be cut off in this smallest
    // window.
    EXPECT_LE(box(*w, id).bottom, contentHeight(*w)) << id;
  }
  EXPECT_STREQ(widgetText(*w, DATA_APPLY), "APPLY");
  EXPECT_STREQ(widgetText(*w, DATA_OK), "OK");
  EXPECT_STREQ(widgetText(*w, DATA_CANCEL), "CANCEL");
  // widgetKind gives 0 for an id the window does not have. The tests below use this as the check
  // for absence.
  EXPECT_EQ(widgetKind(*w, DATA_NEW), 0) << "no New Data Entry group outside edit mode";
}

TEST_F(DataWindowTest, EachFieldKindGetsItsWidgetAndHeight) {
  int32_t a = element("r1");
  DataDefinitionList& list = data(a);
  ASSERT_TRUE(addIntegerField(list, "Rack", "3", "-10", "10"));
  ASSERT_TRUE(addTextField(list, "Owner", "ops", false, "1"));
  ASSERT_TRUE(addTextField(list, "Notes", "a\rb", true, "4"));
  ASSERT_TRUE(addIPv4Field(list, "Mgmt", "192.0.2.1/24"));
  // The box shows this address written out in full and in capitals, 2001:DB8:0:0:0:0:0:1, and
  // without a prefix, whereas the IPv4 box includes its prefix.
  ASSERT_TRUE(addIPv6Field(list, "Mgmt6", "2001:db8::1"));
  ASSERT_TRUE(addOptionsField(list, "Tier", {"gold", "silver", "bronze"}, 3));
  // Field 5 is the options field. Selecting its second option makes sure that the window reads the
  // stored choice and does not just start at 0.
  ASSERT_TRUE(setOptionIndex(list, 5, 1));
  ASSERT_TRUE(openObjectWindowFor(app, host, OBJWIN_ELEMENT_DATA, a));
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  // The six entries take 45 + 45 + 90 + 45 + 45 + 75 = 345 pixels; with 25 around them and 35 for
  // the buttons the content is 405 high.
  EXPECT_EQ(contentHeight(w), windowHeight(list) + 35);

  struct Expect {
    int kind;
    Box value;
    const char* text;
  };
  // Entries start at y 10: 45 pixels each, 4 x 15 + 30 for the four-row text, 3 x 15 + 30 for
  // the three options.
  const Expect want[] = {
      {static_cast<int>(WidgetKind::EditBox), {45, 25, 100, 40}, "3"},
      {static_cast<int>(WidgetKind::EditBox), {45, 70, 345, 85}, "ops"},
      {static_cast<int>(WidgetKind::TextArea), {45, 115, 345, 190}, "a\rb"},
      {static_cast<int>(WidgetKind::EditBox), {45, 205, 195, 220}, "192.0.2.1/24"},
      {static_cast<int>(WidgetKind::EditBox), {45, 250, 245, 265}, "2001:DB8:0:0:0:0:0:1"},
      {static_cast<int>(WidgetKind::OptionList), {45, 295, 295, 340}, nullptr},
  };
  const char* labels[] = {"Rack (1)", "Owner (2)", "Notes (3)", "Mgmt (4)", "Mgmt6 (5)", "Tier (6)"};
  // Each top is the one before plus the height of that entry: 100 + 90 = 190 after the four-row
  // text. The value starts 15 pixels below its label, so the third one is at 115.
  const int labelTops[] = {10, 55, 100, 190, 235, 280};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_STREQ(widgetText(w, dataEntryWidget(i, ENTRY_TEXT)), labels[i]);
    EXPECT_EQ(box(w, dataEntryWidget(i, ENTRY_TEXT)), (Box{40, labelTops[i], 380, labelTops[i] + 15}));
    EXPECT_EQ(widgetKind(w, dataEntryWidget(i, ENTRY_VALUE)), want[i].kind);
    EXPECT_EQ(box(w, dataEntryWidget(i, ENTRY_VALUE)), want[i].value);
    // The options field has no text in the table; its widget is examined after the loop.
    if (want[i].text) {
      EXPECT_STREQ(widgetText(w, dataEntryWidget(i, ENTRY_VALUE)), want[i].text);
    }
    EXPECT_EQ(widgetKind(w, dataEntryWidget(i, ENTRY_DELETE)), 0) << "no DEL outside edit mode";
  }
  const auto* options = widgetDataAs<OptionListData>(w, dataEntryWidget(5, ENTRY_VALUE));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->count, 3);
  EXPECT_EQ(options->selected, 1);
  EXPECT_STREQ(options->options[2].data(), "bronze");
  // The limits of the field travel with the edit box, so the window knows the range of the number
  // being typed.
  const auto* range = widgetDataAs<EditBoxData>(w, dataEntryWidget(0, ENTRY_VALUE));
  EXPECT_EQ(range->minimum, -10);
  EXPECT_EQ(range->maximum, 10);
}

TEST_F(DataWindowTest, AFourRowTextAddsNinetyPixels) {
  int32_t a = element("r1");
  ASSERT_TRUE(addIntegerField(data(a), "Rack", "3", "0", "9"));
  ASSERT_TRUE(openObjectWindowFor(app, host, OBJWIN_ELEMENT_DATA, a));
  // Kept as a number, because the window is rebuilt below and its height changes.
  const int one = contentHeight(*window(OBJWIN_ELEMENT_DATA, a));
  // The field goes straight into the record while the window is open. The window does not follow
  // by itself, so it has to be opened again.
  ASSERT_TRUE(addTextField(data(a), "Notes", "", true, "4"));
  ASSERT_TRUE(openObjectWindowFor(app, host, OBJWIN_ELEMENT_DATA, a));  // opening again rebuilds it
  // Four rows of 15 pixels and 30 more for the entry's label and spacing make 90.
  EXPECT_EQ(contentHeight(*window(OBJWIN_ELEMENT_DATA, a)) - one, 90);
  // Opening a window that is already there replaces it; a second one for the same object would
  // make the count 2.
  EXPECT_EQ(app.extraWindows.count(), 1);
}

TEST_F(DataWindowTest, EditModeAddsRowButtonsAndTheNewEntryGroup) {
  int32_t a = element("r1");
  for (const char* label : {"one", "two", "three"}) ASSERT_TRUE(addTextField(data(a), label, "", false, "1"));
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  // Measured before the switch, so that the growth in edit mode and the return to the view can
  // both be compared with it.
  const int viewHeight = contentHeight(w);
  toggle(w, DATA_EDIT_MODE);
  EXPECT_EQ(widgetDataAs<CheckBoxData>(w, DATA_EDIT_MODE)->state, 1);
  EXPECT_EQ(contentHeight(w), viewHeight + kNewEntryGroupHeight);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(widgetText(w, dataEntryWidget(i, ENTRY_DELETE)), "DEL");
    // The first entry cannot go up and the last cannot go down, so with three entries index 0
    // lacks UP and index 2 lacks DOWN.
    EXPECT_EQ(widgetKind(w, dataEntryWidget(i, ENTRY_UP)), i > 0 ? static_cast<int>(WidgetKind::Button) : 0);
    EXPECT_EQ(widgetKind(w, dataEntryWidget(i, ENTRY_DOWN)), i < 2 ? static_cast<int>(WidgetKind::Button) : 0);
  }
  const auto* kinds = widgetDataAs<OptionListData>(w, DATA_NEW_KIND);
  ASSERT_NE(kinds, nullptr);
  const char* names[] = {"Text Field", "Integer Field", "IPv4 Field", "IPv6 Field", "Options Field"};
  ASSERT_EQ(kinds->count, 5);
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(kinds->options[k].data(), names[k]);

  // The parameter widgets follow the chosen kind.
  struct KindCase {
    int row;
    // Widget ids that have to exist for this kind, and ids that a previous kind may have left
    // behind.
    std::vector<uint16_t> present, absent;
  };
  const KindCase cases[] = {
      {NEW_TEXT, {DATA_NEW_LINES, DATA_NEW_MULTILINE}, {DATA_NEW_MIN, DATA_NEW_MAX, DATA_NEW_OPTIONS}},
      {NEW_INTEGER, {DATA_NEW_MIN, DATA_NEW_MAX}, {DATA_NEW_LINES, DATA_NEW_MULTILINE, DATA_NEW_OPTIONS}},
      {NEW_IPV4, {}, {DATA_NEW_LINES, DATA_NEW_MIN, DATA_NEW_OPTIONS}},
      {NEW_OPTIONS, {DATA_NEW_OPTIONS}, {DATA_NEW_LINES, DATA_NEW_MIN, DATA_NEW_MAX}},
  };
  // Typed before the kind is changed, to show that a new layout of the group carries the label
  // over.
  type(w, DATA_NEW_LABEL, "kept");
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.row);
    // Choosing a kind lays out the group again, so the widgets are looked up by id after each
    // choice.
    chooseRow(w, DATA_NEW_KIND, c.row);
    EXPECT_EQ(widgetDataAs<OptionListData>(w, DATA_NEW_KIND)->selected, c.row);
    for (uint16_t id : c.present) EXPECT_NE(widgetKind(w, id), 0) << id;
    for (uint16_t id : c.absent) EXPECT_EQ(widgetKind(w, id), 0) << id;
    EXPECT_STREQ(editText(w, DATA_NEW_LABEL), "kept");
    EXPECT_EQ(widgetKind(w, DATA_NEW), static_cast<int>(WidgetKind::Button));
  }
  // Choosing a kind brings its parameters back with their starting values: one line for a text, 0
  // and 0 for the range of an integer.
  chooseRow(w, DATA_NEW_KIND, NEW_TEXT);
  EXPECT_STREQ(editText(w, DATA_NEW_LINES), "1");
  chooseRow(w, DATA_NEW_KIND, NEW_INTEGER);
  EXPECT_STREQ(editText(w, DATA_NEW_MIN), "0");
  EXPECT_STREQ(editText(w, DATA_NEW_MAX), "0");

  toggle(w, DATA_EDIT_MODE);  // back to the view
  EXPECT_EQ(contentHeight(w), viewHeight);
  EXPECT_EQ(widgetKind(w, DATA_NEW), 0);
  EXPECT_EQ(widgetKind(w, dataEntryWidget(0, ENTRY_DELETE)), 0);
  // Switching the mode and filling in the form concern the window alone and leave no entry in the
  // history.
  EXPECT_EQ(changes(), 0);
}

// ---------------------------------------------------------------- values

TEST_F(DataWindowTest, ApplyStoresEachValueAndRefusedOnesStay) {
  int32_t a = element("r1");
  DataDefinitionList& list = data(a);
  ASSERT_TRUE(addIntegerField(list, "Rack", "3", "-10", "10"));
  ASSERT_TRUE(addTextField(list, "Owner", "ops", false, "1"));
  ASSERT_TRUE(addIPv4Field(list, "Mgmt", "192.0.2.1/24"));
  ASSERT_TRUE(addIPv6Field(list, "Mgmt6", "2001:db8::1"));
  // Set past the setters, so that the record holds a prefix the window does not show.
  list.fields[3].prefix = 48;  // as an older file may hold it
  ASSERT_TRUE(addOptionsField(list, "Tier", {"gold", "silver", "bronze"}, 3));
  ASSERT_TRUE(addTextField(list, "Notes", "", true, "3"));
  // Taken after the fields are prepared, because undo has to lead back to this state, including
  // the prefix of 48.
  const DiagramSnapshot before = records();

  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  type(w, dataEntryWidget(0, ENTRY_VALUE), "11");  // outside -10..10: refused
  type(w, dataEntryWidget(1, ENTRY_VALUE), "network team");
  type(w, dataEntryWidget(2, ENTRY_VALUE), "198.51.100.7/28");
  // Entry 4 is the options field, and row 2 selects "bronze".
  chooseRow(w, dataEntryWidget(4, ENTRY_VALUE), 2);
  // Uses routed keys because the value is a text area in which Return has to start a new row and
  // not press a button.
  typeKeys(w, dataEntryWidget(5, ENTRY_VALUE), "rack B\rrow 4");
  EXPECT_EQ(changes(), 0) << "nothing is stored before APPLY";
  click(w, DATA_APPLY);

  // The comparison of addresses shows that the window was kept and not replaced, so w may be used
  // further.
  ASSERT_EQ(window(OBJWIN_ELEMENT_DATA, a), &w) << "APPLY keeps the window open";
  const DataDefinitionList& now = data(a);
  // A refused value does not stop the others: 11 is dropped and the field keeps 3, while the
  // values after it are stored.
  EXPECT_EQ(now.fields[0].intValue, 3);
  EXPECT_EQ(now.fields[1].text, "network team");
  EXPECT_EQ(formatIPv4(now.fields[2].ipv4, now.fields[2].prefix), "198.51.100.7/28");
  // Nobody typed into this box. APPLY still sets the field from its text, which has no prefix, and
  // so 48 becomes 64.
  EXPECT_EQ(now.fields[3].prefix, 64) << "an IPv6 value set from the window gets prefix 64";
  EXPECT_EQ(now.fields[4].selected, 2);
  EXPECT_EQ(now.fields[5].text, "rack B\rrow 4");
  EXPECT_STREQ(editText(w, dataEntryWidget(0, ENTRY_VALUE)), "3") << "the window shows the records again";
  ASSERT_EQ(changes(), 1);
  EXPECT_EQ(lastChange().kind, ChangeElementData);
  // The payload keeps the list as it was before the change, which is where undo gets the old
  // prefix from.
  const auto* p = dynamic_cast<const DataValuesPayload*>(lastChange().payload.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->slot, a);
  EXPECT_EQ(p->before.fields[3].prefix, 48);
  const DiagramSnapshot after = records();
  roundTrip(before, after);

  // The lower limit itself is accepted; the range includes both ends.
  type(w, dataEntryWidget(0, ENTRY_VALUE), "-10");
  click(w, DATA_OK);
  EXPECT_EQ(window(OBJWIN_ELEMENT_DATA, a), nullptr) << "OK closes the window";
  EXPECT_EQ(data(a).fields[0].intValue, -10);
  EXPECT_EQ(changes(), 2);
  // The first roundTrip left the diagram in the state "after", so this change is the step from
  // there to the present records.
  roundTrip(after, records());
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

TEST_F(DataWindowTest, CancelAndTheCloseBoxChangeNothing) {
  int32_t a = element("r1");
  ASSERT_TRUE(addIntegerField(data(a), "Rack", "3", "0", "9"));
  const DiagramSnapshot before = records();
  // Both ways out go through the same edits, and the second pass also shows that the first left
  // nothing behind.
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    openFromMenu(elementId(a), 1);
    Window& w = *window(OBJWIN_ELEMENT_DATA, a);
    type(w, dataEntryWidget(0, ENTRY_VALUE), "7");
    toggle(w, DATA_EDIT_MODE);
    type(w, DATA_NEW_LABEL, "extra");
    // Adds an entry to the window's copy, so there is a new field to be dropped as well as a
    // changed value.
    click(w, DATA_NEW);
    // Confirms that the entry was really added in the window; otherwise the comparison after
    // closing would prove nothing.
    ASSERT_EQ(widgetKind(w, dataEntryWidget(1, ENTRY_VALUE)), static_cast<int>(WidgetKind::EditBox));
    if (closeBox)
      clickCloseBox(w);
    else
      click(w, DATA_CANCEL);
    EXPECT_EQ(window(OBJWIN_ELEMENT_DATA, a), nullptr);
    expectSame(before);
    EXPECT_EQ(changes(), 0);
  }
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

// ---------------------------------------------------------------- edit mode

TEST_F(DataWindowTest, NewMakesEachKindAndApplyRecordsThemAsOneChange) {
  int32_t a = element("r1");
  const DiagramSnapshot before = records();
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  toggle(w, DATA_EDIT_MODE);

  chooseRow(w, DATA_NEW_KIND, NEW_TEXT);
  type(w, DATA_NEW_LABEL, "Notes");
  type(w, DATA_NEW_LINES, "3");
  // The number of lines counts just for a multiline text. The next field asks for 4 lines without
  // this box and gets 1.
  toggle(w, DATA_NEW_MULTILINE);
  click(w, DATA_NEW);
  EXPECT_STREQ(editText(w, DATA_NEW_LABEL), "") << "the form starts afresh after NEW";
  EXPECT_EQ(widgetDataAs<OptionListData>(w, DATA_NEW_KIND)->selected, NEW_TEXT) << "the kind stays chosen";

  type(w, DATA_NEW_LABEL, "Plain");
  type(w, DATA_NEW_LINES, "4");  // ignored without Multiline
  click(w, DATA_NEW);

  chooseRow(w, DATA_NEW_KIND, NEW_INTEGER);
  type(w, DATA_NEW_LABEL, "Slot");
  type(w, DATA_NEW_MIN, "-5");
  type(w, DATA_NEW_MAX, "5");
  click(w, DATA_NEW);
  chooseRow(w, DATA_NEW_KIND, NEW_INTEGER);
  type(w, DATA_NEW_LABEL, "Floor");
  // The range 5..10 leaves out 0, the value a new integer would otherwise have, so the field
  // starts at 5. The range -5..5 of the field before contains 0 and keeps it.
  type(w, DATA_NEW_MIN, "5");
  type(w, DATA_NEW_MAX, "10");
  click(w, DATA_NEW);

  chooseRow(w, DATA_NEW_KIND, NEW_IPV4);
  type(w, DATA_NEW_LABEL, "Net");
  click(w, DATA_NEW);
  chooseRow(w, DATA_NEW_KIND, NEW_IPV6);
  type(w, DATA_NEW_LABEL, "Net6");
  click(w, DATA_NEW);

  chooseRow(w, DATA_NEW_KIND, NEW_OPTIONS);
  type(w, DATA_NEW_LABEL, "Colour");
  // Each typed line is an option. The empty line after c1 is skipped and the list stops at eight
  // options, so c9 is dropped.
  typeKeys(w, DATA_NEW_OPTIONS, "c1\r\rc2\rc3\rc4\rc5\rc6\rc7\rc8\rc9\r");
  click(w, DATA_NEW);
  EXPECT_EQ(changes(), 0) << "NEW works on the window's copy";
  // The window shows seven entries by now while the record is still empty, because NEW never
  // touches the diagram.
  EXPECT_TRUE(data(a).empty());
  EXPECT_TRUE(host.messages.empty());

  click(w, DATA_APPLY);
  const DataDefinitionList& list = data(a);
  ASSERT_EQ(list.size(), 7u);
  const char* labels[] = {"Notes", "Plain", "Slot", "Floor", "Net", "Net6", "Colour"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(list.fields[i].label, labels[i]);
    // The list was empty, so the ids run from 1 in the order of creation.
    EXPECT_EQ(list.fields[i].dataId, i + 1);
  }
  EXPECT_EQ(list.fields[0].kind, DataText);
  EXPECT_EQ(list.fields[0].multiline, 1);
  EXPECT_EQ(list.fields[0].numLines, 3);
  EXPECT_EQ(list.fields[0].text, "");
  EXPECT_EQ(list.fields[1].multiline, 0);
  EXPECT_EQ(list.fields[1].numLines, 1);
  EXPECT_EQ(list.fields[2].kind, DataInteger);
  EXPECT_EQ(list.fields[2].minValue, -5);
  EXPECT_EQ(list.fields[2].maxValue, 5);
  EXPECT_EQ(list.fields[2].intValue, 0);
  EXPECT_EQ(list.fields[3].intValue, 5) << "0 is brought into the range 5..10";
  // The form has no box for an address, so a new IPv4 or IPv6 field starts with a fixed one that
  // the user edits afterwards.
  EXPECT_EQ(formatIPv4(list.fields[4].ipv4, list.fields[4].prefix), "10.0.0.1/24");
  EXPECT_EQ(formatIPv6(list.fields[5].ipv6, list.fields[5].prefix), "FC00:0:0:0:0:0:0:1/64");
  EXPECT_EQ(list.fields[6].options, (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}));
  EXPECT_EQ(list.fields[6].selected, 0);
  // Seven uses of NEW followed by one APPLY make a single step in the history.
  ASSERT_EQ(changes(), 1);
  EXPECT_EQ(lastChange().kind, ChangeElementData);
  roundTrip(before, records());
  expectInvariants();
}

TEST_F(DataWindowTest, DeleteAndMoveRelayoutAndKeepWhatWasTyped) {
  int32_t a = element("r1");
  for (const char* label : {"one", "two", "three"}) ASSERT_TRUE(addTextField(data(a), label, label, false, "1"));
  const DiagramSnapshot before = records();
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  toggle(w, DATA_EDIT_MODE);
  // Typed before the entries are rearranged. The text has to be read from the widgets before each
  // new layout, or it would be lost with them.
  type(w, dataEntryWidget(0, ENTRY_VALUE), "typed first");
  // Removes "two" and frees its dataId 2; "three" moves up to index 1 but keeps id 3.
  click(w, dataEntryWidget(1, ENTRY_DELETE));
  EXPECT_STREQ(widgetText(w, dataEntryWidget(1, ENTRY_TEXT)), "three (3)");
  EXPECT_EQ(widgetKind(w, dataEntryWidget(2, ENTRY_TEXT)), 0);
  EXPECT_STREQ(editText(w, dataEntryWidget(0, ENTRY_VALUE)), "typed first") << "typing survives the new layout";

  type(w, DATA_NEW_LABEL, "four");
  click(w, DATA_NEW);
  EXPECT_STREQ(widgetText(w, dataEntryWidget(2, ENTRY_TEXT)), "four (2)") << "the lowest free dataId";

  // The order is one, three, four. UP on index 2 gives one, four, three; DOWN on index 0 then
  // gives four, one, three.
  click(w, dataEntryWidget(2, ENTRY_UP));
  click(w, dataEntryWidget(0, ENTRY_DOWN));
  EXPECT_STREQ(widgetText(w, dataEntryWidget(0, ENTRY_TEXT)), "four (2)");
  EXPECT_STREQ(widgetText(w, dataEntryWidget(1, ENTRY_TEXT)), "one (1)");
  EXPECT_STREQ(widgetText(w, dataEntryWidget(2, ENTRY_TEXT)), "three (3)");
  EXPECT_EQ(changes(), 0);
  expectSame(before);

  click(w, DATA_OK);
  EXPECT_EQ(window(OBJWIN_ELEMENT_DATA, a), nullptr);
  const DataDefinitionList& list = data(a);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.fields[0].label, "four");
  // The typed text belongs to the field and moved with it from index 0 to index 1.
  EXPECT_EQ(list.fields[1].text, "typed first");
  // A dataId follows its field through moves and is not renumbered by position.
  EXPECT_EQ(list.fields[2].dataId, 3);
  ASSERT_EQ(changes(), 1);
  roundTrip(before, records());
  expectInvariants();
}

TEST_F(DataWindowTest, ANewFieldThatCannotBeMadeSaysSoAndAddsNothing) {
  int32_t a = element("r1");
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  toggle(w, DATA_EDIT_MODE);
  chooseRow(w, DATA_NEW_KIND, NEW_INTEGER);
  struct Range {
    const char *low, *high;
  };
  // The three ways to fail are a minimum above the maximum, a bound too low to be accepted, and
  // text that is not a number.
  for (const Range& r : {Range{"10", "5"}, Range{"-40000", "0"}, Range{"x", "3"}}) {
    SCOPED_TRACE(r.low);
    // Cleared in each pass, so the message found afterwards is the one from this attempt.
    host.messages.clear();
    type(w, DATA_NEW_LABEL, "Bad");
    type(w, DATA_NEW_MIN, r.low);
    type(w, DATA_NEW_MAX, r.high);
    click(w, DATA_NEW);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, "Error");
    EXPECT_EQ(lastMessage()->line1, kDeviceDataError);
    // Entry 0 would be the first field of the empty list, so its absence shows that nothing was
    // added.
    EXPECT_EQ(widgetKind(w, dataEntryWidget(0, ENTRY_TEXT)), 0);
    EXPECT_STREQ(editText(w, DATA_NEW_MIN), r.low) << "the form keeps what was typed";
  }
  chooseRow(w, DATA_NEW_KIND, NEW_TEXT);
  type(w, DATA_NEW_LINES, "9");
  // Needed to make the 9 count: without Multiline the number of lines is ignored and the field
  // would be made.
  toggle(w, DATA_NEW_MULTILINE);
  host.messages.clear();
  click(w, DATA_NEW);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->line1, kDeviceDataError);
  // APPLY after failed attempts writes the window's copy, which has to be as empty as the record.
  click(w, DATA_APPLY);
  EXPECT_TRUE(data(a).empty());
  expectInvariants();
}

TEST_F(DataWindowTest, AnOptionsFieldFromAnEmptyBoxHasNoOptions) {
  int32_t a = element("r1");
  const DiagramSnapshot before = records();
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  toggle(w, DATA_EDIT_MODE);
  chooseRow(w, DATA_NEW_KIND, NEW_OPTIONS);
  // Two Returns make lines without text, and since empty lines are skipped no option is left.
  typeKeys(w, DATA_NEW_OPTIONS, "\r\r");
  click(w, DATA_NEW);
  const auto* list = widgetDataAs<OptionListData>(w, dataEntryWidget(0, ENTRY_VALUE));
  ASSERT_NE(list, nullptr);
  // The field still gets its widget, a list without rows, so a later layout or click meets a count
  // of 0.
  EXPECT_EQ(list->count, 0);
  click(w, DATA_OK);
  ASSERT_EQ(data(a).size(), 1u);
  EXPECT_TRUE(data(a).fields[0].options.empty());
  // An entry without options keeps the 30 pixels that surround its rows, with 10 before and 15
  // after the list: 55.
  EXPECT_EQ(windowHeight(data(a)), 10 + 30 + 15);
  roundTrip(before, records());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DataWindowTest, ALongTextShownCutIsKeptWhole) {
  int32_t a = element("r1");
  // Longer than the box can hold, which shows the first 255 characters.
  const std::string longText(400, 'q');
  ASSERT_TRUE(addTextField(data(a), "Blob", longText, false, "1"));
  ASSERT_TRUE(addTextField(data(a), "Other", "x", false, "1"));
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  EXPECT_EQ(std::strlen(editText(w, dataEntryWidget(0, ENTRY_VALUE))), 255u);
  type(w, dataEntryWidget(1, ENTRY_VALUE), "y");
  click(w, DATA_APPLY);
  // The shown text was not edited, so it must not be written back; doing so would cut the record
  // from 400 characters to 255.
  EXPECT_EQ(data(a).fields[0].text, longText);
  EXPECT_EQ(data(a).fields[1].text, "y");
  // Once the box is edited, its text replaces the whole stored value, including the part that was
  // not shown.
  type(w, dataEntryWidget(0, ENTRY_VALUE), "short");
  click(w, DATA_OK);
  EXPECT_EQ(data(a).fields[0].text, "short");
}

// A damaged or hostile file can hold more fields than 16-bit widget ids can name: the window
// shows the first ones, and the others keep their values whatever is typed.
TEST_F(DataWindowTest, FieldsBeyondTheWidgetIdsAreLeftAlone) {
  int32_t a = element("r1");
  // Fifty fields more than the window has entries for.
  const int count = kMaxDataWindowEntries + 50;
  ASSERT_TRUE(addIntegerField(data(a), "n", "1", "0", "9"));
  for (int i = 1; i < count; ++i) {  // the same field with the next ids, without a search per field
    data(a).fields.push_back(data(a).fields[0]);
    data(a).fields.back().dataId = i + 1;
  }
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  int values = 0;
  for (const auto& wd : w.widgets) {
    // No widget may carry the id that stands for no focus, or the focus on it could not be told
    // from none.
    EXPECT_NE(wd->id, kNoFocusedWidget);
    // Outside edit mode the edit boxes are the values of the entries, so counting them counts the
    // fields shown.
    values += wd->kind == WidgetKind::EditBox ? 1 : 0;
  }
  EXPECT_EQ(values, kMaxDataWindowEntries);
  // Fills the boxes in one pass over the widgets; a search by id for each of so many entries would
  // be slow.
  for (const auto& wd : w.widgets)
    if (auto* box = wd->as<EditBoxData>()) std::strcpy(box->text, "7");
  click(w, DATA_APPLY);
  ASSERT_EQ(static_cast<int>(data(a).size()), count);
  EXPECT_EQ(data(a).fields[0].intValue, 7);
  // The last field with a widget takes the new value; the next index is the first that has to keep
  // 1.
  EXPECT_EQ(data(a).fields[kMaxDataWindowEntries - 1].intValue, 7);
  // Stops at the first difference instead of reporting one failure per remaining field.
  for (int i = kMaxDataWindowEntries; i < count; ++i) ASSERT_EQ(data(a).fields[i].intValue, 1) << i;
}

// ---------------------------------------------------------------- connectors and lost objects

TEST_F(DataWindowTest, ConnectorDataRecordsItsOwnKind) {
  int32_t a = element("a"), b = element("b", {4, 0, 0});
  int32_t c = link(a, b);
  // Put directly into the connector's own list, which the window reads in the same way as an
  // element's.
  ASSERT_TRUE(addIPv4Field(diagram().connectorSlots[c]->dataValues, "Link net", "10.9.8.0/30"));
  const DiagramSnapshot before = records();
  openFromMenu(connectorId(c), 1);
  Window* w = window(OBJWIN_CONNECTOR_DATA, c);
  ASSERT_NE(w, nullptr);
  // The title is fixed, unlike an element's, which includes the name.
  EXPECT_STREQ(w->title, "Conn. Data");
  EXPECT_EQ(w->right - w->left, 400);
  type(*w, dataEntryWidget(0, ENTRY_VALUE), "10.9.8.4/30");
  click(*w, DATA_OK);
  EXPECT_EQ(window(OBJWIN_CONNECTOR_DATA, c), nullptr);
  EXPECT_EQ(formatIPv4(diagram().connectorSlots[c]->dataValues.fields[0].ipv4, 30), "10.9.8.4/30");
  ASSERT_EQ(changes(), 1);
  // The layout and the buttons are those of an element's window, but the change has to name a
  // connector, since undo uses the kind to find the record.
  EXPECT_EQ(lastChange().kind, ChangeConnectorData);
  roundTrip(before, records());

  openFromMenu(connectorId(c), 1);
  w = window(OBJWIN_CONNECTOR_DATA, c);
  toggle(*w, DATA_EDIT_MODE);
  chooseRow(*w, DATA_NEW_KIND, NEW_INTEGER);
  // A minimum of 3 above a maximum of 1 is refused, here to see the connector's own error text.
  type(*w, DATA_NEW_MIN, "3");
  type(*w, DATA_NEW_MAX, "1");
  click(*w, DATA_NEW);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->line1, kConnectorDataError);
  expectInvariants();
}

TEST_F(DataWindowTest, AClickAfterTheObjectWentAwayClosesTheWindowAndChangesNothing) {
  struct Case {
    const char* what;
    uint8_t type;
    // If set, another object takes over the slot. The slot is then occupied again, so finding
    // something there is not enough to go on.
    bool reuse;
  };
  const Case cases[] = {
      {"element deleted", OBJWIN_ELEMENT_DATA, false},
      {"slot reused by another element", OBJWIN_ELEMENT_DATA, true},
      {"properties, element deleted", OBJWIN_ELEMENT_PROPERTIES, false},
      {"properties, slot reused", OBJWIN_ELEMENT_PROPERTIES, true},
      {"connector deleted", OBJWIN_CONNECTOR_DATA, false},
      {"connector slot reused", OBJWIN_CONNECTOR_DATA, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh diagram makes the slot numbers of each case predictable. The history is cleared with
    // it, because its changes belong to the diagram that was replaced.
    app.diagram = std::make_unique<Diagram>();
    app.changeTracker->clearHistory();
    // The third element gives the replacement connector an end that differs from the one deleted.
    int32_t a = element("old"), b = element("b", {4, 0, 0}), x = element("x", {8, 0, 0});
    int32_t c = link(a, b);
    ASSERT_TRUE(addTextField(data(a), "Notes", "old notes", false, "1"));
    ASSERT_TRUE(addTextField(diagram().connectorSlots[c]->dataValues, "Circuit", "C-1", false, "1"));
    const bool connector = k.type == OBJWIN_CONNECTOR_DATA;
    const int32_t slot = connector ? c : a;
    ASSERT_TRUE(openObjectWindowFor(app, host, k.type, slot));
    Window& w = *window(k.type, slot);
    if (connector) {
      // Deletes in the model itself. The command deleteSelection would also close the window, and
      // the click on an outdated window could not be tried.
      ASSERT_TRUE(deleteConnector(diagram(), c));
      if (k.reuse) {
        // The case depends on the new connector getting the same slot, so this is asserted and not
        // assumed.
        ASSERT_EQ(link(b, x), c);
      }
    } else {
      ASSERT_TRUE(deleteElement(diagram(), a));
      if (k.reuse) {
        ASSERT_EQ(addBox({0, 0, 0}, mesh), a);
      }
    }
    // Taken after the deletion and reuse: what must stay unchanged is the diagram that the click
    // finds.
    const DiagramSnapshot before = records();
    if (k.type == OBJWIN_ELEMENT_PROPERTIES) {
      // An edited name makes a wrong write visible, as the element now in the slot would be called
      // "stale".
      type(w, PROP_NAME, "stale");
      click(w, kObjectWindowOk);
    } else {
      click(w, DATA_APPLY);
    }
    // The window id still names a valid slot in the reuse cases, so the handler has to notice that
    // the object is a different one.
    EXPECT_EQ(window(k.type, slot), nullptr);
    expectSame(before);
    EXPECT_EQ(changes(), 0);
    EXPECT_TRUE(host.messages.empty());
    expectInvariants();
  }
}

TEST_F(DataWindowTest, OpeningTheWindowOfAMissingObjectSaysSo) {
  for (uint8_t type : {OBJWIN_ELEMENT_PROPERTIES, OBJWIN_ELEMENT_DATA, OBJWIN_CONNECTOR_DATA}) {
    SCOPED_TRACE(static_cast<int>(type));
    host.messages.clear();
    // The diagram is empty, so slot 3 holds neither an element nor a connector.
    EXPECT_FALSE(openObjectWindowFor(app, host, type, 3));
    EXPECT_EQ(app.extraWindows.count(), 0);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, "Error");
    EXPECT_EQ(lastMessage()->line1, "There was an error running this command.");
    // The host of the tests does not set this, so the code that reports the error does.
    EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  }
}

TEST_F(DataWindowTest, GarbageInEveryBoxNeverBreaksTheRecords) {
  int32_t a = element("r1");
  ASSERT_TRUE(addIntegerField(data(a), "Rack", "3", "-10", "10"));
  ASSERT_TRUE(addIPv4Field(data(a), "Mgmt", "192.0.2.1/24"));
  ASSERT_TRUE(addIPv6Field(data(a), "Mgmt6", "2001:db8::1"));
  ASSERT_TRUE(addTextField(data(a), "Owner", "ops", false, "1"));
  // A copy, because the list it is compared with is the one that APPLY writes to.
  const DataDefinitionList kept = data(a);
  const char* garbage[] = {"", "-", "99999999999999999999", "1.2.3.4/33", "::1::2", "300.1.1.1", "\x7f\x01",
                           "1.2.3", "fffff::1", "-2147483649"};
  openFromMenu(elementId(a), 1);
  Window& w = *window(OBJWIN_ELEMENT_DATA, a);
  for (const char* text : garbage) {
    SCOPED_TRACE(text);
    // Leaves out the fourth field, a text, for which these strings would be valid values.
    for (int i = 0; i < 3; ++i) type(w, dataEntryWidget(i, ENTRY_VALUE), text);
    click(w, DATA_APPLY);
    ASSERT_EQ(data(a).size(), 4u);
    for (int i = 0; i < 3; ++i) {
      std::string got, want;
      (void)(getIntegerText(data(a), i, got) || getIPv4Text(data(a), i, got) || getIPv6Text(data(a), i, got));
      (void)(getIntegerText(kept, i, want) || getIPv4Text(kept, i, want) || getIPv6Text(kept, i, want));
      // The getters fail for a field of another kind, so each chain above ends with the text of
      // the one that fits.
      EXPECT_EQ(got, want) << i;
    }
  }
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

// ---------------------------------------------------------------- undo and redo

TEST_F(DataWindowTest, UndoAndRedoOpenTheWindowOfTheChangeAgainWithTheRestoredValues) {
  struct Case {
    const char* what;
    uint8_t type;
    bool connector;
    uint16_t box, apply, cancel;
    const char *before, *after;
  };
  // All the data cases use the first entry; the properties case uses the name box instead.
  const uint16_t value = dataEntryWidget(0, ENTRY_VALUE);
  const Case cases[] = {
      {"properties", OBJWIN_ELEMENT_PROPERTIES, false, PROP_NAME, kObjectWindowApply, kObjectWindowCancel, "core-1",
       "edge-7"},
      {"element data", OBJWIN_ELEMENT_DATA, false, value, DATA_APPLY, DATA_CANCEL, "old notes", "new notes"},
      {"connector data", OBJWIN_CONNECTOR_DATA, true, value, DATA_APPLY, DATA_CANCEL, "10.9.8.0/30", "10.9.8.4/30"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Windows of the case before must go before the diagram they were opened for is replaced.
    app.extraWindows.closeAllObjectWindows();
    app.diagram = std::make_unique<Diagram>();
    app.changeTracker->clearHistory();
    int32_t a = element("core-1"), b = element("b", {4, 0, 0});
    int32_t c = link(a, b);
    ASSERT_TRUE(addTextField(data(a), "Notes", "old notes", false, "1"));
    ASSERT_TRUE(addIPv4Field(diagram().connectorSlots[c]->dataValues, "Link net", "10.9.8.0/30"));
    const int32_t slot = k.connector ? c : a;
    ASSERT_TRUE(openObjectWindowFor(app, host, OBJWIN_ELEMENT_DATA, b));  // another object's window
    ASSERT_TRUE(openObjectWindowFor(app, host, k.type, slot));
    Window* w = window(k.type, slot);
    int dx = 0, dy = 0;
    // Moves the window by 40 and 30 from its usual place at 300, 100, so the restored position can
    // be told from the default.
    ASSERT_TRUE(app.windowManager->dragWindow(w->id, 40, 30, dx, dy));
    const int left = w->left, top = w->top;
    ASSERT_EQ(left, 340);
    type(*w, k.box, k.after);
    click(*w, k.apply);
    ASSERT_EQ(changes(), 1);

    undo();
    ASSERT_TRUE(shown(k.type, slot)) << "the window the change was made in is back";
    // The undo closed the windows and opened this one anew, so the old pointer must not be used.
    w = window(k.type, slot);
    EXPECT_STREQ(editText(*w, k.box), k.before);
    EXPECT_EQ(w->left, left) << "where the user had left it";
    EXPECT_EQ(w->top, top);
    EXPECT_EQ(window(OBJWIN_ELEMENT_DATA, b), nullptr) << "the other windows close";
    EXPECT_EQ(app.extraWindows.count(), 1);
    if (k.type == OBJWIN_ELEMENT_PROPERTIES) {
      EXPECT_STREQ(w->title, "Properties of core-1");
    }

    redo();
    ASSERT_TRUE(shown(k.type, slot));
    // Looked up again for the same reason: redo reopens the window as well.
    w = window(k.type, slot);
    EXPECT_STREQ(editText(*w, k.box), k.after);
    if (k.type == OBJWIN_ELEMENT_PROPERTIES) {
      EXPECT_STREQ(w->title, "Properties of edge-7");
    }

    // A window the user had closed comes back where windows of its kind open.
    click(*w, k.cancel);
    ASSERT_EQ(window(k.type, slot), nullptr);
    // The window is closed this time, so its position is not remembered and the default 300, 100
    // applies.
    undo();
    ASSERT_TRUE(shown(k.type, slot));
    w = window(k.type, slot);
    EXPECT_STREQ(editText(*w, k.box), k.before);
    EXPECT_EQ(w->left, 300);
    EXPECT_EQ(w->top, 100);
    // The history still holds the one change; position 0 says that it is undone.
    EXPECT_EQ(app.changeTracker->position, 0);
    EXPECT_TRUE(host.messages.empty());
    expectInvariants();
  }
}

// ---------------------------------------------------------------- properties window

class PropertiesWindowTest : public DataWindowTest {
 protected:
  // The scene is a member of this class and is destroyed before the base class shuts the app down.
  // The destructor therefore clears the pointer first, so that the app never holds one to a scene
  // that is gone.
  PropertiesWindowTest() { app.scene = &scene; }
  ~PropertiesWindowTest() override { app.scene = nullptr; }
  CountingScene scene;
};

TEST_F(PropertiesWindowTest, OpensWithTheElementsProperties) {
  int32_t a = element("core-1");
  // Position 5 is the sixth name in the list below, "Front Right".
  ASSERT_TRUE(setNamePosition(diagram(), a, 5));
  ASSERT_TRUE(setText3d(diagram(), a, "rack 4\rrow 2", {1.5f, -2.25f, 0}, {0, 90, 359}));
  ASSERT_TRUE(setElementL3Kind(diagram(), a, L3KindNetwork));
  openFromMenu(elementId(a), 0);
  Window* w = window(OBJWIN_ELEMENT_PROPERTIES, a);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(app.windowManager->isOpen(*w));
  EXPECT_STREQ(w->title, "Properties of core-1");
  EXPECT_STREQ(editText(*w, PROP_NAME), "core-1");
  const auto* place = widgetDataAs<OptionListData>(*w, PROP_NAME_POSITION);
  ASSERT_NE(place, nullptr);
  const char* places[] = {"Top", "Left", "Right", "Front", "Front Left", "Front Right", "Hidden"};
  ASSERT_EQ(place->count, 7);
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(place->options[i].data(), places[i]);
  EXPECT_EQ(place->selected, 5);
  const auto* kind = widgetDataAs<OptionListData>(*w, PROP_DEVICE_TYPE);
  ASSERT_EQ(kind->count, 3);
  EXPECT_STREQ(kind->options[0].data(), "Unspecified");
  EXPECT_STREQ(kind->options[1].data(), "L3 Network");
  EXPECT_STREQ(kind->options[2].data(), "L3 Device");
  // The list puts the network at 1 and the device at 2, and row 0 is an element without an L3
  // kind.
  EXPECT_EQ(kind->selected, 1);
  EXPECT_EQ(widgetDataAs<CheckBoxData>(*w, PROP_SHOW_TEXT)->state, 1);
  EXPECT_STREQ(widgetText(*w, PROP_TEXT), "rack 4\rrow 2");
  const char* numbers[] = {"1.50", "-2.25", "0.00", "0", "90", "359"};
  // The six boxes have consecutive ids from PROP_TEXT_X. Positions are shown with two decimals, so
  // 1.5 becomes "1.50", and rotations as whole numbers.
  for (int k = 0; k < 6; ++k) EXPECT_STREQ(editText(*w, static_cast<uint16_t>(PROP_TEXT_X + k)), numbers[k]) << k;
  for (uint16_t id : {kObjectWindowOk, kObjectWindowApply, kObjectWindowCancel})
    EXPECT_EQ(widgetKind(*w, id), static_cast<int>(WidgetKind::Button));
  EXPECT_STREQ(widgetText(*w, kObjectWindowOk), "OK");
  EXPECT_STREQ(widgetText(*w, kObjectWindowApply), "APPLY");
  EXPECT_STREQ(widgetText(*w, kObjectWindowCancel), "CANCEL");
  click(*w, kObjectWindowCancel);
  EXPECT_EQ(window(OBJWIN_ELEMENT_PROPERTIES, a), nullptr);
  EXPECT_EQ(changes(), 0);
}

TEST_F(PropertiesWindowTest, OkSetsEverythingAndMakesANamedDevice) {
  int32_t a = element("core-1");
  // The 3D text an element read from a file carries is kept and edited.
  ASSERT_TRUE(setText3d(diagram(), a, "", {0, 0, 0}, {0, 0, 0}));
  const DiagramSnapshot before = records();
  openFromMenu(elementId(a), 0);
  Window& w = *window(OBJWIN_ELEMENT_PROPERTIES, a);
  type(w, PROP_NAME, "edge-7");
  // Row 4 is "Front Left"; in the next list row 2 is "L3 Device".
  chooseRow(w, PROP_NAME_POSITION, 4);
  chooseRow(w, PROP_DEVICE_TYPE, 2);
  typeKeys(w, PROP_TEXT, "line 1\rline 2");
  type(w, PROP_TEXT_X, "1.25");
  type(w, PROP_TEXT_Y, "-3");
  // The largest position that is accepted; 500.01 is refused in a later test.
  type(w, PROP_TEXT_Z, "500");
  type(w, PROP_ROTATION_Y, "90");
  // Cleared just before the click, so the counts below come from OK and not from creating the
  // element or opening the window.
  scene.labels = scene.texts = 0;
  click(w, kObjectWindowOk);

  EXPECT_EQ(window(OBJWIN_ELEMENT_PROPERTIES, a), nullptr);
  const Element& e = *usedElement(diagram(), a);
  EXPECT_STREQ(e.name, "edge-7");
  EXPECT_EQ(e.namePosition, 4);
  ASSERT_EQ(e.l3Kind, L3KindDevice);
  EXPECT_EQ(elementL3Device(diagram(), a)->name, "edge-7") << "the device is named after the element";
  ASSERT_TRUE(e.text3d.has_value());
  EXPECT_EQ(*e.text3d, "line 1\rline 2");
  EXPECT_EQ(e.text3dPosition, vector3df(1.25f, -3.0f, 500.0f));
  EXPECT_EQ(e.text3dRotation, vector3df(0, 90, 0));
  EXPECT_GE(scene.labels, 1) << "the name label is shown again";
  EXPECT_GE(scene.texts, 1);
  ASSERT_EQ(changes(), 1);
  EXPECT_EQ(lastChange().kind, ChangeElementProperties);
  // The new device is part of the records, so redo has to create it again with the same contents.
  roundTrip(before, records());
  ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene));
  EXPECT_EQ(elementL3Device(diagram(), a), nullptr) << "undo removes the device again";
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

TEST_F(PropertiesWindowTest, ADeviceMadePlainLosesItsInterfacesAndUndoBringsThemBack) {
  int32_t dev = element("r1"), net = element("lan", {6, 0, 0});
  ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
  ASSERT_TRUE(setElementL3Kind(diagram(), net, L3KindNetwork));
  elementL3Device(diagram(), dev)->community = "public";
  int32_t c = link(dev, net);
  // This reference is used through several undos and redos, which have to leave the connector in
  // its place while its interface comes and goes.
  Connector& k = *diagram().connectorSlots[c];
  L3Interface* iface = createConnectorInterface(k.l3Interface, &k, elementL3Device(diagram(), dev),
                                                elementL3Network(diagram(), net));
  ASSERT_NE(iface, nullptr);
  L3InterfaceData d;
  d.name = "ge-0/0/1";
  d.ipv4.push_back(InterfaceIPv4{{10, 1, 1, 1}, 24, 1});
  // Gives the interface a name and an address, so that undo has contents to restore and not just
  // an empty interface.
  ASSERT_TRUE(applyInterfaceData(*iface, d));
  const DiagramSnapshot before = records();

  openFromMenu(elementId(dev), 0);
  Window& w = *window(OBJWIN_ELEMENT_PROPERTIES, dev);
  chooseRow(w, PROP_DEVICE_TYPE, 0);
  click(w, kObjectWindowApply);
  ASSERT_EQ(window(OBJWIN_ELEMENT_PROPERTIES, dev), &w) << "APPLY keeps the window open";
  EXPECT_EQ(elementL3Kind(diagram(), dev), L3None);
  // The interface is held by the connector but depends on the device at its end, so it has to go
  // when the device does.
  EXPECT_EQ(k.l3Interface.get(), nullptr);
  EXPECT_EQ(widgetDataAs<OptionListData>(w, PROP_DEVICE_TYPE)->selected, 0);
  roundTrip(before, records());
  ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene));
  // Read from the connector again; the pointer from the creation above was lost with the first
  // interface.
  ASSERT_NE(k.l3Interface.get(), nullptr);
  EXPECT_EQ(k.l3Interface->name, "ge-0/0/1");
  EXPECT_EQ(elementL3Device(diagram(), dev)->community, "public");
  expectInvariants();
}

TEST_F(PropertiesWindowTest, AnInvalidNumberAppliesNothing) {
  int32_t a = element("core-1");
  const DiagramSnapshot before = records();
  openFromMenu(elementId(a), 0);
  Window& w = *window(OBJWIN_ELEMENT_PROPERTIES, a);
  // A valid edit typed next to the wrong number. It must not be stored alone, so the values are
  // checked before the first one is written.
  type(w, PROP_NAME, "renamed");
  struct Bad {
    uint16_t id;
    const char* text;
  };
  // The numbers are too large, malformed, negative or fractional for their boxes. They are checked
  // although this element has no 3D text.
  for (const Bad& bad : {Bad{PROP_TEXT_X, "500.01"}, Bad{PROP_TEXT_Y, "1..2"}, Bad{PROP_ROTATION_X, "361"},
                         Bad{PROP_ROTATION_Z, "-1"}, Bad{PROP_ROTATION_Y, "4.5"}, Bad{PROP_TEXT_Z, "abc"}}) {
    SCOPED_TRACE(bad.text);
    // Copied into a string, because editText points into the box that the next line overwrites.
    const std::string was = editText(w, bad.id);
    type(w, bad.id, bad.text);
    click(w, kObjectWindowOk);
    ASSERT_EQ(window(OBJWIN_ELEMENT_PROPERTIES, a), &w) << "the window stays for the correction";
    expectSame(before);
    EXPECT_EQ(changes(), 0);
    // Puts the valid number back, so that each pass has just one wrong box and the last click can
    // succeed.
    type(w, bad.id, was.c_str());
  }
  click(w, kObjectWindowOk);
  EXPECT_STREQ(usedElement(diagram(), a)->name, "renamed");
  EXPECT_EQ(changes(), 1);
}

TEST_F(PropertiesWindowTest, UntouchedNumbersKeepTheirStoredValues) {
  int32_t a = element("core-1");
  // Values the boxes cannot show exactly, or at all within their ranges.
  ASSERT_TRUE(setText3d(diagram(), a, "t", {1.234f, 600.0f, 0}, {-30.0f, 45.5f, 0}));
  openFromMenu(elementId(a), 0);
  Window& w = *window(OBJWIN_ELEMENT_PROPERTIES, a);
  type(w, PROP_NAME, "renamed");
  // 1.234 is shown with two decimals and 45.5 as a whole number, while 600 and -30 lie outside the
  // ranges. Reading the boxes back would alter or refuse them, so a box that was not edited leaves
  // its number alone.
  click(w, kObjectWindowApply);
  const Element& e = *usedElement(diagram(), a);
  EXPECT_STREQ(e.name, "renamed");
  EXPECT_EQ(e.text3dPosition, vector3df(1.234f, 600.0f, 0));
  EXPECT_EQ(e.text3dRotation, vector3df(-30.0f, 45.5f, 0));
  EXPECT_EQ(changes(), 1);
}

TEST_F(PropertiesWindowTest, HidingTheTextRemovesItAndApplyRetitlesTheWindows) {
  int32_t a = element("core-1");
  ASSERT_TRUE(setText3d(diagram(), a, "label", {0, 2, 0}, {0, 0, 0}));
  openFromMenu(elementId(a), 1);  // the data window of the same element
  openFromMenu(elementId(a), 0);
  Window& w = *window(OBJWIN_ELEMENT_PROPERTIES, a);
  // The text was shown, so this click clears the box, and APPLY then removes the text. Its
  // position stays stored for a text added later.
  toggle(w, PROP_SHOW_TEXT);
  type(w, PROP_NAME, "spine-2");
  click(w, kObjectWindowApply);
  const Element& e = *usedElement(diagram(), a);
  EXPECT_FALSE(e.text3d.has_value());
  EXPECT_EQ(e.text3dPosition, vector3df(0, 2, 0));
  EXPECT_STREQ(w.title, "Properties of spine-2");
  Window* dataWindow = window(OBJWIN_ELEMENT_DATA, a);
  ASSERT_NE(dataWindow, nullptr);
  EXPECT_STREQ(dataWindow->title, "spine-2 Data");
  // The renamed element is still the one the data window was opened for.
  click(w, kObjectWindowCancel);
  // The window still recognises its element although the name it was opened with has changed.
  click(*dataWindow, DATA_APPLY);
  EXPECT_NE(window(OBJWIN_ELEMENT_DATA, a), nullptr);
  // APPLY in the data window counts as a change even though nothing was typed there.
  EXPECT_EQ(changes(), 2);
  // Takes back the data change; the next undo restores the name and the 3D text together, as they
  // were applied in one step.
  ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene));
  ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene));
  EXPECT_STREQ(usedElement(diagram(), a)->name, "core-1");
  EXPECT_EQ(*usedElement(diagram(), a)->text3d, "label");
  expectInvariants();
}

TEST_F(PropertiesWindowTest, ShowThreeDTextGivesAnElementItsTextAndKeepsATextReadFromAFile) {
  int32_t plain = element("core-1"), withText = element("sign", {4, 0, 0});
  ASSERT_TRUE(setText3d(diagram(), withText, "rack 4", {0, 2, 0}, {0, 0, 0}));
  openFromMenu(elementId(plain), 0);
  Window& w = *window(OBJWIN_ELEMENT_PROPERTIES, plain);
  // Typed while the box is still clear, so the text has to survive the click that sets it.
  typeKeys(w, PROP_TEXT, "hello");
  toggle(w, PROP_SHOW_TEXT);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(widgetDataAs<CheckBoxData>(w, PROP_SHOW_TEXT)->state, 1) << "the box stays set";
  click(w, kObjectWindowApply);
  ASSERT_TRUE(usedElement(diagram(), plain)->text3d.has_value());
  EXPECT_EQ(*usedElement(diagram(), plain)->text3d, "hello");
  EXPECT_EQ(changes(), 1);

  // An element that carries a text: clearing and setting the box again, or a click on its
  // caption, says nothing and keeps the text.
  host.messages.clear();
  openFromMenu(elementId(withText), 0);
  Window& v = *window(OBJWIN_ELEMENT_PROPERTIES, withText);
  toggle(v, PROP_SHOW_TEXT);
  toggle(v, PROP_SHOW_TEXT);
  // A point 60 pixels in lies on the caption. The state stays 1, so two clicks on the box and one
  // beside it leave it as it was.
  clickAt(v, PROP_SHOW_TEXT, 60, 5);
  EXPECT_EQ(widgetDataAs<CheckBoxData>(v, PROP_SHOW_TEXT)->state, 1);
  click(v, kObjectWindowOk);
  EXPECT_EQ(*usedElement(diagram(), withText)->text3d, "rack 4");
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace topo::testing
