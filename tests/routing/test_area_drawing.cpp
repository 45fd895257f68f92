// The areas in the scene (NULL driver): nodes and their identifiers, labels, the toolbar toggle,
// and a drawing that fails leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editing/app_state.h"
#include "routing/area_drawing.h"
#include "routing/area_geometry.h"
#include "routing/area_grouping.h"
#include "routing/routing_commands.h"
#include "routing_test_support.h"
#include "tests/editing/null_engine_app.h"
#include "texts/text_node.h"

using namespace topo;
using namespace topo::routingtest;

namespace {

// Collects the ids of the root's direct children. Sorting makes two scenes compare equal whatever
// order their nodes were added in, while repeated ids stay in the list, so one extra or missing
// node still shows.
std::vector<irr::s32> rootIds(GraphicsContext& g) {
  std::vector<irr::s32> ids;
  for (irr::scene::ISceneNode* n : g.sceneManager->getRootSceneNode()->getChildren()) ids.push_back(n->getID());
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string textOf(GraphicsContext& g, uint32_t id) {
  irr::scene::ISceneNode* n = g.sceneManager->getSceneNodeFromId(static_cast<irr::s32>(id));
  auto* text = dynamic_cast<C3DText*>(n);
  if (!text) return "<none>";
  return std::string(text->getText().begin(), text->getText().end());
}

// GoogleTest builds a new fixture for each test, so a test may move routers or cut connectors in
// the diagram without affecting the others.
class AreaDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    topo::testing::startNullApp(app);
    app.diagram = std::make_unique<Diagram>();
    // The builder lives only during SetUp and, given no catalog, uses its own unit boxes. Tests
    // reach the routers later through the slots kept in r1, r2 and r3.
    DiagramBuilder b(*app.diagram);
    // Two routers in area 0.0.0.1 and a third reached through the backbone; the first is an
    // ASBR with a virtual link to the third; all speak BGP in two ASes.
    r1 = b.router(0, 0, "r1", true, false, true, true);
    r2 = b.router(4, 0, "r2", true, false, true, true);
    r3 = b.router(8, 3, "r3", true, false, true, true);
    const int32_t n1 = b.network(2, 1, "n1"), n0 = b.network(6, 2, "n0");
    // Cost 11 differs from the default 10 of the other three interfaces, so the metric text "11"
    // can only come from r1's interface on n1.
    L3Interface* i11 = b.ospf(r1, n1, {0, 0, 0, 1}, 11);
    L3Interface* i21 = b.ospf(r2, n1, {0, 0, 0, 1});
    L3Interface* i20 = b.ospf(r2, n0, {0, 0, 0, 0});
    L3Interface* i30 = b.ospf(r3, n0, {0, 0, 0, 0});
    // Checked before the pointers are used below; a fatal failure in SetUp also keeps the test
    // body from running.
    ASSERT_TRUE(i11 && i21 && i20 && i30);
    // IS-IS level 1 on n1, level 2 on n0; OSPFv3 on the backbone.
    setIsisLevels(i11->isis, true, false);
    setIsisLevels(i21->isis, true, false);
    setIsisLevels(i20->isis, false, true);
    setIsisLevels(i30->isis, false, true);
    for (int32_t r : {r2, r3}) b.device(r).routing.ospfv3.enabled = 1;
    i20->ospfv3 = i20->ospf;
    i30->ospfv3 = i30->ospf;
    b.device(r1).routing.ospf.asbr = 1;
    b.device(r1).routing.ospf.hasVirtualLink = 1;
    // The link names its far end by router ID, so this value must equal the routerId given to r3
    // on the next line.
    b.device(r1).routing.ospf.virtualLinkDestination = {3, 3, 3, 3};
    b.device(r3).routing.ospf.routerId = {3, 3, 3, 3};
    b.device(r1).mgmtIPv4 = {10, 0, 0, 1};
    b.device(r3).mgmtIPv4 = {10, 0, 0, 3};
    // r1 and r2 keep the default AS number, which the BGP test expects to read as 64512. With r3
    // in 65000 there are two groups, and the peering from r1 to r3 is external.
    b.device(r3).routing.bgp.asNumber = 65000;
    // The peer address must match r3's management address set above. Only r1 lists a peer, hence
    // the single link.
    addPeer(b.device(r1), {10, 0, 0, 3}, true);
  }
  void TearDown() override { topo::testing::stopNullApp(app); }

  AppState app;
  int32_t r1 = -1, r2 = -1, r3 = -1;
};

