// The toolkit's plain fills and its pictures drawn at their own size go through other engine
// calls than the obvious ones (ui/draw_2d.cpp says why); their pixels must be those of the
// obvious calls. Drawn in the program's own kind of window (8x antialiasing, stencil) under the
// test runner's private Xvfb, over a gradient so that blending shows.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

#include "app/window_parameters.h"
#include "platform/ticks.h"
#include "ui/draw_2d.h"

namespace topo {
namespace {

using irr::core::recti;
using irr::video::SColor;

// One device and one picture serve the whole suite. A test calls frame() once with the engine's
// own call and once with the toolkit's, then differing() must count zero pixels between the two.
class DrawForms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    irr::SIrrlichtCreationParameters p = programWindowParameters();
    p.LoggingLevel = irr::ELL_NONE;
    // Tries up to five times, 200 ms apart, and stops at the first device. If none comes, both
    // statics stay null and SetUp() fails each test instead of letting it use a null pointer.
    for (int attempt = 0; attempt < 5 && !device; ++attempt) {
      device = irr::createDeviceEx(p);
      if (!device) platform::sleepMs(200);
    }
    if (!device) return;
    irr::video::IVideoDriver* d = device->getVideoDriver();
    // Must be set before addTexture() below: a 16-bit texture would lose the low bits of colour
    // and alpha that the comparison relies on.
    d->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
    d->disableFeature(irr::video::EVDF_MIP_MAP_AUTO_UPDATE, true);
    // A picture whose every pixel differs from its neighbours, with alpha from 0 to 255, so
    // that a texel off by one or a wrong blend shows.
    irr::video::IImage* image = d->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(64, 64));
    // Alpha is x * 4 + y, wrapped at 256: pixel (1, 0) gets alpha 4, red 37, green 0 and blue 29,
    // while (63, 3) reaches alpha 255.
    for (unsigned y = 0; y < 64; ++y)
      for (unsigned x = 0; x < 64; ++x)
        image->setPixel(x, y, SColor((x * 4 + y) & 255, (x * 37) & 255, (y * 53) & 255, ((x ^ y) * 29) & 255));
    picture = d->addTexture("draw forms picture", image);
    // Gives back the reference from createImage(); the texture has its own copy of the pixels and
    // belongs to the driver, so picture needs no drop of its own.
    image->drop();
  }
  static void TearDownTestSuite() {
    if (device) device->drop();
    device = nullptr;
    picture = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(device, nullptr) << "no OpenGL device under Xvfb";
    ASSERT_NE(picture, nullptr);
  }

  // The back buffer after a gradient background and `draw`.
  std::vector<uint8_t> frame(const std::function<void(irr::video::IVideoDriver*)>& draw) {
    irr::video::IVideoDriver* d = device->getVideoDriver();
    device->run();
    d->beginScene(true, true, SColor(0xFFC0C0FF));
    d->draw2DRectangle(recti(0, 0, 1024, 700), SColor(255, 20, 200, 90), SColor(255, 240, 30, 10),
                       SColor(255, 0, 0, 255), SColor(255, 250, 250, 250));
    draw(d);
    glFinish();
    const irr::core::dimension2du size = d->getScreenSize();
    std::vector<uint8_t> pixels(size.Width * size.Height * 4);
    // The pixels must be read before endScene(), which swaps the buffers and leaves the back
    // buffer's contents undefined. Rows come bottom first, which does no harm as both frames are
    // read alike.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    d->endScene();
    return pixels;
  }

  // The number of pixels that differ between two frames.
  static size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Frames of unequal size give a non-zero count, so they can't pass as equal and the loop
    // doesn't read past the shorter one.
    if (a.size() != b.size()) return a.size() + b.size();
    size_t n = 0;
    // Steps by whole RGBA pixels and leaves out the alpha byte, as the visible colours are what
    // must agree.
    for (size_t i = 0; i < a.size(); i += 4)
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
  }

  static irr::IrrlichtDevice* device;
  static irr::video::ITexture* picture;
};

irr::IrrlichtDevice* DrawForms::device = nullptr;
irr::video::ITexture* DrawForms::picture = nullptr;

