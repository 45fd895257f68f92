/*
 * Turns a change to an element into scene calls, first for its own node and then for its live
 * connectors, which are placed again after a move but rebuilt after a turn or rescale.
 */
#include "model/diagram_notify.h"

namespace topo {

void notifyConnectorsRebuilt(const Diagram& d, const Element& e, DiagramScene* scene) {
  if (!scene) return;
  // Removed connectors leave null entries in the list, hence the test.
  for (const Connector* c : e.connectors)
    if (c && c->live) scene->connectorRebuilt(d, c->slot());
}

void notifyElementMoved(const Diagram& d, const Element& e, DiagramScene* scene) {
  if (!scene) return;
  scene->elementMoved(d, e.slot());
  for (const Connector* c : e.connectors)
    if (c && c->live) scene->connectorPlaced(d, c->slot());
}

void notifyElementTurned(const Diagram& d, const Element& e, DiagramScene* scene) {
  if (!scene) return;
  scene->elementTurned(d, e.slot());
  notifyConnectorsRebuilt(d, e, scene);
}

void notifyElementScaled(const Diagram& d, const Element& e, DiagramScene* scene) {
  if (!scene) return;
  scene->elementScaled(d, e.slot());
  notifyConnectorsRebuilt(d, e, scene);
}

}  // namespace topo
