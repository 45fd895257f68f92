/*
 * Carries out the commands that change the diagram at once, mostly on the current selection. A
 * recorded edit of existing objects splits each selection code into type and slot, takes the old
 * state, calls the model function and hands the tracker one payload for the whole command. The old
 * state has to be taken first, because the model call overwrites or removes it. Undo and redo run
 * the tracker and then bring the selection, graphs and object windows in line with the diagram.
 * Copying also fills the settings windows that the apply commands later read.
 */
#include "editing/commands_edit.h"

#include "editing/object_window_events.h"

#include <algorithm>
#include <vector>

#include "editing/commands_common.h"
#include "editing/selection.h"
#include "editing/settings_windows.h"
#include "editing/tools.h"
#include "history/change_capture.h"
#include "history/change_texts.h"
#include "history/change_tracker.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram_bindings.h"
#include "model/diagram_clipboard.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/diagram_groups.h"
#include "model/object_ids.h"
#include "monitoring/graph_commands.h"
#include "texts/text_boxes.h"

namespace topo {

namespace {

// The shift keeps only the top byte of an id base, the form in which objectType results are
// compared below.
constexpr uint32_t kElementType = ElementIdBase >> 24;
constexpr uint32_t kConnectorType = ConnectorIdBase >> 24;

// Null while no mesh library exists; the callers pass the pointer on as it is.
const MeshCatalog* catalogOf(AppState& app) { return app.meshLibrary.get(); }

// Keeps the selection order and leaves out other object types and slots no longer in use, so a
// caller may dereference usedElement for a returned slot until it deletes something.
std::vector<int32_t> selectedElements(AppState& app) {
  std::vector<int32_t> slots;
  for (uint32_t code : selectionOf(app).codes)
    if (objectType(code) == kElementType && usedElement(*app.diagram, objectSlot(code)))
      slots.push_back(objectSlot(code));
  return slots;
}

// Without a tracker the payload is dropped and the result is false. The edit itself has been made
// by then and stays in the diagram.
bool record(AppState& app, int32_t kind, std::unique_ptr<ChangePayload> payload) {
  return app.changeTracker && app.changeTracker->recordChange(kind, std::move(payload));
}

}  // namespace

void copySelection(AppState& app) {
  if (!app.diagram) return;
  Diagram& d = *app.diagram;
  const Selection& s = selectionOf(app);
  if (!s.codes.empty()) {
    uint32_t first = s.codes.front();
    // Only the first selected object sets the windows, whatever else is selected. A bend handle
    // has the connector type too, so a handle in first place loads the look of its connector.
    if (objectType(first) == kElementType) {
      if (const Element* e = usedElement(d, objectSlot(first))) {
        if (auto* picker = widgetDataAs<ColorPickerData>(app.fixedWindows[WIN_ELEMENT_SETTINGS], ELEMENT_COLOR)) {
          picker->red = static_cast<uint8_t>(e->color[0]);
          picker->green = static_cast<uint8_t>(e->color[1]);
          picker->blue = static_cast<uint8_t>(e->color[2]);
        }
      }
    } else if (objectType(first) == kConnectorType) {
      if (const Connector* c = liveConnector(d, objectSlot(first))) {
        Window& w = app.fixedWindows[WIN_CONNECTOR_SETTINGS];
        if (auto* picker = widgetDataAs<ColorPickerData>(w, CONNECTOR_COLOR)) {
          picker->red = static_cast<uint8_t>(c->color[0]);
          picker->green = static_cast<uint8_t>(c->color[1]);
          picker->blue = static_cast<uint8_t>(c->color[2]);
        }
        if (auto* list = widgetDataAs<OptionListData>(w, CONNECTOR_WIDTH)) list->selected = connectorWidthOption(c->width);
      }
    }
  }
  // The whole selection is copied, including when the first object is of another type or its
  // settings widgets were not found.
  copy(d, s.codes);
}

bool pasteAt(AppState& app, const irr::core::vector3df& point) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  PasteResult result;
  if (!paste(d, point.X, point.Y, point.Z, catalogOf(app), app.scene, &result)) return false;
  // The capture needs the result that paste filled in, so it can only follow the paste. The return
  // value tells of the paste alone, not of whether a change was recorded.
  if (auto group = capturePaste(d, result, catalogOf(app))) record(app, ChangeGroup, std::move(group));
  return true;
}

