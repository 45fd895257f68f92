/*
 * Creates, turns and moves text boxes for the tools and passes each new box on to scene, history
 * and selection. Turning takes three calls in order: pressOnTextHandle opens a pending change with
 * the old rotation, dragTextHandle turns the box step by step, and finishTextHandle records the
 * whole drag as one change. Between press and drag the slot is kept in the tool state.
 */
#include "texts/text_tools.h"

#include <algorithm>
#include <memory>

#include "editing/app_state.h"
#include "editing/selection.h"
#include "editing/tools.h"
#include "history/change_texts.h"
#include "history/change_tracker.h"
#include "texts/text_boxes.h"
#include "texts/text_records.h"

namespace topo {

namespace {

constexpr uint32_t kTextPartTilt = 1, kTextPartTurn = 2;

}  // namespace

void showTextSelection(AppState& app) {
  if (app.texts && app.diagram) app.texts->syncSelection(*app.diagram);
}

uint32_t createTextAt(AppState& app, const irr::core::vector3df& point) {
  if (!app.diagram) return 0;
  Diagram& d = *app.diagram;
  const int32_t slot = addTextElement(d, point);
  if (slot < 0) return 0;
  if (app.texts) app.texts->textChanged(d, slot);
  if (app.changeTracker) {
    auto payload = std::make_unique<TextAddedPayload>(slot);
    // Read back from the record, because a point below the floor was stored with Y = 0.
    payload->position = usedText(d, slot)->position;
    payload->text = NewTextString;
    app.changeTracker->recordChange(ChangeTextAdded, std::move(payload));
  }
  Selection& s = selectionOf(app);
  clearSelection(d, s, app.scene);
  addToSelection(d, s, textNodeId(slot), app.scene);
  showTextSelection(app);
  return textNodeId(slot);
}

bool pressOnTextHandle(AppState& app, uint32_t pick) {
  // Handle 0x10010005 gives part 1 (tilt) and slot 5; a box's own id gives part 0 and is refused
  // below.
  const uint32_t part = (pick >> 16) & 0xFFu;
  const int32_t slot = static_cast<int32_t>(pick & 0xFFFFu);
  const TextElement* t = app.diagram ? usedText(*app.diagram, slot) : nullptr;
  if (!t || (part != kTextPartTilt && part != kTextPartTurn)) return false;
  auto payload = std::make_unique<TextRotatedPayload>(slot);
  payload->before = payload->after = t->rotation;
  if (app.changeTracker) app.changeTracker->beginPending(ChangeTextRotated, std::move(payload));
  toolStateOf(app).toolSlot = slot;
  app.interactionState = part == kTextPartTilt ? STATE_TEXT_TILT : STATE_TEXT_TURN;
  return true;
}

void dragTextHandle(AppState& app, float dx, float dy) {
  if (!app.diagram) return;
  const int32_t slot = toolStateOf(app).toolSlot;
  const TextElement* t = usedText(*app.diagram, slot);
  if (!t) return;
  irr::core::vector3df r = t->rotation;
  // The tilt stops at 90 degrees either way: from 80 a dy of -15 gives 95, cut to 90. The turn has
  // no such limit.
  if (app.interactionState == STATE_TEXT_TILT)
    r.X = std::clamp(r.X - dy, -90.0f, 90.0f);
  else
    r.Y -= dx;
  turnText(*app.diagram, slot, r, app.texts);
}

void finishTextHandle(AppState& app) {
  // Set before the early returns, so the drag ends even without a tracker or a diagram.
  app.interactionState = STATE_IDLE;
  if (!app.changeTracker || !app.diagram) return;
  std::unique_ptr<TextRotatedPayload> p = app.changeTracker->takePendingAs<TextRotatedPayload>(ChangeTextRotated);
  if (!p) return;
  const TextElement* t = usedText(*app.diagram, p->slot);
  // The pending change is already taken, so a drag ending at its starting rotation drops it and
  // records nothing.
  if (!t || t->rotation == p->before) return;
  p->after = t->rotation;
  app.changeTracker->recordChange(ChangeTextRotated, std::move(p));
}

void putText(AppState& app, int32_t slot, const irr::core::vector3df& point) {
  if (app.diagram) moveTextTo(*app.diagram, slot, point, app.texts);
}

void moveTextBy(AppState& app, int32_t slot, const irr::core::vector3df& step) {
  const TextElement* t = app.diagram ? usedText(*app.diagram, slot) : nullptr;
  if (t) moveTextTo(*app.diagram, slot, t->position + step, app.texts);
}

irr::core::vector3df textPosition(const AppState& app, int32_t slot) {
  const TextElement* t = app.diagram ? usedText(*app.diagram, slot) : nullptr;
  // A missing box gives the origin, which a caller cannot tell from a box placed there.
  return t ? t->position : irr::core::vector3df();
}

}  // namespace topo
