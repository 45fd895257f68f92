/*
 * Copies the OpenGL back buffer into a new engine image by way of a temporary byte array, turning
 * the row order upside down on the way.
 */
#include "scene/frame_capture.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace topo {

irr::video::IImage* captureBackBuffer(irr::video::IVideoDriver* driver) {
  if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL) return nullptr;
  const irr::core::dimension2du size = driver->getScreenSize();
  if (size.Width == 0 || size.Height == 0) return nullptr;
  const size_t row = static_cast<size_t>(size.Width) * 3;
  std::vector<uint8_t> pixels(row * size.Height);
  glReadBuffer(GL_BACK);
  // Rows must be packed without padding, because the array holds exactly Width * 3 bytes for each.
  // With OpenGL's default alignment of 4, a row 5 pixels wide would take 16 bytes instead of 15,
  // and the later rows would run past the array's end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGB,
               GL_UNSIGNED_BYTE, pixels.data());
  irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, size);
  if (!image) return nullptr;
  auto* out = static_cast<uint8_t*>(image->lock());
  if (!out) {
    image->drop();
    return nullptr;
  }
  // OpenGL rows run bottom-up; the engine keeps R8G8B8 pixels as red, green, blue bytes.
  for (uint32_t y = 0; y < size.Height; ++y)
    std::memcpy(out + static_cast<size_t>(y) * image->getPitch(), pixels.data() + (size.Height - 1 - y) * row, row);
  image->unlock();
  return image;
}

}  // namespace topo
