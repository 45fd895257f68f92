/*
 * Keeps three things in agreement: the list of selected codes, the selected flags in the diagram's
 * records, and the look in the scene. Picks are reduced by selectionCode before they are compared
 * or stored, so different parts of one element meet in a single entry. The list holds codes and
 * not pointers, and the object is looked up again at each use, so a code may outlive its object
 * until pruneSelection runs. The move set is derived from the codes and has to be rebuilt whenever
 * they change.
 */
#include "editing/selection.h"

#include <algorithm>

#include "editing/tools.h"
#include "model/diagram_bindings.h"
#include "model/diagram_scene.h"
#include "model/nodes_diagram.h"
#include "model/object_ids.h"
#include "texts/text_records.h"

namespace topo {

namespace {

// The top byte of an id is its type, which is why the base ids are shifted by 24 wherever they are
// compared with objectType.
constexpr uint32_t kTextType = TextElementIdBase >> 24;

// Gives null when the connector is no longer live or has fewer points than the index needs, so a
// handle code kept from before a point was removed does not reach a stale entry.
ConnectorPoint* pointOf(Diagram& d, uint32_t code) {
  Connector* c = liveConnector(d, objectSlot(code));
  const int32_t i = connectorPartIndex(code);
  return c && i < c->pointCount ? &c->points[i] : nullptr;
}

bool exists(Diagram& d, uint32_t code) {
  switch (objectType(code)) {
    case ElementIdBase >> 24: return usedElement(d, objectSlot(code)) != nullptr;
    case ConnectorIdBase >> 24:
      // A handle code needs its point as well as its connector; a whole-connector code needs the
      // connector alone.
      return isBendHandleId(code) ? pointOf(d, code) != nullptr : liveConnector(d, objectSlot(code)) != nullptr;
    case kTextType: {
      const int32_t slot = objectSlot(code);
      return slot < static_cast<int32_t>(d.textElements.size()) && d.textElements[slot] != nullptr;
    }
    default: return false;
  }
}

// Sets the record's selected flag and the selection look in the scene (handles of an element,
// the look on its mesh node, a connector's segments or a point's handle).
void applyLook(Diagram& d, uint32_t code, bool on, DiagramScene* scene) {
  // The cast yields null both for no scene and for a scene of another class, so the branches below
  // test `nodes` and `scene` separately.
  DiagramNodes* nodes = dynamic_cast<DiagramNodes*>(scene);
  const int32_t slot = objectSlot(code);
  switch (objectType(code)) {
    case ElementIdBase >> 24: {
      const Element* e = usedElement(d, slot);
      if (!e) return;
      // Must be read before setElementSelected overwrites the flag. It spares another scene from
      // rebuilding an element whose flag already has the wanted value.
      const bool changed = e->selected != (on ? 1 : 0);
      setElementSelected(d, slot, on, nodes);
      if (!nodes && scene && changed) {
        // Another scene shows the look when it builds a selected element's nodes.
        scene->elementRemoved(d, slot);
        scene->elementPlaced(d, slot);
      }
      return;
    }
    case ConnectorIdBase >> 24: {
      if (!liveConnector(d, slot)) return;
      if (isBendHandleId(code)) {
        if (!pointOf(d, code)) return;
        setPointSelected(d, slot, connectorPartIndex(code), on, nodes);
      } else {
        setConnectorSelected(d, slot, on, nodes);
      }
      // Unlike elements, connectors are rebuilt in another scene even when the flag did not
      // change.
      if (!nodes && scene) scene->connectorRebuilt(d, slot);
      return;
    }
    case kTextType:
      // The text boxes' scene shows the flag (yellow border and handles) before the next frame.
      if (TextElement* t = usedText(d, slot)) t->selected = on ? 1 : 0;
      return;
    default: return;
  }
}

}  // namespace

Selection& selectionOf(AppState& app) { return toolStateOf(app).selection; }

// Applying this to a code it returned gives the same code, so callers may pass either a raw pick
// or a kept code.
uint32_t selectionCode(uint32_t pick) {
  switch (objectType(pick)) {
    case ElementIdBase >> 24: return elementId(objectSlot(pick));
    case ConnectorIdBase >> 24:
      return isBendHandleId(pick) ? pick : connectorId(objectSlot(pick));
    case kTextType: return TextElementIdBase + static_cast<uint32_t>(objectSlot(pick));
    default: return 0;
  }
}

// The looks come off before the list is emptied, since the list is what tells which objects carry
// them. Codes of vanished objects are passed over by applyLook.
void clearSelection(Diagram& d, Selection& s, DiagramScene* scene) {
  for (uint32_t code : s.codes) applyLook(d, code, false, scene);
  s.codes.clear();
  s.moveSet.clear();
}

bool isSelected(const Selection& s, uint32_t pick) {
  const uint32_t code = selectionCode(pick);
  return code != 0 && std::find(s.codes.begin(), s.codes.end(), code) != s.codes.end();
}

bool addToSelection(Diagram& d, Selection& s, uint32_t pick, DiagramScene* scene) {
  const uint32_t code = selectionCode(pick);
  // With kMaxSelection at 100, the 101st code is refused and the selection stays as it was.
  if (code == 0 || isSelected(s, code) || static_cast<int>(s.codes.size()) >= kMaxSelection) return false;
  if (!exists(d, code)) return false;
  s.codes.push_back(code);
  applyLook(d, code, true, scene);
  rebuildMoveSet(d, s);
  return true;
}

// Leaves both lists alone, so a selection can be hidden and later shown again from the same codes.
void showSelection(Diagram& d, const Selection& s, bool visible, DiagramScene* scene) {
  for (uint32_t code : s.codes) applyLook(d, code, visible, scene);
}

void pruneSelection(Diagram& d, Selection& s, DiagramScene* scene) {
  // The dropped codes get no call to applyLook, as there is no object left to change.
  s.codes.erase(std::remove_if(s.codes.begin(), s.codes.end(), [&](uint32_t code) { return !exists(d, code); }),
                s.codes.end());
  // Objects that came back in a slot keep their flags from before; the codes decide.
  showSelection(d, s, true, scene);
  rebuildMoveSet(d, s);
}

// Leaves out elements that would otherwise move twice, once by themselves and once through a
// binding. With codes A, B and B reachable from A, the result is just A.
void rebuildMoveSet(Diagram& d, Selection& s) {
  s.moveSet.clear();
  for (uint32_t code : s.codes) {
    if (!exists(d, code)) continue;
    if (objectType(code) == ElementIdBase >> 24) {
      // An element that a listed element already carries through its bindings moves with it.
      const Element* e = usedElement(d, objectSlot(code));
      bool carried = false;
      for (uint32_t listed : s.moveSet) {
        // Only elements count as carriers; selected connectors, points and texts are listed
        // without this test.
        if (objectType(listed) != ElementIdBase >> 24) continue;
        const Element* other = usedElement(d, objectSlot(listed));
        if (other && isReachable(*other, *e)) {
          carried = true;
          break;
        }
      }
      if (carried) continue;
    }
    s.moveSet.push_back(code);
  }
}

// Counts from the codes and not the move set, so elements carried by others are included.
int selectedElementCount(const Selection& s) {
  return static_cast<int>(std::count_if(s.codes.begin(), s.codes.end(),
                                        [](uint32_t c) { return objectType(c) == ElementIdBase >> 24; }));
}

}  // namespace topo
