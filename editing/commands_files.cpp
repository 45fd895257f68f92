/*
 * Runs the commands that read or write files, in two steps joined by the application's modal
 * state. requestFile stores the state and shows the chooser; clicks and keys then go to the
 * chooser until its choice ends, and fileChosen picks the operation from that state. Each
 * operation first closes the chooser and resets the state, so that it can open a message or window
 * of its own. Saving skips the chooser when the document already has a file name. Failures of
 * saving and loading end in a message to the user.
 */
#include "editing/commands_files.h"

#include <memory>

#include "editing/commands.h"
#include "editing/commands_common.h"
#include "editing/menus.h"
#include "files/diagram_file.h"
#include "files/import_commands.h"
#include "meshedit/group_window.h"
#include "meshedit/mesh_editor.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "platform/text_encoding.h"
#include "terrain/terrain_commands.h"
#include "webgl/webgl_command.h"

namespace topo {

namespace {
// Written only by requestFile; before the first request it holds the defaults, with the state
// MODAL_NONE.
FileRequest gLastRequest;

// Shows the file chooser for the request as the modal window.
void openFileChooser(AppState& app, EditorHost& host, const FileRequest& request) {
  FileChooser& chooser = fileChooserOf(app);
  // Without a window manager neither chooser call is made, and this counts as not shown.
  bool shown = app.windowManager &&
               (request.save ? chooser.chooseSaveFile(*app.windowManager, request.typeName, request.title,
                                                      request.extension, "", host.now())
                             : chooser.chooseOpenFile(*app.windowManager, request.typeName, request.title,
                                                      {request.extension}, "", host.now()));
  if (!shown) showError(app, host, "Error", "The file chooser could not be shown.");
}

// Acts on a choice that has ended.
void settleChoice(AppState& app, EditorHost& host) {
  FileChooser& chooser = fileChooserOf(app);
  // Called after each event, so most calls end here with the choice still open. Any ended result
  // other than Chosen counts as cancelled.
  if (chooser.result() == FileChoice::Pending) return;
  if (chooser.result() == FileChoice::Chosen) fileChosen(app, host, chooser.path());
  else fileChoiceCancelled(app, host);
}

// After a failed open the user is always left with a usable empty diagram; the message says
// why the file could not be read on its second line.
void fallBackToEmptyDiagram(AppState& app, EditorHost& host, const char* title, const char* text,
                            const char* reason) {
  // The message comes after the new diagram is made, so the user closes it onto something usable.
  // If even the empty diagram fails, no editing can go on and the message offers only QUIT.
  if (host.createBasicDiagram(0)) {
    showError2(app, host, title, text, reason);
    return;
  }
  app.modalState = MODAL_FATAL_MESSAGE;
  app.mode = 0;
  host.showMessageBox("CRITICAL ERROR", "Fatal error while creating a basic diagram.", "QUIT", true);
}

// Has to run before the operation, not after it. Called afterwards, it would close a message the
// operation had just shown and wipe the modal state belonging to it.
void finish(AppState& app, EditorHost& host) {
  host.closeModalWindow();
  app.modalState = MODAL_NONE;
}
}  // namespace

// The braces fill save, typeName, extension, title and modalState in that order. The last one
// decides which branch of fileChosen runs, so two commands with the same texts still differ by it,
// as the two XML data requests do.
FileRequest fileRequestFor(int32_t commandId) {
  switch (commandId) {
    case CMD_OPEN_DIAGRAM: return {false, "Topolumina Diagram", "t2d", "Load Diagram", MODAL_OPEN_DIAGRAM};
    case CMD_OPEN_XML: return {false, "XML File", "xml", "Load XML Diagram", MODAL_IMPORT_XML};
    case CMD_OPEN_MESHGROUP: return {false, "Topolumina MeshGroup", "t2m", "Load MeshGroup", MODAL_OPEN_MESHGROUP};
    // Both save commands share one request, because a first save without a name has to ask just as
    // "Save As..." does.
    case CMD_SAVE: case CMD_SAVE_AS: return {true, "Topolumina Diagram", "t2d", "Save Diagram", MODAL_SAVE_DIAGRAM_AS};
    case CMD_EXPORT_WEBGL: return {true, "WebGL Diagram", "webgl", "Save Diagram", MODAL_WEBGL_EXPORT};
    case CMD_LOAD_IP_DATA: return {false, "XML File", "xml", "Load IP Data File", MODAL_IP_DATA};
    case kSaveMeshGroupRequest:
      return {true, "Topolumina MeshGroup", "t2m", "Save MeshGroup", MODAL_SAVE_MESHGROUP_AS};
    case kCustomMeshRequest: return {false, "Topolumina MeshGroup", "t2m", "Load MeshGroup", MODAL_LOAD_CUSTOM_MESH};
    case kDeviceIpFileRequest: return {false, "XML File", "xml", "Load IP Data File", MODAL_DISCOVERY_FILE};
    // The default request carries MODAL_NONE, which requestFile ignores, so an unknown command
    // opens nothing.
    default: return {};
  }
}

const FileRequest& lastFileRequest() { return gLastRequest; }

// Makes the chooser on first use, so the returned reference is valid until forgetFileChooser
// destroys it.
FileChooser& fileChooserOf(AppState& app) {
  if (!app.fileChooser) app.fileChooser = std::make_unique<FileChooser>();
  return *app.fileChooser;
}

void forgetFileChooser(AppState& app) { app.fileChooser.reset(); }

bool isFileChoiceState(int modalState) {
  // Has to list the same states as fileChosen. A state missing here would keep clicks and keys
  // from the chooser, and a cancel would leave it set.
  switch (modalState) {
    case MODAL_CHOOSE_TEXTURE: case MODAL_SAVE_MESHGROUP_AS: case MODAL_OPEN_MESHGROUP:
    case MODAL_OPEN_DIAGRAM: case MODAL_IMPORT_XML: case MODAL_SAVE_DIAGRAM_AS:
    case MODAL_LOAD_CUSTOM_MESH: case MODAL_WEBGL_EXPORT: case MODAL_FLOOR_TEXTURE:
    case MODAL_ELEVATION_TEXTURE: case MODAL_IP_DATA: case MODAL_DISCOVERY_FILE:
      return true;
    default:
      return false;
  }
}

bool fileChooserClick(AppState& app, EditorHost& host, const UiHit& hit, bool doubleClick) {
  if (!isFileChoiceState(app.modalState)) return false;
  FileChooser& chooser = fileChooserOf(app);
  // A choice that has already ended must not be settled again, or its file operation would run
  // twice.
  if (!chooser.isPending()) return false;
  // Kept before settling, because settling may run the whole file operation; the result only says
  // whether the chooser took this click.
  bool used = chooser.handleClick(hit, doubleClick, host.now());
  settleChoice(app, host);
  return used;
}

bool fileChooserKey(AppState& app, EditorHost& host, int key, wchar_t character, bool control, bool shift,
                    const char* clipboard) {
  if (!isFileChoiceState(app.modalState)) return false;
  FileChooser& chooser = fileChooserOf(app);
  if (!chooser.isPending()) return false;
  // Same order as for clicks: the key is handled first, then a choice it may have ended is acted
  // on at once.
  bool used = chooser.handleKey(key, character, control, shift, clipboard, host.now());
  settleChoice(app, host);
  return used;
}

void requestFile(AppState& app, EditorHost& host, const FileRequest& request) {
  if (request.modalState == MODAL_NONE) return;
  gLastRequest = request;
  // The state is set before the chooser opens, since it is what later routes events to the chooser
  // and names the pending operation.
  app.modalState = request.modalState;
  openFileChooser(app, host, request);
}

bool saveDiagramTo(AppState& app, EditorHost& host, const std::string& path) {
  if (!app.diagram) return false;
  // The context only borrows pointers from the application for this one call. The mesh library and
  // the graphics may be null in it.
  DiagramFileContext context;
  context.meshes = app.meshLibrary.get();
  context.graphics = app.graphics.get();
  context.floorImage = &app.floorImage;
  std::string reason;
  if (saveDiagram(*app.diagram, path, context, &reason)) return true;
  // A failed save is never passed over in silence: the user would believe the work was kept.
  // The message holds the path, which is UTF-8 like every name on the disk.
  // saveDiagram's reason is already the whole sentence, path included.
  std::string text = platform::displayFromUtf8(reason);
  showError(app, host, "Error", text.c_str());
  return false;
}

// An empty path means that the document has no name yet. The chooser is then opened, and
// fileChosen calls this method again with the chosen path.
void saveMeshEditorDocument(AppState& app, EditorHost& host, const std::string& path) {
  if (!app.meshEditor) return;
  if (path.empty()) {
    requestFile(app, host, fileRequestFor(kSaveMeshGroupRequest));
    return;
  }
  // A failed save is said, never left looking like a success.
  if (!saveMeshGroupDocument(*app.meshEditor->document, path)) {
    // The state is set by hand here because the message box is opened through the host directly,
    // not through showError.
    app.modalState = MODAL_MESSAGE;
    host.showMessageBox("Error", "Error saving MeshGroup Project.", "OK", true);
  }
}

void saveCurrentDiagram(AppState& app, EditorHost& host) {
  // In mode 2 the mesh editor's document is saved in place of the diagram. If the editor is
  // missing, the empty name does no harm: saveMeshEditorDocument returns before it would ask for a
  // file.
  if (app.mode == 2) {
    saveMeshEditorDocument(app, host, app.meshEditor ? app.meshEditor->document->fileName : std::string());
    return;
  }
  if (!app.diagram) return;
  // A diagram without a name goes through the chooser, and the save happens later, in fileChosen.
  if (app.diagram->fileName.empty()) {
    requestFile(app, host, fileRequestFor(CMD_SAVE_AS));
    return;
  }
  saveDiagramTo(app, host, app.diagram->fileName);
}

void fileChosen(AppState& app, EditorHost& host, const std::string& path) {
  // The state is read here once, before any branch calls finish and resets it.
  switch (app.modalState) {
    case MODAL_OPEN_DIAGRAM:
      finish(app, host);
      if (!host.openDiagramFile(path)) {
        // The failed read left its stage in the emptied diagram; the fallback replaces that.
        const std::string why = platform::displayFromUtf8(
            openFailureReason(app.diagram ? app.diagram->loadStatus : std::string(), path));
        fallBackToEmptyDiagram(app, host, "ERROR LOADING FILE", "There was an error reading the selected file.",
                               why.c_str());
      }
      return;
    case MODAL_SAVE_DIAGRAM_AS:
      finish(app, host);
      saveDiagramTo(app, host, path);
      return;
    case MODAL_LOAD_CUSTOM_MESH:
      finish(app, host);
      // A negative index means the file was not added. The catalog is refreshed only after a
      // success, as otherwise the library has gained no group to show.
      if (!app.meshLibrary || app.meshLibrary->addGroupFromFile(path) < 0) {
        showError(app, host, "Error", "Error loading custom mesh.");
        return;
      }
      refreshMeshCatalog(app);
      return;
    case MODAL_IMPORT_XML:
      finish(app, host);
      runXmlDiagramImport(app, host, path);
      return;
    case MODAL_OPEN_MESHGROUP:
      finish(app, host);
      host.enterMeshEditor(path);
      return;
    case MODAL_SAVE_MESHGROUP_AS:
      finish(app, host);
      saveMeshEditorDocument(app, host, path);
      return;
    case MODAL_CHOOSE_TEXTURE: {
      finish(app, host);
      // A missing editor or missing graphics gives -1 as well, so these cases share the message of
      // a file that could not be loaded.
      const int added = app.meshEditor && app.graphics
                            ? addTexture(*app.meshEditor->document, app.graphics->driver, path, "TEXTURE") : -1;
      if (added < 0) {
        showError(app, host, "Error", "Error loading texture.");
        return;
      }
      // The page of cells that shows the new texture.
      showTextureCell(*app.meshEditor, app.meshEditor->groupPropertiesWindow, added);
      return;
    }
    case MODAL_WEBGL_EXPORT:
      finish(app, host);
      runWebGLExport(app, host, path);
      return;
    case MODAL_IP_DATA:
      finish(app, host);
      runIpDataImport(app, host, path);
      return;
    case MODAL_DISCOVERY_FILE:
      finish(app, host);
      runDeviceIpDataImport(app, host, path);
      return;
    case MODAL_FLOOR_TEXTURE:
    case MODAL_ELEVATION_TEXTURE: {
      // Saved first because finish resets the state, and textureFileChosen still has to know
      // whether the floor or the elevation asked for the file.
      const int pending = app.modalState;
      finish(app, host);
      textureFileChosen(app, host, pending, path);
      return;
    }
    default:
      return;  // no file operation is pending
  }
}

void fileChoiceCancelled(AppState& app, EditorHost& host) {
  // The check keeps a cancel that comes in any other state from closing a modal window that is not
  // the chooser.
  if (isFileChoiceState(app.modalState)) finish(app, host);
}

}  // namespace topo
