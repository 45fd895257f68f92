#pragma once
#include <cstdint>
#include <vector>

// The selection of the diagram mode: at most 100 pick codes (elements without their part bits,
// whole connectors, connector points, texts), and the move set that a move drags along: every
// selected connector, point and text, and every selected element unless another element of the
// move set already carries it through its bindings.
namespace topo {

struct AppState;
struct Diagram;
class DiagramScene;

constexpr int kMaxSelection = 100;

struct Selection {
  std::vector<uint32_t> codes;    // in the order they were added
  std::vector<uint32_t> moveSet;  // rebuilt on every change of codes
};

// The selection of the application's diagram mode (see editing/tools.h for where it lives).
Selection& selectionOf(AppState& app);

// The code the selection keeps for a pick: an element's parts collapse to the element; a
// connector segment to the whole connector; a bend-point handle and a text stay as they are.
// 0 for a code that names nothing selectable.
uint32_t selectionCode(uint32_t pick);

// Clears both lists and takes the selection look off every object that had it.
void clearSelection(Diagram& d, Selection& s, DiagramScene* scene);
// Adds a code (normalised by selectionCode): refused when it is already there, when 100 codes
// are held, or when it names no used element, live connector or existing point. The object gets
// the selection look. True when the code was added.
bool addToSelection(Diagram& d, Selection& s, uint32_t pick, DiagramScene* scene);
bool isSelected(const Selection& s, uint32_t pick);
// Sets or clears the records' selected flags (and the look in the scene) for every code.
void showSelection(Diagram& d, const Selection& s, bool visible, DiagramScene* scene);
// Drops codes whose objects are gone (after undo, redo or a delete), then rebuilds the move set.
void pruneSelection(Diagram& d, Selection& s, DiagramScene* scene);
// Rebuilds the move set from the codes.
void rebuildMoveSet(Diagram& d, Selection& s);
// Counts of what the selection holds.
int selectedElementCount(const Selection& s);

}  // namespace topo
