#pragma once
#include <irrlicht.h>

#include <cstdint>

// What the diagram mode's mouse tools do to free text boxes: "Create Text" places one, a press
// on a box's handle tilts or turns it, the move tools carry selected boxes along. The
// dispatch stays in editing/tools_*; the work is here.
namespace topo {

struct AppState;

// "Create Text": a new box at the hit point, recorded (kind 224), shown and made the only
// selection. Returns its identifier (0x10000000 + slot), or 0 when no slot is free.
uint32_t createTextAt(AppState& app, const irr::core::vector3df& point);
// A press on a box's tilting (part 1) or turning (part 2) handle: the pending rotation record
// (kind 228) holds the old angles and the tool enters state 57 or 58. False for the body.
bool pressOnTextHandle(AppState& app, uint32_t pick);
// A drag in state 57 (tilt: X minus dy, kept within -90 .. 90) or 58 (heading: Y minus dx).
void dragTextHandle(AppState& app, float dx, float dy);
// The end of that drag: the record gets the new angles and is recorded when they changed.
void finishTextHandle(AppState& app);

// The move tools: a box put at a point, moved by a step, or raised (never below the floor).
void putText(AppState& app, int32_t slot, const irr::core::vector3df& point);
void moveTextBy(AppState& app, int32_t slot, const irr::core::vector3df& step);
// The position of a box, for the information overlay (0 when there is none).
irr::core::vector3df textPosition(const AppState& app, int32_t slot);
// Shows the selection look of the boxes whose flags the selection just changed.
void showTextSelection(AppState& app);

}  // namespace topo
