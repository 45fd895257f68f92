/*
 * Shows the selected hook's position and index, and applies, reorders or deletes that hook. Clicks
 * change the document first, then the selection in the shared state, and then call
 * buildHookWindow, which reads both again. The same builder closes the window when the selection
 * no longer names a hook, so deleting needs no closing code of its own.
 */
#include "meshedit/hook_window.h"

#include <cstdio>
#include <string>

#include "meshedit/mesh_editor.h"
#include "meshes/number_text.h"
#include "ui/widget.h"
#include "ui/window_manager.h"

namespace topo {

namespace {

// Five decimals are shown, and "APPLY" reads this text back, so finer digits of a stored
// coordinate are rounded off when it is applied.
std::string positionText(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(v));
  return buf;
}

bool readCoordinate(const Window& w, uint16_t id, float& value) {
  const char* text = widgetText(w, id);  // null when the field's text is not valid
  return text && parseStrictDecimal(text, value);
}

}  // namespace

void buildHookWindow(Window& w, const MeshEditorState& s) {
  const DocumentMesh* m = const_cast<MeshEditorState&>(s).mesh();
  // The selection is checked against the current hooks, because a stale index would read past the
  // vector below.
  if (!m || s.selectedHook < 0 || s.selectedHook >= static_cast<int>(m->hooks.size())) {
    if (w.owner) w.owner->closeWindow(w);
    w.isBuilt = 0;
    return;
  }
  WindowManager* owner = w.owner;  // a shown window stays shown when built again
  w.isBuilt = 0;
  char title[32];
  // Hooks count from 0, so the first one is titled "Hook 0".
  std::snprintf(title, sizeof title, "Hook %i", s.selectedHook);
  buildWindow(w, title, kHookWindowId, kHookWindowRect, w.openTime);
  w.owner = owner;
  const irr::core::vector3df& p = m->hooks[s.selectedHook];
  addLabel(w, 5, {10, 10, 100, 25}, "Position:");
  const char* axes[3] = {"X", "Y", "Z"};
  const float values[3] = {p.X, p.Y, p.Z};
  for (int i = 0; i < 3; ++i) {
    // The rows for X, Y and Z start at 30, 55 and 80.
    const int y = 30 + 25 * i;
    addLabel(w, 5, {20, y, 40, y + 16}, axes[i]);
    addEditBox(w, static_cast<uint16_t>(HOOK_X + i), {40, y, 200, y + 16}, positionText(values[i]).c_str(),
               VALIDATE_DECIMAL, -101, 100);
  }
  addLabel(w, 5, {10, 120, 60, 135}, "Index");
  addLabel(w, 6, {70, 120, 110, 135}, std::to_string(s.selectedHook).c_str());
  addButton(w, HOOK_PREVIOUS, {120, 118, 145, 136}, "PREVHOOK", "<");
  addButton(w, HOOK_NEXT, {150, 118, 175, 136}, "NEXTHOOK", ">");
  addButton(w, HOOK_APPLY, {10, 240, 110, 260}, "APPLY", "APPLY");
  addButton(w, HOOK_DELETE, {190, 240, 290, 260}, "DELETE", "DELETE");
}

bool hookWindowClick(MeshEditorState& s, Window& w, uint16_t widget) {
  DocumentMesh* m = s.mesh();
  // Without a mesh the count is 0, so the test below refuses every widget.
  const int n = m ? static_cast<int>(m->hooks.size()) : 0;
  if (!m || s.selectedHook < 0 || s.selectedHook >= n) return false;
  switch (widget) {
    case HOOK_APPLY: {
      float x = 0, y = 0, z = 0;
      // All three must parse, or the hook stays where it is.
      if (!readCoordinate(w, HOOK_X, x) || !readCoordinate(w, HOOK_Y, y) || !readCoordinate(w, HOOK_Z, z))
        return false;
      setHook(*s.document, s.selectedMesh, s.selectedHook, x, y, z);
      // Building again replaces the typed text with the stored position.
      buildHookWindow(w, s);
      return true;
    }
    case HOOK_PREVIOUS:
    case HOOK_NEXT: {
      const int other = s.selectedHook + (widget == HOOK_PREVIOUS ? -1 : 1);
      // Hooks do not wrap around: "<" on hook 0 gives -1 and ">" on the last gives n, and both are
      // refused.
      if (other < 0 || other >= n) return false;
      swapHooks(*s.document, s.selectedMesh, s.selectedHook, other);
      s.selectedHook = other;  // the window stays with its hook
      buildHookWindow(w, s);
      return true;
    }
    case HOOK_DELETE:
      deleteHook(*s.document, s.selectedMesh, s.selectedHook);
      // Must come before the rebuild: at -1 the builder closes the window, while the old index
      // could name another hook.
      s.selectedHook = -1;
      buildHookWindow(w, s);
      return true;
    default:
      return false;
  }
}

}  // namespace topo