void pasteAtScreenCentre(AppState& app, EditorHost& host) {
  (void)host;
  // The screen size comes from the driver, so without one there is no centre to pick at. A screen
  // of 1280 by 720 is picked at 640, 360.
  if (!app.graphics || !app.graphics->driver) return;
  irr::core::dimension2du size = app.graphics->driver->getScreenSize();
  ScenePick pick = pickAt(app, static_cast<int>(size.Width / 2), static_cast<int>(size.Height / 2));
  if (pick.code < 100) return;  // neither the floor nor an object of the active group
  pasteAt(app, pick.point);
}

// Goes through the selection once, with one branch per object type. An object that is gone or
// refuses deletion is skipped, and the others are still deleted and gathered in one group, so a
// single undo covers them.
bool deleteSelection(AppState& app) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  Selection& s = selectionOf(app);
  auto group = std::make_unique<GroupPayload>();
  // A copy, because the loop rewrites codes that are still to come and the selection itself is
  // only tidied at the end.
  std::vector<uint32_t> codes = s.codes;
  // The index is needed to reach the later codes. With handles 1 and 3 of one connector selected,
  // deleting point 1 turns the second code into handle 2, which is the point the user picked.
  // Without that the next round would hit the wrong point or none.
  for (size_t k = 0; k < codes.size(); ++k) {
    uint32_t code = codes[k];
    int32_t slot = objectSlot(code);
    if (objectType(code) == kElementType) {
      closeObjectGraphs(app, code);  // its live graphs go first
      // Captured while the element still exists; if the deletion fails, the payload is thrown away
      // with this round.
      auto payload = captureElementDeleted(d, slot);
      if (!payload || !deleteElement(d, slot, app.scene)) continue;
      addToGroup(*group, ChangeElementDeleted, std::move(payload));
    } else if (objectType(code) == kConnectorType && isBendHandleId(code)) {
      Connector* c = liveConnector(d, slot);
      int32_t i = connectorPartIndex(code);
      // The connector may have been deleted earlier in this same loop, and its handles then have
      // nothing left to delete.
      if (!c || i >= c->pointCount) continue;
      auto payload = std::make_unique<BendPointPayload>(slot);
      payload->index = i;
      payload->position = c->points[i].position;
      if (!deletePoint(d, slot, i, app.scene)) continue;
      addToGroup(*group, ChangePointDeleted, std::move(payload));
      // The later points of the same connector moved down by one.
      for (size_t j = k + 1; j < codes.size(); ++j)
        if (isBendHandleId(codes[j]) && objectSlot(codes[j]) == slot && connectorPartIndex(codes[j]) > i)
          codes[j] = bendHandleId(slot, connectorPartIndex(codes[j]) - 1);
    } else if (objectType(code) == kConnectorType) {
      // Only whole connectors arrive here. Handles share the type and are taken by the branch
      // above, which must stay first, or selecting a handle would delete its entire connector.
      closeObjectGraphs(app, code);
      auto payload = captureConnectorDeleted(d, slot);
      if (!payload || !deleteConnector(d, slot, app.scene)) continue;
      addToGroup(*group, ChangeConnectorDeleted, std::move(payload));
    } else if (objectType(code) == TextElementIdBase >> 24) {
      const TextElement* text = usedText(d, slot);
      if (!text) continue;
      auto payload = std::make_unique<TextDeletedPayload>(slot);
      payload->record = *text;
      // The stored copy is marked unselected, since the selection is cleared below and a restored
      // text should not come back looking selected.
      payload->record.selected = 0;
      if (!deleteTextElement(d, slot, app.texts)) continue;
      addToGroup(*group, ChangeTextDeleted, std::move(payload));
    }
  }
  // This tidying also runs when nothing could be deleted, so the selection ends up cleared even if
  // the result is false.
  pruneSelection(d, s, app.scene);
  clearSelection(d, s, app.scene);
  closeWindowsOfMissingObjects(app);
  // An empty group is not recorded; it would give the user an undo step that does nothing.
  if (group->members.empty()) return false;
  record(app, ChangeGroup, std::move(group));
  return true;
}

