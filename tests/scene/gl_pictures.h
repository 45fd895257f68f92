#pragma once
// Pictures read back from OpenGL frames in the drawing tests, and how many of their pixels
// differ. Header-only.
#include <irrlicht.h>

#include <cstdlib>

namespace topo::testing {

// A captured picture, dropped with its holder.
struct Picture {
  irr::video::IImage* image = nullptr;
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() {
    if (image) image->drop();
  }
};

// Pixels whose red, green and blue differ by more than `tolerance` in sum (0: any difference).
inline int differingPixels(irr::video::IImage* a, irr::video::IImage* b, int tolerance = 24) {
  const auto size = a->getDimension();
  int n = 0;
  for (irr::u32 y = 0; y < size.Height; ++y)
    for (irr::u32 x = 0; x < size.Width; ++x) {
      const irr::video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
      if (std::abs(int(p.getRed()) - int(q.getRed())) + std::abs(int(p.getGreen()) - int(q.getGreen())) +
              std::abs(int(p.getBlue()) - int(q.getBlue())) > tolerance)
        ++n;
    }
  return n;
}

}  // namespace topo::testing
