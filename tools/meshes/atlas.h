#pragma once
#include <cstdint>

#include "meshes/image_record.h"
#include "meshes/primitive_builders.h"

// The texture atlas of the shipped mesh groups: an 8 x 8 grid of 32-pixel cells, each painted
// by code (metal, device fronts with ports and lights, wood, fabric, brick, glass, ...). Every
// piece maps its faces onto cells.
namespace topo::meshtool {

constexpr int kAtlasCells = 8;
constexpr int kCellPixels = 32;

enum Cell {
  CellMetal, CellDarkMetal, CellBlack, CellBlueBody, CellRouterFront, CellSwitchFront, CellFirewallFront,
  CellServerFront, CellRackDoor, CellRackSide, CellBladeFront, CellWood, CellFabric, CellScreen,
  CellKeyboard, CellBrick, CellPlaster, CellFloorTile, CellCarpet, CellPlanks, CellFacade, CellRoof,
  CellGrass, CellCloud, CellGlass, CellDoor, CellPrinter, CellPhone, CellLeaves, CellPot, CellYellow,
  CellRed, CellGreen, CellCyan, CellOrange, CellLightning, CellPatchPanel, CellUpsFront, CellDiskTop,
  CellServerTop, CellBladeSide, CellWhite, CellRaisedFloor, CellAsphalt, CellWhiteboard, CellBooks,
  CellTowerFront, CellConcrete, CellCount
};
static_assert(CellCount <= kAtlasCells * kAtlasCells, "the atlas holds 64 cells");

// The rectangle of a cell, inset by half a pixel so neighbours never bleed in.
TexRect cellRect(Cell cell);
// The painted atlas, 256 x 256 A8R8G8B8.
ImageData paintAtlas();

}  // namespace topo::meshtool
