// "AutoDiscovered Data" as a user drives it: rows clicked and moved with the arrow keys through
// the diagram mode's input, the dependent lists that follow, DRAW, CREATE (drawing or merging)
// and CANCEL, and the close box that keeps the results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/discovery_session.h"
#include "discovery/results_window.h"
#include "editing/diagram_input.h"
#include "platform/ticks.h"
#include "tests/discovery/discovered_fixture.h"

namespace topo::testing {
namespace {

// Exercises the discovery results window against a small made-up run of five devices. The
// constructor fills an engine, open() moves it into a session and shows the window, and the
// helpers then send clicks through the window manager to diagramWindowEvent and keys to
// diagramModeEvent. The tests read back the list rows, the session's selection and draw flags, and
// after CREATE the diagram itself. Because open() gives the engine away, a test that opens a
// second run has to make a new engine first.
enum : uint16_t {
  kDevices = 10, kInterfaces = 11, kAddresses = 12, kNetworks = 13, kNetworkAddresses = 14,
  kDeviceDraw = 20, kNetworkDraw = 21, kCreate = 30, kCancel = 31,
};

class ResultsWindowTest : public DiscoveredTest {
 protected:
  ResultsWindowTest() {
    addDevice("r1", {{"eth0", {"10.0.0.1/24"}}, {"eth1", {"10.0.1.1/30"}}});
    addDevice("h1", {{"eth0", {"10.0.0.9/24", "fe80::9/64"}}});
    addDevice("r3", {{"ge0", {"10.0.1.2/30"}}});
    addDevice("h2", {{"eth0", {"2001:db8::9/64"}}});
    addDevice("h3", {{"eth0", {"2001:db8::10/64"}}});
    // CREATE runs ten seconds of gravity by the tick counter: here they pass in 200 readings.
    platform::setTickSource([this] { return ticks += 50; });
  }
  // The tick source captures this, so it has to be taken off before the fixture is gone; a later
  // reading would otherwise add to a dead member.
  ~ResultsWindowTest() override { platform::setTickSource({}); }

  // Sets the finished state by hand instead of running a scan. The ASSERT lines return from this
  // helper only, not from the test that called it.
  void open() {
    app.discovery = std::make_unique<DiscoverySession>();
    app.discovery->engine = std::move(engine);
    app.discoveryState = 2;
    ASSERT_TRUE(showDiscoveryResults(app, host));
    ASSERT_TRUE(shown());
  }

  Window& window() { return fixed(WIN_DISCOVERY_RESULTS); }
  bool shown() { return app.windowManager->isOpen(window()); }
  // Gives an empty vector for a missing list as well as for one without rows.
  std::vector<std::string> rows(uint16_t id) {
    std::vector<std::string> out;
    if (const auto* list = widgetDataAs<ListBoxData>(window(), id))
      for (int r = 0; r < list->rowCount; ++r) out.push_back(list->rowText(r));
    return out;
  }
  // A missing list gives -2, which cannot be mistaken for a row index.
  int selected(uint16_t id) {
    const auto* list = widgetDataAs<ListBoxData>(window(), id);
    return list ? list->selected : -2;
  }
  // Searched anew at each call, since a choice changes the widgets: kDeviceDraw does not exist
  // until a device is chosen.
  const Widget* widget(uint16_t id) {
    for (const auto& wd : window().widgets)
      if (wd->id == id) return wd.get();
    return nullptr;
  }
  // A click at a point of a widget, routed as the diagram mode routes it.
  void clickIn(uint16_t id, int dx, int dy) { clickIn(host, id, dx, dy); }
  // dx and dy count from the widget's top left corner. The host is a parameter so that a test can
  // watch the frames drawn while the click is handled.
  void clickIn(EditorHost& through, uint16_t id, int dx, int dy) {
    const Widget* wd = widget(id);
    ASSERT_NE(wd, nullptr) << "widget " << id;
    UiHit hit;
    const Window& w = window();
    // Widget positions count from the content area, which starts below the title bar, so the bar's
    // height is added to y but not to x.
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), w.left + wd->left + dx,
                                              w.top + kTitleBarHeight + wd->top + dy, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    diagramWindowEvent(app, through, hit);
  }
  // Rows are 15 pixels high below a first pixel.
  void clickRow(uint16_t list, int row) { clickIn(list, 20, 8 + 15 * row); }
  // Without a host of its own the click goes through the fixture's host.
  void clickCentre(uint16_t id, EditorHost* through = nullptr) {
    const Widget* wd = widget(id);
    ASSERT_NE(wd, nullptr);
    clickIn(through ? *through : host, id, (wd->right - wd->left) / 2, (wd->bottom - wd->top) / 2);
  }
  void clickBox(uint16_t id) { clickIn(id, 5, 5); }
  // The event names no list: the one clicked last has the focus and takes the key, so a test
  // clicks a row first.
  void pressKey(irr::EKEY_CODE key) {
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = key;
    e.KeyInput.PressedDown = true;
    diagramModeEvent(app, host, e);
  }

