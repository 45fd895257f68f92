// The windows of a layer-3 device, driven as a user drives them: opened from the element's
// "L3 Options", typed into, clicked through the window manager; then the device's records, the
// change in the history, undo and redo, and the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/commands.h"
#include "editing/context_menus.h"
#include "editing/device_windows.h"
#include "editing/menus.h"
#include "editing/object_window_events.h"
#include "history/change_payloads.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "platform/bytes.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"

namespace topo::testing {
namespace {

// Widget ids of the windows, as a user finds them by their labels.
enum : uint16_t { kMgmt = 20, kLoopbackV4 = 21, kLoopbackV6 = 22, kSnmpVersion = 23, kCommunity = 24 };
// The ids start again at 20 in each window, so an id means something only together with a window
// type: 20 is the management address in one window, the interface list, the "Enable" box or the
// peer list in the others. That is why the helpers below take both a type and an id.
enum : uint16_t { kInterfaceList = 20, kIPv4List = 21, kIPv6List = 22 };
enum : uint16_t {
  kEnable = 20, kOspfEnabled = 30, kOspfAsbr = 31, kOspfRouterId = 32, kOspfVirtualLink = 33, kOspfDestination = 34,
  kOspfv3Enabled = 40, kOspfv3RouterId = 42, kOspfv3Destination = 44, kIsisEnabled = 50, kIsisAsbr = 51,
  kIsisArea = 52, kIsisSystem = 53, kBgpEnabled = 60, kAsHigh = 61, kAsLow = 62, kEditPeers = 63,
};
enum : uint16_t {
  kPeerList = 20, kNewIPv4 = 21, kNewIPv6 = 22, kDelete = 23, kPeerAddress = 30, kLocalAddress = 31,
  kOwnAddresses = 32, kLoad = 33, kRouteReflector = 34, kClusterId = 35, kInetUnicast = 36, kInet6Unicast = 37,
  kInetVpnUnicast = 38, kL2vpn = 39,
};

// Serialises the device through writeDevice, so two records can be compared in one step. The
// refusal tests take these bytes before a bad input and expect the same bytes after it, which
// covers each field the writer puts out without naming any.
std::vector<uint8_t> deviceBytes(const L3Device& d) {
  ByteWriter out;
  writeDevice(d, out);
  return out.data();
}

// Fixture for the tests below. Its helpers turn a widget id or a row number into screen
// coordinates and send the click through the window manager and then diagramWindowEvent. Tests
// prepare records by writing to device() directly, which adds nothing to the history, so changes()
// counts only what the windows and commands did.
class DeviceWindowTest : public CommandsTest {
 protected:
  // r1 (a device) and lan (a network) joined by a connector that carries "ge-0/0/1" with one
  // IPv4 and one IPv6 address; a second interface "ge-0/0/2" without addresses.
  DeviceWindowTest() {
    mesh = meshRefOf(loadLibrary(2), 0);
    dev = addBox({0, 0, 0}, mesh);
    net = addBox({10, 0, 0}, mesh);
    setElementName(diagram(), dev, "r1");
    EXPECT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
    EXPECT_TRUE(setElementL3Kind(diagram(), net, L3KindNetwork));
    // Each pass makes its own connector between the same two elements, because a connector holds
    // one interface here. The order matters: "ge-0/0/1" becomes row 0 of the interface list and
    // "ge-0/0/2" row 1.
    for (const char* name : {"ge-0/0/1", "ge-0/0/2"}) {
      int32_t c = link(dev, net);
      Connector& conn = *diagram().connectorSlots[static_cast<size_t>(c)];
      // The interface is created in the connector's own l3Interface member. Tests that want an
      // interface to vanish reset that member.
      L3Interface* iface = createConnectorInterface(conn.l3Interface, &conn, device(), elementL3Network(diagram(), net));
      EXPECT_NE(iface, nullptr);
      EXPECT_TRUE(renameInterface(*iface, name));
      // The name is a const char*, so it is wrapped in a std::string to compare the characters; a
      // plain == would compare pointers.
      if (std::string(name) == "ge-0/0/1") {
        EXPECT_TRUE(addIPv4(*iface, {10, 1, 1, 1}, 24));
        EXPECT_TRUE(addIPv6(*iface, ipv6ToBytes({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5}), 64));
      }
    }
  }

  // Looks the record up on every call. Undo, redo or a change of the L3 kind can put another
  // record in its place, so tests should call this again rather than keep the pointer across such
  // a step.
  L3Device* device() { return elementL3Device(diagram(), dev); }
  // The id is built from the window type and the element's slot, not from the device record. A
  // window therefore keeps the same id when another device comes to live in that slot, which the
  // last group of tests relies on.
  int32_t windowId(uint8_t type) const { return objectWindowId(type, static_cast<uint16_t>(dev)); }
  Window* window(uint8_t type) { return app.extraWindows.find(windowId(type)); }
  // Asks for more than window(): the window must exist in extraWindows and also be open in the
  // window manager.
  bool shown(uint8_t type) {
    Window* w = window(type);
    return w && app.windowManager->isOpen(*w);
  }

  // Right click on the device, "L3 Dev. Options", then the item of "L3 Options".
  void openFromMenu(int32_t item) {
    // Item 3 must lead to a second popup, from which the caller's item is chosen. choosePopupItem
    // asserts that a popup is open on both calls, so a first choice that opened nothing is
    // reported at the second.
    openContextMenu(app, host, 300, 200, elementId(dev));
    choosePopupItem(3);
    choosePopupItem(item);
  }
  // Builds the hit by hand, so the popup's position and row height play no part. A failed ASSERT
  // here, as in the other helpers, leaves only this function: the test is marked as failed but its
  // body runs on.
  void choosePopupItem(int32_t id) {
    ASSERT_TRUE(app.windowManager->popup.open);
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = id;
    popupItemChosen(app, host, hit);
  }
  // Opens a window along the path a user has to take. The peers window has no menu item of its
  // own, so it is reached through the routing window and its "Edit Peers" button.
  void openWindowOfType(uint8_t type) {
    switch (type) {
      case OBJWIN_MGMT_LOOPBACK: openFromMenu(0); break;
      case OBJWIN_INTERFACES: openFromMenu(1); break;
      case OBJWIN_ROUTING: openFromMenu(2); break;
      default:
        openFromMenu(2);
        click(OBJWIN_ROUTING, kEditPeers);
        break;
    }
    // The type is a uint8_t, which a stream would print as a character; the cast makes the message
    // show its number.
    ASSERT_TRUE(shown(type)) << int(type);
  }

  // Returns the first widget with this id, or null if the window or the widget is not there. The
  // pointer belongs to the window's current set of widgets, so look it up again after anything
  // that may rebuild the window.
  const Widget* widget(uint8_t type, uint16_t id) {
    Window* w = window(type);
    if (!w) return nullptr;
    for (const auto& wd : w->widgets)
      if (wd->id == id) return wd.get();
    return nullptr;
  }