TEST_F(DrawForms, AFillHasThePixelsOfTheEngineOneColourRectangle) {
  struct Case {
    const char* what;
    recti box;
    SColor colour;
  } cases[] = {
      {"opaque", {100, 80, 420, 300}, SColor(255, 200, 40, 90)},
      {"half transparent", {100, 80, 420, 300}, SColor(128, 0, 0, 0)},
      {"nearly transparent", {300, 200, 900, 650}, SColor(7, 100, 150, 250)},
      {"a line one pixel high", {10, 57, 1000, 58}, SColor(64, 0, 0, 0)},
      {"a column one pixel wide", {511, 0, 512, 700}, SColor(200, 255, 255, 255)},
      {"past the screen's edges", {-40, -30, 1100, 40}, SColor(180, 30, 60, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto engine = frame([&](irr::video::IVideoDriver* d) { d->draw2DRectangle(c.colour, c.box); });
    const auto toolkit = frame([&](irr::video::IVideoDriver* d) {
      draw::fill(d, c.box.UpperLeftCorner.X, c.box.UpperLeftCorner.Y, c.box.LowerRightCorner.X,
                 c.box.LowerRightCorner.Y, c.colour);
    });
    EXPECT_EQ(differing(engine, toolkit), 0u);
    // Two forms that both draw nothing would also agree, so the fill is compared with the bare
    // gradient too.
    EXPECT_GT(differing(engine, frame([](irr::video::IVideoDriver*) {})), 0u) << "the fill shows";
  }
}

TEST_F(DrawForms, APictureAtItsOwnSizeHasThePixelsOfTheEngineScaledForm) {
  // The picture drawn at (100, 100) ends at (164, 164), so partly leaves 34 by 40 pixels of it,
  // (130, 110) to (164, 150), and apart leaves none.
  const recti inside(0, 0, 1024, 700), partly(130, 110, 170, 150), apart(600, 600, 700, 650);
  struct Case {
    const char* what;
    int x, y;
    SColor tint;
    const recti* clip;
  } cases[] = {
      {"opaque", 100, 100, SColor(255, 255, 255, 255), nullptr},
      {"faded, as a window opening", 100, 100, SColor(17, 255, 255, 255), nullptr},
      {"tinted", 333, 222, SColor(200, 120, 255, 60), nullptr},
      {"clipped by a box holding it", 100, 100, SColor(255, 255, 255, 255), &inside},
      {"clipped to a part", 100, 100, SColor(160, 255, 255, 255), &partly},
      {"clipped away", 100, 100, SColor(255, 255, 255, 255), &apart},
      {"past the left and top edges", -20, -33, SColor(255, 255, 255, 255), nullptr},
      {"past the right and bottom edges", 990, 670, SColor(90, 255, 255, 255), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const recti box(c.x, c.y, c.x + 64, c.y + 64);
    const auto engine = frame([&](irr::video::IVideoDriver* d) {
      // The scaled call takes one colour for each corner; four equal ones make a flat tint. The
      // last argument turns on the picture's alpha.
      const SColor colours[4] = {c.tint, c.tint, c.tint, c.tint};
      d->draw2DImage(picture, box, recti(0, 0, 64, 64), c.clip, colours, true);
    });
    const auto toolkit =
        frame([&](irr::video::IVideoDriver* d) { draw::image(d, picture, c.x, c.y, c.x + 64, c.y + 64, c.tint, c.clip); });
    EXPECT_EQ(differing(engine, toolkit), 0u);
  }
  // A picture drawn at another size still goes through the scaled form.
  const auto engine = frame([&](irr::video::IVideoDriver* d) {
    // Half size: 64 by 64 texels go into 32 by 32 pixels, so a copy at the picture's own size
    // would show as a difference.
    const SColor white[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF)};
    d->draw2DImage(picture, recti(40, 40, 72, 72), recti(0, 0, 64, 64), nullptr, white, true);
  });
  EXPECT_EQ(differing(engine, frame([&](irr::video::IVideoDriver* d) {
              draw::image(d, picture, 40, 40, 72, 72, SColor(0xFFFFFFFF));
            })),
            0u);
}

}  // namespace
}  // namespace topo
