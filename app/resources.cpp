/*
 * Loads the fonts, pictures and normal maps in two stages, so that the first frame can appear
 * before the rest is ready. A ResourceLoader starts a PictureDecoder on the list from
 * resourcePicturePaths, and loadFirstFrame and then loadRest take the pictures one by one through
 * the shared counter next_. Nothing but position links a picture to its slot, so the list and the
 * two stages must walk the tables in the same order. Both stages stop at the first failure, log
 * its name and return false.
 */
#include "app/resources.h"

#include <memory>
#include <vector>

#include "app/picture_decoder.h"
#include "platform/paths.h"

using namespace irr;

namespace topo {

namespace {

// The flag at the end marks a font needed for the first frame. Fonts are loaded through the GUI
// environment and not by the decoder, so they take no place in the picture list.
const FontFile kFonts[] = {
    {FONT_COURIER, "/fonts/fontcourier.bmp", "FONT_COURIER", false},
    {FONT_ANDALUS, "/fonts/fontandalus.png", "FONT_ANDALUS", false},
    {FONT_LUCIDA, "/fonts/fontlucida.png", "FONT_LUCIDA", false},
    {FONT_HAET, "/fonts/fonthaettenschweiler.bmp", "FONT_HAET", false},
    {FONT_SEGOE, "/fonts/fontsegoe.png", "FONT_SEGOE", true},
};

#define T(i, f, n, first) {i, f, n, first}
// The number is the slot in g.textures, while the row order sets the loading order; the two
// differ, as slot 1 comes after slot 3. The final flag picks the stage: 39 rows are loaded for the
// first frame and 25 later. The name is used for the log only, with "TEXTURE_" put before it.
const TextureFile kTextures[] = {
    T(0, "/bitmaps/mouse.png", "MOUSE", true),
    T(2, "/bitmaps/copy.png", "COPY", true),
    T(3, "/bitmaps/paste.png", "PASTE", true),
    T(1, "/bitmaps/move.png", "MOVE", true),
    T(56, "/bitmaps/grab.png", "GRAB", true),
    T(4, "/bitmaps/select.png", "SELECT", true),
    T(5, "/bitmaps/delete.png", "DELETE", true),
    T(6, "/bitmaps/expand.png", "EXPANDTOOLBAR", true),
    T(7, "/bitmaps/bend.png", "BEND", true),
    T(8, "/bitmaps/shooks.png", "SHOWHOOKS", true),
    T(9, "/bitmaps/groupbackground.png", "GROUPBACKGROUND", true),
    T(10, "/bitmaps/group1.png", "GROUP1", true),
    T(11, "/bitmaps/group2.png", "GROUP2", true),
    T(12, "/bitmaps/group3.png", "GROUP3", true),
    T(13, "/bitmaps/group4.png", "GROUP4", true),
    T(14, "/bitmaps/winseloption.png", "WINSELECTOPTION", false),
    T(15, "/bitmaps/winseloption-selected.png", "WINSELECTOPTION_SELECTED", false),
    T(16, "/bitmaps/winarrowup.png", "WINARROWUP", false),
    T(17, "/bitmaps/winarrowdown.png", "WINARROWDOWN", false),
    T(18, "/bitmaps/windesp.png", "WINBARRADESPLAZAMIENTO", false),
    T(19, "/bitmaps/wincheckbox.png", "WINCHECKBOX", false),
    T(20, "/bitmaps/wincheckbox-selected.png", "WINCHECKBOX_SELECTED", false),
    T(21, "/bitmaps/meshgroup.png", "MESHGROUP", true),
    T(22, "/bitmaps/mesh.png", "MESH", false),
    T(23, "/bitmaps/texture.png", "TEXTURE", false),
    T(24, "/bitmaps/window.png", "WINDOW", false),
    T(25, "/bitmaps/hooks.png", "HOOKS", false),
    T(26, "/bitmaps/directory.png", "DIRECTORY", false),
    T(27, "/bitmaps/file.png", "FILE", false),
    T(28, "/bitmaps/fileimage.png", "FILEIMAGE", false),
    T(29, "/bitmaps/filemesheditor.png", "FILEMESHEDITOR", false),
    T(30, "/bitmaps/filediagram.png", "FILEDIAGRAM", false),
    T(31, "/bitmaps/meshIcon.png", "MESHICON", false),
    T(32, "/bitmaps/cube.png", "CUBE", false),
    T(33, "/bitmaps/sphere.png", "SPHERE", false),
    T(34, "/bitmaps/cilinder.png", "CILINDER", false),
    T(35, "/bitmaps/torus.png", "TORUS", false),
    T(36, "/bitmaps/projectnetwork.png", "PROJECTNETWORK", true),
    T(37, "/bitmaps/projectdc.png", "PROJECTDC", true),
    T(38, "/bitmaps/projectoffice.png", "PROJECTOFFICE", true),
    T(39, "/bitmaps/projectflow.png", "PROJECTFLOW", true),
    T(40, "/bitmaps/error.png", "ERROR", false),
    T(41, "/bitmaps/warning.png", "WARNING", false),
    T(42, "/bitmaps/conn1.png", "CONN1", true),
    T(43, "/bitmaps/conn2.png", "CONN2", true),
    T(44, "/bitmaps/conn3.png", "CONN3", true),
    T(45, "/bitmaps/conn4.png", "CONN4", true),
    T(46, "/fonts/fontwebgl.png", "FONTWEBGL", false),
    T(53, "/fonts/fontgraph.png", "FONTGRAPH", false),
    T(47, "/bitmaps/sky.png", "SKY", true),
    T(48, "/bitmaps/createelev.png", "CREATEELEV", true),
    T(49, "/bitmaps/resizeelev.png", "RESIZEELEV", true),
    T(50, "/bitmaps/resizevelev.png", "RESIZEVELEV", true),
    T(51, "/bitmaps/moveelev.png", "MOVEELEV", true),
    T(52, "/bitmaps/moveelevtop.png", "MOVEELEVTOP", true),
    T(54, "/bitmaps/rotategraph.png", "ROTATEGRAPH", true),
    T(55, "/bitmaps/resizegraph.png", "RESIZEGRAPH", true),
    T(57, "/bitmaps/ospf.png", "OSPF", true),
    T(58, "/bitmaps/ospfv3.png", "OSPFV3", true),
    T(59, "/bitmaps/isis.png", "ISIS", true),
    T(60, "/bitmaps/bgp.png", "BGP", true),
    T(61, "/bitmaps/undo.png", "UNDO", true),
    T(62, "/bitmaps/redo.png", "REDO", true),
    T(63, "/bitmaps/text.png", "TEXT", true),
};
#undef T

// Returns false in each case, so callers can log and leave in one statement. The log may be null,
// and is flushed so that the line is out even if the program ends soon after.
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
  // Both spellings of the path are looked up, because a texture may be registered under either;
  // adding a second one would hold the same picture twice.
  const io::path absolute = files ? files->getAbsolutePath(path.c_str()) : io::path(path.c_str());
  video::ITexture* texture = driver->findTexture(absolute);
  if (!texture) texture = driver->findTexture(path.c_str());
  if (!texture && image) texture = driver->addTexture(absolute, image);
  // Dropped even when a cached texture was used, since the reference from the decoder belongs to
  // this function. Null is returned only if there was neither a cached texture nor a decoded
  // picture.
  if (image) image->drop();
  return texture;
}

}  // namespace