TEST_F(AreaDrawing, NodesLabelsAndIdentifiers) {
  RoutingAreaSet s;
  ASSERT_TRUE(computeOspfAreas(*app.diagram, 2, s));
  ASSERT_EQ(s.areas.size(), 2u);
  GraphicsContext& g = *app.graphics;
  for (int style : {StyleSquare, StyleSurrounding, StyleEllipse}) {
    SCOPED_TRACE(style);
    // Nothing is cleared between the styles, yet the count below must be 10 each time, so a new
    // drawing has to replace the protocol's former nodes rather than add to them.
    ASSERT_TRUE(drawRoutingAreas(g, s, style));
    // Two surfaces and their labels, one ASBR label, four metric labels, one virtual link.
    EXPECT_EQ(countRoutingNodes(g, ProtocolOspf), 2 + 2 + 1 + 4 + 1);
    const RoutingArea& a = s.areas[0];
    irr::scene::ISceneNode* surface = g.sceneManager->getSceneNodeFromId(
        static_cast<irr::s32>(routingNodeId(ProtocolOspf, RoutingPartSurface, a.id)));
    ASSERT_NE(surface, nullptr);
    // The top byte of a surface's id is fixed at 0x0C; the lower 24 bits tell the surfaces apart.
    EXPECT_EQ(surface->getID() >> 24, 0x0C);
    auto* meshNode = static_cast<irr::scene::IMeshSceneNode*>(surface);
    const auto* vertices = static_cast<const irr::video::S3DVertex*>(meshNode->getMesh()->getMeshBuffer(0)->getVertices());
    // The area's colour is carried by the vertices, at full opacity.
    EXPECT_EQ(vertices[0].Color, irr::video::SColor(255, a.color[0], a.color[1], a.color[2]));
    EXPECT_EQ(textOf(g, routingNodeId(ProtocolOspf, RoutingPartAreaLabel, a.id)), "0.0.0.1");
    EXPECT_EQ(textOf(g, routingNodeId(ProtocolOspf, RoutingPartMark, s.marks[0].id)), "ASBR");
    EXPECT_EQ(textOf(g, routingNodeId(ProtocolOspf, RoutingPartMetric, s.metrics[0].id)), "11");
    irr::scene::ISceneNode* link = g.sceneManager->getSceneNodeFromId(
        static_cast<irr::s32>(routingNodeId(ProtocolOspf, RoutingPartVirtualLink, s.links[0].id)));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getMaterial(0).DiffuseColor, irr::video::SColor(0xFF000040));
  }
  clearRoutingAreas(g, ProtocolOspf);
  EXPECT_EQ(countRoutingNodes(g, ProtocolOspf), 0);
}

TEST_F(AreaDrawing, BgpPeeringsAndReflector) {
  RoutingAreaSet s;
  ASSERT_TRUE(computeBgpGroups(*app.diagram, s));
  ASSERT_TRUE(drawRoutingAreas(*app.graphics, s, StyleEllipse));
  ASSERT_EQ(s.links.size(), 1u);
  ASSERT_EQ(s.groups.size(), 2u);
  GraphicsContext& g = *app.graphics;
  EXPECT_EQ(textOf(g, routingNodeId(ProtocolBgp, RoutingPartAreaLabel, s.groups[0].id)), "AS: 64512");
  EXPECT_EQ(textOf(g, routingNodeId(ProtocolBgp, RoutingPartMark, s.marks[0].id)), "Reflector");
  // A BGP peering is found under the metric part with the link's id, unlike the OSPF virtual link,
  // which has a part of its own.
  irr::scene::ISceneNode* peering = g.sceneManager->getSceneNodeFromId(
      static_cast<irr::s32>(routingNodeId(ProtocolBgp, RoutingPartMetric, s.links[0].id)));
  ASSERT_NE(peering, nullptr);
  EXPECT_EQ(peering->getMaterial(0).AmbientColor, irr::video::SColor(0xFF400000));  // external
}

TEST_F(AreaDrawing, ToggleTwiceLeavesTheSceneAsBefore) {
  // Taken once and compared after every style, so a node left over from one style would also fail
  // the rounds that follow.
  const std::vector<irr::s32> before = rootIds(*app.graphics);
  for (int style : {StyleSquare, StyleSurrounding, StyleEllipse}) {
    app.settings.routingAreaStyle = static_cast<uint8_t>(style);
    for (int protocol = 0; protocol < RoutingProtocolCount; ++protocol) {
      toggleRoutingAreas(app, protocol);
      EXPECT_TRUE(routingAreasShown(app, protocol)) << protocol;
    }
    // Counted only after all four are shown, so drawing one protocol must not remove the nodes of
    // another.
    for (int protocol = 0; protocol < RoutingProtocolCount; ++protocol)
      EXPECT_GT(countRoutingNodes(*app.graphics, protocol), 0) << protocol;
    for (int protocol = 0; protocol < RoutingProtocolCount; ++protocol) toggleRoutingAreas(app, protocol);
    EXPECT_EQ(rootIds(*app.graphics), before);
    for (int protocol = 0; protocol < RoutingProtocolCount; ++protocol) EXPECT_FALSE(routingAreasShown(app, protocol));
  }
}

