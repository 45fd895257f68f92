// The monitoring commands on a diagram with scene nodes (NULL driver): markers with their ids,
// parents, places, sizes, shapes and colours; every message of starting and stopping; markers
// that follow rebuilt nodes; the hover texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "model/object_ids.h"
#include "monitoring/monitor_commands.h"
#include "tests/model/test_nodes_fixture.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo::testing {
namespace {

const Rgb kGrey{128, 128, 128};

// An address as the pollers and markers keep it: network order.
uint32_t wire(IPv4Bytes bytes) {
  // Copies the bytes in memory order, whatever the byte order of the machine; on a little-endian
  // one {127, 0, 0, 1} reads as 0x0100007F.
  uint32_t a = 0;
  memcpy(&a, bytes.data(), 4);
  return a;
}

Monitor monitorOf(uint8_t kind, const char* name, int64_t low = 0, int64_t high = 0,
                  const char* text = "") {
  Monitor m = makeMonitor();
  m.kind = kind;
  m.name = name;
  m.low = low;
  m.high = high;
  m.text = text;
  m.frequencyMs = 600000;  // no check runs while a test lasts
  return m;
}

// Runs the commands and the frame update by hand on the diagram and scene of NodesTest. Pollers
// work on copies of the monitors, so the tests look at two sides: state->markers for what is
// shown, and the copies inside the pollers for what runs. report() stands in for a finished check,
// and a marker shows its result only after updateMonitoringFrame.
class MonitorCommandsTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    state = std::make_unique<MonitoringState>(context.sceneManager, nodes.get());
  }
  void TearDown() override {
    // The state was built on the base fixture's scene manager and nodes object, given as bare
    // pointers, so it must go before the base class tears them down.
    state.reset();
    NodesTest::TearDown();
  }

  int32_t device(const V& at, const V& scale, const char* community = "public") {
    const int32_t slot = addElement(d, at, V(), scale, kGrey, kBox, &meshes, nodes.get());
    EXPECT_TRUE(setElementL3Kind(d, slot, L3KindDevice));
    L3Device& dev = *usedElement(d, slot)->l3Device;
    // Each device made here has the same address, so the community is what separates their agents:
    // with "one" and "two", two devices get a poller each.
    dev.mgmtIPv4 = {127, 0, 0, 1};
    dev.community = community;
    return slot;
  }
  Element& element(int32_t slot) { return *usedElement(d, slot); }

  // A device and a network joined by a connector that carries an interface of the device.
  int32_t interfaceLink(int32_t dev, const std::string& name, bool withAddress, int predefined) {
    const int32_t net = addElement(d, V(6, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes, nodes.get());
    EXPECT_TRUE(setElementL3Kind(d, net, L3KindNetwork));
    const int32_t c = addConnector(d, dev, -1, net, -1, ShapeLine, kGrey, 0.1f, V(), V(), nodes.get());
    Connector* con = liveConnector(d, c);
    L3Interface* iface = createConnectorInterface(con->l3Interface, con, element(dev).l3Device.get(),
                                                  element(net).l3Network.get());
    EXPECT_NE(iface, nullptr);
    iface->name = name;
    if (withAddress) EXPECT_TRUE(addIPv4(*iface, {127, 0, 0, 2}, 8));
    // When all monitors are started, 0 starts nothing for the interface, 1 starts the ping of its
    // address and 2 its Interface Status.
    iface->predefinedMonitor = predefined;
    return c;
  }

  std::vector<const MonitorMarker*> markersOf(uint32_t parentId) {
    std::vector<const MonitorMarker*> out;
    // The pointers lead into state->markers, so they are for use before the next start or stop
    // changes it. The order is that of the container, which the first test matches against the
    // order of the device's monitors.
    for (const MonitorMarker& m : state->markers)
      if (m.parentId == parentId) out.push_back(&m);
    return out;
  }
  size_t runningCopies() {
    size_t n = 0;
    for (auto& p : state->pollers) {
      std::unique_lock<std::mutex> lock = p->lockForChange();
      n += p->monitors().size();
    }
    return n;
  }
  // Marks the running copy as checked with that result, as a poller pass would.
  void report(int32_t monitorId, bool up) {
    for (auto& p : state->pollers) {
      std::unique_lock<std::mutex> lock = p->lockForChange();
      for (Monitor& m : p->monitors())
        if (m.id == monitorId) {
          // changed must be worked out before up is overwritten; in the other order it would
          // compare the result with itself and never be set. Reporting a result the copy already
          // has clears changed.
          m.changed = m.up != up;
          m.up = up;
        }
    }
  }
  static irr::video::SColor vertexColour(const MonitorMarker& m) {
    // Index 0 can be read through S3DVertex whatever the vertex type, since the larger Irrlicht
    // vertex types derive from it; a higher index would need the real type's size.
    auto* buffer = m.node->getMesh()->getMeshBuffer(0);
    return static_cast<irr::video::S3DVertex*>(buffer->getVertices())[0].Color;
  }

  std::unique_ptr<MonitoringState> state;
};

