// The start-up picture decoder on the engine's NULL driver (its image loaders are the same):
// pictures come back in order and whole, a file that cannot be read gives null in its place,
// and a decoder dropped half-way stops its worker and frees what was not taken.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/picture_decoder.h"

using namespace topo;

namespace {

struct NullDevice {
  irr::IrrlichtDevice* device = nullptr;
  NullDevice() {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(p);
  }
  ~NullDevice() {
    if (device) device->drop();
  }
};

std::string data(const char* file) { return std::string(TOPO_DATA_DIR) + file; }

}  // namespace

TEST(PictureDecoder, GivesEachPictureInOrderAndNullForOneThatCannotBeRead) {
  NullDevice engine;
  ASSERT_NE(engine.device, nullptr);
  irr::video::IVideoDriver* driver = engine.device->getVideoDriver();
  const std::vector<std::string> paths = {data("/bitmaps/floor2.png"), data("/bitmaps/missing.png"),
                                          data("/fonts/fontcourier.bmp"), data("/bitmaps/grab.png"),
                                          data("/fonts")};  // a folder is no picture either
  PictureDecoder decoder(driver, paths);
  ASSERT_EQ(decoder.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(decoder.path(i), paths[i]);
    irr::video::IImage* decoded = decoder.take(i);
    irr::video::IImage* direct = driver->createImageFromFile(paths[i].c_str());
    ASSERT_EQ(decoded == nullptr, direct == nullptr);
    if (direct) {
      EXPECT_EQ(decoded->getDimension(), direct->getDimension());
      EXPECT_EQ(decoded->getColorFormat(), direct->getColorFormat());
      ASSERT_EQ(decoded->getImageDataSizeInBytes(), direct->getImageDataSizeInBytes());
      EXPECT_EQ(0, memcmp(decoded->lock(), direct->lock(), decoded->getImageDataSizeInBytes()));
      decoded->unlock();
      direct->unlock();
      decoded->drop();
      direct->drop();
    }
  }
  EXPECT_EQ(decoder.take(paths.size()), nullptr);  // past the end: nothing, and no wait
}

TEST(PictureDecoder, ADecoderDroppedHalfWayStopsAndFreesTheRest) {
  NullDevice engine;
  ASSERT_NE(engine.device, nullptr);
  std::vector<std::string> paths;
  for (int round = 0; round < 20; ++round)
    for (const char* f : {"/bitmaps/floor2.png", "/bitmaps/sky.png", "/fonts/fontwebgl.png"}) paths.push_back(data(f));
  for (size_t taken : {size_t(0), size_t(1), size_t(30)}) {
    PictureDecoder decoder(engine.device->getVideoDriver(), paths);
    for (size_t i = 0; i < taken; ++i) {
      irr::video::IImage* image = decoder.take(i);
      ASSERT_NE(image, nullptr) << i;
      image->drop();
    }
  }  // each decoder ends here with pictures left (the sanitizer builds see what leaks or races)
}
