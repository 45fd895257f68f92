#include "app/topolumina.h"

#include "app/window_parameters.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include <GL/gl.h>

#include "editing/lighting_window.h"
#include "app/resources.h"
#include "app/loading_screen.h"
#include "discovery/discovery_commands.h"
#include "discovery/discovery_windows.h"
#include "discovery/results_window.h"
#include "app/test_control.h"
#include "editing/commands.h"
#include "editing/commands_common.h"
#include "editing/settings_windows.h"
#include "editing/tools.h"
#include "editing/commands_files.h"
#include "editing/commands_print.h"
#include "editing/diagram_input.h"
#include "files/diagram_file.h"
#include "history/change_tracker.h"
#include "model/nodes_diagram.h"
#include "model/nodes_library.h"
#include "meshedit/mesh_editor.h"
#include "files/xml_import.h"
#include "meshes/mesh_group.h"
#include "meshes/mesh_group_library.h"
#include "monitoring/graph_commands.h"
#include "monitoring/link_load_legend.h"
#include "monitoring/link_loads.h"
#include "monitoring/monitor_commands.h"
#include "monitoring/monitoring_state.h"
#include "routing/routing_commands.h"
#include "scene/terrain.h"
#include "texts/text_boxes.h"
#include "terrain/terrain_commands.h"
#include "platform/network.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "platform/ticks.h"
#include "platform/x11_window.h"
#include "scene/camera.h"
#include "scene/draw_pacing.h"
#include "scene/lights.h"
#include "scene/sky.h"

using namespace irr;

