/*
 * Converts windows between their live form and the stored record, in both directions. Reading goes
 * from bytes to a WindowRecord, then to a temporary Window whose widgets are decoded one by one,
 * and only a complete result is moved into the caller's window. Writing takes the reverse path,
 * gathering each widget's data into a WidgetFields before encoding it. One widget that can't be
 * rebuilt rejects the whole window, and the target is then left cleared. Focus, scroll positions
 * and owner links aren't stored but set afresh on reading.
 */
#include "ui/window_io.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace topo {
namespace {

// If one of these sizes changed alone, texts could be cut on the way in or out, so a mismatch
// stops the build.
static_assert(kWindowTitleSize == kRecordTitleSize && kWidgetTextSize == kRecordTextSize &&
                  kButtonCommandSize == kRecordCommandSize && kOptionTextSize == kRecordOptionSize,
              "the toolkit's text fields are the stored ones");

// Cuts the text to size - 1 bytes and fills the rest with zeros, so the field is terminated and
// keeps no old bytes. A 10 byte text in an 8 byte field keeps 7. The size must be at least 1, or
// size - 1 would wrap.
void copyText(char* field, size_t size, const std::string& text) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

// Returns null for an unknown kind or unusable content, which makes buildFromRecord reject the
// window.
std::unique_ptr<WidgetData> makeWidgetData(uint16_t kind, const WidgetFields& f) {
  switch (static_cast<WidgetKind>(kind)) {
    case WidgetKind::Label: {
      auto d = std::make_unique<LabelData>();
      copyText(d->text, sizeof d->text, f.text);
      return d;
    }
    case WidgetKind::GroupBox: {
      auto d = std::make_unique<GroupBoxData>();
      copyText(d->title, sizeof d->title, f.text);
      return d;
    }
    case WidgetKind::EditBox: {
      auto d = std::make_unique<EditBoxData>();
      d->validation = f.validation;
      d->minimum = f.minimum;
      d->maximum = f.maximum;
      d->valid = f.valid;
      copyText(d->text, sizeof d->text, f.text);
      d->cursor = 0;
      return d;
    }
    case WidgetKind::TextArea: {
      // The buffer must hold at least its terminating zero.
      if (f.block.empty()) return nullptr;
      auto d = std::make_unique<TextAreaData>();
      d->flag = f.flag;
      std::memcpy(d->values, f.values, sizeof d->values);
      d->buffer.assign(f.block.begin(), f.block.end());
      d->buffer.back() = 0;
      // capacity must match the buffer's real size, because textAreaInsert trusts it when deciding
      // whether to grow.
      d->capacity = static_cast<int32_t>(d->buffer.size());
      return d;
    }
    case WidgetKind::Button: {
      auto d = std::make_unique<ButtonData>();
      copyText(d->command, sizeof d->command, f.command);
      copyText(d->caption, sizeof d->caption, f.text);
      return d;
    }
    case WidgetKind::Icon: {
      auto d = std::make_unique<IconData>();
      d->source = f.source;
      d->index = f.index;
      return d;
    }
    case WidgetKind::ColorPicker: {
      auto d = std::make_unique<ColorPickerData>();
      d->red = f.red;
      d->green = f.green;
      d->blue = f.blue;
      return d;
    }
    case WidgetKind::OptionList: {
      auto d = std::make_unique<OptionListData>();
      // count is taken from the same list that sizes options, so the two agree from the start.
      d->count = static_cast<int32_t>(f.options.size());
      d->selected = f.selected;
      d->options.resize(f.options.size());
      for (size_t i = 0; i < f.options.size(); ++i) copyText(d->options[i].data(), kOptionTextSize, f.options[i]);
      return d;
    }
    case WidgetKind::ListBox: {
      auto d = std::make_unique<ListBoxData>();
      d->rowCount = f.count;
      d->selected = f.selected;
      d->rows = f.block;
      // The row data must hold the stored number of rows, each ending in its zero byte.
      if (!indexListRows(*d)) return nullptr;
      // -1 stands for no selection, so 5 rows accept -1 to 4.
      if (d->selected < -1 || d->selected >= d->rowCount) return nullptr;
      d->firstVisible = 0;
      d->lastHit = -1;
      return d;
    }
    case WidgetKind::CheckBox: {
      auto d = std::make_unique<CheckBoxData>();
      d->state = f.flag;
      copyText(d->caption, sizeof d->caption, f.text);
      return d;
    }
    case WidgetKind::TextureView: return std::make_unique<TextureViewData>();  // shows no texture
    default: return nullptr;
  }
}

// The counterpart of makeWidgetData. Only the fields that belong to the widget's kind are filled;
// the others keep their defaults. Text lengths are bounded by strnlen, so a field without a zero
// isn't read past its end.
WidgetFields fieldsOf(const Widget& wd) {
  WidgetFields f;
  switch (wd.kind) {
    case WidgetKind::Label:
      f.text.assign(wd.as<LabelData>()->text, strnlen(wd.as<LabelData>()->text, kWidgetTextSize));
      break;
    case WidgetKind::GroupBox:
      f.text.assign(wd.as<GroupBoxData>()->title, strnlen(wd.as<GroupBoxData>()->title, kWidgetTextSize));
      break;
    case WidgetKind::EditBox: {
      const auto* d = wd.as<EditBoxData>();
      f.validation = d->validation;
      f.minimum = d->minimum;
      f.maximum = d->maximum;
      f.valid = d->valid;
      // A masked box holds a passphrase: it never reaches a file.
      if (!d->masked) f.text.assign(d->text, strnlen(d->text, sizeof d->text));
      break;
    }
    case WidgetKind::TextArea: {
      const auto* d = wd.as<TextAreaData>();
      f.flag = d->flag;
      std::memcpy(f.values, d->values, sizeof f.values);
      // Hands over the whole buffer, including the zero and any spare room after it, since
      // makeWidgetData rejects an empty block.
      f.block.assign(d->buffer.begin(), d->buffer.end());
      break;
    }
    case WidgetKind::Button: {
      const auto* d = wd.as<ButtonData>();
      f.command.assign(d->command, strnlen(d->command, sizeof d->command));
      f.text.assign(d->caption, strnlen(d->caption, sizeof d->caption));
      break;
    }
    case WidgetKind::Icon:
      f.source = wd.as<IconData>()->source;
      f.index = wd.as<IconData>()->index;
      break;
    case WidgetKind::ColorPicker: {
      const auto* d = wd.as<ColorPickerData>();
      f.red = d->red;
      f.green = d->green;
      f.blue = d->blue;
      break;
    }
    case WidgetKind::OptionList: {
      const auto* d = wd.as<OptionListData>();
      f.selected = d->selected;
      for (const auto& cell : d->options) f.options.emplace_back(cell.data(), strnlen(cell.data(), cell.size()));
      break;
    }
    case WidgetKind::ListBox: {
      const auto* d = wd.as<ListBoxData>();
      f.count = d->rowCount;
      f.selected = d->selected;
      f.block = d->rows;
      break;
    }
    case WidgetKind::CheckBox: {
      const auto* d = wd.as<CheckBoxData>();
      f.flag = d->state;
      f.text.assign(d->caption, strnlen(d->caption, sizeof d->caption));
      break;
    }
    default: break;  // texture views store nothing
  }
  return f;
}

// Stops at the first widget that fails and returns false, leaving the title, position and earlier
// widgets in read, so the caller must discard it.
bool buildFromRecord(const WindowRecord& record, Window& read) {
  copyText(read.title, kWindowTitleSize, record.titleText());
  read.id = record.id;
  read.left = record.left;
  read.top = record.top;
  read.right = record.right;
  read.bottom = record.bottom;
  read.widgets.reserve(record.widgets.size());
  for (const WidgetRecord& r : record.widgets) {
    WidgetFields fields;
    if (!decodeWidget(r, fields)) return false;
    auto wd = std::make_unique<Widget>();
    wd->id = r.id;
    // The raw number is cast unchecked here; makeWidgetData below returns null for a kind it
    // doesn't know.
    wd->kind = static_cast<WidgetKind>(r.kind);
    wd->left = r.left;
    wd->top = r.top;
    wd->right = r.right;
    wd->bottom = r.bottom;
    wd->data = makeWidgetData(r.kind, fields);
    if (!wd->data) return false;
    read.widgets.push_back(std::move(wd));
  }
  return true;
}

}  // namespace

