#pragma once
#include <cstdint>

#include "meshes/piece.h"
#include "ui/window.h"

// A piece's parameter form shown as a window of the toolkit: "Element" at (720, 60) - (1020,
// 650), the position and rotation fields, the type's frame ("Cube Data", ...) with its numbered
// fields and check boxes, and "Apply Changes" ("MESHAPPLY"). The piece keeps its texts in its
// own record; the window is built from them and read back on "Apply Changes".
namespace topo {

constexpr uint16_t kPieceApplyButton = 16;
constexpr UiRect kPieceFormRect{720, 60, 1020, 650};

// Builds the window from the piece's stored texts; a shown window stays shown.
void buildPieceFormWindow(Window& w, const Piece& piece);

// Takes every field whose text is valid into the piece and builds it again. A field that does
// not parse keeps its stored text; when the new texts build no primitive (a sphere with neither
// half, a cylinder without its side) the piece keeps its old texts and mesh. True when the
// piece changed.
bool applyPieceFormWindow(const Window& w, Piece& piece);

}  // namespace topo
