/*
 * Sends clicks through routeClick, with a few moves and releases, and compares the returned hit
 * code and id as well as the state changed on the way. The Routing fixture prepares the bars, an
 * active tool and a three-group mesh catalog; its click helper passes a clock that advances by 10
 * per click, and its expect helper reports a mismatch when the temporary it returns is destroyed.
 * Clicks within a test build on one another, since opening, unrolling or choosing changes what the
 * next click meets.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/ui/diagram_bars.h"
#include "ui/window_manager.h"

// routeClick's rules in their order: modal window, menu bar, open menu, pop-up, unrolled option
// list, windows front to back, mesh panel, toolbar. Coordinates are the screen layout's.
namespace topo {
namespace {

class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::buildDiagramMenus(m);
    testing::buildDiagramToolbar(m);
    m.selectToolbarCommand(176);
    for (int g = 0; g < 3; ++g) {
      CatalogGroup group;
      group.name = "Group " + std::to_string(g);
      // Group 1 needs a second page, because a page holds 28 icons (4 columns by 7 rows); the
      // other groups fit on one.
      int meshes = g == 1 ? 30 : 4;
      for (int i = 0; i < meshes; ++i) group.meshes.push_back({"mesh", nullptr});
      m.meshCatalog.groups.push_back(group);
    }
  }
  // Starts from a fresh hit, so values of an earlier click cannot pass for an answer to this one.
  // taken gets routeClick's result: false means the click is left to the scene.
  UiHit click(int x, int y, bool* taken = nullptr) {
    UiHit hit;
    bool t = m.routeClick(nullptr, x, y, now += 10, hit);
    if (taken) *taken = t;
    return hit;
  }
  // Reports a wrong hit with the message streamed into the result.
  struct HitCheck {
    bool ok;
    std::string what;
    std::ostringstream msg;
    // Reports from the destructor because a message streamed with << arrives after the check is
    // made; the temporary dies at the end of the caller's statement. The failure does not stop the
    // test.
    ~HitCheck() {
      if (!ok) ADD_FAILURE() << what << " " << msg.str();
    }
    template <typename T>
    HitCheck& operator<<(const T& v) {
      msg << v;
      return *this;
    }
  };
  HitCheck expect(const UiHit& hit, int code, int id) {
    // Built directly in the caller, since the stream member rules out a copy; the destructor
    // therefore runs once per check.
    return HitCheck{hit.code == code && hit.id == id,
                    "hit (" + std::to_string(hit.code) + ", " + std::to_string(hit.id) +
                        "), expected (" + std::to_string(code) + ", " + std::to_string(id) + ")",
                    {}};
  }
  WindowManager m;
  uint64_t now = 1000;
};

TEST_F(Routing, ModalWindowTakesEveryClickAlone) {
  Window modal, other;
  buildWindow(modal, "Quit", 115, {300, 140, 700, 255}, 0);
  addButton(modal, 11, {130, 50, 190, 65}, "", "CANCEL");
  addButton(modal, 10, {210, 50, 270, 65}, "", "OK");
  buildWindow(other, "Other", 200, {0, 60, 1000, 600}, 0);
  m.openWindow(other, 0);
  m.showModal(&modal);
  bool taken = false;
  UiHit hit = click(10, 10, &taken);  // the menu bar: not opened
  // Taken with no hit: nothing behind the modal window may react, neither a part of the manager
  // nor the scene.
  EXPECT_TRUE(taken);
  expect(hit, HIT_NONE, -1);
  EXPECT_EQ(m.openMenu, -1);
  hit = click(100, 400, &taken);  // over the window behind
  EXPECT_TRUE(taken);
  expect(hit, HIT_NONE, -1);
  EXPECT_EQ(other.focusIndex, -1);
  // Widget rectangles count from the content's corner, which lies 15 pixels below the window's
  // top: the click is at (230, 55) in the content, inside OK.
  hit = click(300 + 230, 140 + 15 + 55);
  expect(hit, HIT_WINDOW, 115);
  EXPECT_EQ(hit.window, &modal);
  EXPECT_EQ(focusedWidgetId(modal), 10);
  // These clicks are only reported. The window still answers after its close box was hit, so
  // closing it is left to the caller.
  expect(click(695, 145), HIT_CLOSE_BOX, 115);
  expect(click(500, 145), HIT_TITLE_BAR, 115);
}

TEST_F(Routing, MenuBarOpensAndClosesMenus) {
  bool taken = false;
  expect(click(95, 10, &taken), HIT_MENU, -1);  // "View" occupies x 90 to 179
  EXPECT_TRUE(taken);
  EXPECT_EQ(m.openMenu, 1);
  // Headers are 90 pixels wide, so 179 is the last column of menu 1 and 180 the first of menu 2.
  click(179, 20);
  EXPECT_EQ(m.openMenu, -1) << "clicking the open menu's header closes it";
  click(180, 0);
  EXPECT_EQ(m.openMenu, 2);
  expect(click(800, 5, &taken), HIT_MENU, -1);
  EXPECT_TRUE(taken) << "the bar outside the headers is taken too";
  EXPECT_EQ(m.openMenu, -1);
}

TEST_F(Routing, OpenMenuItemsGiveTheirCommands) {
  struct Case {
    int x, y, command;
  } cases[] = {
      {2, 21, 101},          // item 0 starts just below y 20
      {240, 42, 101},        // and ends at y 42; the drop-down spans x 2 to 240
      {100, 43, 102},        // item 1
      {100, 20 + 22 * 10 + 5, 108},  // "Quit", the eleventh item
  };
  // Choosing closes the menu, so it is opened anew for each case. Rows are 22 pixels high from y
  // 21: y 245 gives (245 - 21) / 22 = 10, the eleventh item.
  for (const Case& c : cases) {
    click(10, 10);
    ASSERT_EQ(m.openMenu, 0);
    expect(click(c.x, c.y), HIT_MENU, c.command);
    EXPECT_EQ(m.openMenu, -1) << "choosing closes the menu";
  }
}

TEST_F(Routing, DisabledItemAnswersMinusOneAndClosesTheMenu) {
  m.setMenuItemEnabled(0, 1, false);
  click(10, 10);
  expect(click(100, 50), HIT_MENU, -1);
  EXPECT_EQ(m.openMenu, -1);
}

TEST_F(Routing, ClickBesideTheOpenMenuClosesItAndGoesOn) {
  click(10, 10);  // "File"
  expect(click(241, 23), HIT_TOOLBAR, -1) << "right of the drop-down: the toolbar takes it";
  EXPECT_EQ(m.openMenu, -1);
  click(10, 10);
  // Starts as true so that only routeClick can make it false. The y of 267 is below the eleven
  // items, which end at y 262, and below the collapsed mesh panel.
  bool taken = true;
  click(100, 20 + 22 * 11 + 5, &taken);  // below the last item, over nothing
  EXPECT_FALSE(taken);
  EXPECT_EQ(m.openMenu, -1);
}

TEST_F(Routing, TextPopupItemsAndOutsideClicks) {
  ASSERT_TRUE(m.openTextPopup("Properties", 0, "Router", 300, 300, 1, 0x01000003, now));
  m.addPopupItem("Data", 1, 0);
  m.addPopupItem("L3 Dev. Options", 3, 1);
  // One item makes 37 pixels, the two added ones 16 each.
  EXPECT_EQ(m.popup.height, 37 + 32);
  expect(click(305, 316), HIT_POPUP, 0);
  EXPECT_FALSE(m.popup.open) << "choosing an item ends the pop-up";
  EXPECT_EQ(m.popup.context2, 0x01000003) << "its context stays readable for the opener";
  m.openTextPopup("Properties", 0, "Router", 300, 300, 1, 2, now);
  m.addPopupItem("Data", 1, 0);
  m.addPopupItem("L3 Dev. Options", 3, 1);
  // The third row spans y 348 to 363. The hit carries the item's own number 3, not its position 2.
  expect(click(505, 300 + 16 + 32 + 15), HIT_POPUP, 3);
  m.openTextPopup("Properties", 0, "Router", 300, 300, 1, 2, now);
  expect(click(400, 305), HIT_POPUP, -1) << "the header is no item";
  EXPECT_TRUE(m.popup.open);
  expect(click(304, 320), HIT_POPUP, -1) << "left of the items' x + 5";
  Window w;
  buildWindow(w, "Under", 200, {250, 250, 700, 500}, 0);
  m.openWindow(w, 0);
  expect(click(600, 450), HIT_WINDOW, 200) << "outside: the pop-up closes and the click goes on";
  EXPECT_FALSE(m.popup.open);
}

TEST_F(Routing, IconPopupCellsAreInColumnsOf32Pixels) {
  ASSERT_TRUE(m.openIconPopup(4, "MeshGroups", 100, 100, 2, 0, 10, 2, 5, now));
  for (int i = 1; i < 6; ++i) m.addPopupIcon(2, i << 16, 10 + i);
  EXPECT_EQ(m.popup.width, 4 * 32 + 10);
  EXPECT_EQ(m.popup.height, 53 + 32) << "a second row started";
  EXPECT_FALSE(m.openTextPopup("x", 0, "second", 0, 0, 0, 0, now)) << "one pop-up at a time";
  // Cells start 5 pixels right of and 16 below the pop-up's corner. Column 1 of row 1 is icon 1 *
  // 4 + 1 = 5, number 15; column 3 of that row would be icon 7, but there are just six.
  expect(click(105 + 32 * 1 + 3, 116 + 32 * 1 + 3), HIT_POPUP, 15);
  m.openIconPopup(4, "MeshGroups", 100, 100, 2, 0, 10, 2, 5, now);
  for (int i = 1; i < 6; ++i) m.addPopupIcon(2, i << 16, 10 + i);
  expect(click(105 + 32 * 3 + 3, 116 + 32 + 3), HIT_POPUP, -1) << "an empty cell";
}

TEST_F(Routing, UnrolledOptionListSelectsAndActivates) {
  // Group 3 "Connector": its arrow lies at x 24*3+26 to 24*3+32.
  expect(click(24 * 3 + 27, 30), HIT_TOOLBAR, -1);
  EXPECT_EQ(m.unrolledGroup, 3);
  // The click is 78 pixels below the list's top, and 78 / 19 gives row 4. Choosing sets the
  // group's option, makes the group active in its set and rolls up the list.
  expect(click(24 * 3 + 8, 44 + 19 * 4 + 2), HIT_TOOLBAR, 161);  // option 4 "Bend"
  EXPECT_EQ(m.toolbar[3].selected, 4);
  EXPECT_EQ(m.activeGroup[0], 3);
  EXPECT_EQ(m.unrolledGroup, -1);
  expect(click(24 * 3 + 10, 30), HIT_TOOLBAR, 161) << "the group now shows its chosen option";
}

TEST_F(Routing, ArrowUnrollsAndRollsUp) {
  click(24 * 11 + 30, 35);
  EXPECT_EQ(m.unrolledGroup, 11);
  click(24 * 11 + 30, 35);
  EXPECT_EQ(m.unrolledGroup, -1);
  click(24 * 2 + 30, 35);  // "Create Text" has one option: no list
  EXPECT_EQ(m.unrolledGroup, -1);
}

TEST_F(Routing, ClickOutsideTheUnrolledListRollsItUp) {
  click(24 * 0 + 30, 30);
  ASSERT_EQ(m.unrolledGroup, 0);
  bool taken = true;
  // Rolling up the list does not use up the click: it goes on and, finding nothing, stays untaken.
  click(600, 600, &taken);
  EXPECT_FALSE(taken);
  EXPECT_EQ(m.unrolledGroup, -1);
}

TEST_F(Routing, MeshPanelRowsIconsPagesAndDelete) {
  expect(click(50, 56 + 15 + 3), HIT_MESH_PANEL, -1);  // group 1's row
  EXPECT_EQ(m.meshPanel.expandedGroup, 1);
  EXPECT_EQ(m.meshPanel.meshCount, 30);
  EXPECT_EQ(m.meshPanel.pageCount, 2);
  const int rowTop = 56 + 15;
  // Icon 5: column 1, row 1.
  expect(click(15 + 47, rowTop + 25 + 50), HIT_MESH_PANEL, 1 * 65536 + 5);
  // The id packs group and mesh as group * 65536 + index. Columns are 47 pixels apart and rows 50,
  // so column 3 of row 6 is index 6 * 4 + 3 = 27, the page's last.
  expect(click(46 + 47 * 3, rowTop + 56 + 50 * 6), HIT_MESH_PANEL, 65536 + 27);
  expect(click(20, rowTop + 400), HIT_MESH_PANEL, -1);  // "<" on the first page: nothing
  EXPECT_EQ(m.meshPanel.page, 0);
  expect(click(115, rowTop + 405), HIT_MESH_PANEL, -1);  // ">"
  EXPECT_EQ(m.meshPanel.page, 1);
  // Page 1 goes on at index 28; just two of its cells are filled, as the group has 30 meshes.
  expect(click(20, rowTop + 25), HIT_MESH_PANEL, 65536 + 28);
  expect(click(30 + 47, rowTop + 30), HIT_MESH_PANEL, 65536 + 29);
  expect(click(30 + 47 * 2, rowTop + 30), HIT_MESH_PANEL, -1) << "past the last mesh";
  expect(click(120, rowTop + 413), HIT_MESH_PANEL, -1);  // no page after the last
  EXPECT_EQ(m.meshPanel.page, 1);
  // The rows after the expanded group lie 415 pixels lower.
  expect(click(50, 56 + 30 + 415 + 2), HIT_MESH_PANEL, -1);
  EXPECT_EQ(m.meshPanel.expandedGroup, 2);
  expect(click(50, 56 + 15 + 2), HIT_MESH_PANEL, -1);
  EXPECT_EQ(m.meshPanel.expandedGroup, 1);
  expect(click(50, 56 + 15 + 2), HIT_MESH_PANEL, -1);
  EXPECT_EQ(m.meshPanel.expandedGroup, -1) << "a second click collapses";
  click(50, 56 + 15 + 2);
  // Here the id is the plain group number, without a mesh.
  expect(click(140, rowTop + 400), HIT_MESH_DELETE, 1);
  EXPECT_EQ(m.meshPanel.expandedGroup, -1);
}

TEST_F(Routing, MeshPanelAreaIsTakenWhereNoWindowCoversIt) {
  Window w;
  buildWindow(w, "Beside", 200, {201, 50, 600, 600}, 0);
  m.openWindow(w, 0);
  expect(click(150, 56 + 30 + 5), HIT_MESH_PANEL, -1);  // expands group 2
  ASSERT_EQ(m.meshPanel.expandedGroup, 2);
  expect(click(195, 56 + 45 + 5), HIT_MESH_PANEL, -1) << "inside the expanded group, on no icon";
  expect(click(201, 80), HIT_WINDOW, 200) << "right of the panel";
  bool taken = true;
  click(150, 56 + 45 + 400 + 1, &taken);
  EXPECT_FALSE(taken) << "below the list's height";
  // Collapses group 2 first, so the same point is again on its row and only the hiding can make it
  // untaken.
  click(150, 56 + 30 + 5);
  m.setMeshPanelVisible(false, now);
  click(150, 56 + 30 + 5, &taken);
  EXPECT_FALSE(taken) << "a hidden panel takes nothing";
}

// A window drawn over the panel (the lighting window's first check box lies over an unrolled
// group) takes the clicks the user aims at it; the panel keeps the parts no window covers.
TEST_F(Routing, WindowsOverTheMeshPanelTakeClicksBeforeIt) {
  Window lighting;
  buildWindow(lighting, "Lighting", 119, {120, 140, 940, 600}, 0);
  addCheckBox(lighting, 20, {60, 105, 210, 120}, 0, "Light1");
  m.openWindow(lighting, 0);
  click(50, 56 + 15 + 3);  // unrolls group 1 (30 meshes) under the window's left part
  ASSERT_EQ(m.meshPanel.expandedGroup, 1);
  const int rowTop = 56 + 15;
  // The row case comes last since it collapses the group that the icon case needs.
  struct Case {
    int x, y, code, id;
    const char* what;
  } cases[] = {
      {185, 140 + 15 + 105 + 5, HIT_WINDOW, 119, "the Light1 check box over the panel"},
      {125, 145, HIT_TITLE_BAR, 119, "the window's title bar over the panel"},
      {130, 400, HIT_WINDOW, 119, "the window's content over one of the panel's icons"},
      {15 + 47 * 2, rowTop + 25, HIT_MESH_PANEL, 65536 + 2, "an icon left of the window"},
      {50, rowTop + 2, HIT_MESH_PANEL, -1, "the expanded group's row (collapses it)"},
  };
  for (const Case& c : cases) expect(click(c.x, c.y), c.code, c.id) << c.what;
  EXPECT_EQ(m.meshPanel.expandedGroup, -1);
  // The first case already toggled the box, so it is cleared to make the effect of the coming
  // click visible.
  widgetDataAs<CheckBoxData>(lighting, 20)->state = 0;
  click(50, 56 + 15 + 3);
  click(185, 140 + 15 + 105 + 5);
  EXPECT_EQ(widgetDataAs<CheckBoxData>(lighting, 20)->state, 1) << "the click reached the check box";
  EXPECT_EQ(m.meshPanel.expandedGroup, 1) << "and left the panel as it was";
}

TEST_F(Routing, WindowsFrontToBackAndTheClickedOneComesForward) {
  Window a, b, c;
  buildWindow(a, "A", 201, {300, 100, 600, 300}, 0);
  buildWindow(b, "B", 202, {400, 150, 700, 350}, 0);
  buildWindow(c, "C", 203, {800, 400, 900, 500}, 0);
  addButton(a, 10, {0, 0, 50, 20}, "", "A");
  m.openWindow(a, 0);
  m.openWindow(c, 0);
  m.openWindow(b, 0);  // slots: B, C, A
  expect(click(450, 200), HIT_WINDOW, 202) << "the overlap belongs to the front window";
  // Only a lies under this point. It moves to slot 0 and the others keep their order, so B, C, A
  // becomes A, B, C.
  UiHit hit = click(310, 120);
  expect(hit, HIT_WINDOW, 201);
  EXPECT_EQ(hit.window, &a);
  EXPECT_EQ(focusedWidgetId(a), 10) << "the click is delivered as well";
  EXPECT_EQ(m.windowInSlot(0), &a);
  EXPECT_EQ(m.windowInSlot(1), &b);
  EXPECT_EQ(m.windowInSlot(2), &c);
  bool taken = true;
  click(250, 600, &taken);
  EXPECT_FALSE(taken) << "a click on nothing is left to the scene";
}

// A button is pressed by the click and raised again when the mouse button goes up or the
// pointer leaves it while the button is held; in open windows and in the modal window alike.
TEST_F(Routing, ButtonsShowPressedOnlyWhileTheMouseButtonIsHeldOnThem) {
  Window camera, message;
  buildWindow(camera, "Camera Settings", 107, {500, 200, 800, 430}, 0);
  addButton(camera, 12, {125, 185, 175, 205}, "APPLY", "Apply");
  buildWindow(message, "Info", 112, {200, 140, 800, 260}, 0);
  addButton(message, 10, {270, 65, 330, 85}, "OK", "OK");
  // The id must name a button of w: for another kind widgetDataAs gives null, which would be read
  // through here.
  auto pressed = [](Window& w, uint16_t id) { return widgetDataAs<ButtonData>(w, id)->pressed; };
  const int ax = 500 + 150, ay = 200 + 15 + 195;  // the middle of "Apply"
  m.openWindow(camera, 0);

  expect(click(ax, ay), HIT_WINDOW, 107);
  EXPECT_EQ(pressed(camera, 12), 1) << "pressed while held";
  m.routeMove(ax + 20, ay + 5, now);
  EXPECT_EQ(pressed(camera, 12), 1) << "still on the button";
  m.routeRelease();
  EXPECT_EQ(pressed(camera, 12), 0) << "the mouse button went up";
  EXPECT_EQ(focusedWidgetId(camera), 12) << "the owner still learns what was clicked";

  click(ax, ay);
  // Content y 225 is below the button's edge 205, so the move alone raises it, without a release.
  m.routeMove(ax, ay + 30, now);
  EXPECT_EQ(pressed(camera, 12), 0) << "the pointer left the held button";

  m.showModal(&message);
  click(200 + 300, 140 + 15 + 75);
  EXPECT_EQ(pressed(message, 10), 1);
  m.routeMove(200 + 300, 140 + 15 + 80, now);
  EXPECT_EQ(pressed(message, 10), 1);
  m.routeRelease();
  EXPECT_EQ(pressed(message, 10), 0) << "the modal window's button too";
  m.closeModal();
}

TEST_F(Routing, ToolbarGroupsAndTheRestOfTheStrip) {
  expect(click(24 * 5 + 8, 24), HIT_TOOLBAR, 155);  // "Select"
  // activeGroup has one entry per set, so the choice made next in set 1 leaves this one as it is.
  EXPECT_EQ(m.activeGroup[0], 5);
  expect(click(24 * 11 + 25, 42), HIT_TOOLBAR, 163);  // "Group": set 1
  EXPECT_EQ(m.activeGroup[1], 11);
  EXPECT_EQ(m.activeGroup[0], 5) << "sets are independent";
  expect(click(24 * 0 + 10, 30), HIT_TOOLBAR, 176) << "Grab & Move selected from code";
  expect(click(24 * 1 + 10, 30), HIT_TOOLBAR, -1) << "a separator";
  expect(click(24 * 5 + 10, 23), HIT_TOOLBAR, -1) << "above the buttons";
  expect(click(900, 46), HIT_TOOLBAR, -1);
  // The Grab & Move click changed it from 5 to 0; the three clicks without a command after it left
  // it alone.
  EXPECT_EQ(m.activeGroup[0], 0);
}

TEST_F(Routing, MenuComesBeforeThePopupAndPopupBeforeWindows) {
  Window w;
  buildWindow(w, "W", 200, {250, 60, 700, 500}, 0);
  m.openWindow(w, 0);
  m.openTextPopup("Item", 7, "Header", 300, 100, 0, 0, now);
  click(10, 10);  // the menu bar takes it; the pop-up stays
  EXPECT_TRUE(m.popup.open);
  // The point (100, 50) is outside the pop-up and would close it if the pop-up were asked first;
  // the next click shows it is still open.
  expect(click(100, 50), HIT_MENU, 102) << "the open menu comes before the pop-up";
  expect(click(310, 120), HIT_POPUP, 7);
}

}  // namespace
}  // namespace topo
