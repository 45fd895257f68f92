/*
 * Moves an elevation's settings between its record, a form and the window's widgets. elevationForm
 * fills the form from the record, layoutElevationWindow builds widgets from the form,
 * readElevationForm collects what was entered, and applyElevationForm writes the result into a
 * copy of the record. The widgets depend on the texture and tile choices, so a changed choice
 * needs a new layout, and the form must be read before it or the entries are lost. Numbers stay
 * text in the form and are checked only when applied.
 */
#include "terrain/elevation_window.h"

#include <cstdio>
#include <cstdlib>

#include "terrain/elevation_geometry.h"
#include "terrain/elevation_ops.h"

namespace topo {

namespace {

UiRect R(int l, int t, int r, int b) { return UiRect{l, t, r, b}; }

// Two decimals, so 0.5 is shown as "0.50" and finer digits of a tile size do not reach the form.
std::string decimal(float v) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

// A list that is not in the current layout gives the fallback, so the form keeps a choice that is
// hidden at the moment.
int32_t selectedOf(const Window& w, uint16_t id, int32_t fallback) {
  const auto* list = widgetDataAs<OptionListData>(w, id);
  return list ? list->selected : fallback;
}

// Leaves the text alone when the box is not in the current layout.
void readEdit(const Window& w, uint16_t id, std::string& into) {
  if (const auto* box = widgetDataAs<EditBoxData>(w, id)) into = box->text;
}

// The value of a field when it is valid by its own rule.
bool validNumber(const std::string& text, int32_t minimum, int32_t maximum, bool decimalField, double& value) {
  // A temporary edit box runs the same check as the boxes on screen, so both accept the same text.
  // On failure `value` is left unchanged.
  EditBoxData box;
  snprintf(box.text, sizeof box.text, "%s", text.c_str());
  box.validation = decimalField ? VALIDATE_DECIMAL : VALIDATE_INTEGER;
  box.minimum = minimum;
  box.maximum = maximum;
  revalidateEditBox(box);
  if (!box.valid) return false;
  value = atof(box.text);
  return true;
}

}  // namespace

ElevationForm elevationForm(const Elevation& e) {
  ElevationForm f;
  // Values outside the lists fall back to an entry that exists, because they become the selected
  // row: kind to COLUMN, floor texture to 1, "SAND".
  f.kind = e.kind >= 0 && e.kind <= 2 ? e.kind : 0;
  // Five texture types become two choices: the source of the texture here and tiles by number or
  // by size in bySize. Type 4, for instance, is a custom texture by size.
  f.textureChoice = e.textureType == ElevationMimicTerrain ? 0 : e.usesCustomTexture() ? 2 : 1;
  f.bySize = e.textureType == ElevationFloorSize || e.textureType == ElevationCustomSize;
  f.floorTexture = e.floorTexture >= 0 && e.floorTexture <= 4 ? e.floorTexture : 1;
  for (int i = 0; i < 3; ++i) f.colour[i] = e.colour[i];
  f.floors = std::to_string(e.floors);
  f.tilesX = std::to_string(e.tilesX);
  f.tilesZ = std::to_string(e.tilesZ);
  f.sizeX = decimal(e.tileSizeX);
  f.sizeZ = decimal(e.tileSizeZ);
  f.textureName = e.hasCustomTexture ? e.customTextureName : std::string();
  return f;
}

// Updates an existing form instead of making a new one, so fields the current layout does not show
// keep their values.
void readElevationForm(const Window& w, ElevationForm& f) {
  f.kind = selectedOf(w, ELEVATION_KIND, f.kind);
  f.textureChoice = selectedOf(w, ELEVATION_TEXTURE_TYPE, f.textureChoice);
  if (widgetDataAs<OptionListData>(w, ELEVATION_TILES_BY)) {
    // The fields shown are those of the choice the window was laid out with (the list itself may
    // already show the new choice).
    if (widgetDataAs<GroupBoxData>(w, ELEVATION_SIZE_GROUP)) {
      // The same two boxes hold sizes or counts, and only the group box around them tells which.
      // Going by the list would store a typed count as a size just after the choice changed.
      readEdit(w, ELEVATION_TILES_X, f.sizeX);
      readEdit(w, ELEVATION_TILES_Z, f.sizeZ);
    } else if (widgetDataAs<GroupBoxData>(w, ELEVATION_COUNT_GROUP)) {
      readEdit(w, ELEVATION_TILES_X, f.tilesX);
      readEdit(w, ELEVATION_TILES_Z, f.tilesZ);
    }
    // Changing from counts to sizes stores the typed counts in tilesX and tilesZ, then sets
    // bySize, and the next layout shows sizeX and sizeZ.
    f.bySize = selectedOf(w, ELEVATION_TILES_BY, f.bySize ? 1 : 0) == 1;
  }
  f.floorTexture = selectedOf(w, ELEVATION_FLOOR_TEXTURE, f.floorTexture);
  if (const auto* picker = widgetDataAs<ColorPickerData>(w, ELEVATION_COLOUR)) {
    f.colour[0] = picker->red;
    f.colour[1] = picker->green;
    f.colour[2] = picker->blue;
  }
  readEdit(w, ELEVATION_FLOORS, f.floors);
}

void layoutElevationWindow(Window& w, const ElevationForm& f) {
  // Removes all widgets together with any text typed into them.
  w.widgets.clear();
  // The focus is an index into the list just cleared; kept, it could point at a different widget
  // or past the end.
  w.focusIndex = -1;
  addLabel(w, 5, R(10, 5, 110, 20), "Elevation Type");
  addOptionList(w, ELEVATION_KIND, R(10, 20, 110, 65), {"COLUMN", "BUILDING", "TERRAIN"}, f.kind);
  addLabel(w, 5, R(130, 5, 250, 20), "Texture Type");
  addOptionList(w, ELEVATION_TEXTURE_TYPE, R(130, 20, 250, 65), {"Mimic Terrain", "Floor", "Custom"},
                f.textureChoice);
  addLabel(w, 5, R(10, 75, 180, 90), "Color");
  addColorPicker(w, ELEVATION_COLOUR, R(10, 90, 180, 135), f.colour[0], f.colour[1], f.colour[2]);
  addLabel(w, 5, R(200, 75, 330, 90), "Number of Floors");
  addEditBox(w, ELEVATION_FLOORS, R(200, 90, 260, 105), f.floors.c_str(), VALIDATE_INTEGER, 1, kMaxElevationFloors);
  // Mimic Terrain has no tile fields, as its coordinates come from the floor's own settings.
  if (f.textureChoice == 1 || f.textureChoice == 2) {
    addLabel(w, 5, R(10, 145, 160, 160), "Type of tiles");
    addOptionList(w, ELEVATION_TILES_BY, R(10, 160, 160, 190), {"Number of Tiles", "Size of Tiles (m)"},
                  f.bySize ? 1 : 0);
    if (f.bySize) {
      // The group's id is more than decoration: readElevationForm uses it to tell sizes from
      // counts.
      addGroupBox(w, ELEVATION_SIZE_GROUP, R(170, 145, 330, 210), "Tile Size");
      addLabel(w, 5, R(180, 165, 205, 180), "SX:");
      addEditBox(w, ELEVATION_TILES_X, R(210, 165, 290, 180), f.sizeX.c_str(), VALIDATE_DECIMAL, 1, 10000);
      addLabel(w, 5, R(180, 185, 205, 200), "SZ:");
      addEditBox(w, ELEVATION_TILES_Z, R(210, 185, 290, 200), f.sizeZ.c_str(), VALIDATE_DECIMAL, 1, 10000);
    } else {
      addGroupBox(w, ELEVATION_COUNT_GROUP, R(170, 145, 330, 210), "Number of Tiles");
      addLabel(w, 5, R(180, 165, 205, 180), "X:");
      addEditBox(w, ELEVATION_TILES_X, R(210, 165, 290, 180), f.tilesX.c_str(), VALIDATE_INTEGER, 1, 1000);
      addLabel(w, 5, R(180, 185, 205, 200), "Z:");
      addEditBox(w, ELEVATION_TILES_Z, R(210, 185, 290, 200), f.tilesZ.c_str(), VALIDATE_INTEGER, 1, 1000);
    }
  }
  if (f.textureChoice == 1) {
    addLabel(w, 5, R(10, 220, 160, 235), "Floor Texture");
    addOptionList(w, ELEVATION_FLOOR_TEXTURE, R(10, 235, 110, 310), {"TILES", "SAND", "WORLD", "GRID", "CUSTOM"},
                  f.floorTexture);
  } else if (f.textureChoice == 2) {
    addLabel(w, 5, R(10, 220, 160, 235), "Custom Texture");
    // Has an id of its own, unlike the plain captions, which share 5.
    addLabel(w, ELEVATION_TEXTURE_NAME, R(10, 235, 330, 250),
             f.textureName.empty() ? "No Texture Loaded" : f.textureName.c_str());
    addButton(w, ELEVATION_LOAD_TEXTURE, R(10, 255, 120, 275), "LOADTEXTURE", "Load Texture");
  }
  addButton(w, ELEVATION_APPLY, R(80, 325, 150, 345), "APPLY", "APPLY");
  addButton(w, ELEVATION_CANCEL, R(190, 325, 260, 345), "CANCEL", "CANCEL");
}

// Both false returns come before any setting is changed, so `next` then equals `current`.
bool applyElevationForm(const ElevationForm& f, const Elevation& current, bool customFloorLoaded, Elevation& next) {
  next = current;
  double x = 0, z = 0;
  // The two numbers count as a pair: one bad entry drops both.
  const bool tilesValid = f.bySize ? validNumber(f.sizeX, 1, 10000, true, x) && validNumber(f.sizeZ, 1, 10000, true, z)
                                   : validNumber(f.tilesX, 1, 1000, false, x) && validNumber(f.tilesZ, 1, 1000, false, z);
  switch (f.textureChoice) {
    // Tile numbers and floor texture in the record stay as they were, whatever the form holds.
    case 0: next.textureType = ElevationMimicTerrain; break;
    case 1:
      if (!tilesValid) {
        // The setters below store a type and its numbers together, so with a bad entry they are
        // given the current numbers and only the type and texture change.
        x = f.bySize ? current.tileSizeX : current.tilesX;
        z = f.bySize ? current.tileSizeZ : current.tilesZ;
      }
      if (f.bySize)
        setElevationFloorTileSize(next, f.floorTexture, static_cast<float>(x), static_cast<float>(z), customFloorLoaded);
      else
        setElevationFloorTiles(next, f.floorTexture, static_cast<int32_t>(x), static_cast<int32_t>(z), customFloorLoaded);
      break;
    case 2:
      // A custom type needs a loaded texture, so the whole form is refused, including its colour
      // and floors.
      if (!current.hasCustomTexture) return false;
      next.textureType = f.bySize ? ElevationCustomSize : ElevationCustomTiles;
      // With invalid numbers the type still changes, and the tile values copied from `current`
      // remain.
      if (tilesValid && f.bySize) {
        next.tileSizeX = static_cast<float>(x);
        next.tileSizeZ = static_cast<float>(z);
      } else if (tilesValid) {
        next.tilesX = static_cast<int32_t>(x);
        next.tilesZ = static_cast<int32_t>(z);
      }
      break;
    default: return false;
  }
  for (int i = 0; i < 3; ++i) next.colour[i] = f.colour[i];
  // A whole number out of 1-15 is clamped to it ("20" gives 15); anything else keeps the floors.
  double floors = 0;
  // The wide range lets 20 through as a valid number, so that setElevationSize can reduce it to
  // 15; a range of 1 to 15 would reject it and keep the old count.
  const int32_t n = validNumber(f.floors, -1000000, 1000000, false, floors) ? static_cast<int32_t>(floors)
                                                                           : current.floors;
  // Width, depth and floor height are passed back unchanged, but any below its minimum is raised
  // on the way.
  setElevationSize(next, n, next.width, next.depth, next.floorHeight);
  if (f.kind >= ElevationColumn && f.kind <= ElevationTerrain) next.kind = f.kind;
  return true;
}

}  // namespace topo
