#pragma once
#include "model/diagram.h"
#include "model/diagram_scene.h"

// Small helpers that tell the scene what followed a record change; all do nothing without a scene.
namespace topo {

// The element's node moved: place its node and every one of its connectors.
void notifyElementMoved(const Diagram& d, const Element& e, DiagramScene* scene);
// The element turned or was rescaled: its connectors are rebuilt.
void notifyElementTurned(const Diagram& d, const Element& e, DiagramScene* scene);
void notifyElementScaled(const Diagram& d, const Element& e, DiagramScene* scene);
void notifyConnectorsRebuilt(const Diagram& d, const Element& e, DiagramScene* scene);

}  // namespace topo
