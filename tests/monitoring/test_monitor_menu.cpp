// The monitoring commands as the menus run them: "L3 Dev. Options" > Start/Stop Monitors, the
// connector's "Predef. Monitors", "Start all Monitors" and "Stop all Monitors" with their
// messages, and the description shown when the pointer rests on a marker.
#include <gtest/gtest.h>

#include "editing/commands_monitoring.h"
#include "editing/context_menus.h"
#include "editing/menus.h"
#include "model/l3.h"
#include "monitoring/monitoring_state.h"
#include "tests/editing/test_commands_fixture.h"

namespace topo::testing {
namespace {

// Puts one box with a TCP monitor on the diagram and sends menu choices to the application as
// popup hits. The tests then read two places: app.monitoring->markers for what is running, and
// host.messages for what the user was told. A quiet command is shown by a message count that does
// not move.
class MonitorMenuTest : public CommandsTest {
 protected:
  MonitorMenuTest() { mesh = meshRefOf(loadLibrary(2), 0); }
  ~MonitorMenuTest() override { app.monitoring.reset(); }  // before the engine goes

  // The monitor is pushed straight into the device record, not added through a window. Its period
  // of 600000 ms is ten minutes. The kind is checked with EXPECT because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  int32_t device() {
    const int32_t slot = addBox({0, 0, 0}, mesh);
    EXPECT_TRUE(setElementL3Kind(diagram(), slot, L3KindDevice));
    L3Device& dev = *usedElement(diagram(), slot)->l3Device;
    dev.mgmtIPv4 = {127, 0, 0, 1};
    Monitor tcp = makeMonitor();
    tcp.kind = MonitorTcpService;
    tcp.name = "web";
    tcp.port = 8080;
    tcp.frequencyMs = 600000;
    dev.monitors.push_back(tcp);
    return slot;
  }
  // The item is the entry's id, not its row: "Stop Monitors" stands at index 4 of the popup rows
  // but is chosen as 6. A failed ASSERT leaves only this helper, and the calling test runs on.
  void choose(int kind, uint32_t pick, int32_t item) {
    ASSERT_TRUE(openFurtherList(app, host, kind, pick, 0, 400, 300));
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = item;
    popupItemChosen(app, host, hit);
  }
  std::vector<std::string> popupRows() {
    std::vector<std::string> rows;
    for (const auto& i : app.windowManager->popup.items) rows.push_back(i.text);
    return rows;
  }
  int32_t mesh = 0;
};

TEST_F(MonitorMenuTest, ElementStartAndStopWithTheirMessagesAndTheMarkerDescription) {
  const int32_t slot = device();
  const size_t before = host.messages.size();
  choose(MENU_L3_OPTIONS, elementId(slot), 5);  // "Start Monitors"
  EXPECT_EQ(host.messages.size(), before) << "started without a message";
  ASSERT_NE(app.monitoring, nullptr);
  ASSERT_EQ(app.monitoring->markers.size(), 1u);
  // The list is opened again because its rows are made for the state at that moment; the popup
  // from before the start would not show the running monitor.
  ASSERT_TRUE(openFurtherList(app, host, MENU_L3_OPTIONS, elementId(slot), 0, 400, 300));
  EXPECT_EQ(popupRows()[4], "Stop Monitors");
  app.windowManager->closePopup();

  choose(MENU_L3_OPTIONS, elementId(slot), 5);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->line1, "Monitors already started.");
  EXPECT_EQ(lastMessage()->line2, "Stop them first.");