  // A click at screen (x, y) routed by the window manager and handed to the diagram mode.
  void clickAt(int x, int y, int expectedCode = HIT_WINDOW) {
    // Both steps are needed: routeClick finds what was hit and lets the widget react, and
    // diagramWindowEvent then lets the editor act on that hit. The expected code guards against a
    // click that landed on another part of the window.
    UiHit hit;
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, expectedCode);
    diagramWindowEvent(app, host, hit);
  }
  // A click on a widget: on the square of a check box (only the square toggles), else the middle.
  void click(uint8_t type, uint16_t id) {
    Window* w = window(type);
    ASSERT_NE(w, nullptr);
    const Widget* wd = widget(type, id);
    ASSERT_NE(wd, nullptr) << "widget " << id;
    // Widget coordinates count from the window's left edge and from below its title bar, so only y
    // adds kTitleBarHeight. A widget from 10 to 110 in a window whose left edge is at 200 is
    // clicked at x = 200 + 60 = 260.
    int x = w->left + (wd->left + wd->right) / 2;
    int y = w->top + kTitleBarHeight + (wd->top + wd->bottom) / 2;
    if (wd->kind == WidgetKind::CheckBox) {
      // Five pixels in from the top left corner lies on the square. The middle of the widget would
      // usually fall on the caption, which toggles nothing.
      x = w->left + wd->left + 5;
      y = w->top + kTitleBarHeight + wd->top + 5;
    }
    // Several windows can be open and overlap. Without this step the click could go to the window
    // that lies on top at that point.
    app.windowManager->openWindow(*w, host.time);  // to the front, as a click on it would
    clickAt(x, y);
  }
  void clickRow(uint8_t type, uint16_t listId, int row) {
    Window* w = window(type);
    ASSERT_NE(w, nullptr);
    const Widget* wd = widget(type, listId);
    ASSERT_NE(wd, nullptr) << "list " << listId;
    const auto* list = wd->as<ListBoxData>();
    ASSERT_NE(list, nullptr);
    app.windowManager->openWindow(*w, host.time);
    // Rows are 15 pixels high and 7 aims at the middle of one. With nothing scrolled, row 2 lies
    // 15 * 2 + 7 = 37 pixels below the top of the rows; with firstVisible at 2 the same row lies
    // only 7 below. The row must be in sight, as nothing is scrolled here.
    clickAt(w->left + wd->left + 20, w->top + wd->top + 16 + 15 * (row - list->firstVisible) + 7);
  }
  void clickCloseBox(uint8_t type) {
    Window* w = window(type);
    ASSERT_NE(w, nullptr);
    app.windowManager->openWindow(*w, host.time);
    // The close box sits in the top right corner, and seven pixels in from both edges hits it. The
    // window manager reports it with its own code, so the default HIT_WINDOW would fail the check
    // in clickAt.
    clickAt(w->right - 7, w->top + 7, HIT_CLOSE_BOX);
  }
  void type(uint8_t t, uint16_t id, const std::string& text) {
    Window* w = window(t);
    ASSERT_NE(w, nullptr);
    // Replaces the whole text of the box at once, without key events and without handing anything
    // to the diagram mode. The path through the keyboard has its own test,
    // CommunityTypedThroughTheKeyboard.
    ASSERT_TRUE(setEditText(*w, id, text.c_str())) << "edit box " << id;
  }
  std::string text(uint8_t type, uint16_t id) {
    Window* w = window(type);
    const auto* box = w ? widgetDataAs<EditBoxData>(*w, id) : nullptr;
    // The marker keeps an absent box apart from one that is there and empty, since several tests
    // expect "".
    return box ? box->text : "<none>";
  }
  bool isChecked(uint8_t type, uint16_t id) {
    Window* w = window(type);
    const auto* box = w ? widgetDataAs<CheckBoxData>(*w, id) : nullptr;
    // An absent window or box also gives false, so expecting false does not show that the box
    // exists. Pair it with a check of the caption where that matters.
    return box && box->state;
  }
  std::vector<std::string> rowsOf(uint8_t type, uint16_t id) {
    std::vector<std::string> out;
    const Widget* wd = widget(type, id);
    const auto* list = wd ? wd->as<ListBoxData>() : nullptr;
    // An absent list and a list without rows both give an empty result. Where the difference
    // counts, tests ask widget() for null instead.
    if (!list) return out;
    for (int i = 0; i < list->rowCount; ++i) out.push_back(list->rowText(i));
    return out;
  }
  // Label and group-box texts of a window, in order.
  std::vector<std::string> labels(uint8_t type) {
    // The texts come in the order of the widgets, so a test can compare the whole vector and so
    // check order and completeness together; hasLabel serves those that care about one text only.
    std::vector<std::string> out;
    Window* w = window(type);
    if (!w) return out;
    for (const auto& wd : w->widgets) {
      if (const auto* l = wd->as<LabelData>()) out.push_back(l->text);
      if (const auto* g = wd->as<GroupBoxData>()) out.push_back(g->title);
    }
    return out;
  }
  bool hasLabel(uint8_t type, const std::string& t) {
    for (const std::string& s : labels(type))
      if (s == t) return true;
    return false;
  }
  std::string caption(uint8_t type, uint16_t id) {
    const Widget* wd = widget(type, id);
    if (!wd) return "<none>";
    if (const auto* b = wd->as<ButtonData>()) return b->caption;
    if (const auto* c = wd->as<CheckBoxData>()) return c->caption;
    return "<other>";
  }

  int changes() const { return app.changeTracker->changeCount(); }
  // Needs at least one recorded change, since back() on an empty list is undefined. Check
  // changes() first.
  const Change& lastChange() const { return *app.changeTracker->changes.back(); }
  // Ends the modal state that a message leaves behind, so that the test can go on. It does not
  // empty host.messages; tests that count messages clear that list themselves.
  void dismissMessage() { app.modalState = MODAL_NONE; }

  // Undo then redo the last `count` changes, twice, comparing the whole diagram each time.
  void undoAndRedo(const DiagramSnapshot& before, const DiagramSnapshot& after, int count = 1) {
    // The second pass shows that redo restored not just the diagram but also a state from which
    // the same changes can be undone again. Only the two ends are compared, not the steps between
    // them when count is above 1. The history must stand at its newest change on entry and stands
    // there again on return.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene)) << app.changeTracker->message;
      EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
      expectInvariants();
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(app.changeTracker->redo(diagram(), app.meshLibrary.get(), app.scene)) << app.changeTracker->message;
      EXPECT_EQ(diffSnapshots(after, snapshotOf(diagram())), "");
      expectInvariants();
    }
  }

  int32_t mesh = 0, dev = -1, net = -1;
};

// ---- opening ---------------------------------------------------------------------------------

TEST_F(DeviceWindowTest, EachWindowOpensFromTheMenuWithItsTitleOnScreen) {
  const std::vector<std::pair<uint8_t, std::string>> cases = {
      {OBJWIN_MGMT_LOOPBACK, "MGMT/Loopback Config of r1"},
      {OBJWIN_INTERFACES, "Interfaces of r1"},
      {OBJWIN_ROUTING, "Routing Protocols of r1"},
      {OBJWIN_BGP_PEERS, "BGP Peers of r1"},
  };
  // The name type hides the fixture's helper type() inside this loop. A loop that has to type into
  // a box needs another name for its variable, as the last test does with t.
  for (const auto& [type, title] : cases) {
    openWindowOfType(type);
    Window* w = window(type);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->title, title.c_str());
    EXPECT_GE(w->left, 0);
    EXPECT_GE(w->top, kToolbarBottom);
    EXPECT_LE(w->right, 1024);
    EXPECT_LE(w->bottom, 700);
    EXPECT_EQ(caption(type, kObjectWindowCancel), "CANCEL");
    for (const auto& wd : w->widgets) {  // every widget inside its window
      EXPECT_GE(wd->left, 0);
      // The right edge is compared with the full window width, while the bottom edge below first
      // adds the title bar, because widget heights count from under it.
      EXPECT_LE(wd->right, w->right - w->left) << "widget " << wd->id << " of " << title;
      EXPECT_LE(wd->bottom + kTitleBarHeight, w->bottom - w->top) << "widget " << wd->id << " of " << title;
    }
  }
  EXPECT_TRUE(host.messages.empty());
  // Opening a window only reads the records, so nothing may appear in the history.
  EXPECT_EQ(changes(), 0);
  expectInvariants();
}

TEST_F(DeviceWindowTest, OpeningAgainRebuildsFromTheRecordsAndNonDevicesGetNoWindow) {
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  type(OBJWIN_MGMT_LOOPBACK, kCommunity, "typed but not applied");
  // The window id depends only on type and element, so opening the same one again must replace it
  // and leave the count as it was.
  const int windowsBefore = app.extraWindows.count();
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  EXPECT_EQ(app.extraWindows.count(), windowsBefore);
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kCommunity), "");
  // The typed text was dropped with the old widgets and never reached the record.
  EXPECT_EQ(device()->community, "");

  // The network is no device: no window of any type, and the user is told.
  for (uint8_t t : {OBJWIN_MGMT_LOOPBACK, OBJWIN_INTERFACES, OBJWIN_ROUTING, OBJWIN_BGP_PEERS}) {
    host.messages.clear();
    // Called directly because openFromMenu clicks on dev, while this case needs the network
    // element.
    EXPECT_FALSE(openObjectWindowFor(app, host, t, net));
    EXPECT_EQ(app.extraWindows.find(objectWindowId(t, static_cast<uint16_t>(net))), nullptr);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].line1, "Element not a L3 Device.");
    // Each refusal leaves a modal message. It is dismissed so that the next type starts from the
    // same state as the first.
    dismissMessage();
  }
  expectInvariants();
}

