/*
 * Packs the outcome of a link into one result word and takes single points back out of a
 * connector. The two pick functions only read the diagram; linkRecords and removeConnectorPoint
 * change it.
 */
#include "history/link_records.h"

#include "model/diagram_scene.h"
#include "model/object_ids.h"

namespace topo {

using irr::core::vector3df;

PickInfo classifyPick(const Diagram& d, uint32_t pick) {
  const LinkPick read = readLinkPick(d, pick);
  PickInfo info;
  info.role = read.role;
  info.slot = read.slot;
  info.hook = read.hook;
  if (read.role == PickRole::StartHandle || read.role == PickRole::EndHandle) info.point = connectorPartIndex(pick);
  return info;
}

int32_t linkCodeFor(const Diagram& d, uint32_t pick1, uint32_t pick2) {
  // The second pick's role goes in first, the reverse of the parameter order.
  return linkTableCode(readLinkPick(d, pick2).role, readLinkPick(d, pick1).role);
}

LinkResult linkRecords(Diagram& d, uint32_t pick1, const vector3df& point1, uint32_t pick2, const vector3df& point2,
                       int32_t shape, Rgb color, float width, int32_t newSlot, DiagramScene* scene) {
  const LinkOutcome outcome = link(d, pick1, point1, pick2, point2, shape, color, width, scene, newSlot);
  LinkResult out;
  out.slot = outcome.slot;
  out.word = outcome.code;
  // Counts of 3 and 4 add 768 and 262144 to the code; other outcomes carry the bare code.
  if (linkMerges(outcome.code)) out.word |= (outcome.firstPointCount << 8) | (outcome.secondPointCount << 16);
  return out;
}

bool removeConnectorPoint(Diagram& d, int32_t slot, int32_t i, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  // A connector with two free ends can lose its third point, but not its second.
  if (!c || i < 0 || i >= c->pointCount || c->pointCount - 1 < c->freeEndCount()) return false;
  // The scene is told of the removal while the old points still stand, and of the rebuilt
  // connector after they have shifted.
  if (scene) scene->connectorRemoved(d, slot);
  for (int32_t k = i; k + 1 < c->pointCount; ++k) c->points[k] = c->points[k + 1];
  --c->pointCount;
  c->points[c->pointCount] = ConnectorPoint{};
  if (scene) scene->connectorBuilt(d, slot);
  return true;
}

}  // namespace topo
