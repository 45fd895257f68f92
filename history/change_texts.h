#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "files/diagram_records.h"
#include "history/change.h"
#include "model/diagram.h"
#include "texts/text_records.h"

// The text-element changes (kinds 224 to 228): their payloads, the scene interface their redo
// and undo show the boxes again through, and their handlers. Kind 66 moves text elements through
// moveTextTo below.
namespace topo {

struct ChangeContext;

// The text-element kinds of the history's numbering (224 to 228).
constexpr int32_t ChangeTextAdded = 224;
constexpr int32_t ChangeTextDeleted = 225;
constexpr int32_t ChangeTextString = 226;
constexpr int32_t ChangeTextProperties = 227;
constexpr int32_t ChangeTextRotated = 228;

// The scene side of the text boxes. Changes of the records are followed by one of these calls;
// without a scene (null) only the records change.
class TextScene {
 public:
  virtual ~TextScene() = default;
  // The box in `slot` appeared, went away, or its text, shape, size, colours or border changed:
  // painted and shaped again, or its node removed when the slot is empty.
  virtual void textChanged(const Diagram& d, int32_t slot) = 0;
  // Only its position or rotation changed: the node (and its handles) are placed again.
  virtual void textPlaced(const Diagram& d, int32_t slot) = 0;
};

// Kind 224: a new text box in `slot` at `position` with `text`.
struct TextAddedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  irr::core::vector3df position;
  std::string text = NewTextString;
};

// Kind 225: the slot and a copy of the record.
struct TextDeletedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  TextElement record;
};

// Kind 226: the text before and after (none: the box holds no text).
struct TextStringPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

// Kind 227: shape, alignment, size, colours and border before and after.
struct TextPropertiesPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  TextProperties before;
  TextProperties after;
};

// Kind 228: the rotation before and after, in degrees.
struct TextRotatedPayload : ChangePayload {
  using ChangePayload::ChangePayload;
  irr::core::vector3df before;
  irr::core::vector3df after;
};

// Record operations that tell the scene: each returns false when the slot holds no text.
bool moveTextTo(Diagram& d, int32_t slot, const irr::core::vector3df& p, TextScene* scene);
bool turnText(Diagram& d, int32_t slot, const irr::core::vector3df& r, TextScene* scene);
bool changeTextString(Diagram& d, int32_t slot, const std::optional<std::string>& text, TextScene* scene);
bool deleteTextElement(Diagram& d, int32_t slot, TextScene* scene);

// The handlers of kinds 224 to 228; `known` is false for any other kind.
bool applyTextKind(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo, bool& known);

}  // namespace topo
