#pragma once
#include <cstdint>
#include <string>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "ui/file_chooser.h"

// The file commands run in two steps: the file chooser (titles, filters and the modal state of
// the pending operation come from the command), then fileChosen (editing/commands.h) does the
// operation named by the modal state.
namespace topo {

struct FileRequest {
  bool save = false;
  const char* typeName = "";   // the filter's name ("Topolumina Diagram")
  const char* extension = "";  // without the point ("t2d")
  const char* title = "";      // the chooser's title ("Load Diagram")
  int modalState = MODAL_NONE; // the operation that follows the choice
};

// The request of a command that asks for a file: 102, 104, 106, 120, 121, 124 and the "Add
// MeshGroup" window's custom "ADD" (MODAL_LOAD_CUSTOM_MESH); modalState 0 for anything else.
FileRequest fileRequestFor(int32_t commandId);
constexpr int32_t kCustomMeshRequest = -10;
constexpr int32_t kSaveMeshGroupRequest = -11;  // the mesh-group editor's "Save As..." and first "Save"
constexpr int32_t kDeviceIpFileRequest = -20;

// Sets the modal state of the pending operation and shows the file chooser. The chooser's owner
// calls fileChosen or fileChoiceCancelled when the user is done.
void requestFile(AppState& app, EditorHost& host, const FileRequest& request);

// The last request made, for the chooser's owner and for tests.
const FileRequest& lastFileRequest();

// The file chooser of the application's diagram mode, shown as the modal window while a file
// operation's modal state is set.
// AppState::fileChooser, made at the first file command.
FileChooser& fileChooserOf(AppState& app);
void forgetFileChooser(AppState& app);
// True for the modal states that wait for a file choice (1, 2, 3, 5, 6, 7, 10, 16 to 20).
bool isFileChoiceState(int modalState);
// The modal handler hands the chooser every click and key press while isFileChoiceState: when
// the choice ends, fileChosen or fileChoiceCancelled runs. True when the chooser took the event.
bool fileChooserClick(AppState& app, EditorHost& host, const UiHit& hit, bool doubleClick);
bool fileChooserKey(AppState& app, EditorHost& host, int key, wchar_t character, bool control,
                    bool shift, const char* clipboard);

// Saves the diagram to its file name (or asks for one, as "Save As..." does). A failed save is
// reported with the reason.
void saveCurrentDiagram(AppState& app, EditorHost& host);
// Saves to path; false (with the message shown) when the save failed.
bool saveDiagramTo(AppState& app, EditorHost& host, const std::string& path);

}  // namespace topo
