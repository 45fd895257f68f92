/*
 * Builds and runs the windows that edit the data fields of an element or a connector.
 * openDataWindow copies the object's list into a working copy in the window's state, and
 * showDataWindow turns that copy into widgets. dataEntryWindowEvent handles the buttons: a change
 * of layout first stores the typed values into the working copy and then rebuilds all widgets from
 * it, so text not stored by then is lost. The object's own list is written by applyDataWindow
 * alone. Window and state share one id and must be closed together.
 */
#include "editing/data_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "editing/commands_common.h"
#include "editing/data_windows_properties.h"
#include "editing/data_windows_state.h"
#include "editing/object_window_events.h"
#include "history/change_payloads.h"
#include "history/change_tracker.h"
#include "model/diagram_elements.h"
#include "ui/edit_validation.h"

namespace topo {

namespace {

constexpr int kRow = 15;
constexpr int kEntryTop = 10;
// Just the left and top of this rectangle last: showDataWindow sets right and bottom again from
// the contents.
constexpr UiRect kDataWindowRect{300, 100, 300 + kDataWindowWidth, 100 + 235};
const char* const kElementDataError = "There was an error processing the device data window.";
const char* const kConnectorDataError = "There was an error processing the connector data window.";
const char* const kCommandError = "There was an error running this command.";
// The position of a name is the kind stored in the form, so the order must follow the NEW_ values.
const char* const kNewKindNames[] = {"Text Field", "Integer Field", "IPv4 Field", "IPv6 Field", "Options Field"};
constexpr int kNewKindCount = 5;
constexpr int kNewTextMaxLines = 5;
constexpr int kNewRangeLimit = 32000;

UiRect R(int left, int top, int right, int bottom) { return UiRect{left, top, right, bottom}; }

// Must cover what addEntry and addValueWidget place: a label row, then the value. A text of 3
// lines gives 75, and its area runs from 15 to 75. Four options give 90 and end at 75, which
// leaves a free row. The sum must also agree with windowHeight, which places the parts below the
// entries.
int entryHeight(const DataDefinition& f) {
  if (f.kind == DataText && f.multiline) return f.numLines * kRow + 2 * kRow;
  if (f.kind == DataOptions) return static_cast<int>(f.options.size()) * kRow + 2 * kRow;
  return 3 * kRow;
}

// The height of the window below its title bar.
int contentHeight(const DataDefinitionList& list, bool editMode) {
  // The extra 35 hold the closing buttons: they start 25 above the bottom and are 20 high, which
  // leaves 10 free above them and 5 below.
  return windowHeight(list) + 35 + (editMode ? kNewEntryGroupHeight : 0);
}

// The widget type chosen here for a field kind is the one storeDataWindowValues expects when it
// reads the value back, so the two switches must change together.
bool addValueWidget(Window& w, const DataDefinitionList& list, int i, int y) {
  const DataDefinition& f = list.fields[static_cast<size_t>(i)];
  const uint16_t id = dataEntryWidget(i, ENTRY_VALUE);
  const int top = y + kRow;
  std::string text;
  switch (f.kind) {
    case DataInteger:
      getIntegerText(list, i, text);
      // The field's own range goes into the box, where storeDataWindowValues later uses it to
      // decide whether the typed number counts.
      return addEditBox(w, id, R(45, top, 100, top + kRow), text.c_str(), VALIDATE_INTEGER, f.minValue, f.maxValue);
    case DataText:
      if (f.multiline) {
        const int32_t values[6] = {};
        return addTextArea(w, id, R(45, top, 345, top + f.numLines * kRow + kRow), f.text.c_str(), 0, values);
      }
      return addEditBox(w, id, R(45, top, 345, top + kRow), f.text.c_str(), VALIDATE_ANY, 0, 0);
    case DataIPv4:
      getIPv4Text(list, i, text);
      return addEditBox(w, id, R(45, top, 195, top + kRow), text.c_str(), VALIDATE_IPV4, 0, 0);
    case DataIPv6:
      getIPv6Text(list, i, text);
      return addEditBox(w, id, R(45, top, 245, top + kRow), text.c_str(), VALIDATE_IPV6, 0, 0);
    case DataOptions: {
      const int count = static_cast<int>(f.options.size());
      // One zero-filled cell of fixed size per option. Copying at most size - 1 characters keeps
      // each cell terminated, and the extra byte keeps the buffer non-empty when there are no
      // options.
      std::vector<char> cells(static_cast<size_t>(count) * kOptionTextSize + 1, '\0');
      for (int k = 0; k < count; ++k)
        std::strncpy(&cells[static_cast<size_t>(k) * kOptionTextSize], f.options[static_cast<size_t>(k)].c_str(),
                     kOptionTextSize - 1);
      return addOptionList(w, id, R(45, top, 295, top + count * kRow), count, f.selected, cells.data());
    }
    default:
      return true;  // a kind this program does not know shows its label only
  }
}

bool addEntry(Window& w, const DataDefinitionList& list, int i, int y, bool editMode) {
  const DataDefinition& f = list.fields[static_cast<size_t>(i)];
  // A field labelled "Rack" with data id 3 reads "Rack (3)".
  const std::string text = f.label + " (" + std::to_string(f.dataId) + ")";
  if (!addLabel(w, dataEntryWidget(i, ENTRY_TEXT), R(40, y, 380, y + kRow), text.c_str())) return false;
  if (!addValueWidget(w, list, i, y)) return false;
  if (!editMode) return true;
  const int top = y + kRow;
  if (!addButton(w, dataEntryWidget(i, ENTRY_DELETE), R(350, top, 395, top + kRow), "DEL", "DEL")) return false;
  if (i > 0 && !addButton(w, dataEntryWidget(i, ENTRY_UP), R(5, top, 20, top + kRow), "UP", "^")) return false;
  // Compared with the number of entries shown, not the full list: the last visible entry gets no
  // "v" button even if more fields follow beyond the limit.
  if (static_cast<size_t>(i) + 1 < std::min(list.size(), static_cast<size_t>(kMaxDataWindowEntries)) &&
      !addButton(w, dataEntryWidget(i, ENTRY_DOWN), R(22, top, 37, top + kRow), "DOWN", "v"))
    return false;
  return true;
}

bool addNewEntryGroup(Window& w, int g, const NewEntryForm& form) {
  // The kind selects both the marked option and the widgets below, so a value out of range is
  // brought back to an existing kind.
  const int kind = std::clamp(form.kind, 0, kNewKindCount - 1);
  char cells[kNewKindCount * kOptionTextSize] = {};
  for (int k = 0; k < kNewKindCount; ++k) std::strncpy(cells + k * kOptionTextSize, kNewKindNames[k], kOptionTextSize - 1);
  bool ok = addGroupBox(w, 5, R(10, g, 390, g + kNewEntryGroupHeight - 10), "New Data Entry") &&
            addOptionList(w, DATA_NEW_KIND, R(20, g + 20, 150, g + 20 + kNewKindCount * kRow), kNewKindCount, kind,
                          cells) &&
            addLabel(w, 5, R(160, g + 20, 210, g + 35), "Label") &&
            addEditBox(w, DATA_NEW_LABEL, R(215, g + 20, 380, g + 35), form.label.c_str(), VALIDATE_ANY, 0, 0);
  if (!ok) return false;
  // The two address kinds need nothing beyond the label and fall to the default.
  switch (kind) {
    case NEW_TEXT:
      ok = addLabel(w, 5, R(160, g + 45, 240, g + 60), "Num. Lines") &&
           addEditBox(w, DATA_NEW_LINES, R(245, g + 45, 280, g + 60), form.numLines.c_str(), VALIDATE_INTEGER, 1,
                      kNewTextMaxLines) &&
           addCheckBox(w, DATA_NEW_MULTILINE, R(160, g + 67, 300, g + 82), form.multiline, "Multiline");
      break;
    case NEW_INTEGER:
      ok = addLabel(w, 5, R(160, g + 45, 380, g + 60), "Integer Range") &&
           addEditBox(w, DATA_NEW_MIN, R(160, g + 65, 230, g + 80), form.minimum.c_str(), VALIDATE_INTEGER,
                      -kNewRangeLimit, kNewRangeLimit) &&
           addEditBox(w, DATA_NEW_MAX, R(240, g + 65, 310, g + 80), form.maximum.c_str(), VALIDATE_INTEGER,
                      -kNewRangeLimit, kNewRangeLimit);
      break;
    case NEW_OPTIONS: {
      const int32_t values[6] = {};
      ok = addLabel(w, 5, R(160, g + 45, 250, g + 60), "Option List") &&
           addLabel(w, 5, R(160, g + 60, 380, g + 75), "Options one per line") &&
           addTextArea(w, DATA_NEW_OPTIONS, R(160, g + 78, 380, g + 78 + 7 * kRow), form.options.c_str(), 0,
                       values);
      break;
    }
    default:
      break;
  }
  return ok && addButton(w, DATA_NEW, R(20, g + 110, 150, g + 130), "NEW", "NEW");
}

// The "New Data Entry" group as the user left it.
NewEntryForm readForm(const Window& w, const NewEntryForm& previous) {
  // Starts from the earlier form because the widgets of just one kind exist at a time. A typed
  // integer range thus survives a switch to text and back.
  NewEntryForm form = previous;
  if (const auto* kind = widgetDataAs<OptionListData>(w, DATA_NEW_KIND))
    form.kind = std::clamp(kind->selected, 0, kNewKindCount - 1);
  if (const auto* label = widgetDataAs<EditBoxData>(w, DATA_NEW_LABEL)) form.label = label->text;
  if (const auto* lines = widgetDataAs<EditBoxData>(w, DATA_NEW_LINES)) form.numLines = lines->text;
  if (const auto* multi = widgetDataAs<CheckBoxData>(w, DATA_NEW_MULTILINE)) form.multiline = multi->state ? 1 : 0;
  if (const auto* low = widgetDataAs<EditBoxData>(w, DATA_NEW_MIN)) form.minimum = low->text;
  if (const auto* high = widgetDataAs<EditBoxData>(w, DATA_NEW_MAX)) form.maximum = high->text;
  if (const auto* options = widgetDataAs<TextAreaData>(w, DATA_NEW_OPTIONS)) form.options = options->text();
  return form;
}

// Each CR or LF ends a piece and empty pieces are dropped, so "a", CR, LF, CR, LF, "b" gives "a"
// and "b". When no line end is left, `start` moves past the size and the loop stops.
std::vector<std::string> nonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// NEW: a field of the chosen kind with the typed label. An integer field's value 0 is brought
// into the typed range, so that a range such as 5..10 still makes a field.
bool addNewEntry(DataDefinitionList& list, const NewEntryForm& form) {
  switch (form.kind) {
    case NEW_TEXT: {
      int64_t lines = 1;
      // The line count is checked for multiline fields alone; a single-line field gets 1, whatever
      // the box holds.
      if (form.multiline && !parseDecimal(form.numLines, 1, kNewTextMaxLines, lines)) return false;
      return addTextField(list, form.label, "", form.multiline != 0, std::to_string(lines));
    }
    case NEW_INTEGER: {
      int64_t low = 0, high = 0;
      if (!parseDecimal(form.minimum, -kNewRangeLimit, kNewRangeLimit, low) ||
          !parseDecimal(form.maximum, -kNewRangeLimit, kNewRangeLimit, high) || low > high)
        return false;
      // The value nearest to 0 within the range: -20..-5 gives -5, and a range that includes 0
      // gives 0.
      const int64_t value = std::clamp<int64_t>(0, low, high);
      return addIntegerField(list, form.label, std::to_string(value), form.minimum, form.maximum);
    }
    case NEW_IPV4: return addIPv4Field(list, form.label, "10.0.0.1/24");
    case NEW_IPV6: return addIPv6Field(list, form.label, "FC00:0:0:0:0:0:0:1");
    case NEW_OPTIONS: {
      const std::vector<std::string> names = nonEmptyLines(form.options);
      // The count is capped at kMaxOptions, however many lines were typed.
      return addOptionsField(list, form.label, names, static_cast<int>(std::min<size_t>(names.size(), kMaxOptions)));
    }
    default: return false;
  }
}

const char* failureText(uint8_t type) {
  return type == OBJWIN_CONNECTOR_DATA ? kConnectorDataError : kElementDataError;
}

void closeDataWindow(AppState& app, int32_t id) {
  app.extraWindows.closeObjectWindow(id);
  forgetDataWindowState(app, id);
}

// `type` is passed by value because callers read it from the state that closeDataWindow drops
// before the message is chosen.
void failDataWindow(AppState& app, EditorHost& host, int32_t id, uint8_t type) {
  closeDataWindow(app, id);
  showError(app, host, "Error", failureText(type));
}

// The list the window edits in the records; null when the object is gone.
DataDefinitionList* targetList(AppState& app, const DataWindowState& s) {
  if (!app.diagram) return nullptr;
  if (s.type == OBJWIN_CONNECTOR_DATA) {
    Connector* c = liveConnector(*app.diagram, s.slot);
    return c ? &c->dataValues : nullptr;
  }
  return elementDataValues(*app.diagram, s.slot);
}

// APPLY and OK: the working copy, with every value widget stored into it, becomes the object's
// list as one recorded change.
bool applyDataWindow(AppState& app, const Window& w, DataWindowState& s) {
  DataDefinitionList* target = targetList(app, s);
  // Without a target or a tracker nothing is touched, so a change that could not be recorded is
  // not begun.
  if (!target || !app.changeTracker) return false;
  storeDataWindowValues(w, s.working);
  try {
    auto payload = std::make_unique<DataValuesPayload>(s.slot);
    payload->before = *target;
    payload->after = s.working;
    // The payload with its copy of the old list is moved into the tracker, so a second copy is
    // kept to restore the object if recording is refused.
    DataDefinitionList before = *target;
    *target = s.working;
    const int32_t kind = s.type == OBJWIN_CONNECTOR_DATA ? ChangeConnectorData : ChangeElementData;
    if (!app.changeTracker->recordChange(kind, std::move(payload))) {
      *target = std::move(before);
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Turns running out of memory into the same false as a widget that could not be added; callers
// close the window in either case.
bool relayout(Window& w, DataWindowState& s) {
  try {
    return showDataWindow(s.working, w, s.editMode, s.form);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// DEL, "^" or "v" of entry `index`; false when the widget is none of them.
bool entryButton(DataWindowState& s, uint16_t widget) {
  if (widget < kDataEntryFirstWidget) return false;
  // Widget ids run as first + index * stride + part, so the quotient is the entry and the
  // remainder the button within it.
  const int index = (widget - kDataEntryFirstWidget) / kDataEntryStride;
  if (index >= kMaxDataWindowEntries) return false;
  switch ((widget - kDataEntryFirstWidget) % kDataEntryStride) {
    case ENTRY_DELETE: return removeField(s.working, index);
    // A move or removal that is refused also returns false, and the caller then leaves the layout
    // as it is.
    case ENTRY_UP: return moveFieldUp(s.working, index);
    case ENTRY_DOWN: return moveFieldDown(s.working, index);
    default: return false;
  }
}

void dataEntryWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  Window& w = *action.window;
  // Copied now because the window cannot be used after it has been closed.
  const int32_t id = w.id;
  DataWindowState* s = findDataWindowState(app, id);
  if (!s) {
    // With no state left, the type for the message has to come from the action.
    failDataWindow(app, host, id, action.type);
    return;
  }
  if (!sameObject(app, *s)) {  // the object went away, or another one took its slot
    closeDataWindow(app, id);
    return;
  }
  const uint16_t widget = action.widgetId;
  const bool button = widgetKind(w, widget) == static_cast<int>(WidgetKind::Button);
  if (button && (widget == DATA_OK || widget == DATA_APPLY)) {
    // Reading the form here keeps a half-filled new entry across the rebuild that follows APPLY.
    s->form = readForm(w, s->form);
    if (!applyDataWindow(app, w, *s)) {
      failDataWindow(app, host, id, s->type);
      return;
    }
    if (widget == DATA_OK) {
      closeDataWindow(app, id);
      return;
    }
    // The rebuild shows the values as stored. An invalid entry was not taken over, so its box goes
    // back to the field's last good value.
    if (!relayout(w, *s)) failDataWindow(app, host, id, s->type);
    return;
  }
  if (button && widget == DATA_CANCEL) {
    closeDataWindow(app, id);
    return;
  }
  // The rest lays the window out again; what was typed so far is kept in the working copy.
  bool layOut = false;
  bool failed = false;
  if (button && widget == DATA_NEW && s->editMode) {
    storeDataWindowValues(w, s->working);
    s->form = readForm(w, s->form);
    try {
      failed = !addNewEntry(s->working, s->form);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // After success the form is emptied but keeps its kind, ready for another field of that sort.
    // After a failure the typed input stays for correction.
    if (!failed) {
      const int kind = s->form.kind;
      s->form = NewEntryForm();
      s->form.kind = kind;
    }
    layOut = true;
  } else if (widget == DATA_NEW_KIND && widgetKind(w, widget) == static_cast<int>(WidgetKind::OptionList)) {
    const NewEntryForm form = readForm(w, s->form);
    // Choosing the same kind again needs no new layout; a different one needs other widgets in the
    // group.
    layOut = form.kind != s->form.kind;
    if (layOut) storeDataWindowValues(w, s->working);
    s->form = form;
  } else if (widget == DATA_EDIT_MODE) {
    const auto* check = widgetDataAs<CheckBoxData>(w, DATA_EDIT_MODE);
    // Acts on a real change alone; an event that leaves the box in step with the state would
    // otherwise cause a needless rebuild.
    if (check && (check->state != 0) != s->editMode) {
      storeDataWindowValues(w, s->working);
      s->form = readForm(w, s->form);
      s->editMode = check->state != 0;
      layOut = true;
    }
  } else if (button && s->editMode) {
    // Must come before entryButton: values are matched to fields by position, so after a move or
    // removal the typed text would land in the wrong field.
    storeDataWindowValues(w, s->working);
    s->form = readForm(w, s->form);
    layOut = entryButton(*s, widget);
  }
  if (layOut && !relayout(w, *s)) {
    // The state is gone after this call, so the function returns at once; the message below still
    // needs it.
    failDataWindow(app, host, id, s->type);
    return;
  }
  // Shown after the rebuild, with the window left open, since a refused new entry is no reason to
  // lose the other edits.
  if (failed) showError(app, host, "Error", failureText(s->type));
}

}  // namespace

bool showDataWindow(const DataDefinitionList& list, Window& window, bool editMode, const NewEntryForm& form) {
  // Fields beyond the limit get no widgets but stay in the list, and they are kept when it is
  // applied.
  const size_t shown = std::min(list.size(), static_cast<size_t>(kMaxDataWindowEntries));
  window.widgets.clear();
  // The old index referred to widgets that have just been removed.
  window.focusIndex = -1;
  // Room for every widget at once: a long list would otherwise move the array ten at a time.
  window.widgets.reserve(shown * 5 + 24);
  // The size follows from left and top, so the window keeps its place when edit mode makes it grow
  // or shrink.
  window.right = window.left + kDataWindowWidth;
  window.bottom = window.top + kTitleBarHeight + contentHeight(list, editMode);
  // The check box comes first: its box lies in the first row, above the first entry's text.
  if (!addCheckBox(window, DATA_EDIT_MODE, R(280, 0, 400, 10), editMode ? 1 : 0, "Edit Window")) return false;
  int y = kEntryTop;
  for (size_t i = 0; i < shown; ++i) {
    if (!addEntry(window, list, static_cast<int>(i), y, editMode)) return false;
    y += entryHeight(list.fields[i]);
  }
  const int g = windowHeight(list);
  if (editMode && !addNewEntryGroup(window, g, form)) return false;
  const int b = contentHeight(list, editMode) - 25;
  return addButton(window, DATA_APPLY, R(20, b, 110, b + 20), "APPLY", "APPLY") &&
         addButton(window, DATA_OK, R(155, b, 245, b + 20), "OK", "OK") &&
         addButton(window, DATA_CANCEL, R(290, b, 380, b + 20), "CANCEL", "CANCEL");
}

void storeDataWindowValues(const Window& w, DataDefinitionList& list) {
  const size_t shown = std::min(list.size(), static_cast<size_t>(kMaxDataWindowEntries));
  // The value widgets by entry, found in one pass (the first widget with an id counts, as for
  // every query by id), so that a long list is read back in linear time.
  std::vector<const Widget*> values(shown, nullptr);
  for (const auto& wd : w.widgets) {
    // Ids below the first entry widget belong to the fixed controls and are ruled out before the
    // remainder is taken.
    if (wd->id < kDataEntryFirstWidget || (wd->id - kDataEntryFirstWidget) % kDataEntryStride != ENTRY_VALUE) continue;
    const size_t i = (wd->id - kDataEntryFirstWidget) / kDataEntryStride;
    if (i < shown && !values[i]) values[i] = wd.get();
  }
  // An edit box's text when it is valid, as widgetText gives it; null otherwise.
  auto validText = [](const Widget* wd) -> const char* {
    const auto* box = wd ? wd->as<EditBoxData>() : nullptr;
    // A length equal to the array size means there is no terminator; such text counts as invalid
    // before any call could read past the end.
    if (!box || strnlen(box->text, sizeof box->text) == sizeof box->text) return nullptr;
    return isEditTextValid(box->validation, box->minimum, box->maximum, box->text) ? box->text : nullptr;
  };
  for (size_t n = 0; n < shown; ++n) {
    const int i = static_cast<int>(n);
    const DataDefinition& f = list.fields[n];
    const Widget* wd = values[n];
    switch (f.kind) {
      case DataInteger:
        // Invalid input leaves the field at its former value without a message; the other value
        // kinds that use validText do the same.
        if (const char* t = validText(wd)) setIntegerValue(list, i, t);
        break;
      case DataText:
        if (f.multiline) {
          if (const auto* area = wd ? wd->as<TextAreaData>() : nullptr) setTextValue(list, i, area->text());
        } else if (const char* t = validText(wd)) {
          // An edit box holds 255 characters: a longer text shown cut and left alone stays whole.
          const bool cutAndUntouched = f.text.size() > static_cast<size_t>(kEditBoxMaxText) &&
                                       f.text.compare(0, kEditBoxMaxText, t) == 0 &&
                                       std::strlen(t) == static_cast<size_t>(kEditBoxMaxText);
          // With a text of 300 characters the box shows the first 255. If just those come back,
          // the field keeps all 300; after an edit, the box's text replaces the whole field.
          if (!cutAndUntouched) setTextValue(list, i, t);
        }
        break;
      case DataIPv4:
        if (const char* t = validText(wd)) setIPv4Value(list, i, t);
        break;
      case DataIPv6:
        if (const char* t = validText(wd)) setIPv6Value(list, i, t);
        break;
      case DataOptions:
        if (const auto* o = wd ? wd->as<OptionListData>() : nullptr) setOptionIndex(list, i, o->selected);
        break;
      default:
        break;
    }
  }
}

bool openDataWindow(AppState& app, EditorHost& host, uint8_t type, int32_t slot) {
  // The window id takes the slot as 16 bits: slot 65536 would be cut to 0 and collide with the
  // window of slot 0.
  if (!app.diagram || (type != OBJWIN_ELEMENT_DATA && type != OBJWIN_CONNECTOR_DATA) || slot < 0 || slot > 0xFFFF) {
    showError(app, host, "Error", kCommandError);
    return false;
  }
  const int32_t id = objectWindowId(type, static_cast<uint16_t>(slot));
  DataWindowState& s = resetDataWindowState(app, id);
  s.type = type;
  s.slot = slot;
  DataDefinitionList* list = nullptr;
  // The object is remembered along with the state so that later events can tell it from another
  // one in the same slot.
  if (rememberObject(app, s)) list = targetList(app, s);
  if (!list) {
    forgetDataWindowState(app, id);
    showError(app, host, "Error", kCommandError);
    return false;
  }
  std::string title = type == OBJWIN_CONNECTOR_DATA ? std::string("Conn. Data") : s.name + " Data";
  bool built = false;
  try {
    // Edits go to this copy, so CANCEL has nothing to undo in the object.
    s.working = *list;
    built = app.extraWindows.openObjectWindow(id, title.c_str(), kDataWindowRect, host.now()) >= 0;
    Window* w = app.extraWindows.find(id);
    built = built && w && showDataWindow(s.working, *w, false, s.form);
  } catch (const std::bad_alloc&) {
    built = false;
  }
  // Failures of opening, finding, filling and allocating meet here, so one place removes both
  // window and state.
  if (!built) {
    closeDataWindow(app, id);
    showError(app, host, "Error", failureText(type));
    return false;
  }
  // showObjectWindow says itself when the manager has no room, and drops the window.
  if (!showObjectWindow(app, host, id)) {
    // The window has already been dropped, so just the state is left to remove.
    forgetDataWindowState(app, id);
    return false;
  }
  return true;
}

void dataWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  // Actions not meant for the owner, or without a window, are ignored; the handlers below use the
  // window without testing it again.
  if (action.kind != ObjectWindowAction::ForOwner || !action.window) return;
  switch (action.type) {
    case OBJWIN_ELEMENT_PROPERTIES: elementPropertiesWindowEvent(app, host, action); return;
    case OBJWIN_ELEMENT_DATA:
    case OBJWIN_CONNECTOR_DATA: dataEntryWindowEvent(app, host, action); return;
    default: return;
  }
}

}  // namespace topo
