// The "%s Remote Access" window driven as a user drives it (context menu, clicks routed by the
// window manager, typing into its boxes) in a diagram mode made by hand: the buttons, edit mode,
// the New Remote Access form of each protocol and address type, NEW, DEL, ^ and v as undoable
// steps, and pressing a definition's button with doubles in place of the real programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editing/commands.h"
#include "editing/menus.h"
#include "history/change_payloads.h"
#include "model/object_ids.h"
#include "remote/remote_command.h"
#include "remote/remote_window.h"
#include "remote_test_support.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"

namespace topo::testing {
namespace {

using remotetest::Doubles;
using remotetest::readRecords;
using remotetest::waitRecords;

// Puts one box named r1 into a diagram and works its remote access window through simulated
// clicks. A test opens the window with openFromMenu, usually switches on edit mode, picks list
// rows with choose, fills boxes with type and presses buttons with clickAt; it then looks at the
// element's list, the widgets, the change tracker and host.messages. The order matters: the form
// exists only in edit mode, and its boxes depend on the protocol and address type chosen before.
// Some tests fill the list directly, which has to happen before the window is opened to show in
// it.
class RemoteWindowTest : public CommandsTest {
 protected:
  RemoteWindowTest() {
    mesh = meshRefOf(loadLibrary(2), 0);
    slot = addBox({0, 0, 0}, mesh);
    setElementName(diagram(), slot, "r1");
    // Leaves exactly the two fields added below. Definitions refer to them as 1 (the address) and
    // 2 (the multi-line notes), and the form test counts two rows.
    elementDataValues(diagram(), slot)->fields.clear();
    addIPv4Field(*elementDataValues(diagram(), slot), "MGMT IPv4", "10.0.0.1/24");
    addTextField(*elementDataValues(diagram(), slot), "Notes", "x", true, "2");
    list().entries.clear();
  }
  RemoteAccessList& list() { return *elementRemoteAccess(diagram(), slot); }

  // Opens the element's context menu and then hands over a hit for item 2 directly instead of
  // clicking it. If the menu gains or loses an item above this one, the number has to follow.
  void openFromMenu() {
    openContextMenu(app, host, 500, 400, elementId(slot));
    ASSERT_TRUE(app.windowManager->popup.open);
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = 2;
    popupItemChosen(app, host, hit);
  }
  Window* window() { return app.extraWindows.find(objectWindowId(OBJWIN_REMOTE_ACCESS, static_cast<uint16_t>(slot))); }
  // A window can still be found after it was closed, so being found is not enough; the window
  // manager must also count it as open.
  bool shown() {
    Window* w = window();
    return w && app.windowManager->isOpen(*w);
  }
  // Gives null both when the window is missing and when the widget is, so a check for an absent
  // widget proves little unless the window is known to be there.
  const Widget* widget(uint16_t id) {
    Window* w = window();
    if (!w) return nullptr;
    for (const auto& wd : w->widgets)
      if (wd->id == id) return wd.get();
    return nullptr;
  }
  // Clicks the middle of a widget, or a point dx, dy from its top left corner when these are not
  // negative. A failed ASSERT in here leaves only this helper; the calling test goes on.
  void clickAt(uint16_t id, int dx = -1, int dy = -1) {
    Window* w = window();
    ASSERT_NE(w, nullptr);
    const Widget* target = widget(id);
    ASSERT_NE(target, nullptr) << "widget " << id;
    const int x = w->left + (dx < 0 ? (target->left + target->right) / 2 : target->left + dx);
    // Widget positions count from below the title bar, so its height is added to y but not to x.
    const int y = w->top + kTitleBarHeight + (dy < 0 ? (target->top + target->bottom) / 2 : target->top + dy);
    UiHit hit;
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    // Focus shows that the click landed on the intended widget and not on another one at the same
    // place.
    ASSERT_EQ(focusedWidgetId(*w), id);
    // routeClick only works out what was hit; the action itself happens here.
    diagramWindowEvent(app, host, hit);
  }
  // A toggle: the second call on an open window leaves edit mode again.
  void editMode() { clickAt(RA_EDIT_MODE, 5, 5); }
  // Rows are 15 pixels high and the click goes to the middle of one, so row 2 is hit at 2 * 15 + 7
  // = 37. Callers pass protocol and address type constants as rows, so the lists must keep the
  // order of those values.
  void choose(uint16_t list, int row) { clickAt(list, 5, row * 15 + 7); }
  void type(uint16_t id, const std::string& text) { ASSERT_TRUE(setEditText(*window(), id, text.c_str())); }
  std::string text(uint16_t id) {
    const auto* box = window() ? widgetDataAs<EditBoxData>(*window(), id) : nullptr;
    return box ? box->text : "<none>";
  }
  // Each definition owns a block of RA_ENTRY_STRIDE widget ids, and part picks the button within
  // it. The id follows the position in the list, so after a move or delete it stands for another
  // definition.
  static uint16_t entry(int i, int part) { return static_cast<uint16_t>(RA_FIRST_ENTRY + RA_ENTRY_STRIDE * i + part); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const RemoteAccess& r : list().entries) out.push_back(r.name);
    return out;
  }
  // The address type must be chosen before RA_IPV4 is typed into, because that box appears only
  // with it. The port keeps its default.
  void addSsh(const std::string& name, const std::string& address) {
    choose(RA_PROTOCOL, RemoteSsh);
    choose(RA_ADDRESS_TYPE, AddressIPv4);
    type(RA_NAME, name);
    type(RA_IPV4, address);
    clickAt(RA_NEW);
  }

