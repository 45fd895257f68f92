#pragma once
// Diagrams for the routing-area tests, built with the model's own operations: routers and
// networks on the floor, joined by connectors that carry layer-3 interfaces.
#include <cstdint>
#include <string>

#include "model/diagram.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"

namespace topo::routingtest {

// Every mesh is a box one unit high standing on the floor.
class BoxCatalog : public MeshCatalog {
 public:
  BoxCatalog() {
    info_.boxMin = irr::core::vector3df(-0.5f, 0.0f, -0.5f);
    info_.boxMax = irr::core::vector3df(0.5f, 1.0f, 0.5f);
  }
  const MeshInfo* findMesh(int32_t) const override { return &info_; }

 private:
  MeshInfo info_;
};

class DiagramBuilder {
 public:
  explicit DiagramBuilder(Diagram& d, const MeshCatalog* meshes = nullptr, int32_t routerMesh = 0,
                          int32_t networkMesh = 0)
      : d_(d), meshes_(meshes ? meshes : &boxes_), routerMesh_(routerMesh), networkMesh_(networkMesh) {}

  // A layer-3 device with routing and the given protocols enabled.
  int32_t router(float x, float z, const char* name, bool ospf = true, bool ospfv3 = false, bool isis = false,
                 bool bgp = false) {
    const int32_t slot = addElement(d_, {x, 0, z}, {0, 0, 0}, {1, 1, 1}, Rgb{90, 90, 160}, routerMesh_, meshes_);
    if (slot < 0 || !setElementL3Kind(d_, slot, L3KindDevice)) return -1;
    setElementName(d_, slot, name);
    RoutingSettings& r = device(slot).routing;
    r.enabled = 1;
    r.ospf.enabled = ospf;
    r.ospfv3.enabled = ospfv3;
    r.isis.enabled = isis;
    r.bgp.enabled = bgp;
    return slot;
  }
  int32_t network(float x, float z, const char* name) {
    const int32_t slot = addElement(d_, {x, 0, z}, {0, 0, 0}, {1, 1, 1}, Rgb{160, 160, 90}, networkMesh_, meshes_);
    if (slot < 0 || !setElementL3Kind(d_, slot, L3KindNetwork)) return -1;
    setElementName(d_, slot, name);
    return slot;
  }
  // A connector from the router to the network carrying a new interface, or null.
  L3Interface* attach(int32_t routerSlot, int32_t networkSlot, int32_t* connectorSlot = nullptr) {
    const int32_t c = addConnector(d_, routerSlot, -1, networkSlot, -1, ShapeLine, Rgb{0, 0, 0}, 0.05f, {}, {});
    if (connectorSlot) *connectorSlot = c;
    Connector* conn = liveConnector(d_, c);
    Element* r = usedElement(d_, routerSlot);
    Element* n = usedElement(d_, networkSlot);
    if (!conn || !r || !n) return nullptr;
    return createConnectorInterface(conn->l3Interface, conn, r->l3Device.get(), n->l3Network.get());
  }
  L3Interface* ospf(int32_t routerSlot, int32_t networkSlot, IPv4Bytes area, int32_t cost = 10, bool v3 = false) {
    L3Interface* i = attach(routerSlot, networkSlot);
    if (!i) return nullptr;
    OspfInterface& o = v3 ? i->ospfv3 : i->ospf;
    o.enabled = 1;
    o.area = area;
    o.cost = cost;
    return i;
  }
  L3Interface* isis(int32_t routerSlot, int32_t networkSlot, bool level1, bool level2, int32_t cost = 10) {
    L3Interface* i = attach(routerSlot, networkSlot);
    if (!i) return nullptr;
    setIsisLevels(i->isis, level1, level2);
    i->isis.cost = cost;
    return i;
  }
  L3Device& device(int32_t slot) { return *usedElement(d_, slot)->l3Device; }
  Diagram& diagram() { return d_; }

 private:
  Diagram& d_;
  BoxCatalog boxes_;
  const MeshCatalog* meshes_;
  int32_t routerMesh_, networkMesh_;
};

// An IPv4 BGP peer of `from` pointing at `address`.
inline void addPeer(L3Device& from, IPv4Bytes address, bool reflector = false) {
  const int index = addBgpPeer(from.routing, false);
  if (index < 0) return;
  BgpPeer& p = from.routing.bgp.peers[static_cast<size_t>(index)];
  p.peerIPv4 = address;
  p.isRouteReflector = reflector;
}

}  // namespace topo::routingtest
