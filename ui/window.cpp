/*
 * Builds windows as lists of widget records and lets owners query and change them by widget id. A
 * window must be built before widgets can be added; each add call goes through one append helper
 * and then fills in the payload it returns. Lookups take the first widget with an id, while focus
 * is kept as a position in the list, so code that removes widgets has to adjust it. Edit boxes
 * carry a valid flag that is recomputed from the text when it is set or queried.
 */
#include "ui/window.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ui/edit_validation.h"
#include "ui/window_manager.h"

namespace topo {

Window::~Window() {
  // A shown window is known to its manager by address, so it has to be withdrawn before its memory
  // goes away.
  if (WindowManager* m = owner) {
    if (m->modal() == this) m->closeModal();
    m->closeWindow(*this);
  }
}

namespace {

// Appends a widget; false (window unchanged) when the window is not built or memory runs out.
template <typename T>
T* appendWidget(Window& w, uint16_t id, UiRect r) {
  // This check is what makes the add calls fail on a window that was never built or has been
  // cleared.
  if (!w.isBuilt) return nullptr;
  try {
    auto widget = std::make_unique<Widget>();
    widget->id = id;
    widget->kind = T::kKind;
    widget->left = r.left;
    widget->top = r.top;
    widget->right = r.right;
    widget->bottom = r.bottom;
    auto data = std::make_unique<T>();
    // The payload has its own heap block, so this pointer stays good when the widget array is
    // reallocated; it dies with the widget.
    T* raw = data.get();
    widget->data = std::move(data);
    // The widget array grows by ten entries at a time.
    if (w.widgets.size() == w.widgets.capacity()) w.widgets.reserve(w.widgets.size() + 10);
    // The widget joins the window only once it is complete, so running out of memory earlier
    // leaves the list as it was.
    w.widgets.push_back(std::move(widget));
    return raw;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Widget* findWidget(const Window& w, uint16_t id) {
  for (const auto& wd : w.widgets)
    if (wd->id == id) return wd.get();
  return nullptr;
}

// The payload base has no clone method, so the kind selects the concrete type to copy. Vectors are
// duplicated, while a texture view copies just the pointer. A new widget kind needs a case here,
// or copying a window that contains it fails.
std::unique_ptr<WidgetData> clonePayload(const Widget& src) {
  switch (src.kind) {
    case WidgetKind::Label: return std::make_unique<LabelData>(*src.as<LabelData>());
    case WidgetKind::EditBox: return std::make_unique<EditBoxData>(*src.as<EditBoxData>());
    case WidgetKind::TextArea: return std::make_unique<TextAreaData>(*src.as<TextAreaData>());
    case WidgetKind::Button: return std::make_unique<ButtonData>(*src.as<ButtonData>());
    case WidgetKind::Icon: return std::make_unique<IconData>(*src.as<IconData>());
    case WidgetKind::GroupBox: return std::make_unique<GroupBoxData>(*src.as<GroupBoxData>());
    case WidgetKind::ColorPicker:
      return std::make_unique<ColorPickerData>(*src.as<ColorPickerData>());
    case WidgetKind::OptionList: return std::make_unique<OptionListData>(*src.as<OptionListData>());
    case WidgetKind::ListBox: return std::make_unique<ListBoxData>(*src.as<ListBoxData>());
    case WidgetKind::CheckBox: return std::make_unique<CheckBoxData>(*src.as<CheckBoxData>());
    case WidgetKind::TextureView:
      return std::make_unique<TextureViewData>(*src.as<TextureViewData>());
    default: return nullptr;
  }
}

}  // namespace

bool buildWindow(Window& w, const char* title, int32_t id, UiRect rect, uint64_t openTime) {
  // A built window is refused, as resetting owner below would cut a shown window off from its
  // manager. Call clearWindow first to reuse the record.
  if (w.isBuilt) return false;
  copyFixedText(w.title, kWindowTitleSize, title);
  w.id = id;
  w.left = rect.left;
  w.top = rect.top;
  w.right = rect.right;
  w.bottom = rect.bottom;
  w.widgets.clear();
  w.focusIndex = -1;
  w.openTime = openTime;
  w.owner = nullptr;
  w.linkedObject = nullptr;
  w.isBuilt = 1;
  return true;
}

bool addLabel(Window& w, uint16_t id, UiRect r, const char* text) {
  auto* d = appendWidget<LabelData>(w, id, r);
  if (!d) return false;
  copyFixedText(d->text, sizeof d->text, text);
  return true;
}

void revalidateEditBox(EditBoxData& box) {
  // Owners can write into the text array directly, so the last byte is forced to zero before the
  // text is read as a string.
  box.text[kWidgetTextSize - 1] = 0;
  box.valid = isEditTextValid(box.validation, box.minimum, box.maximum, box.text) ? 1 : 0;
}

bool addEditBox(Window& w, uint16_t id, UiRect r, const char* text, uint8_t validation,
                int32_t minimum, int32_t maximum) {
  auto* d = appendWidget<EditBoxData>(w, id, r);
  if (!d) return false;
  copyFixedText(d->text, sizeof d->text, text);
  d->cursor = 0;
  d->validation = validation;
  d->minimum = minimum;
  d->maximum = maximum;
  // Runs last because the check reads the validation type, the limits and the text set above.
  revalidateEditBox(*d);
  return true;
}

bool addTextArea(Window& w, uint16_t id, UiRect r, const char* text, uint8_t flag,
                 const int32_t values[6]) {
  std::vector<char> buffer;
  size_t len = text ? std::strlen(text) : 0;
  try {
    // The zero fill terminates the text and leaves 255 spare characters for typing: "abc" gets 259
    // bytes. The buffer is allocated before the widget is appended, so a failure here leaves no
    // half-filled text area behind.
    buffer.assign(len + 256, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (len) std::memcpy(buffer.data(), text, len);
  auto* d = appendWidget<TextAreaData>(w, id, r);
  if (!d) return false;
  d->buffer = std::move(buffer);
  d->capacity = static_cast<int32_t>(d->buffer.size());
  d->flag = flag;
  if (values) std::copy(values, values + 6, d->values);
  return true;
}

bool addButton(Window& w, uint16_t id, UiRect r, const char* command, const char* caption) {
  auto* d = appendWidget<ButtonData>(w, id, r);
  if (!d) return false;
  copyFixedText(d->command, sizeof d->command, command);
  copyFixedText(d->caption, sizeof d->caption, caption);
  return true;
}

bool addIcon(Window& w, uint16_t id, UiRect r, int32_t source, int32_t index) {
  auto* d = appendWidget<IconData>(w, id, r);
  if (!d) return false;
  d->source = source;
  d->index = index;
  return true;
}

bool addGroupBox(Window& w, uint16_t id, UiRect r, const char* title) {
  auto* d = appendWidget<GroupBoxData>(w, id, r);
  if (!d) return false;
  copyFixedText(d->title, sizeof d->title, title);
  return true;
}

bool addColorPicker(Window& w, uint16_t id, UiRect r, uint8_t red, uint8_t green, uint8_t blue) {
  auto* d = appendWidget<ColorPickerData>(w, id, r);
  if (!d) return false;
  d->red = red;
  d->green = green;
  d->blue = blue;
  return true;
}

bool addOptionList(Window& w, uint16_t id, UiRect r, int32_t count, int32_t selected,
                   const char* texts) {
  // With a positive count, texts must hold count * 32 readable bytes; the size can't be checked
  // here.
  if (count < 0 || (count > 0 && !texts)) return false;
  std::vector<std::array<char, kOptionTextSize>> options;
  try {
    options.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Cells have a fixed stride, so option 2 is read from byte 64 however short the earlier texts
  // are.
  for (int32_t i = 0; i < count; ++i)
    copyFixedText(options[i].data(), kOptionTextSize, texts + static_cast<size_t>(i) * kOptionTextSize);
  auto* d = appendWidget<OptionListData>(w, id, r);
  if (!d) return false;
  d->count = count;
  d->selected = selected;
  d->options = std::move(options);
  return true;
}

bool addOptionList(Window& w, uint16_t id, UiRect r, std::initializer_list<const char*> texts,
                   int32_t selected) {
  // Packs the separate strings into the 32-byte cells that the other overload expects.
  std::vector<char> cells(texts.size() * kOptionTextSize, 0);
  size_t i = 0;
  for (const char* t : texts) copyFixedText(cells.data() + kOptionTextSize * i++, kOptionTextSize, t);
  return addOptionList(w, id, r, static_cast<int32_t>(texts.size()), selected,
                       cells.empty() ? "" : cells.data());
}

bool addListBox(Window& w, uint16_t id, UiRect r, int32_t count, int32_t selected,
                const uint8_t* rows, size_t size) {
  if (!w.isBuilt || count < 0 || (size > 0 && !rows)) return false;
  auto list = std::make_unique<ListBoxData>();
  try {
    list->rows.assign(rows, rows + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  list->rowCount = count;
  // This must succeed before rowStart and rowText are used below; it proves that each of the count
  // rows has its zero byte.
  if (!indexListRows(*list)) return false;
  // Keep exactly the bytes of the count rows.
  size_t used = count ? list->rowStart.back() + 1 + std::strlen(list->rowText(count - 1)) + 1 : 0;
  list->rows.resize(used);
  list->selected = (selected >= 0 && selected < count) ? selected : -1;
  // Rows are 15 pixels high. The selected row goes to the top unless that would leave blank space
  // at the end: 30 rows, 10 visible and row 25 selected give 20. A list shorter than the box
  // yields a negative start, which is raised to 0.
  int visible = (r.bottom - r.top) / 15;
  int first = list->selected >= 0 ? list->selected : 0;
  if (count - first < visible) first = count - visible;
  list->firstVisible = std::max(0, first);
  list->lastHit = -1;
  auto* d = appendWidget<ListBoxData>(w, id, r);
  if (!d) return false;
  *d = std::move(*list);
  return true;
}

bool addListBox(Window& w, uint16_t id, UiRect r, const std::vector<ListRow>& rows,
                int32_t selected) {
  std::vector<uint8_t> bytes;
  for (const auto& row : rows) {
    bytes.push_back(row.icon);
    // The text stops at an embedded zero, which would otherwise end the row early and make the
    // rest look like another row.
    size_t n = strnlen(row.text.c_str(), row.text.size());
    bytes.insert(bytes.end(), row.text.c_str(), row.text.c_str() + n);
    bytes.push_back(0);
  }
  return addListBox(w, id, r, static_cast<int32_t>(rows.size()), selected, bytes.data(),
                    bytes.size());
}

bool addCheckBox(Window& w, uint16_t id, UiRect r, uint8_t state, const char* caption) {
  auto* d = appendWidget<CheckBoxData>(w, id, r);
  if (!d) return false;
  d->state = state;
  copyFixedText(d->caption, sizeof d->caption, caption);
  return true;
}

bool addTextureView(Window& w, uint16_t id, UiRect r, irr::video::ITexture* texture) {
  auto* d = appendWidget<TextureViewData>(w, id, r);
  if (!d) return false;
  d->texture = texture;
  return true;
}

// All or nothing: the copies are collected aside, and the target changes only after every one has
// succeeded. Ids are kept, so if the target already has a widget with the same id, lookups go on
// finding the older one.
bool copyWidgets(const Window& from, Window& to) {
  if (&from == &to || !to.isBuilt) return false;
  std::vector<std::unique_ptr<Widget>> copies;
  try {
    for (const auto& src : from.widgets) {
      auto c = std::make_unique<Widget>();
      c->id = src->id;
      c->kind = src->kind;
      c->left = src->left;
      c->top = src->top;
      c->right = src->right;
      c->bottom = src->bottom;
      c->data = clonePayload(*src);
      if (!c->data) return false;
      // A button held down in the source must not appear pressed in the copy.
      if (auto* b = c->as<ButtonData>()) b->pressed = 0;
      copies.push_back(std::move(c));
    }
    // Reserving here, inside the try, means the appends below need no allocation and can't stop
    // halfway.
    to.widgets.reserve(to.widgets.size() + copies.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (auto& c : copies) to.widgets.push_back(std::move(c));
  return true;
}

// ---- queries ----

WidgetData* widgetData(const Window& w, uint16_t id) {
  Widget* wd = findWidget(w, id);
  return wd ? wd->data.get() : nullptr;
}

int widgetKind(const Window& w, uint16_t id) {
  Widget* wd = findWidget(w, id);
  return wd ? static_cast<int>(wd->kind) : 0;
}

// The pointer leads into the widget's own payload, so it lasts only as long as the widget and
// follows later edits. Null can mean a missing widget, an invalid edit box or a list without a
// selection.
const char* widgetText(const Window& w, uint16_t id) {
  Widget* wd = findWidget(w, id);
  if (!wd) return nullptr;
  switch (wd->kind) {
    case WidgetKind::Label: return wd->as<LabelData>()->text;
    case WidgetKind::GroupBox: return wd->as<GroupBoxData>()->title;
    case WidgetKind::EditBox: {
      auto* e = wd->as<EditBoxData>();
      // Rechecked on each query, since the stored flag may be older than the text. This writes to
      // the payload even though the window is const.
      revalidateEditBox(*e);
      return e->valid ? e->text : nullptr;
    }
    case WidgetKind::TextArea: return wd->as<TextAreaData>()->text();
    case WidgetKind::Button: return wd->as<ButtonData>()->caption;
    case WidgetKind::ListBox: {
      auto* l = wd->as<ListBoxData>();
      if (l->selected < 0 || l->selected >= l->rowCount) return nullptr;
      return l->rowText(l->selected);
    }
    default: return nullptr;
  }
}

bool isWidgetValid(const Window& w, uint16_t id) {
  Widget* wd = findWidget(w, id);
  // Only an edit box can be invalid; a missing id also counts as valid.
  if (!wd || wd->kind != WidgetKind::EditBox) return true;
  auto* e = wd->as<EditBoxData>();
  revalidateEditBox(*e);
  return e->valid != 0;
}

uint16_t focusedWidgetId(const Window& w) {
  // The focus is a list position, so it is checked against the current size before use.
  if (w.focusIndex < 0 || w.focusIndex >= static_cast<int>(w.widgets.size())) return kNoFocusedWidget;
  return w.widgets[w.focusIndex]->id;
}

WidgetData* widgetDataAt(const Window& w, int index) {
  if (index < 0 || index >= static_cast<int>(w.widgets.size())) return nullptr;
  return w.widgets[index]->data.get();
}

int widgetKindAt(const Window& w, int index) {
  if (index < 0 || index >= static_cast<int>(w.widgets.size())) return 0;
  return static_cast<int>(w.widgets[index]->kind);
}

// ---- changing ----

void removeWidgets(Window& w, uint16_t id) {
  // The focused widget is remembered by address because positions shift. With ids 7, 9, 7, 4 and
  // focus on position 3, removing 7 moves the focus to 1. The address is only compared afterwards,
  // never followed, as its widget may have been destroyed.
  Widget* focused = (w.focusIndex >= 0 && w.focusIndex < static_cast<int>(w.widgets.size()))
                        ? w.widgets[w.focusIndex].get()
                        : nullptr;
  w.widgets.erase(std::remove_if(w.widgets.begin(), w.widgets.end(),
                                 [id](const std::unique_ptr<Widget>& wd) { return wd->id == id; }),
                  w.widgets.end());
  // The focus follows its widget, or is dropped with it.
  w.focusIndex = -1;
  for (size_t i = 0; i < w.widgets.size(); ++i)
    if (w.widgets[i].get() == focused) w.focusIndex = static_cast<int>(i);
}

void clearWindow(Window& w) {
  if (w.owner) {
    // Kept in a local so that the modal check doesn't depend on w.owner after closeWindow has run.
    WindowManager* m = w.owner;
    m->closeWindow(w);
    if (m->modal() == &w) m->closeModal();
  }
  // From here the add calls fail until buildWindow is called again; the title, id and rectangle
  // keep their old values until then.
  w.isBuilt = 0;
  w.widgets.clear();
  w.focusIndex = -1;
}

void releaseButtons(Window& w) {
  for (auto& wd : w.widgets)
    if (auto* b = wd->as<ButtonData>()) b->pressed = 0;
}

bool setWindowTitle(Window& w, const char* title) {
  copyFixedText(w.title, kWindowTitleSize, title);
  return true;
}

bool setEditText(Window& w, uint16_t id, const char* text) {
  // Only the first widget with the id is considered: if it is of another kind the call fails, even
  // when an edit box with that id follows.
  auto* e = widgetDataAs<EditBoxData>(w, id);
  if (!e) return false;
  copyFixedText(e->text, sizeof e->text, text);
  // The old cursor could lie beyond the end of a shorter new text.
  e->cursor = 0;
  revalidateEditBox(*e);
  return true;
}

}  // namespace topo