TEST_F(MonitorCommandsTest, ElementMarkersSitOnACircleAboveTheElementAtOneSize) {
  const int32_t slot = device(V(5, 0, 5), V(2, 1, 4));
  L3Device& dev = *element(slot).l3Device;
  Monitor tcp = monitorOf(MonitorTcpService, "web");
  tcp.port = 8080;
  dev.monitors = {monitorOf(MonitorPing, "ping"), tcp,
                  monitorOf(MonitorSnmpInt32, "temp", -10, 10, ".1.3.6.1.4.1.1"),
                  monitorOf(MonitorSnmpUInt32, "load", 0, 4294967295ll, ".1.3.6.1.4.1.2"),
                  monitorOf(MonitorSnmpUInt64, "octets", 5000000000ll, -1, ".1.3.6.1.4.1.3"),
                  monitorOf(MonitorSnmpPing, "snmp"),
                  monitorOf(MonitorInterfaceStatus, "eth0 up", 0, 0, "eth0")};
  EXPECT_TRUE(startElementMonitors(*state, d, element(slot)).empty());

  auto markers = markersOf(elementId(slot));
  ASSERT_EQ(markers.size(), 7u);
  EXPECT_EQ(state->pollers.size(), 1u) << "one agent, one poller";
  EXPECT_EQ(runningCopies(), 7u);
  // INT32 limits print signed and UINT64 limits unsigned, so the high limit -1 becomes
  // 18446744073709551615. The TCP text is the port, the Interface Status text is the interface
  // name, and the two pings have none.
  const char* descriptions[7] = {"", "8080", "-10 to 10", "0 to 4294967295",
                                 "5000000000 to 18446744073709551615", "", "eth0"};
  irr::scene::ISceneNode* elementNode = byId(elementId(slot));
  for (int j = 0; j < 7; ++j) {
    const MonitorMarker& m = *markers[j];
    SCOPED_TRACE(m.name);
    // The top byte tells what the marker hangs on, 9 for an element and 10 for a connector, and
    // the low 24 bits hold the monitor id: monitor 5 on an element has node id 0x09000005.
    EXPECT_EQ(m.nodeId >> 24, 9u);
    EXPECT_EQ(m.nodeId & 0xFFFFFFu, static_cast<uint32_t>(m.monitorId));
    EXPECT_EQ(m.description, descriptions[j]);
    EXPECT_EQ(m.address, wire({127, 0, 0, 1}));
    ASSERT_NE(m.node, nullptr);
    EXPECT_EQ(m.node->getParent(), elementNode);
    EXPECT_EQ(static_cast<uint32_t>(m.node->getID()), m.nodeId);
    // (cos t * X, Y + 0.2, sin t * Z) of the box's upper corner (1, 2, 1), t = j * 6.28 / 7.
    const float t = static_cast<float>(j) * 6.28f / 7;
    // The position is in the element's own space, before its scale. For j = 0 it is (1, 2.2, 0),
    // which the scale (2, 1, 4) puts 2 units from the centre in X; for j = 1, t is about 0.897 and
    // the place about (0.62, 2.2, 0.78).
    expectNear(m.node->getPosition(), V(std::cos(t), 2.2f, std::sin(t)));
    // 0.2 world units in each axis whatever the element's scale.
    const V world = worldScale(m.node);
    const irr::core::aabbox3df box = m.node->getMesh()->getBoundingBox();
    const V extent = box.getExtent();
    // The world size is the mesh's own extent times the node's world scale, so the marker has to
    // undo the element's uneven scale. The pyramid has a six-sided base, 0.2 * 0.8 = 0.16 wide
    // from corner to corner and 0.16 * sin 60 degrees, about 0.139, between flat sides. The
    // octahedron fills 0.2 on each axis.
    expectNear(V(extent.X * world.X, extent.Y * world.Y, extent.Z * world.Z),
               V(j == 0 ? 0.16f : 0.2f, 0.2f, j == 0 ? 0.2f * 0.8f * std::sin(1.0471976f) : 0.2f),
               1e-3f);
    // Pyramid for the ping (6 side and 6 base triangles), octahedron otherwise; red at first.
    EXPECT_EQ(m.node->getMesh()->getMeshBuffer(0)->getIndexCount(), j == 0 ? 36u : 24u);
    EXPECT_EQ(vertexColour(m).color, kMarkerDownColour);
    EXPECT_EQ(m.node->getMaterial(0).AmbientColor.color, kMarkerDownAmbient);
    EXPECT_NE(m.node->getTriangleSelector(), nullptr) << "hovering finds it";
  }

  MonitorMessage again = startElementMonitors(*state, d, element(slot));
  EXPECT_EQ(again.text, "Monitors already started.");
  EXPECT_EQ(again.second, "Stop them first.");
  EXPECT_EQ(runningCopies(), 7u);

  const int32_t plain = addElement(d, V(), V(), V(1, 1, 1), kGrey, kBox, &meshes, nodes.get());
  EXPECT_EQ(startElementMonitors(*state, d, element(plain)).text, "Element not a L3 Device.");
}

