#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The toolkit's window record format: the one reader and writer of it. Diagram files carry it in
// old element and connector forms, mesh-group files in the legacy "Object Window" and "Connector
// Window" forms of each mesh, and the toolkit builds its windows from it (ui/window_io.h).
//
// A record is the title (128 bytes), the window id, the rectangle, the widget count, then per
// widget its id, kind, rectangle and payload, all little-endian. Payloads stay in their stored
// bytes, so a record read and written again is byte for byte the same; decodeWidget gives the
// values a payload holds and encodeWidget lays values out as a payload.
namespace topo {

class ByteReader;
class ByteWriter;

enum WindowRecordWidgetKind : uint16_t {
  RecordLabel = 1, RecordEditBox = 2, RecordTextArea = 3, RecordButton = 4, RecordIcon = 5,
  RecordGroupBox = 6, RecordColorPicker = 7, RecordOptionList = 8, RecordListBox = 9,
  RecordCheckBox = 10, RecordTextureView = 11
};

// Sizes of the stored fields, the terminating zero included.
constexpr size_t kRecordTitleSize = 128;
constexpr size_t kRecordTextSize = 256;
constexpr size_t kRecordCommandSize = 512;
constexpr size_t kRecordOptionSize = 32;
constexpr size_t kRecordWidgetHeaderSize = 2 + 2 + 16;

struct WidgetRecord {
  uint16_t id = 0;
  uint16_t kind = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<uint8_t> payload;  // the stored payload of the kind
};

struct WindowRecord {
  std::array<char, kRecordTitleSize> title{};  // stored bytes of the title field
  int32_t id = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<WidgetRecord> widgets;

  std::string titleText() const;           // up to the first zero, at most 127 characters
  void setTitle(const std::string& text);  // cut to 127 characters
};

// Reads one record. A short read, an unknown widget kind or a count that is negative or larger
// than the data left fails the whole read and leaves `window` as it was.
bool readWindowRecord(ByteReader& in, WindowRecord& window);
void writeWindowRecord(ByteWriter& out, const WindowRecord& window);

// The values a payload holds. Which members each kind uses:
//   Label, GroupBox: text.          EditBox: validation, minimum, maximum, valid, text.
//   TextArea: flag, values, block (the whole text buffer: capacity bytes).
//   Button: command, text (the caption).   Icon: source, index.   ColorPicker: red, green, blue.
//   OptionList: selected, options (one text per stored cell; the count is their number).
//   ListBox: count (rows), selected, block (the row data).   CheckBox: flag (the state), text.
//   TextureView: nothing.
// Decoded texts stop at their first zero byte and hold at most the field size less one
// characters; encoded texts are cut the same way and padded with zeros.
struct WidgetFields {
  std::string text;
  std::string command;
  uint8_t validation = 0, valid = 0, flag = 0;
  int32_t minimum = 0, maximum = 0;
  int32_t values[6] = {};
  int32_t source = 0, index = 0;
  uint8_t red = 0, green = 0, blue = 0;
  int32_t count = 0, selected = 0;
  std::vector<std::string> options;
  std::vector<uint8_t> block;
};

// False when the payload is not one of its kind (records read from a file always are).
bool decodeWidget(const WidgetRecord& widget, WidgetFields& fields);
WidgetRecord encodeWidget(uint16_t id, uint16_t kind, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const WidgetFields& fields);

// Widget builders for forms made by the program.
void addRecordLabel(WindowRecord& w, uint16_t id, int l, int t, int r, int b, const std::string& text);
void addRecordEditBox(WindowRecord& w, uint16_t id, int l, int t, int r, int b, const std::string& text,
                      uint8_t validation, int32_t minimum, int32_t maximum);
void addRecordButton(WindowRecord& w, uint16_t id, int l, int t, int r, int b, const std::string& command,
                     const std::string& caption);

// The legacy forms a mesh of the given type carries: always an "Object Window"; for a
// "Physical Device" also a "Connector Window" (`hasSecond`).
void makeLegacyForms(int meshType, WindowRecord& first, WindowRecord& second, bool& hasSecond);

}  // namespace topo
