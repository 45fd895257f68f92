/*
 * Computes starting positions for networks and devices from which interfaces lie on which network.
 * buildNetworkGraph links networks that share a device, spanningTree reduces the links to a
 * shortest-path tree from network 0, placeRadially fans that tree out in x and z, and
 * devicePosition sets a device among the placed networks. The steps must run in that order, since
 * each reads what the one before left in the nodes. A network's index in the input is also its
 * node index.
 */
#include "discovery/layout.h"

#include <algorithm>
#include <cmath>

namespace topo {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRootRadius = 12.0f;

bool validNetwork(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

void addEdge(LayoutNode& node, int other) {
  // Two networks get one edge however many devices join them. placeRadially gives each entry its
  // own angle, so a duplicate would leave a gap.
  if (std::find(node.adjacency.begin(), node.adjacency.end(), other) == node.adjacency.end())
    node.adjacency.push_back(other);
}

}  // namespace

std::vector<LayoutNode> buildNetworkGraph(const LayoutInput& input) {
  const size_t count = input.networkMembers.size();
  std::vector<LayoutNode> nodes(count);
  for (size_t n = 0; n < count; ++n) {
    for (const auto& member : input.networkMembers[n]) {
      const int device = member.first;
      if (device < 0 || static_cast<size_t>(device) >= input.deviceInterfaceNetworks.size()) continue;
      for (int other : input.deviceInterfaceNetworks[static_cast<size_t>(device)]) {
        // The device's own interface on network n is in this list too; skipping it keeps n from
        // being linked to itself.
        if (!validNetwork(other, count) || static_cast<size_t>(other) == n) continue;
        addEdge(nodes[n], other);
      }
    }
  }
  return nodes;
}

void spanningTree(std::vector<LayoutNode>& nodes) {
  if (nodes.empty()) return;
  for (auto& node : nodes) {
    node.distance = kUnreachedDistance;
    node.visited = false;
    node.parent = -1;
  }
  nodes[0].distance = 0;
  for (;;) {
    int next = -1;
    // A linear search for the nearest unvisited node. On equal distances the lowest index wins, so
    // the same input gives the same tree.
    for (size_t i = 0; i < nodes.size(); ++i)
      if (!nodes[i].visited && (next < 0 || nodes[i].distance < nodes[static_cast<size_t>(next)].distance))
        next = static_cast<int>(i);
    // What is left is not connected to the root: it keeps no parent.
    if (next < 0 || nodes[static_cast<size_t>(next)].distance >= kUnreachedDistance) break;
    LayoutNode& node = nodes[static_cast<size_t>(next)];
    node.visited = true;
    for (int k : node.adjacency) {
      LayoutNode& neighbour = nodes[static_cast<size_t>(k)];
      // The strict comparison keeps the first parent found when a later one is equally near.
      if (!neighbour.visited && node.distance + 1 < neighbour.distance) {
        neighbour.distance = node.distance + 1;
        neighbour.parent = next;
      }
    }
  }
  // Only links between parent and child stay: with 0, 1 and 2 all linked, 1 and 2 both have parent
  // 0, so the link between them goes. This must wait until the parents are final.
  for (size_t i = 0; i < nodes.size(); ++i) {
    auto& adjacency = nodes[i].adjacency;
    adjacency.erase(std::remove_if(adjacency.begin(), adjacency.end(),
                                   [&](int k) {
                                     return nodes[i].parent != k &&
                                            nodes[static_cast<size_t>(k)].parent != static_cast<int>(i);
                                   }),
                    adjacency.end());
  }
}

LayoutPoint rootPosition(bool hit, const LayoutPoint& point) {
  // The range test is negated so that a NaN height falls back to the default point as well.
  if (!hit || !(point.y >= -0.1f && point.y <= 100.0f) || !std::isfinite(point.x) || !std::isfinite(point.z))
    return LayoutPoint{0.0f, 0.1f, 0.0f};
  return point;
}

void placeRadially(std::vector<LayoutNode>& nodes, const LayoutPoint& root) {
  if (nodes.empty()) return;
  for (auto& node : nodes) {
    node.position = LayoutPoint{0.0f, 0.1f, 0.0f};
    node.dirX = node.dirZ = 0.0f;
  }
  nodes[0].position = root;
  // Parents before children: the tree is walked from the root in order of distance.
  std::vector<int> order;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].distance < kUnreachedDistance) order.push_back(static_cast<int>(i));
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return nodes[static_cast<size_t>(a)].distance < nodes[static_cast<size_t>(b)].distance; });
  for (int index : order) {
    LayoutNode& node = nodes[static_cast<size_t>(index)];
    const int c = static_cast<int>(node.adjacency.size());
    if (c == 0) continue;
    for (int i = 0; i < c; ++i) {
      const int child = node.adjacency[static_cast<size_t>(i)];
      if (child == node.parent) continue;  // its place stays empty: the others keep theirs
      LayoutNode& placed = nodes[static_cast<size_t>(child)];
      if (placed.parent != index) continue;
      if (index == 0) {
        // A full circle starting at a quarter turn: four neighbours of the root stand at 90, 180,
        // 270 and 360 degrees, 12 away.
        const float theta = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(c) + kPi / 2.0f;
        placed.dirX = std::cos(theta);
        placed.dirZ = std::sin(theta);
        placed.position = LayoutPoint{node.position.x + placed.dirX * kRootRadius, node.position.y,
                                      node.position.z + placed.dirZ * kRootRadius};
      } else {
        // The slots start 45 degrees to one side of the node's own direction and span a quarter
        // turn: with c = 4 they are at -45, -22.5, 0 and 22.5 degrees, at distance 6. The parent
        // takes up one of them.
        const float phi = static_cast<float>(i) * (kPi / 2.0f) / static_cast<float>(c) - kPi / 4.0f;
        // Rotates the node's direction by phi. That direction was set when the node itself was
        // placed, which is why the walk goes by distance.
        placed.dirX = std::cos(phi) * node.dirX - std::sin(phi) * node.dirZ;
        placed.dirZ = std::sin(phi) * node.dirX + std::cos(phi) * node.dirZ;
        const float distance = static_cast<float>(c) * 0.25f + 5.0f;
        placed.position = LayoutPoint{node.position.x + placed.dirX * distance, node.position.y,
                                      node.position.z + placed.dirZ * distance};
      }
    }
  }
}