// The device's property and routing changes are not among those whose window an undo or a redo
// opens again: every object window closes and stays closed.
TEST_F(DeviceWindowTest, UndoAndRedoCloseTheDeviceWindowsForGood) {
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  type(OBJWIN_MGMT_LOOPBACK, kCommunity, "private");
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowApply);
  openWindowOfType(OBJWIN_ROUTING);
  click(OBJWIN_ROUTING, kEnable);
  click(OBJWIN_ROUTING, kObjectWindowApply);
  ASSERT_EQ(changes(), 2);
  // Of the two changes, undo takes back the routing one and then the community, and redo brings
  // back only the community. Hence "private" with routing disabled at the end.
  for (int32_t command : {TOOL_UNDO, TOOL_UNDO, TOOL_REDO}) {
    // Opened again on each pass, as the command before it closed everything; otherwise the check
    // for zero windows would prove nothing on the later passes.
    openWindowOfType(OBJWIN_MGMT_LOOPBACK);
    runMenuCommand(app, host, command);
    // Zero covers more than the window just opened: the routing window left open by APPLY has to
    // go on the first pass too.
    EXPECT_EQ(app.extraWindows.count(), 0);
  }
  EXPECT_EQ(device()->community, "private");
  EXPECT_EQ(device()->routing.enabled, 0);
  EXPECT_TRUE(host.messages.empty());
}

// ---- management and loopback -----------------------------------------------------------------

TEST_F(DeviceWindowTest, ManagementWindowShowsTheDeviceAndAppliesAsOneChange) {
  device()->community = "public";
  device()->snmpPort = 1161;
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  // Comparing the full vector also shows that the window has no further labels.
  EXPECT_EQ(labels(OBJWIN_MGMT_LOOPBACK), (std::vector<std::string>{"MGMT IP:", "Loopback IPv4:", "Loopback IPv6:",
                                                                    "SNMP Version", "SNMP Community"}));
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kMgmt), "0.0.0.0");
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kLoopbackV4), "127.0.0.1");
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kLoopbackV6), "0:0:0:0:0:0:0:1");
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kCommunity), "public");
  const auto* versions = widgetDataAs<OptionListData>(*window(OBJWIN_MGMT_LOOPBACK), kSnmpVersion);
  ASSERT_NE(versions, nullptr);
  ASSERT_EQ(versions->count, 1);
  EXPECT_STREQ(versions->options[0].data(), "Version 2c");
  EXPECT_EQ(versions->selected, 0);
  EXPECT_EQ(caption(OBJWIN_MGMT_LOOPBACK, kObjectWindowOk), "OK");
  EXPECT_EQ(caption(OBJWIN_MGMT_LOOPBACK, kObjectWindowApply), "APPLY");

  // Taken after the direct writes above, so undoing all changes leads back to the community
  // "public", not to an empty one.
  const DiagramSnapshot before = snapshotOf(diagram());
  type(OBJWIN_MGMT_LOOPBACK, kMgmt, "192.0.2.10");
  type(OBJWIN_MGMT_LOOPBACK, kLoopbackV4, "10.255.0.1/32");
  // The short form is expanded into eight groups when read. It comes back written out in full and
  // in capitals, as "FD00:0:0:0:0:0:0:A".
  type(OBJWIN_MGMT_LOOPBACK, kLoopbackV6, "fd00::a");
  type(OBJWIN_MGMT_LOOPBACK, kCommunity, "s3cret community");
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowApply);

  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(device()->mgmtIPv4, (IPv4Bytes{192, 0, 2, 10}));
  EXPECT_EQ(device()->mgmtIsIPv4, 1);
  EXPECT_EQ(device()->loopbackIPv4, (IPv4Bytes{10, 255, 0, 1}));
  EXPECT_EQ(device()->loopbackIPv6, (IPv6Groups{0xfd00, 0, 0, 0, 0, 0, 0, 0xa}));
  EXPECT_EQ(device()->community, "s3cret community");
  EXPECT_EQ(device()->snmpPort, 1161);  // not in the window: kept
  EXPECT_EQ(device()->name, "r1");
  ASSERT_EQ(changes(), 1);
  EXPECT_EQ(lastChange().kind, ChangeDeviceProperties);
  // The change holds its payload through a base class, so the cast also checks the type: a payload
  // of another kind gives null and stops the test at the assertion below.
  const auto* p = dynamic_cast<const DevicePropertiesPayload*>(lastChange().payload.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->slot, dev);
  // One change carries the device as it was and as it became; undo and redo need both sides.
  EXPECT_EQ(p->before.community, "public");
  EXPECT_EQ(p->after.community, "s3cret community");
  // APPLY keeps the window, now showing the addresses as stored.
  EXPECT_TRUE(shown(OBJWIN_MGMT_LOOPBACK));
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kLoopbackV4), "10.255.0.1");
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kLoopbackV6), "FD00:0:0:0:0:0:0:A");
  const DiagramSnapshot afterApply = snapshotOf(diagram());

  // OK applies again and closes.
  type(OBJWIN_MGMT_LOOPBACK, kMgmt, "192.0.2.11");
  // This OK changes only the management address, yet it is a change of its own, separate from the
  // earlier APPLY.
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowOk);
  EXPECT_EQ(window(OBJWIN_MGMT_LOOPBACK), nullptr);
  EXPECT_EQ(device()->mgmtIPv4, (IPv4Bytes{192, 0, 2, 11}));
  ASSERT_EQ(changes(), 2);
  const DiagramSnapshot afterOk = snapshotOf(diagram());
  // Steps over the OK change alone and ends with both changes applied, which the next call needs
  // in order to step over the two together.
  undoAndRedo(afterApply, afterOk);
  undoAndRedo(before, afterOk, 2);
  expectInvariants();
}

TEST_F(DeviceWindowTest, ManagementWindowKeepsAnIPv6ManagementAddressInIPv6) {
  // This flag decides in which form the management address is shown, checked and stored. The
  // window has no control to switch it, so the address typed later must stay IPv6.
  device()->mgmtIsIPv4 = 0;
  device()->mgmtIPv6 = {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1};
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kMgmt), "2001:DB8:0:0:0:0:0:1");
  // The box must also carry the IPv6 rule for typed characters; with the IPv4 rule a user could
  // not enter colons.
  EXPECT_EQ(widgetDataAs<EditBoxData>(*window(OBJWIN_MGMT_LOOPBACK), kMgmt)->validation, VALIDATE_IPV6);

  // An IPv4 text is no IPv6 address.
  type(OBJWIN_MGMT_LOOPBACK, kMgmt, "192.0.2.1");
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowOk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, "Error IPv6");
  EXPECT_EQ(host.messages[0].line1, "The IP is not valid. Valid format: x:x:x:x:x:x:x:x");
  EXPECT_EQ(changes(), 0);
  dismissMessage();

  // The refused OK left the window open, so the correction goes into the same box without opening
  // it again.
  type(OBJWIN_MGMT_LOOPBACK, kMgmt, "2001:db8::99");
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowOk);
  EXPECT_EQ(device()->mgmtIsIPv4, 0);
  EXPECT_EQ(device()->mgmtIPv6, (IPv6Groups{0x2001, 0xdb8, 0, 0, 0, 0, 0, 0x99}));
  // The IPv4 address keeps its zeros: applying an IPv6 address must not write into the other form.
  EXPECT_EQ(device()->mgmtIPv4, (IPv4Bytes{0, 0, 0, 0}));
  EXPECT_EQ(changes(), 1);
  expectInvariants();
}

TEST_F(DeviceWindowTest, ManagementWindowRefusesAddressesThatDoNotParse) {
  // One refused input: the box it goes into, the text, and the three parts of the message expected
  // for it.
  struct Case {
    uint16_t field;
    std::string text, title, line1, line2;
  };
  const std::string v4 = "The IP is not valid. Valid format: a.b.c.d/m";
  const std::string v6 = "The IP is not valid. Valid format: x:x:x:x:x:x:x:x";
  // The cases walk the limits of each form: a part above 255, three parts instead of four, an
  // empty box, a leading space that is not trimmed, a prefix of 33 or 129, a box full of digits,
  // "::" used twice, and a group of five hex digits. The last one holds control bytes and percent
  // signs, which must be treated as plain text and not as a format.
  const std::vector<Case> cases = {
      {kMgmt, "192.0.2.256", "Error IPv4", v4, "Field: MGMT IP"},
      {kMgmt, "192.0.2", "Error IPv4", v4, "Field: MGMT IP"},
      {kMgmt, "", "Error IPv4", v4, "Field: MGMT IP"},
      {kMgmt, " 192.0.2.1", "Error IPv4", v4, "Field: MGMT IP"},
      {kLoopbackV4, "10.0.0.1/33", "Error IPv4", v4, "Field: Loopback IPv4"},
      {kLoopbackV4, std::string(255, '9'), "Error IPv4", v4, "Field: Loopback IPv4"},
      {kLoopbackV6, "1::2::3", "Error IPv6", v6, "Field: Loopback IPv6"},
      {kLoopbackV6, "12345::1", "Error IPv6", v6, "Field: Loopback IPv6"},
      {kLoopbackV6, "::1/129", "Error IPv6", v6, "Field: Loopback IPv6"},
      {kLoopbackV6, "\x7f\xff%s%n", "Error IPv6", v6, "Field: Loopback IPv6"},
  };
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  // Taken once before the loop and compared in every pass, because no case may alter the record,
  // not even partly.
  const std::vector<uint8_t> stored = deviceBytes(*device());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    openWindowOfType(OBJWIN_MGMT_LOOPBACK);  // fresh fields
    // A valid change goes along with the bad field. The window has to check everything before it
    // writes anything, or this community would reach the record although the address is refused.
    type(OBJWIN_MGMT_LOOPBACK, kCommunity, "changed");
    type(OBJWIN_MGMT_LOOPBACK, c.field, c.text);
    host.messages.clear();
    click(OBJWIN_MGMT_LOOPBACK, kObjectWindowOk);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, c.title);
    EXPECT_EQ(host.messages[0].line1, c.line1);
    EXPECT_EQ(host.messages[0].line2, c.line2);
    EXPECT_TRUE(host.messages[0].error);
    // The message is modal, and until dismissMessage puts the state back the next case would start
    // under it.
    EXPECT_EQ(app.modalState, MODAL_MESSAGE);
    dismissMessage();
    EXPECT_TRUE(shown(OBJWIN_MGMT_LOOPBACK));  // left open for a correction
    EXPECT_EQ(deviceBytes(*device()), stored);
    EXPECT_EQ(changes(), 0);
  }
  expectInvariants();
}

