/*
 * Drives a WindowManager through direct calls and checks the state they leave: capacity limits,
 * window slots, modal handling, dragging, reset, overlay texts, hover and key routing. The tests
 * own their windows; the manager keeps their addresses and sets a window's owner while it is
 * shown. A test's windows are declared after its manager, so they are destroyed while the manager
 * still exists. The Moving tests take their positions from the shared diagram bars, which their
 * fixture adds before a move is routed. Times are plain numbers chosen by the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/diagram_bars.h"
#include "ui/window_manager.h"

namespace topo {
namespace {

// Keeps the window on the heap, so its address stays the same when the unique_ptr is moved into a
// vector; the manager holds that address. The default rectangle is left, top, right, bottom, hence
// 200 wide and 100 high.
std::unique_ptr<Window> makeWindow(int id, UiRect r = {100, 100, 300, 200}) {
  auto w = std::make_unique<Window>();
  buildWindow(*w, "W", id, r, 0);
  return w;
}

TEST(WindowManagerLimits, MenusItemsGroupsAndOptions) {
  WindowManager m;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.addMenu(("M" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(m.addMenu("17th"), -1);
  EXPECT_EQ(m.menuCount, 16);
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(m.addMenuItem(0, i, "item"));
  EXPECT_FALSE(m.addMenuItem(0, 99, "15th"));
  EXPECT_FALSE(m.addMenuItem(16, 1, "no such menu"));
  std::string longName(100, 'n');
  m.addMenuItem(1, 1, longName.c_str());
  EXPECT_EQ(std::string(m.menus[1].items[0].text).size(), 31u);

  // Creating the group already stores its first option, so seven more, with commands 151 to 157,
  // fill its eight places.
  int g = m.addToolbarGroup("G", 0, 0, 1, 150, "first");
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(m.addToolbarOption(g, 0, 1, 150 + i, "o"));
  EXPECT_FALSE(m.addToolbarOption(g, 0, 1, 999, "9th"));
  EXPECT_EQ(m.toolbar[g].optionCount, 8);
  int sep = -1;
  EXPECT_TRUE(m.addToolbarSeparator());
  sep = m.toolbarCount - 1;
  EXPECT_FALSE(m.addToolbarOption(sep, 0, 1, 1, "a separator has no options"));
  while (m.toolbarCount < 64) m.addToolbarSeparator();
  // Separators and groups share the 64 places, so a bar filled up with separators has no room for
  // a group either.
  EXPECT_EQ(m.addToolbarGroup("65th", 0, 0, 1, 1, "x"), -1);
  EXPECT_FALSE(m.addToolbarSeparator());
  EXPECT_EQ(m.addToolbarGroup("bad set", 4, 0, 1, 1, "x"), -1);
}

TEST(WindowManagerLimits, DiagramModeBarsFit) {
  WindowManager m;
  testing::buildDiagramMenus(m);
  testing::buildDiagramToolbar(m);
  EXPECT_EQ(m.menuCount, 5);
  EXPECT_EQ(m.menus[0].itemCount, 11);
  EXPECT_EQ(m.toolbarCount, 29);
  // The command is looked up among the groups' options: 176 is option 1 of group 0, so that option
  // becomes the selected one and group 0 the active one of set 0.
  EXPECT_TRUE(m.selectToolbarCommand(176));
  EXPECT_EQ(m.activeGroup[0], 0);
  EXPECT_EQ(m.toolbar[0].selected, 1);
  EXPECT_FALSE(m.selectToolbarCommand(4242));
}

TEST(WindowManagerWindows, SixteenSlotsTheSeventeenthRefused) {
  WindowManager m;
  std::vector<std::unique_ptr<Window>> ws;
  for (int i = 0; i < 17; ++i) ws.push_back(makeWindow(200 + i));
  // A newly opened window takes slot 0 and moves the others one back, so after sixteen calls the
  // last window is in front and the first in slot 15.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(m.openWindow(*ws[i], 10 + i));
  EXPECT_FALSE(m.openWindow(*ws[16], 99));
  EXPECT_EQ(ws[16]->owner, nullptr);
  EXPECT_EQ(m.windowInSlot(0), ws[15].get());
  EXPECT_EQ(m.windowInSlot(15), ws[0].get());
  m.closeWindow(*ws[3]);
  EXPECT_TRUE(m.openWindow(*ws[16], 99));
  EXPECT_EQ(m.windowInSlot(0), ws[16].get());
}

TEST(WindowManagerWindows, ReopeningNeitherMovesNorRestartsTheFadeIn) {
  WindowManager m;
  auto a = makeWindow(201), b = makeWindow(202);
  m.openWindow(*a, 100);
  m.openWindow(*b, 200);
  EXPECT_FALSE(m.openWindow(*a, 300));
  EXPECT_EQ(a->openTime, 100u);
  EXPECT_EQ(m.windowInSlot(0), b.get());
  EXPECT_EQ(a->owner, &m);
}

TEST(WindowManagerWindows, ClosingReleasesButtonsAndTheNextBecomesActive) {
  WindowManager m;
  auto a = makeWindow(201), b = makeWindow(202);
  addButton(*b, 10, {0, 0, 10, 10}, "", "OK");
  // Set by hand to stand for a button still held down when its window closes.
  widgetDataAs<ButtonData>(*b, 10)->pressed = 1;
  m.openWindow(*a, 0);
  m.openWindow(*b, 0);
  m.closeWindow(*b);
  EXPECT_EQ(b->owner, nullptr);
  EXPECT_EQ(widgetDataAs<ButtonData>(*b, 10)->pressed, 0);
  EXPECT_EQ(m.windowInSlot(0), a.get());
  EXPECT_EQ(m.windowInSlot(1), nullptr);
}

TEST(WindowManagerWindows, ModalReplacementAndCloseAll) {
  WindowManager m;
  auto a = makeWindow(111), b = makeWindow(115), c = makeWindow(201);
  addButton(*a, 10, {0, 0, 10, 10}, "", "OK");
  widgetDataAs<ButtonData>(*a, 10)->pressed = 1;
  m.showModal(a.get());
  EXPECT_EQ(a->owner, &m);
  // A second modal window takes the place of the first, which is closed as by a normal close:
  // owner cleared, held button released.
  m.showModal(b.get());
  EXPECT_EQ(m.modal(), b.get());
  EXPECT_EQ(a->owner, nullptr);
  EXPECT_EQ(widgetDataAs<ButtonData>(*a, 10)->pressed, 0);
  m.openWindow(*c, 0);
  m.closeAll();
  EXPECT_EQ(m.modal(), nullptr);
  EXPECT_EQ(m.windowInSlot(0), nullptr);
  EXPECT_EQ(b->owner, nullptr);
  EXPECT_EQ(c->owner, nullptr);
}

TEST(WindowManagerWindows, DragStaysOnScreen) {
  WindowManager m;
  m.setScreenSize(1024, 700);
  auto w = makeWindow(201, {100, 100, 300, 200});
  m.openWindow(*w, 0);
  int dx = 0, dy = 0;
  EXPECT_TRUE(m.dragWindow(201, 10, 20, dx, dy));
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 20);
  EXPECT_EQ(w->left, 110);
  EXPECT_EQ(w->top, 120);
  // The axes are judged separately, and a step that goes too far is dropped whole, not shortened:
  // 110 - 200 is below 0 and 120 - 100 is below 46.
  m.dragWindow(201, -200, -100, dx, dy);
  EXPECT_EQ(dx, 0) << "the left edge would leave the screen";
  EXPECT_EQ(dy, 0) << "the top would rise above 46";
  // Horizontally 310 + 713 gives 1023, the last allowed right edge at width 1024; vertically 220 +
  // 499 gives 719, past the height 700.
  m.dragWindow(201, 713, 499, dx, dy);
  EXPECT_EQ(dx, 713);
  EXPECT_EQ(dy, 0) << "the bottom would reach the screen height";
  EXPECT_EQ(w->right, 1023);
  m.dragWindow(201, 1, 0, dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_FALSE(m.dragWindow(999, 1, 1, dx, dy));
}

TEST(WindowManagerState, ResetEmptiesAllButThePanelVisibility) {
  WindowManager m;
  testing::buildDiagramMenus(m);
  testing::buildDiagramToolbar(m);
  m.selectToolbarCommand(176);
  auto w = makeWindow(201), modal = makeWindow(111);
  m.openWindow(*w, 0);
  m.showModal(modal.get());
  m.openTextPopup("a", 1, "h", 0, 100, 0, 0, 0);
  m.setOverlayPosition(1, 2, 3, 0);
  m.startRubberBand(5, 5);
  m.meshPanel.expandedGroup = 2;
  // The panel starts out visible, so hiding it here lets the last check tell a kept value from one
  // set back to the default.
  m.setMeshPanelVisible(false, 10);
  m.reset();
  EXPECT_EQ(m.menuCount, 0);
  EXPECT_EQ(m.toolbarCount, 0);
  EXPECT_EQ(m.activeGroup[0], -1);
  EXPECT_EQ(m.windowInSlot(0), nullptr);
  EXPECT_EQ(m.modal(), nullptr);
  EXPECT_FALSE(m.popup.open);
  EXPECT_EQ(m.overlay.mode, OVERLAY_NONE);
  EXPECT_FALSE(m.rubberBand);
  EXPECT_EQ(m.meshPanel.expandedGroup, -1);
  EXPECT_FALSE(m.meshPanel.visible);
}

TEST(WindowManagerState, OverlaySettersKeepTheirValues) {
  WindowManager m;
  // Angles are brought into one turn before they are stored: -30 + 360 is 330 and 725 - 2 * 360 is
  // 5.
  m.setOverlayAngle(-30.0f, 5);
  EXPECT_EQ(m.overlay.mode, OVERLAY_ANGLE);
  EXPECT_FLOAT_EQ(m.overlay.values[0], 330.0f);
  m.setOverlayAngle(725.0f, 5);
  EXPECT_FLOAT_EQ(m.overlay.values[0], 5.0f);
  const uint8_t a[4] = {10, 0, 0, 0};
  m.setOverlayNetwork("LAN", true, a, 8, 300, 300, 200);
  EXPECT_STREQ(m.overlay.line2, "Net Address: 10.0.0.0/8");
  m.setOverlayNetwork("LAN", false, a, 8, 300, 300, 200);
  EXPECT_STREQ(m.overlay.line2, "No IPv4 net defined");
  const uint8_t mg[4] = {192, 168, 1, 1};
  m.setOverlayDevice("R1", mg, 1, 1, 1);
  EXPECT_EQ(m.overlay.mode, OVERLAY_DEVICE);
  EXPECT_STREQ(m.overlay.line2, "Mgmt IP: 192.168.1.1");
  m.setOverlayMonitor("PING R1", false, mg, true, "PING monitor", 1, 1, 1);
  EXPECT_STREQ(m.overlay.line2, "No IPv4 defined");
  EXPECT_STREQ(m.overlay.line3, "PING monitor");
  EXPECT_EQ(m.overlay.state, 1);
  m.clearOverlay();
  EXPECT_EQ(m.overlay.mode, OVERLAY_NONE);
}

class Moving : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::buildDiagramMenus(m);
    testing::buildDiagramToolbar(m);
  }
  WindowManager m;
};

TEST_F(Moving, HoverRecordsMenusGroupsAndTheirTimes) {
  EXPECT_TRUE(m.routeMove(95, 10, 100));
  EXPECT_EQ(m.hoveredMenu, 1);
  // The pointer is then over the third header, but a disabled menu counts as no hover.
  m.setMenuEnabled(2, false);
  m.routeMove(185, 10, 110);
  EXPECT_EQ(m.hoveredMenu, -1) << "only enabled menus are hovered";
  EXPECT_TRUE(m.routeMove(24 * 5 + 10, 30, 200));
  EXPECT_EQ(m.hoveredGroup, 5);
  EXPECT_EQ(m.hoveredGroupTime, 200u);
  m.routeMove(24 * 5 + 12, 31, 300);
  EXPECT_EQ(m.hoveredGroupTime, 200u) << "the time is taken when the group changes";
  EXPECT_FALSE(m.routeMove(600, 600, 400));
  EXPECT_EQ(m.hoveredGroup, -1);
}

TEST_F(Moving, HoverUnrollsAListThatStaysWhileThePointerIsOverIt) {
  m.routeMove(24 * 3 + 10, 30, 100);  // "Connector", five options
  EXPECT_EQ(m.unrolledGroup, 3);
  EXPECT_EQ(m.unrolledTime, 100u);
  // List rows are 19 pixels high and start at y 44: 19 * 3 + 5 lies in row 3, so option 3 is
  // hovered.
  EXPECT_TRUE(m.routeMove(24 * 3 + 10, 44 + 19 * 3 + 5, 200)) << "over the list: the interface";
  EXPECT_EQ(m.unrolledGroup, 3);
  EXPECT_EQ(m.hoveredOption, 3);
  EXPECT_EQ(m.hoveredOptionTime, 200u);
  m.routeMove(24 * 3 + 10, 30, 300);
  EXPECT_EQ(m.unrolledGroup, 3);
  m.routeMove(24 * 5 + 10, 30, 400);  // "Select": one option
  EXPECT_EQ(m.unrolledGroup, -1);
  m.routeMove(24 * 0 + 10, 30, 500);
  EXPECT_EQ(m.unrolledGroup, 0);
  m.routeMove(500, 500, 600);
  EXPECT_EQ(m.unrolledGroup, -1) << "rolled up as soon as the pointer is elsewhere";
}

TEST_F(Moving, PopupHoverAndLeaving) {
  m.openTextPopup("a", 1, "h", 300, 300, 0, 0, 0);
  m.addPopupItem("b", 2, 0);
  // The header and the rows are 16 pixels high, so the second item starts at y 332; y 305 is still
  // in the header and hovers none.
  EXPECT_TRUE(m.routeMove(310, 300 + 16 + 16 + 3, 10));
  EXPECT_EQ(m.popup.hovered, 1);
  m.routeMove(310, 305, 20);
  EXPECT_EQ(m.popup.hovered, -1);
  EXPECT_FALSE(m.routeMove(600, 600, 30));
  EXPECT_FALSE(m.popup.open) << "the pop-up closes when the mouse leaves it";
}

TEST_F(Moving, WindowsPanelAndModal) {
  auto w = makeWindow(201, {400, 400, 600, 500});
  m.openWindow(*w, 0);
  EXPECT_TRUE(m.routeMove(500, 450, 1));
  // One collapsed group gives one row from y 56, 15 pixels high, so y 60 is on the panel and y 80
  // below it.
  m.meshCatalog.groups.push_back({"G", {}});
  EXPECT_TRUE(m.routeMove(50, 60, 1));
  EXPECT_FALSE(m.routeMove(50, 80, 1));
  auto modal = makeWindow(115);
  m.showModal(modal.get());
  EXPECT_TRUE(m.routeMove(900, 650, 1)) << "with a modal window every position counts";
}

TEST(WindowManagerKeys, KeysGoToTheModalWindowElseToTheTopWindow) {
  WindowManager m;
  auto top = makeWindow(201), modal = makeWindow(115);
  addEditBox(*top, 1, {0, 0, 100, 15}, "", 0, 0, 0);
  addEditBox(*modal, 1, {0, 0, 100, 15}, "", 0, 0, 0);
  UiHit hit;
  EXPECT_FALSE(m.routeKey(nullptr, 0, L'a', false, false, hit));
  m.openWindow(*top, 0);
  EXPECT_FALSE(m.routeKey(nullptr, 0, L'a', false, false, hit)) << "nothing has the focus yet";
  // focusIndex is a position in the widget list, not an id: 0 is the edit box whose id is 1.
  top->focusIndex = 0;
  EXPECT_TRUE(m.routeKey(nullptr, 0, L'a', false, false, hit));
  EXPECT_EQ(hit.code, HIT_WINDOW);
  EXPECT_EQ(hit.id, 201);
  modal->focusIndex = 0;
  m.showModal(modal.get());
  EXPECT_TRUE(m.routeKey(nullptr, 0, L'b', false, false, hit));
  EXPECT_EQ(hit.id, 115);
  EXPECT_STREQ(widgetText(*modal, 1), "b");
  EXPECT_STREQ(widgetText(*top, 1), "a");
  // Ctrl+V comes with the control character 0x16. The key counts as taken, yet the character is
  // not typed into the box.
  EXPECT_TRUE(m.routeKey(nullptr, KEY_CODE_V, 0x16, true, false, hit)) << "no clipboard: pastes nothing";
  EXPECT_STREQ(widgetText(*modal, 1), "b");
}

}  // namespace
}  // namespace topo
