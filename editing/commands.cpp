/*
 * Routes the user's choices in diagram mode to the code that carries them out. runMenuCommand
 * takes command ids: those from 150 up arm a tool and may act at once, the lower ones open a
 * window, request a file or call a command function. Events in the windows opened this way come
 * back through diagramWindowEvent, which passes some windows to their own handlers and serves the
 * others by their focused button. Modal windows are paired with a value in app.modalState, and
 * modalWindowEvent undoes that pair for the About window.
 */
#include "editing/commands.h"

#include "editing/object_window_events.h"

#include "discovery/discovery_commands.h"
#include "discovery/results_window.h"
#include "editing/commands_common.h"
#include "editing/commands_edit.h"
#include "editing/commands_files.h"
#include "editing/commands_monitoring.h"
#include "editing/commands_print.h"
#include "editing/lighting_window.h"
#include "editing/menus.h"
#include "editing/settings_windows.h"
#include "editing/tools.h"
#include "find/find_window.h"
#include "meshes/mesh_group_library.h"
#include "meshes/predefined_library.h"
#include "model/l3.h"
#include "routing/routing_commands.h"
#include "remote/remote_window.h"
#include "scene/camera.h"
#include "snmp/profiles_window.h"
#include "terrain/terrain_commands.h"
#include "ui/object_windows.h"