namespace topo {

namespace {
constexpr uint32_t kBackground = 0xFFC0C0FF;

void exposedWindow(GraphicsContext* g, void*& display, unsigned long& window) {
  display = nullptr;
  window = 0;
  if (!g || !g->driver) return;
  const video::SExposedVideoData& v = g->driver->getExposedVideoData();
  display = v.OpenGLLinux.X11Display;
  window = static_cast<unsigned long>(v.OpenGLLinux.X11Window);
}
}  // namespace

Topolumina::Topolumina(const StartOptions& options) {
  try {
    startUp(options);
  } catch (...) {
    // The destructor does not run for a half-built object: drop the engine and the socket layer
    // here (a failed start-up destroys the graphics context first).
    releaseGraphics();
    platform::networkStop();
    throw;
  }
}

void Topolumina::releaseGraphics() {
  resources_.reset();  // its decoder reads pictures through the driver
  scene = nullptr;
  texts = nullptr;
  textBoxes_.reset();
  if (nodes_) nodes_->removeAllNodes();
  nodes_.reset();
  nodeSource_.reset();
  meshLibrary.reset();
  if (graphics && graphics->device) graphics->device->drop();
  graphics.reset();
}

void Topolumina::startUp(const StartOptions& options) {
  // Paths on the command line mean what they meant in the folder the program was started in;
  // the working folder changes below (step 11), so they are made absolute before anything else.
  const std::string launchFolder = platform::currentFolder();
  const std::string dataDir = platform::absolutePath(options.dataDir, launchFolder);
  const std::string startFile = platform::absolutePath(options.file, launchFolder);

  // 1-2. Settings: defaults, then the file.
  ctrlDown = 0;
  settings = Settings();
  platform::ensureUserFolder();
  settingsPath = platform::settingsFilePath();
  readSettings(settingsPath, settings);

  // 3. State, sockets.
  modalState = MODAL_NONE;
  mode = 0;
  interactionState = 0;
  eventSeen = 1;
  platform::networkStart();
  windowManager = std::make_unique<WindowManager>();

  // 4. The engine device.
  SIrrlichtCreationParameters p = programWindowParameters();
  p.EventReceiver = this;
  graphics = std::make_unique<GraphicsContext>();
  graphics->device = createDeviceEx(p);
  if (!graphics->device) throw std::runtime_error("Error creating graphics");
  GraphicsContext& g = *graphics;
  g.driver = g.device->getVideoDriver();
  g.sceneManager = g.device->getSceneManager();
  // From here the pictures are decoded on a worker, beside the window's set-up, the grey frame
  // and the fonts. The installation folder is looked up for that now; not finding it is still
  // reported in its place, at step 7.
  std::string foundInstallPath;
  const bool installFound = platform::readInstallPath(dataDir, foundInstallPath);
  if (installFound) resources_ = std::make_unique<ResourceLoader>(g.driver, foundInstallPath);

  // 5. Window and scene.
  g.device->setWindowCaption(L"Topolumina");
  {
    void* display = nullptr;
    unsigned long window = 0;
    exposedWindow(&g, display, window);
    platform::setWindowClass(display, window);
  }
  g.device->setResizable(true);
  g.driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
  // Mipmaps are made by the engine from the picture instead of by the GL: a software GL builds
  // them with a shader it must first compile, which alone costs a tenth of a second of start-up,
  // while the engine's own halving of the pictures loaded here takes a few milliseconds.
  g.driver->disableFeature(video::EVDF_MIP_MAP_AUTO_UPDATE, true);
  g.sceneManager->setShadowColor(video::SColor(64, 0, 0, 0));
  // Under a software OpenGL the drawing waits now and then for the rasteriser, so that a frame
  // of many small triangles does not pile up in memory (scene/draw_pacing.h).
  if (rendererQueuesWork()) setDrawPacing(kSoftwareDrawPacing);
  resetScene(g);
  g.driver->beginScene(true, true, video::SColor(0xFF808080));
  g.driver->endScene();

  // 6. A close request that came while starting is withdrawn.
  void* display;
  unsigned long window;
  exposedWindow(graphics.get(), display, window);
  platform::takeCloseRequest(display, window);
  fileSystem = g.device->getFileSystem();

  // 7-8. Installation folder and resources.
  if (!installFound) throw std::runtime_error("Error loading global Mesh");
  installPath = foundInstallPath;
  // What the first frame of a start without a file does not draw waits until that frame is up;
  // the command-line forms and a file opened at start-up need everything now.
  if (!resources_->loadFirstFrame(g, stdout)) throw std::runtime_error("Error loading global Mesh");
  batch_ = options.batch;
  if (batch_ || !options.file.empty()) loadRemainingResourcesNow();

  // 9. The global group (handles, hook markers, connector segments) and the SNMP group. Nothing
  // the first frame of a start without a file draws comes from them: such a start reads them
  // with the rest of the resources, a missing file still stops it here.
  meshLibrary = std::make_unique<MeshGroupLibrary>(&g);
  g.meshLibrary = meshLibrary.get();
  if (resources_) {
    if (!platform::fileExists(installPath + kGlobalMeshFile)) throw std::runtime_error("Error loading global Mesh");
    if (!platform::fileExists(installPath + kSnmpMeshFile)) throw std::runtime_error("Error loading SNMP Mesh");
    globalGroupsPending_ = true;
  } else {
    std::string meshError;
    if (!meshLibrary->loadGlobalGroups(installPath, meshError)) throw std::runtime_error(meshError);
  }
  // The scene side of every diagram: element and connector nodes made from the library's shapes.
  nodeSource_ = std::make_unique<MeshLibraryNodeSource>(*meshLibrary);
  nodes_ = std::make_unique<DiagramNodes>(g, *nodeSource_);
  scene = nodes_.get();
  textBoxes_ = std::make_unique<TextBoxes>(g, nodeSource_.get(), installPath);
  texts = textBoxes_.get();

  // 10. Discovery, import and routing-area fields start clear; the fixed windows are built.
  discoveryState = 0;
  buildFixedWindows();

  // 11. File lists start in the user's documents.
  fileSystem->changeWorkingDirectoryTo(platform::startFolder().c_str());

  // 12. Monitoring (its markers hang on the diagram's nodes) and the undo history.
  monitoring = std::make_unique<MonitoringState>(g.sceneManager, nodes_.get());
  changeTracker = std::make_unique<ChangeTracker>();
  changeTracker->textScene = texts;

  if (options.control) control_ = std::make_unique<TestControl>(*this);

  // 13-14. The file named on the command line, or a new network diagram.
  if (!options.file.empty()) {
    openFromCommandLine(options.file, startFile);
  } else {
    // The network diagram's shape libraries are loaded once the "New Diagram" window is gone
    // without a choice; a choice builds its own diagram and never needs them.
    startBasicDiagram(1, true);
    modalState = MODAL_NEW_DIAGRAM;
    showModalWindow(WIN_NEW_DIAGRAM);
  }
  // A recovery file left behind means the last run ended without a clean exit: its unsaved
  // diagram is moved aside (so this run's autosave cannot overwrite it) and opened, unnamed,
  // with a message saying where it is kept.
  if (batch_) return;
  autosave_ = std::make_unique<Autosaver>(recoveryFilePath(), uint64_t(std::max(1, options.autosaveSeconds)) * 1000u);
  const std::string kept = keepRecoveryFromLastRun(autosave_->path());
  if (!kept.empty() && options.file.empty()) loadRemainingResourcesNow();
  if (!kept.empty() && options.file.empty() && openDiagramFile(kept)) {
    if (diagram) diagram->fileName.clear();
    modalState = MODAL_MESSAGE;
    const std::string where = platform::displayFromUtf8(kept);
    showMessageBox2("Recovered Diagram", "The last session ended with unsaved changes; they were restored from",
                    where.c_str(), false);
  }
}

std::string Topolumina::finishLoading() {
  if (resources_) {
    const std::unique_ptr<ResourceLoader> loading = std::move(resources_);
    if (!loading->loadRest(*graphics, stdout)) return "Error loading global Mesh";
  }
  if (globalGroupsPending_) {
    globalGroupsPending_ = false;
    std::string error;
    if (!meshLibrary->loadGlobalGroups(installPath, error)) return error;
  }
  return "";
}

void Topolumina::loadRemainingResourcesNow() {
  const std::string error = finishLoading();
  if (!error.empty()) throw std::runtime_error(error);
}

bool Topolumina::loadRemainingResources() {
  if (!startUpError_.empty()) return false;
  if (!resources_ && !globalGroupsPending_) return true;
  startUpError_ = finishLoading();
  if (startUpError_.empty()) return true;
  // As a failure during start-up: the process says why and ends with status 1.
  quitRequested = 1;
  return false;
}

uint64_t Topolumina::now() const {
  return graphics && graphics->device ? graphics->device->getTimer()->getRealTime() : 0;
}

void Topolumina::buildFixedWindows() {
  for (int i = 0; i < FIXED_WINDOW_COUNT; ++i) {
    if (const char* title = fixedWindowTitle(i)) {
      clearWindow(fixedWindows[i]);
      buildWindow(fixedWindows[i], title, fixedWindowId(i), UiRect{}, 0);
    }
  }
  buildNewDiagramWindow(fixedWindows[WIN_NEW_DIAGRAM]);
  buildQuitWindow(fixedWindows[WIN_QUIT]);
  buildPreferencesWindow(fixedWindows[WIN_PREFERENCES], settings);
  buildSettingsWindows(*this);
  buildAutoDiscoveryWindow(fixedWindows[WIN_AUTODISCOVERY]);
  buildDiscoveryStatusWindow(fixedWindows[WIN_DISCOVERY_STATUS]);
  buildDiscoveryPreferencesWindow(fixedWindows[WIN_AUTODISCOVERY_PREFERENCES], discoveryPreferences());
}

void Topolumina::showModalWindow(int fixedIndex) {
  Window& w = fixedWindows[fixedIndex];
  w.openTime = now();
  if (Window* old = windowManager->modal()) releaseButtons(*old);
  windowManager->showModal(&w);
}

void Topolumina::closeModalWindow() {
  if (Window* old = windowManager->modal()) releaseButtons(*old);
  windowManager->closeModal();
}

void Topolumina::openFromCommandLine(const std::string& arg, const std::string& path) {
  auto endsWith = [&](const char* ext) {
    return arg.size() >= 5 && arg.compare(arg.size() - 4, 4, ext) == 0;
  };
  const bool diagramName = endsWith(".t2d");
  if (diagramName && openDiagramFile(path)) return;
  if (endsWith(".t2m")) {
    enterMeshEditor(path);  // a file that does not load shows its error; the editor starts empty
    return;
  }
  // The reason is taken before the new diagram replaces the one that holds the failed stage.
  const std::string reason = diagramName ? openFailureReason(diagram ? diagram->loadStatus : "", path)
                                         : "Only diagrams (.t2d) are opened at start-up.";
  createBasicDiagram(1);
  modalState = MODAL_MESSAGE;
  // The argument is shown as the user gave it; names on the disk are UTF-8.
  const std::string text = platform::displayFromUtf8("ERROR opening file " + arg);
  const std::string why = platform::displayFromUtf8(reason);
  showMessageBox2("ERROR", text.c_str(), why.c_str(), true);
}

Topolumina::~Topolumina() {
  // Poller threads are told to stop first and all at once, and their markers leave the scene
  // while it still exists; a discovery's worker ends before anything it was started with goes.
  monitoring.reset();
  endDiscovery(*this);
  if (!batch_ && startUpError_.empty()) writeSettings(settingsPath, settings);
  if (autosave_) autosave_->removeRecovery();  // a clean exit leaves nothing to recover
  forgetFileChooser(*this);
  forgetToolState(*this);
  if (windowManager) windowManager->reset();
  windowManager.reset();
  diagram.reset();
  extraWindows.closeAllObjectWindows();
  changeTracker.reset();
  meshEditor.reset();  // its textures leave the driver while the driver exists
  control_.reset();
  releaseGraphics();
  platform::networkStop();
}

void Topolumina::startNewDocument() {
  // The old diagram's monitors stop before its nodes go; a discovery (running or with its results
  // waiting) ends, since a run from one of its elements would merge into the new diagram.
  if (monitoring) stopAllPolling(*monitoring);
  endDiscovery(*this);
  forgetRoutingAreas(*this);  // computed from the old diagram
  if (changeTracker) changeTracker->clearHistory();
  if (textBoxes_) textBoxes_->removeAll();
  if (nodes_) nodes_->removeAllNodes();
  forgetElevationNodes(*this);
  pendingTemplates_ = -1;
  meshEditor.reset();  // a diagram ends the mesh-group editor and its document
  if (mode == 2 && windowManager) windowManager->meshPanel.visible = true;  // the editor hid it
  diagram = std::make_unique<Diagram>();
  resetTools(*this);  // a new diagram may take the old one's address
  floorImage = CustomFloorImage();
  meshLibrary->clearGroups();
  resetScene(*graphics);
  extraWindows.closeAllObjectWindows();  // they belong to the old diagram's objects
  windowManager->reset();
  buildDiagramMenus(*this);
  mode = 1;
}

bool Topolumina::createBasicDiagram(int type) { return startBasicDiagram(type, false); }

bool Topolumina::loadTemplateGroups(int type) {
  // The shape libraries each kind of diagram starts with; every one that fails makes the
  // result false, the others are still loaded.
  static const std::vector<const char*> kTemplates[5] = {
      {},
      {"/meshes/sites.t2m", "/meshes/ldevices.t2m", "/meshes/odevices.t2m"},
      {"/meshes/racks.t2m", "/meshes/servers.t2m", "/meshes/network.t2m", "/meshes/walls.t2m"},
      {"/meshes/walls.t2m", "/meshes/floor.t2m", "/meshes/decoration.t2m", "/meshes/odevices.t2m",
       "/meshes/network.t2m"},
      {},
  };
  bool ok = type >= 0 && type <= 4;
  if (ok)
    for (const char* file : kTemplates[type]) ok = meshLibrary->addGroupFromFile(installPath + file) >= 0 && ok;
  return ok;
}

void Topolumina::loadPendingTemplates() {
  if (pendingTemplates_ < 0 || modalState == MODAL_NEW_DIAGRAM || !meshLibrary) return;
  const int type = pendingTemplates_;
  pendingTemplates_ = -1;
  loadTemplateGroups(type);
  refreshMeshCatalog(*this);
}

bool Topolumina::startBasicDiagram(int type, bool deferTemplates) {
  if (!graphics) return false;
  startNewDocument();

  bool ok = type >= 0 && type <= 4;
  if (ok && deferTemplates) pendingTemplates_ = type;
  else if (ok) ok = loadTemplateGroups(type);
  refreshMeshCatalog(*this);

  interactionState = 0;
  grabMoveDefault = 1;
  windowManager->selectToolbarCommand(176);
  modalState = MODAL_NONE;
  showCameraPreset(fixedWindows[WIN_CAMERA_SETTINGS], *applyCameraPreset(*graphics, 0));
  setTerrain(*diagram, graphics.get(), 0, 1, 100, 25.f, 25.f, 50.f, 50.f, 5.f, 0);
  applyLights(*graphics, *diagram);
  return ok;
}

bool Topolumina::openDiagramFile(const std::string& path) {
  if (!graphics || !loadRemainingResources()) return false;
  startNewDocument();

  DiagramFileContext context;
  context.meshes = meshLibrary.get();
  context.floorImage = &floorImage;
  context.graphics = graphics.get();
  bool read = loadDiagram(*diagram, path, context);
  refreshMeshCatalog(*this);
  if (!read) return false;

  buildReadDiagramScene();
  interactionState = 0;
  grabMoveDefault = 1;
  windowManager->selectToolbarCommand(176);
  modalState = MODAL_NONE;
  showCameraPreset(fixedWindows[WIN_CAMERA_SETTINGS], *applyCameraPreset(*graphics, 0));
  return true;
}

bool Topolumina::installDiagram(ImportedDiagram& imported) {
  if (!graphics || !imported.diagram || !loadRemainingResources()) return false;
  // The open diagram goes only now, once the import has been read in full.
  startNewDocument();
  diagram = std::move(imported.diagram);
  resetTools(*this);
  for (auto& group : imported.groups) meshLibrary->appendGroup(std::move(group));
  imported.groups.clear();
  refreshMeshCatalog(*this);
  buildReadDiagramScene();
  interactionState = 0;
  grabMoveDefault = 1;
  windowManager->selectToolbarCommand(176);
  modalState = MODAL_NONE;
  showCameraPreset(fixedWindows[WIN_CAMERA_SETTINGS], *applyCameraPreset(*graphics, 0));
  return true;
}

void Topolumina::buildReadDiagramScene() {
  GraphicsContext& g = *graphics;
  Diagram& d = *diagram;
  buildTerrain(g, d.floor);
  buildElevationNodes(*this);
  // Nodes in the order elements, connectors, with a progress frame after every 50 of each. The
  // progress frame is the loading screen alone (no scene), yet in a large diagram even that costs
  // more than building 50 objects under a software renderer: after the first one, a frame is
  // drawn only when 200 ms, and four times as long as the last frame took, have passed since it
  // ended.
  constexpr uint32_t kLoadingFrameInterval = 200;
  bool drawn = false;
  uint32_t lastDrawn = 0, lastCost = 0;
  const auto progress = [&](int32_t i) {
    if (i % 50 != 0) return;
    const uint32_t start = g.device->getTimer()->getRealTime();
    if (drawn && start - lastDrawn < std::max(kLoadingFrameInterval, 4 * lastCost)) return;
    drawLoadingScreen(g, i);
    drawn = true;
    lastDrawn = g.device->getTimer()->getRealTime();
    lastCost = lastDrawn - start;
  };
  for (int32_t i = 0; i < d.elementSlotCount(); ++i) {
    if (usedElement(d, i)) nodes_->buildElementNodes(d, i);
    progress(i);
  }
  drawn = false;  // the connectors' first progress frame is always drawn
  for (int32_t i = 0; i < d.connectorSlotCount(); ++i) {
    if (liveConnector(d, i)) nodes_->buildConnectorNodes(d, i);
    progress(i);
  }
  textBoxes_->buildAll(d);
  applyLights(g, d);
}

void Topolumina::showMessageBox(const char* title, const char* text, const char* button, bool error) {
  buildMessageWindow(fixedWindows[WIN_MESSAGE], title, text, nullptr, button, error, now());
  showModalWindow(WIN_MESSAGE);
}

void Topolumina::showMessageBox2(const char* title, const char* line1, const char* line2,
                                 bool error) {
  buildMessageWindow(fixedWindows[WIN_MESSAGE], title, line1, line2, "OK", error, now());
  showModalWindow(WIN_MESSAGE);
}

// ---------------------------------------------------------------------------------------------
// Events

bool Topolumina::OnEvent(const SEvent& event) {
  // The engine's log reaches the receiver from whichever thread wrote it: the picture decoder's
  // worker logs a file it cannot open. Those lines are dropped before any state is touched, which
  // belongs to the loop's thread alone.
  if (event.EventType == EET_LOG_TEXT_EVENT && std::this_thread::get_id() != loopThread_) return true;
  // Whatever an event starts may need the fonts and pictures that the first frame went without.
  if (event.EventType != EET_LOG_TEXT_EVENT && !loadRemainingResources()) return false;
  const bool used = dispatchEvent(event);
  // An event that closed the "New Diagram" window without a choice: the next one finds the
  // network diagram's shapes.
  if (!busy_) loadPendingTemplates();
  return used;
}

bool Topolumina::dispatchEvent(const SEvent& event) {
  eventSeen = 1;
  if (event.EventType == EET_LOG_TEXT_EVENT) return true;
  if (event.EventType == EET_MOUSE_INPUT_EVENT || event.EventType == EET_KEY_INPUT_EVENT)
    lastInputMs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
  // While the program draws busy frames of its own (the gravity layout) no input is handled.
  if (busy_) return false;
  if (event.EventType == EET_KEY_INPUT_EVENT) ctrlDown = event.KeyInput.Control ? 1 : 0;
  if (modalState != MODAL_NONE) return handleModal(event);
  if (mode == 1) return handleDiagramMode(event);
  if (mode == 2) return handleMeshEditorMode(event);
  return false;
}

bool Topolumina::handleModal(const SEvent& event) {
  GraphicsContext* g = graphics.get();
  UiHit hit;
  bool choosing = isFileChoiceState(modalState);
  if (event.EventType == EET_KEY_INPUT_EVENT) {
    if (!event.KeyInput.PressedDown) return false;
    if (choosing || modalState == MODAL_PRINT) {
      const char* clip = nullptr;
      if (g && g->device && g->device->getOSOperator()) clip = g->device->getOSOperator()->getTextFromClipboard();
      if (modalState == MODAL_PRINT) {
        printWindowKey(*this, *this, event.KeyInput.Key, event.KeyInput.Char, event.KeyInput.Control,
                       event.KeyInput.Shift, clip);
        return true;
      }
      return fileChooserKey(*this, *this, event.KeyInput.Key, event.KeyInput.Char, event.KeyInput.Control,
                            event.KeyInput.Shift, clip);
    }
    return windowManager->routeKey(g, event.KeyInput.Key, event.KeyInput.Char,
                                   event.KeyInput.Control, event.KeyInput.Shift, hit);
  }
  if (event.EventType != EET_MOUSE_INPUT_EVENT) return false;
  const SEvent::SMouseInput& m = event.MouseInput;
  if (m.Event == EMIE_MOUSE_MOVED) {
    // The diagram mode's handlers keep the last position themselves (their drags measure from
    // it); in a modal state it only places hovering and drawing.
    lastMouseX = m.X;
    lastMouseY = m.Y;
    windowManager->routeMove(m.X, m.Y, now());
  } else if (m.Event == EMIE_LMOUSE_PRESSED_DOWN || m.Event == EMIE_LMOUSE_DOUBLE_CLICK) {
    if (!windowManager->routeClick(g, m.X, m.Y, now(), hit)) return false;
    const bool doubleClick = m.Event == EMIE_LMOUSE_DOUBLE_CLICK;
    if (choosing) fileChooserClick(*this, *this, hit, doubleClick);
    else if (modalState == MODAL_PRINT) printWindowClick(*this, *this, hit, doubleClick);
    else modalWindowClick(hit);
  } else if (m.Event == EMIE_LMOUSE_LEFT_UP) {
    windowManager->routeRelease();
  }
  return false;
}

void Topolumina::modalWindowClick(const UiHit& hit) {
  if (!hit.window) return;
  Window& w = *hit.window;
  if (hit.code == HIT_CLOSE_BOX) {
    int id = w.id;
    if (id == fixedWindowId(WIN_NEW_DIAGRAM) || id == fixedWindowId(WIN_QUIT) ||
        id == fixedWindowId(WIN_ABOUT) || id == fixedWindowId(WIN_PREFERENCES)) {
      closeModalWindow();
      modalState = MODAL_NONE;
    }
    return;
  }
  int32_t ownIds[] = {fixedWindowId(WIN_NEW_DIAGRAM), fixedWindowId(WIN_MESSAGE), fixedWindowId(WIN_QUIT),
                      fixedWindowId(WIN_PREFERENCES)};
  if (std::find(std::begin(ownIds), std::end(ownIds), w.id) == std::end(ownIds)) {
    modalWindowEvent(*this, *this, hit);
    return;
  }
  if (hit.code != HIT_WINDOW) return;
  uint16_t widget = focusedWidgetId(w);
  if (widgetKind(w, widget) != static_cast<int>(WidgetKind::Button)) return;
  if (w.id == fixedWindowId(WIN_NEW_DIAGRAM)) {
    int type = widget >= 10 && widget <= 13 ? widget - 9 : widget == 14 ? 0 : -1;
    if (type < 0) return;
    closeModalWindow();
    modalState = MODAL_NONE;
    if (createBasicDiagram(type)) return;
    if (createBasicDiagram(0)) {
      modalState = MODAL_MESSAGE;
      showMessageBox("ERROR IN NEW PROJECT", "Error creating the new project.\nBasic Project created.",
                     "OK", false);
    } else {
      modalState = MODAL_FATAL_MESSAGE;
      mode = 0;
      showMessageBox("CRITICAL ERROR", "Fatal error while creating a basic diagram.", "QUIT", true);
    }
  } else if (w.id == fixedWindowId(WIN_MESSAGE)) {
    if (widget != 10) return;
    if (modalState == MODAL_MESSAGE) {
      closeModalWindow();
      modalState = MODAL_NONE;
    } else if (modalState == MODAL_FATAL_MESSAGE) {
      quitRequested = 1;
    }
  } else if (w.id == fixedWindowId(WIN_QUIT)) {
    if (widget == 10) {
      closeModalWindow();
      quitRequested = 1;
      modalState = MODAL_NONE;
    } else if (widget == 11) {
      closeModalWindow();
      modalState = MODAL_NONE;
    }
  } else if (w.id == fixedWindowId(WIN_PREFERENCES)) {
    if (widget != 15) return;
    applyPreferencesWindow(w, settings);
    closeModalWindow();
    modalState = MODAL_NONE;
  }
}

bool Topolumina::handleDiagramMode(const SEvent& event) {
  if (interactionState == kAutoView) return handleAutoView(event);
  return diagramModeEvent(*this, *this, event);
}

void Topolumina::endAutoView() {
  interactionState = savedInteractionState;
  if (graphics && graphics->camera) graphics->sceneManager->setActiveCamera(graphics->camera);
}

bool Topolumina::handleAutoView(const SEvent& event) {
  GraphicsContext& g = *graphics;
  gui::ICursorControl* cursor = g.device ? g.device->getCursorControl() : nullptr;
  if (event.EventType == EET_KEY_INPUT_EVENT) {
    if (event.KeyInput.Key == KEY_ESCAPE) endAutoView();
    return false;
  }
  if (event.EventType != EET_MOUSE_INPUT_EVENT) return false;
  const SEvent::SMouseInput& m = event.MouseInput;
  switch (m.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
    case EMIE_RMOUSE_PRESSED_DOWN:
      autoViewAnchorX_ = m.X;
      autoViewAnchorY_ = m.Y;
      viewDragMode = m.Event == EMIE_LMOUSE_PRESSED_DOWN ? 1 : 2;
      if (cursor) cursor->setVisible(false);
      break;
    case EMIE_LMOUSE_LEFT_UP:
    case EMIE_RMOUSE_LEFT_UP:
      viewDragMode = 0;
      if (cursor) cursor->setVisible(true);
      break;
    case EMIE_MOUSE_MOVED: {
      int dx = m.X - autoViewAnchorX_, dy = m.Y - autoViewAnchorY_;
      if (viewDragMode == 0 || (dx == 0 && dy == 0)) break;
      if (viewDragMode == 1) orbitAutoView(g, static_cast<float>(dx), static_cast<float>(dy));
      else panAutoView(g, static_cast<float>(dx), static_cast<float>(dy));
      if (cursor) cursor->setPosition(autoViewAnchorX_, autoViewAnchorY_);
      break;
    }
    case EMIE_MOUSE_WHEEL:
      zoomAutoView(g, m.Wheel);
      break;
    default:
      break;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Topolumina::run() {
  while (frame()) {
  }
}

bool Topolumina::frame() {
  GraphicsContext& g = *graphics;
  if (!loopStarted_) {
    loopStarted_ = true;
    if (quitRequested) return false;
    lastTime_ = g.device->getTimer()->getRealTime();
    core::dimension2du size = g.driver->getScreenSize();
    lastWidth_ = static_cast<int>(size.Width);
    lastHeight_ = static_cast<int>(size.Height);
    idleCounter = 0;
  }
  if (control_) control_->poll();
  // The rest of the fonts and pictures, the global and SNMP groups and their icons are made once
  // the first frame is up (and after the control channel is read, so that the first frame's
  // state is answered without waiting for them): nothing shows them before.
  if (framesDrawn > 0 && !loadRemainingResources()) return false;
  if (framesDrawn > 0 && meshLibrary && meshLibrary->renderPendingIcons()) refreshMeshCatalog(*this);

  // 2 (the engine is asked first so it sees the new size before step 1 reads it).
  // Whether the window was uncovered must be asked before the engine empties the queue.
  void* display;
  unsigned long window;
  exposedWindow(&g, display, window);
  bool exposed = platform::takeExposure(display, window);
  handleCloseRequest();
  handleResize();

  bool deepIdle = !eventSeen && idleCounter > 5000 && !(mode == 1 && interactionState == kAutoView);
  throttle(g.device->getTimer()->getRealTime());
  if (mode == 1 && modalState == MODAL_NONE && interactionState != kAutoView) diagramModeFrame(*this, *this, now());
  if (mode == 1 && autosave_ && diagram) {
    DiagramFileContext context;
    context.meshes = meshLibrary.get();
    context.floorImage = &floorImage;
    autosave_->tick(*diagram, context, now());
  }
  // After five seconds without input nothing on screen changes: the loop keeps polling every
  // 500 ms but draws again only when the window was uncovered (the first idle frame is drawn).
  loadPendingTemplates();  // the "Quit" window may have replaced the "New Diagram" window
  bool pictureWanted = control_ && control_->wantsPicture();
  if (!deepIdle || exposed || !idleFrameDrawn_ || pictureWanted) drawFrame();
  idleFrameDrawn_ = deepIdle;
  // The pollers' results reach the markers after the frame; a marker that changed colour is
  // drawn by the next frame even when the program is idle.
  if (mode == 1 && monitoring) {
    if (diagram) stopMonitorsOfDeletedObjects(*monitoring, *diagram);
    // Graphs close with their objects and a connector's graph follows its ends, undo and redo too.
    if (diagram && followGraphObjects(*monitoring, *diagram)) idleFrameDrawn_ = false;
    if (updateMonitoringFrame(*monitoring)) idleFrameDrawn_ = false;
    if (diagram && updateLinkLoads(*monitoring, *diagram)) idleFrameDrawn_ = false;
  }

  eventSeen = 0;
  turnAutoViewCamera(g, g.frameDelta);
  // A running discovery counts as an event every frame; its status line follows the run.
  if (discoveryState == 1) pollDiscovery(*this, *this);
  framesDrawn++;
  return !quitRequested;
}

bool Topolumina::drawBusyFrame(const char* line1, const char* line2) {
  if (!graphics || !graphics->device) return false;
  GraphicsContext& g = *graphics;
  // The engine delivers the window's input while it is asked for messages; none of it is handled.
  void* display;
  unsigned long window;
  exposedWindow(&g, display, window);
  busy_ = true;
  const bool closeRequested = platform::takeCloseRequest(display, window);
  const bool running = g.device->run();
  busy_ = false;
  if (!running) {
    quitRequested = 1;  // the window is gone: nothing more can be shown
    return false;
  }
  if (closeRequested && modalState != MODAL_QUIT) {
    // The same as a close request between frames: the "Quit" window asks once the step is done.
    if (interactionState == kAutoView) endAutoView();
    modalState = MODAL_QUIT;
    showModalWindow(WIN_QUIT);
  }
  handleResize();
  g.driver->beginScene(true, true, video::SColor(kBackground));
  if (textBoxes_ && diagram) textBoxes_->syncSelection(*diagram);  // selected boxes look selected
  g.sceneManager->drawAll();
  uint32_t t = g.device->getTimer()->getRealTime();
  g.frameDelta = t - g.lastFrameTime;
  g.lastFrameTime = t;
  windowManager->drawUserInterface(g, lastMouseX, lastMouseY, t);
  gui::IGUIFont* font = g.fonts[FONT_SEGOE] ? g.fonts[FONT_SEGOE] : g.fonts[FONT_COURIER];
  if (font) {
    const core::dimension2du screen = g.driver->getScreenSize();
    const core::stringw a(line1 ? line1 : ""), b(line2 ? line2 : "");
    const core::dimension2du da = font->getDimension(a.c_str()), db = font->getDimension(b.c_str());
    const int lineHeight = static_cast<int>(std::max(da.Height, db.Height)) + 4;
    const int width = static_cast<int>(std::max(da.Width, db.Width)) + 40;
    const int cx = static_cast<int>(screen.Width) / 2, cy = static_cast<int>(screen.Height) / 2;
    const core::recti box(cx - width / 2, cy - lineHeight - 8, cx + width / 2, cy + lineHeight + 8);
    g.driver->draw2DRectangle(box, video::SColor(220, 200, 220, 255), video::SColor(220, 200, 220, 255),
                              video::SColor(220, 140, 180, 240), video::SColor(220, 140, 180, 240));
    g.driver->draw2DRectangleOutline(box, video::SColor(255, 128, 128, 128));
    const video::SColor black(255, 0, 0, 0);
    font->draw(a, core::recti(cx - width / 2, cy - lineHeight, cx + width / 2, cy), black, true, true);
    font->draw(b, core::recti(cx - width / 2, cy, cx + width / 2, cy + lineHeight), black, true, true);
  }
  if (control_) control_->beforeFrameEnd();
  g.driver->endScene();
  endPacedFrame();
  picturesDrawn++;
  return true;
}

void Topolumina::handleResize() {
  GraphicsContext& g = *graphics;
  core::dimension2du size = g.driver->getScreenSize();
  int w = static_cast<int>(size.Width), h = static_cast<int>(size.Height);
  if ((w != lastWidth_ && w > 0) || (h != lastHeight_ && h > 0)) {
    // A zero size (minimised) changes nothing; the ratio is taken to the last non-zero size.
    if (w > 0 && lastWidth_ > 0) g.viewExtentX *= static_cast<float>(w) / lastWidth_;
    if (h > 0 && lastHeight_ > 0) g.viewExtentY *= static_cast<float>(h) / lastHeight_;
    rebuildProjection(g);
    if (w > 0) lastWidth_ = w;
    if (h > 0) lastHeight_ = h;
    interactionState = 0;
  }
}

void Topolumina::handleCloseRequest() {
  GraphicsContext& g = *graphics;
  void* display;
  unsigned long window;
  exposedWindow(&g, display, window);
  bool closeRequested = platform::takeCloseRequest(display, window);
  if (!g.device->run()) {
    // The engine ended its window on its own (the display went away): nothing can be shown
    // any more, so the loop ends.
    quitRequested = 1;
    return;
  }
  if (!closeRequested) return;
  if (mode == 1 && interactionState == kAutoView) endAutoView();
  modalState = MODAL_QUIT;
  showModalWindow(WIN_QUIT);
}

void Topolumina::throttle(uint32_t frameTime) {
  bool autoView = mode == 1 && interactionState == kAutoView;
  lastSleepMs = 0;
  if (!eventSeen && !autoView) {
    idleCounter += frameTime - lastTime_;
    if (idleCounter > 5000) lastSleepMs = 500;
    else if (idleCounter > 1000) lastSleepMs = 100;
    else if (idleCounter > 500) lastSleepMs = 10;
  }
  if (eventSeen || autoView) idleCounter = 0;
  // AutoView turns the camera at a steady pace: a plain 20 ms between its frames. An idle loop
  // waits for the window's input instead, so the first event after a pause is handled at once;
  // the wait stays bounded, since the pollers' results and a discovery's status come from
  // threads and are merged by the frames.
  if (autoView) {
    lastSleepMs = 20;
    graphics->device->sleep(lastSleepMs);
  } else if (lastSleepMs) {
    waitForInput(lastSleepMs);
  }
  lastTime_ = frameTime;
}

void Topolumina::waitForInput(uint32_t ms) {
  void* display;
  unsigned long window;
  exposedWindow(graphics.get(), display, window);
  const int commands = control_ ? control_->commandDescriptor() : -1;
  if (!platform::waitForEvents(display, commands, ms)) graphics->device->sleep(ms);
}

void Topolumina::drawFrame() {
  GraphicsContext& g = *graphics;
  picturesDrawn++;
  g.driver->beginScene(true, true, video::SColor(kBackground));
  if (textBoxes_ && diagram) textBoxes_->syncSelection(*diagram);  // selected boxes look selected
  {
    // The sky is left out where the floor paints over all of it (as in the first frame's view).
    const SkyUnderFloor sky(g.driver, g.sceneManager, mode == 1 && diagram ? diagram->floor.nodeId : -1);
    g.sceneManager->drawAll();
  }
  // The scene is handed over now: a software GL (Mesa's llvmpipe, as under Xvfb) rasterises it
  // on its own threads while this one draws the user interface, instead of starting only when
  // the frame ends. The picture is the same; the first frame comes a good deal sooner.
  glFlush();
  if (mode == 1 && monitoring) drawLinkLoadLegend(g, *monitoring);
  uint32_t now = g.device->getTimer()->getRealTime();
  g.frameDelta = now - g.lastFrameTime;
  g.lastFrameTime = now;
  if (!(mode == 1 && interactionState == kAutoView))
    windowManager->drawUserInterface(g, lastMouseX, lastMouseY, now);
  if (control_) control_->beforeFrameEnd();
  g.driver->endScene();
  endPacedFrame();
}

}  // namespace topo
