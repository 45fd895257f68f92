#pragma once
// The test network of the routing-area program test and demonstration, saved as a diagram file
// through the model's own operations: six routers from "L3 Devices" and six switches from
// "Network".
//   OSPF: area 0.0.0.1 twice (r1-r2 over n1, r4-r5 over n4: disjoint, joined only by the
//         backbone), area 0 (r2-r3 over n0, r3-r5 over n2), a stub area 0.0.0.2 (r6 over n5);
//         r3 is an ASBR, r1 has a virtual link to r5. OSPFv3 on the backbone only.
//   IS-IS: level 1 r1-r2 (49.0001), level 2 r2-r3-r5, r4 level 1 in 49.0002.
//   BGP: AS 65001 (r1, r2, r3, r6; r2 the reflector peering r1, r3, r6), AS 65002 (r4, r5);
//        r3-r5 external.
#include <string>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "routing_test_support.h"
#include "tests/editing/null_engine_app.h"

namespace topo::routingtest {

// The network lies 12 units beyond the origin: where the program's first camera looks once it
// has been raised by 12 units (a wheel of 60), so that all of it is in the picture.
constexpr float kFar = 12.0f;
constexpr int kRaiseWheel = 60;

inline std::string writeProgramDiagram(const std::string& path) {
  GraphicsContext g;
  topo::testing::startNullEngine(g);
  bool ok = false;
  {
    MeshGroupLibrary library(&g);
    if (library.addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/ldevices.t2m") >= 0 &&
        library.addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/network.t2m") >= 0) {
      Diagram d;
      DiagramBuilder b(d, &library, meshRefOf(0, 0), meshRefOf(1, 3));
      const int32_t r1 = b.router(-6, kFar - 3, "r1", true, false, true, true);
      const int32_t r2 = b.router(0, kFar - 3, "r2", true, true, true, true);
      const int32_t r3 = b.router(6, kFar - 2, "r3", true, true, true, true);
      const int32_t r4 = b.router(-5, kFar + 4, "r4", true, false, true, true);
      const int32_t r5 = b.router(1, kFar + 4, "r5", true, true, true, true);
      const int32_t r6 = b.router(8, kFar + 5, "r6", true, false, false, true);
      const int32_t n1 = b.network(-3, kFar - 4, "n1"), n0 = b.network(3, kFar - 3, "n0"), n2 = b.network(4, kFar + 1, "n2");
      const int32_t n4 = b.network(-2, kFar + 5, "n4"), n5 = b.network(8, kFar + 2, "n5"), n6 = b.network(-8, kFar + 1, "n6");
      b.ospf(r1, n1, {0, 0, 0, 1}, 10);
      b.ospf(r2, n1, {0, 0, 0, 1}, 20);
      b.ospf(r2, n0, {0, 0, 0, 0}, 5);
      b.ospf(r3, n0, {0, 0, 0, 0}, 5);
      b.ospf(r3, n2, {0, 0, 0, 0}, 15);
      b.ospf(r5, n2, {0, 0, 0, 0}, 15);
      b.ospf(r4, n4, {0, 0, 0, 1}, 30);
      b.ospf(r5, n4, {0, 0, 0, 1}, 30);
      if (L3Interface* stub = b.ospf(r6, n5, {0, 0, 0, 2}, 1)) setOspfAreaType(stub->ospf, AreaStub);
      for (L3Interface* i : {b.device(r2).interfaces[1], b.device(r3).interfaces[0], b.device(r3).interfaces[1],
                             b.device(r5).interfaces[0]}) {
        i->ospfv3 = i->ospf;
        i->ospfv3.cost = 100;
      }
      b.device(r3).routing.ospf.asbr = 1;
      b.device(r3).routing.ospfv3.asbr = 1;
      b.device(r5).routing.ospf.routerId = {5, 5, 5, 5};
      b.device(r1).routing.ospf.hasVirtualLink = 1;
      b.device(r1).routing.ospf.virtualLinkDestination = {5, 5, 5, 5};
      b.isis(r1, n6, true, false, 10);
      b.device(r1).interfaces[0]->isis = b.device(r1).interfaces[1]->isis;
      setIsisLevels(b.device(r2).interfaces[0]->isis, true, false);
      setIsisLevels(b.device(r2).interfaces[1]->isis, false, true);
      setIsisLevels(b.device(r3).interfaces[0]->isis, false, true);
      setIsisLevels(b.device(r3).interfaces[1]->isis, false, true);
      setIsisLevels(b.device(r5).interfaces[0]->isis, false, true);
      setIsisLevels(b.device(r5).interfaces[1]->isis, true, true);
      setIsisLevels(b.device(r4).interfaces[0]->isis, true, false);
      setIsisArea(b.device(r4).routing.isis, "49.0002");
      setIsisArea(b.device(r5).routing.isis, "49.0002");
      const int32_t routers[] = {r1, r2, r3, r4, r5, r6};
      for (int k = 0; k < 6; ++k) {
        L3Device& dev = b.device(routers[k]);
        dev.mgmtIPv4 = {10, 0, 0, static_cast<uint8_t>(k + 1)};
        dev.routing.bgp.asNumber = (k == 3 || k == 4) ? 65002 : 65001;
      }
      addPeer(b.device(r2), {10, 0, 0, 1}, true);
      addPeer(b.device(r2), {10, 0, 0, 3}, true);
      addPeer(b.device(r2), {10, 0, 0, 6}, true);
      addPeer(b.device(r1), {10, 0, 0, 2});
      addPeer(b.device(r3), {10, 0, 0, 5});
      addPeer(b.device(r4), {10, 0, 0, 5});
      DiagramFileContext ctx;
      ctx.meshes = &library;
      ok = saveDiagram(d, path, ctx);
    }
  }
  g.device->drop();
  return ok ? path : "";
}

}  // namespace topo::routingtest