TEST_F(MonitorCommandsTest, ResultsRecolourMarkersAndMarkersFollowRebuiltNodes) {
  const int32_t slot = device(V(), V(1, 1, 1));
  element(slot).l3Device->monitors = {monitorOf(MonitorPing, "a"), monitorOf(MonitorSnmpPing, "b")};
  ASSERT_TRUE(startElementMonitors(*state, d, element(slot)).empty());
  // These references into state->markers are used only while nothing is started or stopped. After
  // stopElementMonitors their entries are gone, so the ids checked there are built with
  // markerNodeId instead.
  const MonitorMarker& ping = state->markers[0];
  const MonitorMarker& snmp = state->markers[1];

  EXPECT_FALSE(updateMonitoringFrame(*state));
  report(ping.monitorId, true);
  // The update takes the changed result over into the marker and returns true because there was
  // one; the call before the report had nothing to take.
  EXPECT_TRUE(updateMonitoringFrame(*state));
  EXPECT_TRUE(ping.up);
  EXPECT_FALSE(snmp.up);
  EXPECT_EQ(vertexColour(ping).color, kMarkerUpColour);
  EXPECT_EQ(ping.node->getMaterial(0).AmbientColor.color, kMarkerUpAmbient);
  EXPECT_EQ(vertexColour(snmp).color, kMarkerDownColour);
  EXPECT_EQ(ping.node->getMesh()->getMeshBuffer(0)->getIndexCount(), 36u) << "still a pyramid";
  report(ping.monitorId, false);
  EXPECT_TRUE(updateMonitoringFrame(*state));
  EXPECT_EQ(vertexColour(ping).color, kMarkerDownColour);
  EXPECT_EQ(ping.node->getMaterial(0).AmbientColor.color, kMarkerDownAmbient);

  // The element's nodes are made again (a rebuild): the markers move to the new node.
  nodes->removeElementNodes(slot);
  nodes->buildElementNodes(d, slot);
  // This call hangs the markers on the element's new node; the count of 1 after it shows that no
  // earlier marker node with that id stays in the scene.
  updateMonitoringFrame(*state);
  EXPECT_EQ(ping.node->getParent(), byId(elementId(slot)));
  EXPECT_EQ(countWithId(ping.nodeId), 1);

  EXPECT_TRUE(stopElementMonitors(*state, element(slot)).empty());
  EXPECT_TRUE(state->markers.empty());
  EXPECT_EQ(runningCopies(), 0u);
  EXPECT_EQ(countWithId(markerNodeId(9, 0)) + countWithId(markerNodeId(9, 1)), 0);
  EXPECT_EQ(stopElementMonitors(*state, element(slot)).text, "Monitors not running.");
  EXPECT_EQ(state->pollers.size(), 1u) << "an idle poller stays for reuse";
}

