/*
 * Keeps the text boxes of a diagram as records in an array of slots and applies the limits on
 * their fields. A slot's index is part of its box's node id, so a removed box leaves a hole
 * instead of moving the others, and freeTextSlot finds that hole again. A new box is filled in as
 * a local record and then copied into its slot by putTextElement. The setters compare after
 * applying the limits and report whether anything changed, so a caller can leave out further work
 * for a change without effect.
 */
#include "texts/text_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>

namespace topo {

namespace {

bool sameRgb(const int32_t a[3], const int32_t b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void copyRgb(int32_t to[3], const int32_t from[3]) {
  for (int k = 0; k < 3; ++k) to[k] = from[k];
}

// The longest finite float prints as a sign, 39 digits, a point and four decimals, 45 characters
// in all, so 64 bytes hold it.
std::string fixed(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  return buf;
}

std::string vec(const irr::core::vector3df& v) { return fixed(v.X) + "," + fixed(v.Y) + "," + fixed(v.Z); }

std::string rgbText(const int32_t c[3]) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, a byte above 126 prints as two hex digits: the UTF-8 bytes C3 A9 become
  // \xC3\xA9. A line feed becomes \x0A, so the dump stays on one line.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string textRecordsText(const Diagram& d) {
  std::ostringstream o;
  for (int32_t slot = 0; slot < textSlotCount(d); ++slot) {
    const TextElement* t = usedText(d, slot);
    if (!t) continue;
    o << " T" << slot << "{shape=" << int(t->shape) << " align=" << int(t->alignment) << " pos=" << vec(t->position)
      << " rot=" << vec(t->rotation) << " bg=" << rgbText(t->background) << " fg=" << rgbText(t->textColour)
      << " size=" << fixed(t->fontSize) << " border=" << fixed(t->borderWidth) << "," << rgbText(t->borderColour)
      << " reserved=" << t->reserved << " sel=" << int(t->selected) << " text=" << (t->text ? quoted(*t->text) : "-")
      << "}";
  }
  return o.str();
}

bool TextProperties::operator==(const TextProperties& o) const {
  return shape == o.shape && alignment == o.alignment && fontSize == o.fontSize && borderWidth == o.borderWidth &&
         sameRgb(background, o.background) && sameRgb(textColour, o.textColour) &&
         sameRgb(borderColour, o.borderColour);
}

TextElement* usedText(Diagram& d, int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(d.textElements.size())) return nullptr;
  return d.textElements[static_cast<size_t>(slot)].get();
}

const TextElement* usedText(const Diagram& d, int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(d.textElements.size())) return nullptr;
  return d.textElements[static_cast<size_t>(slot)].get();
}

int32_t textSlotCount(const Diagram& d) { return static_cast<int32_t>(d.textElements.size()); }

