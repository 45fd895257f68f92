// The windows of a connector's layer-3 side, driven as a user drives them: opened from the
// connector's context menu, typed into, clicked through the window manager and the diagram
// mode's window handler. Every change is checked in the records, in the one change it records,
// and through undo and redo, which must give back exactly the records of each side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/commands.h"
#include "editing/context_menus.h"
#include "editing/diagram_input.h"
#include "editing/interface_windows.h"
#include "editing/menus.h"
#include "history/change.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"

namespace topo::testing {
namespace {

// Connector-properties widgets, interface data widgets, OSPF and IS-IS widgets as the windows
// number them.
constexpr uint16_t kTypeList = 1;
constexpr uint16_t kName = 1, kV4List = 2, kV6List = 3, kNewV4 = 4, kAddV4 = 5, kNewV6 = 6, kAddV6 = 7, kMonitor = 8;
constexpr uint16_t kOspfEnable = 1, kOspfArea = 2, kOspfCost = 3, kOspfPriority = 4, kOspfP2P = 5, kOspfPassive = 6,
                   kOspfStub = 7;
constexpr uint16_t kIsisEnable = 1, kIsisL1 = 2, kIsisL2 = 3, kIsisCost = 4, kIsisPriority = 5, kIsisP2P = 6,
                   kIsisPassive = 7;
constexpr uint16_t kOk = 10, kCancel = 11, kApply = 12;

class InterfaceWindowsTest : public CommandsTest {
 protected:
  // Elements: r1 (0) and r2 (2) are devices, lan (1) a network, box (3) a plain element.
  // Connectors: 0 r1-lan, 1 lan-r2 (network first), 2 r1-r2, 3 r1-box, 4 box-lan.
  InterfaceWindowsTest() {
    const int32_t mesh = meshRefOf(loadLibrary(2), 0);
    r1 = addBox({0, 0, 0}, mesh);
    lan = addBox({10, 0, 0}, mesh);
    r2 = addBox({20, 0, 0}, mesh);
    box = addBox({30, 0, 0}, mesh);
    setElementName(diagram(), r1, "r1");
    setElementName(diagram(), r2, "r2");
    setElementName(diagram(), lan, "lan");
    EXPECT_TRUE(setElementL3Kind(diagram(), r1, L3KindDevice));
    EXPECT_TRUE(setElementL3Kind(diagram(), r2, L3KindDevice));
    EXPECT_TRUE(setElementL3Kind(diagram(), lan, L3KindNetwork));
    EXPECT_EQ(link(r1, lan), 0);
    EXPECT_EQ(link(lan, r2), 1);
    EXPECT_EQ(link(r1, r2), 2);
    EXPECT_EQ(link(r1, box), 3);
    EXPECT_EQ(link(box, lan), 4);
  }

  DiagramSnapshot now() const { return snapshotOf(*app.diagram); }
  ChangeTracker& tracker() { return *app.changeTracker; }
  L3Interface* iface(int32_t slot) { return diagram().connectorSlots[static_cast<size_t>(slot)]->l3Interface.get(); }
  L3Network& network() { return *diagram().elementSlots[static_cast<size_t>(lan)]->l3Network; }
  L3Device& device(int32_t slot) { return *diagram().elementSlots[static_cast<size_t>(slot)]->l3Device; }

  void choose(int32_t item) {
    ASSERT_TRUE(app.windowManager->popup.open);
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = item;
    popupItemChosen(app, host, hit);
  }
  // "Open Properties" of the connector's menu.
  void openProperties(int32_t slot) {
    openContextMenu(app, host, 300, 200, connectorId(slot));
    choose(0);
  }
  // An item of the connector's "L3 Options" list: 0 "L3 Data", 3 "OSPF Data", 4 "OSPF v3 Data",
  // 5 "ISIS Data".
  void openL3(int32_t slot, int32_t item) {
    openContextMenu(app, host, 300, 200, connectorId(slot));
    choose(2);
    choose(item);
  }
  Window* window(uint8_t type, int32_t slot) { return app.extraWindows.find(objectWindowId(type, slot)); }