TEST_F(DeviceWindowTest, CommunityTypedThroughTheKeyboard) {
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  // The click gives the box the focus; routeKey sends characters to the focused widget.
  click(OBJWIN_MGMT_LOOPBACK, kCommunity);
  for (char ch : std::string("priv")) {
    UiHit hit;
    // The key code is 0 because a printable character travels in the next argument; special keys
    // do it the other way round, with a code and no character.
    ASSERT_TRUE(app.windowManager->routeKey(app.graphics.get(), 0, static_cast<wchar_t>(ch), false, false, hit));
    diagramWindowEvent(app, host, hit);  // typing applies nothing
  }
  EXPECT_EQ(changes(), 0);
  EXPECT_EQ(device()->community, "");
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowOk);
  EXPECT_EQ(device()->community, "priv");
  EXPECT_EQ(changes(), 1);
  expectInvariants();
}

TEST_F(DeviceWindowTest, ACommunityLongerThanTheBoxIsKeptWholeUnlessTheUserChangesIt) {
  // 300 characters against a box that holds 255. The box then shows the 250 letters c and the
  // first five d, so a cut at the wrong place shows up in the comparison.
  const std::string longCommunity = std::string(250, 'c') + std::string(50, 'd');
  device()->community = longCommunity;
  openWindowOfType(OBJWIN_MGMT_LOOPBACK);
  EXPECT_EQ(text(OBJWIN_MGMT_LOOPBACK, kCommunity), longCommunity.substr(0, 255));
  type(OBJWIN_MGMT_LOOPBACK, kLoopbackV4, "10.9.9.9");
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowApply);
  // The box still holds the text it was filled with, so the community counts as untouched and
  // keeps its 300 characters. Storing the box's text here would cut off the last 45.
  EXPECT_EQ(device()->community, longCommunity);
  EXPECT_EQ(device()->loopbackIPv4, (IPv4Bytes{10, 9, 9, 9}));
  // One character less typed away: now the box is the community.
  std::string shorter = longCommunity.substr(0, 254);
  type(OBJWIN_MGMT_LOOPBACK, kCommunity, shorter);
  click(OBJWIN_MGMT_LOOPBACK, kObjectWindowOk);
  EXPECT_EQ(device()->community, shorter);
  // One change from APPLY with the loopback address, one from OK with the shorter community.
  EXPECT_EQ(changes(), 2);
  expectInvariants();
}

// ---- interfaces ------------------------------------------------------------------------------

TEST_F(DeviceWindowTest, InterfacesWindowListsInterfacesAndShowsTheChosenOnesAddresses) {
  openWindowOfType(OBJWIN_INTERFACES);
  // Rows follow the order in which the fixture made the connectors.
  EXPECT_EQ(rowsOf(OBJWIN_INTERFACES, kInterfaceList), (std::vector<std::string>{"ge-0/0/1", "ge-0/0/2"}));
  EXPECT_TRUE(hasLabel(OBJWIN_INTERFACES, "Interface List"));
  EXPECT_FALSE(hasLabel(OBJWIN_INTERFACES, "Interface data"));  // nothing chosen yet

  clickRow(OBJWIN_INTERFACES, kInterfaceList, 0);
  EXPECT_TRUE(hasLabel(OBJWIN_INTERFACES, "Interface data"));
  EXPECT_TRUE(hasLabel(OBJWIN_INTERFACES, "Interface IPv4"));
  EXPECT_TRUE(hasLabel(OBJWIN_INTERFACES, "Interface IPv6"));
  EXPECT_EQ(rowsOf(OBJWIN_INTERFACES, kIPv4List), (std::vector<std::string>{"10.1.1.1/24"}));
  EXPECT_EQ(rowsOf(OBJWIN_INTERFACES, kIPv6List), (std::vector<std::string>{"2001:DB8:0:0:0:0:0:5/64"}));
  EXPECT_FALSE(hasLabel(OBJWIN_INTERFACES, "No IPv4 Data"));

  // The second interface has no addresses, so labels stand where the two address lists would be.
  clickRow(OBJWIN_INTERFACES, kInterfaceList, 1);
  EXPECT_TRUE(hasLabel(OBJWIN_INTERFACES, "No IPv4 Data"));
  EXPECT_TRUE(hasLabel(OBJWIN_INTERFACES, "No IPv6 Data"));
  EXPECT_TRUE(rowsOf(OBJWIN_INTERFACES, kIPv4List).empty());
  EXPECT_EQ(widgetDataAs<ListBoxData>(*window(OBJWIN_INTERFACES), kInterfaceList)->selected, 1);

  // Keys on the list move the choice too.
  UiHit hit;
  // The last click left the focus on the interface list, so the Up key moves the choice from row 1
  // to row 0. No character goes with it, hence the 0.
  ASSERT_TRUE(app.windowManager->routeKey(app.graphics.get(), KEY_CODE_UP, 0, false, false, hit));
  diagramWindowEvent(app, host, hit);
  EXPECT_EQ(rowsOf(OBJWIN_INTERFACES, kIPv4List), (std::vector<std::string>{"10.1.1.1/24"}));

  // The interface went away while the window was open: the list is drawn again from the device.
  diagram().connectorSlots[0]->l3Interface.reset();
  // Row 0 is still "ge-0/0/1" on the screen but "ge-0/0/2" in the device. The click must not
  // choose the other interface by its row number.
  clickRow(OBJWIN_INTERFACES, kInterfaceList, 0);
  EXPECT_EQ(rowsOf(OBJWIN_INTERFACES, kInterfaceList), (std::vector<std::string>{"ge-0/0/2"}));
  EXPECT_FALSE(hasLabel(OBJWIN_INTERFACES, "Interface data"));  // ge-0/0/1 was chosen and is gone
  EXPECT_EQ(changes(), 0);
  expectInvariants();
}

TEST_F(DeviceWindowTest, InterfacesWindowOfADeviceWithoutInterfaces) {
  // Connector slots stay in the vector when they are no longer in use, so only live ones are
  // touched.
  for (auto& c : diagram().connectorSlots)
    if (c->live) c->l3Interface.reset();
  openWindowOfType(OBJWIN_INTERFACES);
  EXPECT_TRUE(hasLabel(OBJWIN_INTERFACES, "Device has no interfaces"));
  // With no interfaces there is no list widget at all, rather than an empty list.
  EXPECT_EQ(widget(OBJWIN_INTERFACES, kInterfaceList), nullptr);
  clickCloseBox(OBJWIN_INTERFACES);
  EXPECT_EQ(window(OBJWIN_INTERFACES), nullptr);
  expectInvariants();
}

// ---- routing protocols -----------------------------------------------------------------------

