#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/graphics_context.h"

namespace topo {

class PictureDecoder;

struct TextureFile {
  int index;
  const char* file;  // below the installation folder
  const char* name;  // message name after "TEXTURE_"
  bool firstFrame;   // drawn by the first frame of a start without a file
};
// The texture table in load order.
const TextureFile* textureLoadOrder(int& count);
// The font files in load order (after the built-in font): index, file, message name, and
// whether the first frame draws with it.
struct FontFile {
  int index;
  const char* file;
  const char* name;
  bool firstFrame;
};
const FontFile* fontLoadOrder(int& count);

// The picture files a ResourceLoader decodes, in its order: the textures of the first frame (in
// table order) and the first floor, then the other textures, floors 1 to 3, the floor height map
// and the elevation picture.
std::vector<std::string> resourcePicturePaths(const std::string& installPath);

// Loads the fonts, the texture table, the floor textures, the normal maps and the elevation
// picture in two parts, decoding the pictures on a worker from the moment it is made. The first
// part is what the first frame of a start without a file draws: the built-in font and the
// toolkit's font, the pictures of the toolbar, of the "New Diagram" window and of the sky, and
// the first floor. The rest (the fonts of edit fields, labels and texts, the pictures of windows
// and tools that open later, the other floors, the normal maps, the elevation picture) can wait
// until that frame is up. At the first file that fails, each part writes "Error Loading NAME" and
// a line end to `log` and returns false; the first part also fails for a file of the rest that is
// missing, so that an incomplete installation still stops before the window shows anything.
class ResourceLoader {
 public:
  ResourceLoader(irr::video::IVideoDriver* driver, std::string installPath);
  ~ResourceLoader();
  ResourceLoader(const ResourceLoader&) = delete;
  ResourceLoader& operator=(const ResourceLoader&) = delete;

  bool loadFirstFrame(GraphicsContext& g, FILE* log);
  // After loadFirstFrame succeeded.
  bool loadRest(GraphicsContext& g, FILE* log);

 private:
  irr::video::ITexture* nextTexture(GraphicsContext& g);
  // The files of the rest with their message names, in the order loadRest reads them.
  std::vector<std::pair<std::string, std::string>> laterFiles() const;

  std::string installPath_;
  std::unique_ptr<PictureDecoder> pictures_;
  size_t next_ = 0;  // the next picture to take
  int firstNormalMapSerial_ = 0;
};

// Both parts in turn, with a loader of its own when none is given.
bool loadResources(GraphicsContext& g, const std::string& installPath, FILE* log = stdout,
                   ResourceLoader* loading = nullptr);

}  // namespace topo
