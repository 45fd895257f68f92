// Links coloured by their load on a diagram with scene nodes (NULL driver): the commands'
// messages, the look on the segments (colour, thickening) while the connector's record keeps its
// own colour and width, the look kept over rebuilds and under the selection look, picks that
// still name the connector, and links that stop with their connector.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "model/nodes_cells.h"
#include "model/object_ids.h"
#include "monitoring/link_loads.h"
#include "monitoring/monitoring_state.h"
#include "tests/model/test_nodes_fixture.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace topo::testing {
namespace {

const Rgb kConnectorColour{40, 50, 60};

class LinkLoadsTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    state = std::make_unique<MonitoringState>(context.sceneManager, nodes.get());
    // An agent port where nothing answers: the pollers' own samples fail at once.
    deadPort = montest::closedTcpPort();
  }
  void TearDown() override {
    state.reset();
    NodesTest::TearDown();
  }

  // A device (management address as given) and a network joined by a connector carrying an
  // interface of the device, or none.
  int32_t link(bool withInterface, IPv4Bytes mgmt = {127, 0, 0, 1}, float x = 0) {
    const int32_t dev = addElement(d, V(x, 0, 0), V(), V(1, 1, 1), Rgb{1, 2, 3}, kBox, &meshes, nodes.get());
    EXPECT_TRUE(setElementL3Kind(d, dev, L3KindDevice));
    L3Device& device = *usedElement(d, dev)->l3Device;
    device.mgmtIPv4 = mgmt;
    device.community = "public";
    device.snmpPort = deadPort;
    const int32_t net = addElement(d, V(x, 0, 6), V(), V(1, 1, 1), Rgb{1, 2, 3}, kBox, &meshes, nodes.get());
    EXPECT_TRUE(setElementL3Kind(d, net, L3KindNetwork));
    const int32_t c = addConnector(d, dev, -1, net, -1, ShapeLine, kConnectorColour, 0.1f, V(), V(), nodes.get());
    Connector* con = liveConnector(d, c);
    if (withInterface) {
      L3Interface* iface = createConnectorInterface(con->l3Interface, con, usedElement(d, dev)->l3Device.get(),
                                                    usedElement(d, net)->l3Network.get());
      EXPECT_NE(iface, nullptr);
      iface->name = "eth0";
    }
    return c;
  }
  Connector& connector(int32_t slot) { return *liveConnector(d, slot); }

  // What the poller would have found: sets the link's reading as new data, and holds its next
  // sample off so that the poller does not overwrite it.
  void report(int32_t slot, double percent) {
    const LinkLoadView* view = findLinkLoad(*state, slot);
    ASSERT_NE(view, nullptr);
    for (auto& p : state->pollers) {
      std::unique_lock<std::mutex> lock = p->lockForChange();
      for (LinkLoadSampler& s : p->linkLoads())
        if (s.id == view->samplerId) {
          s.lastRunMs = ~0ull >> 1;  // beyond any tick count: not due while the test lasts
          s.intervalMs = 1 << 30;
          s.reading = LinkLoadReading();
          s.reading.percent = percent;
          s.reading.speedBps = 1000000;
          s.newData = true;
        }
    }
  }
  irr::video::SColor segmentColour(int32_t slot) {
    irr::scene::ISceneNode* n = nodes->findNode(segmentId(slot, 0));
    EXPECT_NE(n, nullptr);
    return n ? n->getMaterial(0).DiffuseColor : irr::video::SColor(0);
  }
  float segmentWidth(int32_t slot) {
    irr::scene::ISceneNode* n = nodes->findNode(segmentId(slot, 0));
    return n ? n->getScale().X : -1.0f;
  }
  size_t samplers() {
    size_t n = 0;
    for (auto& p : state->pollers) {
      std::unique_lock<std::mutex> lock = p->lockForChange();
      n += p->linkLoads().size();
    }
    return n;
  }

  std::unique_ptr<MonitoringState> state;
  uint16_t deadPort = 0;
};