namespace {
// Every object window closes, and the one the step's change was made in opens again showing
// the restored values (undo: the change now at `position`; redo: the one just before it).
void afterHistoryStep(AppState& app, EditorHost& host, int32_t changeIndex, bool undone) {
  const ChangeTracker& t = *app.changeTracker;
  // Stays null for an index outside the list, and both calls below receive that null. The callers
  // have already checked that the tracker exists.
  const Change* change = changeIndex >= 0 && changeIndex < t.changeCount() ? t.changes[changeIndex].get() : nullptr;
  // The step may have removed objects that were selected, so their codes are dropped before
  // anything else uses the selection.
  if (app.diagram) pruneSelection(*app.diagram, selectionOf(app), app.scene);
  graphsAfterHistoryStep(app, change, undone);
  reopenAfterHistoryStep(app, host, change);
}
}  // namespace

void undoChange(AppState& app, EditorHost& host) {
  if (!app.changeTracker || !app.diagram) return;
  // On failure only the tracker's message is shown; selection, graphs and windows are left as they
  // were.
  if (!app.changeTracker->undo(*app.diagram, catalogOf(app), app.scene)) {
    showError(app, host, "Undo Error", app.changeTracker->message);
    return;
  }
  afterHistoryStep(app, host, app.changeTracker->position, true);
}

void redoChange(AppState& app, EditorHost& host) {
  if (!app.changeTracker || !app.diagram) return;
  if (!app.changeTracker->redo(*app.diagram, catalogOf(app), app.scene)) {
    showError(app, host, "Redo Error", app.changeTracker->message);
    return;
  }
  // With three changes made the position is 3. Undo moves it to 2, the index of the undone change;
  // redo moves it back to 3, so the redone change is again at 2.
  afterHistoryStep(app, host, app.changeTracker->position - 1, false);
}

// Switching groups is not recorded as a change, so undo does not return to the former group.
void chooseActiveGroup(AppState& app, int32_t group) {
  if (!app.diagram) return;
  clearSelection(*app.diagram, selectionOf(app), app.scene);
  setActiveGroup(*app.diagram, group, app.scene);
}

void toggleAllHooks(AppState& app) {
  if (!app.diagram) return;
  Diagram& d = *app.diagram;
  // The first pass settles one value and the second gives it to all elements. If one of three
  // shows its hooks, all three are hidden; the next call finds none shown and shows all three.
  // Deciding inside the second loop would only swap a mixed state.
  bool anyShown = false;
  for (const auto& e : d.elementSlots)
    if (e && e->used && e->hooksShown) anyShown = true;
  for (int32_t i = 0; i < d.elementSlotCount(); ++i)
    if (usedElement(d, i)) setHooksShown(d, i, !anyShown, app.scene);
}

bool applyConnectorSettings(AppState& app) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  const Selection& s = selectionOf(app);
  if (s.codes.size() != 1) return false;
  uint32_t code = s.codes.front();
  if (objectType(code) != kConnectorType || isBendHandleId(code)) return false;
  int32_t slot = objectSlot(code);
  Connector* c = liveConnector(d, slot);
  if (!c) return false;
  const Window& w = app.fixedWindows[WIN_CONNECTOR_SETTINGS];
  Rgb color = connectorSettingsColor(w);
  float width = connectorSettingsWidth(w);
  // Filled with the old look before either setter runs, because c points at the live connector
  // that they alter.
  auto payload = std::make_unique<ConnectorLookPayload>(slot);
  payload->colorBefore = Rgb{c->color[0], c->color[1], c->color[2]};
  payload->widthBefore = c->width;
  if (!setConnectorColor(d, slot, color.r, color.g, color.b, app.scene)) return false;
  // With no width option chosen (a copied connector wider than any option) the width stays.
  if (width > 0.0f) setConnectorWidth(d, slot, width, app.scene);
  // Read back from the connector instead of taken from the window, so redo gets what was really
  // stored, including a width that was not touched.
  payload->colorAfter = Rgb{c->color[0], c->color[1], c->color[2]};
  payload->widthAfter = c->width;
  record(app, ChangeConnectorLook, std::move(payload));
  return true;
}

