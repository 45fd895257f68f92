/*
 * Lays out the group's name and one page of texture cells, and carries out the events that come
 * from them. Widget ids are a base plus the texture's index, so an event leads straight back to
 * its texture whichever page is shown. Swaps and removals change the document and then rebuild the
 * window, paging only rebuilds it, and a request for a new texture is passed to the caller.
 */
#include "meshedit/group_window.h"

#include <algorithm>
#include <cstdio>

#include "meshedit/mesh_editor.h"
#include "ui/widget.h"
#include "ui/window_manager.h"

namespace topo {

void buildGroupPropertiesWindow(Window& w, const MeshEditorState& s) {
  WindowManager* owner = w.owner;  // a shown window stays shown when built again
  w.isBuilt = 0;
  buildWindow(w, "Mesh Group Properties", kGroupPropertiesWindowId, {50, 60, 950, 690}, w.openTime);
  w.owner = owner;
  const MeshGroupDocument& d = *s.document;
  addLabel(w, 1, {10, 5, 130, 20}, "Mesh Group Name");
  addEditBox(w, kGroupNameField, {130, 5, 500, 21}, d.name.c_str(), VALIDATE_ANY, 0, 127);
  addLabel(w, 2, {10, 30, 100, 45}, "Textures");
  addButton(w, kAddTextureButton, {780, 5, 880, 23}, "ADDBITMAP", "Add Texture");
  const int count = static_cast<int>(d.textures.size());
  constexpr int perPage = kTextureColumns * kTextureRowsShown;
  // Rounds down to the start of a page, then holds it to the last page that has textures. If the
  // 36th texture is removed while page start 35 is shown, 35 remain, the upper limit is 34 / 35 *
  // 35 = 0, and the first page appears.
  const int first = std::clamp(s.firstTextureShown - s.firstTextureShown % perPage, 0,
                               count > 0 ? (count - 1) / perPage * perPage : 0);
  for (int i = first; i < count && i < first + perPage; ++i) {
    const int cell = i - first;
    // Texture 40 on the page starting at 35 is cell 5, so it stands in the top row at x = 615, y =
    // 50.
    const int x = 10 + 121 * (cell % kTextureColumns);
    const int y = 50 + 100 * (cell / kTextureColumns);
    // The index, not the cell, goes into the ids: texture 40 has picture 296 and name field 552.
    // The bases are 256 apart, so indexes 0 to 255 never run into the next block.
    const uint16_t n = static_cast<uint16_t>(i);
    addTextureView(w, kTexturePictureBase + n, {x, y, x + 64, y + 64}, d.textures[i].texture);
    addEditBox(w, kTextureNameBase + n, {x, y + 66, x + 115, y + 82}, d.textures[i].name.c_str(), VALIDATE_ANY, 0,
               255);
    addButton(w, kTextureLeftBase + n, {x + 68, y, x + 90, y + 16}, "MOVELEFT", "<");
    addButton(w, kTextureRightBase + n, {x + 92, y, x + 114, y + 16}, "MOVERIGHT", ">");
    addButton(w, kTextureRemoveBase + n, {x + 68, y + 20, x + 90, y + 36}, "REMOVE", "X");
  }
  if (count > perPage) {
    char range[64];
    std::snprintf(range, sizeof range, "%d - %d of %d", first + 1, std::min(first + perPage, count), count);
    addLabel(w, kTexturePageLabel, {110, 30, 260, 45}, range);
    addButton(w, kTexturesBackButton, {270, 28, 300, 44}, "PREVTEXTURES", "<<");
    addButton(w, kTexturesForwardButton, {305, 28, 335, 44}, "NEXTTEXTURES", ">>");
  }
}

void showTextureCell(MeshEditorState& s, Window& w, int index) {
  constexpr int perPage = kTextureColumns * kTextureRowsShown;
  // Integer division finds the page start: index 40 gives 35, and a negative index gives 0.
  s.firstTextureShown = std::max(index, 0) / perPage * perPage;
  buildGroupPropertiesWindow(w, s);
}

GroupWindowAction groupPropertiesEvent(MeshEditorState& s, Window& w, uint16_t widget) {
  MeshGroupDocument& d = *s.document;
  const int count = static_cast<int>(d.textures.size());
  if (widget == kGroupNameField) {
    if (const char* text = widgetText(w, widget)) setGroupName(d, text);
    return GroupWindowAction::None;
  }
  // At 256 textures "Add Texture" does nothing: no file is asked for that could not be added.
  if (widget == kAddTextureButton)
    return count < kMaxDocumentTextures ? GroupWindowAction::ChooseTexture : GroupWindowAction::None;
  if (widget == kTexturesBackButton || widget == kTexturesForwardButton) {
    constexpr int perPage = kTextureColumns * kTextureRowsShown;
    const int next = s.firstTextureShown + (widget == kTexturesBackButton ? -perPage : perPage);
    // With 40 textures ">>" goes from 0 to 35; the next step, 70, is refused.
    if (next < 0 || next >= count) return GroupWindowAction::None;
    showTextureCell(s, w, next);
    return GroupWindowAction::None;
  }
  // Bounding by the count keeps ids without a texture from reaching the document.
  auto inRange = [&](uint16_t base) { return widget >= base && widget < base + count; };
  if (inRange(kTextureNameBase)) {
    if (const char* text = widgetText(w, widget)) renameTexture(d, widget - kTextureNameBase, text);
    return GroupWindowAction::None;
  }
  if (inRange(kTextureLeftBase)) {
    const int i = widget - kTextureLeftBase;
    // The first texture has no left neighbour to swap with, just as the last has no right one
    // below.
    if (i == 0) return GroupWindowAction::None;
    swapTextures(d, i, i - 1);
  } else if (inRange(kTextureRightBase)) {
    const int i = widget - kTextureRightBase;
    if (i == count - 1) return GroupWindowAction::None;
    swapTextures(d, i, i + 1);
  } else if (inRange(kTextureRemoveBase)) {
    removeTexture(d, widget - kTextureRemoveBase);
  } else {
    return GroupWindowAction::None;
  }
  // Swaps and a removal all end here, because the cells must again match the textures their ids
  // stand for.
  buildGroupPropertiesWindow(w, s);
  return GroupWindowAction::Changed;
}

}  // namespace topo
