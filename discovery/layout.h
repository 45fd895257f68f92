#pragma once
#include <cstdint>
#include <utility>
#include <vector>

// The first placement of a discovered network: a graph of the networks (two networks are joined
// when a device has interfaces on both), its spanning tree by hops from network 0, the networks
// laid out radially along that tree, and each device beside its network or between its networks.
// Plain data in and out: the drawing code fills LayoutInput from the engine's records.
namespace topo {

struct LayoutPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

constexpr int32_t kUnreachedDistance = 100000;

// One node per discovered network, in the order of the engine's network list.
struct LayoutNode {
  std::vector<int> adjacency;  // networks it shares a device with (after pruning: tree edges)
  int32_t distance = kUnreachedDistance;
  bool visited = false;
  int parent = -1;
  LayoutPoint position{0.0f, 0.1f, 0.0f};
  int32_t element = -1;  // the element made for it
  // Unit direction (x, z) from the parent, set while placing; (0, 0) for the root and for nodes
  // the tree does not reach.
  float dirX = 0.0f, dirZ = 0.0f;
};

// Who sits where: for each device, the network of each of its interfaces (-1 when none); for
// each network, its member interfaces as (device, interface index) in member order.
struct LayoutInput {
  std::vector<std::vector<int>> deviceInterfaceNetworks;
  std::vector<std::vector<std::pair<int, int>>> networkMembers;
};

// Step 1: one node per network with an edge between this network and the network of every other
// interface of each member's device; no self-edges, no duplicates, in the order met.
std::vector<LayoutNode> buildNetworkGraph(const LayoutInput& input);

// Step 2: distances by hops from node 0 (the unvisited node with the smallest distance next, the
// first in list order on a tie), parents, then every edge that joins a node neither to its parent
// nor to one of its children is dropped. Nothing happens for an empty list.
void spanningTree(std::vector<LayoutNode>& nodes);

// Step 3: the root goes to the floor point under the centre of the view when the view hits
// something there at a height from -0.1 to 100; otherwise to (0, 0.1, 0).
LayoutPoint rootPosition(bool hit, const LayoutPoint& point);

// Step 4: the root at `root`, its children on a circle of radius 12 (child i at angle
// 2 pi i / k + pi / 2), every deeper node's children in a fan of a quarter turn around the
// node's direction from its parent, at c * 0.25 + 5 from it (c: the node's neighbour count).
// Nodes the tree does not reach stay at (0, 0.1, 0).
void placeRadially(std::vector<LayoutNode>& nodes, const LayoutPoint& root);

// Step 6: no interface on a network: (0, 0, 0); several: the mean of their networks' node
// positions; one: beside its network, in two staggered rows in front of and behind it.
LayoutPoint devicePosition(const LayoutInput& input, const std::vector<LayoutNode>& nodes, int device);

}  // namespace topo
