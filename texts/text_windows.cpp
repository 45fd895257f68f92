/*
 * Shows the two windows of a text box and turns a click on APPLY into a change of the diagram with
 * a history record. A menu item or an open call leads to openWindow, which fills the widgets from
 * the stored element and packs window type and slot into the window id. The click comes back
 * through textWindowEvent with that slot; the element is looked up again, the widgets are read
 * back, and the old and new values go into a payload. No pointer to the element is kept between
 * opening and applying, so a box that goes away in the meantime is noticed.
 */
#include "texts/text_windows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "editing/app_state.h"
#include "editing/commands_common.h"
#include "editing/editor_host.h"
#include "editing/object_window_events.h"
#include "history/change_texts.h"
#include "history/change_tracker.h"
#include "texts/text_boxes.h"
#include "texts/text_records.h"
#include "ui/object_windows.h"
#include "ui/widget.h"
#include "ui/window.h"

namespace topo {

namespace {

constexpr UiRect kEditTextRect{300, 150, 700, 150 + kTitleBarHeight + 250};
constexpr UiRect kPropertiesRect{300, 100, 700, 100 + kTitleBarHeight + 320};
constexpr int32_t kSizeLimit = 100000;  // hundredths: the fields take -1000.00 .. 1000.00, the record clamps

UiRect R(int left, int top, int right, int bottom) { return UiRect{left, top, right, bottom}; }

// Serves both to fill a field and, in applyProperties, to tell whether the field was left alone.
// Both uses must keep the same format, or untouched fields would count as edited.
std::string twoDecimals(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

// Saturates before the narrowing cast: 300 becomes 255, where the bare cast would wrap it to 44.
uint8_t channel(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

bool addColour(Window& w, uint16_t id, int left, int top, const char* caption, const int32_t rgb[3]) {
  return addLabel(w, 5, R(left, top, left + 170, top + 15), caption) &&
         addColorPicker(w, id, R(left, top + 15, left + 175, top + 80), channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

// The && chain stops at the first widget that cannot be added, and openWindow then closes the
// partly filled window. A box without a text shows an empty area.
bool buildEditText(Window& w, const TextElement& t) {
  const int32_t none[6] = {};
  return addTextArea(w, TEXTWIN_TEXT, R(10, 10, 390, 200), t.text ? t.text->c_str() : "", 0, none) &&
         addButton(w, kObjectWindowApply, R(100, 215, 180, 235), "APPLY", "APPLY") &&
         addButton(w, kObjectWindowCancel, R(220, 215, 300, 235), "CANCEL", "CANCEL");
}

// A stored shape or alignment outside its list selects entry 0, so the lists start on an option
// they have. The colour pickers take each channel clamped to 0..255.
bool buildProperties(Window& w, const TextElement& t) {
  return addLabel(w, 5, R(10, 10, 150, 25), "Text Type") &&
         addOptionList(w, TEXTWIN_SHAPE, R(10, 30, 150, 30 + 5 * 15),
                       {"Rectangle", "Parallelogram", "Rhombus", "Circle", "Cube"},
                       t.shape < TextShapeCount ? t.shape : 0) &&
         addLabel(w, 5, R(200, 10, 390, 25), "Text Align") &&
         addOptionList(w, TEXTWIN_ALIGN, R(200, 30, 340, 30 + 3 * 15), {"Left", "Center", "Right"},
                       t.alignment < TextAlignCount ? t.alignment : 0) &&
         addLabel(w, 5, R(10, 115, 110, 130), "Font Size x") &&
         addEditBox(w, TEXTWIN_FONT_SIZE, R(115, 115, 185, 130), twoDecimals(t.fontSize).c_str(), VALIDATE_DECIMAL,
                    -kSizeLimit, kSizeLimit) &&
         addLabel(w, 5, R(200, 115, 300, 130), "Border width") &&
         addEditBox(w, TEXTWIN_BORDER_WIDTH, R(305, 115, 375, 130), twoDecimals(t.borderWidth).c_str(),
                    VALIDATE_DECIMAL, -kSizeLimit, kSizeLimit) &&
         addColour(w, TEXTWIN_TEXT_COLOUR, 10, 140, "Text Color", t.textColour) &&
         addColour(w, TEXTWIN_BACKGROUND, 200, 140, "Background Color", t.background) &&
         addColour(w, TEXTWIN_BORDER_COLOUR, 10, 225, "Border Color", t.borderColour) &&
         addButton(w, kObjectWindowApply, R(200, 285, 280, 305), "APPLY", "APPLY") &&
         addButton(w, kObjectWindowCancel, R(290, 285, 370, 305), "CANCEL", "CANCEL");
}

bool openWindow(AppState& app, EditorHost& host, uint8_t type, int32_t slot, const char* failure) {
  const TextElement* t = app.diagram ? usedText(*app.diagram, slot) : nullptr;
  // The window id holds the slot in 16 bits. Slot 65536 would be cut to 0 and name the window of
  // another box, so larger slots are refused here.
  if (!t || slot > 0xFFFF) {
    showError(app, host, "Error", failure);
    return false;
  }
  const bool text = type == OBJWIN_EDIT_TEXT;
  const int32_t id = objectWindowId(type, static_cast<uint16_t>(slot));
  bool built = false;
  // Adding widgets can run out of memory; that is treated like any other failed step, so the
  // caller gets a message and false instead of an exception.
  try {
    built = app.extraWindows.openObjectWindow(id, text ? "Edit Text" : "Edit Text Properties",
                                              text ? kEditTextRect : kPropertiesRect, host.now()) >= 0;
    // The window is fetched by id after opening, and a null result counts as a failure before any
    // widget is added.
    Window* w = app.extraWindows.find(id);
    built = built && w && (text ? buildEditText(*w, *t) : buildProperties(*w, *t));
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) {
    // Closing comes before the message, so a window with only some of its widgets does not stay
    // open.
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", failure);
    return false;
  }
  return showObjectWindow(app, host, id);
}

// A decimal field: false when it does not hold a number.
bool readDecimal(const Window& w, uint16_t id, float& out) {
  // The number must reach the end of the field: "12.5" passes, while "12.5pt", an empty field,
  // "inf" and "nan" do not. On failure out keeps its old value.
  const char* text = widgetText(w, id);
  if (!text || !*text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

bool readColour(const Window& w, uint16_t id, int32_t rgb[3]) {
  const auto* c = widgetDataAs<ColorPickerData>(w, id);
  if (!c) return false;
  rgb[0] = c->red, rgb[1] = c->green, rgb[2] = c->blue;
  return true;
}

// Without a change tracker the change itself stays in the diagram, but the payload is dropped and
// there is no history entry.
void record(AppState& app, int32_t kind, std::unique_ptr<ChangePayload> payload) {
  if (app.changeTracker) app.changeTracker->recordChange(kind, std::move(payload));
}

void applyText(AppState& app, const Window& w, int32_t slot) {
  const auto* area = widgetDataAs<TextAreaData>(w, TEXTWIN_TEXT);
  const TextElement* t = usedText(*app.diagram, slot);
  if (!area || !t) return;
  const std::string typed = area->text();
  // Unchanged text leaves no history entry. A box with no text at all does not count as equal to
  // an empty area, so that case goes on to changeTextString.
  if (t->text && *t->text == typed) return;
  auto payload = std::make_unique<TextStringPayload>(slot);
  // The old text has to be saved before changeTextString runs; the payload is recorded only when
  // that call reports success.
  payload->before = t->text;
  payload->after = typed;
  if (changeTextString(*app.diagram, slot, payload->after, app.texts)) record(app, ChangeTextString, std::move(payload));
}

// False when a field does not parse: then nothing is applied.
bool applyProperties(AppState& app, const Window& w, int32_t slot) {
  // All fields are read into the local p first and the element is written in a single call further
  // down, so a bad field cannot leave the box half changed.
  TextElement* t = usedText(*app.diagram, slot);
  const auto* shape = widgetDataAs<OptionListData>(w, TEXTWIN_SHAPE);
  const auto* align = widgetDataAs<OptionListData>(w, TEXTWIN_ALIGN);
  TextProperties p;
  if (!t || !shape || !align || !readDecimal(w, TEXTWIN_FONT_SIZE, p.fontSize) ||
      !readDecimal(w, TEXTWIN_BORDER_WIDTH, p.borderWidth) || !readColour(w, TEXTWIN_TEXT_COLOUR, p.textColour) ||
      !readColour(w, TEXTWIN_BACKGROUND, p.background) || !readColour(w, TEXTWIN_BORDER_COLOUR, p.borderColour))
    return false;
  // A selection outside the list, such as -1, is stored as 0, the first option.
  p.shape = static_cast<uint8_t>(shape->selected >= 0 && shape->selected < TextShapeCount ? shape->selected : 0);
  p.alignment = static_cast<uint8_t>(align->selected >= 0 && align->selected < TextAlignCount ? align->selected : 0);
  // The shown value stands for the stored one while it is left as it was shown.
  if (twoDecimals(t->fontSize) == widgetText(w, TEXTWIN_FONT_SIZE)) p.fontSize = t->fontSize;
  // A stored 1.234 is shown as "1.23"; reading that back would change the value to 1.23 though
  // nobody edited it.
  if (twoDecimals(t->borderWidth) == widgetText(w, TEXTWIN_BORDER_WIDTH)) p.borderWidth = t->borderWidth;
  auto payload = std::make_unique<TextPropertiesPayload>(slot);
  payload->before = textProperties(*t);
  // When nothing differs, the result is still true: the window closes as after a normal apply, but
  // nothing is recorded.
  if (!setTextProperties(*t, p)) return true;
  // Read back from the element and not copied from p, so the record holds the values as they were
  // stored, after any adjustment by setTextProperties.
  payload->after = textProperties(*t);
  if (app.texts) app.texts->textChanged(*app.diagram, slot);
  record(app, ChangeTextProperties, std::move(payload));
  return true;
}

}  // namespace

bool openEditTextWindow(AppState& app, EditorHost& host, int32_t slot) {
  return openWindow(app, host, OBJWIN_EDIT_TEXT, slot, "Error opening Text Window.");
}

bool openTextPropertiesWindow(AppState& app, EditorHost& host, int32_t slot) {
  return openWindow(app, host, OBJWIN_TEXT_PROPERTIES, slot, "Error opening Text Properties Window.");
}

void textWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  if (!action.window || !app.diagram) return;
  const Window& w = *action.window;
  // The id is copied here, and w is not read again once the window has been closed.
  const int32_t id = w.id;
  const int32_t slot = action.objectIndex;
  // Clicks on the lists, pickers and fields end here; their values are only read when APPLY is
  // pressed.
  if (widgetKind(w, action.widgetId) != static_cast<int>(WidgetKind::Button)) return;
  if (action.widgetId == kObjectWindowCancel) {
    app.extraWindows.closeObjectWindow(id);
    return;
  }
  if (action.widgetId != kObjectWindowApply) return;
  if (!usedText(*app.diagram, slot)) {  // the box went away under the window
    app.extraWindows.closeObjectWindow(id);
    return;
  }
  // Any type other than OBJWIN_EDIT_TEXT is handled as the properties window. applyText reports
  // nothing, so the text window closes even when the text did not change.
  if (action.type == OBJWIN_EDIT_TEXT) {
    applyText(app, w, slot);
  } else if (!applyProperties(app, w, slot)) {
    return;  // a field that is not a number cancels the whole apply; the window stays
  }
  (void)host;
  app.extraWindows.closeObjectWindow(id);
}

void runTextMenu(AppState& app, EditorHost& host, int32_t item, int32_t slot) {
  // Other item numbers do nothing. The results can be ignored because openWindow has already shown
  // the message for the failures it detects.
  if (item == 0)
    openEditTextWindow(app, host, slot);
  else if (item == 1)
    openTextPropertiesWindow(app, host, slot);
}

}  // namespace topo