const TextureFile* textureLoadOrder(int& count) {
  count = static_cast<int>(sizeof(kTextures) / sizeof(kTextures[0]));
  return kTextures;
}

// This order is the contract with next_. With the present tables, positions 0 to 38 are the
// first-frame textures, 39 is floor0, 40 to 64 are the other textures, 65 to 67 are floors 1 to 3,
// 68 is the height map and 69 the elevation picture. A picture added here must be taken at the
// same point in loadFirstFrame or loadRest, or the later ones would land in the wrong slots.
std::vector<std::string> resourcePicturePaths(const std::string& installPath) {
  std::vector<std::string> paths;
  for (const TextureFile& t : kTextures)
    if (t.firstFrame) paths.push_back(installPath + t.file);
  paths.push_back(installPath + "/bitmaps/floor0.png");
  for (const TextureFile& t : kTextures)
    if (!t.firstFrame) paths.push_back(installPath + t.file);
  for (int i = 1; i < 4; ++i) paths.push_back(installPath + "/bitmaps/floor" + std::to_string(i) + ".png");
  paths.push_back(installPath + "/bitmaps/floor0_hm.png");
  paths.push_back(installPath + "/bitmaps/elevation.png");
  return paths;
}

const FontFile* fontLoadOrder(int& count) {
  count = static_cast<int>(sizeof(kFonts) / sizeof(kFonts[0]));
  return kFonts;
}

