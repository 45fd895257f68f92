/*
 * Checks how windows that belong to diagram objects are identified, kept in a list and closed. An
 * id packs a type and an object index, and the list looks windows up by that id. A click travels
 * from WindowManager::routeClick, which fills a UiHit, to dispatchObjectWindow, which either
 * closes the window or reports it to the caller. The list and the manager work on the same Window,
 * so the tests follow each close in both places: the list's count and the manager's slot 0.
 */
#include <gtest/gtest.h>

#include "ui/object_windows.h"
#include "ui/window_manager.h"

namespace topo {
namespace {

TEST(ObjectWindowIds, TypeInTheTopByteIndexInTheLow16Bits) {
  int32_t id = objectWindowId(OBJWIN_INTERFACES, 513);
  // 513 is 0x0201, so the index fills the low bytes and the type value 5 lands in the top one.
  EXPECT_EQ(id, 0x05000201);
  EXPECT_EQ(objectWindowType(id), OBJWIN_INTERFACES);
  EXPECT_EQ(objectWindowIndex(id), 513);
  EXPECT_STREQ(objectWindowTitleFormat(OBJWIN_ELEMENT_PROPERTIES), "Properties of %s");
  EXPECT_STREQ(objectWindowTitleFormat(OBJWIN_TEXT_PROPERTIES), "Edit Text Properties");
  // 0x13 is one past the highest known type and 0 is below the first. Both give a null format, so
  // a caller has to check before formatting with it.
  EXPECT_EQ(objectWindowTitleFormat(0x13), nullptr);
  EXPECT_EQ(objectWindowTitleFormat(0), nullptr);
}

TEST(ObjectWindowList, OpeningAgainRebuildsAndClosesTheOldOne) {
  WindowManager m;
  ObjectWindows list;
  int32_t id = objectWindowId(OBJWIN_ELEMENT_DATA, 3);
  EXPECT_EQ(list.openObjectWindow(objectWindowId(OBJWIN_MONITORS, 1), "Monitors of R", {0, 60, 200, 200}, 1), 0);
  ASSERT_EQ(list.openObjectWindow(id, "R1 Data", {100, 100, 400, 300}, 5), 1);
  Window* first = list.find(id);
  addLabel(*first, 5, {}, "old field");
  ASSERT_TRUE(m.openWindow(*first, 5));
  // Rebuilding frees the window behind `first`, so that pointer must not be used from here on. The
  // result is 1 again because the new window is once more the second of two.
  EXPECT_EQ(list.openObjectWindow(id, "R1 Data", {100, 100, 400, 300}, 9), 1);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(m.windowInSlot(0), nullptr) << "the old window was closed before it was freed";
  Window* second = list.find(id);
  EXPECT_TRUE(second->widgets.empty());
  EXPECT_EQ(second->openTime, 9u);
  EXPECT_TRUE(second->isBuilt);
}

TEST(ObjectWindowList, CloseMovesTheLaterOnesUp) {
  WindowManager m;
  ObjectWindows list;
  // Positions and object indices start out equal, so after index 1 is closed, finding index 2 at
  // position 1 proves the move.
  for (uint16_t i = 0; i < 3; ++i) list.openObjectWindow(objectWindowId(OBJWIN_GRAPHS, i), "G", {}, 0);
  m.openWindow(*list.at(1), 0);
  list.closeObjectWindow(objectWindowId(OBJWIN_GRAPHS, 1));
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.at(1)->id, objectWindowId(OBJWIN_GRAPHS, 2));
  EXPECT_EQ(m.windowInSlot(0), nullptr);
  list.closeObjectWindow(12345);  // no window has the id: nothing happens
  EXPECT_EQ(list.count(), 2);
  m.openWindow(*list.at(0), 0);
  list.closeAllObjectWindows();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(m.windowInSlot(0), nullptr);
}

TEST(ObjectWindowDispatch, CloseBoxAndCancelCloseOtherClicksGoToTheOwner) {
  WindowManager m;
  ObjectWindows list;
  const int32_t id = objectWindowId(OBJWIN_OSPF, 7);
  // Opened through a lambda because the CANCEL click below destroys the window and the close box
  // needs a new one.
  auto open = [&] {
    list.openObjectWindow(id, "R1 OSPF", {100, 100, 400, 300}, 0);
    Window* w = list.find(id);
    addButton(*w, kObjectWindowOk, {10, 100, 60, 115}, "", "OK");
    addButton(*w, kObjectWindowCancel, {70, 100, 120, 115}, "", "CANCEL");
    addButton(*w, kObjectWindowApply, {130, 100, 180, 115}, "", "APPLY");
    m.openWindow(*w, 0);
    return w;
  };
  Window* w = open();
  UiHit hit;
  // Widget rectangles start below the 15-pixel title bar: (240, 220) is (140, 105) in the content,
  // inside APPLY's 130-180 by 100-115.
  ASSERT_TRUE(m.routeClick(nullptr, 100 + 140, 100 + 15 + 105, 0, hit));  // APPLY
  ObjectWindowAction a = dispatchObjectWindow(list, hit.code, hit.id);
  EXPECT_EQ(a.kind, ObjectWindowAction::ForOwner);
  EXPECT_EQ(a.type, OBJWIN_OSPF);
  EXPECT_EQ(a.objectIndex, 7);
  // An action for the owner leaves the window open, so the pointer it carries is still valid.
  // After Closed, `w` no longer is.
  EXPECT_EQ(a.window, w);
  EXPECT_EQ(a.widgetId, kObjectWindowApply);

  m.routeClick(nullptr, 100 + 80, 100 + 15 + 105, 0, hit);  // CANCEL
  EXPECT_EQ(dispatchObjectWindow(list, hit.code, hit.id).kind, ObjectWindowAction::Closed);
  EXPECT_EQ(list.find(id), nullptr);
  EXPECT_EQ(m.windowInSlot(0), nullptr);

  open();
  // The right edge is at 400, so x 395 falls in the close box at the end of the title bar.
  m.routeClick(nullptr, 395, 105, 0, hit);  // the close box
  ASSERT_EQ(hit.code, HIT_CLOSE_BOX);
  EXPECT_EQ(dispatchObjectWindow(list, hit.code, hit.id).kind, ObjectWindowAction::Closed);
  EXPECT_EQ(list.count(), 0);
}

TEST(ObjectWindowDispatch, IgnoredCases) {
  ObjectWindows list;
  // The list accepts a type it has no title for; it is the dispatch that ignores it.
  list.openObjectWindow(objectWindowId(0x13, 1), "Unknown type", {}, 0);
  list.openObjectWindow(objectWindowId(OBJWIN_ELEVATION, 1), "Elevation Properties", {}, 0);
  EXPECT_EQ(dispatchObjectWindow(list, 5, objectWindowId(0x13, 1)).kind, ObjectWindowAction::Ignored)
      << "types above 0x12";
  EXPECT_EQ(dispatchObjectWindow(list, 5, objectWindowId(OBJWIN_ELEVATION, 2)).kind,
            ObjectWindowAction::Ignored)
      << "no window has the id";
  EXPECT_EQ(dispatchObjectWindow(list, 5, 124).kind, ObjectWindowAction::Ignored) << "a fixed window";
  // This window exists and its type is known, so the hit code alone decides here.
  EXPECT_EQ(dispatchObjectWindow(list, 7, objectWindowId(OBJWIN_ELEVATION, 1)).kind,
            ObjectWindowAction::Ignored)
      << "a title-bar click is the diagram mode's drag";
  EXPECT_EQ(list.count(), 2);
}

}  // namespace
}  // namespace topo
