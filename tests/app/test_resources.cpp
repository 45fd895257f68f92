// Loading the fonts and pictures into an OpenGL device (under the test's X server): every slot
// filled from the shipped data, the five normal maps, the two parts start-up loads them in, and
// the first failing file named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/resources.h"
#include "app/window_parameters.h"
#include "model/graphics_context.h"

using namespace topo;
namespace fs = std::filesystem;

namespace {

// One OpenGL device for the whole program: the engine does not reliably open many windows in
// one process under Xvfb. Each test loads into a fresh context on it.
irr::IrrlichtDevice* sharedDevice() {
  static irr::IrrlichtDevice* device = [] {
    irr::SIrrlichtCreationParameters p = programWindowParameters();
    p.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* d = irr::createDeviceEx(p);
    if (d) {
      d->getVideoDriver()->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
      d->getVideoDriver()->disableFeature(irr::video::EVDF_MIP_MAP_AUTO_UPDATE, true);
    }
    return d;
  }();
  return device;
}

GraphicsContext contextOn(irr::IrrlichtDevice* device) {
  GraphicsContext g;
  g.device = device;
  g.driver = device->getVideoDriver();
  g.sceneManager = device->getSceneManager();
  return g;
}

std::vector<uint8_t> pixels(irr::video::ITexture* t) {
  std::vector<uint8_t> out;
  if (!t) return out;
  const void* p = t->lock(irr::video::ETLM_READ_ONLY);
  if (!p) return out;
  out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + t->getPitch() * t->getSize().Height);
  t->unlock();
  return out;
}

// What loadResources wrote to its log.
struct Log {
  FILE* file = std::tmpfile();
  ~Log() {
    if (file) std::fclose(file);
  }
  std::string text() {
    std::string s;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) s += static_cast<char>(c);
    return s;
  }
};

struct TempCopy {
  fs::path root;
  TempCopy() {
    root = fs::temp_directory_path() / ("topo_resources_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* dir : {"fonts", "bitmaps"}) fs::copy(fs::path(TOPO_DATA_DIR) / dir, root / dir);
  }
  ~TempCopy() { fs::remove_all(root); }
  static inline int count = 0;
};

}  // namespace

TEST(Resources, TheShippedDataFillsEveryFontAndTextureSlot) {
  irr::IrrlichtDevice* device = sharedDevice();
  ASSERT_NE(device, nullptr) << "no OpenGL device";
  GraphicsContext g = contextOn(device);
  Log log;
  ASSERT_TRUE(loadResources(g, TOPO_DATA_DIR, log.file));
  EXPECT_EQ(log.text(), "");
  for (int i = 0; i <= FONT_SEGOE; ++i) EXPECT_NE(g.fonts[i], nullptr) << "font " << i;
  int count = 0;
  const TextureFile* order = textureLoadOrder(count);
  for (int i = 0; i < count; ++i) {
    irr::video::ITexture* t = g.textures[order[i].index];
    ASSERT_NE(t, nullptr) << order[i].name;
    // Named after its file, so that a later getTexture of the same file finds it.
    EXPECT_NE(std::string(t->getName().getPath().c_str()).find(order[i].file), std::string::npos) << order[i].name;
  }
  for (irr::video::ITexture* t : g.floorTextures) EXPECT_NE(t, nullptr);
  EXPECT_EQ(g.customFloorTexture, nullptr);
  EXPECT_NE(g.elevationTexture, nullptr);

  // Five textures of their own, each the height map turned into a normal map with amplitude
  // 3.5, exactly as the driver turns a fresh copy of it.
  irr::video::IVideoDriver* driver = g.driver;
  irr::video::IImage* height = driver->createImageFromFile((std::string(TOPO_DATA_DIR) + "/bitmaps/floor0_hm.png").c_str());
  ASSERT_NE(height, nullptr);
  irr::video::ITexture* reference = driver->addTexture("normal map reference", height);
  height->drop();
  ASSERT_NE(reference, nullptr);
  driver->makeNormalMapTexture(reference, 3.5f);
  const std::vector<uint8_t> expected = pixels(reference);
  const std::vector<uint8_t> plain = [&] {
    irr::video::IImage* again = driver->createImageFromFile((std::string(TOPO_DATA_DIR) + "/bitmaps/floor0_hm.png").c_str());
    irr::video::ITexture* t = driver->addTexture("height map reference", again);
    again->drop();
    std::vector<uint8_t> p = pixels(t);
    driver->removeTexture(t);
    return p;
  }();
  driver->removeTexture(reference);
  ASSERT_FALSE(expected.empty());
  EXPECT_NE(expected, plain);  // the reference really is a normal map
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(g.normalMaps[i], nullptr) << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(g.normalMaps[i], g.normalMaps[j]) << i << " " << j;
    EXPECT_EQ(std::string(g.normalMaps[i]->getName().getPath().c_str()).rfind("_kjashdajkrr", 0), 0u) << i;
    EXPECT_TRUE(pixels(g.normalMaps[i]) == expected) << "normal map " << i;
  }
  driver->removeAllTextures();
}

