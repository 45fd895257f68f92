#pragma once
#include <cstdint>
#include <string>

#include "files/diagram_records.h"
#include "ui/window.h"

// The "Elevation Properties" window (object window 0x09, the elevation's slot in the low bits):
// kind, texture type, colour, number of floors, and for floor or custom textures the tiles and
// the floor texture or the custom picture. Nothing changes before "APPLY".
namespace topo {

enum ElevationWidget : uint16_t {
  ELEVATION_CANCEL = 11, ELEVATION_APPLY = 12, ELEVATION_KIND = 20, ELEVATION_TEXTURE_TYPE = 21,
  ELEVATION_TILES_BY = 22, ELEVATION_FLOOR_TEXTURE = 23, ELEVATION_COLOUR = 24, ELEVATION_LOAD_TEXTURE = 25,
  ELEVATION_TILES_X = 26, ELEVATION_TILES_Z = 27, ELEVATION_FLOORS = 28, ELEVATION_TEXTURE_NAME = 29,
  ELEVATION_SIZE_GROUP = 30, ELEVATION_COUNT_GROUP = 31,
};

// What the window shows, kept while the lower half is laid out again. Edit fields keep their
// text as typed.
struct ElevationForm {
  int32_t kind = 0;
  int32_t textureChoice = 1;  // 0 "Mimic Terrain", 1 "Floor", 2 "Custom"
  bool bySize = true;         // "Size of Tiles (m)" rather than "Number of Tiles"
  int32_t floorTexture = 1;
  uint8_t colour[3] = {255, 255, 255};
  std::string floors = "1";
  std::string tilesX = "8", tilesZ = "8";
  std::string sizeX = "0.50", sizeZ = "0.50";
  std::string textureName;  // empty: "No Texture Loaded"
};

ElevationForm elevationForm(const Elevation& e);
// Reads every widget the window has into the form (fields it lacks keep the form's values).
void readElevationForm(const Window& w, ElevationForm& form);
// Lays the window's widgets out from the form (the window must be built).
void layoutElevationWindow(Window& w, const ElevationForm& form);

// "APPLY": the record the form asks for, from the elevation as it is. False when nothing may be
// applied ("Custom" without a loaded picture). Invalid fields keep their current values.
bool applyElevationForm(const ElevationForm& form, const Elevation& current, bool customFloorLoaded, Elevation& next);

}  // namespace topo
