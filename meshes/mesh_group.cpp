/*
 * Keeps a group's compiled meshes and textures, passing pictures to the driver as they are added
 * and removing them when the group is cleared or destroyed; without a driver only pixels are held.
 */
#include "meshes/mesh_group.h"

#include "model/graphics_context.h"

namespace topo {

// Refilled on each call, so a caller sees later changes to the mesh only after asking again,
// except through the two list pointers.
const MeshInfo& Mesh::info() const {
  info_.boxMin = boxMin;
  info_.boxMax = boxMax;
  info_.globalSize = globalSize;
  info_.hooks = hooks;
  info_.defaultData = &dataDefinitions;
  info_.defaultRemoteAccess = &remoteAccess;
  return info_;
}

MeshGroup::MeshGroup(GraphicsContext* context, std::string groupName)
    : name(std::move(groupName)), context_(context) {
  meshes.reserve(kMeshArrayStep);
  textures.reserve(kMeshArrayStep);
}

MeshGroup::~MeshGroup() { clear(); }

irr::video::IVideoDriver* MeshGroup::driver() const { return context_ ? context_->driver : nullptr; }

Mesh& MeshGroup::appendMesh() {
  // The array holds pointers, so a Mesh reference handed out earlier stays good when it grows.
  if (meshes.size() == meshes.capacity()) meshes.reserve(meshes.capacity() + kMeshArrayStep);
  meshes.push_back(std::make_unique<Mesh>());
  return *meshes.back();
}

bool MeshGroup::appendTexture(ImageData image, const std::string& textureName) {
  if (!isValidImage(image)) return false;
  GroupTexture t;
  if (irr::video::IVideoDriver* d = driver()) {
    t.texture = textureFromImage(d, image, textureName);
    if (!t.texture) return false;
  }
  // Moved only after the driver texture was made from it; a failure above leaves the group's
  // textures unchanged.
  t.image = std::move(image);
  if (textures.size() == textures.capacity()) textures.reserve(textures.capacity() + kMeshArrayStep);
  textures.push_back(std::move(t));
  return true;
}

void MeshGroup::clear() {
  irr::video::IVideoDriver* d = driver();
  // The driver's textures go first, while the records still hold the pointers to them.
  for (auto& m : meshes)
    if (m->icon && d) d->removeTexture(m->icon);
  for (auto& t : textures)
    if (t.texture && d) d->removeTexture(t.texture);
  meshes.clear();
  textures.clear();
}

void applyDefaultDataFields(MeshGroup& group, int meshIndex, int meshType) {
  if (meshIndex < 0 || static_cast<size_t>(meshIndex) >= group.meshes.size()) return;
  Mesh& mesh = *group.meshes[static_cast<size_t>(meshIndex)];
  buildMeshTypeDefaults(meshType, mesh.dataDefinitions, mesh.remoteAccess);
}

}  // namespace topo
