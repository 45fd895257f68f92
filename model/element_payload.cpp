/*
 * Fills, copies and releases the payload that elements and connectors own, by clearing lists,
 * assigning them or resetting owning pointers.
 */
#include "model/element_payload.h"

#include "model/connector.h"
#include "model/element.h"
#include "model/mesh_catalog.h"

namespace topo {

bool resetElementPayload(Element& e, const MeshInfo* mesh) {
  e.dataValues.fields.clear();
  e.remoteAccess.entries.clear();
  if (!mesh) return true;
  bool ok = true;
  if (mesh->defaultData && !copyDataDefinitions(*mesh->defaultData, e.dataValues)) {
    e.dataValues.fields.clear();
    ok = false;
  }
  if (mesh->defaultRemoteAccess) e.remoteAccess = *mesh->defaultRemoteAccess;
  return ok;
}

bool copyElementPayload(const Element& from, Element& to) {
  // Without this test, a failed copy of an element onto itself would clear its own fields.
  if (&from == &to) return true;
  to.remoteAccess = from.remoteAccess;
  if (!copyDataDefinitions(from.dataValues, to.dataValues)) {
    to.dataValues.fields.clear();
    return false;
  }
  return true;
}

void releaseElementL3(Element& e) {
  // Both records go whatever l3Kind says, so afterwards the kind agrees with the empty pointers.
  e.l3Network.reset();
  e.l3Device.reset();
  e.l3Kind = L3None;
}

void releaseElementGraphs(Element& e) { e.graphs.clear(); }

void releaseConnectorInterface(Connector& c) { c.l3Interface.reset(); }

void emptyConnectorData(Connector& c) { c.dataValues.fields.clear(); }

}  // namespace topo
