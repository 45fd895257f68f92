#pragma once
#include <cstdint>

#include "ui/window.h"

// The selected hook's window "Hook %i" (106) on the hooks page: its stored (unscaled) position
// in three fields, its index with "<" and ">" to swap it with the previous or next hook,
// "APPLY" and "DELETE".
namespace topo {

struct MeshEditorState;

constexpr int32_t kHookWindowId = 106;
constexpr UiRect kHookWindowRect{720, 60, 1030, 360};

enum HookWidget : uint16_t {
  HOOK_X = 10, HOOK_Y = 11, HOOK_Z = 12, HOOK_PREVIOUS = 13, HOOK_NEXT = 14, HOOK_APPLY = 15,
  HOOK_DELETE = 16
};

// Built for the selected hook of the selected mesh; closed and left unbuilt when there is none.
void buildHookWindow(Window& w, const MeshEditorState& state);

// A click on widget `widget`: true when the view must be shown again. The window follows the
// hook (a swap retitles it, a delete closes it).
bool hookWindowClick(MeshEditorState& state, Window& w, uint16_t widget);

}  // namespace topo
