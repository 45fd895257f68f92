#pragma once
#include <cstdio>
#include <string>

#include "model/graphics_context.h"

namespace topo {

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

// Loads the fonts, the texture table and the floor textures. At the first file that fails it
// writes "Error Loading NAME" and a line end to `log` and returns false.
bool loadResources(GraphicsContext& g, const std::string& installPath, FILE* log = stdout);

// The engine's texture named "_kjashdajkrr<serial>" made from an image; the serial advances.
std::string nextTextureName(GraphicsContext& g);

}  // namespace topo
