#pragma once
// Shared by the benchmarks that fill a diagram with plain elements: a mesh catalog of one unit box
// (mesh 0) and the milliseconds since a start.
#include <chrono>

#include "model/mesh_catalog.h"

namespace bench {

class UnitBoxCatalog : public topo::MeshCatalog {
 public:
  UnitBoxCatalog() {
    mesh_.boxMin = irr::core::vector3df(-0.5f, 0, -0.5f);
    mesh_.boxMax = irr::core::vector3df(0.5f, 1, 0.5f);
  }
  const topo::MeshInfo* findMesh(int32_t meshRef) const override { return meshRef == 0 ? &mesh_ : nullptr; }

 private:
  topo::MeshInfo mesh_;
};

inline double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
