#pragma once
// The mesh-group library as the source of the diagram's node shapes. Header only on purpose: the
// model library does not link the mesh library (which builds on the model), so only programs that
// link both include this.
#include <algorithm>

#include "meshes/mesh_group.h"
#include "meshes/mesh_group_library.h"
#include "meshes/shadow_volume.h"
#include "model/mesh_catalog.h"
#include "model/nodes_meshes.h"

namespace topo {

class MeshLibraryNodeSource : public NodeMeshSource {
 public:
  explicit MeshLibraryNodeSource(const MeshGroupLibrary& library) : library_(library) {}

  // Made without the engine's selector, a copy of all the mesh's triangles that the diagram's
  // nodes would at once replace by one sharing them (nodes_selector.h).
  irr::scene::IMeshSceneNode* makeElementNode(int32_t meshRef, int32_t id, const irr::core::vector3df& position,
                                              const irr::core::vector3df& rotation,
                                              const irr::core::vector3df& scale) const override {
    irr::scene::IMeshSceneNode* node = library_.makeMeshNode(meshGroupOf(meshRef), meshIndexOf(meshRef), id, position,
                                                             rotation, scale, /*withSelector=*/false);
    // Every element of a mesh draws the same vertices: kept by the driver once (a vertex buffer
    // object) instead of handed over again with each element's draw.
    if (node && node->getMesh()) node->getMesh()->setHardwareMappingHint(irr::scene::EHM_STATIC);
    return node;
  }

  // As each shadow node decides (shadow_volume.h), for a caster as large as the box, from every
  // light that casts shadows whatever its reach.
  bool shadowsMayShow(irr::scene::ISceneManager& smgr, const irr::core::aabbox3df& casters) const override {
    return shadowSight(smgr, casters, nullptr) == ShadowSight::Shown;
  }

  void releaseShadow(irr::scene::ISceneNode& shadow) const override {
    if (shadow.getType() == irr::scene::ESNT_SHADOW_VOLUME) static_cast<ShadowVolumeNode&>(shadow).releaseVolumes();
  }

  GlobalShape globalShape(int32_t index) const override {
    GlobalShape shape;
    const MeshGroup* group = library_.globalGroup();
    if (!group || index < 0 || index >= static_cast<int32_t>(group->meshes.size())) return shape;
    const Mesh* mesh = group->meshes[static_cast<size_t>(index)].get();
    if (!mesh) return shape;
    shape.mesh = mesh->mesh.get();
    shape.lighting = mesh->lighting != 0;
    if (mesh->textureIndex >= 0 && mesh->textureIndex < static_cast<int32_t>(group->textures.size()))
      shape.texture = group->textures[static_cast<size_t>(mesh->textureIndex)].texture;
    return shape;
  }

 private:
  const MeshGroupLibrary& library_;
};

}  // namespace topo
