#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/canvas.h"

namespace irr {
class IrrlichtDevice;
}

// Writes pictures with the engine's own image writers through a device of the engine's NULL
// driver, so the generated files are exactly what the engine's loaders read back.
namespace topo::tools {

class ImageWriter {
 public:
  ImageWriter();  // throws std::runtime_error when no NULL-driver device can be made
  ~ImageWriter();
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // Writes width x height ARGB words; the file kind follows the name: ".png" keeps the alpha
  // channel, ".bmp" holds the colours only. Returns false when the engine cannot write it.
  bool write(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);
  bool write(const std::string& path, const Canvas& canvas) {
    return write(path, canvas.width(), canvas.height(), canvas.toArgb());
  }

 private:
  irr::IrrlichtDevice* device_;
};

}  // namespace topo::tools