TEST_F(MonitorCommandsTest, PredefinedInterfaceMonitorsHangOnTheConnectorAnchor) {
  const int32_t dev = device(V(), V(1, 1, 1), "lan");
  const int32_t c = interfaceLink(dev, "eth7", true, 0);
  Connector& con = *liveConnector(d, c);

  EXPECT_TRUE(startInterfaceMonitor(*state, d, con, PredefinedPingInterface).empty());
  EXPECT_EQ(con.hasMonitors, 1);
  irr::scene::ISceneNode* anchor = byId(connectorAnchorId(c));
  ASSERT_NE(anchor, nullptr);
  auto markers = markersOf(connectorAnchorId(c));
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->name, "PING eth7");
  EXPECT_EQ(markers[0]->nodeId >> 24, 10u);
  EXPECT_EQ(markers[0]->address, wire({127, 0, 0, 2})) << "the interface's address";
  EXPECT_EQ(markers[0]->node->getParent(), anchor);
  expectNear(markers[0]->node->getPosition(), V(0, 0, 0));
  {
    // The inner block releases the lock before the next command, which may need the same poller.
    // The ping goes to the interface's address but takes the community of its device.
    std::unique_lock<std::mutex> lock = state->pollers[0]->lockForChange();
    EXPECT_EQ(state->pollers[0]->monitors()[0].frequencyMs, 30000u);
    EXPECT_EQ(state->pollers[0]->community(), "lan");
  }

  // Asking for the other predefined kind is refused too: while hasMonitors is set, the connector
  // takes no further start.
  MonitorMessage again = startInterfaceMonitor(*state, d, con, PredefinedInterfaceStatus);
  EXPECT_EQ(again.text, "Monitors already running.");
  EXPECT_EQ(again.second, "Please, stop them before relaunching.");

  EXPECT_TRUE(stopConnectorMonitors(*state, d, con).empty());
  EXPECT_EQ(con.hasMonitors, 0);
  EXPECT_EQ(byId(connectorAnchorId(c)), nullptr);
  EXPECT_TRUE(state->markers.empty());
  EXPECT_EQ(stopConnectorMonitors(*state, d, con).text, "Monitors already stopped.");

  EXPECT_TRUE(startInterfaceMonitor(*state, d, con, PredefinedInterfaceStatus).empty());
  ASSERT_EQ(state->markers.size(), 1u);
  EXPECT_EQ(state->markers[0].name, "Status of eth7");
  EXPECT_EQ(state->markers[0].description, "eth7");
  EXPECT_EQ(state->markers[0].address, wire({127, 0, 0, 1})) << "the device's address";

  // An interface without an address cannot be pinged; a long name is cut in the ping's name.
  const std::string longName(300, 'n');
  const int32_t bare = interfaceLink(dev, longName, false, 0);
  EXPECT_EQ(startInterfaceMonitor(*state, d, *liveConnector(d, bare), PredefinedPingInterface).text,
            "Interface has no IP.");
  // A failed start must leave hasMonitors at 0, otherwise the start after the address is added
  // would be refused as already running.
  EXPECT_EQ(liveConnector(d, bare)->hasMonitors, 0);
  ASSERT_TRUE(addIPv4(*liveConnector(d, bare)->l3Interface.get(), {127, 0, 0, 3}, 8));
  EXPECT_TRUE(startInterfaceMonitor(*state, d, *liveConnector(d, bare), PredefinedPingInterface).empty());
  // The 300 letters are too long for the ping's name, which keeps "PING " and 238 of them, 243
  // characters in all.
  EXPECT_EQ(markersOf(connectorAnchorId(bare))[0]->name, "PING " + std::string(238, 'n'));
}

TEST_F(MonitorCommandsTest, StartAllAndStopAll) {
  EXPECT_EQ(startAllMonitors(*state, d).text, "No monitors defined or all monitors already running.");
  EXPECT_EQ(stopAllMonitors(*state, d).text, "No monitors running.");

  const int32_t a = device(V(), V(1, 1, 1), "one");
  const int32_t b = device(V(0, 0, 8), V(1, 1, 1), "two");
  element(a).l3Device->monitors = {monitorOf(MonitorPing, "a1"), monitorOf(MonitorSnmpPing, "a2")};
  element(b).l3Device->monitors = {monitorOf(MonitorTcpService, "b1")};
  const int32_t pinged = interfaceLink(a, "eth0", true, 1);
  const int32_t status = interfaceLink(b, "eth1", true, 2);
  const int32_t none = interfaceLink(b, "eth2", true, 0);

  EXPECT_TRUE(startAllMonitors(*state, d).empty());
  EXPECT_EQ(markersOf(elementId(a)).size(), 2u);
  EXPECT_EQ(markersOf(elementId(b)).size(), 1u);
  ASSERT_EQ(markersOf(connectorAnchorId(pinged)).size(), 1u);
  EXPECT_EQ(markersOf(connectorAnchorId(pinged))[0]->kind, MonitorPing);
  ASSERT_EQ(markersOf(connectorAnchorId(status)).size(), 1u);
  EXPECT_EQ(markersOf(connectorAnchorId(status))[0]->kind, MonitorInterfaceStatus);
  EXPECT_TRUE(markersOf(connectorAnchorId(none)).empty());
  EXPECT_EQ(liveConnector(d, pinged)->hasMonitors, 1);
  EXPECT_EQ(liveConnector(d, none)->hasMonitors, 0);
  EXPECT_EQ(state->pollers.size(), 3u) << "two devices' agents and the pinged interface address";
  EXPECT_EQ(runningCopies(), 5u);

  EXPECT_EQ(startAllMonitors(*state, d).text, "No monitors defined or all monitors already running.");
  EXPECT_EQ(runningCopies(), 5u);

  EXPECT_TRUE(stopAllMonitors(*state, d).empty());
  EXPECT_TRUE(state->markers.empty());
  EXPECT_EQ(runningCopies(), 0u);
  EXPECT_EQ(liveConnector(d, pinged)->hasMonitors, 0);
  EXPECT_EQ(byId(connectorAnchorId(status)), nullptr);
  EXPECT_EQ(stopAllMonitors(*state, d).text, "No monitors running.");
}

