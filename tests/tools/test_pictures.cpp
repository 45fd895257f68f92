// The generated pictures, read back with the engine: every file of the program's texture table
// and the scene pictures exist, load, show something, and tile where they are repeated.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <set>
#include <string>

using namespace irr;

namespace {

// The program's texture table: index and file under the data folder.
const char* const kTextureFiles[64] = {
    "/bitmaps/mouse.png", "/bitmaps/move.png", "/bitmaps/copy.png", "/bitmaps/paste.png", "/bitmaps/select.png",
    "/bitmaps/delete.png", "/bitmaps/expand.png", "/bitmaps/bend.png", "/bitmaps/shooks.png",
    "/bitmaps/groupbackground.png", "/bitmaps/group1.png", "/bitmaps/group2.png", "/bitmaps/group3.png",
    "/bitmaps/group4.png", "/bitmaps/winseloption.png", "/bitmaps/winseloption-selected.png",
    "/bitmaps/winarrowup.png", "/bitmaps/winarrowdown.png", "/bitmaps/windesp.png", "/bitmaps/wincheckbox.png",
    "/bitmaps/wincheckbox-selected.png", "/bitmaps/meshgroup.png", "/bitmaps/mesh.png", "/bitmaps/texture.png",
    "/bitmaps/window.png", "/bitmaps/hooks.png", "/bitmaps/directory.png", "/bitmaps/file.png",
    "/bitmaps/fileimage.png", "/bitmaps/filemesheditor.png", "/bitmaps/filediagram.png", "/bitmaps/meshIcon.png",
    "/bitmaps/cube.png", "/bitmaps/sphere.png", "/bitmaps/cilinder.png", "/bitmaps/torus.png",
    "/bitmaps/projectnetwork.png", "/bitmaps/projectdc.png", "/bitmaps/projectoffice.png",
    "/bitmaps/projectflow.png", "/bitmaps/error.png", "/bitmaps/warning.png", "/bitmaps/conn1.png",
    "/bitmaps/conn2.png", "/bitmaps/conn3.png", "/bitmaps/conn4.png", "/fonts/fontwebgl.png", "/bitmaps/sky.png",
    "/bitmaps/createelev.png", "/bitmaps/resizeelev.png", "/bitmaps/resizevelev.png", "/bitmaps/moveelev.png",
    "/bitmaps/moveelevtop.png", "/fonts/fontgraph.png", "/bitmaps/rotategraph.png", "/bitmaps/resizegraph.png",
    "/bitmaps/grab.png", "/bitmaps/ospf.png", "/bitmaps/ospfv3.png", "/bitmaps/isis.png", "/bitmaps/bgp.png",
    "/bitmaps/undo.png", "/bitmaps/redo.png", "/bitmaps/text.png"};

const char* const kScenePictures[] = {"/bitmaps/floor0.png", "/bitmaps/floor1.png", "/bitmaps/floor2.png",
                                      "/bitmaps/floor3.png", "/bitmaps/floor0_hm.png", "/bitmaps/elevation.png"};

bool isPowerOfTwo(u32 v) { return v && !(v & (v - 1)); }

float luminance(video::SColor c) { return 0.3f * c.getRed() + 0.59f * c.getGreen() + 0.11f * c.getBlue(); }

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_NULL;
    p.LoggingLevel = ELL_NONE;
    device = createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    driver = device->getVideoDriver();
  }
  void TearDown() override {
    if (device) device->drop();
  }
  video::IImage* load(const std::string& file) {
    return driver->createImageFromFile(io::path((std::string(TOPO_DATA_DIR) + file).c_str()));
  }
  IrrlichtDevice* device = nullptr;
  video::IVideoDriver* driver = nullptr;
};

TEST_F(Pictures, EveryTextureOfTheTableLoadsAndShowsSomething) {
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(kTextureFiles[i]);
    // The program loads them with the driver's texture loader.
    EXPECT_NE(driver->getTexture(io::path((std::string(TOPO_DATA_DIR) + kTextureFiles[i]).c_str())), nullptr);
    video::IImage* image = load(kTextureFiles[i]);
    ASSERT_NE(image, nullptr);
    core::dimension2d<u32> size = image->getDimension();
    EXPECT_TRUE(isPowerOfTwo(size.Width) && isPowerOfTwo(size.Height)) << size.Width << "x" << size.Height;
    EXPECT_GE(size.Width, 16u);
    std::set<u32> colours;
    int transparent = 0, opaque = 0;
    for (u32 y = 0; y < size.Height; ++y)
      for (u32 x = 0; x < size.Width; ++x) {
        video::SColor c = image->getPixel(x, y);
        if (c.getAlpha() == 0) ++transparent;
        if (c.getAlpha() == 255) ++opaque;
        colours.insert(c.color);
      }
    // A picture, not a flat square: several tones, and a real amount of drawing.
    EXPECT_GE(colours.size(), 8u);
    int total = static_cast<int>(size.Width * size.Height);
    // The sky is a backdrop, and the selection look's light map is multiplied over a whole
    // element: both are opaque.
    bool drawnOverSomething = i != 47 && i != 0;
    if (drawnOverSomething) {
      EXPECT_GT(transparent, 0) << "needs a transparent background";
      EXPECT_GT(total - transparent, total / 10) << "almost empty";
    } else {
      EXPECT_EQ(opaque, total);
    }
    image->drop();
  }
}

