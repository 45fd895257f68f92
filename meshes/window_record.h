#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The toolkit's window record format, as mesh-group files carry the legacy "Object Window" and
// "Connector Window" forms of each mesh. The forms play no part in building meshes, so they are
// kept here as plain records whose payloads stay in their stored bytes: a form read and written
// again is byte for byte the same.
namespace topo {

class ByteReader;
class ByteWriter;

enum WindowRecordWidgetKind : uint16_t {
  RecordLabel = 1, RecordEditBox = 2, RecordTextArea = 3, RecordButton = 4, RecordIcon = 5,
  RecordGroupBox = 6, RecordColorPicker = 7, RecordOptionList = 8, RecordListBox = 9,
  RecordCheckBox = 10, RecordTextureView = 11
};

struct WidgetRecord {
  uint16_t id = 0;
  uint16_t kind = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<uint8_t> payload;  // the stored payload of the kind
};

struct WindowRecord {
  std::array<char, 128> title{};  // stored bytes of the title field
  int32_t id = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<WidgetRecord> widgets;

  std::string titleText() const;
  void setTitle(const std::string& text);  // cut to 127 characters
};

bool readWindowRecord(ByteReader& in, WindowRecord& window);
void writeWindowRecord(ByteWriter& out, const WindowRecord& window);

// Widget builders for forms made by the program (payloads in their stored layout).
void addRecordLabel(WindowRecord& w, uint16_t id, int l, int t, int r, int b, const std::string& text);
void addRecordEditBox(WindowRecord& w, uint16_t id, int l, int t, int r, int b, const std::string& text,
                      uint8_t validation, int32_t minimum, int32_t maximum);
void addRecordButton(WindowRecord& w, uint16_t id, int l, int t, int r, int b, const std::string& command,
                     const std::string& caption);

// The legacy forms a mesh of the given type carries: always an "Object Window"; for a
// "Physical Device" also a "Connector Window" (`hasSecond`).
void makeLegacyForms(int meshType, WindowRecord& first, WindowRecord& second, bool& hasSecond);

}  // namespace topo
