#include "editing/data_windows_properties.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "editing/commands_common.h"
#include "editing/data_windows.h"
#include "editing/data_windows_state.h"
#include "editing/object_window_events.h"
#include "history/change_apply.h"
#include "history/change_capture.h"
#include "history/change_payloads.h"
#include "history/change_tracker.h"
#include "model/diagram_elements.h"

namespace topo {

namespace {

constexpr int kRow = 15;
constexpr UiRect kPropertiesRect{300, 100, 700, 100 + kTitleBarHeight + 380};
const char* const kCommandError = "There was an error running this command.";
constexpr int32_t kPositionLimit = 50000;  // hundredths: -500.00 to 500.00
constexpr int32_t kDegreesLimit = 360;

UiRect R(int left, int top, int right, int bottom) { return UiRect{left, top, right, bottom}; }

std::string decimalText(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

std::string degreesText(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v) + 0.0);
  return std::strcmp(buf, "-0") == 0 ? std::string("0") : std::string(buf);
}

std::string elementNameText(const Element& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }

bool buildPropertiesWidgets(Window& w, const Element& e) {
  w.widgets.clear();
  w.focusIndex = -1;
  const int32_t none[6] = {};
  const float position[3] = {e.text3dPosition.X, e.text3dPosition.Y, e.text3dPosition.Z};
  const float rotation[3] = {e.text3dRotation.X, e.text3dRotation.Y, e.text3dRotation.Z};
  bool ok = addLabel(w, 5, R(10, 10, 100, 25), "Name") &&
            addEditBox(w, PROP_NAME, R(110, 10, 390, 25), elementNameText(e).c_str(), VALIDATE_ANY, 0, 0) &&
            addLabel(w, 5, R(10, 35, 160, 50), "Name Position") &&
            addOptionList(w, PROP_NAME_POSITION, R(10, 55, 160, 55 + 7 * kRow),
                          {"Top", "Left", "Right", "Front", "Front Left", "Front Right", "Hidden"},
                          std::min<int32_t>(e.namePosition, NamePositionHidden)) &&
            addLabel(w, 5, R(200, 35, 390, 50), "Device type") &&
            addOptionList(w, PROP_DEVICE_TYPE, R(200, 55, 390, 55 + 3 * kRow), {"Unspecified", "L3 Network", "L3 Device"},
                          std::clamp<int32_t>(e.l3Kind, L3None, L3KindDevice)) &&
            addGroupBox(w, 5, R(10, 170, 390, 340), "3D Text data") &&
            addCheckBox(w, PROP_SHOW_TEXT, R(20, 190, 200, 205), e.text3d ? 1 : 0, "Show 3D Text") &&
            addTextArea(w, PROP_TEXT, R(20, 210, 380, 260), e.text3d ? e.text3d->c_str() : "", 0, none) &&
            addLabel(w, 5, R(20, 270, 150, 285), "3D Text Position") &&
            addLabel(w, 5, R(20, 295, 150, 310), "3D Text Rotation");
  for (int k = 0; ok && k < 3; ++k) {
    const int left = 155 + 75 * k;
    ok = addEditBox(w, static_cast<uint16_t>(PROP_TEXT_X + k), R(left, 270, left + 70, 285),
                    decimalText(position[k]).c_str(), VALIDATE_DECIMAL, -kPositionLimit, kPositionLimit) &&
         addEditBox(w, static_cast<uint16_t>(PROP_ROTATION_X + k), R(left, 295, left + 70, 310),
                    degreesText(rotation[k]).c_str(), VALIDATE_INTEGER, 0, kDegreesLimit);
  }
  return ok && addButton(w, kObjectWindowOk, R(20, 350, 110, 370), "", "OK") &&
         addButton(w, kObjectWindowApply, R(155, 350, 245, 370), "", "APPLY") &&
         addButton(w, kObjectWindowCancel, R(290, 350, 380, 370), "", "CANCEL");
}

// A number box: the stored value while the box still shows it as it was shown (so a value with
// more decimals, or outside the box's range, is not changed by an apply that did not touch it);
// otherwise the typed value. False when the typed text is not valid.
bool readNumber(const Window& w, uint16_t id, float stored, bool degrees, float& out) {
  const auto* box = widgetDataAs<EditBoxData>(w, id);
  if (!box) return false;
  if ((degrees ? degreesText(stored) : decimalText(stored)) == box->text) {
    out = stored;
    return true;
  }
  const char* text = widgetText(w, id);
  if (!text) return false;
  out = static_cast<float>(std::strtod(text, nullptr));
  return true;
}

struct PropertiesInput {
  std::string name;
  int32_t namePosition = 0;
  int32_t l3Kind = L3None;
  bool showText = false;
  std::string text;
  irr::core::vector3df position, rotation;
};

// False when a widget is missing or a number box holds an invalid text: nothing is applied then.
bool readProperties(const Window& w, const Element& e, PropertiesInput& in) {
  const auto* name = widgetDataAs<EditBoxData>(w, PROP_NAME);
  const auto* place = widgetDataAs<OptionListData>(w, PROP_NAME_POSITION);
  const auto* kind = widgetDataAs<OptionListData>(w, PROP_DEVICE_TYPE);
  const auto* show = widgetDataAs<CheckBoxData>(w, PROP_SHOW_TEXT);
  const auto* text = widgetDataAs<TextAreaData>(w, PROP_TEXT);
  if (!name || !place || !kind || !show || !text) return false;
  in.name = name->text;
  in.namePosition = std::clamp<int32_t>(place->selected, 0, NamePositionHidden);
  in.l3Kind = std::clamp<int32_t>(kind->selected, L3None, L3KindDevice);
  in.showText = show->state != 0;
  in.text = text->text();
  float* position[3] = {&in.position.X, &in.position.Y, &in.position.Z};
  float* rotation[3] = {&in.rotation.X, &in.rotation.Y, &in.rotation.Z};
  const float storedPosition[3] = {e.text3dPosition.X, e.text3dPosition.Y, e.text3dPosition.Z};
  const float storedRotation[3] = {e.text3dRotation.X, e.text3dRotation.Y, e.text3dRotation.Z};
  for (int k = 0; k < 3; ++k) {
    if (!readNumber(w, static_cast<uint16_t>(PROP_TEXT_X + k), storedPosition[k], false, *position[k]) ||
        !readNumber(w, static_cast<uint16_t>(PROP_ROTATION_X + k), storedRotation[k], true, *rotation[k]))
      return false;
  }
  return true;
}

enum class Applied { Done, Refused, Failed };

// OK and APPLY, in this order: the first snapshot, the name, the name position when it changed,
// the device type when it changed, the 3D text with its position and rotation, the second
// snapshot and the recorded change. A failure on the way takes the element back to the first
// snapshot.
Applied applyProperties(AppState& app, const Window& w, int32_t slot) {
  Diagram& d = *app.diagram;
  Element* e = usedElement(d, slot);
  PropertiesInput in;
  if (!e || !app.changeTracker) return Applied::Failed;
  if (!readProperties(w, *e, in)) return Applied::Refused;
  const bool kindChanged = in.l3Kind != e->l3Kind;
  try {
    // Two copies of the first snapshot: one goes to the tracker, the other takes the element back
    // when something fails on the way (the tracker frees a payload it cannot keep).
    std::unique_ptr<ElementPropertiesPayload> p = captureElementProperties(d, slot, kindChanged);
    std::unique_ptr<ElementPropertiesPayload> backup = captureElementProperties(d, slot, kindChanged);
    if (!p || !backup) return Applied::Failed;
    bool ok = setElementName(d, slot, in.name.c_str(), app.scene);
    if (ok && in.namePosition != e->namePosition) ok = setNamePosition(d, slot, in.namePosition, app.scene);
    if (ok && kindChanged) ok = setElementL3Kind(d, slot, in.l3Kind);
    const bool hasText = in.showText && !in.text.empty();
    if (ok) ok = setText3d(d, slot, hasText ? in.text.c_str() : nullptr, in.position, in.rotation, app.scene);
    if (ok) {
      std::unique_ptr<ElementPropertiesPayload> now = captureElementProperties(d, slot, false);
      ok = now != nullptr;
      if (ok) p->after = now->before;
    }
    if (ok && app.changeTracker->recordChange(ChangeElementProperties, std::move(p))) return Applied::Done;
    ChangeContext context{d, app.meshLibrary.get(), app.scene};
    applyElementPropertiesSide(*backup, context, false, true);
  } catch (const std::bad_alloc&) {
  }
  return Applied::Failed;
}

// The element's name is in the titles of its properties and data windows.
void retitleWindows(AppState& app, int32_t slot) {
  const Element* e = app.diagram ? usedElement(*app.diagram, slot) : nullptr;
  if (!e) return;
  const std::string name = elementNameText(*e);
  for (uint8_t type : {OBJWIN_ELEMENT_PROPERTIES, OBJWIN_ELEMENT_DATA}) {
    const int32_t id = objectWindowId(type, static_cast<uint16_t>(slot));
    Window* w = app.extraWindows.find(id);
    DataWindowState* s = findDataWindowState(app, id);
    if (!w || !s) continue;
    const std::string title = type == OBJWIN_ELEMENT_PROPERTIES ? "Properties of " + name : name + " Data";
    setWindowTitle(*w, title.c_str());
    rememberObject(app, *s);
  }
}

void closePropertiesWindow(AppState& app, int32_t id) {
  app.extraWindows.closeObjectWindow(id);
  forgetDataWindowState(app, id);
}

}  // namespace