  int32_t mesh = 0, slot = -1;
};

TEST_F(RemoteWindowTest, OpensFromTheContextMenuWithOneButtonPerDefinition) {
  RemoteAccess a, b;
  makeRemoteAccess(a, "SSH mgmt", RemoteSsh, AddressDataField, 1, "", "", 22, "");
  makeRemoteAccess(b, "Web", RemoteHttp, AddressElementName, -1, "", "", 80, "/");
  list().entries = {a, b};
  openFromMenu();
  ASSERT_TRUE(shown());
  EXPECT_STREQ(window()->title, "r1 Remote Access");
  ASSERT_NE(widget(entry(0, RA_ENTRY_RUN)), nullptr);
  ASSERT_NE(widget(entry(1, RA_ENTRY_RUN)), nullptr);
  EXPECT_STREQ(widgetText(*window(), entry(0, RA_ENTRY_RUN)), "SSH mgmt");
  // Rows of buttons stand 30 pixels apart.
  EXPECT_EQ(widget(entry(1, RA_ENTRY_RUN))->top - widget(entry(0, RA_ENTRY_RUN))->top, 30);
  // Not in edit mode: no row buttons, no form.
  EXPECT_EQ(widget(entry(0, RA_ENTRY_DELETE)), nullptr);
  EXPECT_EQ(widget(RA_NEW), nullptr);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(RemoteWindowTest, EditModeOffersMovesOnlyWhereThereIsRoom) {
  for (const char* n : {"a", "b", "c"}) {
    RemoteAccess r;
    makeRemoteAccess(r, n, RemoteSsh, AddressElementName, -1, "", "", 22, "");
    list().entries.push_back(r);
  }
  openFromMenu();
  editMode();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(widget(entry(i, RA_ENTRY_DELETE)), nullptr) << i;
    // With three entries the first gets only the down button, the middle one both and the last
    // only the up button.
    EXPECT_EQ(widget(entry(i, RA_ENTRY_UP)) != nullptr, i > 0) << i;
    EXPECT_EQ(widget(entry(i, RA_ENTRY_DOWN)) != nullptr, i < 2) << i;
  }
  EXPECT_NE(widget(RA_NEW), nullptr);
  // Leaving edit mode takes them away again.
  editMode();
  EXPECT_EQ(widget(entry(1, RA_ENTRY_DELETE)), nullptr);
  EXPECT_EQ(widget(RA_NEW), nullptr);
}

// What the form must show for one combination. The fields must be complete, since an optional
// widget that is not listed is expected to be absent.
struct FormCase {
  int protocol, addressType;
  std::vector<uint16_t> fields;  // besides the name
  std::string port;              // "" when there is no port
  uint16_t addressBox;           // 0 when none
  std::string addressDefault;
};

TEST_F(RemoteWindowTest, TheFormShowsTheFieldsOfEachCombinationWithTheirDefaults) {
  openFromMenu();
  editMode();
  const FormCase cases[] = {
      {RemoteSsh, AddressElementName, {RA_PORT}, "22", 0, ""},
      {RemoteTelnet, AddressInterfaceIPv4, {RA_INTERFACE, RA_PORT}, "23", RA_INTERFACE, "loopback"},
      {RemoteHttp, AddressInterfaceIPv6, {RA_INTERFACE, RA_PORT, RA_DIR}, "80", RA_INTERFACE, "loopback"},
      {RemoteHttps, AddressIPv4, {RA_IPV4, RA_PORT, RA_DIR}, "443", RA_IPV4, "127.0.0.1"},
      {RemotePing, AddressIPv6, {RA_IPV6}, "", RA_IPV6, "FC00:0:0:0:0:0:0:1"},
      {RemoteRdp, AddressHostName, {RA_HOSTNAME, RA_PORT}, "3389", RA_HOSTNAME, "localhost"},
      {RemoteSsh, AddressDataField, {RA_DATA_FIELD, RA_PORT}, "22", 0, ""},
      {RemoteCustom, AddressElementName, {RA_COMMAND}, "", 0, ""},
  };
  // The optional widgets of the form. The name box is left out because it belongs to each
  // combination and is checked on its own.
  const uint16_t all[] = {RA_DATA_FIELD, RA_INTERFACE, RA_IPV4, RA_IPV6, RA_HOSTNAME, RA_PORT, RA_DIR, RA_COMMAND};
  // The window stays open from case to case, so each one also proves that the boxes of the one
  // before are gone and that an untouched port follows the protocol, as from 22 to 23.
  for (const FormCase& c : cases) {
    choose(RA_PROTOCOL, c.protocol);
    // A custom command has no address type list, so a click on it would fail.
    if (c.protocol != RemoteCustom) choose(RA_ADDRESS_TYPE, c.addressType);
    EXPECT_EQ(widget(RA_ADDRESS_TYPE) != nullptr, c.protocol != RemoteCustom) << c.protocol;
    EXPECT_NE(widget(RA_NAME), nullptr);
    for (uint16_t id : all) {
      const bool wanted = std::find(c.fields.begin(), c.fields.end(), id) != c.fields.end();
      EXPECT_EQ(widget(id) != nullptr, wanted) << "protocol " << c.protocol << " type " << c.addressType << " widget " << id;
    }
    if (!c.port.empty()) {
      EXPECT_EQ(text(RA_PORT), c.port) << c.protocol;
    }
    if (c.addressBox) {
      EXPECT_EQ(text(c.addressBox), c.addressDefault) << c.protocol;
    }
  }
  // The data field list names the element's fields.
  choose(RA_PROTOCOL, RemoteSsh);
  choose(RA_ADDRESS_TYPE, AddressDataField);
  const auto* rows = widgetDataAs<ListBoxData>(*window(), RA_DATA_FIELD);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->rowCount, 2);
  // Without data fields the form says "No DATA".
  elementDataValues(diagram(), slot)->fields.clear();
  // The fields were cleared directly in the diagram, so the type is switched away and back to have
  // the form built again.
  choose(RA_ADDRESS_TYPE, AddressElementName);
  choose(RA_ADDRESS_TYPE, AddressDataField);
  EXPECT_EQ(widget(RA_DATA_FIELD), nullptr);
  bool noData = false;
  for (const auto& wd : window()->widgets)
    if (const auto* l = wd->as<LabelData>()) noData = noData || std::string(l->text) == "No DATA";
  EXPECT_TRUE(noData);
}