bool windowFromRecord(const WindowRecord& record, Window& w, Element* linkedObject) {
  Window read;
  bool ok = false;
  try {
    ok = buildFromRecord(record, read);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Cleared only after the build is over, and on failure too, so w ends up either complete or
  // empty, never mixed with its former widgets.
  clearWindow(w);
  if (!ok) return false;  // the widgets built so far go with `read`
  std::memcpy(w.title, read.title, kWindowTitleSize);
  w.id = read.id;
  w.left = read.left;
  w.top = read.top;
  w.right = read.right;
  w.bottom = read.bottom;
  // Moving the list hands over ownership of the widgets without copying them.
  w.widgets = std::move(read.widgets);
  // These belong to the running program and not to the record: no widget has the focus, and the
  // linked element comes from the caller.
  w.focusIndex = -1;
  w.owner = nullptr;
  w.linkedObject = linkedObject;
  w.isBuilt = 1;
  return true;
}

void recordFromWindow(const Window& w, WindowRecord& record) {
  // Starts from a fresh record so that nothing from an earlier use survives.
  record = WindowRecord();
  record.setTitle(std::string(w.title, strnlen(w.title, kWindowTitleSize)));
  record.id = w.id;
  record.left = w.left;
  record.top = w.top;
  record.right = w.right;
  record.bottom = w.bottom;
  record.widgets.reserve(w.widgets.size());
  for (const auto& wd : w.widgets) {
    const auto kind = static_cast<uint16_t>(wd->kind);
    record.widgets.push_back(encodeWidget(wd->id, kind, wd->left, wd->top, wd->right, wd->bottom, fieldsOf(*wd)));
  }
}

// Running out of memory while reading counts as a failed read and isn't passed on to the caller.
bool readWindow(ByteReader& in, Window& w, Element* linkedObject) {
  WindowRecord record;
  bool read = false;
  try {
    read = readWindowRecord(in, record);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read) {
    // A failed read also empties the window, matching what windowFromRecord does when it fails.
    clearWindow(w);
    return false;
  }
  return windowFromRecord(record, w, linkedObject);
}

// Unlike reading, nothing is caught here, so an allocation failure reaches the caller. The record
// is completed before the first byte goes out.
void writeWindow(ByteWriter& out, const Window& w) {
  WindowRecord record;
  recordFromWindow(w, record);
  writeWindowRecord(out, record);
}

}  // namespace topo