// The first part holds what the first frame of a start without a file draws; the second the
// rest, with the normal maps under the texture names the first part set aside for them.
TEST(Resources, TheFirstPartHoldsWhatTheFirstFrameDrawsAndTheSecondTheRest) {
  irr::IrrlichtDevice* device = sharedDevice();
  ASSERT_NE(device, nullptr) << "no OpenGL device";
  GraphicsContext g = contextOn(device);
  Log log;
  ResourceLoader loader(g.driver, TOPO_DATA_DIR);
  const int serial = g.textureSerial;
  ASSERT_TRUE(loader.loadFirstFrame(g, log.file));
  EXPECT_EQ(g.textureSerial, serial + 5);
  int fontCount = 0, textureCount = 0;
  const FontFile* fonts = fontLoadOrder(fontCount);
  const TextureFile* textures = textureLoadOrder(textureCount);
  EXPECT_NE(g.fonts[FONT_SMALL], nullptr);
  for (int i = 0; i < fontCount; ++i) EXPECT_EQ(g.fonts[fonts[i].index] != nullptr, fonts[i].firstFrame) << fonts[i].name;
  EXPECT_NE(g.fonts[FONT_SEGOE], nullptr);  // the toolkit's font: menus and window titles
  for (int i = 0; i < textureCount; ++i)
    EXPECT_EQ(g.textures[textures[i].index] != nullptr, textures[i].firstFrame) << textures[i].name;
  EXPECT_NE(g.textures[TEXTURE_SKY], nullptr);
  EXPECT_NE(g.textures[TEXTURE_PROJECTNETWORK], nullptr);
  EXPECT_NE(g.floorTextures[0], nullptr);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(g.floorTextures[i], nullptr) << i;
  for (irr::video::ITexture* t : g.normalMaps) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(g.elevationTexture, nullptr);

  ASSERT_TRUE(loader.loadRest(g, log.file));
  EXPECT_EQ(log.text(), "");
  for (int i = 0; i < fontCount; ++i) EXPECT_NE(g.fonts[fonts[i].index], nullptr) << fonts[i].name;
  for (int i = 0; i < textureCount; ++i) EXPECT_NE(g.textures[textures[i].index], nullptr) << textures[i].name;
  for (irr::video::ITexture* t : g.floorTextures) EXPECT_NE(t, nullptr);
  EXPECT_NE(g.elevationTexture, nullptr);
  EXPECT_EQ(g.textureSerial, serial + 5);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(g.normalMaps[i], nullptr) << i;
    EXPECT_EQ(std::string(g.normalMaps[i]->getName().getPath().c_str()), "_kjashdajkrr" + std::to_string(serial + i));
  }
  device->getVideoDriver()->removeAllTextures();
}

// The first file that cannot be loaded is named and loading stops there, whether the file is
// missing or damaged; the pictures still being decoded beside it are dropped. A missing file
// stops the first part even when the second reads it, so that an incomplete installation stops
// start-up before the window shows anything; a damaged one of the second part stops that part.
TEST(Resources, TheFirstFileThatFailsIsNamedByThePartThatFails) {
  irr::IrrlichtDevice* device = sharedDevice();
  ASSERT_NE(device, nullptr) << "no OpenGL device";
  struct Case {
    const char* file;
    bool damaged;     // else missing
    bool firstFails;  // else the first part passes and the second fails
    const char* message;
  } cases[] = {
      {"fonts/fontcourier.bmp", false, true, "Error Loading FONT_COURIER\n"},
      {"fonts/fontsegoe.png", true, true, "Error Loading FONT_SEGOE\n"},
      {"fonts/fontlucida.png", true, false, "Error Loading FONT_LUCIDA\n"},
      {"bitmaps/mouse.png", false, true, "Error Loading TEXTURE_MOUSE\n"},
      {"bitmaps/grab.png", true, true, "Error Loading TEXTURE_GRAB\n"},
      {"fonts/fontgraph.png", false, true, "Error Loading TEXTURE_FONTGRAPH\n"},
      {"fonts/fontgraph.png", true, false, "Error Loading TEXTURE_FONTGRAPH\n"},
      {"bitmaps/directory.png", true, false, "Error Loading TEXTURE_DIRECTORY\n"},
      {"bitmaps/text.png", true, true, "Error Loading TEXTURE_TEXT\n"},
      {"bitmaps/floor0.png", true, true, "Error Loading textureFloors\n"},
      {"bitmaps/floor2.png", false, true, "Error Loading textureFloors\n"},
      {"bitmaps/floor3.png", true, false, "Error Loading textureFloors\n"},
      {"bitmaps/floor0_hm.png", false, true, "Error Loading textureFloorsHeightmap\n"},
      {"bitmaps/floor0_hm.png", true, false, "Error Loading textureFloorsHeightmap\n"},
      {"bitmaps/elevation.png", false, true, "Error Loading textureElevation\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.damaged ? " damaged" : " missing"));
    TempCopy data;
    const fs::path file = data.root / c.file;
    if (c.damaged) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n not a picture";
    } else {
      fs::remove(file);
    }
    GraphicsContext g = contextOn(device);
    Log log;
    {
      ResourceLoader loader(g.driver, data.root.string());
      EXPECT_EQ(loader.loadFirstFrame(g, log.file), !c.firstFails);
      if (!c.firstFails) {
        EXPECT_FALSE(loader.loadRest(g, log.file));
      }
    }
    EXPECT_EQ(log.text(), c.message);
    // Both parts in one call fail alike.
    GraphicsContext again = contextOn(device);
    Log both;
    EXPECT_FALSE(loadResources(again, data.root.string(), both.file));
    EXPECT_EQ(both.text(), c.message);
    device->getVideoDriver()->removeAllTextures();
  }
}
