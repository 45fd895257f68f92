/*
 * Feeds clicks and keys straight into a single window and reads the result from its widgets' data.
 * clickWindow finds the part that was hit, moves the focus and updates the widget under the point;
 * keyToWindow then acts on the focused widget, so a test either clicks first or sets focusIndex
 * itself. Text widgets keep a cursor, and list boxes keep a selection together with the first
 * visible row. Some widgets measure their rows or bars from the window top instead of the content
 * origin, so the click positions are written out as sums.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/window.h"

// Windows here sit at (100,100)-(500,400): the content origin is (100,115). Without a graphics
// context, text is measured at 8 pixels per character.
namespace topo {
namespace {

// Builds a new window for each test, so focus, selections and cursors do not carry over.
class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override { buildWindow(w, "Input", 300, {100, 100, 500, 400}, 0); }
  // Folds the two results of clickWindow into one: the hit code, or -1 when the point is outside
  // the window.
  int click(int x, int y) {
    int code = -1;
    return clickWindow(w, x, y, nullptr, code) ? code : -1;
  }
  // Returns whether the window used the key, which several tests check as well as the effect.
  // Special keys go in as `k`, typed characters as `ch` with key code 0.
  bool key(int k, wchar_t ch = 0, bool ctrl = false, bool shift = false, const char* clip = nullptr) {
    return keyToWindow(w, k, ch, ctrl, shift, clip);
  }
  void type(const char* s) {
    for (; *s; ++s) key(0, static_cast<wchar_t>(*s));
  }
  Window w;
};

TEST_F(WindowInput, HitCodesOfTitleBarCloseBoxAndContent) {
  EXPECT_EQ(click(99, 200), -1);
  EXPECT_EQ(click(300, 401), -1);
  EXPECT_EQ(click(490, 105), WINDOW_HIT_CLOSE_BOX);
  // The close box is the last 15 pixels of the title bar and includes x 485; one pixel to the left
  // counts as the bar.
  EXPECT_EQ(click(485, 100), WINDOW_HIT_CLOSE_BOX);
  EXPECT_EQ(click(484, 105), WINDOW_HIT_TITLE_BAR);
  EXPECT_EQ(click(300, 114), WINDOW_HIT_TITLE_BAR);
  EXPECT_EQ(click(300, 115), WINDOW_HIT_CONTENT);
  EXPECT_EQ(focusedWidgetId(w), kNoFocusedWidget);
}

// The two buttons share a rectangle, so the order in which they were added decides which gets the
// click. The group box comes first and covers part of the same area, yet must not take it.
TEST_F(WindowInput, FirstWidgetUnderTheClickTakesItGroupBoxesSkipped) {
  addGroupBox(w, 4, {0, 0, 300, 200}, "Group");
  addButton(w, 10, {68, 120, 132, 140}, "NEWNETWORK", "CREATE");
  addButton(w, 11, {68, 120, 132, 140}, "OTHER", "Hidden");
  EXPECT_EQ(click(100 + 100, 115 + 130), WINDOW_HIT_CONTENT);
  EXPECT_EQ(focusedWidgetId(w), 10);
  EXPECT_EQ(widgetDataAs<ButtonData>(w, 10)->pressed, 1);
  EXPECT_EQ(widgetDataAs<ButtonData>(w, 11)->pressed, 0);
  // A click on content without a usable widget still counts as content, but it clears the focus.
  click(100 + 20, 115 + 20);  // only the group box lies there
  EXPECT_EQ(focusedWidgetId(w), kNoFocusedWidget);
  releaseButtons(w);
  EXPECT_EQ(widgetDataAs<ButtonData>(w, 10)->pressed, 0);
}

TEST_F(WindowInput, CloseBoxOfALinkedWindowTakesTheFirstEditBoxAsTitle) {
  addEditBox(w, 0, {10, 10, 200, 25}, "Router 1", 0, 0, 0);
  EXPECT_EQ(click(490, 105), WINDOW_HIT_CLOSE_BOX);
  EXPECT_STREQ(w.title, "Input") << "only a window linked to an element is renamed";
  // w is not an Element, so this works only as long as the click tests the pointer for null and
  // does not look through it.
  w.linkedObject = reinterpret_cast<Element*>(&w);  // any non-null element
  click(490, 105);
  EXPECT_STREQ(w.title, "Router 1");
}

// The row is the distance from the widget's top divided by 15: 74 gives 4, the last option, and 75
// gives 5. The rectangle is exactly 75 high, so that last click still reaches the widget and must
// leave the selection alone.
TEST_F(WindowInput, OptionListRowsAre15PixelsBelowTheTitle) {
  addOptionList(w, 10, {15, 25, 200, 100}, {"Slow", "Slow/Medium", "Medium", "Medium/Fast", "Fast"}, 2);
  auto* o = widgetDataAs<OptionListData>(w, 10);
  click(100 + 50, 100 + 15 + 25 + 0);
  EXPECT_EQ(o->selected, 0);
  click(100 + 50, 100 + 15 + 25 + 15 * 4 + 14);
  EXPECT_EQ(o->selected, 4);
  click(100 + 50, 100 + 15 + 25 + 15 * 5);  // inside the rectangle, past the last option
  EXPECT_EQ(o->selected, 4);
}

TEST_F(WindowInput, CheckBoxTogglesNearItsLeftEdgeOnly) {
  addCheckBox(w, 11, {10, 105, 240, 120}, 0, "Freeze Mouse While Move");
  auto* c = widgetDataAs<CheckBoxData>(w, 11);
  click(100 + 12, 115 + 110);
  EXPECT_EQ(c->state, 1);
  // 20 pixels from the left edge the click gives the box the focus without changing its state; 2
  // pixels and 0 pixels, as in the other clicks, toggle it.
  click(100 + 30, 115 + 110);  // on the caption
  EXPECT_EQ(c->state, 1);
  EXPECT_EQ(focusedWidgetId(w), 11);
  click(100 + 10, 115 + 105);
  EXPECT_EQ(c->state, 0);
}

// A bar's value is twice the click's distance from the widget's left edge: 100 gives 200 and 127
// gives 254, which still fits a byte. At 140 the result would be 280, so clicks that far right
// must change nothing.
TEST_F(WindowInput, ColorPickerBarsSetTwiceTheDistance) {
  addColorPicker(w, 11, {10, 20, 160, 65}, 64, 64, 64);
  auto* c = widgetDataAs<ColorPickerData>(w, 11);
  // Bars are measured from the window top plus the widget top: red 20-35, green 35-45, blue 50-60.
  click(100 + 10 + 100, 100 + 20 + 22);
  click(100 + 10 + 5, 100 + 20 + 40);
  click(100 + 10 + 127, 100 + 20 + 55);
  EXPECT_EQ(c->red, 200);
  EXPECT_EQ(c->green, 10);
  EXPECT_EQ(c->blue, 254);
  click(100 + 10 + 140, 100 + 20 + 22);  // beyond 128 pixels: the swatch
  // 47 falls in the gap after green ends at 45 and before blue starts at 50.
  click(100 + 10 + 50, 100 + 20 + 47);   // between green and blue
  EXPECT_EQ(c->red, 200);
  EXPECT_EQ(c->blue, 254);
}

TEST_F(WindowInput, ListBoxRowsAndScrollBar) {
  std::vector<ListRow> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({kNoRowIcon, "row " + std::to_string(i)});
  addListBox(w, 10, {20, 50, 185, 140}, rows, -1);  // 90 high: 6 rows visible
  auto* l = widgetDataAs<ListBoxData>(w, 10);
  // Rows are measured without the title bar's 15 pixels, unlike the scroll bar below. Adding 16
  // therefore lands one pixel below the list's upper edge on the screen.
  const int left = 100 + 20, top = 100 + 50;  // window top + widget top (rows are 16-30 below)
  click(left + 50, top + 16);
  EXPECT_EQ(l->selected, 0);
  EXPECT_EQ(l->lastHit, 0);
  // 33 pixels into the rows, and 33 / 15 is row 2.
  click(left + 50, top + 16 + 15 * 2 + 3);
  EXPECT_EQ(l->selected, 2);
  // The scroll bar: 15 pixels at the right edge, measured from the widget's screen top.
  const int barX = 100 + 185 - 5, screenTop = 115 + 50;
  click(barX, screenTop + 80);  // the down arrow (bottom 16 pixels)
  EXPECT_EQ(l->firstVisible, 1);
  // lastHit tells a click on a row from one on the scroll bar, which resets it to -1, while
  // `selected` stays.
  EXPECT_EQ(l->lastHit, -1);
  EXPECT_EQ(l->selected, 2) << "scrolling keeps the selection";
  click(barX, screenTop + 3);  // the up arrow
  EXPECT_EQ(l->firstVisible, 0);
  click(barX, screenTop + 3);
  EXPECT_EQ(l->firstVisible, 0) << "never above the first row";
  // 70 is just above the down arrow, which starts at 74 in the 90-pixel bar. A page is the 6
  // visible rows.
  click(barX, screenTop + 70);  // below the thumb: a page down
  EXPECT_EQ(l->firstVisible, 6);
  // The position goes 6, 12 and then stops at 14, which is 20 rows minus 6 visible.
  for (int i = 0; i < 5; ++i) click(barX, screenTop + 70);
  EXPECT_EQ(l->firstVisible, 14) << "never past count - visible rows";
  click(left + 50, top + 16);
  EXPECT_EQ(l->selected, 14) << "rows count from the first visible one";
}

TEST_F(WindowInput, ListBoxThatFitsHasNoScrollBar) {
  addListBox(w, 10, {20, 50, 185, 150}, {{kNoRowIcon, "a"}, {kNoRowIcon, "b"}, {kNoRowIcon, "c"}}, 0);
  auto* l = widgetDataAs<ListBoxData>(w, 10);
  // With three rows in a box 100 high the bar's strip belongs to the rows: 17 / 15 is row 1. The
  // click also gives the list the focus the keys below need.
  click(100 + 180, 100 + 50 + 16 + 15 + 2);  // the right edge is an ordinary row here
  EXPECT_EQ(l->selected, 1);
  key(KEY_CODE_UP);
  EXPECT_EQ(l->selected, 0);
  key(KEY_CODE_UP);
  EXPECT_EQ(l->selected, 2) << "Up on the first row wraps to the last";
  key(KEY_CODE_DOWN);
  EXPECT_EQ(l->selected, 0);
}

TEST_F(WindowInput, ListBoxKeysKeepTheSelectionVisible) {
  std::vector<ListRow> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({kNoRowIcon, "r"});
  addListBox(w, 10, {20, 50, 185, 140}, rows, 0);
  auto* l = widgetDataAs<ListBoxData>(w, 10);
  w.focusIndex = 0;
  key(KEY_CODE_UP);
  EXPECT_EQ(l->selected, 19);
  // Six rows fit, so 14 is the first row from which row 19 can be seen.
  EXPECT_EQ(l->firstVisible, 14) << "after wrapping to the last row the list shows its end";
  key(KEY_CODE_DOWN);
  EXPECT_EQ(l->selected, 0);
  EXPECT_EQ(l->firstVisible, 0);
  for (int i = 0; i < 7; ++i) key(KEY_CODE_DOWN);
  EXPECT_EQ(l->selected, 7);
  // The list scrolls just far enough: rows 2 to 7 are the six that end with the selection.
  EXPECT_EQ(l->firstVisible, 2);
}

TEST_F(WindowInput, EditBoxClickPlacesTheCursor) {
  addEditBox(w, 13, {10, 10, 200, 25}, "abcdef", 0, 0, 0);
  auto* e = widgetDataAs<EditBoxData>(w, 13);
  // Text starts 5 pixels inside the box. 26 pixels are 3.25 characters and round to 3; the next
  // click's 30 are 3.75 and round to 4.
  click(100 + 10 + 5 + 8 * 3 + 2, 115 + 15);  // near the boundary after "abc"
  EXPECT_EQ(e->cursor, 3);
  click(100 + 10 + 5 + 8 * 3 + 6, 115 + 15);  // nearer the next boundary
  EXPECT_EQ(e->cursor, 4);
  // Far beyond the 48 pixels of text, so the cursor stops at the end.
  click(100 + 190, 115 + 15);
  EXPECT_EQ(e->cursor, 6);
}

TEST_F(WindowInput, EditBoxClickUsesTheShiftOfAnOverlongText) {
  // The shift is 320 - (100 - 5) = 225, which puts the end of the text at the right edge of the
  // box. Ignoring it would put the cursor at 0 instead of 28.
  std::string text(40, 'x');  // 320 pixels in a 100-pixel box: shifted left by 225
  addEditBox(w, 13, {10, 10, 110, 25}, text.c_str(), 0, 0, 0);
  auto* e = widgetDataAs<EditBoxData>(w, 13);
  click(100 + 10 + 5, 115 + 15);
  EXPECT_EQ(e->cursor, 28) << "225 pixels shifted: the character at 225/8";
}

TEST_F(WindowInput, TypingRevalidatesTheEditBox) {
  addEditBox(w, 13, {10, 10, 200, 25}, "99", VALIDATE_INTEGER, 100, 2000);
  auto* e = widgetDataAs<EditBoxData>(w, 13);
  // 99 is below the minimum of 100. The flag has to follow each edit, so it turns true at 999 and
  // false again when a digit is deleted.
  EXPECT_FALSE(e->valid);
  w.focusIndex = 0;
  ASSERT_TRUE(key(KEY_CODE_END));
  EXPECT_TRUE(key(0, L'9'));
  EXPECT_TRUE(e->valid);
  EXPECT_STREQ(widgetText(w, 13), "999");
  key(KEY_CODE_HOME);
  key(KEY_CODE_DELETE);
  EXPECT_STREQ(e->text, "99");
  EXPECT_FALSE(e->valid);
  // One step right puts the cursor between the two digits, so Backspace removes the first and the
  // cursor returns to 0.
  key(KEY_CODE_RIGHT);
  key(KEY_CODE_BACKSPACE);
  EXPECT_STREQ(e->text, "9");
  EXPECT_EQ(e->cursor, 0);
  key(KEY_CODE_BACKSPACE);  // at the start: nothing to delete
  EXPECT_STREQ(e->text, "9");
  key(KEY_CODE_LEFT);
  EXPECT_EQ(e->cursor, 0);
  EXPECT_FALSE(key(KEY_CODE_RETURN, L'\r')) << "Return does nothing in an edit box";
  EXPECT_FALSE(key(0, 3)) << "control characters are not inserted";
  EXPECT_FALSE(key(0, 0x263A)) << "characters without a glyph byte are not inserted";
  EXPECT_STREQ(e->text, "9");
}

TEST_F(WindowInput, EditBoxStopsAt254CharactersTypedOrPasted) {
  addEditBox(w, 13, {10, 10, 200, 25}, "", 0, 0, 0);
  auto* e = widgetDataAs<EditBoxData>(w, 13);
  w.focusIndex = 0;
  for (int i = 0; i < 300; ++i) key(0, L'a');
  EXPECT_EQ(std::strlen(e->text), 254u);
  setEditText(w, 13, "");
  std::string clip;
  for (int i = 0; i < 400; ++i) clip += (i % 2) ? '\t' : 'b';  // control characters are skipped
  // 0x16 is the control character that comes with Ctrl+V. The paste must be recognised by key code
  // and Ctrl, and that character must not end up in the text.
  EXPECT_TRUE(key(KEY_CODE_V, 0x16, true, false, clip.c_str()));
  EXPECT_EQ(std::strlen(e->text), 200u);
  EXPECT_EQ(std::string(e->text), std::string(200, 'b'));
  // Only 54 of the 200 usable characters still fit, so a paste is cut at the limit instead of
  // being refused.
  EXPECT_TRUE(key(KEY_CODE_V, 0x16, true, false, clip.c_str()));
  EXPECT_EQ(std::strlen(e->text), 254u);
  EXPECT_TRUE(key(KEY_CODE_V, 0x16, true, false, nullptr)) << "an empty clipboard pastes nothing";
  EXPECT_EQ(std::strlen(e->text), 254u);
}

TEST_F(WindowInput, PasteInsertsAtTheCursor) {
  addEditBox(w, 13, {10, 10, 200, 25}, "10.0.1", VALIDATE_IPV4, 0, 0);
  auto* e = widgetDataAs<EditBoxData>(w, 13);
  w.focusIndex = 0;
  // Position 5 lies between "10.0." and "1". The line feed is dropped, so two characters go in and
  // the cursor moves to 7.
  e->cursor = 5;
  key(KEY_CODE_V, 0x16, true, false, "0.\n");
  EXPECT_STREQ(e->text, "10.0.0.1");
  EXPECT_TRUE(e->valid);
  EXPECT_EQ(e->cursor, 7);
}

// The label between the edit boxes must be skipped in both directions. The rectangles are empty
// because no click is involved.
TEST_F(WindowInput, TabMovesBetweenEditBoxesAndWraps) {
  addEditBox(w, 1, {}, "one", 0, 0, 0);
  addLabel(w, 5, {}, "label");
  addEditBox(w, 2, {}, "two!", 0, 0, 0);
  EXPECT_FALSE(key(KEY_CODE_TAB)) << "without a focused widget the key is not used";
  w.focusIndex = 0;
  EXPECT_TRUE(key(KEY_CODE_TAB));
  EXPECT_EQ(focusedWidgetId(w), 2);
  EXPECT_EQ(widgetDataAs<EditBoxData>(w, 2)->cursor, 4) << "the cursor goes to the end";
  key(KEY_CODE_TAB);
  EXPECT_EQ(focusedWidgetId(w), 1);
  key(KEY_CODE_TAB, 0, false, true);
  EXPECT_EQ(focusedWidgetId(w), 2) << "Shift+Tab goes back, wrapping";
}

TEST_F(WindowInput, TabWithoutEditBoxesLeavesTheFocus) {
  addLabel(w, 5, {}, "a");
  addButton(w, 10, {}, "", "OK");
  w.focusIndex = 1;
  // The key is reported as unused, so a caller can tell that nothing happened.
  EXPECT_FALSE(key(KEY_CODE_TAB));
  EXPECT_EQ(focusedWidgetId(w), 10);
}

TEST_F(WindowInput, TextAreaLinesHomeEndUpDown) {
  const int32_t values[6] = {};
  // CR and LF each end a line, so the three lines start at 0, 11 and 14 and the text ends at 19.
  addTextArea(w, 9, {10, 10, 300, 200}, "first line\rab\nthird", 0, values);
  auto* t = widgetDataAs<TextAreaData>(w, 9);
  w.focusIndex = 0;
  t->cursor = 7;  // "first l|ine"
  key(KEY_CODE_DOWN);
  EXPECT_EQ(t->cursor, 13) << "end of the shorter second line";
  // Column 7 was cut to 2 by the short line and is not remembered: the next step continues from
  // column 2, at 14 + 2.
  key(KEY_CODE_DOWN);
  EXPECT_EQ(t->cursor, 16) << "column 2 of the third line";
  key(KEY_CODE_DOWN);
  EXPECT_EQ(t->cursor, 16) << "no line below";
  key(KEY_CODE_END);
  EXPECT_EQ(t->cursor, 19);
  key(KEY_CODE_HOME);
  EXPECT_EQ(t->cursor, 14);
  key(KEY_CODE_UP);
  EXPECT_EQ(t->cursor, 11);
  key(KEY_CODE_UP);
  EXPECT_EQ(t->cursor, 0);
  key(KEY_CODE_UP);
  EXPECT_EQ(t->cursor, 0);
}

TEST_F(WindowInput, TextAreaGrowsAndKeepsLineEndsOfPastedText) {
  const int32_t values[6] = {};
  addTextArea(w, 9, {10, 10, 300, 200}, "", 0, values);
  auto* t = widgetDataAs<TextAreaData>(w, 9);
  w.focusIndex = 0;
  // The area starts out empty, so its buffer has to grow while typing. 600 characters and the
  // closing zero need a capacity above 600, and `capacity` must stay equal to the buffer's real
  // size.
  for (int i = 0; i < 600; ++i) key(0, L'x');
  EXPECT_EQ(std::strlen(t->text()), 600u);
  EXPECT_GT(t->capacity, 600);
  EXPECT_EQ(static_cast<size_t>(t->capacity), t->buffer.size());
  t->cursor = 0;
  // CR LF has to become a single CR; turning each character into one would add an empty line
  // between b and c.
  key(KEY_CODE_V, 0x16, true, false, "a\nb\r\nc\td");
  EXPECT_EQ(std::string(t->text()).substr(0, 7), "a\rb\rcdx") << "LF and CR LF become CR, tab skipped";
  EXPECT_TRUE(key(KEY_CODE_RETURN, L'\r'));
  EXPECT_FALSE(key(0, 200)) << "only 10, 13 and 32 to 127 are typed into a text area";
}

TEST_F(WindowInput, TextAreaClickFindsLineAndColumn) {
  const int32_t values[6] = {};
  addTextArea(w, 9, {10, 10, 300, 200}, "abc\rdefgh\rij", 0, values);
  auto* t = widgetDataAs<TextAreaData>(w, 9);
  // 14-pixel lines without a font; the click's line is its distance from the top / 14.
  click(100 + 10 + 5 + 8 * 2, 115 + 10 + 14 + 3);
  EXPECT_EQ(t->cursor, 6);
  click(100 + 10 + 200, 115 + 10 + 14 * 5);
  EXPECT_EQ(t->cursor, 12) << "below the last line: the end of the text";
}

}  // namespace
}  // namespace topo
