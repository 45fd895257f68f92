#pragma once
// Mesh groups made by hand for the XML diagram import's tests and fuzz target: no engine, no
// files. Group "boxes" has a unit box resting on its origin's level (box from y -0.5 to 0.5)
// with four hooks and a tall box of default scale (2, 3, 2) with two hooks.
#include <memory>
#include <string>

#include "files/xml_import.h"
#include "meshes/mesh_group.h"

namespace topo::testing {

inline std::unique_ptr<MeshGroup> makeBoxGroup(const std::string& name) {
  auto group = std::make_unique<MeshGroup>(nullptr, name);
  Mesh& cube = group->appendMesh();
  cube.name = "cube";
  cube.boxMin = irr::core::vector3df(-0.5f, -0.5f, -0.5f);
  cube.boxMax = irr::core::vector3df(0.5f, 0.5f, 0.5f);
  cube.hooks = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}};
  Mesh& tall = group->appendMesh();
  tall.name = "tall";
  tall.boxMin = irr::core::vector3df(-0.5f, 0.0f, -0.5f);
  tall.boxMax = irr::core::vector3df(0.5f, 1.0f, 0.5f);
  tall.globalSize = irr::core::vector3df(2.0f, 3.0f, 2.0f);
  tall.hooks = {{0, 1.0f, 0}, {0, 0, 0}};
  return group;
}

// Predefined libraries 0 to 8 and any file whose name ends in ".t2m" load as the boxes group;
// everything else fails, as a missing file would. `loads` counts the calls.
inline MeshGroupLoader boxGroupLoader(int* loads = nullptr) {
  return [loads](const std::string& file, int predef) -> std::unique_ptr<MeshGroup> {
    if (loads) ++*loads;
    if (file.empty()) return predef >= 0 && predef <= 8 ? makeBoxGroup("predef" + std::to_string(predef)) : nullptr;
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".t2m") != 0) return nullptr;
    return makeBoxGroup(file);
  };
}

}  // namespace topo::testing