  const Widget* widget(const Window& w, uint16_t id) {
    for (const auto& wd : w.widgets)
      if (wd->id == id) return wd.get();
    return nullptr;
  }
  // A click at (dx, dy) inside the widget's rectangle (its middle when dx is -1), routed as the
  // pointer's click is.
  void click(uint8_t type, int32_t slot, uint16_t id, int dx = -1, int dy = -1) {
    Window* w = window(type, slot);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(app.windowManager->isOpen(*w));
    if (app.windowManager->windowInSlot(0) != w) {
      // Brought forward, as a click on a visible part of it would do.
      app.windowManager->closeWindow(*w);
      ASSERT_TRUE(app.windowManager->openWindow(*w, host.time));
    }
    const Widget* target = widget(*w, id);
    ASSERT_NE(target, nullptr) << "widget " << id;
    const int x = w->left + (dx < 0 ? (target->left + target->right) / 2 : target->left + dx);
    const int y = w->top + kTitleBarHeight + (dy < 0 ? (target->top + target->bottom) / 2 : target->top + dy);
    UiHit hit;
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    ASSERT_EQ(focusedWidgetId(*w), id);
    diagramWindowEvent(app, host, hit);
  }
  // Row `row` of an option list or list box.
  void pickRow(uint8_t type, int32_t slot, uint16_t id, int row) {
    const bool list = widget(*window(type, slot), id)->kind == WidgetKind::ListBox;
    click(type, slot, id, 5, (list ? 1 : 0) + 15 * row + 7);
  }
  void toggle(uint8_t type, int32_t slot, uint16_t id) { click(type, slot, id, 5, 5); }
  // Clicks into the box and types the text over what it held: End, Backspace until empty, then
  // the characters, as keys through the window manager.
  void type(uint8_t type, int32_t slot, uint16_t id, const std::string& text) {
    click(type, slot, id);
    Window* w = window(type, slot);
    auto* box = widgetDataAs<EditBoxData>(*w, id);
    ASSERT_NE(box, nullptr);
    key(KEY_CODE_END, 0);
    while (box->text[0]) key(KEY_CODE_BACKSPACE, 0);
    for (char ch : text) key(0x41, static_cast<wchar_t>(static_cast<unsigned char>(ch)));
    EXPECT_STREQ(box->text, text.c_str());
  }
  // A key as the engine delivers it to the diagram mode.
  bool key(int code, wchar_t ch) {
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = static_cast<irr::EKEY_CODE>(code);
    e.KeyInput.Char = ch;
    e.KeyInput.PressedDown = true;
    return diagramModeEvent(app, host, e);
  }
  const char* text(uint8_t type, int32_t slot, uint16_t id) {
    const auto* box = widgetDataAs<EditBoxData>(*window(type, slot), id);
    return box ? box->text : nullptr;
  }
  std::vector<std::string> rows(uint8_t type, int32_t slot, uint16_t id) {
    std::vector<std::string> out;
    const auto* l = widgetDataAs<ListBoxData>(*window(type, slot), id);
    for (int i = 0; l && i < l->rowCount; ++i) out.push_back(l->rowText(i));
    return out;
  }

  // The last change recorded is of `kind` and the only one since `count` changes.
  void expectRecorded(int32_t kind, int32_t count) {
    ASSERT_EQ(tracker().changeCount(), count + 1);
    EXPECT_EQ(tracker().changes.back()->kind, kind);
    EXPECT_EQ(tracker().position, count + 1);
  }
  // Undo gives back `before`, redo `after`, twice over.
  void roundTrip(const DiagramSnapshot& before, const DiagramSnapshot& after) {
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(tracker().undo(diagram(), nullptr, app.scene)) << tracker().message;
      EXPECT_EQ(diffSnapshots(before, now()), "");
      expectInvariants();
      ASSERT_TRUE(tracker().redo(diagram(), nullptr, app.scene)) << tracker().message;
      EXPECT_EQ(diffSnapshots(after, now()), "");
      expectInvariants();
    }
  }
  void expectMessage(const char* title, const char* line) {
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, title);
    EXPECT_EQ(lastMessage()->line1, line);
    EXPECT_EQ(lastMessage()->button, "OK");
    EXPECT_TRUE(lastMessage()->error);
    EXPECT_EQ(app.modalState, MODAL_MESSAGE);
    app.modalState = MODAL_NONE;  // the user clicks "OK"
  }
  // Makes connector `slot` an "L3 Interface" through its properties window.
  void makeInterface(int32_t slot) {
    openProperties(slot);
    pickRow(OBJWIN_CONNECTOR_PROPERTIES, slot, kTypeList, 1);
    click(OBJWIN_CONNECTOR_PROPERTIES, slot, kOk);
    ASSERT_NE(iface(slot), nullptr);
  }

  int32_t r1 = -1, lan = -1, r2 = -1, box = -1;
};

// ---- "Conn. Properties" ---------------------------------------------------------------------

