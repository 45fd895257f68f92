#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "meshes/engine_ref.h"
#include "meshes/image_record.h"
#include "model/data_definition.h"
#include "model/mesh_catalog.h"
#include "model/remote_access.h"

// The compiled form of a mesh group: one merged engine mesh per mesh, its icon, box, default
// scale, hooks and default data, and the group's textures. Diagrams embed groups in this form.
namespace topo {

class ByteReader;
class ByteWriter;
struct GraphicsContext;

constexpr int kMaxMeshHooks = 64;
constexpr int kIconSize = 64;
constexpr int kMeshArrayStep = 100;

struct Mesh {
  std::string name;  // at most 127 characters
  EngineRef<irr::scene::SMesh> mesh;
  int32_t textureIndex = -1;
  irr::video::ITexture* icon = nullptr;  // driver texture, removed with the group
  bool iconPending = false;              // compiled without its icon: renderPendingIcons draws it
  ImageData iconImage;                   // the icon's pixels, as the group file stores them
  irr::core::vector3df boxMin, boxMax;   // of the merged vertices, before globalSize
  irr::core::vector3df globalSize{1.0f, 1.0f, 1.0f};
  uint8_t lighting = 0;
  std::vector<irr::core::vector3df> hooks;  // at most 64
  DataDefinitionList dataDefinitions;
  RemoteAccessList remoteAccess;

  // What the diagram model reads for this mesh; points into this record.
  const MeshInfo& info() const;

 private:
  mutable MeshInfo info_;
};

struct GroupTexture {
  irr::video::ITexture* texture = nullptr;  // driver texture, null without a driver
  ImageData image;
};

class MeshGroup {
 public:
  // The context gives the driver for textures and icons; without one the group keeps pixels
  // only (records can still be read and written).
  explicit MeshGroup(GraphicsContext* context = nullptr, std::string groupName = "");
  ~MeshGroup();
  MeshGroup(const MeshGroup&) = delete;
  MeshGroup& operator=(const MeshGroup&) = delete;

  std::string name;
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<GroupTexture> textures;

  GraphicsContext* context() const { return context_; }
  irr::video::IVideoDriver* driver() const;
  // Appends a mesh, growing the array by 100 entries when full.
  Mesh& appendMesh();
  // Appends a texture (and a driver texture under `textureName` when there is a driver).
  bool appendTexture(ImageData image, const std::string& textureName);
  // Frees meshes and textures; driver textures and icons leave the driver.
  void clear();

 private:
  GraphicsContext* context_;
};

// One compiled group in the diagram file's form; `version` is the diagram file's version.
bool writeMeshGroup(ByteWriter& out, const MeshGroup& group);
bool readMeshGroup(ByteReader& in, MeshGroup& group, int version);

// Fills `group` from a ".t2m" file: pieces placed and merged into one buffer per mesh, icons
// rendered, hooks and the defaults of each mesh's type. A failure leaves what was appended.
// With deferIcons the meshes get no icon yet (icon null, iconPending set): drawing an icon costs
// a render pass and a read-back each, paid later by renderPendingIcons.
bool compileMeshGroup(MeshGroup& group, const std::string& fileName, bool deferIcons = false);
// Draws the icons that compileMeshGroup left pending; true when there were any.
bool renderPendingIcons(MeshGroup& group);

// Rotates a point or normal about the origin: about X by rx, about Y by -ry, then about Z by rz
// (degrees), as pieces are placed in their mesh.
irr::core::vector3df rotatePiecePoint(irr::core::vector3df v, int rx, int ry, int rz);

// The mesh's default data fields and remote-access entries by its MeshType.
void applyDefaultDataFields(MeshGroup& group, int meshIndex, int meshType);

}  // namespace topo
