/*
 * Lays out the diagram mode's fixed windows and translates between their widgets and the values
 * that commands use. Widget ids tie the builders to the readers further down, but the same numbers
 * recur in different windows, so a reader must be given the window its own builder filled. Option
 * lists store an index, which makes the order of their texts part of the contract with the code
 * that interprets them. Builders set the starting values; the readers fall back on matching ones
 * when a widget is not found.
 */
#include "editing/settings_windows.h"

#include <cstdlib>

#include "model/graphics_context.h"
#include "scene/camera.h"

namespace topo {

namespace {
// Many widgets in one window share this id, so it must differ from every id that is looked up.
constexpr uint16_t kDecoration = 5;  // labels and group boxes nobody reads back

// Clears the window before building, so widgets from an earlier build do not pile up. The fixed
// index also has to be the window's place in app.fixedWindows, since the window id is derived from
// it.
void start(Window& w, int fixedIndex, const char* title, UiRect rect) {
  clearWindow(w);
  buildWindow(w, title, fixedWindowId(fixedIndex), rect, 0);
}
}  // namespace

void buildConnectorSettingsWindow(Window& w) {
  start(w, WIN_CONNECTOR_SETTINGS, "Connector Settings", {500, 200, 700, 440});
  addLabel(w, kDecoration, {10, 5, 160, 20}, "Color");
  // The same grey is the fallback in connectorSettingsColor; change both together.
  addColorPicker(w, CONNECTOR_COLOR, {10, 20, 160, 65}, 64, 64, 64);
  addLabel(w, kDecoration, {30, 75, 160, 90}, "Connector Width");
  // Starts on option 2, "x1.00". The labels are twice the stored width: connectorWidthForOption
  // turns this option into 0.5.
  addOptionList(w, CONNECTOR_WIDTH, {70, 90, 130, 180}, {"x0.25", "x0.50", "x1.00", "x2.00"}, 2);
  addButton(w, CONNECTOR_APPLY, {10, 190, 160, 210}, "APPLY", "Apply to Selected");
}

void buildElementSettingsWindow(Window& w) {
  start(w, WIN_ELEMENT_SETTINGS, "Element Settings", {500, 200, 700, 320});
  addLabel(w, kDecoration, {10, 5, 160, 20}, "Color");
  // Matches the fallback in elementSettingsColor.
  addColorPicker(w, ELEMENT_COLOR, {10, 20, 160, 65}, 254, 254, 254);
  addButton(w, ELEMENT_APPLY, {10, 75, 160, 95}, "APPLY", "Apply to Selected");
}

void buildCameraSettingsWindow(Window& w) {
  start(w, WIN_CAMERA_SETTINGS, "Camera Settings", {500, 200, 800, 430});
  addLabel(w, kDecoration, {100, 15, 200, 30}, "Camera Type");
  // Index 0 is perspective and 1 is orthographic; showCameraPreset and readCameraSettings both
  // depend on this order.
  addOptionList(w, CAMERA_TYPE, {100, 30, 200, 60}, {"Perspective", "Orthogonal"}, 0);
  addGroupBox(w, kDecoration, {10, 75, 140, 170}, "Persp. Options");
  addGroupBox(w, kDecoration, {160, 75, 290, 170}, "Ortho. Options");
  addLabel(w, kDecoration, {20, 90, 135, 105}, "Width 100-2000");
  // Both pairs of boxes exist at once, and the camera type decides which pair is read. After
  // scaling, the perspective limits of 100 to 2000 become 0.1 to 2, and the orthographic limits of
  // 100 to 40000 become 1 to 400.
  addEditBox(w, CAMERA_PERSP_WIDTH, {20, 105, 130, 120}, "700", VALIDATE_INTEGER, 100, 2000);
  addLabel(w, kDecoration, {20, 125, 135, 140}, "Heigth 100-2000");
  addEditBox(w, CAMERA_PERSP_HEIGHT, {20, 140, 130, 155}, "450", VALIDATE_INTEGER, 100, 2000);
  addLabel(w, kDecoration, {170, 90, 285, 105}, "Width 100-40000");
  addEditBox(w, CAMERA_ORTHO_WIDTH, {170, 105, 280, 120}, "2000", VALIDATE_INTEGER, 100, 40000);
  addLabel(w, kDecoration, {170, 125, 285, 140}, "Heigth 100-40000");
  addEditBox(w, CAMERA_ORTHO_HEIGHT, {170, 140, 280, 155}, "1200", VALIDATE_INTEGER, 100, 40000);
  addButton(w, CAMERA_APPLY, {125, 185, 175, 205}, "APPLY", "Apply");
}

void buildNamePositionWindow(Window& w) {
  start(w, WIN_NAME_POSITION, "Name Position", {600, 200, 800, 390});
  addLabel(w, kDecoration, {50, 20, 150, 35}, "Position:");
  // The choice is held as an index, so reordering these texts changes what a given index means.
  addOptionList(w, NAME_POSITION_LIST, {50, 40, 150, 130},
                {"Top", "Left", "Right", "Front", "Front Left", "Front Right"}, 0);
  addButton(w, NAME_POSITION_APPLY, {25, 140, 175, 160}, "APPLY", "Apply to Selected");
}

void buildPredefinedCamerasWindow(Window& w) {
  start(w, WIN_PREDEFINED_CAMERAS, "Predefined Cameras", {600, 200, 800, 390});
  addLabel(w, kDecoration, {30, 20, 170, 35}, "Camera Type:");
  addOptionList(w, PRESET_LIST, {30, 40, 170, 130},
                {"Default", "Near", "Ortho Far", "Ortho Near", "2D View"}, 0);
  addButton(w, PRESET_APPLY, {25, 140, 175, 160}, "APPLY", "Apply to Selected");
}

void buildActionsWindow(Window& w) {
  start(w, WIN_ACTIONS, "Actions", {300, 140, 700, 330});
  addGroupBox(w, kDecoration, {5, 5, 195, 170}, "Hook Actions");
  addButton(w, ACTIONS_UNHOOK, {10, 85, 190, 105}, "UNHOOK", "Unhook selected element");
  addGroupBox(w, kDecoration, {205, 5, 395, 170}, "Layer Changes");
  std::vector<ListRow> rows;
  for (const char* text : {" BackGround", " Group 1", " Group 2", " Group 3", " Group 4"})
    rows.push_back(ListRow{kNoRowIcon, text});
  // The -1 starts the list with no row chosen, unlike the option lists, so code that reads it has
  // to allow for no choice.
  addListBox(w, ACTIONS_LAYER_LIST, {220, 30, 380, 110}, rows, -1);
  addButton(w, ACTIONS_CHANGE_LAYER, {210, 115, 390, 135}, "CHANGELAYER", "Change Layer on Selected");
}

void buildAddMeshGroupWindow(Window& w) {
  start(w, WIN_ADD_MESHGROUP, "Add MeshGroup", {300, 140, 700, 390});
  addGroupBox(w, kDecoration, {10, 30, 195, 230}, "Predefined");
  addGroupBox(w, kDecoration, {210, 30, 395, 230}, "Custom");
  std::vector<ListRow> rows;
  for (const char* text : {"Furniture", "Floor", "L3 Devices", "Network", "Office Devices", "Racks",
                           "Servers", "Sites", "Walls"})
    rows.push_back(ListRow{kNoRowIcon, text});
  addListBox(w, ADD_MESHGROUP_LIST, {20, 50, 185, 190}, rows, -1);
  // Both buttons show "ADD"; their ids are what separates the predefined list from the custom
  // group.
  addButton(w, ADD_MESHGROUP_PREDEFINED, {80, 195, 120, 215}, "ADDPREDEFINEDMESH", "ADD");
  addButton(w, ADD_MESHGROUP_CUSTOM, {280, 195, 320, 215}, "ADDCUSTOMMESH", "ADD");
}

void buildAboutWindow(Window& w) {
  start(w, WIN_ABOUT, "About Topolumina...", {300, 140, 700, 265});
  addLabel(w, kDecoration, {10, 10, 390, 25}, "Topolumina version 2.3.1");
  addLabel(w, kDecoration, {10, 30, 390, 45}, "Help us continue the development.");
  addLabel(w, kDecoration, {10, 45, 390, 60}, "Make a small donation to the project.");
  addButton(w, ABOUT_OK, {180, 80, 220, 100}, "OK", "OK");
}

// Each builder gets the array entry with the same constant it passes to start. Running this again
// would put the starting values back over whatever the user had entered.
void buildSettingsWindows(AppState& app) {
  buildConnectorSettingsWindow(app.fixedWindows[WIN_CONNECTOR_SETTINGS]);
  buildElementSettingsWindow(app.fixedWindows[WIN_ELEMENT_SETTINGS]);
  buildCameraSettingsWindow(app.fixedWindows[WIN_CAMERA_SETTINGS]);
  buildNamePositionWindow(app.fixedWindows[WIN_NAME_POSITION]);
  buildPredefinedCamerasWindow(app.fixedWindows[WIN_PREDEFINED_CAMERAS]);
  buildActionsWindow(app.fixedWindows[WIN_ACTIONS]);
  buildAddMeshGroupWindow(app.fixedWindows[WIN_ADD_MESHGROUP]);
  buildAboutWindow(app.fixedWindows[WIN_ABOUT]);
}

// The -1 also covers a list with nothing selected, so callers have to check for it before using
// the width.
float connectorWidthForOption(int index) {
  static const float kWidths[4] = {0.125f, 0.25f, 0.5f, 1.0f};
  return index >= 0 && index < 4 ? kWidths[index] : -1.0f;
}

// The limits lie between the four widths, so a stored value need not match exactly: 0.5 falls
// below 0.8 and gives option 2, which maps back to 0.5. A width of 1.5 or more matches no option.
int connectorWidthOption(float width) {
  if (width < 0.2f) return 0;
  if (width < 0.4f) return 1;
  if (width < 0.8f) return 2;
  if (width < 1.5f) return 3;
  return -1;
}

Rgb connectorSettingsColor(const Window& w) {
  Rgb c{64, 64, 64};
  if (const auto* p = widgetDataAs<ColorPickerData>(w, CONNECTOR_COLOR)) c = Rgb{p->red, p->green, p->blue};
  return c;
}

// Two cases differ here: a missing list gives the default 0.5, while a list with no option
// selected gives -1.
float connectorSettingsWidth(const Window& w) {
  const auto* list = widgetDataAs<OptionListData>(w, CONNECTOR_WIDTH);
  return list ? connectorWidthForOption(list->selected) : connectorWidthForOption(2);
}

Rgb elementSettingsColor(const Window& w) {
  Rgb c{254, 254, 254};
  if (const auto* p = widgetDataAs<ColorPickerData>(w, ELEMENT_COLOR)) c = Rgb{p->red, p->green, p->blue};
  return c;
}

// Fills only the boxes of the preset's own projection; the other pair keeps what it held.
void showCameraPreset(Window& w, const CameraPreset& preset) {
  if (auto* type = widgetDataAs<OptionListData>(w, CAMERA_TYPE)) type->selected = preset.orthographic ? 1 : 0;
  setEditText(w, preset.orthographic ? CAMERA_ORTHO_WIDTH : CAMERA_PERSP_WIDTH, preset.widthText);
  setEditText(w, preset.orthographic ? CAMERA_ORTHO_HEIGHT : CAMERA_PERSP_HEIGHT, preset.heightText);
}

// Writes to `out` only after the checks have passed, so a false result leaves the caller's values
// unchanged.
bool readCameraSettings(const Window& w, CameraRequest& out) {
  const auto* type = widgetDataAs<OptionListData>(w, CAMERA_TYPE);
  if (!type || (type->selected != 0 && type->selected != 1)) return false;
  bool ortho = type->selected == 1;
  // Reads just the chosen projection's boxes, so an invalid entry in the other pair does not block
  // Apply.
  const char* width = widgetText(w, ortho ? CAMERA_ORTHO_WIDTH : CAMERA_PERSP_WIDTH);
  const char* height = widgetText(w, ortho ? CAMERA_ORTHO_HEIGHT : CAMERA_PERSP_HEIGHT);
  if (!width || !height) return false;  // an invalid box reads as null
  // With the starting values, perspective 700 by 450 becomes 0.7 by 0.45, and orthographic 2000 by
  // 1200 becomes 20 by 12.
  float divisor = ortho ? 100.0f : 1000.0f;
  out.orthographic = ortho;
  out.width = static_cast<float>(std::atoi(width)) / divisor;
  out.height = static_cast<float>(std::atoi(height)) / divisor;
  return true;
}

}  // namespace topo
