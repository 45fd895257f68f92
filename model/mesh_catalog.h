#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <vector>

// What the diagram model reads from the mesh library for a mesh reference: the box, the default
// scale, the hooks and the defaults copied into every new element. The mesh-group library
// implements MeshCatalog; tests use small catalogs of their own.
namespace topo {

struct DataDefinitionList;
struct RemoteAccessList;

// Group index that designates the SNMP mesh group in a meshRef (high 16 bits).
constexpr int32_t SnmpGroupIndex = 32767;

inline int32_t meshRefOf(int32_t group, int32_t mesh) {
  return static_cast<int32_t>((static_cast<uint32_t>(group) << 16) | (static_cast<uint32_t>(mesh) & 0xFFFFu));
}
inline int32_t meshGroupOf(int32_t meshRef) { return static_cast<int32_t>(static_cast<uint32_t>(meshRef) >> 16); }
inline int32_t meshIndexOf(int32_t meshRef) { return meshRef & 0xFFFF; }

struct MeshInfo {
  irr::core::vector3df boxMin;  // unscaled bounding box of the mesh
  irr::core::vector3df boxMax;
  irr::core::vector3df globalSize{1.0f, 1.0f, 1.0f};  // default scale of an element
  std::vector<irr::core::vector3df> hooks;            // in mesh coordinates; only the first 64 count
  const DataDefinitionList* defaultData = nullptr;    // owned by the library; null: none
  const RemoteAccessList* defaultRemoteAccess = nullptr;
};

class MeshCatalog {
 public:
  virtual ~MeshCatalog() = default;
  // The mesh a meshRef names, or null: a missing mesh gives a zero box, no hooks, no defaults.
  virtual const MeshInfo* findMesh(int32_t meshRef) const = 0;
};

}  // namespace topo