TEST_F(InterfaceWindowsTest, PropertiesMakeAnInterfaceBetweenADeviceAndANetworkInEitherOrder) {
  for (int32_t slot : {0, 1}) {
    SCOPED_TRACE(slot);
    const int32_t count = tracker().changeCount();
    openProperties(slot);
    Window* w = window(OBJWIN_CONNECTOR_PROPERTIES, slot);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->title, "Conn. Properties");
    EXPECT_EQ(widgetDataAs<OptionListData>(*w, kTypeList)->selected, 0);
    const DiagramSnapshot before = now();
    pickRow(OBJWIN_CONNECTOR_PROPERTIES, slot, kTypeList, 1);
    click(OBJWIN_CONNECTOR_PROPERTIES, slot, kApply);
    ASSERT_NE(iface(slot), nullptr);
    EXPECT_EQ(iface(slot)->name, "newint");
    EXPECT_EQ(iface(slot)->ifIndex, -1);
    EXPECT_EQ(iface(slot)->network, &network());
    const int32_t dev = slot == 0 ? r1 : r2;
    EXPECT_EQ(iface(slot)->device, &device(dev));
    EXPECT_EQ(device(dev).interfaces.back(), iface(slot));
    EXPECT_EQ(network().interfaces.back(), iface(slot));
    EXPECT_NE(window(OBJWIN_CONNECTOR_PROPERTIES, slot), nullptr);  // APPLY keeps it open
    expectRecorded(ChangeConnectorL3, count);
    roundTrip(before, now());
  }
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, PropertiesRefuseEndsThatAreNotOneDeviceAndOneNetwork) {
  // r1-r2 two devices, r1-box a device and a plain element, box-lan a plain element and a network.
  for (int32_t slot : {2, 3, 4}) {
    SCOPED_TRACE(slot);
    const DiagramSnapshot before = now();
    openProperties(slot);
    pickRow(OBJWIN_CONNECTOR_PROPERTIES, slot, kTypeList, 1);
    click(OBJWIN_CONNECTOR_PROPERTIES, slot, kOk);
    expectMessage("Error creating L3 Interface", "Both ends have to be L3 device and L3 Network");
    EXPECT_EQ(diffSnapshots(before, now()), "");
    EXPECT_EQ(tracker().changeCount(), 0);
    EXPECT_NE(window(OBJWIN_CONNECTOR_PROPERTIES, slot), nullptr);  // refused: the window stays
  }
  // Without a second element at all.
  const int32_t free = addConnector(diagram(), r1, -1, -1, -1, ShapeLine, Rgb{1, 2, 3}, 0.5f,
                                    irr::core::vector3df(), irr::core::vector3df(5, 0, 5));
  ASSERT_GE(free, 0);
  openProperties(free);
  pickRow(OBJWIN_CONNECTOR_PROPERTIES, free, kTypeList, 1);
  click(OBJWIN_CONNECTOR_PROPERTIES, free, kApply);
  expectMessage("Error creating L3 Interface", "Both ends have to be L3 device and L3 Network");
  EXPECT_EQ(iface(free), nullptr);
  EXPECT_EQ(tracker().changeCount(), 0);
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, UnspecifiedFreesTheInterfaceAndUndoBringsItBackWhole) {
  makeInterface(0);
  EXPECT_EQ(window(OBJWIN_CONNECTOR_PROPERTIES, 0), nullptr);  // OK closed it
  // Give the interface data of every kind, then take it away through the window.
  L3InterfaceData data = getInterfaceData(*iface(0));
  data.name = "ge-0/0/0";
  data.ipv4.push_back(InterfaceIPv4{{10, 9, 8, 7}, 24, 1});
  data.ipv6.push_back(InterfaceIPv6{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 64, 1});
  data.predefinedMonitor = 1;
  ASSERT_TRUE(applyInterfaceData(*iface(0), data));
  iface(0)->ifIndex = 17;
  iface(0)->ospf.enabled = 1;
  iface(0)->ospf.cost = 77;
  iface(0)->ospfv3.nssa = 1;
  setIsisLevels(iface(0)->isis, false, true);
  const int32_t count = tracker().changeCount();

  openProperties(0);
  EXPECT_EQ(widgetDataAs<OptionListData>(*window(OBJWIN_CONNECTOR_PROPERTIES, 0), kTypeList)->selected, 1);
  const DiagramSnapshot before = now();
  pickRow(OBJWIN_CONNECTOR_PROPERTIES, 0, kTypeList, 0);
  click(OBJWIN_CONNECTOR_PROPERTIES, 0, kOk);
  EXPECT_EQ(iface(0), nullptr);
  EXPECT_TRUE(device(r1).interfaces.empty());
  EXPECT_TRUE(network().interfaces.empty());
  expectRecorded(ChangeConnectorL3, count);
  roundTrip(before, now());

  // Applying the type a connector already has changes and records nothing.
  openProperties(0);
  click(OBJWIN_CONNECTOR_PROPERTIES, 0, kApply);
  EXPECT_EQ(tracker().changeCount(), count + 1);
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, ApplyingLThreeInterfaceTwiceKeepsTheFirstInterface) {
  makeInterface(0);
  L3Interface* first = iface(0);
  openProperties(0);
  click(OBJWIN_CONNECTOR_PROPERTIES, 0, kApply);
  EXPECT_EQ(iface(0), first);
  EXPECT_EQ(device(r1).interfaces.size(), 1u);
  EXPECT_EQ(tracker().changeCount(), 1);
  expectInvariants();
}

// ---- "Interface %s Data" --------------------------------------------------------------------

