#pragma once
#include <irrlicht.h>

#include "meshes/image_record.h"

// Mesh icons: a 64 x 64 picture of a mesh drawn with the icon camera and icon lighting.
namespace topo {

struct GraphicsContext;

// Renders the mesh (unscaled box min..max, global size s) with the group texture into a new
// render target named with the next unique texture name, outlines the shape (outlineIcon) and
// copies the pixels to `pixels`. Returns the icon texture, which keeps the render target's
// name, or null when the driver has no render targets (the NULL driver): the caller then uses
// plainIcon().
irr::video::ITexture* renderMeshIcon(GraphicsContext& context, irr::scene::IMesh* mesh,
                                     const irr::core::vector3df& boxMin, const irr::core::vector3df& boxMax,
                                     const irr::core::vector3df& globalSize, irr::video::ITexture* texture,
                                     ImageData& pixels);

// Gives the shape drawn in an icon (every pixel that is not the clear colour) a dark rim on the
// clear pixels around it, two pixels wide and fading outwards, so that pale and white shapes
// stand out on the pale panels and pop-ups they are shown on. Only A8R8G8B8 icons are changed.
void outlineIcon(ImageData& icon);

// A 64 x 64 icon in the clear colour of rendered icons (grey 128, alpha 0).
ImageData plainIcon();

}  // namespace topo