  // Resting on the marker describes its monitor.
  const MonitorMarker& marker = app.monitoring->markers[0];
  describePick(app, marker.nodeId, 300, 200, 1000);
  // A reference to the live overlay, so the checks after the second describePick below see the new
  // state without fetching it again.
  const InfoOverlay& o = app.windowManager->overlay;
  EXPECT_EQ(o.mode, OVERLAY_MONITOR);
  EXPECT_STREQ(o.name, "web");
  EXPECT_STREQ(o.line2, "IPv4 address: 127.0.0.1");
  EXPECT_STREQ(o.line3, "TCP port 8080");
  EXPECT_EQ(o.state, 0) << "down until the first check";
  // The pick passes 1000 as its last argument and the overlay holds 1200, so the description is
  // timed 200 after the pick.
  EXPECT_EQ(o.setTime, 1200u);
  // One marker exists, so its monitor id plus one belongs to none. The overlay still holds the
  // "web" description at this point, and the pick has to clear it.
  describePick(app, markerNodeId(kElementMarkerType, marker.monitorId + 1), 300, 200, 1000);
  EXPECT_EQ(o.mode, OVERLAY_NONE) << "a marker that is gone describes nothing";

  // Stopping empties the marker list, so the marker reference taken above must not be read from
  // here on.
  choose(MENU_L3_OPTIONS, elementId(slot), 6);  // "Stop Monitors"
  EXPECT_TRUE(app.monitoring->markers.empty());
  choose(MENU_L3_OPTIONS, elementId(slot), 6);
  EXPECT_EQ(lastMessage()->line1, "Monitors not running.");
}

TEST_F(MonitorMenuTest, MenuBarStartAllAndStopAll) {
  device();
  const size_t before = host.messages.size();
  runMenuCommand(app, host, CMD_START_ALL_MONITORS);
  EXPECT_EQ(host.messages.size(), before);
  EXPECT_EQ(app.monitoring->markers.size(), 1u);
  runMenuCommand(app, host, CMD_START_ALL_MONITORS);
  EXPECT_EQ(lastMessage()->line1, "No monitors defined or all monitors already running.");
  // Counted again here because the refused second start has just added a message; the earlier
  // count would no longer match.
  const size_t shown = host.messages.size();
  runMenuCommand(app, host, CMD_STOP_ALL_MONITORS);
  EXPECT_EQ(host.messages.size(), shown) << "stopped without a message";
  EXPECT_TRUE(app.monitoring->markers.empty());
  runMenuCommand(app, host, CMD_STOP_ALL_MONITORS);
  EXPECT_EQ(lastMessage()->line1, "No monitors running.");
}

TEST_F(MonitorMenuTest, ConnectorPredefinedMonitors) {
  const int32_t dev = device();
  const int32_t net = addBox({4, 0, 0}, mesh);
  ASSERT_TRUE(setElementL3Kind(diagram(), net, L3KindNetwork));
  const int32_t c = link(dev, net);
  Connector* con = liveConnector(diagram(), c);
  // The interface is created without an address. That is what "Ping Interface" trips over below,
  // while the SNMP status monitor starts on the same interface.
  L3Interface* iface = createConnectorInterface(con->l3Interface, con, usedElement(diagram(), dev)->l3Device.get(),
                                                usedElement(diagram(), net)->l3Network.get());
  ASSERT_NE(iface, nullptr);

  choose(MENU_PREDEF_MONITORS, connectorId(c), 0);  // "Ping Interface"
  EXPECT_EQ(lastMessage()->line1, "Interface has no IP.");
  choose(MENU_PREDEF_MONITORS, connectorId(c), 1);  // "SNMP Get If. Status"
  EXPECT_EQ(con->hasMonitors, 1);
  ASSERT_TRUE(openFurtherList(app, host, MENU_PREDEF_MONITORS, connectorId(c), 0, 400, 300));
  EXPECT_EQ(popupRows(), std::vector<std::string>{"Stop Monitors"});
  app.windowManager->closePopup();
  const size_t shown = host.messages.size();
  // Chosen by id 2 although it is now the single row of the list; ids stay fixed while rows come
  // and go.
  choose(MENU_PREDEF_MONITORS, connectorId(c), 2);  // "Stop Monitors"
  EXPECT_EQ(host.messages.size(), shown);
  EXPECT_EQ(con->hasMonitors, 0);
  // The device's own TCP monitor was never started in this test, so the connector's marker was the
  // one to go.
  EXPECT_TRUE(app.monitoring->markers.empty());
}

}  // namespace
}  // namespace topo::testing
