#pragma once
#include <irrlicht.h>

#include <cstdint>

#include "model/diagram.h"

// The floor the diagram stands on: a textured 50 x 50 grid covering -W..W by -D..D at height 0,
// optionally stacked into up to four levels, equal ("BUILDING") or shrinking ("PIRAMID").
namespace topo {

struct GraphicsContext;

constexpr int32_t TerrainNodeId = 100;
constexpr int32_t TerrainGrid = 50;
enum TerrainShape : int32_t { TerrainBuilding = 0, TerrainPiramid = 1 };
constexpr int32_t CustomFloorTexture = 4;

// Checks every value against its range (width and depth 1-256, tiles 1-1024, level height 1-20,
// levels 1-4, shape 0-1, texture 0-4) and refuses the whole call, changing nothing, if one is
// out of range. Otherwise stores the settings and rebuilds the floor when a context is given.
// Texture 4 without a custom floor texture loaded returns false: the other settings are stored
// and the floor is stored and built with texture 0, so the record always says what is shown.
bool setTerrain(Diagram& d, GraphicsContext* context, int32_t shape, int32_t levels, int32_t nodeId, float width,
                float depth, float tilesX, float tilesZ, float levelHeight, int32_t texture);

// Removes the floor node (and its levels) and makes it again from the settings. Returns the new
// floor node, or null without a scene manager.
irr::scene::IMeshSceneNode* buildTerrain(GraphicsContext& context, const FloorSettings& floor);

// The grid mesh buffer of the floor over the unit square (10 000 vertices, 15 000 indices), with
// the texture repeated tilesX and tilesZ times. The caller owns the returned buffer.
irr::scene::SMeshBuffer* makeTerrainGrid(float tilesX, float tilesZ);
// The floor's mesh: the grid with tangents, as the engine's createMeshWithTangents(grid, false,
// false, false, true) makes it (each corner shared by the quads around it once, in the order the
// indices first name it, and the tangents worked out by the engine), without that function's
// search for equal vertices, which costs a new diagram's start a few milliseconds. The caller
// owns the returned mesh.
irr::scene::IMesh* makeTerrainMesh(irr::scene::IMeshManipulator* manipulator, float tilesX, float tilesZ);
// The quad of level k (seen from above and below) for a floor of `levels` levels and a shape.
irr::scene::SMeshBuffer* makeTerrainLevel(int32_t k, int32_t levels, int32_t shape, float tilesX, float tilesZ);
// The size factor of level k: (levels - k) / levels for "PIRAMID", 1 for "BUILDING".
float terrainLevelFactor(int32_t k, int32_t levels, int32_t shape);

}  // namespace topo
