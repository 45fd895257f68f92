#include "app/resources.h"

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

}  // namespace

const TextureFile* textureLoadOrder(int& count) {
  count = static_cast<int>(sizeof(kTextures) / sizeof(kTextures[0]));
  return kTextures;
}

const FontFile* fontLoadOrder(int& count) {
  count = static_cast<int>(sizeof(kFonts) / sizeof(kFonts[0]));
  return kFonts;
}

std::string nextTextureName(GraphicsContext& g) {
  return "_kjashdajkrr" + std::to_string(g.textureSerial++);
}

bool loadResources(GraphicsContext& g, const std::string& installPath, FILE* log) {
  gui::IGUIEnvironment* gui = g.device ? g.device->getGUIEnvironment() : nullptr;
  video::IVideoDriver* driver = g.driver;
  if (!gui || !driver) return failed(log, "FONT_SMALL");

  g.fonts[FONT_SMALL] = gui->getBuiltInFont();
  if (!g.fonts[FONT_SMALL]) return failed(log, "FONT_SMALL");
  for (const FontFile& f : kFonts) {
    g.fonts[f.index] = gui->getFont((installPath + f.file).c_str());
    if (!g.fonts[f.index]) return failed(log, f.name);
  }

  for (const TextureFile& t : kTextures) {
    g.textures[t.index] = driver->getTexture((installPath + t.file).c_str());
    if (!g.textures[t.index]) return failed(log, (std::string("TEXTURE_") + t.name).c_str());
  }

  for (int i = 0; i < 4; ++i) {
    std::string path = installPath + "/bitmaps/floor" + std::to_string(i) + ".png";
    g.floorTextures[i] = driver->getTexture(path.c_str());
    if (!g.floorTextures[i]) return failed(log, "textureFloors");
  }
  g.customFloorTexture = nullptr;

  // Five separate normal maps from the same height map: the driver caches textures by name, so
  // each copy is made from the image under a name of its own.
  std::string heightMap = installPath + "/bitmaps/floor0_hm.png";
  for (int i = 0; i < 5; ++i) {
    video::IImage* image = driver->createImageFromFile(heightMap.c_str());
    if (!image) return failed(log, "textureFloorsHeightmap");
    g.normalMaps[i] = driver->addTexture(nextTextureName(g).c_str(), image);
    image->drop();
    if (!g.normalMaps[i]) return failed(log, "textureFloorsHeightmap");
    driver->makeNormalMapTexture(g.normalMaps[i], 3.5f);
  }

  g.elevationTexture = driver->getTexture((installPath + "/bitmaps/elevation.png").c_str());
  if (!g.elevationTexture) return failed(log, "textureElevation");

  g.customFloorTextureName.clear();
  return true;
}

}  // namespace topo
