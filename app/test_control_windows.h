#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Answers of the control channel that read windows and layer-3 records (app/test_control.h).
namespace topo {

struct AppState;
struct Window;

// A text as the control channel writes it: in double quotes, ending at the first NUL or after
// `size` bytes, with quotes and backslashes escaped and other bytes outside printable ASCII as \xHH.
std::string quotedControlText(const char* text, size_t size);

// "@window shown=0|1 modal=0|1 title=".." ID:KIND=VALUE ..": the fixed window with that id.
std::string describeFixedWindow(const AppState& app, int32_t id);
// The same description of any window of the program.
std::string describeWindow(const AppState& app, const Window& w);
// "@meshedit page=P mesh=M piece=N hook=H meshes=.. textures=.. pieces=.. hooks=..": the
// mesh-group editor's state (app/test_control_meshedit.cpp); "@meshedit none" outside it.
std::string describeMeshEditor(const AppState& app);
// "@window ..." for the editor's window with the id (103 to 108, or a piece form's id).
std::string describeMeshEditorWindow(const AppState& app, int32_t id);
// "@l3 E<slot>{..} .. interfaces=N": the layer-3 records of the diagram's elements.
std::string describeL3Records(const AppState& app);

}  // namespace topo
