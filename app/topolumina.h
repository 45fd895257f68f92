#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/fixed_windows.h"
#include "app/settings.h"
#include "model/diagram.h"
#include "meshes/mesh_group_library.h"
#include "model/graphics_context.h"
#include "ui/window_manager.h"

namespace topo {

class TestControl;

// What the user can start the program with.
struct StartOptions {
  std::string dataDir;    // --data-dir: overrides where the installation folder is looked for
  std::string file;       // the first argument that does not begin with "-"
  bool control = false;   // --control: read driving commands from standard input (tests)
};

// Modal states: while not 0 every event goes to the modal handler.
enum ModalState {
  MODAL_NONE = 0, MODAL_CHOOSE_TEXTURE = 1, MODAL_SAVE_MESHGROUP_AS = 2, MODAL_OPEN_MESHGROUP = 3,
  MODAL_NEW_DIAGRAM = 4, MODAL_OPEN_DIAGRAM = 5, MODAL_IMPORT_XML = 6, MODAL_SAVE_DIAGRAM_AS = 7,
  MODAL_MESSAGE = 8, MODAL_FATAL_MESSAGE = 9, MODAL_LOAD_CUSTOM_MESH = 10, MODAL_ABOUT = 11,
  MODAL_QUIT = 12, MODAL_WEBGL_EXPORT = 16, MODAL_FLOOR_TEXTURE = 17, MODAL_ELEVATION_TEXTURE = 18,
  MODAL_IP_DATA = 19, MODAL_DISCOVERY_FILE = 20, MODAL_PREFERENCES = 21
};

constexpr int kAutoView = 21;  // the interaction state of AutoView

// The application object: owns everything for the life of the process and receives every
// engine event. Construction is start-up; a failure throws the message text.
class Topolumina : public irr::IEventReceiver {
 public:
  explicit Topolumina(const StartOptions& options);
  ~Topolumina() override;

  bool OnEvent(const irr::SEvent& event) override;
  // Runs frames until the user confirms "Quit" (or the fatal message's button is pressed).
  void run();
  // One pass of the frame loop; false once the loop should end.
  bool frame();

  bool createBasicDiagram(int type);
  bool openDiagramFile(const std::string& path);
  void showMessageBox(const char* title, const char* text, const char* button, bool error);
  void showMessageBox2(const char* title, const char* line1, const char* line2, bool error);

  // --- state (public for the modal and diagram-mode handlers of other parts and for tests) ---
  std::unique_ptr<GraphicsContext> graphics;
  std::unique_ptr<MeshGroupLibrary> meshLibrary;  // graphics->meshLibrary points at it
  irr::io::IFileSystem* fileSystem = nullptr;
  std::string installPath;
  std::unique_ptr<Diagram> diagram;
  std::unique_ptr<WindowManager> windowManager;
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
  std::vector<std::unique_ptr<Window>> extraWindows;  // object windows

  // Frame-loop bookkeeping.
  uint64_t framesDrawn = 0;
  uint32_t idleCounter = 0;
  uint32_t lastSleepMs = 0;

 private:
  void startUp(const StartOptions& options);
  void openFromCommandLine(const std::string& arg);
  bool handleAutoView(const irr::SEvent& event);
  bool handleModal(const irr::SEvent& event);
  bool handleDiagramMode(const irr::SEvent& event);
  void handleResize();
  void handleCloseRequest();
  void throttle(uint32_t frameTime);
  void drawFrame();
  void endAutoView();
  void buildFixedWindows();
  void refreshMeshCatalog();
  void releaseGraphics();
  void showModalWindow(int fixedIndex);
  void closeModalWindow();
  void modalWindowClick(const UiHit& hit);
  void windowClick(const UiHit& hit);
  uint64_t now() const;

  uint32_t lastTime_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
  int autoViewAnchorX_ = 0, autoViewAnchorY_ = 0;
  std::unique_ptr<TestControl> control_;
  bool loopStarted_ = false;
};

}  // namespace topo
