#pragma once
#include <irrlicht.h>

#include <cstdint>

#include "model/diagram.h"

// Picking: the engine's ray from the main camera through a screen point, and the first scene
// node it hits. Pick codes are the node identifiers: 1 to 100 name fixed nodes (100 the floor)
// and count as no object; -1 is nothing at all.
namespace topo {

struct GraphicsContext;

constexpr int32_t PickNothing = -1;
constexpr int32_t PickNoObject = 0;
constexpr int32_t PickFloor = 100;

struct PickHit {
  int32_t code = PickNothing;  // the filtered identifier
  int32_t rawId = PickNothing; // the identifier of the node hit, before filtering
  irr::core::vector3df point;  // the world point hit (valid when rawId is not -1)
};

// The filter of picks: an element or connector outside the active group, and an identifier of
// a free element or connector slot (unless the active group is -1), give 0 (no object).
// Everything else passes unchanged.
int32_t filterPick(const Diagram& d, int32_t id);

// Casts the ray through the screen point (pixels from the window's top-left corner) from the
// context's main camera, or the scene's active camera when it has none, and filters the hit.
PickHit pickFiltered(GraphicsContext& context, const Diagram& d, const irr::core::position2di& screen);

}  // namespace topo
