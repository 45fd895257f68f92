#pragma once
#include <cstdint>
#include <string>

#include "model/diagram.h"
#include "ui/window.h"

// The "Terrain Settings" window (fixed window 123): one list per setting, each showing the entry
// the current value falls under, the custom floor texture's name and "LOAD TEXTURE".
namespace topo {

enum TerrainWidget : uint16_t {
  TERRAIN_WIDTH = 10, TERRAIN_DEPTH = 11, TERRAIN_TILES_X = 12, TERRAIN_TILES_Z = 13, TERRAIN_LEVELS = 14,
  TERRAIN_SHAPE = 15, TERRAIN_HEIGHT = 16, TERRAIN_TEXTURE = 17, TERRAIN_CUSTOM_NAME = 18,
  TERRAIN_LOAD_TEXTURE = 19,
};

// The entry each list selects for a value: "WIDTH (m)" and "DEPTH (m)" (5, 10, 25, 50, 75, 100),
// "TILES X" and "TILES Z" (1 .. 300), "HEIGHT" (5, 10).
int32_t sizeEntry(float metres);
int32_t tilesEntry(float tiles);
int32_t heightEntry(float metres);
// The value of an entry of those lists.
float sizeEntryValue(int32_t entry);
float tilesEntryValue(int32_t entry);
float heightEntryValue(int32_t entry);

// Lays the window out from the settings and the custom floor texture's name.
void showTerrainWindow(Window& w, const FloorSettings& floor, const std::string& customName);

// The settings a change of list `changed` asks for: that list's entry replaces its setting, every
// other setting keeps its current value (the lists show only the entry a value falls under, so
// reading them all back would quietly change settings the user never touched). False when the
// widget is not one of the lists.
bool terrainSettingsFor(const Window& w, const FloorSettings& current, uint16_t changed, FloorSettings& next);

}  // namespace topo
