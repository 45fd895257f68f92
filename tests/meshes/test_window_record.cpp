/*
 * Checks the stored binary form of toolkit windows: a header followed by widgets, each with a
 * payload laid out according to its kind. Records are built with the addRecord helpers,
 * encodeWidget or raw payload bytes, turned into bytes by bytesOf and read back through a
 * ByteReader. Comparisons are mostly made on the bytes, so values that are never decoded are
 * covered as well. The damage tests take the bytes of a record with exactly one widget and
 * overwrite a number at a fixed offset; those offsets hold only for the first widget.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "meshes/window_record.h"
#include "platform/bytes.h"

using namespace topo;

namespace {

// A form holding one widget of every kind, payloads as the toolkit stores them.
WindowRecord everyKind() {
  // Three widgets come from the addRecord helpers and eight from the lambda below, which makes the
  // eleven that the round trip test expects.
  WindowRecord w;
  w.setTitle("Object Window");
  w.id = 77;
  w.left = 1, w.top = 2, w.right = 300, w.bottom = 400;
  addRecordLabel(w, 5, 0, 0, 10, 10, "IPv4:");
  addRecordEditBox(w, 20, 0, 0, 10, 10, "127.0.0.1", 3, 0, 0);
  addRecordButton(w, 30, 0, 0, 10, 10, "ssh %(22) %(20)", "SSH");
  // Takes the payload bytes as given instead of calling encodeWidget, so the round trip does not
  // lean on the encoder being right. The rectangle keeps its default values.
  auto add = [&](uint16_t kind, std::vector<uint8_t> payload) {
    WidgetRecord r;
    r.id = 9;
    r.kind = kind;
    r.payload = std::move(payload);
    w.widgets.push_back(r);
  };
  // Flag byte, six values, capacity 4, then the text buffer.
  std::vector<uint8_t> area = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               4, 0, 0, 0, 'a', 'b', 'c', 0};
  add(RecordTextArea, area);
  add(RecordIcon, std::vector<uint8_t>(8, 1));
  add(RecordGroupBox, std::vector<uint8_t>(256, 0));
  add(RecordColorPicker, {1, 2, 3});
  // Option count 2 and selected option 1, both little-endian 32-bit, then 32 bytes for each
  // option: 8 + 2 * 32 = 72 bytes. The fill of 'x' leaves the option texts without a closing zero.
  std::vector<uint8_t> options = {2, 0, 0, 0, 1, 0, 0, 0};
  options.resize(8 + 64, 'x');
  add(RecordOptionList, options);
  // Two 32-bit values, then at offset 8 the length of the row data, 3, which has to match the
  // three bytes after it.
  add(RecordListBox, {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xFF, 'r', 0});
  // One flag byte and a text field of 256.
  add(RecordCheckBox, std::vector<uint8_t>(257, 0));
  // This kind has no payload at all, and being last it also checks that a record may end right
  // after a widget header.
  add(RecordTextureView, {});
  return w;
}

// Serialises a record on its own. Two records count as equal in these tests when this gives the
// same bytes for both.
std::vector<uint8_t> bytesOf(const WindowRecord& w) {
  ByteWriter out;
  writeWindowRecord(out, w);
  return out.data();
}

}  // namespace

TEST(WindowRecord, EveryKindRoundTripsByteForByte) {
  auto bytes = bytesOf(everyKind());
  ByteReader in(bytes);
  WindowRecord back;
  ASSERT_TRUE(readWindowRecord(in, back));
  // The reader has to stop exactly at the end of the record, since a form may be followed by other
  // data in the same stream.
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(back.titleText(), "Object Window");
  EXPECT_EQ(back.widgets.size(), 11u);
  EXPECT_EQ(bytesOf(back), bytes);
}

TEST(WindowRecord, TruncatedRecordsFail) {
  auto bytes = bytesOf(everyKind());
  // Tries every proper prefix, from no bytes to all but the last. The full length is left out
  // because that read succeeds.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    ByteReader in(bytes.data(), cut);
    WindowRecord w;
    EXPECT_FALSE(readWindowRecord(in, w)) << cut;
    // A failed read must not hand over the widgets it had got through before the data ran out.
    EXPECT_TRUE(w.widgets.empty());
  }
  // Damaged counts and kinds: DamagedCountsAndKindsFailTheRead.
}

namespace {

// The last four arguments are left, top, right and bottom edges, not a position and a size.
WindowRecord titled(const char* title, int32_t id, int32_t l, int32_t t, int32_t r, int32_t b) {
  WindowRecord w;
  w.setTitle(title);
  w.id = id;
  w.left = l, w.top = t, w.right = r, w.bottom = b;
  return w;
}

// Offsets into a record holding exactly one widget.
constexpr size_t kCountAt = 128 + 4 + 16;
// Skips the 4-byte widget count and the widget's 2-byte id: 148 + 4 + 2 = 154.
constexpr size_t kKindAt = kCountAt + 4 + 2;
// A widget header takes 20 bytes: id and kind with 2 each and four edges with 4 each. The first
// payload therefore starts at 148 + 4 + 20 = 172.
constexpr size_t kPayloadAt = kCountAt + 4 + 20;

// Overwrites four bytes, lowest first. The value goes through uint32_t so that shifting a negative
// number is well defined: -3 becomes FD FF FF FF. An offset outside the record throws from at()
// instead of writing past the end.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// The offsets above fit only records made this way, with the widget under test as the first and
// only one.
std::vector<uint8_t> oneWidget(uint16_t kind, const WidgetFields& f) {
  WindowRecord w = titled("One", 1, 0, 0, 100, 100);
  w.widgets.push_back(encodeWidget(7, kind, 0, 0, 10, 10, f));
  return bytesOf(w);
}

}  // namespace

TEST(WindowRecord, LayoutOfHeaderAndWidgets) {
  WindowRecord w = titled("Quit", 115, 300, 140, 700, 255);
  addRecordButton(w, 10, 210, 50, 270, 65, "OK", "OK");
  WidgetFields colour;
  colour.red = 7, colour.green = 8, colour.blue = 9;
  w.widgets.push_back(encodeWidget(11, RecordColorPicker, 1, 2, 3, 4, colour));
  auto b = bytesOf(w);
  // Adds up to 152 bytes of header and count, 788 for the button and 23 for the colour picker, 963
  // in all, with no padding between the parts.
  ASSERT_EQ(b.size(), 128u + 4 + 16 + 4 + (20 + 512 + 256) + (20 + 3));
  // Six bytes are compared so that two zeros after the four letters are checked along with the
  // title.
  EXPECT_EQ(std::memcmp(b.data(), "Quit\0\0", 6), 0);
  ByteReader r(b);
  r.skip(128);
  int32_t id = 0, left = 0, top = 0, right = 0, bottom = 0, count = 0;
  // The reader moves on with each call, and the comma operator runs the calls from left to right,
  // so this line spells out the stored order.
  r.i32(id), r.i32(left), r.i32(top), r.i32(right), r.i32(bottom), r.i32(count);
  EXPECT_EQ(id, 115);
  EXPECT_EQ(left, 300);
  EXPECT_EQ(bottom, 255);
  EXPECT_EQ(count, 2);
  uint16_t wid = 0, kind = 0;
  r.u16(wid), r.u16(kind);
  EXPECT_EQ(wid, 10);
  // Written as a number, not as RecordButton, to pin the stored value: renumbering the constant
  // would break existing data and has to fail here.
  EXPECT_EQ(kind, 4);
  int32_t wl = 0, wt = 0, wr = 0, wb = 0;
  r.i32(wl), r.i32(wt), r.i32(wr), r.i32(wb);
  EXPECT_EQ(wl, 210);
  EXPECT_EQ(wb, 65);
  std::string command, caption;
  // The command comes first, in 512 bytes, and the caption after it in 256. Both fixed fields are
  // consumed whole however short their text is.
  r.fixedText(command, 512);
  r.fixedText(caption, 256);
  EXPECT_EQ(command, "OK");
  EXPECT_EQ(caption, "OK");
  // The colour picker's payload is its three bytes, last in the record.
  EXPECT_EQ(b[b.size() - 3], 7);
  EXPECT_EQ(b[b.size() - 1], 9);
}

// Every kind's values laid out as a payload and read back; the payload sizes are the stored ones.
TEST(WindowRecord, PayloadsOfEveryKindDecodeToTheirValues) {
  WidgetFields edit;
  edit.validation = 3, edit.minimum = -5, edit.maximum = 0x7FFFFFFF, edit.valid = 0, edit.text = "10.1.2.3/24";
  WidgetFields area;
  area.flag = 1;
  // Gives -2, 998, 1998, 2998, 3998 and 4998. All differ, so a value read from the neighbouring
  // slot would not pass as the sixth.
  for (int i = 0; i < 6; ++i) area.values[i] = i * 1000 - 2;
  area.block = {'a', '\r', 'b', 0, 'x', 'y'};
  WidgetFields button;
  button.command = "ssh %(22) %(20)", button.text = "SSH IPv4";
  WidgetFields icon;
  // Both halves of the number are in use, 196615 in total, so storing only 16 bits would lose the
  // 3.
  icon.source = 2, icon.index = (3 << 16) | 7;
  WidgetFields options;
  // The 40-character option is longer than its 32-byte slot and comes back as 31 characters, the
  // last byte being kept for the zero.
  options.selected = 1, options.options = {"x0.25", "x0.50", std::string(40, 'o')};
  WidgetFields list;
  list.count = 2, list.selected = -1, list.block = {0xFF, ' ', 'B', 0, 4, 'G', 0};
  WidgetFields check;
  check.flag = 1, check.text = "Freeze Mouse While Move";
  WidgetFields label;
  // Longer than the 256-byte field on purpose; the decoded label has 255 characters.
  label.text = std::string(300, 'L');
  struct Case {
    uint16_t kind;
    const WidgetFields* fields;
    size_t payloadSize;
  };
  // Stands for a kind without values; its payload must come out empty.
  const WidgetFields none;
  const Case cases[] = {
      {RecordLabel, &label, 256},          {RecordEditBox, &edit, 266},
      {RecordTextArea, &area, 29 + 6},     {RecordButton, &button, 768},
      {RecordIcon, &icon, 8},              {RecordGroupBox, &button, 256},
      {RecordOptionList, &options, 8 + 96}, {RecordListBox, &list, 12 + 7},
      {RecordCheckBox, &check, 257},       {RecordTextureView, &none, 0},
  };
  // Each case is encoded, measured and decoded into fresh fields, so nothing can be left over from
  // the case before. The group box case reuses the button's fields, which also shows that only the
  // text, and not the command, goes into its 256 bytes.
  for (const Case& c : cases) {
    WidgetRecord w = encodeWidget(9, c.kind, 1, 2, 3, 4, *c.fields);
    EXPECT_EQ(w.payload.size(), c.payloadSize) << c.kind;
    WidgetFields back;
    ASSERT_TRUE(decodeWidget(w, back)) << c.kind;
    const WidgetFields& f = *c.fields;
    switch (c.kind) {
      case RecordLabel: EXPECT_EQ(back.text, std::string(255, 'L')); break;  // cut to the field
      case RecordEditBox:
        EXPECT_EQ(back.validation, 3);
        EXPECT_EQ(back.minimum, -5);
        EXPECT_EQ(back.maximum, 0x7FFFFFFF);
        EXPECT_EQ(back.valid, 0);
        EXPECT_EQ(back.text, f.text);
        break;
      case RecordTextArea:
        EXPECT_EQ(back.flag, 1);
        EXPECT_EQ(back.values[5], 4998);
        EXPECT_EQ(back.block, f.block);  // the whole buffer, past its first zero too
        break;
      case RecordButton:
        EXPECT_EQ(back.command, f.command);
        EXPECT_EQ(back.text, f.text);
        break;
      case RecordIcon: EXPECT_EQ(back.index, (3 << 16) | 7); break;
      case RecordGroupBox: EXPECT_EQ(back.text, "SSH IPv4"); break;
      case RecordOptionList:
        EXPECT_EQ(back.selected, 1);
        ASSERT_EQ(back.options.size(), 3u);
        EXPECT_EQ(back.options[1], "x0.50");
        EXPECT_EQ(back.options[2], std::string(31, 'o'));
        break;
      case RecordListBox:
        EXPECT_EQ(back.count, 2);
        EXPECT_EQ(back.selected, -1);
        EXPECT_EQ(back.block, f.block);
        break;
      case RecordCheckBox:
        EXPECT_EQ(back.flag, 1);
        EXPECT_EQ(back.text, f.text);
        break;
      default: break;
    }
  }
  // A payload of the wrong size for its kind is not one of its kind.
  WidgetRecord shortLabel = encodeWidget(5, RecordLabel, 0, 0, 0, 0, label);
  // 255 bytes instead of 256: the size has to match exactly, not merely be large enough for the
  // text.
  shortLabel.payload.pop_back();
  WidgetFields ignored;
  EXPECT_FALSE(decodeWidget(shortLabel, ignored));
  WidgetRecord unknown;
  unknown.kind = 12;
  EXPECT_FALSE(decodeWidget(unknown, ignored));
}

// Each case damages one number in an otherwise valid record, so the failure can only come from
// that number. The blocks work on copies and leave the valid bytes intact.
TEST(WindowRecord, DamagedCountsAndKindsFailTheRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  WidgetFields text;
  text.text = "x";
  auto label = oneWidget(RecordLabel, text);
  {
    auto b = label;
    b[kKindAt] = 12;
    cases.push_back({"kind 12", b});
    b[kKindAt] = 0;
    cases.push_back({"kind 0", b});
    // Starts again from the valid bytes; with the bad kind still in place the read would fail for
    // that reason and the count would go untested.
    b = label;
    put32(b, kCountAt, -1);
    cases.push_back({"negative widget count", b});
    // Replaces the -1 written before. This value is positive, so a test of the sign alone does not
    // catch it.
    put32(b, kCountAt, 0x7FFFFFFF);
    cases.push_back({"widget count beyond the data", b});
  }
  WidgetFields areaFields;
  areaFields.block = {'t', 0};
  auto area = oneWidget(RecordTextArea, areaFields);
  {
    auto b = area;
    // The capacity follows the flag byte and six 32-bit values, 25 bytes into the payload.
    put32(b, kPayloadAt + 1 + 24, -1);
    cases.push_back({"negative text area capacity", b});
    put32(b, kPayloadAt + 1 + 24, 0x7FFFFFF0);
    cases.push_back({"text area capacity beyond the data", b});
  }
  WidgetFields optionFields;
  optionFields.options = {"a", "b"};
  auto options = oneWidget(RecordOptionList, optionFields);
  {
    auto b = options;
    put32(b, kPayloadAt, -3);
    cases.push_back({"negative option count", b});
    // At 32 bytes an option this asks for 2^33 bytes, which is 0 in 32-bit arithmetic. A size
    // check done in 32 bits would let it through.
    put32(b, kPayloadAt, 1 << 28);
    cases.push_back({"option count beyond the data", b});
  }
  WidgetFields listFields;
  listFields.count = 1, listFields.block = {0xFF, 'a', 0};
  auto list = oneWidget(RecordListBox, listFields);
  {
    auto b = list;
    // The length comes after two 32-bit values, hence the 8.
    put32(b, kPayloadAt + 8, -1);
    cases.push_back({"negative row data length", b});
    put32(b, kPayloadAt + 8, 0x7FFFFFFF);
    cases.push_back({"row data beyond the data", b});
  }
  for (const auto& c : cases) {
    // Filled beforehand, so the title check below can tell a record left alone from one that was
    // cleared or partly overwritten.
    WindowRecord back = titled("kept", 3, 0, 0, 0, 0);
    ByteReader in(c.bytes);
    EXPECT_FALSE(readWindowRecord(in, back)) << c.what;
    EXPECT_EQ(back.titleText(), "kept") << c.what;  // left as it was
  }
}

// Forms are kept as stored: values the toolkit would not show (an empty text area buffer, list
// rows that do not match their count, texts without their zero) still read and write back byte
// for byte, and the decoded texts stop at the field size less one.
TEST(WindowRecord, StoredBytesAreKeptWhateverTheirValues) {
  WidgetFields empty;
  auto area = oneWidget(RecordTextArea, empty);
  WidgetFields listFields;
  // Claims five rows with the ninth selected while the data is two bytes without a closing zero.
  // Only the byte length has to be consistent for the read to succeed.
  listFields.count = 5, listFields.selected = 9, listFields.block = {0xFF, 'a'};
  auto list = oneWidget(RecordListBox, listFields);
  WidgetFields text;
  auto label = oneWidget(RecordLabel, text);
  // Fills the whole title and the whole label text, so neither field holds a zero to end it.
  std::memset(label.data(), 'T', 128);
  std::memset(label.data() + kPayloadAt, 'L', 256);
  for (const auto* bytes : {&area, &list, &label}) {
    ByteReader in(*bytes);
    WindowRecord back;
    ASSERT_TRUE(readWindowRecord(in, back));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(bytesOf(back), *bytes);
  }
  ByteReader in(label);
  WindowRecord back;
  ASSERT_TRUE(readWindowRecord(in, back));
  // All 128 bytes are 'T', yet the text ends at 127, because the last byte of a field never counts
  // as text. The label gives 255 of 256 in the same way.
  EXPECT_EQ(back.titleText(), std::string(127, 'T'));
  WidgetFields f;
  ASSERT_TRUE(decodeWidget(back.widgets[0], f));
  EXPECT_EQ(f.text, std::string(255, 'L'));
}

TEST(WindowRecord, LegacyFormsByMeshType) {
  WindowRecord a, b;
  // Set to the opposite of the expected answer, so the call has to write false itself for a type
  // without a second form.
  bool second = true;
  makeLegacyForms(0, a, b, second);
  EXPECT_FALSE(second);
  EXPECT_EQ(a.titleText(), "Object Window");
  EXPECT_TRUE(a.widgets.empty());
  makeLegacyForms(2, a, b, second);
  EXPECT_TRUE(second);
  EXPECT_EQ(b.titleText(), "Connector Window");
  // The same two records are passed again, still holding the forms of type 2; the search below
  // looks at the first one.
  makeLegacyForms(3, a, b, second);
  // The RDP buttons of a server carry the mstsc templates.
  bool mstsc = false;
  // A button's payload begins with its command field, so reading it as a C string up to the first
  // zero gives the command without decoding the widget.
  for (const auto& wdg : a.widgets)
    if (wdg.kind == RecordButton && std::string(reinterpret_cast<const char*>(wdg.payload.data())) == "mstsc %(22) %(21)")
      mstsc = true;
  EXPECT_TRUE(mstsc);
}
