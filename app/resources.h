#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "model/graphics_context.h"

namespace topo {

class PictureDecoder;

struct TextureFile {
  int index;
  const char* file;  // below the installation folder
  const char* name;  // message name after "TEXTURE_"
};
// The texture table in load order.
const TextureFile* textureLoadOrder(int& count);
// The font files in load order (after the built-in font): index, file, message name.
struct FontFile {
  int index;
  const char* file;
  const char* name;
};
const FontFile* fontLoadOrder(int& count);

// The picture files loadResources reads, in its order: the texture table, the four floors, the
// floor height map, the elevation picture.
std::vector<std::string> resourcePicturePaths(const std::string& installPath);

// Loads the fonts, the texture table and the floor textures. At the first file that fails it
// writes "Error Loading NAME" and a line end to `log` and returns false. The pictures come from
// `decoding` when the caller started decoding resourcePicturePaths(installPath) earlier, else
// from a decoder of its own.
bool loadResources(GraphicsContext& g, const std::string& installPath, FILE* log = stdout,
                   PictureDecoder* decoding = nullptr);

// The engine's texture named "_kjashdajkrr<serial>" made from an image; the serial advances.
std::string nextTextureName(GraphicsContext& g);

}  // namespace topo