TEST_F(DeviceWindowTest, RoutingWindowShowsTheSettingsAndAppliesThemKeepingThePeers) {
  device()->routing.enabled = 1;
  device()->routing.bgp.enabled = 1;
  // addBgpPeer returns the index of the new peer, and false asks for an IPv4 one. This peer is
  // here to show later that applying the routing window leaves it alone.
  ASSERT_EQ(addBgpPeer(device()->routing, false), 0);
  device()->routing.bgp.peers[0].peerIPv4 = {192, 0, 2, 7};
  openWindowOfType(OBJWIN_ROUTING);
  for (const char* l : {"OSPF", "OSPFV3", "IS-IS", "BGP", "Router ID", "VL Destination", "Area ID", "System ID",
                        "AS Number", "."})
    EXPECT_TRUE(hasLabel(OBJWIN_ROUTING, l)) << l;
  EXPECT_EQ(caption(OBJWIN_ROUTING, kEnable), "Enable");
  EXPECT_EQ(caption(OBJWIN_ROUTING, kOspfEnabled), "Enabled");
  EXPECT_EQ(caption(OBJWIN_ROUTING, kOspfAsbr), "ASBR");
  EXPECT_EQ(caption(OBJWIN_ROUTING, kOspfVirtualLink), "Has VirtualLink");
  EXPECT_EQ(caption(OBJWIN_ROUTING, kEditPeers), "Edit Peers");
  EXPECT_TRUE(isChecked(OBJWIN_ROUTING, kEnable));
  EXPECT_FALSE(isChecked(OBJWIN_ROUTING, kOspfEnabled));
  EXPECT_EQ(text(OBJWIN_ROUTING, kOspfRouterId), "127.0.0.1");
  EXPECT_EQ(text(OBJWIN_ROUTING, kOspfDestination), "0.0.0.0");
  EXPECT_EQ(text(OBJWIN_ROUTING, kIsisArea), "49.0001");
  EXPECT_EQ(text(OBJWIN_ROUTING, kIsisSystem), "1270.0000.0001");
  // The AS number is shown as two 16-bit halves. The default 64512 fits into the low one, so the
  // high one is 0.
  EXPECT_EQ(text(OBJWIN_ROUTING, kAsHigh), "0");
  EXPECT_EQ(text(OBJWIN_ROUTING, kAsLow), "64512");

  const DiagramSnapshot before = snapshotOf(diagram());
  // A click toggles, so these boxes must start clear for a single click to set them. "Enable" and
  // BGP are already set and are not clicked.
  click(OBJWIN_ROUTING, kOspfEnabled);
  click(OBJWIN_ROUTING, kOspfAsbr);
  click(OBJWIN_ROUTING, kOspfVirtualLink);
  type(OBJWIN_ROUTING, kOspfRouterId, "10.0.0.1");
  type(OBJWIN_ROUTING, kOspfDestination, "10.0.0.2");
  click(OBJWIN_ROUTING, kOspfv3Enabled);
  type(OBJWIN_ROUTING, kOspfv3RouterId, "10.0.0.3");
  click(OBJWIN_ROUTING, kIsisEnabled);
  click(OBJWIN_ROUTING, kIsisAsbr);
  type(OBJWIN_ROUTING, kIsisArea, "49.0002.0003");
  type(OBJWIN_ROUTING, kIsisSystem, "0100.0000.0042");
  type(OBJWIN_ROUTING, kAsHigh, "1");
  type(OBJWIN_ROUTING, kAsLow, "65535");
  EXPECT_EQ(changes(), 0);  // clicks on fields apply nothing
  click(OBJWIN_ROUTING, kObjectWindowApply);

  EXPECT_TRUE(host.messages.empty());
  const RoutingSettings& r = device()->routing;
  EXPECT_EQ(r.enabled, 1);
  EXPECT_EQ(r.ospf.enabled, 1);
  EXPECT_EQ(r.ospf.asbr, 1);
  EXPECT_EQ(r.ospf.hasVirtualLink, 1);
  EXPECT_EQ(r.ospf.routerId, (IPv4Bytes{10, 0, 0, 1}));
  EXPECT_EQ(r.ospf.virtualLinkDestination, (IPv4Bytes{10, 0, 0, 2}));
  EXPECT_EQ(r.ospfv3.enabled, 1);
  // The OSPFV3 ASBR box was not clicked; a window that mixed up the two OSPF groups would show it
  // here.
  EXPECT_EQ(r.ospfv3.asbr, 0);
  EXPECT_EQ(r.ospfv3.routerId, (IPv4Bytes{10, 0, 0, 3}));
  EXPECT_EQ(r.isis.enabled, 1);
  EXPECT_EQ(r.isis.asbr, 1);
  // "49.0002.0003" is the bytes 49, 00, 02, 00 and 03, five in all.
  EXPECT_EQ(r.isis.areaLength, 5);
  EXPECT_EQ(formatIsisArea(r.isis.area, r.isis.areaLength), "49.0002.0003");
  EXPECT_EQ(formatIsisSystemId(r.isis.systemId), "0100.0000.0042");
  EXPECT_EQ(r.bgp.enabled, 1);
  // High half 1 and low half 65535 give 1 * 65536 + 65535 = 131071, which is 0x1FFFF. Swapped
  // halves would give another number.
  EXPECT_EQ(r.bgp.asNumber, 0x1FFFF);
  ASSERT_EQ(r.bgp.peers.size(), 1u);  // the peers window owns them
  EXPECT_EQ(r.bgp.peers[0].peerIPv4, (IPv4Bytes{192, 0, 2, 7}));
  ASSERT_EQ(changes(), 1);
  EXPECT_EQ(lastChange().kind, ChangeRoutingSettings);
  EXPECT_TRUE(shown(OBJWIN_ROUTING));
  const DiagramSnapshot after = snapshotOf(diagram());
  undoAndRedo(before, after);

  // OK with "Enable" cleared: recorded, closed.
  click(OBJWIN_ROUTING, kEnable);
  click(OBJWIN_ROUTING, kObjectWindowOk);
  EXPECT_EQ(device()->routing.enabled, 0);
  // Clearing "Enable" switches routing off as a whole but leaves the settings of the single
  // protocols in place, so they are still there when it is set again.
  EXPECT_EQ(device()->routing.ospf.enabled, 1);
  EXPECT_EQ(window(OBJWIN_ROUTING), nullptr);
  EXPECT_EQ(changes(), 2);
  // The state after the first change is the starting point of this one, so only the second change
  // is stepped over.
  undoAndRedo(after, snapshotOf(diagram()));
  expectInvariants();
}

TEST_F(DeviceWindowTest, RoutingWindowRefusesEveryFieldThatIsNotValid) {
  struct Case {
    uint16_t field;
    std::string text, title, line2;
  };
  // Router IDs and destinations take four plain parts without a prefix, and those of OSPFV3 are in
  // IPv4 form too, so "::1" is refused. One byte is too short for an area and the fifteen bytes of
  // the second area are too many. A system ID needs three groups of hex digits. Each half of the
  // AS number must lie from 0 to 65535, so 65536, -1, an empty box and a very long number fail.
  const std::vector<Case> cases = {
      {kOspfRouterId, "10.0.0.1/24", "Error IPv4", "Field: OSPF Router ID"},
      {kOspfRouterId, "", "Error IPv4", "Field: OSPF Router ID"},
      {kOspfDestination, "10.0.0", "Error IPv4", "Field: OSPF VL Destination"},
      {kOspfv3RouterId, "256.0.0.1", "Error IPv4", "Field: OSPFV3 Router ID"},
      {kOspfv3Destination, "::1", "Error IPv4", "Field: OSPFV3 VL Destination"},
      {kIsisArea, "49", "Error IS-IS", "Field: IS-IS Area ID"},
      {kIsisArea, "49.0001.0002.0003.0004.0005.0006.0007", "Error IS-IS", "Field: IS-IS Area ID"},
      {kIsisSystem, "1270.0000", "Error IS-IS", "Field: IS-IS System ID"},
      {kIsisSystem, "1270.0000.000G", "Error IS-IS", "Field: IS-IS System ID"},
      {kAsHigh, "65536", "Error BGP", "Field: BGP AS Number"},
      {kAsHigh, "", "Error BGP", "Field: BGP AS Number"},
      {kAsLow, "-1", "Error BGP", "Field: BGP AS Number"},
      {kAsLow, "99999999999999999999", "Error BGP", "Field: BGP AS Number"},
  };
  const std::vector<uint8_t> stored = deviceBytes(*device());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Opening again fills the boxes from the unchanged record, so each case has exactly one bad
    // field and "Enable" starts clear again.
    openWindowOfType(OBJWIN_ROUTING);
    click(OBJWIN_ROUTING, kEnable);  // a valid change alongside: must not be applied either
    type(OBJWIN_ROUTING, c.field, c.text);
    host.messages.clear();
    click(OBJWIN_ROUTING, kObjectWindowOk);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, c.title);
    EXPECT_EQ(host.messages[0].line2, c.line2);
    EXPECT_FALSE(host.messages[0].line1.empty());
    dismissMessage();
    EXPECT_TRUE(shown(OBJWIN_ROUTING));
    EXPECT_EQ(deviceBytes(*device()), stored);
    EXPECT_EQ(device()->routing.enabled, 0);
    EXPECT_EQ(changes(), 0);
  }
  expectInvariants();
}