// Decoding starts at once, before either stage is called. The path list is made from installPath_
// because the parameter has been moved from, so installPath_ must stay declared ahead of pictures_
// in the class.
ResourceLoader::ResourceLoader(video::IVideoDriver* driver, std::string installPath)
    : installPath_(std::move(installPath)),
      pictures_(std::make_unique<PictureDecoder>(driver, resourcePicturePaths(installPath_))) {}

// If loading stopped early, destroying the decoder waits for the picture in hand and drops those
// not taken.
ResourceLoader::~ResourceLoader() = default;

// Moves the counter on even when the picture turns out unreadable or its texture is already
// cached, which keeps later calls in step with the list. It blocks until the worker has reached
// this picture.
video::ITexture* ResourceLoader::nextTexture(GraphicsContext& g) {
  const size_t i = next_++;
  return textureFromDecoded(g.driver, g.device->getFileSystem(), pictures_->path(i), pictures_->take(i));
}

bool ResourceLoader::loadFirstFrame(GraphicsContext& g, FILE* log) {
  gui::IGUIEnvironment* gui = g.device ? g.device->getGUIEnvironment() : nullptr;
  // Reported under the small font's name because that is the first resource to be fetched. The
  // font itself is built into the engine and has no file.
  if (!gui || !g.driver) return failed(log, "FONT_SMALL");
  g.fonts[FONT_SMALL] = gui->getBuiltInFont();
  if (!g.fonts[FONT_SMALL]) return failed(log, "FONT_SMALL");
  for (const FontFile& f : kFonts) {
    if (!f.firstFrame) continue;
    g.fonts[f.index] = gui->getFont((installPath_ + f.file).c_str());
    if (!g.fonts[f.index]) return failed(log, f.name);
  }
  for (const TextureFile& t : kTextures) {
    if (!t.firstFrame) continue;
    g.textures[t.index] = nextTexture(g);
    if (!g.textures[t.index]) return failed(log, (std::string("TEXTURE_") + t.name).c_str());
  }
  g.floorTextures[0] = nextTexture(g);
  if (!g.floorTextures[0]) return failed(log, "textureFloors");
  g.customFloorTexture = nullptr;
  g.customFloorTextureName.clear();
  // The normal maps keep the texture names they had when they were made here, ahead of every
  // texture named by the counter.
  firstNormalMapSerial_ = g.textureSerial;
  // Sets aside one number for each of the five normal maps made in loadRest. If the counter stood
  // at 10, they take 10 to 14 and the next texture named by it gets 15.
  g.textureSerial += 5;

  // A file of the rest that is missing stops start-up here, as it did when everything was loaded
  // at once; one that is there but cannot be read stops the program when the rest is loaded.
  for (const auto& [path, name] : laterFiles())
    if (!platform::fileExists(path)) return failed(log, name.c_str());
  return true;
}

// Lists files with their log names just for the existence check, so its order decides which
// missing file is reported first and has no bearing on next_.
std::vector<std::pair<std::string, std::string>> ResourceLoader::laterFiles() const {
  std::vector<std::pair<std::string, std::string>> files;
  for (const FontFile& f : kFonts)
    if (!f.firstFrame) files.emplace_back(installPath_ + f.file, f.name);
  for (const TextureFile& t : kTextures)
    if (!t.firstFrame) files.emplace_back(installPath_ + t.file, std::string("TEXTURE_") + t.name);
  for (int i = 1; i < 4; ++i)
    files.emplace_back(installPath_ + "/bitmaps/floor" + std::to_string(i) + ".png", "textureFloors");
  files.emplace_back(installPath_ + "/bitmaps/floor0_hm.png", "textureFloorsHeightmap");
  files.emplace_back(installPath_ + "/bitmaps/elevation.png", "textureElevation");
  return files;
}

