#include "ui/window_io.h"

#include <cstring>
#include <new>

namespace topo {
namespace {

constexpr size_t kWidgetHeaderSize = 2 + 2 + 16;

bool readText(ByteReader& in, char* field, size_t size) {
  if (!in.bytes(field, size)) return false;
  field[size - 1] = 0;
  return true;
}

bool readPayload(ByteReader& in, Widget& wd) {
  switch (wd.kind) {
    case WidgetKind::Label: {
      auto d = std::make_unique<LabelData>();
      if (!readText(in, d->text, sizeof d->text)) return false;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::GroupBox: {
      auto d = std::make_unique<GroupBoxData>();
      if (!readText(in, d->title, sizeof d->title)) return false;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::EditBox: {
      auto d = std::make_unique<EditBoxData>();
      if (!in.u8(d->validation) || !in.i32(d->minimum) || !in.i32(d->maximum) || !in.u8(d->valid) ||
          !readText(in, d->text, sizeof d->text))
        return false;
      d->cursor = 0;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::TextArea: {
      auto d = std::make_unique<TextAreaData>();
      if (!in.u8(d->flag)) return false;
      for (int32_t& v : d->values)
        if (!in.i32(v)) return false;
      if (!in.i32(d->capacity)) return false;
      // The buffer must hold at least its terminating zero, and must really be there.
      if (d->capacity <= 0 || !in.canHold(static_cast<uint64_t>(d->capacity), 1)) return false;
      d->buffer.resize(static_cast<size_t>(d->capacity));
      if (!in.bytes(d->buffer.data(), d->buffer.size())) return false;
      d->buffer.back() = 0;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::Button: {
      auto d = std::make_unique<ButtonData>();
      if (!readText(in, d->command, sizeof d->command) || !readText(in, d->caption, sizeof d->caption))
        return false;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::Icon: {
      auto d = std::make_unique<IconData>();
      if (!in.i32(d->source) || !in.i32(d->index)) return false;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::ColorPicker: {
      auto d = std::make_unique<ColorPickerData>();
      if (!in.u8(d->red) || !in.u8(d->green) || !in.u8(d->blue)) return false;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::OptionList: {
      auto d = std::make_unique<OptionListData>();
      if (!in.i32(d->count) || !in.i32(d->selected)) return false;
      if (d->count < 0 || !in.canHold(static_cast<uint64_t>(d->count), kOptionTextSize)) return false;
      d->options.resize(static_cast<size_t>(d->count));
      for (auto& cell : d->options) {
        if (!in.bytes(cell.data(), kOptionTextSize)) return false;
        cell[kOptionTextSize - 1] = 0;
      }
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::ListBox: {
      auto d = std::make_unique<ListBoxData>();
      int32_t length = 0;
      if (!in.i32(d->rowCount) || !in.i32(d->selected) || !in.i32(length)) return false;
      if (length < 0 || !in.canHold(static_cast<uint64_t>(length), 1)) return false;
      d->rows.resize(static_cast<size_t>(length));
      if (!in.bytes(d->rows.data(), d->rows.size())) return false;
      // The row data must hold the stored number of rows, each ending in its zero byte.
      if (!indexListRows(*d)) return false;
      if (d->selected < -1 || d->selected >= d->rowCount) return false;
      d->firstVisible = 0;
      d->lastHit = -1;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::CheckBox: {
      auto d = std::make_unique<CheckBoxData>();
      if (!in.u8(d->state) || !readText(in, d->caption, sizeof d->caption)) return false;
      wd.data = std::move(d);
      return true;
    }
    case WidgetKind::TextureView:
      wd.data = std::make_unique<TextureViewData>();  // shows no texture after a read
      return true;
    default:
      return false;  // an unknown kind: the record is damaged
  }
}

bool readWidgets(ByteReader& in, Window& w, int32_t count) {
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kWidgetHeaderSize)) return false;
  w.widgets.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto wd = std::make_unique<Widget>();
    uint16_t kind = 0;
    if (!in.u16(wd->id) || !in.u16(kind) || !in.i32(wd->left) || !in.i32(wd->top) ||
        !in.i32(wd->right) || !in.i32(wd->bottom))
      return false;
    wd->kind = static_cast<WidgetKind>(kind);
    if (!readPayload(in, *wd)) return false;
    w.widgets.push_back(std::move(wd));
  }
  return true;
}

void writeText(ByteWriter& out, const char* field, size_t size) {
  size_t n = strnlen(field, size - 1);
  out.bytes(field, n);
  out.zeros(size - n);
}

void writePayload(ByteWriter& out, const Widget& wd) {
  switch (wd.kind) {
    case WidgetKind::Label: writeText(out, wd.as<LabelData>()->text, kWidgetTextSize); break;
    case WidgetKind::GroupBox: writeText(out, wd.as<GroupBoxData>()->title, kWidgetTextSize); break;
    case WidgetKind::EditBox: {
      const auto* d = wd.as<EditBoxData>();
      out.u8(d->validation);
      out.i32(d->minimum);
      out.i32(d->maximum);
      out.u8(d->valid);
      // A masked box holds a passphrase: it never reaches a file.
      writeText(out, d->masked ? "" : d->text, kWidgetTextSize);
      break;
    }
    case WidgetKind::TextArea: {
      const auto* d = wd.as<TextAreaData>();
      out.u8(d->flag);
      for (int32_t v : d->values) out.i32(v);
      out.i32(static_cast<int32_t>(d->buffer.size()));
      out.bytes(d->buffer.data(), d->buffer.size());
      break;
    }
    case WidgetKind::Button: {
      const auto* d = wd.as<ButtonData>();
      writeText(out, d->command, kButtonCommandSize);
      writeText(out, d->caption, kWidgetTextSize);
      break;
    }
    case WidgetKind::Icon: {
      const auto* d = wd.as<IconData>();
      out.i32(d->source);
      out.i32(d->index);
      break;
    }
    case WidgetKind::ColorPicker: {
      const auto* d = wd.as<ColorPickerData>();
      out.u8(d->red);
      out.u8(d->green);
      out.u8(d->blue);
      break;
    }
    case WidgetKind::OptionList: {
      const auto* d = wd.as<OptionListData>();
      out.i32(static_cast<int32_t>(d->options.size()));
      out.i32(d->selected);
      for (const auto& cell : d->options) writeText(out, cell.data(), kOptionTextSize);
      break;
    }
    case WidgetKind::ListBox: {
      const auto* d = wd.as<ListBoxData>();
      out.i32(d->rowCount);
      out.i32(d->selected);
      out.i32(static_cast<int32_t>(d->rows.size()));
      out.bytes(d->rows.data(), d->rows.size());
      break;
    }
    case WidgetKind::CheckBox: {
      const auto* d = wd.as<CheckBoxData>();
      out.u8(d->state);
      writeText(out, d->caption, kWidgetTextSize);
      break;
    }
    default: break;  // texture views store nothing
  }
}

}  // namespace

bool readWindow(ByteReader& in, Window& w, Element* linkedObject) {
  Window read;
  bool ok = false;
  try {
    int32_t count = 0;
    ok = readText(in, read.title, kWindowTitleSize) && in.i32(read.id) && in.i32(read.left) &&
         in.i32(read.top) && in.i32(read.right) && in.i32(read.bottom) && in.i32(count) &&
         readWidgets(in, read, count);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  clearWindow(w);
  if (!ok) return false;  // the widgets read so far go with `read`
  std::memcpy(w.title, read.title, kWindowTitleSize);
  w.id = read.id;
  w.left = read.left;
  w.top = read.top;
  w.right = read.right;
  w.bottom = read.bottom;
  w.widgets = std::move(read.widgets);
  w.focusIndex = -1;
  w.owner = nullptr;
  w.linkedObject = linkedObject;
  w.isBuilt = 1;
  return true;
}

void writeWindow(ByteWriter& out, const Window& w) {
  writeText(out, w.title, kWindowTitleSize);
  out.i32(w.id);
  out.i32(w.left);
  out.i32(w.top);
  out.i32(w.right);
  out.i32(w.bottom);
  out.i32(static_cast<int32_t>(w.widgets.size()));
  for (const auto& wd : w.widgets) {
    out.u16(wd->id);
    out.u16(static_cast<uint16_t>(wd->kind));
    out.i32(wd->left);
    out.i32(wd->top);
    out.i32(wd->right);
    out.i32(wd->bottom);
    writePayload(out, *wd);
  }
}

}  // namespace topo