// ---- BGP peers -------------------------------------------------------------------------------

TEST_F(DeviceWindowTest, NewPeersOnlyWhileRoutingAndBgpAreEnabled) {
  openWindowOfType(OBJWIN_BGP_PEERS);
  EXPECT_TRUE(hasLabel(OBJWIN_BGP_PEERS, "Peer List"));
  EXPECT_TRUE(hasLabel(OBJWIN_BGP_PEERS, "No Peers Defined"));
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kNewIPv4), "NEW IPv4 Peer");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kNewIPv6), "NEW IPv6 Peer");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kDelete), "DELETE");

  // Routing off, BGP off; routing on, BGP off; routing off, BGP on: refused each time.
  for (auto [routing, bgp] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
    // The flags are written while the peers window is already open.
    device()->routing.enabled = static_cast<uint8_t>(routing);
    device()->routing.bgp.enabled = static_cast<uint8_t>(bgp);
    for (uint16_t button : {kNewIPv4, kNewIPv6}) {
      host.messages.clear();
      click(OBJWIN_BGP_PEERS, button);
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].line1, "Peers can be added only while the routing protocols and BGP are enabled.");
      dismissMessage();
      EXPECT_TRUE(device()->routing.bgp.peers.empty());
      EXPECT_EQ(changes(), 0);
    }
  }

  // Enabled through the routing window, then a peer is added.
  device()->routing.enabled = 0;
  device()->routing.bgp.enabled = 0;
  openWindowOfType(OBJWIN_ROUTING);
  click(OBJWIN_ROUTING, kEnable);
  click(OBJWIN_ROUTING, kBgpEnabled);
  click(OBJWIN_ROUTING, kObjectWindowOk);
  ASSERT_EQ(changes(), 1);
  host.messages.clear();
  // The peers window has been open since before BGP was enabled, and its button works now without
  // opening it again.
  click(OBJWIN_BGP_PEERS, kNewIPv4);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(device()->routing.bgp.peers.size(), 1u);
  // A reference into the vector of peers holds only until peers are added or removed, or the list
  // is replaced. It is used here before any further click.
  const BgpPeer& p = device()->routing.bgp.peers[0];
  EXPECT_EQ(p.isIPv4, 1);
  EXPECT_EQ(p.peerIPv4, (IPv4Bytes{127, 0, 0, 1}));
  EXPECT_EQ(p.localIPv4, (IPv4Bytes{127, 0, 0, 1}));
  EXPECT_EQ(p.inetUnicast, 1);
  // The flags are not negative, so their sum is zero only if every one of them is.
  EXPECT_EQ(p.inet6Unicast + p.inetVpnUnicast + p.l2vpn + p.isRouteReflector, 0);
  // One change for the routing window's OK and one for the new peer; the six refused clicks added
  // none.
  EXPECT_EQ(changes(), 2);
  EXPECT_EQ(lastChange().kind, ChangeRoutingSettings);
  // The new peer is chosen and shown.
  EXPECT_EQ(rowsOf(OBJWIN_BGP_PEERS, kPeerList), (std::vector<std::string>{"127.0.0.1"}));
  EXPECT_EQ(text(OBJWIN_BGP_PEERS, kPeerAddress), "127.0.0.1");
  EXPECT_TRUE(isChecked(OBJWIN_BGP_PEERS, kInetUnicast));
  EXPECT_FALSE(hasLabel(OBJWIN_BGP_PEERS, "No Peers Defined"));
  expectInvariants();
}

TEST_F(DeviceWindowTest, PeersAreAddedEditedLoadedAndDeletedEachAsOneChange) {
  device()->routing.enabled = 1;
  device()->routing.bgp.enabled = 1;
  // Gives the management entry of the address list below a value that can be told apart from the
  // loopback.
  device()->mgmtIPv4 = {192, 0, 2, 1};
  const DiagramSnapshot start = snapshotOf(diagram());
  openWindowOfType(OBJWIN_BGP_PEERS);

  click(OBJWIN_BGP_PEERS, kNewIPv4);
  click(OBJWIN_BGP_PEERS, kNewIPv6);
  ASSERT_EQ(device()->routing.bgp.peers.size(), 2u);
  // The new peer goes to the end of the list, and its family follows its address form: INET6 set,
  // INET clear.
  EXPECT_EQ(device()->routing.bgp.peers[1].isIPv6, 1);
  EXPECT_EQ(device()->routing.bgp.peers[1].inet6Unicast, 1);
  EXPECT_EQ(device()->routing.bgp.peers[1].inetUnicast, 0);
  EXPECT_EQ(text(OBJWIN_BGP_PEERS, kPeerAddress), "0:0:0:0:0:0:0:1");
  // An IPv6 peer loads from the device's IPv6 addresses.
  EXPECT_EQ(rowsOf(OBJWIN_BGP_PEERS, kOwnAddresses),
            (std::vector<std::string>{"0:0:0:0:0:0:0:1 (Loopback)", "2001:DB8:0:0:0:0:0:5 (ge-0/0/1)"}));
  EXPECT_EQ(changes(), 2);

  // The first peer: its fields, an address loaded from the device, applied.
  clickRow(OBJWIN_BGP_PEERS, kPeerList, 0);
  // The same widget id serves both kinds of peer, but the rule for typed characters has to follow
  // the chosen one.
  EXPECT_EQ(widgetDataAs<EditBoxData>(*window(OBJWIN_BGP_PEERS), kPeerAddress)->validation, VALIDATE_IPV4);
  EXPECT_EQ(rowsOf(OBJWIN_BGP_PEERS, kOwnAddresses),
            (std::vector<std::string>{"192.0.2.1 (MGMT)", "127.0.0.1 (Loopback)", "10.1.1.1 (ge-0/0/1)"}));
  EXPECT_TRUE(hasLabel(OBJWIN_BGP_PEERS, "Peer Address:"));
  EXPECT_TRUE(hasLabel(OBJWIN_BGP_PEERS, "Local Address:"));
  EXPECT_TRUE(hasLabel(OBJWIN_BGP_PEERS, "Load Local IP from:"));
  EXPECT_TRUE(hasLabel(OBJWIN_BGP_PEERS, "Cluster ID:"));
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kRouteReflector), "Is Route Reflector");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kInetUnicast), "Family INET Unicast");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kInet6Unicast), "Family INET6 Unicast");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kInetVpnUnicast), "Family INET VPN Unicast");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kL2vpn), "Family L2VPN");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kLoad), "Load");
  EXPECT_EQ(caption(OBJWIN_BGP_PEERS, kObjectWindowApply), "Apply");

  host.messages.clear();
  click(OBJWIN_BGP_PEERS, kLoad);  // nothing chosen to load
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].line1, "Choose an address in \"Load Local IP from:\" first.");
  dismissMessage();
  clickRow(OBJWIN_BGP_PEERS, kOwnAddresses, 2);
  click(OBJWIN_BGP_PEERS, kLoad);
  EXPECT_EQ(text(OBJWIN_BGP_PEERS, kLocalAddress), "10.1.1.1");
  EXPECT_EQ(changes(), 2);  // loading only fills the box
  type(OBJWIN_BGP_PEERS, kPeerAddress, "10.1.1.2");
  // These clicks toggle what the peer had when it was chosen. A new IPv4 peer starts with INET
  // Unicast set, so that click clears it, while the reflector, VPN and L2VPN boxes start clear and
  // become set.
  click(OBJWIN_BGP_PEERS, kRouteReflector);
  type(OBJWIN_BGP_PEERS, kClusterId, "1.1.1.1");
  click(OBJWIN_BGP_PEERS, kInetUnicast);
  click(OBJWIN_BGP_PEERS, kInetVpnUnicast);
  click(OBJWIN_BGP_PEERS, kL2vpn);
  host.messages.clear();
  click(OBJWIN_BGP_PEERS, kObjectWindowApply);
  EXPECT_TRUE(host.messages.empty());
  // Taken only after Apply, because applying may replace the stored peers, and read out before the
  // next click that changes them.
  const BgpPeer& p = device()->routing.bgp.peers[0];
  EXPECT_EQ(p.peerIPv4, (IPv4Bytes{10, 1, 1, 2}));
  EXPECT_EQ(p.localIPv4, (IPv4Bytes{10, 1, 1, 1}));
  EXPECT_EQ(p.isRouteReflector, 1);
  EXPECT_EQ(p.clusterId, (IPv4Bytes{1, 1, 1, 1}));
  EXPECT_EQ(p.inetUnicast, 0);
  EXPECT_EQ(p.inet6Unicast, 0);
  EXPECT_EQ(p.inetVpnUnicast, 1);
  EXPECT_EQ(p.l2vpn, 1);
  EXPECT_EQ(changes(), 3);
  // The list shows the new address of row 0 at once; the peer keeps its place.
  EXPECT_EQ(rowsOf(OBJWIN_BGP_PEERS, kPeerList), (std::vector<std::string>{"10.1.1.2", "0:0:0:0:0:0:0:1"}));

  // The IPv6 peer: addresses applied.
  clickRow(OBJWIN_BGP_PEERS, kPeerList, 1);
  type(OBJWIN_BGP_PEERS, kPeerAddress, "2001:db8::6");
  type(OBJWIN_BGP_PEERS, kLocalAddress, "2001:db8::5");
  click(OBJWIN_BGP_PEERS, kObjectWindowApply);
  EXPECT_EQ(device()->routing.bgp.peers[1].peerIPv6, ipv6ToBytes({0x2001, 0xdb8, 0, 0, 0, 0, 0, 6}));
  EXPECT_EQ(device()->routing.bgp.peers[1].localIPv6, ipv6ToBytes({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(changes(), 4);

  // DELETE the first.
  clickRow(OBJWIN_BGP_PEERS, kPeerList, 0);
  click(OBJWIN_BGP_PEERS, kDelete);
  ASSERT_EQ(device()->routing.bgp.peers.size(), 1u);
  EXPECT_EQ(device()->routing.bgp.peers[0].isIPv6, 1);
  EXPECT_EQ(changes(), 5);
  host.messages.clear();
  // Deleting clears the choice instead of moving it to the next peer, so a second click cannot
  // delete another one unasked.
  click(OBJWIN_BGP_PEERS, kDelete);  // nothing chosen now
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].line1, "Choose a peer in \"Peer List\" first.");
  dismissMessage();
  EXPECT_EQ(changes(), 5);

  const DiagramSnapshot end = snapshotOf(diagram());
  // Two peers added, two applied and one deleted make five changes, all taken back to the state
  // before the window was opened.
  undoAndRedo(start, end, 5);
  expectInvariants();
}