TEST_F(LinkLoadsTest, CommandsSayWhyALinkCannotBeColouredOrStopped) {
  const int32_t plain = link(false);
  const int32_t noMgmt = link(true, {0, 0, 0, 0}, 10);
  const int32_t good = link(true, {127, 0, 0, 1}, 20);
  const int32_t orphan = link(true, {127, 0, 0, 1}, 30);
  connector(orphan).l3Interface.get()->device = nullptr;

  EXPECT_EQ(startLinkLoad(*state, d, connector(plain)).text, "Interface is not a l3 interface.");
  EXPECT_EQ(startLinkLoad(*state, d, connector(noMgmt)).text, "The device has no management IPv4 address.");
  EXPECT_EQ(startLinkLoad(*state, d, connector(orphan)).text, "No L3 device info.");
  EXPECT_EQ(stopLinkLoad(*state, d, connector(good)).text, "Link load not shown.");
  EXPECT_EQ(stopAllLinkLoads(*state, d).text, "No link loads shown.");
  EXPECT_TRUE(startLinkLoad(*state, d, connector(good)).empty());
  EXPECT_EQ(startLinkLoad(*state, d, connector(good)).text, "Link load already shown.");
  EXPECT_EQ(startAllLinkLoads(*state, d).text, "No L3 interfaces to colour or all already coloured.");
  EXPECT_EQ(samplers(), 1u);
  EXPECT_TRUE(stopAllLinkLoads(*state, d).empty());
  EXPECT_EQ(samplers(), 0u);
  EXPECT_FALSE(linkLoadShown(*state, good));
  // "Start all Link Loads" takes every connector whose interface can be asked.
  EXPECT_TRUE(startAllLinkLoads(*state, d).empty());
  EXPECT_TRUE(linkLoadShown(*state, good));
  EXPECT_FALSE(linkLoadShown(*state, plain));
  EXPECT_FALSE(linkLoadShown(*state, noMgmt));
  EXPECT_EQ(samplers(), 1u);
  // Two links of one device share its poller.
  connector(orphan).l3Interface.get()->device = usedElement(d, 6)->l3Device.get();
  EXPECT_TRUE(startAllLinkLoads(*state, d).empty());
  EXPECT_EQ(samplers(), 2u);
  EXPECT_EQ(state->pollers.size(), 1u);
}

TEST_F(LinkLoadsTest, TheLoadIsALookOnTheSegmentsNeverAChangeOfTheRecord) {
  const int32_t c = link(true);
  const irr::video::SColor own(255, 40, 50, 60);
  ASSERT_EQ(segmentColour(c), own);
  ASSERT_TRUE(startLinkLoad(*state, d, connector(c)).empty());
  // Grey until two samples came.
  EXPECT_EQ(segmentColour(c), irr::video::SColor(kLinkLoadUnknownColour));

  struct Step {
    double percent;
    uint32_t colour;
  };
  for (const Step& s : {Step{10, linkLoadColourForPercent(10)}, Step{55, linkLoadColourForPercent(55)},
                        Step{97, linkLoadColourForPercent(97)}, Step{-1, kLinkLoadUnknownColour}}) {
    report(c, s.percent);
    EXPECT_TRUE(updateLinkLoads(*state, d));
    EXPECT_EQ(segmentColour(c), irr::video::SColor(s.colour)) << s.percent;
    EXPECT_FALSE(updateLinkLoads(*state, d)) << "nothing new: nothing redressed";
  }
  report(c, 50);
  updateLinkLoads(*state, d);
  EXPECT_FLOAT_EQ(segmentWidth(c), 0.1f);
  toggleLinkLoadThickness(*state, d);
  EXPECT_FLOAT_EQ(segmentWidth(c), 0.2f) << "50 % is drawn twice as wide";
  // The record keeps its own colour and width throughout.
  EXPECT_EQ(connector(c).color[0], 40);
  EXPECT_EQ(connector(c).color[2], 60);
  EXPECT_FLOAT_EQ(connector(c).width, 0.1f);

  // Selected: the selection look comes on top and goes again, the load colour stays.
  ASSERT_TRUE(setConnectorSelected(d, c, true, nodes.get()));
  irr::scene::ISceneNode* seg = nodes->findNode(segmentId(c, 0));
  EXPECT_EQ(seg->getMaterial(0).MaterialType, irr::video::EMT_LIGHTMAP);
  EXPECT_EQ(segmentColour(c), irr::video::SColor(linkLoadColourForPercent(50)));
  ASSERT_TRUE(setConnectorSelected(d, c, false, nodes.get()));
  EXPECT_EQ(nodes->findNode(segmentId(c, 0))->getMaterial(0).MaterialType, irr::video::EMT_SOLID);

  // A change of the record (as an undo makes it) rebuilds the connector: the look is kept, and
  // the record's new colour is what comes back when the colouring stops.
  ASSERT_TRUE(setConnectorColor(d, c, 200, 0, 200, nodes.get()));
  ASSERT_TRUE(setConnectorWidth(d, c, 0.3f, nodes.get()));
  EXPECT_EQ(segmentColour(c), irr::video::SColor(linkLoadColourForPercent(50)));
  EXPECT_FLOAT_EQ(segmentWidth(c), 0.6f);
  nodes->connectorBuilt(d, c);
  EXPECT_EQ(segmentColour(c), irr::video::SColor(linkLoadColourForPercent(50)));

  // A click on the thickened segment still names the connector.
  irr::scene::ISceneNode* n = nodes->findNode(segmentId(c, 0));
  n->updateAbsolutePosition();
  const V middle = n->getAbsolutePosition();
  irr::core::vector3df hit;
  irr::core::triangle3df triangle;
  irr::scene::ISceneNode* picked =
      pickSceneNode(context.sceneManager, irr::core::line3df(middle + V(0, 10, 0.05f), middle - V(0, 10, -0.05f)),
                    hit, triangle);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(objectType(static_cast<uint32_t>(picked->getID())), 0x02u);
  EXPECT_EQ(objectSlot(static_cast<uint32_t>(picked->getID())), c);

  ASSERT_TRUE(stopLinkLoad(*state, d, connector(c)).empty());
  EXPECT_EQ(segmentColour(c), irr::video::SColor(255, 200, 0, 200));
  EXPECT_FLOAT_EQ(segmentWidth(c), 0.3f);
  EXPECT_EQ(nodes->connectorLook(c), nullptr);
}