TEST_F(MonitorCommandsTest, DeletingAMonitoredObjectStopsItsMonitors) {
  const int32_t slot = device(V(), V(1, 1, 1));
  element(slot).l3Device->monitors = {monitorOf(MonitorPing, "a"), monitorOf(MonitorSnmpPing, "b")};
  const int32_t other = device(V(0, 0, 6), V(1, 1, 1));
  element(other).l3Device->monitors = {monitorOf(MonitorPing, "c")};
  const int32_t c = interfaceLink(other, "eth0", true, 0);
  ASSERT_TRUE(startElementMonitors(*state, d, element(slot)).empty());
  ASSERT_TRUE(startElementMonitors(*state, d, element(other)).empty());
  ASSERT_TRUE(startInterfaceMonitor(*state, d, *liveConnector(d, c), PredefinedPingInterface).empty());
  EXPECT_FALSE(stopMonitorsOfDeletedObjects(*state, d)) << "nothing was deleted";
  EXPECT_EQ(runningCopies(), 4u);

  // Deleting the element does not touch the monitoring state; the next call finds the markers
  // whose object is gone and returns true because it stopped some. Of the four copies, c and the
  // ping of eth0 remain.
  ASSERT_TRUE(deleteElement(d, slot, nodes.get()));
  EXPECT_TRUE(stopMonitorsOfDeletedObjects(*state, d));
  EXPECT_TRUE(markersOf(elementId(slot)).empty());
  EXPECT_EQ(runningCopies(), 2u);
  // A new element in the freed slot has no markers of the old one.
  const int32_t reused = addElement(d, V(3, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes, nodes.get());
  // The freed slot is used again, so the new element has the same id as the deleted one. Markers
  // left behind would find it as their parent, and the frame update below could hang them on it.
  ASSERT_EQ(reused, slot);
  updateMonitoringFrame(*state);
  // Makes sure there are children to look at; over an empty list the loop would pass without
  // testing anything.
  EXPECT_TRUE(byId(elementId(reused))->getChildren().size() > 0);
  for (irr::scene::ISceneNode* child : byId(elementId(reused))->getChildren())
    EXPECT_FALSE(isMarkerId(static_cast<uint32_t>(child->getID())));

  ASSERT_TRUE(deleteConnector(d, c, nodes.get()));
  EXPECT_TRUE(stopMonitorsOfDeletedObjects(*state, d));
  EXPECT_EQ(runningCopies(), 1u) << "the other device's own monitor runs on";
  EXPECT_EQ(state->markers.size(), 1u);
}

TEST(MonitorMarkerText, KindLinesOfTheHoverDescription) {
  struct Case {
    uint8_t kind;
    const char* description;
    const char* line;
  } cases[] = {{MonitorPing, "", "PING monitor"},
               {MonitorTcpService, "22", "TCP port 22"},
               {MonitorSnmpPing, "", "SNMP PING monitor"},
               {MonitorSnmpInt32, "-10 to 10", "SNMP in values -10 to 10"},
               {MonitorSnmpUInt64, "0 to 5", "SNMP in values 0 to 5"},
               {MonitorInterfaceStatus, "eth0", "If eth0 status"},
               {7, "x", "Unknown type"}};
  // The kind picks the wording and the description fills it in: the INT32 and UINT64 kinds share
  // one line, and a kind outside the known ones gives a fixed text that leaves its description
  // out.
  for (auto c : cases) EXPECT_EQ(markerKindLine(c.kind, c.description), c.line);
}

}  // namespace
}  // namespace topo::testing
