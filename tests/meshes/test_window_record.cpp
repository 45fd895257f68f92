#include <gtest/gtest.h>

#include "meshes/window_record.h"
#include "platform/bytes.h"

using namespace topo;

namespace {

// A form holding one widget of every kind, payloads as the toolkit stores them.
WindowRecord everyKind() {
  WindowRecord w;
  w.setTitle("Object Window");
  w.id = 77;
  w.left = 1, w.top = 2, w.right = 300, w.bottom = 400;
  addRecordLabel(w, 5, 0, 0, 10, 10, "IPv4:");
  addRecordEditBox(w, 20, 0, 0, 10, 10, "127.0.0.1", 3, 0, 0);
  addRecordButton(w, 30, 0, 0, 10, 10, "ssh %(22) %(20)", "SSH");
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
  std::vector<uint8_t> options = {2, 0, 0, 0, 1, 0, 0, 0};
  options.resize(8 + 64, 'x');
  add(RecordOptionList, options);
  add(RecordListBox, {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xFF, 'r', 0});
  add(RecordCheckBox, std::vector<uint8_t>(257, 0));
  add(RecordTextureView, {});
  return w;
}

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
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(back.titleText(), "Object Window");
  EXPECT_EQ(back.widgets.size(), 11u);
  EXPECT_EQ(bytesOf(back), bytes);
}

TEST(WindowRecord, TruncatedOrDamagedRecordsFail) {
  auto bytes = bytesOf(everyKind());
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    ByteReader in(bytes.data(), cut);
    WindowRecord w;
    EXPECT_FALSE(readWindowRecord(in, w)) << cut;
    EXPECT_TRUE(w.widgets.empty());
  }
  // A widget count of 2^31 - 1, and an unknown widget kind.
  auto hostile = bytesOf(everyKind());
  hostile[128 + 20] = 0xFF, hostile[129 + 20] = 0xFF, hostile[130 + 20] = 0xFF, hostile[131 + 20] = 0x7F;
  ByteReader in(hostile);
  WindowRecord w;
  EXPECT_FALSE(readWindowRecord(in, w));
  auto unknownKind = bytesOf(everyKind());
  unknownKind[128 + 24 + 2] = 12;  // kind of the first widget
  ByteReader in2(unknownKind);
  EXPECT_FALSE(readWindowRecord(in2, w));
}

TEST(WindowRecord, LegacyFormsByMeshType) {
  WindowRecord a, b;
  bool second = true;
  makeLegacyForms(0, a, b, second);
  EXPECT_FALSE(second);
  EXPECT_EQ(a.titleText(), "Object Window");
  EXPECT_TRUE(a.widgets.empty());
  makeLegacyForms(2, a, b, second);
  EXPECT_TRUE(second);
  EXPECT_EQ(b.titleText(), "Connector Window");
  makeLegacyForms(3, a, b, second);
  // The RDP buttons of a server carry the mstsc templates.
  bool mstsc = false;
  for (const auto& wdg : a.widgets)
    if (wdg.kind == RecordButton && std::string(reinterpret_cast<const char*>(wdg.payload.data())) == "mstsc %(22) %(21)")
      mstsc = true;
  EXPECT_TRUE(mstsc);
}
