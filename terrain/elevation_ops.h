#pragma once
#include <cstdint>

#include "files/diagram_records.h"
#include "model/diagram.h"

// Operations on the elevation records. They change records only; the caller rebuilds the node
// (TerrainScene::elevationChanged) and records the change.
namespace topo {

// `makeElevation`: a record with the defaults ("COLUMN", texture type 2, one floor, white, floor
// texture 1, 8 x 8 tiles of 0.5), the given node id, shift and centre, and the absolute values
// of width, depth and floor height, clamped as setElevationSize clamps.
Elevation makeElevation(int32_t nodeId, float shiftX, float shiftZ, float centreX, float centreZ, float width,
                        float depth, float floorHeight);
// `setElevationSize`: floors 1 to 15, width and depth at least 0.1, floor height at least 0.2.
void setElevationSize(Elevation& e, int32_t floors, float width, float depth, float floorHeight);
// `setElevationFloorTiles` (type 1) and `setElevationFloorTileSize` (type 2): a floor texture
// outside 0-4, or 4 without a custom floor texture, becomes 1. Tiles are at least 1, sizes above 0.
void setElevationFloorTiles(Elevation& e, int32_t floorTexture, int32_t tilesX, int32_t tilesZ, bool customFloorLoaded);
void setElevationFloorTileSize(Elevation& e, int32_t floorTexture, float sizeX, float sizeZ, bool customFloorLoaded);

// The lowest free elevation slot (a new one at the end when none is free), or -1 when the
// identifiers are used up.
int32_t freeElevationSlot(const Diagram& d);

}  // namespace topo