// Hands out the index without reserving it: until putTextElement fills the slot, a second call
// returns the same one. With ten slots all used the array grows to 20 and the result is 10, the
// first new slot.
int32_t freeTextSlot(Diagram& d) {
  const int32_t count = textSlotCount(d);
  for (int32_t i = 0; i < count; ++i)
    if (!d.textElements[static_cast<size_t>(i)]) return i;
  if (count >= MaxTextSlots) return -1;
  try {
    d.textElements.resize(static_cast<size_t>(std::min(count + TextSlotGrowth, MaxTextSlots)));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return count;
}

bool putTextElement(Diagram& d, int32_t slot, const TextElement& record) {
  if (slot < 0 || slot >= MaxTextSlots || usedText(d, slot)) return false;
  try {
    if (slot >= textSlotCount(d)) {
      // Grown by whole blocks of ten, as a new text grows it.
      const int32_t blocks = (slot / TextSlotGrowth + 1) * TextSlotGrowth;
      // Slot 23 needs 30 slots; slot 65535 would ask for 65540 and is cut to 65536.
      d.textElements.resize(static_cast<size_t>(std::min(blocks, MaxTextSlots)));
    }
    auto copy = std::make_shared<TextElement>(record);
    // The given record may carry another id, so the copy gets the one of its slot: slot 3 gives
    // 0x10000003.
    copy->nodeId = static_cast<int32_t>(textNodeId(slot));
    d.textElements[static_cast<size_t>(slot)] = std::move(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int32_t addTextElement(Diagram& d, const irr::core::vector3df& position, const char* text) {
  const int32_t slot = freeTextSlot(d);
  if (slot < 0) return -1;
  TextElement t;
  setTextPosition(t, position);
  t.text = std::string(text ? text : NewTextString);
  return putTextElement(d, slot, t) ? slot : -1;
}

bool removeTextElement(Diagram& d, int32_t slot) {
  if (!usedText(d, slot)) return false;
  d.textElements[static_cast<size_t>(slot)].reset();
  return true;
}

bool setTextPosition(TextElement& t, const irr::core::vector3df& p) {
  irr::core::vector3df q = p;
  if (!(q.Y >= 0.0f)) q.Y = 0.0f;  // below the floor, or not a number
  // Compared after the floor rule, so pushing a box at Y = 0 further down counts as no change.
  if (q == t.position) return false;
  t.position = q;
  return true;
}

bool setTextRotation(TextElement& t, const irr::core::vector3df& r) {
  if (r == t.rotation) return false;
  t.rotation = r;
  return true;
}

float clampTextFontSize(float size) {
  if (!(size >= MinTextFontSize)) return MinTextFontSize;  // NaN too
  return std::min(size, MaxTextFontSize);
}

// NaN fails the comparison as well and gets the thinnest border; there is no upper limit.
float textBorderWidth(float width) { return width > 0.0f ? width : ThinnestTextBorder; }

bool setTextFontSize(TextElement& t, float size) {
  const float s = clampTextFontSize(size);
  if (s == t.fontSize) return false;
  t.fontSize = s;
  return true;
}

bool setTextColours(TextElement& t, const int32_t background[3], const int32_t text[3]) {
  if (sameRgb(t.background, background) && sameRgb(t.textColour, text)) return false;
  copyRgb(t.background, background);
  copyRgb(t.textColour, text);
  return true;
}

bool setTextBorder(TextElement& t, float width, const int32_t colour[3]) {
  const float w = textBorderWidth(width);
  if (w == t.borderWidth && sameRgb(t.borderColour, colour)) return false;
  t.borderWidth = w;
  copyRgb(t.borderColour, colour);
  return true;
}

bool setTextString(TextElement& t, const char* text) {
  if (!text) {
    // Null and "" differ: null leaves no text at all, dumped as -, while "" is kept as an empty
    // text.
    if (!t.text) return false;
    t.text.reset();
    return true;
  }
  if (t.text && *t.text == text) return false;
  t.text = std::string(text);
  return true;
}

TextProperties textProperties(const TextElement& t) {
  TextProperties p;
  p.shape = t.shape;
  p.alignment = t.alignment;
  p.fontSize = t.fontSize;
  p.borderWidth = t.borderWidth;
  copyRgb(p.background, t.background);
  copyRgb(p.textColour, t.textColour);
  copyRgb(p.borderColour, t.borderColour);
  return p;
}

bool setTextProperties(TextElement& t, const TextProperties& p) {
  // The results of the single setters are dropped; the snapshot is compared with the final record
  // instead. Shape 9 on a rectangle falls back to 0 and so is no change by itself.
  const TextProperties before = textProperties(t);
  t.shape = p.shape < TextShapeCount ? p.shape : TextRectangle;
  t.alignment = p.alignment < TextAlignCount ? p.alignment : TextLeft;
  setTextFontSize(t, p.fontSize);
  setTextColours(t, p.background, p.textColour);
  setTextBorder(t, p.borderWidth, p.borderColour);
  return textProperties(t) != before;
}

// Applies no limits: through setTextProperties a stored border of 0 would come back as 0.0025, and
// undo would not restore the old record.
void storeTextProperties(TextElement& t, const TextProperties& p) {
  t.shape = p.shape;
  t.alignment = p.alignment;
  t.fontSize = p.fontSize;
  t.borderWidth = p.borderWidth;
  copyRgb(t.background, p.background);
  copyRgb(t.textColour, p.textColour);
  copyRgb(t.borderColour, p.borderColour);
}

}  // namespace topo