// Mean difference between two rows or two columns of a picture.
float edgeDifference(video::IImage* image, bool columns, u32 a, u32 b) {
  core::dimension2d<u32> size = image->getDimension();
  u32 n = columns ? size.Height : size.Width;
  float sum = 0;
  for (u32 k = 0; k < n; ++k) {
    video::SColor p = columns ? image->getPixel(a, k) : image->getPixel(k, a);
    video::SColor q = columns ? image->getPixel(b, k) : image->getPixel(k, b);
    sum += std::fabs(luminance(p) - luminance(q));
  }
  return sum / n;
}

TEST_F(Pictures, ScenePicturesAreOpaqueAndTileWithoutSeams) {
  for (const char* file : kScenePictures) {
    SCOPED_TRACE(file);
    video::IImage* image = load(file);
    ASSERT_NE(image, nullptr);
    core::dimension2d<u32> size = image->getDimension();
    ASSERT_TRUE(isPowerOfTwo(size.Width) && isPowerOfTwo(size.Height));
    float minL = 255, maxL = 0;
    for (u32 y = 0; y < size.Height; ++y)
      for (u32 x = 0; x < size.Width; ++x) {
        video::SColor c = image->getPixel(x, y);
        ASSERT_EQ(c.getAlpha(), 255u) << x << "," << y;
        minL = std::min(minL, luminance(c));
        maxL = std::max(maxL, luminance(c));
      }
    EXPECT_GT(maxL - minL, 20.0f) << "a flat picture";
    // Across the wrap, neighbouring pixels differ no more than neighbours inside the picture.
    for (bool columns : {true, false}) {
      u32 last = (columns ? size.Width : size.Height) - 1;
      float inside = 0;
      for (u32 k = 0; k < last; k += 8) inside = std::max(inside, edgeDifference(image, columns, k, k + 1));
      EXPECT_LE(edgeDifference(image, columns, last, 0), inside * 1.5f + 2) << (columns ? "left/right" : "top/bottom");
    }
    image->drop();
  }
  // The sky wraps around the horizon.
  video::IImage* sky = load("/bitmaps/sky.png");
  ASSERT_NE(sky, nullptr);
  u32 last = sky->getDimension().Width - 1;
  EXPECT_LE(edgeDifference(sky, true, last, 0), edgeDifference(sky, true, last / 2, last / 2 + 1) * 1.5f + 2);
  // Its top (the zenith) is a deeper blue than the horizon band.
  video::SColor zenith = sky->getPixel(0, 0), horizon = sky->getPixel(0, sky->getDimension().Height * 45 / 100);
  EXPECT_GT(zenith.getBlue(), zenith.getRed() + 60);
  EXPECT_LT(luminance(zenith), luminance(horizon));
  sky->drop();
}

TEST_F(Pictures, HeightMapFollowsTheTilesOfTheFirstFloor) {
  video::IImage* floor = load("/bitmaps/floor0.png");
  video::IImage* heights = load("/bitmaps/floor0_hm.png");
  ASSERT_TRUE(floor && heights);
  ASSERT_EQ(floor->getDimension(), heights->getDimension());
  // Where the relief is low (the grout) the floor is darker than where it is high (the tiles).
  double low = 0, high = 0;
  int lowCount = 0, highCount = 0;
  for (u32 y = 0; y < floor->getDimension().Height; ++y)
    for (u32 x = 0; x < floor->getDimension().Width; ++x) {
      float h = luminance(heights->getPixel(x, y));
      float l = luminance(floor->getPixel(x, y));
      if (h < 80) low += l, ++lowCount;
      if (h > 180) high += l, ++highCount;
    }
  ASSERT_GT(lowCount, 100);
  ASSERT_GT(highCount, 1000);
  EXPECT_GT(high / highCount, low / lowCount + 30);
  floor->drop();
  heights->drop();
}

TEST_F(Pictures, MessageIconsAndWidgetStatesReadAsTheirRoles) {
  // The error icon is mostly red, the warning icon mostly yellow.
  auto dominant = [&](const char* file, auto test) {
    video::IImage* image = load(file);
    int hits = 0, drawn = 0;
    for (u32 y = 0; y < image->getDimension().Height; ++y)
      for (u32 x = 0; x < image->getDimension().Width; ++x) {
        video::SColor c = image->getPixel(x, y);
        if (c.getAlpha() < 200) continue;
        ++drawn;
        if (test(c)) ++hits;
      }
    image->drop();
    return drawn ? static_cast<float>(hits) / drawn : 0.0f;
  };
  EXPECT_GT(dominant("/bitmaps/error.png", [](video::SColor c) { return c.getRed() > c.getGreen() + 80; }), 0.6f);
  EXPECT_GT(dominant("/bitmaps/warning.png",
                     [](video::SColor c) { return c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 120; }),
            0.6f);

  // The "on" states differ from the "off" states in the middle, where the mark is.
  const std::pair<const char*, const char*> states[] = {
      {"/bitmaps/wincheckbox.png", "/bitmaps/wincheckbox-selected.png"},
      {"/bitmaps/winseloption.png", "/bitmaps/winseloption-selected.png"},
      {"/bitmaps/winarrowup.png", "/bitmaps/winarrowdown.png"}};
  for (auto [off, on] : states) {
    SCOPED_TRACE(on);
    video::IImage* a = load(off);
    video::IImage* b = load(on);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->getDimension(), b->getDimension());
    u32 w = a->getDimension().Width, h = a->getDimension().Height;
    float difference = 0;
    for (u32 y = h / 4; y < h * 3 / 4; ++y)
      for (u32 x = w / 4; x < w * 3 / 4; ++x) difference += std::fabs(luminance(a->getPixel(x, y)) - luminance(b->getPixel(x, y)));
    EXPECT_GT(difference / (w * h / 4), 20.0f);
    a->drop();
    b->drop();
  }
}

}  // namespace
