/*
 * Lays out the lighting window from the diagram and turns widget input back into edits of that
 * diagram. A per-light widget id is a base number plus the light's index, so showLightingWindow
 * and handleLightingWidget have to agree on the bases. The handler changes only the diagram and
 * returns two flags. lightingWindowEvent then acts on them, laying the window out again first and
 * applying the lights to the scene after that.
 */
#include "editing/lighting_window.h"

#include <cstdio>
#include <cstdlib>

#include "editing/app_state.h"
#include "scene/lights.h"

namespace topo {

namespace {
UiRect R(int l, int t, int r, int b) { return UiRect{l, t, r, b}; }

// Resets the type and the fields a directional light shows, plus the radius. The enabled flag and
// the position are left alone.
void directionalDefaults(LightSlot& s) {
  s.type = 0;
  s.rotationX = 45;
  s.rotationY = -30;
  s.radius = 1000.f;
  s.color[0] = s.color[1] = s.color[2] = 255;
  s.castsShadows = 1;
}

// Leaves the enabled flag and the rotations as they were. The radius drops to 10, against 1000 for
// a directional light.
void pointDefaults(LightSlot& s) {
  s.type = 1;
  s.position = irr::core::vector3df(0, 5, 0);
  s.radius = 10.f;
  s.color[0] = s.color[1] = s.color[2] = 255;
  s.castsShadows = 1;
}

// The limits are handed to VALIDATE_DECIMAL multiplied by 100, so -10000 to 10000 becomes -1000000
// to 1000000. The buffer fits any float: the longest "%f" text has a sign, 39 digits, a point and
// 6 decimals, 47 characters in all.
void addNumberBox(Window& w, uint16_t id, int a, int y, float value, int32_t min, int32_t max) {
  char text[64];
  snprintf(text, sizeof(text), "%f", value);
  addEditBox(w, id, R(a, y, a + 90, y + 15), text, VALIDATE_DECIMAL, min * 100, max * 100);
}

// Serves the two rotation boxes, which accept a full turn either way.
void addWholeBox(Window& w, uint16_t id, int a, int y, int32_t value) {
  char text[32];
  snprintf(text, sizeof(text), "%i", value);
  addEditBox(w, id, R(a, y, a + 90, y + 15), text, VALIDATE_INTEGER, -360, 360);
}

const char* validText(const Window& w, uint16_t id) { return widgetText(w, id); }
}  // namespace

// Clears the window first, so the same function serves the first opening and every later rebuild.
void showLightingWindow(Window& w, const Diagram& d) {
  clearWindow(w);
  buildWindow(w, "Lighting", fixedWindowId(WIN_LIGHTING), R(120, 140, 940, 600), 0);
  addLabel(w, 5, R(10, 10, 600, 25), "If no light is enabled, default lighting is applied");
  addCheckBox(w, 13, R(10, 30, 300, 45), d.defaultLightShadows, "Default Light Cast Shadows");
  addLabel(w, 5, R(300, 30, 500, 45), "Ambient Light Color");
  addColorPicker(w, 10, R(300, 45, 600, 105), static_cast<uint8_t>(d.ambientColor[0]),
                 static_cast<uint8_t>(d.ambientColor[1]), static_cast<uint8_t>(d.ambientColor[2]));
  static const char* names[4] = {"Light1", "Light2", "Light3", "Light4"};
  // The four enable boxes are drawn whatever the lights' state, since a light that is off has no
  // other widget to turn it on.
  for (int k = 0; k < 4; ++k) {
    int x = 60 + 200 * k;
    addCheckBox(w, static_cast<uint16_t>(20 + k), R(x, 105, x + 150, 120), d.lights[k].enabled, names[k]);
  }
  for (int k = 0; k < 4; ++k) {
    const LightSlot& s = d.lights[k];
    // A light that is off, or whose type is neither 0 nor 1, gets no panel.
    if (!s.enabled || (s.type != 0 && s.type != 1)) continue;
    // a is the line between captions and number boxes in a panel: 110, 310, 510 and 710. The frame
    // runs from a - 105 to a + 95, so light 0 spans 5 to 205 and light 1 starts at 205.
    int a = 110 + 200 * k;
    bool point = s.type == 1;
    addGroupBox(w, 5, R(a - 105, 125, a + 95, point ? 380 : 350), "LIGHT DATA");
    addLabel(w, 5, R(a - 100, 145, a + 100, 160), "Type");
    // The order of the options has to match the type values, because s.type is used directly as
    // the selected position.
    addOptionList(w, static_cast<uint16_t>(30 + k), R(a - 100, 160, a + 100, 190), {"Directional", "Point"},
                  s.type);
    addLabel(w, 5, R(a - 100, 195, a + 100, 210), "Color");
    addColorPicker(w, static_cast<uint16_t>(130 + k), R(a - 100, 210, a + 100, 270),
                   static_cast<uint8_t>(s.color[0]), static_cast<uint8_t>(s.color[1]),
                   static_cast<uint8_t>(s.color[2]));
    if (!point) {
      addLabel(w, 5, R(a - 100, 270, a, 285), "Rotation X");
      addWholeBox(w, static_cast<uint16_t>(70 + k), a, 270, s.rotationX);
      addLabel(w, 5, R(a - 100, 290, a, 305), "Rotation Y");
      addWholeBox(w, static_cast<uint16_t>(80 + k), a, 290, s.rotationY);
      // The shadow box has the same id in both branches; only one branch runs per light, so the id
      // stays unique.
      addCheckBox(w, static_cast<uint16_t>(120 + k), R(a - 100, 320, a + 90, 340), s.castsShadows,
                  "Casts Shadows");
    } else {
      addLabel(w, 5, R(a - 100, 270, a, 285), "Position X");
      addNumberBox(w, static_cast<uint16_t>(40 + k), a, 270, s.position.X, -10000, 10000);
      addLabel(w, 5, R(a - 100, 290, a, 305), "Position Y");
      addNumberBox(w, static_cast<uint16_t>(50 + k), a, 290, s.position.Y, 0, 2000);
      addLabel(w, 5, R(a - 100, 310, a, 325), "Position Z");
      addNumberBox(w, static_cast<uint16_t>(60 + k), a, 310, s.position.Z, -10000, 10000);
      addLabel(w, 5, R(a - 100, 330, a, 345), "Radius");
      addNumberBox(w, static_cast<uint16_t>(90 + k), a, 330, s.radius, -100000, 100000);
      addCheckBox(w, static_cast<uint16_t>(120 + k), R(a - 100, 350, a + 90, 370), s.castsShadows,
                  "Casts Shadows");
    }
  }
}

// Ids that match no branch return both flags false, and nothing happens. Id 51, for example, is
// the Y position of light 1.
LightingChange handleLightingWidget(const Window& w, Diagram& d, uint16_t id) {
  LightingChange c;
  if (id == 13) {
    if (const CheckBoxData* cb = widgetDataAs<CheckBoxData>(w, id)) d.defaultLightShadows = cb->state ? 1 : 0;
    c.apply = true;
  } else if (id == 10) {
    if (const ColorPickerData* p = widgetDataAs<ColorPickerData>(w, id)) {
      d.ambientColor[0] = p->red;
      d.ambientColor[1] = p->green;
      d.ambientColor[2] = p->blue;
    }
    c.apply = true;
  } else if (id >= 20 && id <= 23) {
    LightSlot& s = d.lights[id - 20];
    const CheckBoxData* cb = widgetDataAs<CheckBoxData>(w, id);
    // Turning a light on always starts it as a directional light with default values, so its
    // earlier settings are lost. Turning it off clears only the flag.
    if (cb && cb->state) {
      s.enabled = 1;
      directionalDefaults(s);
    } else {
      s.enabled = 0;
    }
    // The light's panel appears or disappears, so the layout has to change too.
    c.apply = c.rebuild = true;
  } else if (id >= 30 && id <= 33) {
    LightSlot& s = d.lights[id - 30];
    const OptionListData* o = widgetDataAs<OptionListData>(w, id);
    // Choosing a type resets the light even if that type was already set. A missing list counts as
    // directional.
    if (o && o->selected == 1) pointDefaults(s);
    else directionalDefaults(s);
    c.apply = c.rebuild = true;
  } else if (id >= 130 && id <= 133) {
    if (const ColorPickerData* p = widgetDataAs<ColorPickerData>(w, id)) {
      int32_t* col = d.lights[id - 130].color;
      col[0] = p->red;
      col[1] = p->green;
      col[2] = p->blue;
    }
    c.apply = true;
  } else if ((id >= 40 && id <= 63) || (id >= 90 && id <= 93)) {
    const char* t = validText(w, id);
    // Without text both flags stay false, so the scene is not touched.
    if (!t) return c;
    float v = static_cast<float>(atof(t));
    if (id >= 40 && id <= 43) d.lights[id - 40].position.X = v;
    else if (id >= 50 && id <= 53) d.lights[id - 50].position.Y = v;
    else if (id >= 60 && id <= 63) d.lights[id - 60].position.Z = v;
    else d.lights[id - 90].radius = v;
    // No rebuild is asked for, which keeps the box being typed in from being cleared.
    c.apply = true;
  } else if ((id >= 70 && id <= 73) || (id >= 80 && id <= 83)) {
    const char* t = validText(w, id);
    if (!t) return c;
    int v = atoi(t);
    // The outer test lets through only 70 to 73 and 80 to 83, so one comparison is enough to tell
    // the two rotations apart.
    if (id <= 73) d.lights[id - 70].rotationX = v;
    else d.lights[id - 80].rotationY = v;
    c.apply = true;
  } else if (id >= 120 && id <= 123) {
    if (const CheckBoxData* cb = widgetDataAs<CheckBoxData>(w, id)) d.lights[id - 120].castsShadows = cb->state ? 1 : 0;
    c.apply = true;
  }
  return c;
}

void openLightingWindow(AppState& app, uint64_t now) {
  if (!app.diagram || !app.windowManager) return;
  Window& w = app.fixedWindows[WIN_LIGHTING];
  showLightingWindow(w, *app.diagram);
  app.windowManager->openWindow(w, now);
}

void lightingWindowEvent(AppState& app, const UiHit& hit) {
  if (!hit.window || !app.diagram || !app.windowManager) return;
  Window& w = *hit.window;
  if (hit.code == HIT_CLOSE_BOX) {
    app.windowManager->closeWindow(w);
    return;
  }
  if (hit.code != HIT_WINDOW) return;
  // The focused widget is taken as the one that received the click or key.
  LightingChange c = handleLightingWidget(w, *app.diagram, focusedWidgetId(w));
  if (c.rebuild) {
    // Laid out again in place: the window stays open and keeps its fade-in time.
    uint64_t opened = w.openTime;
    // Read before the new layout, like the open time, because showLightingWindow clears and
    // rebuilds the window.
    WindowManager* owner = w.owner;
    showLightingWindow(w, *app.diagram);
    w.openTime = opened;
    // Reopens the window only if the new layout took it out of its manager's open windows, using
    // the old time.
    if (owner && !owner->isOpen(w)) owner->openWindow(w, opened);
  }
  // Without graphics the edit still stays in the diagram; only the scene update is skipped.
  if (c.apply && app.graphics) applyLights(*app.graphics, *app.diagram);
}

}  // namespace topo
