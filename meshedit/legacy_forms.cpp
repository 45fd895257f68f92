#include "meshedit/legacy_forms.h"

#include <algorithm>

#include "meshedit/mesh_editor.h"
#include "ui/window_io.h"
#include "ui/window_manager.h"

namespace topo {

namespace {

constexpr int kPageTop = 60;  // below the menu bar and the toolbar
constexpr int kGap = 10;

void unbuild(Window& w) {
  if (w.owner) w.owner->closeWindow(w);
  clearWindow(w);
}

}  // namespace

bool legacyFormWindow(Window& w, const WindowRecord& record, int32_t id, int left, int top) {
  clearWindow(w);  // closed when shown: the page opens it again
  // Built as the diagram reader builds a stored window from its record.
  if (!windowFromRecord(record, w, nullptr)) return false;
  const int width = std::max(record.right - record.left, 100);
  const int height = std::max(record.bottom - record.top, 40);
  w.id = id;
  w.left = left;
  w.top = top;
  w.right = left + width;
  w.bottom = top + height;
  return true;
}

void buildLegacyFormWindows(Window& first, Window& second, const MeshEditorState& s) {
  const DocumentMesh* m = const_cast<MeshEditorState&>(s).mesh();
  if (!m) {
    unbuild(first);
    unbuild(second);
    return;
  }
  int top = kPageTop;
  if (m->hasSecondForm && legacyFormWindow(second, m->secondForm, kLegacySecondWindowId, m->secondForm.left, top)) {
    top = second.bottom + kGap;
  } else {
    unbuild(second);
  }
  if (!legacyFormWindow(first, m->firstForm, kLegacyFirstWindowId, m->firstForm.left, top)) unbuild(first);
}

}  // namespace topo
