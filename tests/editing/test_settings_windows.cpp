// The diagram mode's settings windows: their rectangles and widgets as the program lays them out,
// the width options, and the rules by which "Camera Settings" and "Predefined Cameras" act.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editing/test_commands_fixture.h"

namespace topo::testing {
namespace {

// These tests take the windows that the CommandsTest fixture provides and check them in two ways.
// Tables and small readers compare titles, rectangles, widgets and starting values. The other
// tests set widget data directly, click the button through the fixture, and then read the
// resulting projection, camera position or open state. Widgets are found by id, but id 5 is shared
// by many labels and group boxes, so the layout check also needs the kind and the text.
struct ExpectedWidget {
  uint16_t id;
  WidgetKind kind;
  UiRect rect;       // all zero: the layout leaves it free
  std::string text;  // label, group-box, button caption, or "" when not checked
};

// The index selects the window through the fixture, and the window's own id must be 100 plus that
// index.
struct ExpectedWindow {
  int index;
  const char* title;
  UiRect rect;
  std::vector<ExpectedWidget> widgets;
};

// Kinds that carry no text of their own, such as lists and colour pickers, give an empty string
// rather than null, so the result can always be compared with a std::string. Otherwise the pointer
// leads into the widget's data and must not be kept after the widget is gone.
const char* textOf(const Widget& w) {
  if (auto* l = w.as<LabelData>()) return l->text;
  if (auto* g = w.as<GroupBoxData>()) return g->title;
  if (auto* b = w.as<ButtonData>()) return b->caption;
  if (auto* e = w.as<EditBoxData>()) return e->text;
  return "";
}

bool sameRect(const Widget& w, const UiRect& r) {
  return w.left == r.left && w.top == r.top && w.right == r.right && w.bottom == r.bottom;
}

// Widget rectangles are relative to their window: the connector window starts at x = 500, yet its
// first label starts at 10. Texts are compared exactly, including the spelling "Heigth". For an
// edit box the text is its starting content, such as "700".
const std::vector<ExpectedWindow> kWindows = {
    {WIN_CONNECTOR_SETTINGS, "Connector Settings", {500, 200, 700, 440},
     {{5, WidgetKind::Label, {10, 5, 160, 20}, "Color"},
      {11, WidgetKind::ColorPicker, {10, 20, 160, 65}, ""},
      {5, WidgetKind::Label, {30, 75, 160, 90}, "Connector Width"},
      {13, WidgetKind::OptionList, {70, 90, 130, 180}, ""},
      {14, WidgetKind::Button, {10, 190, 160, 210}, "Apply to Selected"}}},
    {WIN_ELEMENT_SETTINGS, "Element Settings", {500, 200, 700, 320},
     {{5, WidgetKind::Label, {}, "Color"},
      {11, WidgetKind::ColorPicker, {10, 20, 160, 65}, ""},
      {12, WidgetKind::Button, {10, 75, 160, 95}, "Apply to Selected"}}},
    {WIN_CAMERA_SETTINGS, "Camera Settings", {500, 200, 800, 430},
     {{5, WidgetKind::Label, {100, 15, 200, 30}, "Camera Type"},
      {10, WidgetKind::OptionList, {100, 30, 200, 60}, ""},
      {5, WidgetKind::GroupBox, {10, 75, 140, 170}, "Persp. Options"},
      {5, WidgetKind::GroupBox, {160, 75, 290, 170}, "Ortho. Options"},
      {5, WidgetKind::Label, {}, "Width 100-2000"},
      {5, WidgetKind::Label, {}, "Heigth 100-2000"},
      {5, WidgetKind::Label, {}, "Width 100-40000"},
      {5, WidgetKind::Label, {}, "Heigth 100-40000"},
      {13, WidgetKind::EditBox, {}, "700"},
      {14, WidgetKind::EditBox, {}, "450"},
      {18, WidgetKind::EditBox, {}, "2000"},
      {19, WidgetKind::EditBox, {}, "1200"},
      {22, WidgetKind::Button, {125, 185, 175, 205}, "Apply"}}},
    {WIN_NAME_POSITION, "Name Position", {600, 200, 800, 390},
     {{5, WidgetKind::Label, {}, "Position:"},
      {10, WidgetKind::OptionList, {50, 40, 150, 130}, ""},
      {11, WidgetKind::Button, {25, 140, 175, 160}, "Apply to Selected"}}},
    {WIN_PREDEFINED_CAMERAS, "Predefined Cameras", {600, 200, 800, 390},
     {{5, WidgetKind::Label, {}, "Camera Type:"},
      {10, WidgetKind::OptionList, {30, 40, 170, 130}, ""},
      {11, WidgetKind::Button, {}, "Apply to Selected"}}},
    {WIN_ACTIONS, "Actions", {300, 140, 700, 330},
     {{5, WidgetKind::GroupBox, {5, 5, 195, 170}, "Hook Actions"},
      {10, WidgetKind::Button, {10, 85, 190, 105}, "Unhook selected element"},
      {5, WidgetKind::GroupBox, {205, 5, 395, 170}, "Layer Changes"},
      {11, WidgetKind::ListBox, {220, 30, 380, 110}, ""},
      {12, WidgetKind::Button, {210, 115, 390, 135}, "Change Layer on Selected"}}},
    {WIN_ADD_MESHGROUP, "Add MeshGroup", {300, 140, 700, 390},
     {{5, WidgetKind::GroupBox, {10, 30, 195, 230}, "Predefined"},
      {5, WidgetKind::GroupBox, {210, 30, 395, 230}, "Custom"},
      {10, WidgetKind::ListBox, {20, 50, 185, 190}, ""},
      {11, WidgetKind::Button, {80, 195, 120, 215}, "ADD"},
      {12, WidgetKind::Button, {280, 195, 320, 215}, "ADD"}}},
    {WIN_ABOUT, "About Topolumina...", {300, 140, 700, 265},
     {{5, WidgetKind::Label, {}, "Topolumina version 2.3.1"},
      {5, WidgetKind::Label, {}, "Help us continue the development."},
      {5, WidgetKind::Label, {}, "Make a small donation to the project."},
      {10, WidgetKind::Button, {180, 80, 220, 100}, "OK"}}},
};

// The comparison goes one way: each listed widget must be present, while a window may hold others
// that the table does not name.
TEST_F(CommandsTest, SettingsWindowsHaveTheirWidgets) {
  for (const ExpectedWindow& e : kWindows) {
    const Window& w = fixed(e.index);
    SCOPED_TRACE(e.title);
    EXPECT_STREQ(w.title, e.title);
    EXPECT_EQ(w.id, 100 + e.index);
    EXPECT_EQ(w.left, e.rect.left);
    EXPECT_EQ(w.top, e.rect.top);
    EXPECT_EQ(w.right, e.rect.right);
    EXPECT_EQ(w.bottom, e.rect.bottom);
    for (const ExpectedWidget& x : e.widgets) {
      bool found = false;
      for (const auto& wd : w.widgets) {
        // All three must match before the rectangle is looked at. In the camera window id 5 alone
        // would fit seven of the listed widgets.
        if (wd->id != x.id || wd->kind != x.kind || x.text != textOf(*wd)) continue;
        // A free rectangle is recognised by four zeros, so a widget that is really expected at 0,
        // 0, 0, 0 cannot be written in the table.
        bool anyRect = x.rect.left == 0 && x.rect.top == 0 && x.rect.right == 0 && x.rect.bottom == 0;
        if (anyRect || sameRect(*wd, x.rect)) found = true;
      }
      EXPECT_TRUE(found) << "widget " << x.id << " \"" << x.text << "\"";
    }
  }
}

// A missing widget, or one of another kind, gives an empty list, so the caller's comparison fails
// instead of the test crashing.
std::vector<std::string> optionTexts(const Window& w, uint16_t id) {
  std::vector<std::string> out;
  if (auto* o = widgetDataAs<OptionListData>(w, id))
    for (int i = 0; i < o->count; ++i) out.push_back(o->options[i].data());
  return out;
}

std::vector<std::string> rowTexts(const Window& w, uint16_t id) {
  std::vector<std::string> out;
  if (auto* l = widgetDataAs<ListBoxData>(w, id))
    for (int i = 0; i < l->rowCount; ++i) {
      out.push_back(l->rowText(i));
      // This must stay a non-fatal EXPECT, because GoogleTest's ASSERT macros can be used only in
      // functions that return void.
      EXPECT_EQ(l->rowIcon(i), kNoRowIcon) << "rows have no icons";
    }
  return out;
}

TEST_F(CommandsTest, SettingsWindowsStartWithTheirValues) {
  using S = std::vector<std::string>;
  const Window& conn = fixed(WIN_CONNECTOR_SETTINGS);
  // The extra parentheses around S{...} are needed: the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(optionTexts(conn, 13), (S{"x0.25", "x0.50", "x1.00", "x2.00"}));
  // Option 2 is "x1.00", which connectorWidthForOption turns into a width of 0.5. The labels are
  // factors of that width, not widths themselves.
  EXPECT_EQ(widgetDataAs<OptionListData>(conn, 13)->selected, 2);
  auto* cc = widgetDataAs<ColorPickerData>(conn, 11);
  EXPECT_EQ(cc->red, 64);
  EXPECT_EQ(cc->green, 64);
  EXPECT_EQ(cc->blue, 64);
  EXPECT_STREQ(widgetDataAs<ButtonData>(conn, 14)->command, "APPLY");

  auto* ec = widgetDataAs<ColorPickerData>(fixed(WIN_ELEMENT_SETTINGS), 11);
  EXPECT_EQ(ec->red, 254);
  EXPECT_EQ(ec->green, 254);
  EXPECT_EQ(ec->blue, 254);

  const Window& cam = fixed(WIN_CAMERA_SETTINGS);
  EXPECT_EQ(optionTexts(cam, 10), (S{"Perspective", "Orthogonal"}));
  // Boxes 13 and 14 belong to the perspective view and 18 and 19 to the orthogonal one, which
  // allows up to 40000.
  for (uint16_t id : {13, 14}) {
    EXPECT_EQ(widgetDataAs<EditBoxData>(cam, id)->validation, VALIDATE_INTEGER);
    EXPECT_EQ(widgetDataAs<EditBoxData>(cam, id)->minimum, 100);
    EXPECT_EQ(widgetDataAs<EditBoxData>(cam, id)->maximum, 2000);
  }
  for (uint16_t id : {18, 19}) {
    EXPECT_EQ(widgetDataAs<EditBoxData>(cam, id)->minimum, 100);
    EXPECT_EQ(widgetDataAs<EditBoxData>(cam, id)->maximum, 40000);
  }

  const Window& names = fixed(WIN_NAME_POSITION);
  EXPECT_EQ(optionTexts(names, 10), (S{"Top", "Left", "Right", "Front", "Front Left", "Front Right"}));
  EXPECT_STREQ(widgetDataAs<ButtonData>(names, 11)->command, "APPLY");
  EXPECT_EQ(optionTexts(fixed(WIN_PREDEFINED_CAMERAS), 10),
            (S{"Default", "Near", "Ortho Far", "Ortho Near", "2D View"}));
  EXPECT_STREQ(widgetDataAs<ButtonData>(fixed(WIN_PREDEFINED_CAMERAS), 11)->command, "APPLY");

  EXPECT_EQ(rowTexts(fixed(WIN_ACTIONS), 11), (S{" BackGround", " Group 1", " Group 2", " Group 3", " Group 4"}));
  // -1 means that no row is chosen when the window is first built.
  EXPECT_EQ(widgetDataAs<ListBoxData>(fixed(WIN_ACTIONS), 11)->selected, -1);
  const Window& add = fixed(WIN_ADD_MESHGROUP);
  EXPECT_EQ(rowTexts(add, 10), (S{"Furniture", "Floor", "L3 Devices", "Network", "Office Devices", "Racks",
                                  "Servers", "Sites", "Walls"}));
  EXPECT_EQ(widgetDataAs<ListBoxData>(add, 10)->selected, -1);
  EXPECT_STREQ(widgetDataAs<ButtonData>(add, 11)->command, "ADDPREDEFINEDMESH");
  EXPECT_STREQ(widgetDataAs<ButtonData>(add, 12)->command, "ADDCUSTOMMESH");
}

TEST(ConnectorWidths, OptionsAndWidths) {
  const struct {
    int option;
    // Each width is half the number in its label, so "x0.25" gives 0.125. An index outside 0 to 3
    // gives -1.
    float width;
  } forward[] = {{0, 0.125f}, {1, 0.25f}, {2, 0.5f}, {3, 1.0f}, {-1, -1.0f}, {4, -1.0f}};
  for (const auto& c : forward) EXPECT_FLOAT_EQ(connectorWidthForOption(c.option), c.width) << c.option;
  // The way back sorts any width into a range, and the lower limit belongs to the higher option:
  // 0.19 is still option 0, but 0.2 is option 1. From 1.5 on there is no option, which is reported
  // as -1. The four forward widths each come back to their own option.
  const struct {
    float width;
    int option;
  } back[] = {{0.125f, 0}, {0.19f, 0}, {0.2f, 1}, {0.39f, 1}, {0.4f, 2}, {0.5f, 2}, {0.8f, 3},
              {1.49f, 3}, {1.5f, -1}, {2.0f, -1}};
  for (const auto& c : back) EXPECT_EQ(connectorWidthOption(c.width), c.option) << c.width;
}

TEST_F(CommandsTest, CameraSettingsApplyTheChosenProjection) {
  GraphicsContext& g = *app.graphics;
  Window& cam = fixed(WIN_CAMERA_SETTINGS);
  // Perspective 700 x 450: extents 0.7 and 0.45.
  clickWidget(WIN_CAMERA_SETTINGS, 22);
  EXPECT_FALSE(g.orthographic);
  EXPECT_FLOAT_EQ(g.viewExtentX, 0.7f);
  EXPECT_FLOAT_EQ(g.viewExtentY, 0.45f);
  // Orthographic 2000 x 1200: a view 20 by 12.
  widgetDataAs<OptionListData>(cam, 10)->selected = 1;
  clickWidget(WIN_CAMERA_SETTINGS, 22);
  EXPECT_TRUE(g.orthographic);
  EXPECT_FLOAT_EQ(g.viewExtentX, 20.0f);
  EXPECT_FLOAT_EQ(g.viewExtentY, 12.0f);
  // An invalid box of the chosen kind changes nothing; the other kind's boxes do not matter.
  const struct {
    int type;
    uint16_t box;
    const char* text;
  } invalid[] = {{1, 18, "99"}, {1, 19, "40001"}, {1, 18, ""}, {0, 13, "2001"}, {0, 14, "abc"}};
  for (const auto& c : invalid) {
    Window& w = cam;
    // Rebuilding brings back the default texts, so a bad value left by the previous case cannot be
    // what blocks this one.
    buildCameraSettingsWindow(w);
    // 0.5 by 0.3 matches neither 0.7 by 0.45 nor 20 by 12, the results of the default boxes, so a
    // view that was applied by mistake would show.
    setPerspective(g, 0.5f, 0.3f);
    widgetDataAs<OptionListData>(w, 10)->selected = c.type;
    ASSERT_TRUE(setEditText(w, c.box, c.text));
    setEditText(w, c.type == 1 ? 13 : 18, "5");  // the other kind's box may be anything
    clickWidget(WIN_CAMERA_SETTINGS, 22);
    EXPECT_FALSE(g.orthographic) << c.box << " " << c.text;
    EXPECT_FLOAT_EQ(g.viewExtentX, 0.5f) << c.box << " " << c.text;
    EXPECT_FLOAT_EQ(g.viewExtentY, 0.3f) << c.box << " " << c.text;
  }
}

TEST_F(CommandsTest, PredefinedCamerasApplyThePresetAndShowItInCameraSettings) {
  GraphicsContext& g = *app.graphics;
  const Window& cam = fixed(WIN_CAMERA_SETTINGS);
  // The rows are ordered so that the projection changes with each case, and a preset that failed
  // to switch it would be noticed. The box texts are checked separately from the extents, because
  // they do not follow from them by one rule: row 3 shows 500 for an extent of 5, row 1 shows 350
  // for 0.35, and row 0 shows 700 for 0.5.
  const struct {
    int row;
    bool ortho;
    float x, y;
    irr::core::vector3df position;
    uint16_t widthBox, heightBox;
    const char* width;
    const char* height;
  } cases[] = {
      {4, true, 37.5f, 22.5f, {0.01f, 100, -1}, 18, 19, "37500", "22500"},
      {1, false, 0.35f, 0.225f, {0.01f, 5, -5}, 13, 14, "350", "225"},
      {3, true, 5.0f, 3.0f, {0.01f, 2, -2}, 18, 19, "500", "300"},
      {0, false, 0.5f, 0.3f, {0.01f, 5, -5}, 13, 14, "700", "450"},
      {2, true, 20.0f, 12.0f, {0.01f, 5, -5}, 18, 19, "2000", "1200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    widgetDataAs<OptionListData>(fixed(WIN_PREDEFINED_CAMERAS), 10)->selected = c.row;
    clickWidget(WIN_PREDEFINED_CAMERAS, 11);
    EXPECT_EQ(g.orthographic, c.ortho);
    EXPECT_FLOAT_EQ(g.viewExtentX, c.x);
    EXPECT_FLOAT_EQ(g.viewExtentY, c.y);
    EXPECT_TRUE(g.camera->getPosition().equals(c.position, 1e-4f));
    // The preset must also move the choice in "Camera Settings", since that choice decides which
    // pair of boxes its "Apply" button reads.
    EXPECT_EQ(widgetDataAs<OptionListData>(cam, 10)->selected, c.ortho ? 1 : 0);
    EXPECT_STREQ(widgetText(cam, c.widthBox), c.width);
    EXPECT_STREQ(widgetText(cam, c.heightBox), c.height);
  }
  // "2D View" shows 37500 and 22500, which the boxes accept: applying them gives 375 by 225.
  widgetDataAs<OptionListData>(fixed(WIN_PREDEFINED_CAMERAS), 10)->selected = 4;
  clickWidget(WIN_PREDEFINED_CAMERAS, 11);
  // This click must come second, as the preset fills the boxes and selects "Orthogonal". 37500 is
  // within the limit of 40000 and is divided by 100, ten times the preset's own 37.5.
  clickWidget(WIN_CAMERA_SETTINGS, 22);
  EXPECT_FLOAT_EQ(g.viewExtentX, 375.0f);
  EXPECT_FLOAT_EQ(g.viewExtentY, 225.0f);
}

TEST_F(CommandsTest, CloseBoxesCloseTheWindows) {
  for (int index : {WIN_CONNECTOR_SETTINGS, WIN_CAMERA_SETTINGS, WIN_ELEMENT_SETTINGS, WIN_ADD_MESHGROUP,
                    WIN_ACTIONS, WIN_NAME_POSITION, WIN_PREDEFINED_CAMERAS}) {
    Window& w = fixed(index);
    // The window has to be open first, or the final check would pass without anything having been
    // closed.
    ASSERT_TRUE(app.windowManager->openWindow(w, host.time));
    UiHit hit;
    // The hit is filled in by hand instead of coming from routeClick, so the test covers how the
    // diagram mode handles a close box and not where the box is drawn.
    hit.code = HIT_CLOSE_BOX;
    hit.id = w.id;
    hit.window = &w;
    diagramWindowEvent(app, host, hit);
    EXPECT_FALSE(app.windowManager->isOpen(w)) << w.title;
  }
}

}  // namespace
}  // namespace topo::testing
