/*
 * Fills the application's fixed windows from literal layouts and copies the preferences back into
 * the settings. The builders clear the window they are given before filling it, so they can be run
 * again on the same object. Buttons and editable widgets get ids from 10 up.
 * buildPreferencesWindow and applyPreferencesWindow are tied together by ids 10 to 13: the first
 * puts the settings into those widgets, the second looks them up by the same numbers.
 */
#include "app/fixed_windows.h"

#include "model/graphics_context.h"

namespace topo {

// Gives null for an index without a case, WIN_MESSAGE among them since its title comes from the
// caller, so test the result before using it as text. The builders below write their titles out
// again; change both together.
const char* fixedWindowTitle(int index) {
  switch (index) {
    case WIN_CONNECTOR_SETTINGS: return "Connector Settings";
    case WIN_CAMERA_SETTINGS: return "Camera Settings";
    case WIN_ELEMENT_SETTINGS: return "Element Settings";
    case WIN_NEW_DIAGRAM: return "New Diagram";
    case WIN_ADD_MESHGROUP: return "Add MeshGroup";
    case WIN_ABOUT: return "About Topolumina...";
    case WIN_QUIT: return "Quit";
    case WIN_ACTIONS: return "Actions";
    case WIN_NAME_POSITION: return "Name Position";
    case WIN_PREDEFINED_CAMERAS: return "Predefined Cameras";
    case WIN_AUTODISCOVERY: return "AutoDiscovery";
    case WIN_DISCOVERY_STATUS: return "Discovery Status";
    case WIN_TERRAIN: return "Terrain Settings";
    case WIN_PREFERENCES: return "Preferences";
    case WIN_AUTODISCOVERY_PREFERENCES: return "Autodiscovery Preferences";
    case WIN_LIGHTING: return "Lighting";
    default: return nullptr;
  }
}

void buildNewDiagramWindow(Window& w) {
  clearWindow(w);
  buildWindow(w, "New Diagram", fixedWindowId(WIN_NEW_DIAGRAM), {200, 140, 800, 470}, 0);
  // Id 5 is shared by the labels, group boxes and icons, so it cannot be used to find one of them;
  // the buttons have ids of their own.
  addLabel(w, 5, {10, 10, 200, 25}, "Select Diagram Type");
  addGroupBox(w, 5, {28, 30, 172, 150}, "Network");
  addGroupBox(w, 5, {228, 30, 372, 150}, "Datacenter");
  addGroupBox(w, 5, {28, 180, 172, 300}, "Office");
  addGroupBox(w, 5, {228, 180, 372, 300}, "Flow");
  addGroupBox(w, 5, {428, 30, 572, 150}, "Empty");
  addIcon(w, 5, {68, 55, 132, 119}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTNETWORK);
  addIcon(w, 5, {268, 55, 332, 119}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTDC);
  addIcon(w, 5, {68, 205, 132, 269}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTOFFICE);
  addIcon(w, 5, {268, 205, 332, 269}, IMAGE_TEXTURE_TABLE, TEXTURE_PROJECTFLOW);
  addButton(w, 10, {68, 120, 132, 140}, "NEWNETWORK", "CREATE");
  addButton(w, 11, {268, 120, 332, 140}, "NEWDC", "CREATE");
  addButton(w, 12, {68, 270, 132, 290}, "NEWOFFICE", "CREATE");
  addButton(w, 13, {268, 270, 332, 290}, "NEWFLOW", "CREATE");
  // The Empty box has no icon. Its button is still centred: 468 to 532 and the box's 428 to 572
  // both have their middle at 500.
  addButton(w, 14, {468, 120, 532, 140}, "NEWEMPTY", "CREATE");
}

void buildQuitWindow(Window& w) {
  clearWindow(w);
  buildWindow(w, "Quit", fixedWindowId(WIN_QUIT), {300, 140, 700, 255}, 0);
  addLabel(w, 5, {10, 10, 400, 25}, "Are you sure you want to quit?");
  addLabel(w, 5, {10, 25, 400, 40}, "Any unsaved changes will be lost.");
  // Ids do not follow the order on screen: CANCEL, on the left, is 11 and OK is 10.
  addButton(w, 11, {130, 50, 190, 65}, "CANCEL", "CANCEL");
  addButton(w, 10, {210, 50, 270, 65}, "OK", "OK");
}

void buildPreferencesWindow(Window& w, const Settings& s) {
  clearWindow(w);
  buildWindow(w, "Preferences", fixedWindowId(WIN_PREFERENCES), {230, 140, 830, 325}, 0);
  addLabel(w, 5, {10, 10, 200, 25}, "Mouse Speed");
  // A stored index above 4 has no entry in the list, so 9, for example, is shown as entry 2,
  // "Medium".
  addOptionList(w, 10, {15, 25, 200, 100}, {"Slow", "Slow/Medium", "Medium", "Medium/Fast", "Fast"},
                s.mouseSpeedIndex <= 4 ? s.mouseSpeedIndex : 2);
  addCheckBox(w, 11, {10, 105, 240, 120}, s.freezeMouseWhileMove, "Freeze Mouse While Move");
  addCheckBox(w, 12, {10, 125, 300, 140}, s.showDescriptionOnMouseOver,
              "Show Description on Mouse Over");
  addLabel(w, 5, {260, 10, 600, 25}, "Draw RP Areas As:");
  addOptionList(w, 13, {265, 25, 400, 100}, {"Square", "Surrounding Area", "Bounding Ellipse"},
                s.routingAreaStyle <= 2 ? s.routingAreaStyle : 2);
  addButton(w, 15, {220, 150, 280, 165}, "APPLY", "APPLY");
}

// A widget for which widgetDataAs gives null leaves its setting as it was.
void applyPreferencesWindow(const Window& w, Settings& s) {
  if (const OptionListData* speed = widgetDataAs<OptionListData>(w, 10)) {
    int i = speed->selected;
    // Entry 2 and any number outside the list take the other branch, so index and factor are set
    // as a pair in both cases.
    if (i == 0 || i == 1 || i == 3 || i == 4) {
      s.mouseSpeedIndex = static_cast<uint8_t>(i);
      s.mouseSpeedFactor = mouseSpeedFactorFor(i);
    } else {
      s.mouseSpeedIndex = 2;
      s.mouseSpeedFactor = 1.0f;
    }
  }
  if (const CheckBoxData* freeze = widgetDataAs<CheckBoxData>(w, 11)) s.freezeMouseWhileMove = freeze->state ? 1 : 0;
  if (const CheckBoxData* descr = widgetDataAs<CheckBoxData>(w, 12))
    s.showDescriptionOnMouseOver = descr->state ? 1 : 0;
  if (const OptionListData* style = widgetDataAs<OptionListData>(w, 13)) {
    int i = style->selected;
    // A selection other than 0 or 1 becomes 2, the same fallback the builder uses for display.
    s.routingAreaStyle = static_cast<uint8_t>(i == 0 ? 0 : i == 1 ? 1 : 2);
  }
}

void buildMessageWindow(Window& w, const char* title, const char* line1, const char* line2,
                        const char* buttonCaption, bool error, uint64_t now) {
  clearWindow(w);
  buildWindow(w, title, fixedWindowId(WIN_MESSAGE), {200, 140, 800, 260}, now);
  addIcon(w, 5, {10, 20, 42, 52}, IMAGE_TEXTURE_TABLE, error ? TEXTURE_ERROR : TEXTURE_WARNING);
  // Null, not an empty string, selects the one-line form. Its label spans 20 to 50, the height
  // that the two 15-high labels share otherwise.
  if (line2) {
    addLabel(w, 5, {50, 20, 580, 35}, line1);
    addLabel(w, 5, {50, 35, 580, 50}, line2);
  } else {
    addLabel(w, 5, {50, 20, 580, 50}, line1);
  }
  addButton(w, 10, {270, 65, 330, 85}, "OK", buttonCaption);
}

}  // namespace topo
