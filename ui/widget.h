#pragma once
#include "platform/fixed_text.h"
#include <irrlicht.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The widget records of the program's own window toolkit. A widget is a plain record: an id
// chosen by the window's builder, a kind, a rectangle relative to the window's content origin
// (15 pixels below the window's top-left corner, under the title bar) and a payload whose
// layout depends on the kind. Owners read the payloads back by widget id after a click.
namespace topo {

enum class WidgetKind : uint16_t {
  None = 0,
  Label = 1,
  EditBox = 2,
  TextArea = 3,
  Button = 4,
  Icon = 5,
  GroupBox = 6,
  ColorPicker = 7,
  OptionList = 8,
  ListBox = 9,
  CheckBox = 10,
  TextureView = 11,
};

// Payload sizes of the fixed text fields (the terminating zero included).
constexpr size_t kWidgetTextSize = 256;
constexpr size_t kButtonCommandSize = 512;
constexpr size_t kOptionTextSize = 32;
constexpr int kEditBoxMaxText = 255;

// Base of every payload; the concrete type follows from the widget's kind.
struct WidgetData {
  virtual ~WidgetData() = default;
};

struct LabelData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::Label;
  char text[kWidgetTextSize] = {};
};

// Validation types of an edit box.
enum EditValidation : uint8_t {
  VALIDATE_ANY = 0,
  VALIDATE_INTEGER = 1,   // optional "-", digits, minimum <= value <= maximum
  VALIDATE_DECIMAL = 2,   // optional "-", digits, optional "." digits, minimum/100..maximum/100
  VALIDATE_IPV4 = 3,      // a.b.c.d with optional /prefix
  VALIDATE_IPV6 = 4,      // hexadecimal groups, "::" allowed, optional /prefix
  VALIDATE_ISIS_AREA = 5, // "49.0001": one byte, then 1 to 6 groups of two bytes
  VALIDATE_ISIS_SYSTEM = 6,  // "1270.0000.0001"
};

struct EditBoxData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::EditBox;
  int32_t cursor = 0;
  uint8_t validation = VALIDATE_ANY;
  int32_t minimum = 0;
  int32_t maximum = 0;
  uint8_t valid = 1;
  uint8_t masked = 0;  // 1: drawn as dots (passphrases); the text itself is kept as typed
  char text[kWidgetTextSize] = {};
};

struct TextAreaData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::TextArea;
  int32_t cursor = 0;
  int32_t capacity = 0;      // equals buffer.size()
  int32_t scrollX = 0;       // horizontal scroll in pixels
  int32_t scrollY = 0;       // vertical scroll in lines
  uint8_t flag = 0;
  int32_t values[6] = {};    // kept for the owner
  std::vector<char> buffer;  // NUL-terminated text, capacity bytes
  const char* text() const { return buffer.data(); }
};

struct ButtonData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::Button;
  uint8_t pressed = 0;
  char command[kButtonCommandSize] = {};
  char caption[kWidgetTextSize] = {};
};

// Image sources of icons, toolbar options and pop-up icons.
enum ImageSource : int32_t {
  IMAGE_TEXTURE_TABLE = 0,  // index into GraphicsContext::textures
  IMAGE_EDITED_MESH = 1,    // mesh icon of the mesh group being edited, index = mesh
  IMAGE_LOADED_MESH = 2,    // group << 16 | mesh; group 0x7FFF is the shared global group
};
constexpr int32_t kGlobalMeshGroup = 0x7FFF;

struct IconData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::Icon;
  int32_t source = IMAGE_TEXTURE_TABLE;
  int32_t index = 0;
};

struct GroupBoxData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::GroupBox;
  char title[kWidgetTextSize] = {};
};

struct ColorPickerData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::ColorPicker;
  uint8_t red = 0, green = 0, blue = 0;
};

struct OptionListData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::OptionList;
  int32_t count = 0;
  int32_t selected = 0;
  std::vector<std::array<char, kOptionTextSize>> options;  // count cells, each NUL-terminated
};

// A list box keeps its rows as the stored bytes: per row an icon byte (a texture table index,
// 0xFF for none), the text and a zero byte. rowStart[i] is the offset of row i's icon byte.
struct ListBoxData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::ListBox;
  int32_t rowCount = 0;
  int32_t selected = -1;
  int32_t firstVisible = 0;
  int32_t lastHit = -1;
  std::vector<uint8_t> rows;
  std::vector<uint32_t> rowStart;
  uint8_t rowIcon(int row) const { return rows[rowStart[row]]; }
  const char* rowText(int row) const {
    return reinterpret_cast<const char*>(rows.data() + rowStart[row] + 1);
  }
};
constexpr uint8_t kNoRowIcon = 0xFF;

struct CheckBoxData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::CheckBox;
  uint8_t state = 0;
  char caption[kWidgetTextSize] = {};
};

struct TextureViewData : WidgetData {
  static constexpr WidgetKind kKind = WidgetKind::TextureView;
  irr::video::ITexture* texture = nullptr;  // not owned
};

struct Widget {
  uint16_t id = 0;
  WidgetKind kind = WidgetKind::None;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::unique_ptr<WidgetData> data;

  template <typename T>
  T* as() {
    return kind == T::kKind ? static_cast<T*>(data.get()) : nullptr;
  }
  template <typename T>
  const T* as() const {
    return kind == T::kKind ? static_cast<const T*>(data.get()) : nullptr;
  }
};

// Rebuilds rowStart from rows; false when the bytes do not hold rowCount complete rows.
bool indexListRows(ListBoxData& list);


}  // namespace topo
