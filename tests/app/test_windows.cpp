// The fixed windows' contents and how the owner reads them back.
#include <gtest/gtest.h>

#include "app/fixed_windows.h"
#include "editing/lighting_window.h"
#include "model/diagram.h"
#include "model/graphics_context.h"
#include "ui/window.h"

using namespace topo;

namespace {
void click(Window& w, uint16_t id) {
  // Click 5 pixels inside the top-left corner of the first widget with the id (window content
  // starts 15 px down): where a check box takes the click.
  for (const auto& wd : w.widgets) {
    if (wd->id != id) continue;
    int hit = 0;
    ASSERT_TRUE(clickWindow(w, w.left + wd->left + 5, w.top + 15 + wd->top + 5, nullptr, hit));
    return;
  }
  FAIL() << "no widget " << id;
}

void type(Window& w, uint16_t id, const char* text) { ASSERT_TRUE(setEditText(w, id, text)); }
}  // namespace

TEST(FixedWindows, NewDiagramAndQuitHoldTheirButtons) {
  Window nd;
  buildNewDiagramWindow(nd);
  EXPECT_EQ(nd.id, 111);
  EXPECT_STREQ(nd.title, "New Diagram");
  const char* commands[] = {"NEWNETWORK", "NEWDC", "NEWOFFICE", "NEWFLOW", "NEWEMPTY"};
  for (int i = 0; i < 5; ++i) {
    ButtonData* b = widgetDataAs<ButtonData>(nd, static_cast<uint16_t>(10 + i));
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->command, commands[i]);
    EXPECT_STREQ(b->caption, "CREATE");
  }
  Window q;
  buildQuitWindow(q);
  EXPECT_EQ(q.id, 115);
  EXPECT_STREQ(widgetDataAs<ButtonData>(q, 10)->caption, "OK");
  EXPECT_STREQ(widgetDataAs<ButtonData>(q, 11)->caption, "CANCEL");
  // OK's screen rectangle: (300 + 210, 140 + 15 + 50) to (300 + 270, 140 + 15 + 65).
  int hit = 0;
  ASSERT_TRUE(clickWindow(q, 540, 212, nullptr, hit));
  EXPECT_EQ(focusedWidgetId(q), 10);
}

TEST(FixedWindows, MessageWindowHasOneOrTwoLines) {
  Window m;
  buildMessageWindow(m, "ERROR", "ERROR opening file x", nullptr, "OK", true, 5);
  EXPECT_EQ(m.id, 112);
  EXPECT_EQ(m.openTime, 5u);
  EXPECT_EQ(widgetDataAs<IconData>(m, 5)->index, TEXTURE_ERROR);
  int labels = 0;
  for (const auto& wd : m.widgets) labels += wd->kind == WidgetKind::Label;
  EXPECT_EQ(labels, 1);
  buildMessageWindow(m, "W", "one", "two", "OK", false, 0);
  labels = 0;
  for (const auto& wd : m.widgets) labels += wd->kind == WidgetKind::Label;
  EXPECT_EQ(labels, 2);
  EXPECT_EQ(widgetDataAs<IconData>(m, 5)->index, TEXTURE_WARNING);
  EXPECT_STREQ(widgetDataAs<ButtonData>(m, 10)->caption, "OK");
}

TEST(FixedWindows, PreferencesApplyByTheRules) {
  Settings s;
  s.mouseSpeedIndex = 4;
  s.mouseSpeedFactor = 4;
  s.routingAreaStyle = 0;
  Window w;
  buildPreferencesWindow(w, s);
  EXPECT_EQ(w.id, 124);
  EXPECT_EQ(widgetDataAs<OptionListData>(w, 10)->selected, 4);
  EXPECT_EQ(widgetDataAs<OptionListData>(w, 13)->selected, 0);
  struct Case {
    int speedRow, styleRow;
    uint8_t freeze, descr;
    int speed;
    float factor;
    int style;
  } cases[] = {
      {0, 1, 0, 1, 0, 0.25f, 1}, {3, 2, 1, 0, 3, 2.0f, 2}, {2, 0, 1, 1, 2, 1.0f, 0},
      {7, 5, 0, 0, 2, 1.0f, 2},  // anything else: medium speed, bounding ellipse
  };
  for (const auto& c : cases) {
    widgetDataAs<OptionListData>(w, 10)->selected = c.speedRow;
    widgetDataAs<OptionListData>(w, 13)->selected = c.styleRow;
    widgetDataAs<CheckBoxData>(w, 11)->state = c.freeze;
    widgetDataAs<CheckBoxData>(w, 12)->state = c.descr;
    Settings r;
    applyPreferencesWindow(w, r);
    EXPECT_EQ(r.mouseSpeedIndex, c.speed);
    EXPECT_FLOAT_EQ(r.mouseSpeedFactor, c.factor);
    EXPECT_EQ(r.routingAreaStyle, c.style);
    EXPECT_EQ(r.freezeMouseWhileMove, c.freeze);
    EXPECT_EQ(r.showDescriptionOnMouseOver, c.descr);
  }
}