bool applyElementSettings(AppState& app) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  Rgb color = elementSettingsColor(app.fixedWindows[WIN_ELEMENT_SETTINGS]);
  auto payload = std::make_unique<ElementColorsPayload>();
  for (int32_t slot : selectedElements(app)) {
    // Stops before colouring an element that the payload has no room for, so no element is changed
    // without an entry to undo it.
    if (payload->entries.size() >= MaxChangeEntries) break;
    Rgb before = elementColor(d, slot);
    if (!setElementColor(d, slot, color.r, color.g, color.b, app.scene)) continue;
    payload->entries.push_back(ColorEntry{slot, before, elementColor(d, slot)});
  }
  if (payload->entries.empty()) return false;
  record(app, ChangeElementColors, std::move(payload));
  return true;
}

bool applyNamePosition(AppState& app) {
  if (!app.diagram) return false;
  const auto* list = widgetDataAs<OptionListData>(app.fixedWindows[WIN_NAME_POSITION], NAME_POSITION_LIST);
  // A negative row means that nothing is chosen, and a row past the end names no position.
  if (!list || list->selected < 0 || list->selected >= list->count) return false;
  // The setter stands to the left of the || so that it runs for each slot. The other way round, it
  // would be skipped after the first success.
  bool any = false;
  for (int32_t slot : selectedElements(app))
    any = setNamePosition(*app.diagram, slot, list->selected, app.scene) || any;
  return any;
}

bool applyLayerChange(AppState& app) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  const auto* list = widgetDataAs<ListBoxData>(app.fixedWindows[WIN_ACTIONS], ACTIONS_LAYER_LIST);
  if (!list || list->selected < 0 || list->selected >= GroupCount) return false;
  // The row number is used directly as the group number, which is why the check above compares it
  // with GroupCount.
  int32_t group = list->selected;
  auto payload = std::make_unique<GroupAssignmentPayload>();
  for (uint32_t code : selectionOf(app).codes) {
    if (payload->entries.size() >= MaxChangeEntries) break;
    int32_t slot = objectSlot(code);
    if (objectType(code) == kElementType) {
      Element* e = usedElement(d, slot);
      if (!e) continue;
      int32_t before = e->group;
      // Entries hold full ids, not slots, because elements and connectors share one list: slot 4
      // may exist in both. The old group is read before the setter replaces it.
      if (setElementGroup(d, slot, group, app.scene)) payload->entries.push_back(GroupEntry{elementId(slot), before, group});
    } else if (objectType(code) == kConnectorType && !isBendHandleId(code)) {
      Connector* c = liveConnector(d, slot);
      if (!c) continue;
      int32_t before = c->group;
      if (setConnectorGroup(d, slot, group, app.scene))
        payload->entries.push_back(GroupEntry{connectorId(slot), before, group});
    }
  }
  if (payload->entries.empty()) return false;
  record(app, ChangeGroupAssignment, std::move(payload));
  return true;
}

bool unhookSelection(AppState& app) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  std::vector<int32_t> slots = selectedElements(app);
  // Cut before the capture, so that the capture and the unbinding below work on exactly the same
  // elements.
  if (slots.size() > MaxChangeEntries) slots.resize(MaxChangeEntries);
  bool anyBound = false;
  for (int32_t slot : slots)
    if (usedElement(d, slot)->bindingCount() > 0) anyBound = true;
  if (!anyBound) return false;
  // Must come before unbindAll, which removes the bindings that undo has to restore. If nothing
  // can be captured, the hooks are left bound.
  auto payload = captureHooksUnbound(d, slots);
  if (!payload) return false;
  for (int32_t slot : slots) unbindAll(d, slot);
  record(app, ChangeHooksUnbound, std::move(payload));
  return true;
}

}  // namespace topo
