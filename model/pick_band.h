#pragma once
#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/diagram.h"

// Picking over a rectangle of the screen: what the rubber band selects. A pick is made at every
// sample point of the rectangle (every `step` pixels from its top-left corner in both directions),
// and the objects found are the band's. Casting the engine's ray at each of tens of thousands of
// points walks the whole scene every time; here the screen boxes of the nodes tell which points can
// show which node, a node's own triangles are tried first, and the others are asked only where it
// is hit, so the answer is the same as the picks' at a small part of their cost.
namespace topo {

struct GraphicsContext;

// The screen rectangle, corners included, and the distance between sample points.
struct ScreenBand {
  irr::core::recti rect;  // UpperLeftCorner and LowerRightCorner both sampled when on the grid
  int step = 4;
};

// Says which object a filtered pick code stands for (an element for any of its parts, say), or 0
// for a code the band does not take.
using BandKey = std::function<uint32_t(int32_t code)>;

// What a band found, and what it cost (for the benchmark).
struct BandPick {
  // The codes that pickFiltered (model/pick.h) would find at the band's sample points, one per
  // object named by `keyOf`: for each object, the code found at the first sample point (rows top
  // to bottom, each left to right) where it was found, in the order of those points.
  std::vector<int32_t> codes;
  int nodes = 0;           // pickable nodes looked at (those of cells passed over are not)
  int cellsPassed = 0;     // cells of nodes passed over whole: nothing of them shows in the band
  int nodesInBand = 0;     // of those, the ones whose screen box meets the band
  int samplesSettled = 0;  // sample points whose pick was worked out in full
  int ownTests = 0;        // tests of an object's own triangles at a sample point
  int exactTests = 0;      // tests of a node's triangles by the engine's own means
};

// The scene is taken as the last frame left it (node transformations and the camera's view), as
// a pick takes it. Without a scene or a camera nothing is found. With a limit, only the first
// `limit` objects in that order are looked for (the selection holds at most 100).
BandPick pickBand(GraphicsContext& context, const Diagram& d, const ScreenBand& band, const BandKey& keyOf,
                  size_t limit = 0);

}  // namespace topo