  uint32_t ticks = 0;
};

TEST_F(ResultsWindowTest, OpensWithTheRunsDevicesAndNetworksAllToBeDrawn) {
  open();
  const Window& w = window();
  EXPECT_STREQ(w.title, "AutoDiscovered Data");
  EXPECT_EQ(w.id, 122);
  EXPECT_EQ(w.right - w.left, 700);
  EXPECT_EQ(w.bottom - w.top, 450);
  EXPECT_EQ(rows(kDevices), (std::vector<std::string>{"r1", "h1", "r3", "h2", "h3"}));
  // The networks come in the order in which the devices' addresses first name them, and IPv6 is
  // written in capitals with its zero groups spelled out.
  EXPECT_EQ(rows(kNetworks), (std::vector<std::string>{"10.0.0.0/24", "10.0.1.0/30", "2001:DB8:0:0:0:0:0:0/64"}));
  EXPECT_TRUE(rows(kInterfaces).empty());
  EXPECT_TRUE(rows(kNetworkAddresses).empty());
  // One flag for each row, in row order, and 1 means that CREATE draws it.
  EXPECT_EQ(app.discovery->deviceDraw, std::vector<uint8_t>(5, 1));
  EXPECT_EQ(app.discovery->networkDraw, std::vector<uint8_t>(3, 1));
  EXPECT_EQ(widget(kDeviceDraw), nullptr);  // nothing chosen yet
  EXPECT_STREQ(widgetText(w, kCreate), "CREATE");
  EXPECT_STREQ(widgetText(w, kCancel), "CANCEL");
  // Every widget lies inside the window's 700 x 435 content.
  for (const auto& wd : w.widgets) {
    EXPECT_GE(wd->left, 0);
    EXPECT_LE(wd->right, 700);
    EXPECT_LE(wd->bottom, 435);
  }
}

TEST_F(ResultsWindowTest, ChoosingRowsFillsTheDependentListsByClickAndByArrowKey) {
  open();
  clickRow(kDevices, 1);
  EXPECT_EQ(rows(kInterfaces), (std::vector<std::string>{"eth0"}));
  clickRow(kInterfaces, 0);
  EXPECT_EQ(rows(kAddresses), (std::vector<std::string>{"10.0.0.9/24", "FE80:0:0:0:0:0:0:9/64"}));

  // The arrow key moves the device list (the window laid out again kept its focus there), and
  // the interface chosen for the former device goes.
  clickRow(kDevices, 0);
  EXPECT_EQ(rows(kInterfaces), (std::vector<std::string>{"eth0", "eth1"}));
  EXPECT_TRUE(rows(kAddresses).empty());
  pressKey(irr::KEY_DOWN);
  EXPECT_EQ(selected(kDevices), 1);
  EXPECT_EQ(app.discovery->selectedDevice, 1);
  EXPECT_EQ(rows(kInterfaces), (std::vector<std::string>{"eth0"}));
  // Two steps from row 1 reach row 3, h2. Its interface is called eth0 like that of h1, so the
  // rows alone would not show the move and selectedDevice is checked too.
  pressKey(irr::KEY_DOWN);
  pressKey(irr::KEY_DOWN);
  EXPECT_EQ(rows(kInterfaces), (std::vector<std::string>{"eth0"}));
  EXPECT_EQ(app.discovery->selectedDevice, 3);
  pressKey(irr::KEY_UP);
  EXPECT_EQ(rows(kInterfaces), (std::vector<std::string>{"ge0"}));

  // This click also takes the focus from the device list, so the next arrow key moves the
  // networks.
  clickRow(kNetworks, 0);
  EXPECT_EQ(rows(kNetworkAddresses), (std::vector<std::string>{"10.0.0.0/24", "FE80:0:0:0:0:0:0:0/64"}));
  pressKey(irr::KEY_DOWN);
  EXPECT_EQ(rows(kNetworkAddresses), (std::vector<std::string>{"10.0.1.0/30"}));
  EXPECT_EQ(app.discovery->selectedNetwork, 1);
  EXPECT_EQ(app.discovery->selectedDevice, 2);  // the device list keeps its choice
  EXPECT_TRUE(shown());
}

TEST_F(ResultsWindowTest, DrawBoxesSetTheFlagsThatCreateDrawsBy) {
  open();
  clickRow(kDevices, 1);  // h1
  ASSERT_NE(widget(kDeviceDraw), nullptr);
  EXPECT_EQ(widgetDataAs<CheckBoxData>(window(), kDeviceDraw)->state, 1);
  clickBox(kDeviceDraw);
  EXPECT_EQ(app.discovery->deviceDraw, (std::vector<uint8_t>{1, 0, 1, 1, 1}));
  clickRow(kNetworks, 2);  // the IPv6 network
  clickBox(kNetworkDraw);
  EXPECT_EQ(app.discovery->networkDraw, (std::vector<uint8_t>{1, 1, 0}));
  // Back on h1 the box shows its flag.
  clickRow(kDevices, 0);
  clickRow(kDevices, 1);
  EXPECT_EQ(widgetDataAs<CheckBoxData>(window(), kDeviceDraw)->state, 0);

  // The frames of the gravity layout show the diagram, not the window.
  int framesWithWindow = 0;
  // Counts the frames in which the window is still open; zero means it was closed before the
  // layout drew its first one.
  busy.onFrame = [&] { framesWithWindow += shown() ? 1 : 0; };
  clickCentre(kCreate, &busy);
  EXPECT_GT(busy.frames.size(), 5u);
  EXPECT_EQ(framesWithWindow, 0);
  EXPECT_EQ(app.discoveryState, 0);
  EXPECT_EQ(app.discovery, nullptr);
  EXPECT_FALSE(shown());
  EXPECT_EQ(named("h1"), nullptr);
  EXPECT_EQ(named("2001:DB8:0:0:0:0:0:0/64"), nullptr);
  // h2 is still drawn, but its only network was switched off, so it has nothing to connect to.
  ASSERT_NE(named("h2"), nullptr);
  EXPECT_EQ(named("h2")->connectorCount(), 0);
  // Five devices less h1 leave four, and three networks less the IPv6 one leave two.
  EXPECT_EQ(elementsOfKind(L3KindDevice).size(), 4u);
  EXPECT_EQ(elementsOfKind(L3KindNetwork).size(), 2u);
  EXPECT_EQ(liveConnectors().size(), 3u);  // r1 twice, r3
  EXPECT_TRUE(host.messages.empty());
  expectInvariants();
}

TEST_F(ResultsWindowTest, CreateOfARunFromAnElementMergesIntoIt) {
  const int32_t slot = addBox({0, 0.5f, 0}, meshRefOf(SnmpGroupIndex, 1));
  ASSERT_TRUE(setElementL3Kind(diagram(), slot, L3KindDevice));
  // Replaces the fixture's five-device engine, so that the run holds nothing but core.
  engine = std::make_unique<DiscoveryEngine>();
  addDevice("core", {{"eth0", {"10.9.0.1/24"}}, {"eth1", {"10.9.1.1/24"}}});
  open();
  app.discovery->fromElement = true;
  app.discovery->elementId = static_cast<int32_t>(elementId(slot));
  clickCentre(kCreate);
  EXPECT_EQ(app.discovery, nullptr);
  EXPECT_STREQ(usedElement(diagram(), slot)->name, "core");
  EXPECT_EQ(usedElement(diagram(), slot)->connectorCount(), 2);
  EXPECT_TRUE(host.messages.empty());

  // A run whose element was deleted meanwhile: CREATE ends it and says so.
  engine = std::make_unique<DiscoveryEngine>();
  addDevice("edge", {{"eth0", {"10.9.0.2/24"}}});
  open();
  app.discovery->fromElement = true;
  // The id is read while the slot is still in use; the element is deleted only after that.
  app.discovery->elementId = static_cast<int32_t>(elementId(slot));
  ASSERT_TRUE(deleteElement(diagram(), slot));
  clickCentre(kCreate);
  EXPECT_EQ(app.discovery, nullptr);
  EXPECT_EQ(named("edge"), nullptr);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "SNMP DISCOVERY ERROR");
  EXPECT_EQ(lastMessage()->line1, "Error processing discovery data");
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
}

TEST_F(ResultsWindowTest, CancelDropsTheResultsAndTheCloseBoxKeepsThem) {
  open();
  UiHit hit;
  const Window& w = window();
  ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), w.right - 5, w.top + 5, host.time, hit));
  ASSERT_EQ(hit.code, HIT_CLOSE_BOX);
  diagramWindowEvent(app, host, hit);
  EXPECT_FALSE(shown());
  ASSERT_NE(app.discovery, nullptr);
  EXPECT_EQ(app.discovery->engine->devices.size(), 5u);
  EXPECT_EQ(app.discoveryState, 2);

  // The fixed window still has its widgets after closing, so it can be opened again without
  // showDiscoveryResults and CANCEL is there to click.
  ASSERT_TRUE(app.windowManager->openWindow(window(), host.time));
  clickCentre(kCancel);
  EXPECT_EQ(app.discovery, nullptr);
  EXPECT_EQ(app.discoveryState, 0);
  EXPECT_FALSE(shown());
  EXPECT_EQ(elementsOfKind(L3KindDevice).size(), 0u);
}

}  // namespace
}  // namespace topo::testing