TEST_F(RemoteWindowTest, AProtocolBringsItsPortUnlessOneWasTyped) {
  openFromMenu();
  editMode();
  choose(RA_PROTOCOL, RemoteHttps);
  EXPECT_EQ(text(RA_PORT), "443");
  // 8443 is the default of neither protocol. Without the rule for typed ports, the change to HTTP
  // would bring 80.
  type(RA_PORT, "8443");
  type(RA_NAME, "kept");
  choose(RA_PROTOCOL, RemoteHttp);
  EXPECT_EQ(text(RA_PORT), "8443");
  EXPECT_EQ(text(RA_NAME), "kept");
}

TEST_F(RemoteWindowTest, NewMakesEachProtocolAsOneUndoableStep) {
  openFromMenu();
  editMode();
  // Input for one pass through the form and the definition it must store. A box of 0 means there
  // is no address to enter, and an empty port or dir is not typed.
  struct Step {
    int protocol, addressType;
    uint16_t box;
    std::string value, port, dir;
    RemoteAccess want;
  };
  // makeRemoteAccess fills an object passed to it; returning that object lets the table below
  // build its expected values in place.
  auto made = [](const char* name, int protocol, int type, int32_t dataField, const char* iface, const char* address,
                 int port, const char* path) {
    RemoteAccess r;
    makeRemoteAccess(r, name, protocol, type, dataField, iface, address, port, path);
    return r;
  };
  // The stored form has its own rules: -1 stands for no data field, a protocol without a port
  // stores 0, a custom command goes into address, and FC00::1 stays as typed.
  const Step steps[] = {
      {RemoteSsh, AddressIPv4, RA_IPV4, "10.1.1.1", "2222", "", made("n0", RemoteSsh, AddressIPv4, -1, "", "10.1.1.1", 2222, "")},
      {RemoteTelnet, AddressInterfaceIPv4, RA_INTERFACE, "eth0", "23", "",
       made("n1", RemoteTelnet, AddressInterfaceIPv4, -1, "eth0", "", 23, "")},
      {RemoteHttps, AddressIPv6, RA_IPV6, "FC00::1", "8443", "/status",
       made("n2", RemoteHttps, AddressIPv6, -1, "", "FC00::1", 8443, "/status")},
      {RemotePing, AddressHostName, RA_HOSTNAME, "sw1", "", "", made("n3", RemotePing, AddressHostName, -1, "", "sw1", 0, "")},
      {RemoteRdp, AddressElementName, 0, "", "3389", "", made("n4", RemoteRdp, AddressElementName, -1, "", "", 3389, "")},
      {RemoteSsh, AddressDataField, RA_DATA_FIELD, "", "22", "", made("n5", RemoteSsh, AddressDataField, 1, "", "", 22, "")},
      {RemoteCustom, 0, RA_COMMAND, "ping -c 3 %d1;", "", "", made("n6", RemoteCustom, 0, -1, "", "ping -c 3 %d1;", 0, "")},
  };
  int n = 0;
  for (const Step& s : steps) {
    choose(RA_PROTOCOL, s.protocol);
    if (s.protocol != RemoteCustom) choose(RA_ADDRESS_TYPE, s.addressType);
    type(RA_NAME, "n" + std::to_string(n));
    // Row 0 is the address field, but the definition must store its id, 1, and not the row number.
    if (s.box == RA_DATA_FIELD) choose(RA_DATA_FIELD, 0);
    else if (s.box) type(s.box, s.value);
    if (!s.port.empty()) type(RA_PORT, s.port);
    if (!s.dir.empty()) type(RA_DIR, s.dir);
    // Taken after the form is filled in, so the comparison after undo covers only what NEW did.
    const DiagramSnapshot before = snapshotOf(diagram());
    const int changes = app.changeTracker->changeCount();
    clickAt(RA_NEW);
    // Checked before the list, so that a refused NEW fails with the text of its message.
    ASSERT_TRUE(host.messages.empty()) << host.messages.back().line1;
    ASSERT_EQ(list().size(), static_cast<size_t>(n + 1));
    // A reference into the list, good only until the undo below takes the entry out again.
    const RemoteAccess& got = list().entries.back();
    EXPECT_EQ(got.name, s.want.name);
    EXPECT_EQ(got.protocol, s.want.protocol) << n;
    EXPECT_EQ(got.addressType, s.want.addressType) << n;
    EXPECT_EQ(got.dataField, s.want.dataField) << n;
    EXPECT_EQ(got.interfaceName, s.want.interfaceName) << n;
    EXPECT_EQ(got.address, s.want.address) << n;
    EXPECT_EQ(got.port, s.want.port) << n;
    EXPECT_EQ(got.path, s.want.path) << n;
    ASSERT_EQ(app.changeTracker->changeCount(), changes + 1);
    EXPECT_EQ(app.changeTracker->changes.back()->kind, ChangeElementRemoteAccess);
    const DiagramSnapshot after = snapshotOf(diagram());
    // Undo must restore the whole diagram, not just this list. The redo after it also puts the
    // entry back, which the next step needs to find n + 1 definitions.
    ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get(), app.scene));
    EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
    ASSERT_TRUE(app.changeTracker->redo(diagram(), app.meshLibrary.get(), app.scene));
    EXPECT_EQ(diffSnapshots(after, snapshotOf(diagram())), "");
    // The button is there, and the form is ready for the next one.
    EXPECT_STREQ(widgetText(*window(), entry(n, RA_ENTRY_RUN)), s.want.name.c_str());
    EXPECT_EQ(text(RA_NAME), "");
    ++n;
  }
}

