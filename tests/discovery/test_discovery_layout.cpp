// The first placement of a discovered network: the graph of networks, its spanning tree by hops,
// the radial layout along the tree and the places of the devices beside their networks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "discovery/layout.h"

namespace topo {
namespace {

constexpr float kPi = 3.14159265358979f;

std::vector<int> adjacency(const std::vector<LayoutNode>& nodes, int i) { return nodes[static_cast<size_t>(i)].adjacency; }

// Networks 0-3: r1 joins 0 and 1 twice over (two interfaces on 1), r2 joins 1 and 2, r3 joins
// 1 and 0 again, h1 sits on 3 alone; network 4 has no member.
LayoutInput sampleInput() {
  LayoutInput in;
  in.deviceInterfaceNetworks = {{0, 1, 1}, {1, 2}, {1, 0}, {3}};
  in.networkMembers = {{{0, 0}, {2, 1}}, {{0, 1}, {0, 2}, {1, 0}, {2, 0}}, {{1, 1}}, {{3, 0}}, {}};
  return in;
}

TEST(DiscoveryLayout, NetworkGraphJoinsNetworksSharingADeviceOnceWithoutSelfEdges) {
  const std::vector<LayoutNode> nodes = buildNetworkGraph(sampleInput());
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(adjacency(nodes, 0), (std::vector<int>{1}));
  EXPECT_EQ(adjacency(nodes, 1), (std::vector<int>{0, 2}));
  EXPECT_EQ(adjacency(nodes, 2), (std::vector<int>{1}));
  EXPECT_TRUE(adjacency(nodes, 3).empty());
  EXPECT_TRUE(adjacency(nodes, 4).empty());
  for (const LayoutNode& n : nodes) {
    EXPECT_EQ(n.distance, kUnreachedDistance);
    EXPECT_EQ(n.parent, -1);
    EXPECT_EQ(n.element, -1);
  }
}

TEST(DiscoveryLayout, SpanningTreeKeepsFirstShortestParentsAndDropsOtherEdges) {
  // 0-1, 0-2, 1-2, 1-3, 2-3 and 4-5 apart from the root.
  std::vector<LayoutNode> nodes(6);
  nodes[0].adjacency = {1, 2};
  nodes[1].adjacency = {2, 0, 3};
  nodes[2].adjacency = {0, 1, 3};
  nodes[3].adjacency = {2, 1};
  nodes[4].adjacency = {5};
  nodes[5].adjacency = {4};
  spanningTree(nodes);

  const int distance[] = {0, 1, 1, 2, kUnreachedDistance, kUnreachedDistance};
  // 3 is reached first from 1 (1 comes before 2 in list order at distance 1).
  const int parent[] = {-1, 0, 0, 1, -1, -1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(nodes[static_cast<size_t>(i)].distance, distance[i]) << i;
    EXPECT_EQ(nodes[static_cast<size_t>(i)].parent, parent[i]) << i;
  }
  EXPECT_EQ(adjacency(nodes, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(adjacency(nodes, 1), (std::vector<int>{0, 3}));
  EXPECT_EQ(adjacency(nodes, 2), (std::vector<int>{0}));
  EXPECT_EQ(adjacency(nodes, 3), (std::vector<int>{1}));
  EXPECT_TRUE(adjacency(nodes, 4).empty());
  EXPECT_TRUE(adjacency(nodes, 5).empty());

  std::vector<LayoutNode> none;
  spanningTree(none);  // nothing to do, nothing to crash on
}

TEST(DiscoveryLayout, RootGoesUnderTheViewCentreOnlyWithinTheFloorHeights) {
  struct Case {
    bool hit;
    float y;
    bool kept;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case c : {Case{true, 0.0f, true}, Case{true, -0.1f, true}, Case{true, 100.0f, true},
                       Case{true, -0.2f, false}, Case{true, 100.5f, false}, Case{true, nan, false},
                       Case{false, 0.0f, false}}) {
    const LayoutPoint p = rootPosition(c.hit, LayoutPoint{3.0f, c.y, -4.0f});
    if (c.kept) {
      EXPECT_FLOAT_EQ(p.x, 3.0f);
      EXPECT_FLOAT_EQ(p.y, c.y);
      EXPECT_FLOAT_EQ(p.z, -4.0f);
    } else {
      EXPECT_FLOAT_EQ(p.x, 0.0f) << c.y;
      EXPECT_FLOAT_EQ(p.y, 0.1f) << c.y;
      EXPECT_FLOAT_EQ(p.z, 0.0f) << c.y;
    }
  }
}

void expectAt(const LayoutNode& n, float x, float y, float z) {
  EXPECT_NEAR(n.position.x, x, 1e-4f);
  EXPECT_NEAR(n.position.y, y, 1e-4f);
  EXPECT_NEAR(n.position.z, z, 1e-4f);
}

TEST(DiscoveryLayout, RadialPlacementCirclesTheRootAndFansDeeperChildren) {
  // Root 0 with children 1 and 2; node 1 lists its children around its parent (3, 0, 4), so
  // the parent's place stays empty and child 4 takes place 2; node 5 is not reached.
  std::vector<LayoutNode> nodes(6);
  nodes[0].adjacency = {1, 2};
  nodes[1].adjacency = {3, 0, 4};
  nodes[2].adjacency = {0};
  nodes[3].adjacency = {1};
  nodes[4].adjacency = {1};
  spanningTree(nodes);
  ASSERT_EQ(nodes[3].parent, 1);
  placeRadially(nodes, LayoutPoint{1.0f, 0.5f, 2.0f});

  expectAt(nodes[0], 1.0f, 0.5f, 2.0f);
  // Child i of k at 2 pi i / k + pi / 2, radius 12.
  expectAt(nodes[1], 1.0f, 0.5f, 14.0f);
  expectAt(nodes[2], 1.0f, 0.5f, -10.0f);
  // Node 1 looks along +z; c = 3, so its children are 5.75 away at i * (pi/2) / 3 - pi/4.
  const float d = 3 * 0.25f + 5.0f;
  for (const auto& [child, place] : {std::pair<int, int>{3, 0}, {4, 2}}) {
    const float phi = static_cast<float>(place) * (kPi / 2) / 3 - kPi / 4;
    const float dx = -std::sin(phi), dz = std::cos(phi);  // (0, 1) turned by phi
    expectAt(nodes[static_cast<size_t>(child)], 1.0f + dx * d, 0.5f, 14.0f + dz * d);
  }
  expectAt(nodes[5], 0.0f, 0.1f, 0.0f);
}

TEST(DiscoveryLayout, GrandchildrenFanFromTheirOwnDirection) {
  // A chain 0 - 1 - 2 - 3: each node has two neighbours (its parent at place 0), so its one child
  // is at place 1: phi = (pi/2) / 2 - pi/4 = 0, straight on.
  std::vector<LayoutNode> nodes(4);
  nodes[0].adjacency = {1};
  nodes[1].adjacency = {0, 2};
  nodes[2].adjacency = {1, 3};
  nodes[3].adjacency = {2};
  spanningTree(nodes);
  placeRadially(nodes, LayoutPoint{0.0f, 0.1f, 0.0f});
  expectAt(nodes[1], 0.0f, 0.1f, 12.0f);
  expectAt(nodes[2], 0.0f, 0.1f, 17.5f);
  expectAt(nodes[3], 0.0f, 0.1f, 23.0f);
}

TEST(DiscoveryLayout, SingleHomedDevicesFormTwoStaggeredRowsAroundTheirNetwork) {
  struct Case {
    int members, place;
    float dx, dz;
  };
  // n = 5: h = 2, C = 3; n = 4: h = 2, C = 2 (both even: half a unit more).
  const Case cases[] = {
      {5, 0, -0.5f, -2.5f}, {5, 1, 0.5f, -3.0f}, {5, 2, -1.0f, 2.5f}, {5, 3, 0.0f, 3.0f}, {5, 4, 1.0f, 2.5f},
      {4, 0, -0.5f, -2.5f}, {4, 1, 0.5f, -3.0f}, {4, 2, 0.5f, 2.5f},  {4, 3, 1.5f, 3.0f},
      {1, 0, 0.0f, 2.5f},   {2, 1, 1.0f, 3.0f},
  };
  for (const Case& c : cases) {
    LayoutInput in;
    in.networkMembers.resize(1);
    for (int m = 0; m < c.members; ++m) {
      in.deviceInterfaceNetworks.push_back({0});
      in.networkMembers[0].emplace_back(m, 0);
    }
    std::vector<LayoutNode> nodes(1);
    nodes[0].position = LayoutPoint{10.0f, 0.3f, 20.0f};
    const LayoutPoint p = devicePosition(in, nodes, c.place);
    EXPECT_FLOAT_EQ(p.x, 10.0f + c.dx) << c.members << " members, place " << c.place;
    EXPECT_FLOAT_EQ(p.y, 0.3f);
    EXPECT_FLOAT_EQ(p.z, 20.0f + c.dz) << c.members << " members, place " << c.place;
  }
}

TEST(DiscoveryLayout, MultiHomedDevicesSitBetweenTheirNetworksAndLoneOnesAtTheOrigin) {
  LayoutInput in = sampleInput();
  in.deviceInterfaceNetworks.push_back({});       // device 4: no interface
  in.deviceInterfaceNetworks.push_back({-1, -1});  // device 5: interfaces without a network
  std::vector<LayoutNode> nodes(5);
  nodes[0].position = {0.0f, 0.1f, 0.0f};
  nodes[1].position = {6.0f, 0.4f, 3.0f};
  nodes[2].position = {-6.0f, 0.1f, 9.0f};
  // r1: networks 0, 1, 1.
  const LayoutPoint r1 = devicePosition(in, nodes, 0);
  EXPECT_FLOAT_EQ(r1.x, 4.0f);
  EXPECT_FLOAT_EQ(r1.y, 0.3f);
  EXPECT_FLOAT_EQ(r1.z, 2.0f);
  const LayoutPoint r2 = devicePosition(in, nodes, 1);
  EXPECT_FLOAT_EQ(r2.x, 0.0f);
  EXPECT_FLOAT_EQ(r2.z, 6.0f);
  for (int lone : {4, 5, 99, -1}) {
    const LayoutPoint p = devicePosition(in, nodes, lone);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
  }
}

}  // namespace
}  // namespace topo
