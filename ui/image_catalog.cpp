/*
 * Finds the texture for an image source and index, giving null for whatever is not there, so
 * callers can pass unchecked numbers. Mesh icons from all the groups go through meshIcon, which
 * checks the mesh number.
 */
#include "ui/image_catalog.h"

#include "model/graphics_context.h"

namespace topo {
namespace {
irr::video::ITexture* meshIcon(const CatalogGroup& g, int32_t mesh) {
  if (mesh < 0 || mesh >= static_cast<int32_t>(g.meshes.size())) return nullptr;
  return g.meshes[mesh].icon;
}
}  // namespace

irr::video::ITexture* resolveImage(const GraphicsContext* ctx, const MeshImageCatalog* catalog,
                                   int32_t source, int32_t index) {
  switch (source) {
    case 0:
      if (!ctx || index < 0 || index >= TEXTURE_COUNT) return nullptr;
      return ctx->textures[index];
    case 1:
      return catalog ? meshIcon(catalog->editedGroup, index) : nullptr;
    case 2: {
      if (!catalog) return nullptr;
      // The group is in the upper 16 bits and the mesh in the lower: 0x00020005 is mesh 5 of group
      // 2. The unsigned cast keeps a negative index from giving a negative group.
      int32_t group = (static_cast<uint32_t>(index) >> 16) & 0xFFFF;
      int32_t mesh = index & 0xFFFF;
      if (group == 0x7FFF) return meshIcon(catalog->globalGroup, mesh);
      if (group >= static_cast<int32_t>(catalog->groups.size())) return nullptr;
      return meshIcon(catalog->groups[group], mesh);
    }
    default:
      return nullptr;
  }
}

}  // namespace topo