TEST_F(RemoteWindowTest, NewWithAMissingFieldClosesTheWindowAndAddsNothing) {
  // Each case spoils one thing and leaves the rest valid. The ports 0 and 65536 lie just outside
  // the range 1 to 65535.
  struct Refused {
    const char* what;
    int protocol, addressType;
    uint16_t box;
    std::string value;
    std::string port;
  } cases[] = {
      {"no address", RemoteSsh, AddressIPv4, RA_IPV4, "", "22"},
      {"no host name", RemoteRdp, AddressHostName, RA_HOSTNAME, "", "3389"},
      {"no interface", RemoteTelnet, AddressInterfaceIPv6, RA_INTERFACE, "", "23"},
      {"no data field chosen", RemoteSsh, AddressDataField, 0, "", "22"},
      {"port not a number", RemoteSsh, AddressElementName, 0, "", "ssh"},
      {"port zero", RemoteHttp, AddressElementName, 0, "", "0"},
      {"port too big", RemoteHttp, AddressElementName, 0, "", "65536"},
      {"no command", RemoteCustom, 0, 0, "", ""},
  };
  for (const Refused& c : cases) {
    host.messages.clear();
    // A refused NEW closes the window, so each case opens it again; it comes up outside edit mode,
    // which is why editMode follows.
    openFromMenu();
    editMode();
    choose(RA_PROTOCOL, c.protocol);
    if (c.protocol != RemoteCustom) choose(RA_ADDRESS_TYPE, c.addressType);
    type(RA_NAME, "x");
    if (c.box) type(c.box, c.value);
    if (!c.port.empty()) type(RA_PORT, c.port);
    const int changes = app.changeTracker->changeCount();
    clickAt(RA_NEW);
    EXPECT_TRUE(list().empty()) << c.what;
    EXPECT_EQ(app.changeTracker->changeCount(), changes) << c.what;
    EXPECT_FALSE(shown()) << c.what;
    ASSERT_NE(lastMessage(), nullptr) << c.what;
    EXPECT_EQ(lastMessage()->line1, kRemoteWindowError) << c.what;
  }
}

