/*
 * Holds the diagram's ordered groups of meshes plus two start-up groups, and answers lookups by
 * group and mesh index. The accessors go through mesh(), which goes through group(), so both range
 * checks live in those two and a bad index comes back as null, zeros, an empty string or -1. The
 * library owns its groups, and the pointers it hands out last only until their group is removed,
 * cleared or replaced. The section functions at the end store and rebuild the diagram's list
 * alone; the start-up groups are not written.
 */
#include "meshes/mesh_group_library.h"

#include "meshes/shadow_volume.h"
#include "model/graphics_context.h"
#include "platform/bytes.h"

namespace topo {

namespace {
// These add up to 136 bytes, so a stored count of 10 is refused unless 1360 bytes can still follow
// it.
constexpr uint64_t kMinStoredGroupBytes = 128 + 4 + 4;  // name, mesh count, texture count
}

MeshGroupLibrary::MeshGroupLibrary(GraphicsContext* context) : context_(context) {
  groups_.reserve(kGroupListStep);
}

MeshGroupLibrary::~MeshGroupLibrary() = default;

// Both groups are compiled into locals and moved into the members only at the end, so a failure in
// either leaves whatever was loaded before untouched.
bool MeshGroupLibrary::loadGlobalGroups(const std::string& installPath, std::string& error) {
  auto global = std::make_unique<MeshGroup>(context_, "global");
  if (!compileMeshGroup(*global, installPath + kGlobalMeshFile, true)) {
    error = "Error loading global Mesh";
    return false;
  }
  auto snmp = std::make_unique<MeshGroup>(context_, "SNMP");
  if (!compileMeshGroup(*snmp, installPath + kSnmpMeshFile, true)) {
    error = "Error loading SNMP Mesh";
    return false;
  }
  global_ = std::move(global);
  snmp_ = std::move(snmp);
  return true;
}

bool MeshGroupLibrary::renderPendingIcons() {
  bool any = false;
  // The call stands left of the || on purpose: with the operands swapped, a true result from the
  // global group would skip the SNMP group.
  if (global_) any = topo::renderPendingIcons(*global_) || any;
  if (snmp_) any = topo::renderPendingIcons(*snmp_) || any;
  return any;
}

MeshGroup* MeshGroupLibrary::group(int index) const {
  // Tested before the range check, which would otherwise refuse this index for any ordinary list.
  // The result is null until loadGlobalGroups has succeeded.
  if (index == SnmpGroupIndex) return snmp_.get();
  if (index < 0 || index >= groupCount()) return nullptr;
  return groups_[static_cast<size_t>(index)].get();
}

int MeshGroupLibrary::appendGroup(std::unique_ptr<MeshGroup> group) {
  // Growth is in steps of ten, for example from 10 to 20 slots. Reallocation moves only the owning
  // pointers, so a MeshGroup* obtained earlier stays valid.
  if (groups_.size() == groups_.capacity()) groups_.reserve(groups_.capacity() + kGroupListStep);
  groups_.push_back(std::move(group));
  return groupCount() - 1;
}

int MeshGroupLibrary::addGroupFromFile(const std::string& fileName) {
  int index = appendGroup(std::make_unique<MeshGroup>(context_));
  // The new group is already last in the list here, so back() is the one being compiled and
  // pop_back() frees exactly that one.
  if (!compileMeshGroup(*groups_.back(), fileName)) {
    groups_.pop_back();
    return -1;
  }
  return index;
}

bool MeshGroupLibrary::removeGroup(int index) {
  if (index < 0 || index >= groupCount()) return false;
  // Later groups move down by one: after removing 1 from 0..3, old 2 and 3 become 1 and 2. Group
  // indices kept elsewhere must be adjusted to match.
  groups_.erase(groups_.begin() + index);
  return true;
}

void MeshGroupLibrary::clearGroups() { groups_.clear(); }

const Mesh* MeshGroupLibrary::mesh(int groupIndex, int meshIndex) const {
  MeshGroup* g = group(groupIndex);
  if (!g || meshIndex < 0 || static_cast<size_t>(meshIndex) >= g->meshes.size()) return nullptr;
  return g->meshes[static_cast<size_t>(meshIndex)].get();
}

int MeshGroupLibrary::meshCount(int groupIndex) const {
  MeshGroup* g = group(groupIndex);
  // -1 means there is no such group, while 0 is a group that exists but holds no meshes.
  return g ? static_cast<int>(g->meshes.size()) : -1;
}

std::string MeshGroupLibrary::meshName(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? mesh->name : std::string();
}

irr::scene::IMesh* MeshGroupLibrary::engineMesh(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? mesh->mesh.get() : nullptr;
}

irr::video::ITexture* MeshGroupLibrary::meshIcon(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? mesh->icon : nullptr;
}

irr::video::ITexture* MeshGroupLibrary::meshTexture(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  if (!mesh) return nullptr;
  MeshGroup* grp = group(g);
  // The texture index is read from the diagram file without being compared with the texture count,
  // so it is checked at each use. The group itself cannot be null once the mesh was found.
  if (mesh->textureIndex < 0 || static_cast<size_t>(mesh->textureIndex) >= grp->textures.size()) return nullptr;
  return grp->textures[static_cast<size_t>(mesh->textureIndex)].texture;
}

bool MeshGroupLibrary::boundingBox(int g, int m, irr::core::vector3df& boxMin, irr::core::vector3df& boxMax) const {
  const Mesh* mesh = this->mesh(g, m);
  boxMin = mesh ? mesh->boxMin : irr::core::vector3df(0, 0, 0);
  boxMax = mesh ? mesh->boxMax : irr::core::vector3df(0, 0, 0);
  return mesh != nullptr;
}

irr::core::vector3df MeshGroupLibrary::globalSize(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? mesh->globalSize : irr::core::vector3df(0, 0, 0);
}

int MeshGroupLibrary::hookCount(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? static_cast<int>(mesh->hooks.size()) : -1;
}

const std::vector<irr::core::vector3df>* MeshGroupLibrary::hooks(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? &mesh->hooks : nullptr;
}

const DataDefinitionList* MeshGroupLibrary::dataDefinitions(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? &mesh->dataDefinitions : nullptr;
}

const RemoteAccessList* MeshGroupLibrary::remoteAccess(int g, int m) const {
  const Mesh* mesh = this->mesh(g, m);
  return mesh ? &mesh->remoteAccess : nullptr;
}

const MeshInfo* MeshGroupLibrary::findMesh(int32_t meshRef) const {
  const Mesh* m = mesh(meshGroupOf(meshRef), meshIndexOf(meshRef));
  return m ? &m->info() : nullptr;
}

irr::scene::IMeshSceneNode* MeshGroupLibrary::makeMeshNode(int g, int m, int id, const irr::core::vector3df& position,
                                                          const irr::core::vector3df& rotation,
                                                          const irr::core::vector3df& scale,
                                                          bool withSelector) const {
  const Mesh* mesh = this->mesh(g, m);
  if (!mesh || !mesh->mesh || !context_ || !context_->sceneManager) return nullptr;
  irr::scene::ISceneManager* smgr = context_->sceneManager;
  // The scene manager holds the node; the caller gets a plain pointer and must not drop it.
  irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh->mesh.get(), nullptr, id, position, rotation, scale);
  if (!node) return nullptr;
  node->setAutomaticCulling(irr::scene::EAC_OFF);
  irr::video::ITexture* texture = meshTexture(g, m);
  for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
    irr::video::SMaterial& mat = node->getMaterial(i);
    // Without a valid texture index this sets null, which leaves the layer untextured.
    mat.setTexture(0, texture);
    mat.setFlag(irr::video::EMF_TRILINEAR_FILTER, true);
    mat.setFlag(irr::video::EMF_ANISOTROPIC_FILTER, true);  // all layers, anisotropy 255
    mat.setFlag(irr::video::EMF_FOG_ENABLE, true);
  }
  // A mesh with no buffers gives a node with no materials, so material 0 may be missing. The
  // settings in this block go to that first material alone.
  if (node->getMaterialCount() > 0) {
    irr::video::SMaterial& first = node->getMaterial(0);
    first.SpecularColor = irr::video::SColor(128, 128, 128, 128);
    first.Shininess = 32.0f;
    first.setFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
    if (mesh->lighting == 0) first.setFlag(irr::video::EMF_LIGHTING, false);
  }
  if (withSelector) {
    if (irr::scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh->mesh.get(), node)) {
      node->setTriangleSelector(selector);
      // The node took its own reference, so dropping the creator's leaves the selector to live and
      // die with the node.
      selector->drop();
    }
  }
  // A z-pass shadow volume to infinity 1000. Ours, not the engine's: every element of a mesh
  // shares the mesh's edge neighbours, found once.
  addShadowVolume(node, 1000.0f);
  return node;
}

bool writeMeshGroupSection(ByteWriter& out, const MeshGroupLibrary& library) {
  out.i32(library.groupCount());
  for (int i = 0; i < library.groupCount(); ++i)
    if (!writeMeshGroup(out, *library.group(i))) return false;
  return true;
}

bool readMeshGroupSection(ByteReader& in, MeshGroupLibrary& library, int version) {
  library.clearGroups();
  int32_t count = 0;
  if (!in.i32(count) || count < 0 || !in.canHold(static_cast<uint64_t>(count), kMinStoredGroupBytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // Each group is built outside the list and appended only when complete. If the third of five
    // fails, its own pointer frees it and clearGroups frees the first two.
    auto group = std::make_unique<MeshGroup>(library.context());
    if (!readMeshGroup(in, *group, version)) {
      library.clearGroups();
      return false;
    }
    library.appendGroup(std::move(group));
  }
  return true;
}

}  // namespace topo
