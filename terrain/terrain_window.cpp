/*
 * Fills the terrain settings window from a FloorSettings and turns one changed list back into
 * settings. On the way in, a value becomes a list entry by comparison with ascending limits; on
 * the way back, the entry picks a value from a table. Position is the only link between a list's
 * texts, its limits and its values, so all three must change together.
 */
#include "terrain/terrain_window.h"

#include "editing/app_state.h"

namespace topo {

namespace {

constexpr float kSizes[] = {5, 10, 25, 50, 75, 100};
// One limit fewer than kSizes, since the last entry takes whatever is left. 30 m is not below 26
// but is below 51, so it falls under entry 3, which reads back as 50.
constexpr float kSizeBelow[] = {6, 11, 26, 51, 76};
constexpr float kTiles[] = {1, 2, 5, 10, 20, 25, 50, 75, 100, 150, 200, 300};
constexpr float kTilesBelow[] = {1.5f, 3, 6, 11, 21, 26, 51, 76, 101, 151, 201};

template <size_t N>
int32_t entryBelow(float v, const float (&below)[N]) {
  // The first limit above v wins, so the limits must ascend; a value equal to a limit moves on to
  // the next entry.
  for (size_t i = 0; i < N; ++i)
    if (v < below[i]) return static_cast<int32_t>(i);
  return static_cast<int32_t>(N);
}

template <size_t N>
float entryValue(int32_t entry, const float (&values)[N]) {
  // Entries outside the table are clamped: -1 gives the first value, one past the end gives the
  // last.
  if (entry < 0) entry = 0;
  if (entry >= static_cast<int32_t>(N)) entry = static_cast<int32_t>(N) - 1;
  return values[entry];
}

int32_t selectedOf(const Window& w, uint16_t id) {
  const auto* list = widgetDataAs<OptionListData>(w, id);
  return list ? list->selected : -1;
}

UiRect R(int l, int t, int r, int b) { return UiRect{l, t, r, b}; }

}  // namespace

int32_t sizeEntry(float metres) { return entryBelow(metres, kSizeBelow); }
int32_t tilesEntry(float tiles) { return entryBelow(tiles, kTilesBelow); }
int32_t heightEntry(float metres) { return metres < 6 ? 0 : 1; }
float sizeEntryValue(int32_t entry) { return entryValue(entry, kSizes); }
float tilesEntryValue(int32_t entry) { return entryValue(entry, kTiles); }
float heightEntryValue(int32_t entry) { return entry == 1 ? 10.0f : 5.0f; }

void showTerrainWindow(Window& w, const FloorSettings& f, const std::string& customName) {
  clearWindow(w);
  buildWindow(w, "Terrain Settings", fixedWindowId(WIN_TERRAIN), R(180, 120, 850, 395), 0);
  addLabel(w, 5, R(10, 5, 90, 20), "WIDTH (m)");
  addOptionList(w, TERRAIN_WIDTH, R(10, 20, 90, 110), {"5", "10", "25", "50", "75", "100"}, sizeEntry(f.sx));
  addLabel(w, 5, R(100, 5, 180, 20), "DEPTH (m)");
  addOptionList(w, TERRAIN_DEPTH, R(100, 20, 180, 110), {"5", "10", "25", "50", "75", "100"}, sizeEntry(f.sy));
  const std::initializer_list<const char*> tiles = {"1",  "2",   "5",   "10",  "20",  "25",
                                                    "50", "75", "100", "150", "200", "300"};
  addLabel(w, 5, R(190, 5, 270, 20), "TILES X");
  addOptionList(w, TERRAIN_TILES_X, R(190, 20, 270, 200), tiles, tilesEntry(f.tx));
  addLabel(w, 5, R(280, 5, 360, 20), "TILES Z");
  addOptionList(w, TERRAIN_TILES_Z, R(280, 20, 360, 200), tiles, tilesEntry(f.ty));
  addLabel(w, 5, R(370, 5, 450, 20), "LEVELS");
  // Entries count from 0 and levels from 1, so 3 levels select entry 2; terrainSettingsFor adds
  // the 1 back.
  addOptionList(w, TERRAIN_LEVELS, R(370, 20, 450, 80), {"1", "2", "3", "4"}, f.nlevels - 1);
  addLabel(w, 5, R(460, 5, 560, 20), "SHAPE");
  // The shape is stored as the entry itself, as is the texture below, so reordering these texts
  // changes what existing values mean.
  addOptionList(w, TERRAIN_SHAPE, R(460, 20, 560, 50), {"BUILDING", "PIRAMID"}, f.shape);
  addLabel(w, 5, R(460, 70, 560, 85), "HEIGHT");
  addOptionList(w, TERRAIN_HEIGHT, R(460, 85, 560, 115), {"5", "10"}, heightEntry(f.height));
  addLabel(w, 5, R(570, 5, 660, 20), "TEXTURE");
  addOptionList(w, TERRAIN_TEXTURE, R(570, 20, 660, 95), {"TILES", "SAND", "WORLD", "GRID", "CUSTOM"}, f.texture);
  addLabel(w, 5, R(10, 215, 200, 230), "CUSTOM TEXTURE");
  addLabel(w, TERRAIN_CUSTOM_NAME, R(10, 230, 450, 245), customName.c_str());
  addButton(w, TERRAIN_LOAD_TEXTURE, R(460, 225, 600, 245), "LOADTEXTURE", "LOAD TEXTURE");
}

bool terrainSettingsFor(const Window& w, const FloorSettings& current, uint16_t changed, FloorSettings& next) {
  // Copied first, so next equals current whenever the result is false.
  next = current;
  const int32_t entry = selectedOf(w, changed);
  // Covers a widget without list data as well as a list with a negative selection.
  if (entry < 0) return false;
  switch (changed) {
    case TERRAIN_WIDTH: next.sx = sizeEntryValue(entry); return true;
    case TERRAIN_DEPTH: next.sy = sizeEntryValue(entry); return true;
    case TERRAIN_TILES_X: next.tx = tilesEntryValue(entry); return true;
    case TERRAIN_TILES_Z: next.ty = tilesEntryValue(entry); return true;
    case TERRAIN_LEVELS: next.nlevels = entry + 1; return true;
    case TERRAIN_SHAPE: next.shape = entry; return true;
    case TERRAIN_HEIGHT: next.height = heightEntryValue(entry); return true;
    case TERRAIN_TEXTURE: next.texture = entry; return true;
    default: return false;
  }
}

}  // namespace topo
