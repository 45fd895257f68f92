/*
 * Redoes and undoes text-box changes, and provides the record operations that those handlers share
 * with other callers. Each operation looks up the text in its slot, edits the record, and notifies
 * the scene only when the edit calls for it. applyTextKind checks the payload's type and passes it
 * to the handler for its kind, which picks the before or after value by direction.
 */
#include "history/change_texts.h"

#include "history/change_apply.h"
#include "history/change_tracker.h"

namespace topo {

namespace {

template <typename T>
T* as(ChangePayload& p) {
  return dynamic_cast<T*>(&p);
}

void changed(TextScene* scene, const Diagram& d, int32_t slot) {
  if (scene) scene->textChanged(d, slot);
}

bool textAdded(TextAddedPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  if (!redo) {
    // Taking back a text that is no longer there is nothing to do.
    deleteTextElement(d, p.slot, c.texts);
    return true;
  }
  // The box is rebuilt from defaults plus position and text. Colours, size or rotation set later
  // belong to later changes, which bring them back when they are redone in turn.
  TextElement t;
  setTextPosition(t, p.position);
  t.text = p.text;
  if (!putTextElement(d, p.slot, t)) return failWith(p, "Add Text redo error.");
  changed(c.texts, d, p.slot);
  return true;
}

bool textDeleted(TextDeletedPayload& p, ChangeContext& c, bool redo) {
  Diagram& d = c.diagram;
  if (redo) {
    // The result is ignored, so redoing the deletion of a text that is already gone still
    // succeeds.
    deleteTextElement(d, p.slot, c.texts);
    return true;
  }
  // Unlike the redo of an added text, this puts back the whole stored record, with its look and
  // rotation.
  if (!putTextElement(d, p.slot, p.record)) return failWith(p, "Delete text element undo error");
  changed(c.texts, d, p.slot);
  return true;
}

bool textString(TextStringPayload& p, ChangeContext& c, bool redo) {
  // changeTextString tells the scene itself, so nothing is shown again from here.
  if (!changeTextString(c.diagram, p.slot, redo ? p.after : p.before, c.texts))
    return failWith(p, redo ? "Set text redo error" : "Set text undo error");
  return true;
}

bool textProperties(TextPropertiesPayload& p, ChangeContext& c, bool redo) {
  TextElement* t = usedText(c.diagram, p.slot);
  if (!t) return failWith(p, redo ? "Change Text Properties redo error" : "Change Text Properties undo error");
  // The properties are stored in place, and the scene is told without checking whether they differ
  // from the old ones.
  storeTextProperties(*t, redo ? p.after : p.before);
  changed(c.texts, c.diagram, p.slot);
  return true;
}

bool textRotated(TextRotatedPayload& p, ChangeContext& c, bool redo) {
  // The payload holds whole rotations, not a turn to add, so undo sets the old angles directly.
  if (!turnText(c.diagram, p.slot, redo ? p.after : p.before, c.texts))
    return failWith(p, redo ? "Text rotate redo error." : "Text rotate undo error.");
  return true;
}

}  // namespace

bool moveTextTo(Diagram& d, int32_t slot, const irr::core::vector3df& p, TextScene* scene) {
  TextElement* t = usedText(d, slot);
  if (!t) return false;
  // A false result from the setter only skips the scene call; the move still counts as done.
  // textPlaced is enough because the box's content stays the same.
  if (setTextPosition(*t, p) && scene) scene->textPlaced(d, slot);
  return true;
}

bool turnText(Diagram& d, int32_t slot, const irr::core::vector3df& r, TextScene* scene) {
  TextElement* t = usedText(d, slot);
  if (!t) return false;
  if (setTextRotation(*t, r) && scene) scene->textPlaced(d, slot);
  return true;
}

bool changeTextString(Diagram& d, int32_t slot, const std::optional<std::string>& text, TextScene* scene) {
  TextElement* t = usedText(d, slot);
  if (!t) return false;
  // A missing optional is passed on as a null pointer, which stands for a box without text.
  if (setTextString(*t, text ? text->c_str() : nullptr)) changed(scene, d, slot);
  return true;
}

bool deleteTextElement(Diagram& d, int32_t slot, TextScene* scene) {
  if (!removeTextElement(d, slot)) return false;
  // The scene is told after the record is gone, so it finds the slot empty and removes the node.
  changed(scene, d, slot);
  return true;
}

bool applyTextKind(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo, bool& known) {
  known = true;
  switch (kind) {
    case ChangeTextAdded: {
      auto* p = as<TextAddedPayload>(payload);
      return p && textAdded(*p, context, redo);
    }
    case ChangeTextDeleted: {
      auto* p = as<TextDeletedPayload>(payload);
      return p && textDeleted(*p, context, redo);
    }
    case ChangeTextString: {
      auto* p = as<TextStringPayload>(payload);
      return p && textString(*p, context, redo);
    }
    case ChangeTextProperties: {
      auto* p = as<TextPropertiesPayload>(payload);
      return p && textProperties(*p, context, redo);
    }
    case ChangeTextRotated: {
      auto* p = as<TextRotatedPayload>(payload);
      return p && textRotated(*p, context, redo);
    }
    default:
      // The caller needs this to tell a kind not handled here from a failed handler, since both
      // return false.
      known = false;
      return false;
  }
}

}  // namespace topo
