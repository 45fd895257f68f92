#pragma once
#include <irrlicht.h>

#include "meshes/image_record.h"

// Mesh icons: a 64 x 64 picture of a mesh drawn with the icon camera and icon lighting.
namespace topo {

struct GraphicsContext;

// Renders the mesh (unscaled box min..max, global size s) with the group texture into a new
// render target named with the next unique texture name, and copies its pixels to `pixels`.
// Returns the render target, or null when the driver has no render targets (the NULL driver):
// the caller then uses plainIcon().
irr::video::ITexture* renderMeshIcon(GraphicsContext& context, irr::scene::IMesh* mesh,
                                     const irr::core::vector3df& boxMin, const irr::core::vector3df& boxMax,
                                     const irr::core::vector3df& globalSize, irr::video::ITexture* texture,
                                     ImageData& pixels);

// A 64 x 64 icon in the clear colour of rendered icons (grey 128, alpha 0).
ImageData plainIcon();

}  // namespace topo
