/*
 * Turns a computed RoutingAreaSet into scene nodes: each area or group gets a surface mesh and a
 * label, then come the marks, the metric labels and the link bars. The geometry is worked out by
 * areaShape and linkBar; here it is packed into meshes and placed. No list of the nodes is kept:
 * they hang directly under the scene's root and are found again by the protocol in their
 * identifier. Drawing therefore starts by clearing the protocol, and a failure halfway ends with
 * the same clearing.
 */
#include "routing/area_drawing.h"

#include <cstdio>
#include <string>
#include <vector>

#include "model/graphics_context.h"
#include "routing/area_geometry.h"
#include "routing/area_grouping.h"
#include "texts/text_node.h"

namespace topo {

using irr::core::vector3df;
using irr::scene::ISceneNode;
using irr::video::SColor;

namespace {

// Labels are text nodes with cells of 0.1 by 0.2 units; at a scale of 0.4 a glyph would be 4 cm
// wide and no label could be read from where the areas are seen. A scale of 2.5 makes a glyph
// 0.25 by 0.5 units, a little smaller than a router.
constexpr float kLabelScale = 2.5f;

// One mesh node of triangles with a flat normal each.
ISceneNode* addTriangles(GraphicsContext& g, const std::vector<AreaTriangle>& triangles, SColor colour,
                         uint32_t id, bool lit, SColor material) {
  // Indices are 16 bits wide and no vertex is shared, so 21845 triangles (65535 vertices) is the
  // most one buffer takes. An empty list gives nullptr too, which the callers treat as a failure.
  if (triangles.empty() || triangles.size() * 3 > 0xFFFF) return nullptr;
  auto* buffer = new irr::scene::SMeshBuffer();
  buffer->Vertices.reallocate(static_cast<irr::u32>(triangles.size() * 3));
  buffer->Indices.reallocate(static_cast<irr::u32>(triangles.size() * 3));
  for (const AreaTriangle& t : triangles)
    for (const vector3df& p : t.p) {
      // The index is the vertex count before the push, so it must be taken first.
      buffer->Indices.push_back(static_cast<irr::u16>(buffer->Vertices.size()));
      buffer->Vertices.push_back(irr::video::S3DVertex(p, t.normal, colour, {0, 0}));
    }
  buffer->Material.Lighting = lit;
  if (lit) {
    buffer->Material.AmbientColor = material;
    buffer->Material.DiffuseColor = material;
    buffer->Material.SpecularColor = material;
  }
  // The mesh takes its box from its buffers' boxes, so the buffer's comes first; culling works
  // with the result.
  buffer->recalculateBoundingBox();
  auto* mesh = new irr::scene::SMesh();
  mesh->addMeshBuffer(buffer);
  // The mesh holds its own reference by now, and further down the node holds one on the mesh;
  // dropping ours leaves the node as the owner.
  buffer->drop();
  mesh->recalculateBoundingBox();
  // A null parent means the scene's root, where clearRoutingAreas looks.
  ISceneNode* node = g.sceneManager->addMeshSceneNode(mesh, nullptr, static_cast<irr::s32>(id));
  mesh->drop();
  return node;
}

ISceneNode* addLabel(GraphicsContext& g, const std::string& text, uint32_t id, const vector3df& position) {
  return makeLabelNode(g, text.c_str(), -1, FONT_LUCIDA, static_cast<irr::s32>(id), position, vector3df(),
                       vector3df(kLabelScale, kLabelScale, kLabelScale), g.sceneManager->getRootSceneNode());
}

SColor rgb(const uint8_t c[3]) { return SColor(255, c[0], c[1], c[2]); }

bool drawSet(GraphicsContext& g, const RoutingAreaSet& set, int style) {
  const int p = set.protocol;
  for (const RoutingArea& area : set.areas) {
    const std::vector<vector3df> points = areaPoints(area);
    AreaShape shape;
    if (!areaShape(points, area.members.size(), false, style, areaFloorHeight(points, area.id), shape,
                   areaDepthStep(area.id)))
      return false;
    // A shape without points has no triangles, and addTriangles would report that as a failure.
    if (shape.kind == AreaShape::None) continue;
    if (!addTriangles(g, shape.triangles, rgb(area.color), routingNodeId(p, RoutingPartSurface, area.id), false, SColor()))
      return false;
    if (!addLabel(g, areaLabelText(area), routingNodeId(p, RoutingPartAreaLabel, area.id), shape.labelPosition))
      return false;
  }
  for (const BgpGroup& group : set.groups) {
    // Group members are device tops, one point per device, so their number is also the count that
    // areaShape compares with its minimum of four.
    AreaShape shape;
    if (!areaShape(group.members, group.members.size(), true, style, areaFloorHeight(group.members, group.id), shape,
                   areaDepthStep(group.id)))
      return false;
    if (shape.kind == AreaShape::None) continue;
    if (!addTriangles(g, shape.triangles, rgb(group.color), routingNodeId(p, RoutingPartSurface, group.id), false, SColor()))
      return false;
    if (!addLabel(g, bgpLabelText(group.asNumber), routingNodeId(p, RoutingPartAreaLabel, group.id), shape.labelPosition))
      return false;
  }
  const char* markText = p == ProtocolBgp ? "Reflector" : "ASBR";
  for (const RoutingMark& mark : set.marks)
    if (!addLabel(g, markText, routingNodeId(p, RoutingPartMark, mark.id), mark.position)) return false;
  char value[16];
  for (const MetricLabel& metric : set.metrics) {
    snprintf(value, sizeof value, "%u", metric.value);
    if (!addLabel(g, value, routingNodeId(p, RoutingPartMetric, metric.id), metric.position)) return false;
  }
  for (const RoutingLink& link : set.links) {
    std::vector<AreaTriangle> bar;
    const bool bgp = p == ProtocolBgp;
    // A link no longer than its heads fails here and takes the whole set with it.
    if (!linkBar(link.from, link.to, bgp, bar)) return false;
    SColor colour(255, 0, 0, 192), material(0xFF000040);
    if (p == ProtocolOspfv3) {
      colour = SColor(255, 0, 128, 0);
      material = SColor(0xFF004000);
    } else if (bgp && !link.internal) {
      colour = SColor(255, 192, 128, 0);
      material = SColor(0xFF400000);
    }
    // BGP sets carry no metric labels, so peering bars can use that part of the identifier.
    const uint32_t id = routingNodeId(p, bgp ? RoutingPartMetric : RoutingPartVirtualLink, link.id);
    if (!addTriangles(g, bar, colour, id, true, material)) return false;
  }
  return true;
}

}  // namespace

void clearRoutingAreas(GraphicsContext& g, int protocol) {
  if (!g.sceneManager) return;
  ISceneNode* root = g.sceneManager->getRootSceneNode();
  // Collected first, because remove() changes the child list that is being walked.
  std::vector<ISceneNode*> doomed;
  for (ISceneNode* child : root->getChildren())
    if (isRoutingNodeOf(static_cast<uint32_t>(child->getID()), protocol)) doomed.push_back(child);
  for (ISceneNode* node : doomed) node->remove();
}

int countRoutingNodes(GraphicsContext& g, int protocol) {
  if (!g.sceneManager) return 0;
  int count = 0;
  for (ISceneNode* child : g.sceneManager->getRootSceneNode()->getChildren())
    if (isRoutingNodeOf(static_cast<uint32_t>(child->getID()), protocol)) ++count;
  return count;
}

bool drawRoutingAreas(GraphicsContext& g, const RoutingAreaSet& set, int style) {
  if (!g.sceneManager) return true;
  clearRoutingAreas(g, set.protocol);
  if (drawSet(g, set, style)) return true;
  clearRoutingAreas(g, set.protocol);
  return false;
}

}  // namespace topo
