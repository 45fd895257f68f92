#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>

// The engine context every drawing part of the program shares: the device, driver, scene
// manager, cameras, lights, fonts and the program's texture table. The application object owns
// it; code that draws takes it as an argument and leaves the scene alone when it is null.
namespace topo {

class MeshGroupLibrary;

// Font table indices.
enum FontIndex { FONT_SMALL = 0, FONT_COURIER = 1, FONT_HAET = 2, FONT_LUCIDA = 3, FONT_ANDALUS = 4,
                 FONT_SEGOE = 5, FONT_COUNT = 6 };

// Texture table indices (the picture files are listed in app/resources.cpp).
enum TextureIndex {
  TEXTURE_MOUSE = 0, TEXTURE_MOVE = 1, TEXTURE_COPY = 2, TEXTURE_PASTE = 3, TEXTURE_SELECT = 4,
  TEXTURE_DELETE = 5, TEXTURE_EXPANDTOOLBAR = 6, TEXTURE_BEND = 7, TEXTURE_SHOWHOOKS = 8,
  TEXTURE_GROUPBACKGROUND = 9, TEXTURE_GROUP1 = 10, TEXTURE_GROUP2 = 11, TEXTURE_GROUP3 = 12,
  TEXTURE_GROUP4 = 13, TEXTURE_WINSELECTOPTION = 14, TEXTURE_WINSELECTOPTION_SELECTED = 15,
  TEXTURE_WINARROWUP = 16, TEXTURE_WINARROWDOWN = 17, TEXTURE_WINBARRADESPLAZAMIENTO = 18,
  TEXTURE_WINCHECKBOX = 19, TEXTURE_WINCHECKBOX_SELECTED = 20, TEXTURE_MESHGROUP = 21,
  TEXTURE_MESH = 22, TEXTURE_TEXTURE = 23, TEXTURE_WINDOW = 24, TEXTURE_HOOKS = 25,
  TEXTURE_DIRECTORY = 26, TEXTURE_FILE = 27, TEXTURE_FILEIMAGE = 28, TEXTURE_FILEMESHEDITOR = 29,
  TEXTURE_FILEDIAGRAM = 30, TEXTURE_MESHICON = 31, TEXTURE_CUBE = 32, TEXTURE_SPHERE = 33,
  TEXTURE_CILINDER = 34, TEXTURE_TORUS = 35, TEXTURE_PROJECTNETWORK = 36, TEXTURE_PROJECTDC = 37,
  TEXTURE_PROJECTOFFICE = 38, TEXTURE_PROJECTFLOW = 39, TEXTURE_ERROR = 40, TEXTURE_WARNING = 41,
  TEXTURE_CONN1 = 42, TEXTURE_CONN2 = 43, TEXTURE_CONN3 = 44, TEXTURE_CONN4 = 45,
  TEXTURE_FONTWEBGL = 46, TEXTURE_SKY = 47, TEXTURE_CREATEELEV = 48, TEXTURE_RESIZEELEV = 49,
  TEXTURE_RESIZEVELEV = 50, TEXTURE_MOVEELEV = 51, TEXTURE_MOVEELEVTOP = 52, TEXTURE_FONTGRAPH = 53,
  TEXTURE_ROTATEGRAPH = 54, TEXTURE_RESIZEGRAPH = 55, TEXTURE_GRAB = 56, TEXTURE_OSPF = 57,
  TEXTURE_OSPFV3 = 58, TEXTURE_ISIS = 59, TEXTURE_BGP = 60, TEXTURE_UNDO = 61, TEXTURE_REDO = 62,
  TEXTURE_TEXT = 63, TEXTURE_COUNT = 64
};

struct GraphicsContext {
  // Floor pictures (terrain), the user-chosen floor texture, normal maps, elevation texture.
  irr::video::ITexture* floorTextures[4] = {};
  irr::video::ITexture* customFloorTexture = nullptr;
  irr::video::ITexture* normalMaps[5] = {};
  irr::video::ITexture* elevationTexture = nullptr;

  irr::IrrlichtDevice* device = nullptr;
  irr::video::IVideoDriver* driver = nullptr;
  irr::scene::ISceneManager* sceneManager = nullptr;

  irr::scene::ICameraSceneNode* camera = nullptr;          // main camera, id 10
  float viewExtentX = 0.7f;
  float viewExtentY = 0.45f;
  bool orthographic = false;                                // the main camera's projection kind
  irr::scene::ICameraSceneNode* autoViewCamera = nullptr;  // id 14
  irr::scene::ICameraSceneNode* iconCamera = nullptr;      // id 11

  irr::scene::ILightSceneNode* defaultLight = nullptr;     // id 95
  irr::scene::ILightSceneNode* userLights[4] = {};         // ids 96..99
  irr::scene::ISceneNode* lightMarkers[4] = {};            // ids 90..93
  irr::scene::ISceneNode* previewNode = nullptr;

  irr::gui::IGUIFont* fonts[FONT_COUNT] = {};
  irr::video::ITexture* textures[TEXTURE_COUNT] = {};
  std::string customFloorTextureName;

  MeshGroupLibrary* meshLibrary = nullptr;  // owned by the application object

  wchar_t textBuffer[1024] = {};
  uint32_t lastFrameTime = 0;
  uint32_t frameDelta = 1;
  int textureSerial = 1;
};

}  // namespace topo
