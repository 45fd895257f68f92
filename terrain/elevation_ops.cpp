/*
 * Creates and edits elevation records while keeping their numbers inside the limits the geometry
 * needs. Sizes pass through setElevationSize, for new and existing records alike, and the texture
 * setters change the type together with the values that type uses. Nothing here rebuilds a node or
 * records a change.
 */
#include "terrain/elevation_ops.h"

#include <algorithm>
#include <cmath>

#include "model/object_ids.h"
#include "terrain/elevation_geometry.h"

namespace topo {

namespace {
// An infinite value gives the minimum too, not a large size.
float atLeast(float v, float minimum) { return std::isfinite(v) && v >= minimum ? v : minimum; }
}  // namespace

Elevation makeElevation(int32_t nodeId, float shiftX, float shiftZ, float centreX, float centreZ, float width,
                        float depth, float floorHeight) {
  Elevation e;
  e.nodeId = nodeId;
  e.shiftX = std::isfinite(shiftX) ? shiftX : 0.0f;
  e.shiftZ = std::isfinite(shiftZ) ? shiftZ : 0.0f;
  e.centreX = std::isfinite(centreX) ? centreX : 0.0f;
  e.centreZ = std::isfinite(centreZ) ? centreZ : 0.0f;
  // A width of -3 becomes 3. A NaN survives fabs and is replaced by the minimum in atLeast.
  setElevationSize(e, 1, std::fabs(width), std::fabs(depth), std::fabs(floorHeight));
  return e;
}

void setElevationSize(Elevation& e, int32_t floors, float width, float depth, float floorHeight) {
  e.floors = std::clamp(floors, 1, kMaxElevationFloors);
  e.width = atLeast(width, kMinElevationSide);
  e.depth = atLeast(depth, kMinElevationSide);
  e.floorHeight = atLeast(floorHeight, kMinElevationFloorHeight);
}

namespace {
int32_t usableFloorTexture(int32_t t, bool customFloorLoaded) {
  if (t < 0 || t > 4 || (t == 4 && !customFloorLoaded)) return 1;
  return t;
}
}  // namespace

void setElevationFloorTiles(Elevation& e, int32_t floorTexture, int32_t tilesX, int32_t tilesZ, bool customFloorLoaded) {
  e.textureType = ElevationFloorTiles;
  e.floorTexture = usableFloorTexture(floorTexture, customFloorLoaded);
  e.tilesX = std::max(tilesX, 1);
  e.tilesZ = std::max(tilesZ, 1);
}

void setElevationFloorTileSize(Elevation& e, int32_t floorTexture, float sizeX, float sizeZ, bool customFloorLoaded) {
  e.textureType = ElevationFloorSize;
  e.floorTexture = usableFloorTexture(floorTexture, customFloorLoaded);
  // An unusable size keeps the record's earlier value, separately for each axis.
  if (std::isfinite(sizeX) && sizeX > 0) e.tileSizeX = sizeX;
  if (std::isfinite(sizeZ) && sizeZ > 0) e.tileSizeZ = sizeZ;
}

int32_t freeElevationSlot(const Diagram& d) {
  // Gaps are filled first: with slots 0 and 2 taken the answer is 1.
  for (size_t s = 0; s < d.elevations.size() && s < static_cast<size_t>(MaxSlots); ++s)
    if (!d.elevations[s]) return static_cast<int32_t>(s);
  // An answer equal to the list's size names a slot that does not exist yet.
  return d.elevations.size() < static_cast<size_t>(MaxSlots) ? static_cast<int32_t>(d.elevations.size()) : -1;
}

}  // namespace topo
