#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

// What the toolkit needs to know of the mesh groups to draw them: the mesh panel lists the
// loaded groups by name with their mesh icons, and icons, toolbar options and pop-up cells of
// image sources 1 and 2 show mesh icons. The owner of the mesh groups (the application) fills
// this record whenever groups are loaded or removed; the toolkit only reads it.
namespace topo {

struct GraphicsContext;

struct CatalogMesh {
  std::string name;
  irr::video::ITexture* icon = nullptr;  // not owned
};

struct CatalogGroup {
  std::string name;
  std::vector<CatalogMesh> meshes;
};

struct MeshImageCatalog {
  std::vector<CatalogGroup> groups;  // the loaded mesh groups, in the library's order
  CatalogGroup globalGroup;          // group index 0x7FFF of image source 2
  CatalogGroup editedGroup;          // image source 1 (the mesh-group editor's group)
};

// The picture for an image source and index: source 0 the program's texture table, 1 a mesh
// icon of the edited group, 2 a mesh icon of a loaded group (group << 16 | mesh). Null when the
// index is out of range or nothing is loaded there.
irr::video::ITexture* resolveImage(const GraphicsContext* ctx, const MeshImageCatalog* catalog,
                                   int32_t source, int32_t index);

}  // namespace topo