TEST_F(InterfaceWindowsTest, DataWindowShowsTheInterface) {
  makeInterface(0);
  ASSERT_TRUE(addIPv4(*iface(0), {192, 0, 2, 1}, 28));
  ASSERT_TRUE(addIPv6(*iface(0), {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xab, 0xcd}, 10));
  iface(0)->predefinedMonitor = 2;
  openL3(0, 0);
  Window* w = window(OBJWIN_INTERFACE_DATA, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->title, "Interface newint Data");
  EXPECT_STREQ(text(OBJWIN_INTERFACE_DATA, 0, kName), "newint");
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 0, kV4List), std::vector<std::string>{"192.0.2.1/28"});
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 0, kV6List), std::vector<std::string>{"FE80:0:0:0:0:0:0:ABCD/10"});
  EXPECT_STREQ(text(OBJWIN_INTERFACE_DATA, 0, kNewV4), "1.0.0.0/24");
  EXPECT_STREQ(text(OBJWIN_INTERFACE_DATA, 0, kNewV6), "FC00:0:0:0:0:0:0:1");
  const auto* monitor = widgetDataAs<OptionListData>(*w, kMonitor);
  ASSERT_NE(monitor, nullptr);
  ASSERT_EQ(monitor->count, 3);
  EXPECT_STREQ(monitor->options[0].data(), "No Monitor");
  EXPECT_STREQ(monitor->options[1].data(), "Ping IPv4");
  EXPECT_STREQ(monitor->options[2].data(), "Get SNMP Status");
  EXPECT_EQ(monitor->selected, 2);
  // The texts the window shows as labels and captions.
  std::vector<std::string> labels;
  for (const auto& wd : w->widgets) {
    if (const auto* l = wd->as<LabelData>()) labels.push_back(l->text);
    if (const auto* b = wd->as<ButtonData>()) labels.push_back(b->caption);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Interface Name", "IPv4 addresses", "IPv6 addresses", "New IPv4", "ADD",
                                              "New IPv6", "ADD", "Monitor Type", "OK", "APPLY", "CANCEL"}));
  // CANCEL closes and changes nothing.
  const DiagramSnapshot before = now();
  click(OBJWIN_INTERFACE_DATA, 0, kCancel);
  EXPECT_EQ(window(OBJWIN_INTERFACE_DATA, 0), nullptr);
  EXPECT_EQ(diffSnapshots(before, now()), "");
  EXPECT_EQ(tracker().changeCount(), 1);
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, AddingAddressesGivesTheNetworkItsPrefixesOnce) {
  makeInterface(0);
  makeInterface(1);
  const int32_t count = tracker().changeCount();
  openL3(0, 0);
  const DiagramSnapshot before = now();
  type(OBJWIN_INTERFACE_DATA, 0, kNewV4, "10.1.2.3/24");
  click(OBJWIN_INTERFACE_DATA, 0, kAddV4);
  ASSERT_EQ(iface(0)->ipv4.size(), 1u);
  EXPECT_EQ(iface(0)->ipv4[0].address, (IPv4Bytes{10, 1, 2, 3}));
  EXPECT_EQ(iface(0)->ipv4[0].prefix, 24);
  ASSERT_EQ(network().ipv4Prefixes.size(), 1u);
  EXPECT_EQ(network().ipv4Prefixes[0].address, (IPv4Bytes{10, 1, 2, 0}));
  EXPECT_EQ(network().ipv4Prefixes[0].prefix, 24);
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 0, kV4List), std::vector<std::string>{"10.1.2.3/24"});
  EXPECT_STREQ(text(OBJWIN_INTERFACE_DATA, 0, kNewV4), "10.1.2.3/24");  // the box keeps what was typed
  expectRecorded(ChangeInterfaceData, count);
  const DiagramSnapshot afterFirst = now();
  roundTrip(before, afterFirst);

  // The other interface of the same network: its address lies in the same prefix.
  openL3(1, 0);
  type(OBJWIN_INTERFACE_DATA, 1, kNewV4, "10.1.2.9/24");
  click(OBJWIN_INTERFACE_DATA, 1, kAddV4);
  ASSERT_EQ(iface(1)->ipv4.size(), 1u);
  EXPECT_EQ(network().ipv4Prefixes.size(), 1u);
  expectRecorded(ChangeInterfaceData, count + 1);
  roundTrip(afterFirst, now());

  // IPv6 is added with prefix 64 whatever the box says.
  const DiagramSnapshot beforeV6 = now();
  type(OBJWIN_INTERFACE_DATA, 1, kNewV6, "2001:db8::5/48");
  click(OBJWIN_INTERFACE_DATA, 1, kAddV6);
  ASSERT_EQ(iface(1)->ipv6.size(), 1u);
  EXPECT_EQ(iface(1)->ipv6[0].prefix, 64);
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 1, kV6List), std::vector<std::string>{"2001:DB8:0:0:0:0:0:5/64"});
  ASSERT_EQ(network().ipv6Prefixes.size(), 1u);
  EXPECT_EQ(network().ipv6Prefixes[0].prefix, 64);
  expectRecorded(ChangeInterfaceData, count + 2);
  roundTrip(beforeV6, now());

  // Adding an address the interface has already only changes its prefix.
  type(OBJWIN_INTERFACE_DATA, 1, kNewV4, "10.1.2.9/25");
  click(OBJWIN_INTERFACE_DATA, 1, kAddV4);
  ASSERT_EQ(iface(1)->ipv4.size(), 1u);
  EXPECT_EQ(iface(1)->ipv4[0].prefix, 25);
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 1, kV4List), std::vector<std::string>{"10.1.2.9/25"});
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, AddressesThatDoNotParseAreRefused) {
  makeInterface(0);
  openL3(0, 0);
  struct Case {
    uint16_t box, button;
    const char* text;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {kNewV4, kAddV4, "10.1.2.300/24", "Error IPv4", "The IP is not valid. Valid format: a.b.c.d/m"},
      {kNewV4, kAddV4, "10.1.2/24", "Error IPv4", "The IP is not valid. Valid format: a.b.c.d/m"},
      {kNewV4, kAddV4, "10.1.2.3/33", "Error IPv4", "The IP is not valid. Valid format: a.b.c.d/m"},
      {kNewV4, kAddV4, "", "Error IPv4", "The IP is not valid. Valid format: a.b.c.d/m"},
      {kNewV4, kAddV4, "FC00::1", "Error IPv4", "The IP is not valid. Valid format: a.b.c.d/m"},
      {kNewV6, kAddV6, "FC00::1::2", "Error IPv6", "The IP is not valid. Valid format: x:x:x:x:x:x:x:x"},
      {kNewV6, kAddV6, "12345::1", "Error IPv6", "The IP is not valid. Valid format: x:x:x:x:x:x:x:x"},
      {kNewV6, kAddV6, "1.2.3.4", "Error IPv6", "The IP is not valid. Valid format: x:x:x:x:x:x:x:x"},
      {kNewV6, kAddV6, "::1/129", "Error IPv6", "The IP is not valid. Valid format: x:x:x:x:x:x:x:x"},
  };
  const DiagramSnapshot before = now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.messages.clear();
    type(OBJWIN_INTERFACE_DATA, 0, c.box, c.text);
    click(OBJWIN_INTERFACE_DATA, 0, c.button);
    expectMessage(c.title, c.message);
    EXPECT_EQ(diffSnapshots(before, now()), "");
    EXPECT_EQ(tracker().changeCount(), 1);
    EXPECT_NE(window(OBJWIN_INTERFACE_DATA, 0), nullptr);
  }
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, RenamingAndTheMonitorChoice) {
  makeInterface(0);
  // A second interface of r1, on another connector to the network.
  const int32_t other = link(r1, lan);
  makeInterface(other);
  ASSERT_TRUE(renameInterface(*iface(other), "ge-0/0/2"));
  const int32_t count = tracker().changeCount();

  openL3(0, 0);
  const DiagramSnapshot before = now();
  type(OBJWIN_INTERFACE_DATA, 0, kName, "ge-0/0/2");
  pickRow(OBJWIN_INTERFACE_DATA, 0, kMonitor, 1);
  click(OBJWIN_INTERFACE_DATA, 0, kOk);
  expectMessage("Error naming L3 Interface", "The devices has another interface with that name");
  EXPECT_EQ(diffSnapshots(before, now()), "");  // the monitor choice is refused with the name
  EXPECT_EQ(tracker().changeCount(), count);
  ASSERT_NE(window(OBJWIN_INTERFACE_DATA, 0), nullptr);

  // The same name on an interface of another device is fine.
  makeInterface(1);
  ASSERT_TRUE(renameInterface(*iface(1), "ge-0/0/9"));
  const DiagramSnapshot before2 = now();
  const int32_t count2 = tracker().changeCount();
  type(OBJWIN_INTERFACE_DATA, 0, kName, "ge-0/0/9");
  click(OBJWIN_INTERFACE_DATA, 0, kApply);
  EXPECT_EQ(iface(0)->name, "ge-0/0/9");
  EXPECT_EQ(iface(0)->predefinedMonitor, 1);
  EXPECT_STREQ(window(OBJWIN_INTERFACE_DATA, 0)->title, "Interface ge-0/0/9 Data");
  expectRecorded(ChangeInterfaceData, count2);
  roundTrip(before2, now());

  // OK applies and closes; an apply that changes nothing records nothing.
  pickRow(OBJWIN_INTERFACE_DATA, 0, kMonitor, 2);
  click(OBJWIN_INTERFACE_DATA, 0, kOk);
  EXPECT_EQ(iface(0)->predefinedMonitor, 2);
  EXPECT_EQ(window(OBJWIN_INTERFACE_DATA, 0), nullptr);
  expectRecorded(ChangeInterfaceData, count2 + 1);
  openL3(0, 0);
  click(OBJWIN_INTERFACE_DATA, 0, kApply);
  EXPECT_EQ(tracker().changeCount(), count2 + 2);
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, ANameLongerThanTheBoxSurvivesAnApplyThatLeavesItAlone) {
  makeInterface(0);
  const std::string longName(300, 'x');
  ASSERT_TRUE(renameInterface(*iface(0), longName));
  openL3(0, 0);
  EXPECT_EQ(std::string(text(OBJWIN_INTERFACE_DATA, 0, kName)), longName.substr(0, 255));
  EXPECT_EQ(std::string(window(OBJWIN_INTERFACE_DATA, 0)->title), ("Interface " + longName).substr(0, 127));
  pickRow(OBJWIN_INTERFACE_DATA, 0, kMonitor, 1);
  click(OBJWIN_INTERFACE_DATA, 0, kApply);
  EXPECT_EQ(iface(0)->name, longName);
  EXPECT_EQ(iface(0)->predefinedMonitor, 1);
  // A name the user edits is taken as typed.
  type(OBJWIN_INTERFACE_DATA, 0, kName, std::string(254, 'y'));
  click(OBJWIN_INTERFACE_DATA, 0, kOk);
  EXPECT_EQ(iface(0)->name, std::string(254, 'y'));
  EXPECT_EQ(tracker().changeCount(), 3);
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, DeleteKeyRemovesTheSelectedAddress) {
  makeInterface(0);
  for (IPv4Bytes a : {IPv4Bytes{10, 0, 0, 1}, IPv4Bytes{10, 0, 1, 1}, IPv4Bytes{10, 0, 2, 1}})
    ASSERT_TRUE(addIPv4(*iface(0), a, 24));
  ASSERT_TRUE(addIPv6(*iface(0), {0xfc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 64));
  const int32_t count = tracker().changeCount();
  openL3(0, 0);

  // Delete without a chosen entry, or in another widget, is not taken by the window.
  click(OBJWIN_INTERFACE_DATA, 0, kV4List, 5, 80);  // below the rows: nothing chosen
  key(KEY_CODE_DELETE, 0);
  EXPECT_EQ(iface(0)->ipv4.size(), 3u);
  EXPECT_EQ(tracker().changeCount(), count);

  const DiagramSnapshot before = now();
  pickRow(OBJWIN_INTERFACE_DATA, 0, kV4List, 1);
  EXPECT_TRUE(key(KEY_CODE_DELETE, 0));
  ASSERT_EQ(iface(0)->ipv4.size(), 2u);
  EXPECT_EQ(iface(0)->ipv4[0].address, (IPv4Bytes{10, 0, 0, 1}));
  EXPECT_EQ(iface(0)->ipv4[1].address, (IPv4Bytes{10, 0, 2, 1}));
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 0, kV4List), (std::vector<std::string>{"10.0.0.1/24", "10.0.2.1/24"}));
  expectRecorded(ChangeInterfaceData, count);
  roundTrip(before, now());

  pickRow(OBJWIN_INTERFACE_DATA, 0, kV6List, 0);
  EXPECT_TRUE(key(KEY_CODE_DELETE, 0));
  EXPECT_TRUE(iface(0)->ipv6.empty());
  EXPECT_TRUE(rows(OBJWIN_INTERFACE_DATA, 0, kV6List).empty());
  expectRecorded(ChangeInterfaceData, count + 1);

  // After an undo the list still shows the old rows; an entry the records no longer hold
  // removes nothing, and the lists show the records again.
  ASSERT_TRUE(tracker().undo(diagram()));
  ASSERT_TRUE(tracker().undo(diagram()));
  ASSERT_EQ(iface(0)->ipv4.size(), 3u);
  ASSERT_TRUE(removeIPv4(*iface(0), 0));  // 10.0.0.1 goes behind the window's back
  pickRow(OBJWIN_INTERFACE_DATA, 0, kV4List, 0);  // still shows 10.0.0.1
  const int32_t position = tracker().position;
  EXPECT_TRUE(key(KEY_CODE_DELETE, 0));
  EXPECT_EQ(iface(0)->ipv4.size(), 2u);
  EXPECT_EQ(tracker().position, position);
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 0, kV4List), (std::vector<std::string>{"10.0.1.1/24", "10.0.2.1/24"}));
  expectInvariants();
}

