/*
 * Writes toolkit windows to bytes and reads them back, both intact and damaged. buildSample and
 * oneWidget make windows, and bytesOf turns them into records with writeWindow. The tests then
 * compare the bytes, read them again with readWindow, or change single fields at known offsets
 * first. A record is a fixed-size head with title, id, rectangle and widget count, followed by the
 * widgets, each with a 20-byte head and a payload that depends on its kind. A failed read must
 * leave the window without widgets.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ui/window_io.h"

namespace topo {
namespace {

// A window with one widget of every kind, as a diagram stores it.
void buildSample(Window& w) {
  buildWindow(w, "Router 1 Data", 0x02000005, {200, 140, 800, 470}, 0);
  addEditBox(w, 0, {10, 10, 200, 25}, "Router 1", VALIDATE_ANY, 0, 0);
  addLabel(w, 5, {10, 30, 200, 45}, "Mgmt IP");
  addEditBox(w, 6, {10, 50, 200, 65}, "10.1.2.3/24", VALIDATE_IPV4, 0, 0);
  // A negative number and the largest 32-bit one show up a writer that loses the sign or the upper
  // bytes.
  const int32_t values[6] = {1, -2, 3, 4, 5, 0x7FFFFFFF};
  addTextArea(w, 7, {10, 70, 300, 200}, "line one\rline two", 1, values);
  addButton(w, 10, {270, 65, 330, 85}, "OK", "OK");
  // Needs more than 16 bits, so an index stored too narrowly would lose the 3.
  addIcon(w, 8, {10, 20, 42, 52}, IMAGE_LOADED_MESH, (3 << 16) | 7);
  addGroupBox(w, 9, {0, 0, 300, 200}, "Group");
  addColorPicker(w, 11, {10, 20, 160, 65}, 1, 128, 255);
  addOptionList(w, 12, {70, 90, 130, 180}, {"x0.25", "x0.50", "x1.00", "x2.00"}, 2);
  // Row 1 is selected, which is why the text of this widget reads back as " Group 1".
  addListBox(w, 13, {20, 30, 180, 110}, {{kNoRowIcon, " BackGround"}, {4, " Group 1"}}, 1);
  addCheckBox(w, 14, {10, 105, 240, 120}, 1, "Freeze Mouse While Move");
  addTextureView(w, 15, {0, 0, 64, 64}, nullptr);
}

std::vector<uint8_t> bytesOf(const Window& w) {
  ByteWriter out;
  writeWindow(out, w);
  return out.data();
}

// A toolkit window written is the record of its widgets: the builders' values land in the
// stored fields (the reader and writer of the bytes are tested in tests/meshes).
TEST(ToolkitWindowRecord, WidgetsAreWrittenInTheirStoredLayout) {
  Window w;
  buildWindow(w, "Quit", 115, {300, 140, 700, 255}, 0);
  addButton(w, 10, {210, 50, 270, 65}, "OK", "Quit now");
  addColorPicker(w, 11, {1, 2, 3, 4}, 7, 8, 9);
  auto b = bytesOf(w);
  // Title, id, rectangle and widget count, then the button with its two fixed texts of 512 and 256
  // bytes, then the picker with three colour bytes. Each widget's 20 bytes are a 2-byte id, a
  // 2-byte kind and a 16-byte rectangle.
  ASSERT_EQ(b.size(), 128u + 4 + 16 + 4 + (20 + 512 + 256) + (20 + 3));
  EXPECT_EQ(std::memcmp(b.data(), "Quit\0\0", 6), 0);
  ByteReader r(b);
  r.skip(128);
  int32_t id = 0, left = 0, top = 0, right = 0, bottom = 0, count = 0;
  r.i32(id), r.i32(left), r.i32(top), r.i32(right), r.i32(bottom), r.i32(count);
  EXPECT_EQ(id, 115);
  EXPECT_EQ(left, 300);
  EXPECT_EQ(bottom, 255);
  EXPECT_EQ(count, 2);
  uint16_t wid = 0, kind = 0;
  r.u16(wid), r.u16(kind);
  EXPECT_EQ(wid, 10);
  EXPECT_EQ(kind, 4);
  // Skips the widget's rectangle, so that the reader stands at the command text.
  r.skip(16);
  std::string command, caption;
  r.fixedText(command, 512);
  r.fixedText(caption, 256);
  EXPECT_EQ(command, "OK");
  EXPECT_EQ(caption, "Quit now");
  // The colour picker's payload is its three bytes, last in the record.
  EXPECT_EQ(b[b.size() - 3], 7);
  EXPECT_EQ(b[b.size() - 1], 9);
}

TEST(ToolkitWindowRecord, RoundTripIsByteIdentical) {
  Window w;
  buildSample(w);
  auto first = bytesOf(w);
  Window back;
  ByteReader in(first);
  // Used just for its address: the test checks that readWindow passes it on to linkedObject.
  Element* element = reinterpret_cast<Element*>(&back);
  ASSERT_TRUE(readWindow(in, back, element));
  EXPECT_EQ(in.remaining(), 0u);
  // Comparing second-generation bytes covers the stored fields of all widgets at once, including
  // those without a check of their own below.
  EXPECT_EQ(bytesOf(back), first);
  EXPECT_TRUE(back.isBuilt);
  EXPECT_EQ(back.focusIndex, -1);
  EXPECT_EQ(back.owner, nullptr);
  EXPECT_EQ(back.linkedObject, element);
  EXPECT_STREQ(widgetText(back, 6), "10.1.2.3/24");
  EXPECT_STREQ(widgetText(back, 13), " Group 1");
  EXPECT_EQ(widgetDataAs<TextAreaData>(back, 7)->values[5], 0x7FFFFFFF);
  EXPECT_EQ(widgetDataAs<IconData>(back, 8)->index, (3 << 16) | 7);
}

TEST(ToolkitWindowRecord, StateThatIsNotStoredReadsBackAsDefaults) {
  Window w;
  buildSample(w);
  // These values differ from the defaults on purpose; otherwise a record that did store them would
  // pass unnoticed.
  widgetDataAs<EditBoxData>(w, 6)->cursor = 5;
  widgetDataAs<ButtonData>(w, 10)->pressed = 1;
  auto* l = widgetDataAs<ListBoxData>(w, 13);
  l->firstVisible = 1;
  l->lastHit = 1;
  auto bytes = bytesOf(w);
  Window back;
  ByteReader in(bytes);
  ASSERT_TRUE(readWindow(in, back, nullptr));
  EXPECT_EQ(widgetDataAs<EditBoxData>(back, 6)->cursor, 0);
  EXPECT_EQ(widgetDataAs<ButtonData>(back, 10)->pressed, 0);
  EXPECT_EQ(widgetDataAs<ListBoxData>(back, 13)->firstVisible, 0);
  EXPECT_EQ(widgetDataAs<ListBoxData>(back, 13)->lastHit, -1);
  EXPECT_EQ(widgetDataAs<TextureViewData>(back, 15)->texture, nullptr);
}

TEST(ToolkitWindowRecord, EveryCutShortRecordFailsAndLeavesNoWidgets) {
  Window w;
  buildSample(w);
  auto bytes = bytesOf(w);
  // Covers every length from an empty record to one byte short of complete, so the cut falls
  // inside each field once. The full length is left out because it would succeed.
  for (size_t n = 0; n < bytes.size(); ++n) {
    Window back;
    addLabel(back, 1, {}, "old");  // refused: not built
    // The window already holds a widget before the read, so an empty list afterwards shows that
    // the failure cleared old content as well as half-read widgets.
    buildWindow(back, "old", 1, {}, 0);
    addLabel(back, 1, {}, "old");
    ByteReader in(bytes.data(), n);
    ASSERT_FALSE(readWindow(in, back, nullptr)) << "cut at " << n;
    EXPECT_TRUE(back.widgets.empty()) << "cut at " << n;
    EXPECT_FALSE(back.isBuilt);
  }
}

// Offsets into a record holding exactly one widget.
constexpr size_t kCountAt = 128 + 4 + 16;
// The extra 2 skips the widget's id, which comes before its kind.
constexpr size_t kKindAt = kCountAt + 4 + 2;
// 128 + 4 + 16 is 148 for the count, so the payload starts at 148 + 4 + 20 = 172. This holds for
// the first widget only.
constexpr size_t kPayloadAt = kCountAt + 4 + 20;

// Writes the lowest byte first, as the record stores its numbers. The cast to unsigned gives
// negative values a defined bit pattern, and at() throws on a wrong offset instead of writing
// outside the record.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Each has to
// add exactly one widget, or the offsets above no longer fit.
std::vector<uint8_t> oneWidget(void (*add)(Window&)) {
  Window w;
  buildWindow(w, "One", 1, {0, 0, 100, 100}, 0);
  add(w);
  return bytesOf(w);
}

TEST(ToolkitWindowRecord, DamagedFieldsFailTheRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto label = oneWidget([](Window& w) { addLabel(w, 5, {}, "x"); });
  {
    auto b = label;
    b[kKindAt] = 12;
    // The case gets its own copy of the bytes, so `b` can be changed again for the next one.
    cases.push_back({"kind 12", b});
    b[kKindAt] = 0;
    cases.push_back({"kind 0", b});
  }
  {
    auto b = label;
    put32(b, kCountAt, -1);
    cases.push_back({"negative widget count", b});
    put32(b, kCountAt, 0x7FFFFFFF);
    cases.push_back({"widget count beyond the data", b});
  }
  auto area = oneWidget([](Window& w) {
    const int32_t v[6] = {};
    addTextArea(w, 7, {}, "t", 0, v);
  });
  {
    auto b = area;
    // One byte and six 32-bit values, 25 bytes in all, come before the capacity in a text area's
    // payload.
    put32(b, kPayloadAt + 1 + 24, 0);
    cases.push_back({"text area capacity 0", b});
    put32(b, kPayloadAt + 1 + 24, 0x7FFFFFF0);
    cases.push_back({"text area capacity beyond the data", b});
  }
  auto options = oneWidget([](Window& w) { addOptionList(w, 7, {}, {"a", "b"}, 0); });
  {
    auto b = options;
    put32(b, kPayloadAt, -3);
    cases.push_back({"negative option count", b});
    // Besides exceeding the data, 1 << 28 overflows a 32-bit size as soon as it is multiplied by
    // an entry size of 16 or more.
    put32(b, kPayloadAt, 1 << 28);
    cases.push_back({"option count beyond the data", b});
  }
  auto list = oneWidget([](Window& w) { addListBox(w, 7, {}, {{kNoRowIcon, "ab"}, {1, "c"}}, 0); });
  {
    auto b = list;
    // The list's payload begins with the row count, then the selected row at +4 and the length of
    // the row data at +8. Two rows are stored, so a count of 3 runs out of texts.
    put32(b, kPayloadAt, 3);
    cases.push_back({"more rows than the row data holds", b});
    // Starts again from the intact record, so that each case has a single damaged field and cannot
    // fail because of an earlier one.
    b = list;
    // Valid rows are 0 and 1, so 2 is the first index too many.
    put32(b, kPayloadAt + 4, 2);
    cases.push_back({"selected row past the last", b});
    b = list;
    // The row texts are the last thing in the record, so its final byte is the zero that ends "c".
    b[b.size() - 1] = 'x';
    cases.push_back({"last row without its zero byte", b});
    b = list;
    put32(b, kPayloadAt + 8, -1);
    cases.push_back({"negative row data length", b});
    b = list;
    put32(b, kPayloadAt, -1);
    cases.push_back({"negative row count", b});
  }
  for (const auto& c : cases) {
    Window back;
    ByteReader in(c.bytes);
    EXPECT_FALSE(readWindow(in, back, nullptr)) << c.what;
    EXPECT_TRUE(back.widgets.empty()) << c.what;
  }
}

// Unlike a bad count, a missing zero does not fail the read. The last byte of each field gives way
// to the terminator, so 128 bytes yield 127 characters and 256 yield 255.
TEST(ToolkitWindowRecord, TextsWithoutTheirZeroAreCutNotOverrun) {
  auto b = oneWidget([](Window& w) { addLabel(w, 5, {}, "x"); });
  std::memset(b.data(), 'T', 128);
  std::memset(b.data() + kPayloadAt, 'L', 256);
  Window back;
  ByteReader in(b);
  ASSERT_TRUE(readWindow(in, back, nullptr));
  EXPECT_EQ(std::strlen(back.title), 127u);
  EXPECT_EQ(std::strlen(widgetText(back, 5)), 255u);
}

}  // namespace
}  // namespace topo