namespace topo {

namespace {

// Saves the current interaction state before replacing it. The early return protects that saved
// value: a second call would otherwise overwrite it with kAutoView. The state changes even when
// there is no camera to switch to.
void startAutoView(AppState& app) {
  if (app.interactionState == kAutoView) return;
  app.savedInteractionState = app.interactionState;
  app.interactionState = kAutoView;
  GraphicsContext* g = app.graphics.get();
  if (g && g->sceneManager && g->autoViewCamera) g->sceneManager->setActiveCamera(g->autoViewCamera);
}

// The window and its state must be passed as a matching pair, such as WIN_QUIT with MODAL_QUIT,
// because events are then handled according to the state.
void showModal(AppState& app, EditorHost& host, int fixedIndex, int modalState) {
  app.modalState = modalState;
  host.showModalWindow(fixedIndex);
}

// Performs the toolbar options that take effect at once. Ids not listed and outside the group
// range do nothing here, since runMenuCommand has already armed their tool.
void toolbarAction(AppState& app, EditorHost& host, int32_t command) {
  switch (command) {
    case TOOL_COPY: copySelection(app); return;
    case TOOL_PASTE: pasteAtScreenCentre(app, host); return;
    case TOOL_DELETE: deleteSelection(app); return;
    case TOOL_UNDO: undoChange(app, host); return;
    case TOOL_REDO: redoChange(app, host); return;
    case TOOL_SHOW_HOOKS: toggleAllHooks(app); return;
    case TOOL_SHOW_MESHES:
      if (app.windowManager) app.windowManager->toggleMeshPanel(host.now());
      return;
    case TOOL_SHOW_OSPF: case TOOL_SHOW_OSPFV3: case TOOL_SHOW_ISIS: case TOOL_SHOW_BGP:
      // The offset becomes the area index, 0 for OSPF up to 3 for BGP, so these four ids must stay
      // consecutive and in this order.
      toggleRoutingAreas(app, command - TOOL_SHOW_OSPF);
      return;
    default:
      // The group ids form one range too: the background option gives group 0 and the following
      // ids count up from there.
      if (command >= TOOL_GROUP_BACKGROUND && command <= TOOL_GROUP4)
        chooseActiveGroup(app, command - TOOL_GROUP_BACKGROUND);
      return;
  }
}

}  // namespace

void runMenuCommand(AppState& app, EditorHost& host, int32_t commandId) {
  if (commandId < 0) return;
  if (commandId >= 150) {
    // Toolbar: the tools arm themselves (and hold the one-shot and transient states); the
    // options that act at once act here.
    armToolbarCommand(app, commandId);
    toolbarAction(app, host, commandId);
    return;
  }
  switch (commandId) {
    case CMD_NEW_DIAGRAM: showModal(app, host, WIN_NEW_DIAGRAM, MODAL_NEW_DIAGRAM); return;
    case CMD_OPEN_DIAGRAM: case CMD_OPEN_MESHGROUP: case CMD_SAVE_AS:
      // Save As depends on the mode: in the mesh-group editor (mode 2) it asks for a mesh-group
      // file, while in other modes it passes its own id like the two open commands.
      requestFile(app, host, fileRequestFor(app.mode == 2 && commandId == CMD_SAVE_AS ? kSaveMeshGroupRequest
                                                                                     : commandId));
      return;
    case CMD_OPEN_XML: requestFile(app, host, fileRequestFor(commandId)); return;
    case CMD_NEW_MESHGROUP: host.enterMeshEditor(std::string()); return;
    case CMD_SAVE: saveCurrentDiagram(app, host); return;
    case CMD_EXPORT_WEBGL: requestFile(app, host, fileRequestFor(commandId)); return;
    case CMD_PRINT: startPrint(app, host); return;
    case CMD_PREFERENCES: showModal(app, host, WIN_PREFERENCES, MODAL_PREFERENCES); return;
    case CMD_QUIT: showModal(app, host, WIN_QUIT, MODAL_QUIT); return;
    case CMD_CAMERA_TYPE: openFixedWindow(app, host, WIN_CAMERA_SETTINGS); return;
    case CMD_PREDEFINED_CAMERAS: openFixedWindow(app, host, WIN_PREDEFINED_CAMERAS); return;
    case CMD_AUTO_VIEW: startAutoView(app); return;
    case CMD_FIND: openFindWindow(app, host); return;
    case CMD_ADD_MESHGROUP: openFixedWindow(app, host, WIN_ADD_MESHGROUP); return;
    case CMD_CONNECTOR_SETTINGS: openFixedWindow(app, host, WIN_CONNECTOR_SETTINGS); return;
    case CMD_ELEMENT_SETTINGS: openFixedWindow(app, host, WIN_ELEMENT_SETTINGS); return;
    case CMD_NAME_SETTINGS: openFixedWindow(app, host, WIN_NAME_POSITION); return;
    case CMD_ELEMENT_ACTIONS: openFixedWindow(app, host, WIN_ACTIONS); return;
    case CMD_TERRAIN: openTerrainWindow(app, host); return;
    case CMD_LIGHTS: openLightingWindow(app, host.now()); return;
    case CMD_AUTODISCOVERY: runAutodiscoveryCommand(app, host); return;
    case CMD_DISCOVERY_PREFERENCES: openDiscoveryPreferences(app, host); return;
    case CMD_SNMP_PROFILES: openSnmpProfiles(app, host); return;
    case CMD_LOAD_IP_DATA: requestFile(app, host, fileRequestFor(commandId)); return;
    case CMD_START_ALL_MONITORS: runStartAllMonitors(app, host); return;
    case CMD_STOP_ALL_MONITORS: runStopAllMonitors(app, host); return;
    case CMD_START_ALL_LINK_LOADS: runStartAllLinkLoads(app, host); return;
    case CMD_STOP_ALL_LINK_LOADS: runStopAllLinkLoads(app, host); return;
    case CMD_THICKEN_LINK_LOADS: runThickenLinkLoads(app); return;
    case CMD_MANUAL: openManualPage(app, host); return;
    case CMD_ABOUT: showModal(app, host, WIN_ABOUT, MODAL_ABOUT); return;
    default: return;
  }
}

// Windows with their own handler are tested first and return, so the generic code further down
// sees only the plain settings windows and the close boxes of three discovery windows.
void diagramWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window || !app.windowManager) return;
  Window& w = *hit.window;
  if (w.id == fixedWindowId(WIN_LIGHTING)) {
    lightingWindowEvent(app, hit);
    return;
  }
  if (w.id == fixedWindowId(WIN_TERRAIN)) {
    terrainWindowEvent(app, host, hit);
    return;
  }
  // Tested ahead of the range check below, so the find window cannot be taken for an object window
  // whatever its id.
  if (w.id == kFindWindowId) {
    findWindowEvent(app, host, hit);
    return;
  }
  if (w.id >= kFirstObjectWindowId) {
    objectWindowEvent(app, host, hit);
    return;
  }
  if (w.id == fixedWindowId(WIN_SNMP_PROFILES)) {
    snmpProfilesWindowEvent(app, host, hit);
    return;
  }
  // This window receives its close box as well, because closing it must not end the discovery.
  if (w.id == fixedWindowId(WIN_DISCOVERY_RESULTS)) {
    discoveryResultsEvent(app, host, hit);
    return;
  }
  if (w.id == fixedWindowId(WIN_AUTODISCOVERY) || w.id == fixedWindowId(WIN_DISCOVERY_STATUS) ||
      w.id == fixedWindowId(WIN_AUTODISCOVERY_PREFERENCES)) {
    // A close box is not passed on; it falls through to the shared closing code, so these windows
    // close without their handler being told.
    if (hit.code != HIT_CLOSE_BOX) {
      discoveryWindowEvent(app, host, hit);
      return;
    }
  }
  if (hit.code == HIT_CLOSE_BOX) {
    // Fixed window ids are 100 plus the index, so id 118 gives 18, WIN_NAME_POSITION. A window
    // missing from the list ignores its close box.
    switch (w.id - 100) {
      case WIN_CONNECTOR_SETTINGS: case WIN_CAMERA_SETTINGS: case WIN_ELEMENT_SETTINGS:
      case WIN_ADD_MESHGROUP: case WIN_ACTIONS: case WIN_NAME_POSITION: case WIN_PREDEFINED_CAMERAS:
      case WIN_AUTODISCOVERY: case WIN_DISCOVERY_STATUS: case WIN_DISCOVERY_RESULTS: case WIN_TERRAIN:
      case WIN_AUTODISCOVERY_PREFERENCES: case WIN_LIGHTING:
        app.windowManager->closeWindow(w);
        return;
      default:
        return;
    }
  }
  if (hit.code != HIT_WINDOW) return;
  uint16_t widget = focusedWidgetId(w);
  // Only buttons act. A click in a list or another field changes just that widget, and its value
  // is read when the window's button is pressed.
  if (widgetKind(w, widget) != static_cast<int>(WidgetKind::Button)) return;
  switch (w.id - 100) {
    case WIN_CONNECTOR_SETTINGS:
      if (widget == CONNECTOR_APPLY) applyConnectorSettings(app);
      return;
    case WIN_ELEMENT_SETTINGS:
      if (widget == ELEMENT_APPLY) applyElementSettings(app);
      return;
    case WIN_CAMERA_SETTINGS: {
      CameraRequest request;
      // If the settings cannot be read, the camera stays as it was.
      if (widget != CAMERA_APPLY || !app.graphics || !readCameraSettings(w, request)) return;
      if (request.orthographic) setOrthographic(*app.graphics, request.width, request.height);
      else setPerspective(*app.graphics, request.width, request.height);
      return;
    }
    case WIN_NAME_POSITION:
      if (widget == NAME_POSITION_APPLY) applyNamePosition(app);
      return;
    case WIN_PREDEFINED_CAMERAS: {
      const auto* list = widgetDataAs<OptionListData>(w, PRESET_LIST);
      if (widget != PRESET_APPLY || !list || !app.graphics) return;
      // An applied preset is also shown in the camera settings window, so that window matches the
      // active camera. Without a preset neither step happens.
      if (const CameraPreset* preset = applyCameraPreset(*app.graphics, list->selected))
        showCameraPreset(app.fixedWindows[WIN_CAMERA_SETTINGS], *preset);
      return;
    }
    case WIN_ACTIONS:
      if (widget == ACTIONS_CHANGE_LAYER) applyLayerChange(app);
      else if (widget == ACTIONS_UNHOOK) unhookSelection(app);
      return;
    case WIN_ADD_MESHGROUP: {
      if (widget == ADD_MESHGROUP_PREDEFINED) {
        app.windowManager->closeWindow(w);
        // The list is read after closeWindow, so closing has to leave the widgets and their
        // selection in place.
        const auto* list = widgetDataAs<ListBoxData>(w, ADD_MESHGROUP_LIST);
        // A missing list gives row -1, which goes to the loader like any other row; a refused load
        // ends in the error message.
        int row = list ? list->selected : -1;
        if (!app.meshLibrary || !loadPredefinedMeshGroup(*app.meshLibrary, app.installPath, row)) {
          showError(app, host, "Error", "Error loading predefined mesh.");
          return;
        }
        // The mesh catalog is a separate copy of the library's names and icons, so it has to be
        // refilled after a successful load.
        refreshMeshCatalog(app);
      } else if (widget == ADD_MESHGROUP_CUSTOM) {
        app.windowManager->closeWindow(w);
        // Only asks for the file here; the mesh is loaded once a file has been chosen.
        requestFile(app, host, fileRequestFor(kCustomMeshRequest));
      }
      return;
    }
    default:
      return;
  }
}

// Serves the About window alone. OK and the close box have the same effect, and other hits leave
// it open.
void modalWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window) return;
  Window& w = *hit.window;
  if (w.id != fixedWindowId(WIN_ABOUT)) return;
  bool ok = hit.code == HIT_WINDOW && focusedWidgetId(w) == ABOUT_OK;
  if (!ok && hit.code != HIT_CLOSE_BOX) return;
  // Closing the window and resetting the state belong together: with the state left set, events
  // would keep going to the modal handler.
  host.closeModalWindow();
  app.modalState = MODAL_NONE;
  // The OK button also opens the donation page in the web browser once the program has its
  // launcher of external programs.
}

}  // namespace topo
