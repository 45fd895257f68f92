#pragma once
#include <irrlicht.h>

#include <cstdint>

#include "files/diagram_records.h"
#include "model/diagram.h"

// The geometry of an elevation, vertex by vertex: buffer A holds the slabs' undersides and rims
// and the supports between the floors (the side texture), buffer B the tops (the top texture).
namespace topo {

enum ElevationKind : int32_t { ElevationColumn = 0, ElevationBuilding = 1, ElevationTerrain = 2 };
enum ElevationTexture : int32_t {
  ElevationMimicTerrain = 0, ElevationFloorTiles = 1, ElevationFloorSize = 2, ElevationCustomTiles = 3,
  ElevationCustomSize = 4
};
constexpr int32_t kMaxElevationFloors = 15;
constexpr float kMinElevationSide = 0.1f;
constexpr float kMinElevationFloorHeight = 0.2f;

// The record as the geometry may use it: kind and texture type within their lists (anything else
// reads as "COLUMN" and type 2), floors 1 to 15, width and depth at least 0.1, floor height at
// least 0.2, no value that is not a number (0 instead), tiles at least 1, tile sizes above 0. A
// record read from a damaged file can hold anything; the shapes built from it stay bounded.
Elevation boundedElevation(const Elevation& e);

// Texture coordinates of the tops at the X edges (u0 at x0, u1 at x1) and the Z edges (v1 at z1,
// v0 at z0), by texture type; type 0 continues the floor's own texture.
struct TopCoordinates {
  float u0 = 0, u1 = 0, v1 = 0, v0 = 0;
};
TopCoordinates topCoordinates(const Elevation& e, const FloorSettings& floor);

// The two buffers of a (bounded) elevation, every vertex coloured (255, R, G, B). The caller
// owns them.
irr::scene::SMeshBuffer* makeElevationSides(const Elevation& e);
irr::scene::SMeshBuffer* makeElevationTops(const Elevation& e, const FloorSettings& floor);

}  // namespace topo