TEST_F(RemoteWindowTest, DeleteAndMovesAreUndoableAndUndoReopensTheWindow) {
  openFromMenu();
  editMode();
  addSsh("a", "10.0.0.1");
  addSsh("b", "10.0.0.2");
  addSsh("c", "10.0.0.3");
  ASSERT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
  // Up on index 2 swaps c with b, down on index 0 then swaps a with c, and the delete at index 1
  // takes out a.
  clickAt(entry(2, RA_ENTRY_UP));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "b"}));
  clickAt(entry(0, RA_ENTRY_DOWN));
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "a", "b"}));
  clickAt(entry(1, RA_ENTRY_DELETE));
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "b"}));
  // The entries behind a deleted one move up, so b now has the button ids of index 1 and index 2
  // has none.
  EXPECT_STREQ(widgetText(*window(), entry(1, RA_ENTRY_RUN)), "b");
  EXPECT_EQ(widget(entry(2, RA_ENTRY_RUN)), nullptr);
  // Undo from the toolbar: each step back, and the window comes back built from the records.
  const std::vector<std::vector<std::string>> back = {{"c", "a", "b"}, {"a", "c", "b"}, {"a", "b", "c"}};
  // The lists run from the latest step back to the first. Each has three names again, so the
  // button at index 2 must exist after each undo.
  for (const auto& want : back) {
    runMenuCommand(app, host, TOOL_UNDO);
    EXPECT_EQ(names(), want);
    ASSERT_TRUE(shown());
    EXPECT_STREQ(widgetText(*window(), entry(2, RA_ENTRY_RUN)), want[2].c_str());
  }
  // Redo repeats the step undone last, which is the first move: a, b, c becomes a, c, b.
  runMenuCommand(app, host, TOOL_REDO);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(shown());
}

