#include "app/resources.h"

#include <memory>
#include <vector>

#include "app/picture_decoder.h"

using namespace irr;

namespace topo {

namespace {

const FontFile kFonts[] = {
    {FONT_COURIER, "/fonts/fontcourier.bmp", "FONT_COURIER"},
    {FONT_ANDALUS, "/fonts/fontandalus.png", "FONT_ANDALUS"},
    {FONT_LUCIDA, "/fonts/fontlucida.png", "FONT_LUCIDA"},
    {FONT_HAET, "/fonts/fonthaettenschweiler.bmp", "FONT_HAET"},
    {FONT_SEGOE, "/fonts/fontsegoe.png", "FONT_SEGOE"},
};

#define T(i, f, n) {i, f, n}
const TextureFile kTextures[] = {
    T(0, "/bitmaps/mouse.png", "MOUSE"),
    T(2, "/bitmaps/copy.png", "COPY"),
    T(3, "/bitmaps/paste.png", "PASTE"),
    T(1, "/bitmaps/move.png", "MOVE"),
    T(56, "/bitmaps/grab.png", "GRAB"),
    T(4, "/bitmaps/select.png", "SELECT"),
    T(5, "/bitmaps/delete.png", "DELETE"),
    T(6, "/bitmaps/expand.png", "EXPANDTOOLBAR"),
    T(7, "/bitmaps/bend.png", "BEND"),
    T(8, "/bitmaps/shooks.png", "SHOWHOOKS"),
    T(9, "/bitmaps/groupbackground.png", "GROUPBACKGROUND"),
    T(10, "/bitmaps/group1.png", "GROUP1"),
    T(11, "/bitmaps/group2.png", "GROUP2"),
    T(12, "/bitmaps/group3.png", "GROUP3"),
    T(13, "/bitmaps/group4.png", "GROUP4"),
    T(14, "/bitmaps/winseloption.png", "WINSELECTOPTION"),
    T(15, "/bitmaps/winseloption-selected.png", "WINSELECTOPTION_SELECTED"),
    T(16, "/bitmaps/winarrowup.png", "WINARROWUP"),
    T(17, "/bitmaps/winarrowdown.png", "WINARROWDOWN"),
    T(18, "/bitmaps/windesp.png", "WINBARRADESPLAZAMIENTO"),
    T(19, "/bitmaps/wincheckbox.png", "WINCHECKBOX"),
    T(20, "/bitmaps/wincheckbox-selected.png", "WINCHECKBOX_SELECTED"),
    T(21, "/bitmaps/meshgroup.png", "MESHGROUP"),
    T(22, "/bitmaps/mesh.png", "MESH"),
    T(23, "/bitmaps/texture.png", "TEXTURE"),
    T(24, "/bitmaps/window.png", "WINDOW"),
    T(25, "/bitmaps/hooks.png", "HOOKS"),
    T(26, "/bitmaps/directory.png", "DIRECTORY"),
    T(27, "/bitmaps/file.png", "FILE"),
    T(28, "/bitmaps/fileimage.png", "FILEIMAGE"),
    T(29, "/bitmaps/filemesheditor.png", "FILEMESHEDITOR"),
    T(30, "/bitmaps/filediagram.png", "FILEDIAGRAM"),
    T(31, "/bitmaps/meshIcon.png", "MESHICON"),
    T(32, "/bitmaps/cube.png", "CUBE"),
    T(33, "/bitmaps/sphere.png", "SPHERE"),
    T(34, "/bitmaps/cilinder.png", "CILINDER"),
    T(35, "/bitmaps/torus.png", "TORUS"),
    T(36, "/bitmaps/projectnetwork.png", "PROJECTNETWORK"),
    T(37, "/bitmaps/projectdc.png", "PROJECTDC"),
    T(38, "/bitmaps/projectoffice.png", "PROJECTOFFICE"),
    T(39, "/bitmaps/projectflow.png", "PROJECTFLOW"),
    T(40, "/bitmaps/error.png", "ERROR"),
    T(41, "/bitmaps/warning.png", "WARNING"),
    T(42, "/bitmaps/conn1.png", "CONN1"),
    T(43, "/bitmaps/conn2.png", "CONN2"),
    T(44, "/bitmaps/conn3.png", "CONN3"),
    T(45, "/bitmaps/conn4.png", "CONN4"),
    T(46, "/fonts/fontwebgl.png", "FONTWEBGL"),
    T(53, "/fonts/fontgraph.png", "FONTGRAPH"),
    T(47, "/bitmaps/sky.png", "SKY"),
    T(48, "/bitmaps/createelev.png", "CREATEELEV"),
    T(49, "/bitmaps/resizeelev.png", "RESIZEELEV"),
    T(50, "/bitmaps/resizevelev.png", "RESIZEVELEV"),
    T(51, "/bitmaps/moveelev.png", "MOVEELEV"),
    T(52, "/bitmaps/moveelevtop.png", "MOVEELEVTOP"),
    T(54, "/bitmaps/rotategraph.png", "ROTATEGRAPH"),
    T(55, "/bitmaps/resizegraph.png", "RESIZEGRAPH"),
    T(57, "/bitmaps/ospf.png", "OSPF"),
    T(58, "/bitmaps/ospfv3.png", "OSPFV3"),
    T(59, "/bitmaps/isis.png", "ISIS"),
    T(60, "/bitmaps/bgp.png", "BGP"),
    T(61, "/bitmaps/undo.png", "UNDO"),
    T(62, "/bitmaps/redo.png", "REDO"),
    T(63, "/bitmaps/text.png", "TEXT"),
};
#undef T

bool failed(FILE* log, const char* name) {
  if (log) {
    fprintf(log, "Error Loading %s\n", name);
    fflush(log);
  }
  return false;
}

// The texture of a picture file as the driver's getTexture makes it: one already loaded under the
// file's name is used again, a new one is named after the file's absolute path. Takes `image`.
video::ITexture* textureFromDecoded(video::IVideoDriver* driver, io::IFileSystem* files, const std::string& path,
                                    video::IImage* image) {
  const io::path absolute = files ? files->getAbsolutePath(path.c_str()) : io::path(path.c_str());
  video::ITexture* texture = driver->findTexture(absolute);
  if (!texture) texture = driver->findTexture(path.c_str());
  if (!texture && image) texture = driver->addTexture(absolute, image);
  if (image) image->drop();
  return texture;
}

}  // namespace

const TextureFile* textureLoadOrder(int& count) {
  count = static_cast<int>(sizeof(kTextures) / sizeof(kTextures[0]));
  return kTextures;
}

std::vector<std::string> resourcePicturePaths(const std::string& installPath) {
  // The textures, the floors, the floor height map and the elevation picture, in that order.
  std::vector<std::string> paths;
  for (const TextureFile& t : kTextures) paths.push_back(installPath + t.file);
  for (int i = 0; i < 4; ++i) paths.push_back(installPath + "/bitmaps/floor" + std::to_string(i) + ".png");
  paths.push_back(installPath + "/bitmaps/floor0_hm.png");
  paths.push_back(installPath + "/bitmaps/elevation.png");
  return paths;
}

const FontFile* fontLoadOrder(int& count) {
  count = static_cast<int>(sizeof(kFonts) / sizeof(kFonts[0]));
  return kFonts;
}

std::string nextTextureName(GraphicsContext& g) {
  return "_kjashdajkrr" + std::to_string(g.textureSerial++);
}

bool loadResources(GraphicsContext& g, const std::string& installPath, FILE* log, PictureDecoder* decoding) {
  gui::IGUIEnvironment* gui = g.device ? g.device->getGUIEnvironment() : nullptr;
  video::IVideoDriver* driver = g.driver;
  if (!gui || !driver) return failed(log, "FONT_SMALL");

  // The pictures are decoded beside the fonts (and, when the caller started the decoding, beside
  // what came before).
  std::unique_ptr<PictureDecoder> own;
  if (!decoding) {
    own = std::make_unique<PictureDecoder>(driver, resourcePicturePaths(installPath));
    decoding = own.get();
  }
  PictureDecoder& pictures = *decoding;
  io::IFileSystem* files = g.device->getFileSystem();
  const size_t textureCount = sizeof(kTextures) / sizeof(kTextures[0]);
  size_t next = 0;
  auto texture = [&] {
    const size_t i = next++;
    return textureFromDecoded(driver, files, pictures.path(i), pictures.take(i));
  };

  g.fonts[FONT_SMALL] = gui->getBuiltInFont();
  if (!g.fonts[FONT_SMALL]) return failed(log, "FONT_SMALL");
  for (const FontFile& f : kFonts) {
    g.fonts[f.index] = gui->getFont((installPath + f.file).c_str());
    if (!g.fonts[f.index]) return failed(log, f.name);
  }

  for (size_t t = 0; t < textureCount; ++t) {
    g.textures[kTextures[t].index] = texture();
    if (!g.textures[kTextures[t].index])
      return failed(log, (std::string("TEXTURE_") + kTextures[t].name).c_str());
  }

  for (int i = 0; i < 4; ++i) {
    g.floorTextures[i] = texture();
    if (!g.floorTextures[i]) return failed(log, "textureFloors");
  }
  g.customFloorTexture = nullptr;

  // Five separate normal maps from the same height map, decoded once: the driver caches
  // textures by name, so each copy is a texture of its own. The normal map is worked out once,
  // on the first, and the other four are made from its pixels: the same result for a fifth of
  // the work.
  video::IImage* heightMap = pictures.take(next++);
  if (!heightMap) return failed(log, "textureFloorsHeightmap");
  g.normalMaps[0] = driver->addTexture(nextTextureName(g).c_str(), heightMap);
  heightMap->drop();
  if (!g.normalMaps[0]) return failed(log, "textureFloorsHeightmap");
  driver->makeNormalMapTexture(g.normalMaps[0], 3.5f);
  video::IImage* normalMap =
      driver->createImage(g.normalMaps[0], core::position2d<s32>(0, 0), g.normalMaps[0]->getSize());
  if (!normalMap) return failed(log, "textureFloorsHeightmap");
  for (int i = 1; i < 5; ++i) {
    g.normalMaps[i] = driver->addTexture(nextTextureName(g).c_str(), normalMap);
    if (!g.normalMaps[i]) {
      normalMap->drop();
      return failed(log, "textureFloorsHeightmap");
    }
  }
  normalMap->drop();

  g.elevationTexture = texture();
  if (!g.elevationTexture) return failed(log, "textureElevation");

  g.customFloorTextureName.clear();
  return true;
}

}  // namespace topo