TEST_F(DeviceWindowTest, PeerApplyRefusesAddressesThatDoNotParse) {
  device()->routing.enabled = 1;
  device()->routing.bgp.enabled = 1;
  // Added straight to the record, so the history stays empty and the loop can expect zero changes.
  // Index 0 is an IPv4 peer and index 1 an IPv6 one.
  ASSERT_EQ(addBgpPeer(device()->routing, false), 0);
  ASSERT_EQ(addBgpPeer(device()->routing, true), 1);
  struct Case {
    int peer;
    uint16_t field;
    std::string text, title, line1, line2;
  };
  const std::string v4 = "The IP is not valid. Valid format: a.b.c.d";
  const std::string v6 = "The IP is not valid. Valid format: x:x:x:x:x:x:x:x";
  // Peer addresses take no prefix length, and each must be of the peer's own form. The cluster ID
  // is in IPv4 form for both kinds, so the IPv6 peer's empty cluster ID gives the IPv4 message.
  const std::vector<Case> cases = {
      {0, kPeerAddress, "10.0.0.1/32", "Error IPv4", v4, "Field: Peer Address"},
      {0, kPeerAddress, "2001:db8::1", "Error IPv4", v4, "Field: Peer Address"},
      {0, kLocalAddress, "10.0.0.300", "Error IPv4", v4, "Field: Local Address"},
      {0, kClusterId, "cluster", "Error IPv4", v4, "Field: Cluster ID"},
      {1, kPeerAddress, "10.0.0.1", "Error IPv6", v6, "Field: Peer Address"},
      {1, kPeerAddress, "2001:db8::1/64", "Error IPv6", v6, "Field: Peer Address"},
      {1, kLocalAddress, ":::", "Error IPv6", v6, "Field: Local Address"},
      {1, kClusterId, "", "Error IPv4", v4, "Field: Cluster ID"},
  };
  const std::vector<uint8_t> stored = deviceBytes(*device());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    openWindowOfType(OBJWIN_BGP_PEERS);
    clickRow(OBJWIN_BGP_PEERS, kPeerList, c.peer);
    // A valid change beside the bad field, as in the other refusal tests; the unchanged bytes
    // below show that it was not stored either.
    click(OBJWIN_BGP_PEERS, kL2vpn);
    type(OBJWIN_BGP_PEERS, c.field, c.text);
    host.messages.clear();
    click(OBJWIN_BGP_PEERS, kObjectWindowApply);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, c.title);
    EXPECT_EQ(host.messages[0].line1, c.line1);
    EXPECT_EQ(host.messages[0].line2, c.line2);
    dismissMessage();
    EXPECT_EQ(deviceBytes(*device()), stored);
    EXPECT_EQ(changes(), 0);
  }
  expectInvariants();
}

TEST_F(DeviceWindowTest, AStalePeerListIsDrawnAgainInsteadOfActingOnTheWrongPeer) {
  device()->routing.enabled = 1;
  device()->routing.bgp.enabled = 1;
  openWindowOfType(OBJWIN_BGP_PEERS);
  click(OBJWIN_BGP_PEERS, kNewIPv4);
  click(OBJWIN_BGP_PEERS, kNewIPv6);
  // A braced list in a range for needs elements of one type, hence the cast of the enum value.
  for (uint16_t button : {kObjectWindowApply, static_cast<uint16_t>(kDelete)}) {
    SCOPED_TRACE(button);
    // Both peers listed and the second chosen; then undo takes it away behind the window's back.
    clickRow(OBJWIN_BGP_PEERS, kPeerList, 0);
    clickRow(OBJWIN_BGP_PEERS, kPeerList, 1);
    ASSERT_EQ(rowsOf(OBJWIN_BGP_PEERS, kPeerList).size(), 2u);
    // Undo is called on the tracker itself. The menu command would close the object windows, and
    // then no stale list would be left to test.
    ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene));
    ASSERT_EQ(device()->routing.bgp.peers.size(), 1u);
    // Taken after the undo, so the comparison below sees only what the button did.
    const std::vector<uint8_t> stored = deviceBytes(*device());
    const int recorded = changes();
    host.messages.clear();
    click(OBJWIN_BGP_PEERS, button);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].line1, "The peers changed since the list was shown. Choose the peer again.");
    dismissMessage();
    EXPECT_EQ(deviceBytes(*device()), stored);
    EXPECT_EQ(changes(), recorded);
    EXPECT_EQ(rowsOf(OBJWIN_BGP_PEERS, kPeerList), (std::vector<std::string>{"127.0.0.1"}));
    // Brings the second peer back for the next pass, and after the last pass for the clicks that
    // follow the loop.
    ASSERT_TRUE(app.changeTracker->redo(diagram(), app.meshLibrary.get(), app.scene));
  }
  // A click on a stale list only draws it again, with nothing chosen.
  clickRow(OBJWIN_BGP_PEERS, kPeerList, 0);
  ASSERT_EQ(rowsOf(OBJWIN_BGP_PEERS, kPeerList).size(), 2u);
  ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene));
  // Row 0 is the same peer before and after the undo, and still it is not chosen: the list as a
  // whole no longer matches the device, so the click is spent on drawing it again.
  clickRow(OBJWIN_BGP_PEERS, kPeerList, 0);
  EXPECT_EQ(rowsOf(OBJWIN_BGP_PEERS, kPeerList), (std::vector<std::string>{"127.0.0.1"}));
  EXPECT_EQ(widgetDataAs<ListBoxData>(*window(OBJWIN_BGP_PEERS), kPeerList)->selected, -1);
  expectInvariants();
}

