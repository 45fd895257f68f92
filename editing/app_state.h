#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editing/settings.h"
#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/graphics_context.h"
#include "ui/file_chooser_print.h"
#include "ui/object_windows.h"
#include "ui/window_manager.h"

// What the application object owns and the diagram mode works on: the engine context, the
// document, the toolkit's windows, the settings and the modal and interaction states. The
// application object (app/topolumina.h) is this state plus its behaviour; the diagram-mode tools
// and commands take it together with the EditorHost services.
namespace topo {

struct ChangeTracker;
class DiagramScene;
class MonitoringState;
struct DiscoverySession;
struct RoutingAreaSet;
class FileChooser;
struct ToolState;
class TextBoxes;
class TerrainNodes;
struct MeshEditorState;

// Modal states: while not 0 every event goes to the modal handler.
enum ModalState {
  MODAL_NONE = 0, MODAL_CHOOSE_TEXTURE = 1, MODAL_SAVE_MESHGROUP_AS = 2, MODAL_OPEN_MESHGROUP = 3,
  MODAL_NEW_DIAGRAM = 4, MODAL_OPEN_DIAGRAM = 5, MODAL_IMPORT_XML = 6, MODAL_SAVE_DIAGRAM_AS = 7,
  MODAL_MESSAGE = 8, MODAL_FATAL_MESSAGE = 9, MODAL_LOAD_CUSTOM_MESH = 10, MODAL_ABOUT = 11,
  MODAL_QUIT = 12, MODAL_WEBGL_EXPORT = 16, MODAL_FLOOR_TEXTURE = 17, MODAL_ELEVATION_TEXTURE = 18,
  MODAL_IP_DATA = 19, MODAL_DISCOVERY_FILE = 20, MODAL_PREFERENCES = 21,
  MODAL_PRINT = 22  // the print window (ui/file_chooser_print.h)
};

constexpr int kAutoView = 21;  // the interaction state of AutoView

// The application's fixed windows: 27 records indexed 0..26 whose ids are 100 + index.
enum FixedWindow {
  WIN_CONNECTOR_SETTINGS = 0, WIN_CAMERA_SETTINGS = 1, WIN_ELEMENT_SETTINGS = 2,
  WIN_NEW_DIAGRAM = 11, WIN_MESSAGE = 12, WIN_ADD_MESHGROUP = 13, WIN_ABOUT = 14, WIN_QUIT = 15,
  WIN_ACTIONS = 16, WIN_NAME_POSITION = 18, WIN_PREDEFINED_CAMERAS = 19, WIN_AUTODISCOVERY = 20,
  WIN_DISCOVERY_STATUS = 21, WIN_DISCOVERY_RESULTS = 22, WIN_TERRAIN = 23, WIN_PREFERENCES = 24,
  WIN_AUTODISCOVERY_PREFERENCES = 25, WIN_LIGHTING = 26, WIN_SNMP_PROFILES = 27,
  FIXED_WINDOW_COUNT = 28
};
constexpr int32_t fixedWindowId(int index) { return 100 + index; }

struct AppState {
  std::unique_ptr<GraphicsContext> graphics;
  std::unique_ptr<MeshGroupLibrary> meshLibrary;  // graphics->meshLibrary points at it
  irr::io::IFileSystem* fileSystem = nullptr;
  std::string installPath;
  std::unique_ptr<Diagram> diagram;
  DiagramScene* scene = nullptr;  // the engine side of the diagram; null without a device
  TextBoxes* texts = nullptr;     // the text boxes' nodes (texts/); null without a device
  std::unique_ptr<WindowManager> windowManager;
  std::unique_ptr<ChangeTracker> changeTracker;
  CustomFloorImage floorImage;  // the user-chosen floor picture the diagram file carries

  int mode = 0;  // 0 no document, 1 diagram, 2 mesh-group editor
  int interactionState = 0;
  int savedInteractionState = 0;
  uint8_t grabMoveDefault = 1;
  int modalState = MODAL_NONE;
  int viewDragMode = 0;  // 0 none, 1 left-button drag, 2 right-button drag
  int lastMouseX = 0, lastMouseY = 0;
  uint8_t eventSeen = 1;
  std::string importErrorText;
  uint8_t ctrlDown = 0;
  uint8_t quitRequested = 0;
  int discoveryState = 0;
  Settings settings;
  std::string settingsPath;
  Window fixedWindows[FIXED_WINDOW_COUNT];
  ObjectWindows extraWindows;  // object windows
  std::unique_ptr<PrintDialog> printDialog;  // made at the first Print...
  std::unique_ptr<FileChooser> fileChooser;  // made at the first file command
  std::unique_ptr<ToolState> tools;  // the diagram mode's tools, made at their first use
  // Live monitoring: pollers and markers. Made at start-up once the scene exists; stopped before
  // the scene goes.
  std::unique_ptr<MonitoringState> monitoring;
  // The discovery run and its results while discoveryState is 1 or 2 (discovery/).
  std::unique_ptr<DiscoverySession> discovery;
  // The routing-protocol areas drawn (routing/): OSPF, OSPFv3, IS-IS, BGP; null while hidden.
  std::unique_ptr<RoutingAreaSet> routingAreas[4];

  // The elevation nodes and their textures (terrain/), made at their first use.
  std::shared_ptr<TerrainNodes> terrainNodes;

  // The mesh-group editor's document, selection, page and view camera while mode is 2.
  std::unique_ptr<MeshEditorState> meshEditor;

  AppState();
  ~AppState();  // defined where the owned types are complete
};

}  // namespace topo