bool openElementPropertiesWindow(AppState& app, EditorHost& host, int32_t slot) {
  if (!app.diagram || slot < 0 || slot > 0xFFFF || !usedElement(*app.diagram, slot)) {
    showError(app, host, "Error", kCommandError);
    return false;
  }
  const int32_t id = objectWindowId(OBJWIN_ELEMENT_PROPERTIES, static_cast<uint16_t>(slot));
  const Element& e = *usedElement(*app.diagram, slot);
  bool built = false;
  try {
    DataWindowState& s = resetDataWindowState(app, id);
    s.type = OBJWIN_ELEMENT_PROPERTIES;
    s.slot = slot;
    rememberObject(app, s);
    const std::string title = "Properties of " + elementNameText(e);
    built = app.extraWindows.openObjectWindow(id, title.c_str(), kPropertiesRect, host.now()) >= 0;
    Window* w = app.extraWindows.find(id);
    built = built && w && buildPropertiesWidgets(*w, e);
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) {
    closePropertiesWindow(app, id);
    showError(app, host, "Error", kCommandError);
    return false;
  }
  if (!showObjectWindow(app, host, id)) {
    forgetDataWindowState(app, id);
    return false;
  }
  return true;
}

void elementPropertiesWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  Window& w = *action.window;
  const int32_t id = w.id;
  const DataWindowState* s = findDataWindowState(app, id);
  if (!s) {
    closePropertiesWindow(app, id);
    showError(app, host, "Error", kCommandError);
    return;
  }
  if (!sameObject(app, *s)) {  // the element went away, or another one took its slot
    closePropertiesWindow(app, id);
    return;
  }
  const uint16_t widget = action.widgetId;
  // The box only says whether the text is kept; OK and APPLY read it with the other values.
  if (widget == PROP_SHOW_TEXT && widgetKind(w, widget) == static_cast<int>(WidgetKind::CheckBox)) return;
  if (widgetKind(w, widget) != static_cast<int>(WidgetKind::Button) ||
      (widget != kObjectWindowOk && widget != kObjectWindowApply))
    return;
  const int32_t slot = s->slot;
  switch (applyProperties(app, w, slot)) {
    case Applied::Refused: return;  // an invalid box is shown pale red; nothing was applied
    case Applied::Failed: showError(app, host, "Error", kCommandError); return;
    case Applied::Done: break;
  }
  retitleWindows(app, slot);
  if (widget == kObjectWindowOk) {
    closePropertiesWindow(app, id);
    return;
  }
  const Element* e = usedElement(*app.diagram, slot);
  bool rebuilt = false;
  try {
    rebuilt = e && buildPropertiesWidgets(w, *e);
  } catch (const std::bad_alloc&) {
    rebuilt = false;
  }
  if (!rebuilt) {
    closePropertiesWindow(app, id);
    showError(app, host, "Error", kCommandError);
  }
}

}  // namespace topo