// ---- "%s OSPF", "%s OSPFv3", "%s ISIS" --------------------------------------------------------

TEST_F(InterfaceWindowsTest, OspfWindowsStoreTheirSettings) {
  makeInterface(0);
  ASSERT_TRUE(renameInterface(*iface(0), "xe-1"));
  struct StubCase {
    int row;
    uint8_t stub, totalStub, nssa;
  };
  const StubCase stubs[] = {{2, 1, 1, 0}, {1, 1, 0, 0}, {3, 0, 0, 1}, {0, 0, 0, 0}};
  for (bool v3 : {false, true}) {
    SCOPED_TRACE(v3 ? "OSPFv3" : "OSPF");
    const uint8_t kind = v3 ? OBJWIN_OSPFV3 : OBJWIN_OSPF;
    openL3(0, v3 ? 4 : 3);
    Window* w = window(kind, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->title, v3 ? "xe-1 OSPFv3" : "xe-1 OSPF");
    EXPECT_STREQ(text(kind, 0, kOspfArea), "0.0.0.0");
    EXPECT_STREQ(text(kind, 0, kOspfCost), "10");
    EXPECT_STREQ(text(kind, 0, kOspfPriority), "128");
    const auto* list = widgetDataAs<OptionListData>(*w, kOspfStub);
    ASSERT_EQ(list->count, 4);
    EXPECT_STREQ(list->options[2].data(), "Total Stub");
    OspfInterface& mine = v3 ? iface(0)->ospfv3 : iface(0)->ospf;
    const OspfInterface untouched = v3 ? iface(0)->ospf : iface(0)->ospfv3;

    bool first = true;
    for (const StubCase& s : stubs) {
      SCOPED_TRACE(s.row);
      const int32_t count = tracker().changeCount();
      const DiagramSnapshot before = now();
      if (first) {
        toggle(kind, 0, kOspfEnable);
        type(kind, 0, kOspfArea, "0.0.0.5");
        type(kind, 0, kOspfCost, "9999999");
        type(kind, 0, kOspfPriority, "0");
        toggle(kind, 0, kOspfPassive);
        first = false;
      }
      pickRow(kind, 0, kOspfStub, s.row);
      click(kind, 0, kApply);
      EXPECT_EQ(mine.enabled, 1);
      EXPECT_EQ(mine.area, (IPv4Bytes{0, 0, 0, 5}));
      EXPECT_EQ(mine.cost, 9999999);
      EXPECT_EQ(mine.priority, 0);
      EXPECT_EQ(mine.pointToPoint, 0);
      EXPECT_EQ(mine.passive, 1);
      EXPECT_EQ(mine.stub, s.stub);
      EXPECT_EQ(mine.totalStub, s.totalStub);
      EXPECT_EQ(mine.nssa, s.nssa);
      expectRecorded(v3 ? ChangeInterfaceOspfv3 : ChangeInterfaceOspf, count);
      roundTrip(before, now());
    }
    const OspfInterface& other = v3 ? iface(0)->ospf : iface(0)->ospfv3;
    EXPECT_EQ(other.enabled, untouched.enabled);
    EXPECT_EQ(other.cost, untouched.cost);
    click(kind, 0, kOk);
    EXPECT_EQ(window(kind, 0), nullptr);
  }
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, OspfWindowRefusesBoxesThatAreNotValid) {
  makeInterface(0);
  openL3(0, 3);
  struct Case {
    uint16_t box;
    const char* text;
  };
  const Case cases[] = {{kOspfCost, "0"}, {kOspfCost, "10000000"}, {kOspfCost, "-5"}, {kOspfPriority, "256"},
                        {kOspfPriority, "x"}, {kOspfArea, "1.2.3"}, {kOspfArea, "0.0.0.1/8"}};
  const DiagramSnapshot before = now();
  toggle(OBJWIN_OSPF, 0, kOspfP2P);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string kept = text(OBJWIN_OSPF, 0, c.box);
    type(OBJWIN_OSPF, 0, c.box, c.text);
    click(OBJWIN_OSPF, 0, kOk);
    EXPECT_EQ(diffSnapshots(before, now()), "");
    EXPECT_EQ(tracker().changeCount(), 1);
    EXPECT_NE(window(OBJWIN_OSPF, 0), nullptr);
    type(OBJWIN_OSPF, 0, c.box, kept);
  }
  click(OBJWIN_OSPF, 0, kOk);
  EXPECT_EQ(iface(0)->ospf.pointToPoint, 1);
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, IsisWindowStoresItsSettings) {
  makeInterface(0);
  openL3(0, 5);
  Window* w = window(OBJWIN_ISIS, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->title, "newint ISIS");
  EXPECT_STREQ(text(OBJWIN_ISIS, 0, kIsisCost), "10");
  EXPECT_STREQ(text(OBJWIN_ISIS, 0, kIsisPriority), "128");
  std::vector<std::string> captions;
  for (const auto& wd : w->widgets)
    if (const auto* c = wd->as<CheckBoxData>()) captions.push_back(c->caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Enable", "Level 1", "Level 2", "Point to Point", "Passive"}));

  // Each row: which boxes are clicked before APPLY, and what is stored.
  struct Step {
    std::vector<uint16_t> toggles;
    uint8_t enabled, level1, level2;
  };
  const Step steps[] = {
      {{kIsisL2}, 1, 0, 1},              // a level turns IS-IS on
      {{kIsisL2, kIsisL1}, 1, 1, 0},
      {{kIsisL1, kIsisEnable}, 0, 0, 0},  // no level and no "Enable": off
      {{kIsisEnable}, 1, 0, 0},          // "Enable" alone
  };
  for (const Step& s : steps) {
    const int32_t count = tracker().changeCount();
    const DiagramSnapshot before = now();
    for (uint16_t id : s.toggles) toggle(OBJWIN_ISIS, 0, id);
    click(OBJWIN_ISIS, 0, kApply);
    EXPECT_EQ(iface(0)->isis.enabled, s.enabled);
    EXPECT_EQ(iface(0)->isis.level1, s.level1);
    EXPECT_EQ(iface(0)->isis.level2, s.level2);
    expectRecorded(ChangeInterfaceIsis, count);
    roundTrip(before, now());
    // The window is built again from the records, as the next opening shows them.
    openL3(0, 5);
    EXPECT_EQ(widgetDataAs<CheckBoxData>(*window(OBJWIN_ISIS, 0), kIsisEnable)->state, s.enabled);
  }

  const int32_t count = tracker().changeCount();
  const DiagramSnapshot before = now();
  type(OBJWIN_ISIS, 0, kIsisCost, "0");
  click(OBJWIN_ISIS, 0, kApply);
  EXPECT_EQ(diffSnapshots(before, now()), "");
  type(OBJWIN_ISIS, 0, kIsisCost, "63");
  type(OBJWIN_ISIS, 0, kIsisPriority, "255");
  toggle(OBJWIN_ISIS, 0, kIsisP2P);
  toggle(OBJWIN_ISIS, 0, kIsisPassive);
  click(OBJWIN_ISIS, 0, kOk);
  EXPECT_EQ(window(OBJWIN_ISIS, 0), nullptr);
  EXPECT_EQ(iface(0)->isis.cost, 63);
  EXPECT_EQ(iface(0)->isis.priority, 255);
  EXPECT_EQ(iface(0)->isis.pointToPoint, 1);
  EXPECT_EQ(iface(0)->isis.passive, 1);
  expectRecorded(ChangeInterfaceIsis, count);
  roundTrip(before, now());
  expectInvariants();
}

// ---- undo and redo ---------------------------------------------------------------------------

TEST_F(InterfaceWindowsTest, UndoAndRedoOpenTheWindowOfTheChangeAgainWithTheRestoredValues) {
  makeInterface(0);
  struct Case {
    const char* what;
    uint8_t type;
    int32_t item;
    uint16_t box;
    const char *before, *after;
  };
  const Case cases[] = {
      {"interface data", OBJWIN_INTERFACE_DATA, 0, kName, "newint", "ge-0/0/7"},
      {"OSPF", OBJWIN_OSPF, 3, kOspfCost, "10", "44"},
      {"OSPFv3", OBJWIN_OSPFV3, 4, kOspfCost, "10", "55"},
      {"IS-IS", OBJWIN_ISIS, 5, kIsisCost, "10", "66"},
  };
  auto shown = [&](uint8_t type) { return window(type, 0) && app.windowManager->isOpen(*window(type, 0)); };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    openProperties(0);
    openL3(0, k.item);
    type(k.type, 0, k.box, k.after);
    click(k.type, 0, kApply);
    runMenuCommand(app, host, TOOL_UNDO);
    ASSERT_TRUE(shown(k.type)) << "the window the change was made in is back";
    EXPECT_STREQ(text(k.type, 0, k.box), k.before);
    EXPECT_EQ(app.extraWindows.count(), 1) << "the other windows close";
    runMenuCommand(app, host, TOOL_REDO);
    ASSERT_TRUE(shown(k.type));
    EXPECT_STREQ(text(k.type, 0, k.box), k.after);
    EXPECT_EQ(app.extraWindows.count(), 1);
  }
  EXPECT_STREQ(window(OBJWIN_ISIS, 0)->title, "ge-0/0/7 ISIS");
  // Windows clicked after the step act on the restored interface.
  type(OBJWIN_ISIS, 0, kIsisCost, "77");
  click(OBJWIN_ISIS, 0, kOk);
  EXPECT_EQ(iface(0)->isis.cost, 77);

  // The connector's type is not among the changes that open a window again.
  const DiagramSnapshot before = now();
  openProperties(0);
  pickRow(OBJWIN_CONNECTOR_PROPERTIES, 0, kTypeList, 0);
  click(OBJWIN_CONNECTOR_PROPERTIES, 0, kApply);
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(app.extraWindows.count(), 0);
  EXPECT_EQ(diffSnapshots(before, now()), "");
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

// ---- windows whose object is gone -----------------------------------------------------------

TEST_F(InterfaceWindowsTest, AWindowWhoseConnectorOrInterfaceIsGoneClosesOnTheNextClick) {
  makeInterface(0);
  const int32_t count = tracker().changeCount();
  for (int32_t item : {0, 3, 4, 5}) openL3(0, item);
  openProperties(0);

  // The interface goes (as an undo of its making would take it): the interface windows close on
  // a click and change nothing; the properties window still belongs to the connector.
  diagram().connectorSlots[0]->l3Interface.reset();
  const DiagramSnapshot before = now();
  struct Case {
    uint8_t type;
    uint16_t widget;
  };
  for (Case c : {Case{OBJWIN_INTERFACE_DATA, kAddV4}, Case{OBJWIN_OSPF, kOk}, Case{OBJWIN_OSPFV3, kApply},
                 Case{OBJWIN_ISIS, kIsisL1}}) {
    SCOPED_TRACE(int(c.type));
    click(c.type, 0, c.widget);
    EXPECT_EQ(window(c.type, 0), nullptr);
    EXPECT_EQ(diffSnapshots(before, now()), "");
  }
  // A new interface on the same connector is not the one the old window showed. (The old one is
  // freed only after the new one exists, so the two are told apart here by their addresses.)
  makeInterface(0);
  openL3(0, 3);
  std::unique_ptr<L3Interface> old = releaseInterface(iface(0));
  ASSERT_NE(createConnectorInterface(diagram().connectorSlots[0]->l3Interface, diagram().connectorSlots[0],
                                     &device(r1), &network()),
            nullptr);
  old.reset();
  const DiagramSnapshot swapped = now();
  click(OBJWIN_OSPF, 0, kApply);
  EXPECT_EQ(window(OBJWIN_OSPF, 0), nullptr);
  EXPECT_EQ(diffSnapshots(swapped, now()), "");

  // The connector is deleted, and another one between other elements takes its slot.
  openProperties(0);
  ASSERT_TRUE(deleteConnector(diagram(), 0));
  ASSERT_EQ(link(r2, lan), 0);
  const DiagramSnapshot relinked = now();
  pickRow(OBJWIN_CONNECTOR_PROPERTIES, 0, kTypeList, 1);
  EXPECT_EQ(window(OBJWIN_CONNECTOR_PROPERTIES, 0), nullptr);  // the click on the list closed it
  EXPECT_EQ(diffSnapshots(relinked, now()), "");
  EXPECT_EQ(iface(0), nullptr);
  EXPECT_EQ(tracker().changeCount(), count + 1);  // only the second makeInterface
  expectInvariants();
}

TEST_F(InterfaceWindowsTest, WindowsOpenOnlyForWhatExists) {
  // Interface windows of a connector without an interface, and any window of a free slot.
  EXPECT_FALSE(openInterfaceWindow(app, host, OBJWIN_INTERFACE_DATA, 0));
  EXPECT_FALSE(openInterfaceWindow(app, host, OBJWIN_OSPF, 0));
  EXPECT_FALSE(openInterfaceWindow(app, host, OBJWIN_ISIS, 0));
  EXPECT_FALSE(openInterfaceWindow(app, host, OBJWIN_CONNECTOR_PROPERTIES, 40));
  EXPECT_FALSE(openInterfaceWindow(app, host, OBJWIN_CONNECTOR_PROPERTIES, -1));
  EXPECT_FALSE(openInterfaceWindow(app, host, OBJWIN_CONNECTOR_PROPERTIES, 0x10000));
  EXPECT_EQ(app.extraWindows.count(), 0);
  // Opening again rebuilds the window from the records.
  makeInterface(0);
  openL3(0, 0);
  type(OBJWIN_INTERFACE_DATA, 0, kName, "typed but not applied");
  ASSERT_TRUE(addIPv4(*iface(0), {10, 0, 0, 1}, 8));
  openL3(0, 0);
  EXPECT_STREQ(text(OBJWIN_INTERFACE_DATA, 0, kName), "newint");
  EXPECT_EQ(rows(OBJWIN_INTERFACE_DATA, 0, kV4List), std::vector<std::string>{"10.0.0.1/8"});
  EXPECT_EQ(app.extraWindows.count(), 1);
  expectInvariants();
}

}  // namespace
}  // namespace topo::testing