LayoutPoint devicePosition(const LayoutInput& input, const std::vector<LayoutNode>& nodes, int device) {
  if (device < 0 || static_cast<size_t>(device) >= input.deviceInterfaceNetworks.size()) return {};
  const auto& networks = input.deviceInterfaceNetworks[static_cast<size_t>(device)];
  int onNetworks = 0, onlyInterface = -1;
  LayoutPoint sum{};
  for (size_t i = 0; i < networks.size(); ++i) {
    if (!validNetwork(networks[i], nodes.size())) continue;
    const LayoutPoint& p = nodes[static_cast<size_t>(networks[i])].position;
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
    ++onNetworks;
    onlyInterface = static_cast<int>(i);
  }
  if (onNetworks == 0) return {};
  // The mean is taken per interface, so a device with two interfaces on one network counts that
  // network twice.
  if (onNetworks > 1) {
    const float n = static_cast<float>(onNetworks);
    return LayoutPoint{sum.x / n, sum.y / n, sum.z / n};
  }
  const int network = networks[static_cast<size_t>(onlyInterface)];
  const LayoutPoint& at = nodes[static_cast<size_t>(network)].position;
  const auto& members = input.networkMembers[static_cast<size_t>(network)];
  const int n = static_cast<int>(members.size());
  int b = 0;
  // The slot is found by device and interface index together, so the members must use the same
  // interface numbering as deviceInterfaceNetworks.
  for (; b < n; ++b)
    if (members[static_cast<size_t>(b)] == std::make_pair(device, onlyInterface)) break;
  if (b == n) return at;  // not listed among the members: on the network itself
  const int h = n / 2, c = n - h;
  LayoutPoint p{0.0f, at.y, 0.0f};
  if (b < h) {
    // The first n / 2 members form the row on the lower z side. With five members h is 2, and
    // slots 0 and 1 stand at x offsets -0.5 and 0.5.
    p.x = at.x - static_cast<float>(n / 4) + static_cast<float>(b) + (h % 2 == 0 ? 0.5f : 0.0f);
    // Odd slots stand half a unit farther out than even ones, which staggers neighbours in the
    // row.
    p.z = at.z - (b % 2 == 1 ? 3.0f : 2.5f);
  } else {
    p.x = at.x - static_cast<float>(c / 2) + static_cast<float>(b - c + 1) + (c % 2 == 0 ? 0.5f : 0.0f);
    p.z = at.z + (b % 2 == 1 ? 3.0f : 2.5f);
  }
  return p;
}

}  // namespace topo
