#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/canvas.h"
#include "tools/picture_kit.h"

// Every picture file the program ships: the 64 entries of the texture table (except the two
// font pictures, which the font generator makes), the floor pictures, the floor height map,
// the sky and the elevation side texture.
namespace topo::tools {

struct PictureFile {
  int textureIndex;  // index in the program's texture table, -1 for the floor and scene pictures
  std::string file;  // relative to the data folder
  std::function<Canvas(PictureFonts&)> draw;
};

std::vector<PictureFile> shippedPictures();

// Drawing groups, one file each.
Canvas drawToolbarPicture(PictureFonts& fonts, int textureIndex);   // tools and editor pictures
Canvas drawWidgetPicture(PictureFonts& fonts, int textureIndex);    // window parts and messages
Canvas drawDocumentPicture(PictureFonts& fonts, int textureIndex);  // file kinds, new-diagram kinds
Canvas drawFloorPicture(int floor);  // 0 tiles, 1 sand, 2 world map, 3 grid
Canvas drawFloorHeightMap();         // the relief of the tiles of floor 0
Canvas drawSky();
Canvas drawElevationSide();

}  // namespace topo::tools
