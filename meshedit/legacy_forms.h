#pragma once
#include <cstdint>

#include "meshes/window_record.h"
#include "ui/window.h"

// The legacy-forms page: the selected mesh's stored "Object Window" and "Connector Window"
// shown for inspection, the second above the first. The shown windows are copies: nothing typed
// into them reaches the stored forms.
namespace topo {

struct MeshEditorState;

constexpr int32_t kLegacyFirstWindowId = 107;
constexpr int32_t kLegacySecondWindowId = 108;

// Makes `w` a toolkit window of the stored record, at (left, top) with the record's size and
// under the given id. False (w unbuilt) when the record does not read as a window.
bool legacyFormWindow(Window& w, const WindowRecord& record, int32_t id, int left, int top);

// Builds both shown windows for the selected mesh: the second form (when the mesh has one) at
// the top of the page, the first below it. Windows without a form are left unbuilt.
void buildLegacyFormWindows(Window& first, Window& second, const MeshEditorState& state);

}  // namespace topo