TEST_F(DeviceWindowTest, APeerListLongerThanItsBoxScrollsAndKeepsTheChoice) {
  device()->routing.enabled = 1;
  device()->routing.bgp.enabled = 1;
  for (uint8_t i = 0; i < 12; ++i) {
    // Twelve peers are added directly, so they do not count as changes.
    ASSERT_EQ(addBgpPeer(device()->routing, false), i);
    // The last part of the address equals the row number, so the text of the address box tells
    // which peer is chosen.
    device()->routing.bgp.peers[i].peerIPv4 = {10, 0, 0, i};
  }
  openWindowOfType(OBJWIN_BGP_PEERS);
  clickRow(OBJWIN_BGP_PEERS, kPeerList, 1);
  // Fetches the list anew at each use, since clicks may rebuild the window's widgets and leave an
  // older pointer dangling.
  auto list = [&] { return widgetDataAs<ListBoxData>(*window(OBJWIN_BGP_PEERS), kPeerList); };
  ASSERT_EQ(list()->firstVisible, 0);
  // The down arrow at the foot of the scroll bar, three times.
  for (int i = 0; i < 3; ++i) {
    Window* w = window(OBJWIN_BGP_PEERS);
    const Widget* wd = widget(OBJWIN_BGP_PEERS, kPeerList);
    // Five pixels in from the bottom right corner of the list lies on the down arrow.
    clickAt(w->left + wd->right - 5, w->top + kTitleBarHeight + wd->bottom - 5);
  }
  EXPECT_EQ(list()->firstVisible, 2);  // 12 rows, 10 in sight: at most 2 rows down
  // Scrolling moves only the view. The choice stays on row 1 even though firstVisible is now 2 and
  // that row is out of sight.
  EXPECT_EQ(list()->selected, 1);
  EXPECT_EQ(text(OBJWIN_BGP_PEERS, kPeerAddress), "10.0.0.1");
  // A new peer is chosen and scrolled into sight.
  click(OBJWIN_BGP_PEERS, kNewIPv4);
  // The thirteenth peer has index 12.
  EXPECT_EQ(list()->selected, 12);
  // Row 12 is in sight if firstVisible is at most 12 and firstVisible + 10 is above 12, so any
  // value from 3 to 12 passes.
  EXPECT_GE(12, list()->firstVisible);
  EXPECT_LT(12, list()->firstVisible + 10);
  EXPECT_EQ(changes(), 1);
  expectInvariants();
}

TEST_F(DeviceWindowTest, DeleteKeyOnThePeerListDeletesTheChosenPeer) {
  device()->routing.enabled = 1;
  device()->routing.bgp.enabled = 1;
  openWindowOfType(OBJWIN_BGP_PEERS);
  click(OBJWIN_BGP_PEERS, kNewIPv4);
  click(OBJWIN_BGP_PEERS, kNewIPv6);
  clickRow(OBJWIN_BGP_PEERS, kPeerList, 0);
  // The key acts on the focused widget, so this makes sure that the click on the row left the
  // focus on the list.
  ASSERT_EQ(focusedWidgetId(*window(OBJWIN_BGP_PEERS)), kPeerList);
  EXPECT_TRUE(objectWindowKey(app, host, KEY_CODE_DELETE));
  ASSERT_EQ(device()->routing.bgp.peers.size(), 1u);
  EXPECT_EQ(device()->routing.bgp.peers[0].isIPv6, 1);
  // Two peers added and one deleted: the key records its change just as the button does.
  EXPECT_EQ(changes(), 3);
  // Other keys, or the key with the focus elsewhere, are not taken.
  EXPECT_FALSE(objectWindowKey(app, host, KEY_CODE_BACKSPACE));
  // Clicking the button takes the focus off the list, so Delete is now refused although a peer is
  // chosen. One peer was left and one is new, which makes the two expected below.
  click(OBJWIN_BGP_PEERS, kNewIPv4);
  EXPECT_FALSE(objectWindowKey(app, host, KEY_CODE_DELETE));
  EXPECT_EQ(device()->routing.bgp.peers.size(), 2u);
  expectInvariants();
}

// ---- windows whose device is gone ------------------------------------------------------------

TEST_F(DeviceWindowTest, AWindowWhoseDeviceIsGoneClosesOnTheNextClickAndChangesNothing) {
  // One way for the device to go: a name for the trace and the action, which works on the model
  // directly so that no command closes the window beforehand.
  struct Gone {
    const char* what;
    std::function<void()> make;
  };
  // In two of the ways a device is there again in the same slot, so the window's id still leads to
  // a valid device. The window must notice that it is not the one it was opened for, or it would
  // write the old contents into the new record.
  const std::vector<Gone> ways = {
      {"no longer a device", [&] { ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3None)); }},
      {"made a device anew", [&] {
         ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3None));
         setElementName(diagram(), dev, "other");
         ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
       }},
      {"deleted", [&] { ASSERT_TRUE(deleteElement(diagram(), dev)); }},
      {"another element in the slot", [&] {
         ASSERT_TRUE(deleteElement(diagram(), dev));
         // The new box has to land in the slot just freed; otherwise the test would not cover a
         // slot that is used again, and the assertion says so.
         ASSERT_EQ(addBox({5, 0, 5}, mesh), dev);
         setElementName(diagram(), dev, "r9");
         ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
       }},
  };
  // At least one click for each window type, aimed where possible at a button that would write to
  // the device or open a further window.
  const std::vector<std::pair<uint8_t, uint16_t>> clicks = {
      {OBJWIN_MGMT_LOOPBACK, kObjectWindowOk}, {OBJWIN_INTERFACES, kInterfaceList},
      {OBJWIN_ROUTING, kObjectWindowApply}, {OBJWIN_ROUTING, kEditPeers},
      {OBJWIN_BGP_PEERS, kNewIPv4}, {OBJWIN_BGP_PEERS, kObjectWindowApply},
  };
  for (const Gone& way : ways) {
    for (const auto& [type, widgetId] : clicks) {
      SCOPED_TRACE(std::string(way.what) + ", window " + std::to_string(type) + ", widget " + std::to_string(widgetId));
      // A fresh device in the element's slot, with a peer chosen so that every button is there.
      if (!usedElement(diagram(), dev)) {
        // After the two ways that delete, the slot may be empty. The element must come back under
        // the same number, as dev is what windowId() and the menu helper use.
        ASSERT_EQ(addBox({0, 0, 0}, mesh), dev);
      }
      setElementName(diagram(), dev, "r1");
      // Going through L3None drops whatever device the way before left behind. The next line then
      // makes a new one without peers, which is why addBgpPeer gives index 0.
      ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3None));
      ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
      device()->routing.enabled = 1;
      device()->routing.bgp.enabled = 1;
      ASSERT_EQ(addBgpPeer(device()->routing, false), 0);
      openWindowOfType(type);
      if (type == OBJWIN_BGP_PEERS) clickRow(OBJWIN_BGP_PEERS, kPeerList, 0);
      if (type == OBJWIN_INTERFACES) {
        ASSERT_EQ(widget(type, kInterfaceList), nullptr);  // the new device has none
      }
      const Widget* target = widget(type, widgetId);
      Window* w = window(type);
      ASSERT_NE(w, nullptr);
      int x = 0, y = 0;
      // The target is null for the interfaces window, whose device has no list; a point inside the
      // window does as well, since any click must close it.
      if (target) {
        x = w->left + (target->left + target->right) / 2;
        y = w->top + kTitleBarHeight + (target->top + target->bottom) / 2;
      } else {
        x = w->left + 20;
        y = w->top + kTitleBarHeight + 30;
      }
      // Recorded, like the snapshot below, as close to the click as possible. The snapshot is
      // taken after the device has gone, so it shows only what the click itself did.
      const int recorded = changes();
      way.make();
      const DiagramSnapshot before = snapshotOf(diagram());
      host.messages.clear();
      // The window is still open here, so w is still valid; it must not be used after the click,
      // which closes it.
      app.windowManager->openWindow(*w, host.time);
      clickAt(x, y);
      EXPECT_EQ(window(type), nullptr);
      EXPECT_EQ(app.extraWindows.find(windowId(OBJWIN_BGP_PEERS)), nullptr);  // "Edit Peers" opened nothing
      EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
      EXPECT_EQ(changes(), recorded);
      EXPECT_TRUE(host.messages.empty());
      expectInvariants();
      // Clears away other windows, such as a routing window opened on the way to the peers window,
      // so that each case starts with none.
      app.extraWindows.closeAllObjectWindows();
    }
  }
}

TEST_F(DeviceWindowTest, CancelAndTheCloseBoxCloseWithoutApplying) {
  for (uint8_t t : {OBJWIN_MGMT_LOOPBACK, OBJWIN_ROUTING, OBJWIN_BGP_PEERS, OBJWIN_INTERFACES}) {
    // Both ways of closing run on a freshly opened window, so the text or tick of the first round
    // is entered again for the second.
    for (bool closeBox : {false, true}) {
      openWindowOfType(t);
      if (t == OBJWIN_MGMT_LOOPBACK) type(t, kCommunity, "not this");
      if (t == OBJWIN_ROUTING) click(t, kEnable);
      if (closeBox)
        clickCloseBox(t);
      else
        click(t, kObjectWindowCancel);
      EXPECT_EQ(window(t), nullptr);
    }
  }
  // Checked once after all eight rounds: a single one that applied its text would show here or in
  // the number of changes.
  EXPECT_EQ(device()->community, "");
  EXPECT_EQ(device()->routing.enabled, 0);
  EXPECT_EQ(changes(), 0);
  expectInvariants();
}

}  // namespace
}  // namespace topo::testing
