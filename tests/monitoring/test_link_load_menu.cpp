// Links coloured by load as the menus run them: the connector's "L3 Options" item that reads
// "Start Link Load" or "Stop Link Load", the Actions menu's "Start all Link Loads", "Stop all Link
// Loads" and "Thicken Loaded Links" with their messages, and the load in the description shown
// when the pointer rests on the connector.
#include <gtest/gtest.h>

#include "editing/commands_monitoring.h"
#include "editing/context_menus.h"
#include "editing/menus.h"
#include "model/l3.h"
#include "monitoring/link_loads.h"
#include "monitoring/monitoring_state.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo::testing {
namespace {

// Runs the menu paths end to end: a fixture builds a small diagram, then commands go in as a popup
// choice or a menu command and the results are read from the popup rows, the host's messages, the
// overlay and app.monitoring. The helpers share app and host with the base fixture. A test first
// builds a connector with interfaceLink, whose returned slot is turned into a pick id by
// connectorId for the popup and the description, while linkLoadShown takes the slot itself.
class LinkLoadMenuTest : public CommandsTest {
 protected:
  LinkLoadMenuTest() { mesh = meshRefOf(loadLibrary(2), 0); }
  ~LinkLoadMenuTest() override { app.monitoring.reset(); }  // before the engine goes

  // A device whose agent port answers nothing, a network and the connector with an interface.
  int32_t interfaceLink() {
    const int32_t dev = addBox({0, 0, 0}, mesh);
    EXPECT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
    // Refers to the object l3Device points to, not to the element, and is used again after the
    // second addBox.
    L3Device& device = *usedElement(diagram(), dev)->l3Device;
    device.mgmtIPv4 = {127, 0, 0, 1};
    device.snmpPort = montest::closedTcpPort();
    const int32_t net = addBox({4, 0, 0}, mesh);
    EXPECT_TRUE(setElementL3Kind(diagram(), net, L3KindNetwork));
    const int32_t c = link(dev, net);
    Connector* con = liveConnector(diagram(), c);
    L3Interface* iface = createConnectorInterface(con->l3Interface, con, &device,
                                                  usedElement(diagram(), net)->l3Network.get());
    EXPECT_NE(iface, nullptr);
    iface->name = "eth0";
    return c;
  }
  void choose(int kind, uint32_t pick, int32_t item) {
    // A failed ASSERT leaves only this helper, so the calling test still runs on to its own
    // checks.
    ASSERT_TRUE(openFurtherList(app, host, kind, pick, 0, 400, 300));
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = item;
    popupItemChosen(app, host, hit);
  }
  // Reads the load item as the last row, so a row added behind it would break the callers. The
  // popup is closed again without choosing anything.
  std::string lastRow(uint32_t pick) {
    EXPECT_TRUE(openFurtherList(app, host, MENU_L3_INTERFACE, pick, 0, 400, 300));
    const std::string row = app.windowManager->popup.items.back().text;
    app.windowManager->closePopup();
    return row;
  }
  int32_t mesh = 0;
};

TEST_F(LinkLoadMenuTest, TheConnectorsItemStartsAndStopsAndTheDescriptionTellsTheLoad) {
  const int32_t c = interfaceLink();
  EXPECT_EQ(lastRow(connectorId(c)), "Start Link Load");
  const size_t before = host.messages.size();
  // The same item id, 6, serves both states: this choice starts the load, the later identical one
  // stops it.
  choose(MENU_L3_INTERFACE, connectorId(c), 6);
  EXPECT_EQ(host.messages.size(), before) << "started without a message";
  ASSERT_NE(app.monitoring, nullptr);
  EXPECT_TRUE(linkLoadShown(*app.monitoring, c));
  EXPECT_EQ(lastRow(connectorId(c)), "Stop Link Load");

  describePick(app, connectorId(c), 300, 200, 1000);
  // Bound by reference, so each later describePick shows through o without fetching the overlay
  // again.
  const InfoOverlay& o = app.windowManager->overlay;
  EXPECT_EQ(o.mode, OVERLAY_INTERFACE);
  EXPECT_STREQ(o.name, "eth0");
  EXPECT_STREQ(o.line3, "Load: unknown");
  // No agent answers, so the reading is written straight into the view; index 0 is this link
  // because no other was started. 63.4 must come out as 63.
  app.monitoring->linkLoads.links[0].reading.percent = 63.4;
  describePick(app, connectorId(c), 300, 200, 1000);
  EXPECT_STREQ(o.line3, "Load: 63 %");

  choose(MENU_L3_INTERFACE, connectorId(c), 6);
  EXPECT_FALSE(linkLoadShown(*app.monitoring, c));
  EXPECT_EQ(lastRow(connectorId(c)), "Start Link Load");
  describePick(app, connectorId(c), 300, 200, 1000);
  EXPECT_STREQ(o.line3, "") << "no load line on a link that is not coloured";
}

TEST_F(LinkLoadMenuTest, TheActionsMenuStartsStopsAndThickensAllLinks) {
  runMenuCommand(app, host, CMD_STOP_ALL_LINK_LOADS);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->line1, "No link loads shown.");
  runMenuCommand(app, host, CMD_START_ALL_LINK_LOADS);
  EXPECT_EQ(lastMessage()->line1, "No L3 interfaces to colour or all already coloured.");
  const int32_t a = interfaceLink();
  const int32_t b = interfaceLink();
  // Counted after the two refusals above, so an unchanged count further down proves that starting,
  // both thickness toggles and stopping post nothing when they succeed.
  const size_t before = host.messages.size();
  runMenuCommand(app, host, CMD_START_ALL_LINK_LOADS);
  EXPECT_EQ(host.messages.size(), before);
  EXPECT_TRUE(linkLoadShown(*app.monitoring, a));
  EXPECT_TRUE(linkLoadShown(*app.monitoring, b));
  EXPECT_FALSE(app.monitoring->linkLoads.thicken);
  runMenuCommand(app, host, CMD_THICKEN_LINK_LOADS);
  EXPECT_TRUE(app.monitoring->linkLoads.thicken);
  runMenuCommand(app, host, CMD_THICKEN_LINK_LOADS);
  EXPECT_FALSE(app.monitoring->linkLoads.thicken);
  runMenuCommand(app, host, CMD_STOP_ALL_LINK_LOADS);
  EXPECT_EQ(host.messages.size(), before);
  EXPECT_TRUE(app.monitoring->linkLoads.links.empty());
}

}  // namespace
}  // namespace topo::testing