// Run it once, after loadFirstFrame has succeeded: it goes on from where that left next_, and it
// gives up the decoder at the end.
bool ResourceLoader::loadRest(GraphicsContext& g, FILE* log) {
  gui::IGUIEnvironment* gui = g.device ? g.device->getGUIEnvironment() : nullptr;
  video::IVideoDriver* driver = g.driver;
  if (!gui || !driver) return failed(log, "FONT_SMALL");
  for (const FontFile& f : kFonts) {
    if (f.firstFrame) continue;
    g.fonts[f.index] = gui->getFont((installPath_ + f.file).c_str());
    if (!g.fonts[f.index]) return failed(log, f.name);
  }
  for (const TextureFile& t : kTextures) {
    if (t.firstFrame) continue;
    g.textures[t.index] = nextTexture(g);
    if (!g.textures[t.index]) return failed(log, (std::string("TEXTURE_") + t.name).c_str());
  }
  for (int i = 1; i < 4; ++i) {
    g.floorTextures[i] = nextTexture(g);
    if (!g.floorTextures[i]) return failed(log, "textureFloors");
  }

  // Five separate normal maps from the same height map, decoded once: the driver caches
  // textures by name, so each copy is a texture of its own. The normal map is worked out once,
  // on the first, and the other four are made from its pixels: the same result for a fifth of
  // the work.
  auto normalMapName = [&](int i) { return "_kjashdajkrr" + std::to_string(firstNormalMapSerial_ + i); };
  // Taken directly and not through nextTexture, because the picture is needed under a generated
  // name instead of its file path. The counter still moves on by one, so the elevation picture
  // comes next.
  video::IImage* heightMap = pictures_->take(next_++);
  if (!heightMap) return failed(log, "textureFloorsHeightmap");
  g.normalMaps[0] = driver->addTexture(normalMapName(0).c_str(), heightMap);
  // The texture has been made from the image by now, so it is released before the result is tested
  // and neither path has to do it again.
  heightMap->drop();
  if (!g.normalMaps[0]) return failed(log, "textureFloorsHeightmap");
  driver->makeNormalMapTexture(g.normalMaps[0], 3.5f);
  // Reads the pixels back from the first texture, so it has to follow makeNormalMapTexture; any
  // earlier and the copies would hold plain heights.
  video::IImage* normalMap =
      driver->createImage(g.normalMaps[0], core::position2d<s32>(0, 0), g.normalMaps[0]->getSize());
  if (!normalMap) return failed(log, "textureFloorsHeightmap");
  for (int i = 1; i < 5; ++i) {
    g.normalMaps[i] = driver->addTexture(normalMapName(i).c_str(), normalMap);
    if (!g.normalMaps[i]) {
      // The read-back image belongs to this function, so this early exit must release it as the
      // normal end does.
      normalMap->drop();
      return failed(log, "textureFloorsHeightmap");
    }
  }
  normalMap->drop();

  g.elevationTexture = nextTexture(g);
  if (!g.elevationTexture) return failed(log, "textureElevation");
  pictures_.reset();  // every picture is taken; the worker has ended
  return true;
}

// Runs both stages in one go. A loader passed in is used as it is, with its own folder, and
// installPath then plays no part; otherwise a temporary one is made that ends with this call. The
// stages are joined with &&, so loadRest is not tried after a failed first stage.
bool loadResources(GraphicsContext& g, const std::string& installPath, FILE* log, ResourceLoader* loading) {
  if (!g.driver) return failed(log, "FONT_SMALL");
  std::unique_ptr<ResourceLoader> own;
  if (!loading) {
    own = std::make_unique<ResourceLoader>(g.driver, installPath);
    loading = own.get();
  }
  return loading->loadFirstFrame(g, log) && loading->loadRest(g, log);
}

}  // namespace topo