TEST_F(LinkLoadsTest, ALinkStopsWithItsConnectorOrItsInterface) {
  const int32_t a = link(true);
  const int32_t b = link(true, {127, 0, 0, 1}, 10);
  ASSERT_TRUE(startAllLinkLoads(*state, d).empty());
  ASSERT_EQ(samplers(), 2u);
  ASSERT_TRUE(deleteConnector(d, a, nodes.get()));
  EXPECT_TRUE(updateLinkLoads(*state, d));
  EXPECT_FALSE(linkLoadShown(*state, a));
  EXPECT_EQ(samplers(), 1u);
  // A new connector in the freed slot is drawn in its own colour.
  const int32_t again = link(true, {127, 0, 0, 1}, 20);
  ASSERT_EQ(again, a);
  EXPECT_EQ(segmentColour(again), irr::video::SColor(255, 40, 50, 60));
  // The interface taken off (the connector made "Unspecified"): the link goes back to its colour.
  connector(b).l3Interface.reset();
  EXPECT_TRUE(updateLinkLoads(*state, d));
  EXPECT_FALSE(linkLoadShown(*state, b));
  EXPECT_EQ(segmentColour(b), irr::video::SColor(255, 40, 50, 60));
  EXPECT_EQ(samplers(), 0u);
  // Closing the diagram stops everything, looks included.
  ASSERT_TRUE(startLinkLoad(*state, d, connector(again)).empty());
  stopAllPolling(*state);
  EXPECT_TRUE(state->linkLoads.links.empty());
  EXPECT_EQ(nodes->connectorLook(again), nullptr);
}

TEST_F(LinkLoadsTest, StartingManyLinksOfASilentAgentWaitsForAboutOneCheck) {
  // An agent port that takes requests and never answers.
  const int silent = nettest::udpSocket();
  ASSERT_GE(silent, 0);
  deadPort = nettest::boundPort(silent);
  for (int i = 0; i < 30; ++i) link(true, {127, 0, 0, 1}, 10.0f * i);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(startAllLinkLoads(*state, d).empty());
  // A second round while the poller waits on the first one's silence.
  for (int i = 0; i < 30; ++i) link(true, {127, 0, 0, 1}, 10.0f * i + 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(startAllLinkLoads(*state, d).empty());
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(waited, 0.2 + 2.0 * kLinkLoadWalkTimeoutMs / 1000.0 + 0.5);
  EXPECT_EQ(samplers(), 60u);
  EXPECT_EQ(state->pollers.size(), 1u);
  // Stopping them all waits for one check at most, too.
  const auto stopAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(stopAllLinkLoads(*state, d).empty());
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopAt).count(),
            2.0 * kLinkLoadWalkTimeoutMs / 1000.0 + 0.5);
  close(silent);
}

}  // namespace
}  // namespace topo::testing
