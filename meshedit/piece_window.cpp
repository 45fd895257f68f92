#include "meshedit/piece_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "meshes/number_text.h"
#include "ui/widget.h"

namespace topo {

namespace {

constexpr int kWidth = 300;
constexpr int kCellWidth = 70;  // one of up to four fields side by side
constexpr int kRowHeight = 34;  // a heading above a row of fields
constexpr int kSingleHeight = 21;

using Fields = std::vector<PieceFieldSpec>;

uint8_t validationOf(const PieceFieldSpec& f) {
  return f.kind == PieceFieldKind::Whole ? VALIDATE_INTEGER : VALIDATE_DECIMAL;
}

void addField(Window& w, const PieceForm& form, const PieceFieldSpec& f, int x, int y, int labelWidth,
              int boxWidth) {
  addLabel(w, 5, {x, y, x + labelWidth, y + 16}, f.label);
  addEditBox(w, static_cast<uint16_t>(f.id), {x + labelWidth, y, x + labelWidth + boxWidth, y + 16},
             form.text(f.id).c_str(), validationOf(f), f.minimum, f.maximum);
}

// A check box whose square sits on the row at y: the toolkit draws the square 13 pixels below
// the box's top measured from the window's top, that is 2 pixels above its content top.
void addCheck(Window& w, const PieceForm& form, const PieceFieldSpec& f, int x, int y) {
  addCheckBox(w, static_cast<uint16_t>(f.id), {x, y + 2, x + 90, y + 17}, form.checked(f.id) ? 1 : 0, f.label);
}

// Lays out fields[from, to) that share the heading `frame`: the heading, then up to four fields
// side by side; a check box of the group goes at the right of the heading. Returns the next y.
int addFramedRow(Window& w, const PieceForm& form, const Fields& fields, size_t from, size_t to, int y) {
  addLabel(w, 5, {10, y, 180, y + 15}, fields[from].frame);
  size_t texts = 0;
  for (size_t i = from; i < to; ++i) texts += fields[i].kind != PieceFieldKind::CheckBox;
  // Two fields ("Width", "Depth") get room for their words; four (X1 .. Y2) share the row.
  const int cell = texts <= 2 ? 2 * kCellWidth : kCellWidth;
  int column = 0;
  for (size_t i = from; i < to; ++i) {
    const PieceFieldSpec& f = fields[i];
    if (f.kind == PieceFieldKind::CheckBox) {
      addCheck(w, form, f, 190, y);
      continue;
    }
    const int labelWidth = std::strlen(f.label) <= 1 ? 14 : cell > kCellWidth ? 48 : 22;
    addField(w, form, f, 10 + cell * column, y + 16, labelWidth, std::min(cell - labelWidth - 4, 70));
    ++column;
  }
  return y + kRowHeight;
}

}  // namespace

void buildPieceFormWindow(Window& w, const Piece& piece) {
  WindowManager* owner = w.owner;
  w.isBuilt = 0;
  buildWindow(w, kPieceFormTitle, piece.pieceForm.windowId, kPieceFormRect, w.openTime);
  w.owner = owner;
  const PieceForm& form = piece.pieceForm;
  const Fields& fields = pieceFormFields(piece.type);
  int y = 5;
  size_t i = 0;
  // The common part: "Position:" and "Rotation:", three fields each.
  for (; i < fields.size() && fields[i].id <= FIELD_ROT_Z; i += 3) {
    addLabel(w, 5, {10, y, 80, y + 16}, fields[i].frame);
    for (size_t k = 0; k < 3 && i + k < fields.size(); ++k)
      addField(w, form, fields[i + k], 80 + 70 * static_cast<int>(k), y, 14, 52);
    y += kSingleHeight + 2;
  }
  addButton(w, kPieceApplyButton, {kWidth - 110, y, kWidth - 10, y + 18}, "MESHAPPLY", "Apply Changes");
  y += 26;
  addGroupBox(w, 6, {5, y, kWidth - 5, kPieceFormRect.bottom - kPieceFormRect.top - 20},
              pieceFrameTitle(piece.type));
  y += 20;
  while (i < fields.size()) {
    const PieceFieldSpec& f = fields[i];
    if (f.frame[0] != '\0') {
      size_t end = i + 1;
      while (end < fields.size() && std::strcmp(fields[end].frame, f.frame) == 0) ++end;
      y = addFramedRow(w, form, fields, i, end, y);
      i = end;
      continue;
    }
    if (f.kind == PieceFieldKind::CheckBox) {
      addCheck(w, form, f, 10, y);
      ++i;
      // "Top" and "Bottom" of a sphere share a row.
      if (i < fields.size() && fields[i].kind == PieceFieldKind::CheckBox && fields[i].frame[0] == '\0')
        addCheck(w, form, fields[i++], 110, y);
      y += kSingleHeight;
      continue;
    }
    addField(w, form, f, 10, y, 100, 70);
    ++i;
    // The second height of a cylinder follows the first on its row, after a "-".
    if (i < fields.size() && std::strcmp(fields[i].label, "-") == 0) addField(w, form, fields[i++], 182, y, 12, 70);
    y += kSingleHeight;
  }
}

bool applyPieceFormWindow(const Window& w, Piece& piece) {
  Piece trial;
  trial.type = piece.type;
  trial.pieceForm = piece.pieceForm;
  bool changed = false;
  for (const PieceFieldSpec& f : pieceFormFields(piece.type)) {
    if (f.kind == PieceFieldKind::CheckBox) {
      const auto* box = widgetDataAs<CheckBoxData>(w, static_cast<uint16_t>(f.id));
      if (!box) continue;
      const bool on = box->state != 0;
      changed |= trial.pieceForm.checked(f.id) != on;
      trial.pieceForm.checks[f.id] = on;
      continue;
    }
    const char* text = widgetText(w, static_cast<uint16_t>(f.id));  // null while invalid
    if (!text) continue;
    float decimal = 0;
    int whole = 0;
    const bool parses = f.kind == PieceFieldKind::Whole ? parseStrictInteger(text, whole)
                                                         : parseStrictDecimal(text, decimal);
    if (!parses) continue;
    changed |= trial.pieceForm.text(f.id) != text;
    trial.pieceForm.texts[f.id] = text;
  }
  if (!changed) return false;
  if (!buildPieceMesh(trial)) return false;
  piece.pieceForm = std::move(trial.pieceForm);
  piece.mesh = std::move(trial.mesh);
  return true;
}

}  // namespace topo