TEST_F(AreaDrawing, FailedDrawingLeavesNothing) {
  // The virtual link's two routers stand on one spot: no bar can be built.
  usedElement(*app.diagram, r3)->position = usedElement(*app.diagram, r1)->position;
  // Drawing starts with surfaces and labels that could succeed here; comparing with this list
  // shows that they do not outlive the failed bar.
  const std::vector<irr::s32> before = rootIds(*app.graphics);
  toggleRoutingAreas(app, ProtocolOspf);
  EXPECT_FALSE(routingAreasShown(app, ProtocolOspf));
  EXPECT_EQ(rootIds(*app.graphics), before);
  // The other protocols still draw.
  toggleRoutingAreas(app, ProtocolIsis);
  // IS-IS draws no bar between routers, so r1 and r3 sharing a position does not stop it.
  EXPECT_TRUE(routingAreasShown(app, ProtocolIsis));
  EXPECT_GT(countRoutingNodes(*app.graphics, ProtocolIsis), 0);
}

TEST_F(AreaDrawing, FailedComputationShowsNothing) {
  Connector* c = nullptr;
  // Each pass overwrites c, so it ends as the connector of r2's last interface.
  for (L3Interface* i : usedElement(*app.diagram, r2)->l3Device->interfaces) c = i->connector;
  ASSERT_NE(c, nullptr);
  Element* end = c->end2;
  // A connector without its second end makes the area computation itself fail, before anything is
  // drawn. The pointer is kept in end and put back below.
  c->end2 = nullptr;
  toggleRoutingAreas(app, ProtocolOspf);
  EXPECT_FALSE(routingAreasShown(app, ProtocolOspf));
  EXPECT_EQ(countRoutingNodes(*app.graphics, ProtocolOspf), 0);
  c->end2 = end;
  // The failed press must have left the protocol off; otherwise this one would switch it off
  // instead of showing it.
  toggleRoutingAreas(app, ProtocolOspf);
  EXPECT_TRUE(routingAreasShown(app, ProtocolOspf));
}

TEST(AreaDrawingInARow, RoutersInARowGetACircleInsteadOfHidingTheProtocol) {
  AppState app;
  topo::testing::startNullApp(app);
  app.diagram = std::make_unique<Diagram>();
  DiagramBuilder b(*app.diagram);
  // r1 - n1 - r2 - n2 - r3 on one line: every member point of the area lies on it.
  const int32_t r1 = b.router(0, 0, "r1"), r2 = b.router(4, 0, "r2"), r3 = b.router(8, 0, "r3");
  const int32_t n1 = b.network(2, 0, "n1"), n2 = b.network(6, 0, "n2");
  for (auto [r, n] : {std::pair{r1, n1}, std::pair{r2, n1}, std::pair{r2, n2}, std::pair{r3, n2}})
    ASSERT_TRUE(b.ospf(r, n, {0, 0, 0, 0}));
  app.settings.routingAreaStyle = StyleEllipse;
  toggleRoutingAreas(app, ProtocolOspf);
  ASSERT_TRUE(routingAreasShown(app, ProtocolOspf));
  // Read only after the assertion that the protocol is shown, because the set is reached through a
  // pointer. Its area id is needed to find the surface node.
  const RoutingAreaSet& set = *app.routingAreas[ProtocolOspf];
  ASSERT_EQ(set.areas.size(), 1u);
  auto* surface = static_cast<irr::scene::IMeshSceneNode*>(app.graphics->sceneManager->getSceneNodeFromId(
      static_cast<irr::s32>(routingNodeId(ProtocolOspf, RoutingPartSurface, set.areas[0].id))));
  ASSERT_NE(surface, nullptr);
  // A circle around the row: its centre is the middle of the row, its radius reaches past both ends.
  const irr::core::aabbox3df box = surface->getMesh()->getBoundingBox();
  EXPECT_NEAR(box.getCenter().X, 4.0f, 1e-3);
  EXPECT_NEAR(box.getCenter().Z, 0.0f, 1e-3);
  // The row runs from X 0 to 8, so the centre is 4 and half the length is 4; a margin of 0.2 gives
  // radius 4.2, hence 4 + 4.2 = 8.2 here and 0 + 4.2 in Z. The tolerance is tight enough that the
  // rim needs a vertex exactly in the +X and +Z directions.
  EXPECT_NEAR(box.MaxEdge.X, 8.2f, 1e-3);
  EXPECT_NEAR(box.MaxEdge.Z, 4.2f, 1e-3);
  topo::testing::stopNullApp(app);
}

}  // namespace
