#pragma once
#include <irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "meshes/mesh_group.h"
#include "model/mesh_catalog.h"

// The mesh groups the application holds: the diagram's ordered list (an element names a mesh
// by group index and mesh index) and the global and SNMP groups loaded once at start-up. Group
// index 32767 (SnmpGroupIndex) designates the SNMP group wherever elements name a group.
namespace topo {

class ByteReader;
class ByteWriter;
struct GraphicsContext;

constexpr int kGroupListStep = 10;
constexpr const char* kGlobalMeshFile = "/meshes/globalMeshes.t2m";
constexpr const char* kSnmpMeshFile = "/meshes/snmp.t2m";

class MeshGroupLibrary : public MeshCatalog {
 public:
  explicit MeshGroupLibrary(GraphicsContext* context = nullptr);
  ~MeshGroupLibrary() override;

  GraphicsContext* context() const { return context_; }

  // Start-up: the global group ("global") and then the SNMP group ("SNMP") compiled from the
  // installation folder. On failure `error` holds "Error loading global Mesh" or
  // "Error loading SNMP Mesh". Their icons are drawn later, by renderPendingIcons: no window
  // shows them before the first frame, and drawing them would hold that frame back.
  bool loadGlobalGroups(const std::string& installPath, std::string& error);
  // Draws the icons the start-up groups are still without; true when there were any (the
  // window manager's catalog must then be filled again).
  bool renderPendingIcons();
  MeshGroup* globalGroup() const { return global_.get(); }
  MeshGroup* snmpGroup() const { return snmp_.get(); }

  // The diagram's list.
  int groupCount() const { return static_cast<int>(groups_.size()); }
  // A diagram group by index, or the SNMP group for SnmpGroupIndex; null otherwise.
  MeshGroup* group(int index) const;
  // Appends a new group compiled from the file; on failure it is removed again. Returns the
  // new group's index, or -1.
  int addGroupFromFile(const std::string& fileName);
  // Appends a group made elsewhere (the section reader, tests); returns its index.
  int appendGroup(std::unique_ptr<MeshGroup> group);
  // Frees group i and closes the gap, keeping the order. The caller checks that no element
  // uses it.
  bool removeGroup(int index);
  void clearGroups();

  // Accessors by (group, mesh); each answers null, -1 or zeros for indices out of range, and
  // takes SnmpGroupIndex for the SNMP group.
  const Mesh* mesh(int group, int mesh) const;
  int meshCount(int group) const;
  std::string meshName(int group, int mesh) const;
  irr::scene::IMesh* engineMesh(int group, int mesh) const;
  irr::video::ITexture* meshIcon(int group, int mesh) const;
  irr::video::ITexture* meshTexture(int group, int mesh) const;
  bool boundingBox(int group, int mesh, irr::core::vector3df& boxMin, irr::core::vector3df& boxMax) const;
  irr::core::vector3df globalSize(int group, int mesh) const;  // zeros when out of range
  int hookCount(int group, int mesh) const;
  const std::vector<irr::core::vector3df>* hooks(int group, int mesh) const;
  const DataDefinitionList* dataDefinitions(int group, int mesh) const;
  const RemoteAccessList* remoteAccess(int group, int mesh) const;

  // MeshCatalog: what the diagram model reads for a meshRef.
  const MeshInfo* findMesh(int32_t meshRef) const override;

  // An element's mesh node: culling off, the group texture on every material, filters and fog,
  // specular look, lighting by the mesh's flag, a triangle selector (unless the caller gives the
  // node its own) and a shadow volume.
  irr::scene::IMeshSceneNode* makeMeshNode(int group, int mesh, int id, const irr::core::vector3df& position,
                                           const irr::core::vector3df& rotation,
                                           const irr::core::vector3df& scale, bool withSelector = true) const;

 private:
  GraphicsContext* context_;
  std::vector<std::unique_ptr<MeshGroup>> groups_;
  std::unique_ptr<MeshGroup> global_;
  std::unique_ptr<MeshGroup> snmp_;
};

// The diagram file's mesh-group section: the number of groups, then each group.
bool writeMeshGroupSection(ByteWriter& out, const MeshGroupLibrary& library);
// Frees the library's groups, then reads the section; any failure frees every group read and
// leaves the list empty.
bool readMeshGroupSection(ByteReader& in, MeshGroupLibrary& library, int version);

}  // namespace topo
