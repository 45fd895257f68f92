#pragma once
#include "model/diagram.h"
#include "model/graphics_context.h"

// The diagram's ambient colour and four user lights in the scene. With no user light enabled the
// default light shines.
namespace topo {

void applyLights(GraphicsContext& g, const Diagram& d);
// Replace the light node (and marker) of slot index 0..3 with one of the slot's values; an index
// above 3 does nothing.
void makeDirectionalLight(GraphicsContext& g, int index, const LightSlot& slot);
void makePointLight(GraphicsContext& g, int index, const LightSlot& slot);
void makeSpotLight(GraphicsContext& g, int index, const LightSlot& slot);
// Where a directional light with these rotations stands: -1000 times the direction.
irr::core::vector3df directionalLightPosition(float rotationX, float rotationY);

}  // namespace topo
