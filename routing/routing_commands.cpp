/*
 * Switches the routing-area overlays on and off and summarises the scene's nodes as text. A
 * non-null pointer in app.routingAreas means that protocol is shown: toggleRoutingAreas fills or
 * empties the slot along with the scene nodes, routingAreasShown tests it, and forgetRoutingAreas
 * empties every slot. Without a graphics context the sets are still kept, only nothing is drawn.
 */
#include "routing/routing_commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "editing/app_state.h"
#include "routing/area_drawing.h"
#include "routing/area_grouping.h"

namespace topo {

void toggleRoutingAreas(AppState& app, int protocol) {
  if (protocol < 0 || protocol >= RoutingProtocolCount) return;
  std::unique_ptr<RoutingAreaSet>& set = app.routingAreas[protocol];
  if (set) {
    if (app.graphics) clearRoutingAreas(*app.graphics, protocol);
    set.reset();
    return;
  }
  if (!app.diagram) return;
  auto computed = std::make_unique<RoutingAreaSet>();
  if (!computeRoutingAreas(*app.diagram, protocol, *computed)) return;
  if (app.graphics && !drawRoutingAreas(*app.graphics, *computed, app.settings.routingAreaStyle)) return;
  // Stored only after computing and drawing succeeded. An earlier return destroys the computed set
  // and leaves the slot null, so the next press tries again instead of hiding.
  set = std::move(computed);
}

bool routingAreasShown(const AppState& app, int protocol) {
  return protocol >= 0 && protocol < RoutingProtocolCount && app.routingAreas[protocol] != nullptr;
}

void forgetRoutingAreas(AppState& app) {
  for (int protocol = 0; protocol < RoutingProtocolCount; ++protocol) {
    if (app.graphics) clearRoutingAreas(*app.graphics, protocol);
    app.routingAreas[protocol].reset();
  }
}

namespace {

// Depth first, each child before its own children; the starting node's id is left out.
void collectIds(irr::scene::ISceneNode* node, std::vector<irr::s32>& ids) {
  for (irr::scene::ISceneNode* child : node->getChildren()) {
    ids.push_back(child->getID());
    collectIds(child, ids);
  }
}

}  // namespace

std::string describeSceneNodes(AppState& app) {
  GraphicsContext* g = app.graphics.get();
  std::vector<irr::s32> ids;
  if (g && g->sceneManager) collectIds(g->sceneManager->getRootSceneNode(), ids);
  // Sorting makes the hash depend on which ids exist, not on their order in the tree; repeated ids
  // still count.
  std::sort(ids.begin(), ids.end());
  uint32_t hash = 2166136261u;
  for (irr::s32 id : ids)
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((static_cast<uint32_t>(id) >> shift) & 0xFFu)) * 16777619u;
  char text[160];
  snprintf(text, sizeof text, "@nodes count=%zu ids=%08X routing=%d,%d,%d,%d", ids.size(), hash,
           g ? countRoutingNodes(*g, 0) : 0, g ? countRoutingNodes(*g, 1) : 0, g ? countRoutingNodes(*g, 2) : 0,
           g ? countRoutingNodes(*g, 3) : 0);
  return text;
}

}  // namespace topo
