#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>

#include "files/diagram_records.h"
#include "model/diagram.h"

// The free text boxes as records: their slots in the diagram, their limits, and the changes the
// tools, windows and the undo history make to them. The scene side (texture, shape and handles)
// is texts/text_boxes.h; these functions touch the records only.
namespace topo {

constexpr int32_t TextSlotGrowth = 10;
constexpr int32_t MaxTextSlots = 0x10000;  // the slot must fit the identifier's low 16 bits
constexpr float MinTextFontSize = 0.1f;
constexpr float MaxTextFontSize = 16.0f;
constexpr float DefaultTextBorder = 0.025f;
constexpr float ThinnestTextBorder = 0.0025f;  // what a border of 0 or less becomes
constexpr const char* NewTextString = "Add text here";

enum TextShape : uint8_t { TextRectangle = 0, TextParallelogram = 1, TextRhombus = 2, TextCircle = 3, TextCube = 4 };
enum TextAlign : uint8_t { TextLeft = 0, TextCentre = 1, TextRight = 2 };
constexpr int TextShapeCount = 5;
constexpr int TextAlignCount = 3;

// What the "Edit Text Properties" window sets and a kind-227 change holds.
struct TextProperties {
  uint8_t shape = TextRectangle;
  uint8_t alignment = TextLeft;
  float fontSize = 1.0f;
  float borderWidth = DefaultTextBorder;
  int32_t background[3] = {255, 255, 255};
  int32_t textColour[3] = {0, 0, 0};
  int32_t borderColour[3] = {0, 0, 0};
  bool operator==(const TextProperties& o) const;
  bool operator!=(const TextProperties& o) const { return !(*this == o); }
};

inline uint32_t textNodeId(int32_t slot) { return 0x10000000u + static_cast<uint32_t>(slot); }
inline uint32_t textTiltHandleId(int32_t slot) { return textNodeId(slot) + 0x10000u; }
inline uint32_t textTurnHandleId(int32_t slot) { return textNodeId(slot) + 0x20000u; }

// The record in a slot, or null for a slot out of range or empty.
TextElement* usedText(Diagram& d, int32_t slot);
const TextElement* usedText(const Diagram& d, int32_t slot);
int32_t textSlotCount(const Diagram& d);

// The lowest empty slot, the array growing by 10 when none is free; -1 when the identifiers are
// used up or memory runs out.
int32_t freeTextSlot(Diagram& d);
// A new text box (the defaults, "Add text here" unless `text` is given) at `position` (Y below 0
// becomes 0) in the lowest free slot; its slot or -1.
int32_t addTextElement(Diagram& d, const irr::core::vector3df& position, const char* text = nullptr);
// Puts a copy of `record` into `slot` (growing the array to reach it) with the slot's node id.
// False when the slot is out of range, already used, or memory runs out.
bool putTextElement(Diagram& d, int32_t slot, const TextElement& record);
// Empties the slot; false when it held nothing.
bool removeTextElement(Diagram& d, int32_t slot);

// The field rules: Y never below 0; font size clamped to 0.1 .. 16; a border of 0 or less
// becomes 0.0025. Each returns whether the record changed.
bool setTextPosition(TextElement& t, const irr::core::vector3df& p);
bool setTextRotation(TextElement& t, const irr::core::vector3df& r);
bool setTextFontSize(TextElement& t, float size);
bool setTextColours(TextElement& t, const int32_t background[3], const int32_t text[3]);
bool setTextBorder(TextElement& t, float width, const int32_t colour[3]);
// Stores a copy when it differs; null removes the text.
bool setTextString(TextElement& t, const char* text);
TextProperties textProperties(const TextElement& t);
bool setTextProperties(TextElement& t, const TextProperties& p);
// Puts the values back exactly as they were stored (undo and redo of a properties change).
void storeTextProperties(TextElement& t, const TextProperties& p);

// The records of every text box in the canonical form of the control channel's records dump:
// " T<slot>{shape=S align=A pos=X,Y,Z rot=X,Y,Z bg=R,G,B fg=R,G,B size=F border=W,R,G,B
// reserved=N sel=S text="TEXT"}" per used slot (floats with four decimals, the text with \"
// \\ and \xNN escapes, text=- for none); empty without texts.
std::string textRecordsText(const Diagram& d);

float clampTextFontSize(float size);
float textBorderWidth(float width);

}  // namespace topo
