/*
 * Checks the window and widget functions on plain Window objects: building, cutting of texts,
 * lookup by id or position, edit validation, list scrolling, removal and copying. A window takes
 * widgets after buildWindow has accepted it, so the tests build first, mostly through built. The
 * last two add a WindowManager, because clearing or destroying a shown window must also take it
 * out of its manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/window.h"
#include "ui/window_manager.h"

namespace topo {
namespace {

// Returns the same window, which must not be built yet, since a second build is refused.
Window& built(Window& w, int id = 300) {
  buildWindow(w, "Test", id, {100, 100, 500, 400}, 0);
  return w;
}

TEST(WindowBuild, BuildOnceAndAddRefusedUntilBuilt) {
  Window w;
  EXPECT_FALSE(addLabel(w, 5, {0, 0, 10, 10}, "x")) << "a window that is not built takes nothing";
  EXPECT_TRUE(buildWindow(w, "Quit", 115, {300, 140, 700, 255}, 42));
  // Refused as a whole: title, id and time are still those of the first call.
  EXPECT_FALSE(buildWindow(w, "Again", 1, {0, 0, 1, 1}, 0));
  EXPECT_STREQ(w.title, "Quit");
  EXPECT_EQ(w.id, 115);
  EXPECT_EQ(w.openTime, 42u);
  EXPECT_EQ(w.focusIndex, -1);
  clearWindow(w);
  EXPECT_FALSE(w.isBuilt);
  EXPECT_TRUE(buildWindow(w, "Again", 1, {0, 0, 1, 1}, 0));
}

TEST(WindowBuild, TextsAreCutToTheirFields) {
  Window w;
  // Longer than their fields, which keep 127 characters of a title, 255 of a text or caption and
  // 511 of a command.
  std::string longTitle(400, 't'), longText(400, 'x'), longCommand(900, 'c');
  buildWindow(w, longTitle.c_str(), 1, {0, 0, 100, 100}, 0);
  EXPECT_EQ(std::strlen(w.title), 127u);
  addLabel(w, 5, {}, longText.c_str());
  addButton(w, 10, {}, longCommand.c_str(), longText.c_str());
  addEditBox(w, 11, {}, longText.c_str(), 0, 0, 0);
  EXPECT_EQ(std::strlen(widgetText(w, 5)), 255u);
  auto* b = widgetDataAs<ButtonData>(w, 10);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::strlen(b->command), 511u);
  EXPECT_EQ(std::strlen(b->caption), 255u);
  EXPECT_EQ(std::strlen(widgetText(w, 11)), 255u);
}

TEST(WindowQueries, ByIdFirstMatchAndKinds) {
  Window w;
  built(w);
  addLabel(w, 5, {}, "first");
  // Duplicate ids are accepted, and a lookup by id finds the one added first.
  addLabel(w, 5, {}, "second");
  // The value 99 is below the minimum 100, so the box is invalid from the start.
  addEditBox(w, 7, {}, "99", VALIDATE_INTEGER, 100, 2000);
  addListBox(w, 8, {0, 0, 100, 100}, {{kNoRowIcon, "a"}, {3, "b"}}, -1);
  addButton(w, 9, {}, "OK", "Okay");
  addCheckBox(w, 10, {}, 1, "Check");
  EXPECT_STREQ(widgetText(w, 5), "first");
  EXPECT_EQ(widgetKind(w, 7), int(WidgetKind::EditBox));
  EXPECT_EQ(widgetKind(w, 99), 0);
  EXPECT_EQ(widgetData(w, 99), nullptr);
  EXPECT_EQ(widgetText(w, 7), nullptr) << "an invalid edit box has no text";
  EXPECT_FALSE(isWidgetValid(w, 7));
  EXPECT_TRUE(isWidgetValid(w, 5));
  EXPECT_EQ(widgetText(w, 8), nullptr) << "no row selected";
  widgetDataAs<ListBoxData>(w, 8)->selected = 1;
  EXPECT_STREQ(widgetText(w, 8), "b");
  EXPECT_STREQ(widgetText(w, 9), "Okay");
  EXPECT_EQ(widgetText(w, 10), nullptr);
  EXPECT_EQ(widgetDataAs<ButtonData>(w, 5), nullptr) << "typed access checks the kind";
  EXPECT_EQ(focusedWidgetId(w), kNoFocusedWidget);
  EXPECT_EQ(widgetKindAt(w, 1), int(WidgetKind::Label));
  EXPECT_EQ(widgetKindAt(w, 99), 0);
  EXPECT_EQ(widgetDataAt(w, -1), nullptr);
}

TEST(WindowQueries, EditTextChangedBehindTheBoxIsRevalidatedOnQuery) {
  Window w;
  built(w);
  addEditBox(w, 7, {}, "150", VALIDATE_INTEGER, 100, 2000);
  ASSERT_STREQ(widgetText(w, 7), "150");
  // Changes the stored text without setEditText. The query checks it again, and 5 is below the
  // minimum 100.
  std::strcpy(widgetDataAs<EditBoxData>(w, 7)->text, "5");
  EXPECT_EQ(widgetText(w, 7), nullptr);
  EXPECT_TRUE(setEditText(w, 7, "1500"));
  EXPECT_STREQ(widgetText(w, 7), "1500");
}

TEST(WindowBuild, ListBoxFirstVisibleRowKeepsTheListEndAtTheBottom) {
  // 100 pixels show 6 rows, so the first visible row is the selection, at most count - 6 and at
  // least 0: selection 18 of 20 gives 14, and 3 rows give -3, raised to 0.
  struct Case {
    int count, selected, height, first;
  } cases[] = {
      {20, 0, 100, 0},    // selection at the top
      {20, 5, 100, 5},    // enough rows below the selection
      {20, 18, 100, 14},  // only 2 rows below: lowered so 6 rows end at the bottom
      {3, 2, 100, 0},     // everything fits: never below 0
      {20, -1, 100, 0},   // no selection
  };
  for (const Case& c : cases) {
    Window w;
    built(w);
    std::vector<ListRow> rows;
    for (int i = 0; i < c.count; ++i) rows.push_back({kNoRowIcon, "row " + std::to_string(i)});
    ASSERT_TRUE(addListBox(w, 3, {0, 0, 100, c.height}, rows, c.selected));
    auto* l = widgetDataAs<ListBoxData>(w, 3);
    EXPECT_EQ(l->firstVisible, c.first) << c.count << " rows, selected " << c.selected;
    EXPECT_EQ(l->lastHit, -1);
  }
}

TEST(WindowBuild, ListBoxRejectsRowsThatDoNotHoldTheCount) {
  Window w;
  built(w);
  // A row is an icon byte, its text and a zero byte. Asking for two rows fails and adds nothing;
  // asking for one uses just the first 3 bytes, and those are what is stored.
  const uint8_t rows[] = {0xFF, 'a', 0, 0xFF, 'b'};  // the second row has no zero byte
  EXPECT_FALSE(addListBox(w, 3, {0, 0, 100, 100}, 2, 0, rows, sizeof rows));
  EXPECT_TRUE(w.widgets.empty());
  EXPECT_TRUE(addListBox(w, 3, {0, 0, 100, 100}, 1, 0, rows, sizeof rows));
  EXPECT_EQ(widgetDataAs<ListBoxData>(w, 3)->rows.size(), 3u);
}

TEST(WindowBuild, OptionListFromCellsAndFromTexts) {
  Window w;
  built(w);
  // Cells have a fixed size, so option i starts at i * kOptionTextSize whatever the length of the
  // text before it.
  char cells[2 * kOptionTextSize] = {};
  std::strcpy(cells, "Perspective");
  std::strcpy(cells + kOptionTextSize, "Orthogonal");
  ASSERT_TRUE(addOptionList(w, 10, {100, 30, 200, 60}, 2, 1, cells));
  ASSERT_TRUE(addOptionList(w, 11, {}, {"Slow", "Slow/Medium", "Medium", "Medium/Fast", "Fast"}, 2));
  auto* a = widgetDataAs<OptionListData>(w, 10);
  auto* b = widgetDataAs<OptionListData>(w, 11);
  EXPECT_EQ(a->count, 2);
  EXPECT_STREQ(a->options[1].data(), "Orthogonal");
  EXPECT_EQ(b->count, 5);
  EXPECT_EQ(b->selected, 2);
  EXPECT_STREQ(b->options[3].data(), "Medium/Fast");
  EXPECT_FALSE(addOptionList(w, 12, {}, -1, 0, cells));
}

TEST(WindowChange, RemoveWidgetsKeepsOrderAndFocus) {
  Window w;
  built(w);
  addLabel(w, 5, {}, "a");
  addEditBox(w, 6, {}, "", 0, 0, 0);
  addLabel(w, 5, {}, "b");
  addButton(w, 7, {}, "", "B");
  // A position, not an id. Removing the labels at 0 and 2 moves the button from 3 to 1, and
  // focusIndex must follow or it would point past the end.
  w.focusIndex = 3;  // the button
  removeWidgets(w, 5);
  ASSERT_EQ(w.widgets.size(), 2u);
  EXPECT_EQ(w.widgets[0]->id, 6);
  EXPECT_EQ(w.widgets[1]->id, 7);
  EXPECT_EQ(focusedWidgetId(w), 7) << "the focus follows its widget";
  removeWidgets(w, 7);
  EXPECT_EQ(focusedWidgetId(w), kNoFocusedWidget);
}

TEST(WindowChange, CopyWidgetsCopiesPayloadsIndependently) {
  Window a, b;
  built(a);
  built(b, 301);
  addEditBox(a, 6, {}, "abc", 0, 0, 0);
  addButton(a, 7, {}, "CMD", "Cap");
  widgetDataAs<ButtonData>(a, 7)->pressed = 1;
  const int32_t values[6] = {1, 2, 3, 4, 5, 6};
  addTextArea(a, 8, {}, "text", 1, values);
  ASSERT_TRUE(copyWidgets(a, b));
  ASSERT_EQ(b.widgets.size(), 3u);
  // Changes the source after the copy; a shared payload would show the new text in b too.
  std::strcpy(widgetDataAs<EditBoxData>(a, 6)->text, "changed");
  EXPECT_STREQ(widgetText(b, 6), "abc");
  EXPECT_EQ(widgetDataAs<ButtonData>(b, 7)->pressed, 0);
  EXPECT_EQ(widgetDataAs<TextAreaData>(b, 8)->values[5], 6);
  EXPECT_STREQ(widgetText(b, 8), "text");
  EXPECT_EQ(widgetDataAs<TextAreaData>(b, 8)->capacity, 4 + 256);
}

TEST(WindowChange, ClearingAShownWindowClosesItFirst) {
  WindowManager m;
  Window w;
  built(w);
  addButton(w, 10, {}, "OK", "OK");
  ASSERT_TRUE(m.openWindow(w, 0));
  clearWindow(w);
  EXPECT_FALSE(m.isOpen(w));
  EXPECT_EQ(w.owner, nullptr);
  EXPECT_TRUE(w.widgets.empty());
}

TEST(WindowChange, DestroyingAShownWindowTakesItOutOfItsManager) {
  WindowManager m;
  // On the heap, so that its destruction can be timed with delete after the inner scope has ended
  // w.
  Window* modal = new Window;
  {
    Window w;
    built(w);
    m.openWindow(w, 0);
    built(*modal, 2);
    m.showModal(modal);
  }
  // By now w is gone; the slot would hold a dangling pointer if destroying the window did not take
  // it out of the manager.
  EXPECT_EQ(m.windowInSlot(0), nullptr);
  delete modal;
  EXPECT_EQ(m.modal(), nullptr);
}

}  // namespace
}  // namespace topo