TEST(LightingWindow, EnablingSwitchingAndEditingSlots) {
  Diagram d;
  Window w;
  showLightingWindow(w, d);
  EXPECT_EQ(w.id, 126);
  EXPECT_EQ(widgetKind(w, 30), 0);  // no LIGHT DATA while every slot is off

  // Turning "Light2" on: a directional light with the window's defaults.
  click(w, 21);
  LightingChange c = handleLightingWidget(w, d, 21);
  EXPECT_TRUE(c.rebuild && c.apply);
  EXPECT_EQ(d.lights[1].enabled, 1);
  EXPECT_EQ(d.lights[1].type, 0);
  EXPECT_EQ(d.lights[1].rotationX, 45);
  EXPECT_EQ(d.lights[1].rotationY, -30);
  EXPECT_FLOAT_EQ(d.lights[1].radius, 1000.f);
  showLightingWindow(w, d);
  ASSERT_EQ(widgetKind(w, 31), static_cast<int>(WidgetKind::OptionList));
  EXPECT_EQ(widgetKind(w, 71), static_cast<int>(WidgetKind::EditBox));
  EXPECT_EQ(widgetKind(w, 41), 0);

  // Rotation boxes: a valid number is taken, an invalid one is ignored and nothing is applied.
  type(w, 71, "90");
  c = handleLightingWidget(w, d, 71);
  EXPECT_TRUE(c.apply);
  EXPECT_EQ(d.lights[1].rotationX, 90);
  type(w, 71, "400");
  c = handleLightingWidget(w, d, 71);
  EXPECT_FALSE(c.apply);
  EXPECT_EQ(d.lights[1].rotationX, 90);

  // Switching to "Point": position (0, 5, 0), radius 10, and the point boxes appear.
  widgetDataAs<OptionListData>(w, 31)->selected = 1;
  c = handleLightingWidget(w, d, 31);
  EXPECT_TRUE(c.rebuild);
  EXPECT_EQ(d.lights[1].type, 1);
  EXPECT_FLOAT_EQ(d.lights[1].position.Y, 5.f);
  EXPECT_FLOAT_EQ(d.lights[1].radius, 10.f);
  showLightingWindow(w, d);
  EXPECT_EQ(widgetKind(w, 71), 0);
  type(w, 51, "12.5");
  handleLightingWidget(w, d, 51);
  EXPECT_FLOAT_EQ(d.lights[1].position.Y, 12.5f);
  type(w, 51, "-1");  // below the box's range
  EXPECT_FALSE(handleLightingWidget(w, d, 51).apply);
  EXPECT_FLOAT_EQ(d.lights[1].position.Y, 12.5f);

  // A spot light shows only its check box.
  d.lights[2].enabled = 1;
  d.lights[2].type = 2;
  showLightingWindow(w, d);
  EXPECT_EQ(widgetKind(w, 22), static_cast<int>(WidgetKind::CheckBox));
  EXPECT_EQ(widgetKind(w, 32), 0);

  // The ambient picker and the default shadow box.
  widgetDataAs<ColorPickerData>(w, 10)->red = 10;
  handleLightingWidget(w, d, 10);
  EXPECT_EQ(d.ambientColor[0], 10);
  widgetDataAs<CheckBoxData>(w, 13)->state = 0;
  handleLightingWidget(w, d, 13);
  EXPECT_EQ(d.defaultLightShadows, 0);

  // Turning "Light2" off.
  widgetDataAs<CheckBoxData>(w, 21)->state = 0;
  handleLightingWidget(w, d, 21);
  EXPECT_EQ(d.lights[1].enabled, 0);
}
