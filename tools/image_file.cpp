/*
 * Copies ARGB words into an engine image and lets the engine encode it to a file. One device,
 * created by the constructor and dropped by the destructor, supplies the video driver for every
 * write.
 */
#include "tools/image_file.h"

#include <irrlicht.h>

#include <cstring>
#include <stdexcept>

namespace topo::tools {

using namespace irr;

ImageWriter::ImageWriter() {
  SIrrlichtCreationParameters params;
  params.DriverType = video::EDT_NULL;
  params.LoggingLevel = ELL_ERROR;
  device_ = createDeviceEx(params);
  if (!device_) throw std::runtime_error("the engine's NULL driver is not available");
}

ImageWriter::~ImageWriter() { device_->drop(); }

bool ImageWriter::write(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
  if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * height) return false;
  video::IVideoDriver* driver = device_->getVideoDriver();
  video::IImage* image = driver->createImage(
      video::ECF_A8R8G8B8, core::dimension2d<u32>(static_cast<u32>(width), static_cast<u32>(height)));
  if (!image) return false;
  auto* dst = static_cast<uint8_t*>(image->lock());
  // Copied row by row, since the image's pitch may be larger than width * 4 bytes.
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + static_cast<size_t>(y) * image->getPitch(), argb.data() + static_cast<size_t>(y) * width,
                static_cast<size_t>(width) * 4);
  image->unlock();
  bool ok = driver->writeImageToFile(image, io::path(path.c_str()));
  // The image from createImage is owned here, so it is dropped whether or not the write succeeded.
  image->drop();
  return ok;
}

}  // namespace topo::tools
