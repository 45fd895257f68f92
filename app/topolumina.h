#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/fixed_windows.h"
#include "autosave/autosave.h"
#include "editing/app_state.h"
#include "editing/editor_host.h"

namespace topo {

class TestControl;
class DiagramNodes;
class TextBoxes;
class MeshLibraryNodeSource;
class ResourceLoader;

// What the user can start the program with.
struct StartOptions {
  std::string dataDir;    // --data-dir: overrides where the installation folder is looked for
  std::string file;       // the first argument that does not begin with "-"
  bool control = false;   // --control: read driving commands from standard input (tests)
  int autosaveSeconds = 180;  // --autosave-seconds: how often unsaved work goes to the recovery file
  // A command-line run without the frame loop (--export-webgl, --export-png): no autosave, the
  // recovery file of a running session is left alone and the settings file is not written.
  bool batch = false;
};

// The application object: owns everything for the life of the process (its AppState) and
// receives every engine event. Construction is start-up; a failure throws the message text.
class Topolumina : public irr::IEventReceiver, public AppState, public EditorHost {
 public:
  explicit Topolumina(const StartOptions& options);
  ~Topolumina() override;

  bool OnEvent(const irr::SEvent& event) override;
  // Runs frames until the user confirms "Quit" (or the fatal message's button is pressed).
  void run();
  // One pass of the frame loop; false once the loop should end.
  bool frame();

  // EditorHost
  bool createBasicDiagram(int type) override;
  bool openDiagramFile(const std::string& path) override;
  void enterMeshEditor(const std::string& path) override;
  bool installDiagram(ImportedDiagram& imported) override;
  void showMessageBox(const char* title, const char* text, const char* button, bool error) override;
  void showMessageBox2(const char* title, const char* line1, const char* line2, bool error) override;
  void showModalWindow(int fixedIndex) override;
  void closeModalWindow() override;
  uint64_t now() const override;
  bool drawBusyFrame(const char* line1, const char* line2) override;

  // The fonts, pictures and the global and SNMP mesh groups that the first frame does not draw
  // are loaded once it is up, or before anything that may need them happens first (an event, a
  // diagram or mesh group opened). False when one of them failed: the loop then ends and
  // startUpError() says why.
  bool loadRemainingResources();
  // The start-up failure found once the window was up ("" when there was none).
  const std::string& startUpError() const { return startUpError_; }

  // Frame-loop bookkeeping, readable by tests.
  uint64_t framesDrawn = 0;   // passes of the loop
  uint64_t picturesDrawn = 0; // passes that drew the scene
  uint32_t idleCounter = 0;
  uint32_t lastSleepMs = 0;
  uint64_t lastInputMs = 0;   // monotonic clock (ms) when the last mouse or key event arrived

 private:
  void startUp(const StartOptions& options);
  // loadRemainingResources during start-up, where a failure throws.
  void loadRemainingResourcesNow();
  // What waits for the first frame, loaded now; the failure's message or "".
  std::string finishLoading();
  // arg as given (shown in a message), path the file it names, made absolute at start-up.
  void openFromCommandLine(const std::string& arg, const std::string& path);
  bool handleAutoView(const irr::SEvent& event);
  bool handleModal(const irr::SEvent& event);
  bool handleDiagramMode(const irr::SEvent& event);
  bool handleMeshEditorMode(const irr::SEvent& event);  // app/mesh_editor_mode.cpp
  void handleResize();
  void handleCloseRequest();
  void throttle(uint32_t frameTime);
  // Waits up to `ms` for window input (or a control command); a plain sleep without a display.
  void waitForInput(uint32_t ms);
  void drawFrame();
  void endAutoView();
  void buildFixedWindows();
  void releaseGraphics();
  void modalWindowClick(const UiHit& hit);
  void buildReadDiagramScene();
  // What a new diagram and an opened one both begin with: an empty history, no nodes, an empty
  // diagram, tools, floor picture, mesh groups, scene, windows and menus afresh; diagram mode.
  void startNewDocument();
  // createBasicDiagram; with deferTemplates the kind's shape libraries are loaded later, by
  // loadPendingTemplates, once no "New Diagram" window waits for a choice.
  bool startBasicDiagram(int type, bool deferTemplates);
  bool loadTemplateGroups(int type);
  void loadPendingTemplates();
  bool dispatchEvent(const irr::SEvent& event);

  uint32_t lastTime_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
  int autoViewAnchorX_ = 0, autoViewAnchorY_ = 0;
  std::unique_ptr<TestControl> control_;
  std::unique_ptr<ResourceLoader> resources_;  // until the remaining resources are loaded
  bool globalGroupsPending_ = false;            // the global and SNMP groups wait with them
  std::string startUpError_;
  std::unique_ptr<Autosaver> autosave_;
  std::unique_ptr<MeshLibraryNodeSource> nodeSource_;
  std::unique_ptr<DiagramNodes> nodes_;
  std::unique_ptr<TextBoxes> textBoxes_;
  bool loopStarted_ = false;
  bool idleFrameDrawn_ = false;
  int pendingTemplates_ = -1;  // the diagram kind whose shape libraries wait to be loaded
  bool busy_ = false;  // a busy frame is asking the engine for its window messages
  std::thread::id loopThread_ = std::this_thread::get_id();  // the thread that made the program
  bool batch_ = false;
};

}  // namespace topo