TEST_F(RemoteWindowTest, PressingADefinitionStartsItsCommand) {
  Doubles doubles;
  // The window takes its ssh client from this folder, so it has to be set before a button is
  // pressed.
  app.installPath = doubles.client;
  RemoteAccess ssh, broken;
  makeRemoteAccess(ssh, "SSH", RemoteSsh, AddressDataField, 1, "", "", 22, "");
  makeRemoteAccess(broken, "Notes", RemoteSsh, AddressDataField, 2, "", "", 22, "");  // multi-line
  list().entries = {ssh, broken};
  openFromMenu();
  clickAt(entry(0, RA_ENTRY_RUN));
  auto records = waitRecords(doubles.records, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "ssh");
  EXPECT_EQ(records[0].arguments, (std::vector<std::string>{"10.0.0.1", "-P", "22"}));
  EXPECT_TRUE(host.messages.empty());
  // Cleared once here, so the empty folder at the end speaks for both failed presses that follow.
  remotetest::clearFolder(doubles.records);
  clickAt(entry(1, RA_ENTRY_RUN));
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->line1, kRemoteRunError);
  // Without an RDP client the user is told what is missing.
  doubles.remove("xfreerdp");
  RemoteAccess rdp;
  makeRemoteAccess(rdp, "RDP", RemoteRdp, AddressElementName, -1, "", "", 3389, "");
  list().entries = {rdp};
  // The list was replaced directly, so the window is opened again to get a button for the new
  // definition.
  openFromMenu();
  clickAt(entry(0, RA_ENTRY_RUN));
  // A missing RDP client has a text of its own, unlike the general kRemoteRunError of the press
  // before.
  EXPECT_EQ(lastMessage()->line1, kNoRdpClientText);
  EXPECT_TRUE(readRecords(doubles.records).empty());
}

TEST_F(RemoteWindowTest, HelpManualOpensTheDocumentationPage) {
  Doubles doubles;
  runMenuCommand(app, host, CMD_MANUAL);
  const auto records = waitRecords(doubles.records, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "xdg-open");
  ASSERT_EQ(records[0].arguments.size(), 1u);
  EXPECT_EQ(records[0].arguments[0].rfind("http://", 0), 0u);
  EXPECT_TRUE(host.messages.empty());
  // With the browser starter gone the same command must report a failure instead of doing nothing.
  doubles.remove("xdg-open");
  runMenuCommand(app, host, CMD_MANUAL);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->line1, kRemoteRunError);
}

}  // namespace
}  // namespace topo::testing
