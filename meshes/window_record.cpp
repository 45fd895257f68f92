/*
 * Converts window forms between a packed byte stream and records, and builds the built-in forms in
 * the same record shape. A record keeps each widget's payload as raw bytes, so loading and saving
 * a window passes those bytes through unaltered; they become typed fields only when a single
 * widget is decoded. One routine walks every payload layout for reading and another mirrors it for
 * writing, and the two must list the same fields in the same order. Readers fill a local value and
 * hand it over only on success, so a failed read leaves the caller's object as it was.
 */
#include "meshes/window_record.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace topo {
namespace {

bool readBlock(ByteReader& in, int32_t length, std::vector<uint8_t>& block) {
  // The sign is tested before the cast, since -1 as uint64_t would become a huge count. Asking
  // canHold before the resize keeps a damaged length from allocating memory the input could never
  // fill.
  if (length < 0 || !in.canHold(static_cast<uint64_t>(length), 1)) return false;
  block.resize(static_cast<size_t>(length));
  return in.bytes(block.data(), block.size());
}

// A text field of n bytes: its text stops at the first zero and never takes the last byte, which
// the toolkit keeps for the terminating zero.
bool readText(ByteReader& in, std::string& text, size_t n) {
  if (!in.fixedText(text, n)) return false;
  // For n = 8, a field with no zero in it would give eight characters; seven are kept, matching
  // what a terminated buffer of that size can hold.
  if (text.size() > n - 1) text.resize(n - 1);
  return true;
}

// Reads the fields in stored order. The && chains matter: they run left to right and stop at the
// first failed read, so reordering the operands changes the format. On failure f may be partly
// filled and the reader has moved on, which is why callers pass a local WidgetFields and discard
// it.
bool decodePayload(ByteReader& in, uint16_t kind, WidgetFields& f) {
  int32_t length = 0;
  switch (kind) {
    case RecordLabel:
    case RecordGroupBox: return readText(in, f.text, kRecordTextSize);
    case RecordEditBox:
      return in.u8(f.validation) && in.i32(f.minimum) && in.i32(f.maximum) && in.u8(f.valid) &&
             readText(in, f.text, kRecordTextSize);
    case RecordTextArea:
      if (!in.u8(f.flag)) return false;
      for (int32_t& v : f.values)
        if (!in.i32(v)) return false;
      return in.i32(length) && readBlock(in, length, f.block);
    case RecordButton: return readText(in, f.command, kRecordCommandSize) && readText(in, f.text, kRecordTextSize);
    case RecordIcon: return in.i32(f.source) && in.i32(f.index);
    case RecordColorPicker: return in.u8(f.red) && in.u8(f.green) && in.u8(f.blue);
    case RecordOptionList:
      if (!in.i32(length) || !in.i32(f.selected)) return false;
      // Each option takes a fixed kRecordOptionSize bytes, so the count is checked against that
      // size before the vector grows. The check waits until selected has been read, because only
      // the bytes after it belong to the options.
      if (length < 0 || !in.canHold(static_cast<uint64_t>(length), kRecordOptionSize)) return false;
      f.options.resize(static_cast<size_t>(length));
      for (std::string& option : f.options)
        if (!readText(in, option, kRecordOptionSize)) return false;
      return true;
    // count is stored separately from the block's byte length and the two are not compared here;
    // only length decides how many bytes are read.
    case RecordListBox: return in.i32(f.count) && in.i32(f.selected) && in.i32(length) && readBlock(in, length, f.block);
    case RecordCheckBox: return in.u8(f.flag) && readText(in, f.text, kRecordTextSize);
    // Succeeds without reading anything, so this kind has an empty payload, whereas an unknown
    // kind fails below.
    case RecordTextureView: return true;
    default: return false;
  }
}

// The payload of one widget as stored: the bytes its kind's layout spans, whatever values they
// hold. The layout is walked by decodePayload, so sizes are known in one place only.
bool readPayload(ByteReader& in, WidgetRecord& w) {
  // Taken before decoding, because the walk moves the reader. If it goes from position 100 to 140,
  // the 40 bytes from start are copied. The decoded values are thrown away; keeping the raw bytes
  // also preserves whatever follows the first zero in a text field, which encoding again would
  // replace with zeros.
  const uint8_t* start = in.current();
  const size_t from = in.position();
  WidgetFields values;
  if (!decodePayload(in, w.kind, values)) return false;  // an unknown kind has no known size
  w.payload.assign(start, start + (in.position() - from));
  return true;
}

// A text field: the text up to its first zero, cut to n - 1 bytes, then zeros up to n bytes.
void writeText(ByteWriter& out, const std::string& text, size_t n) {
  out.fixedText(std::string(text.c_str(), strnlen(text.c_str(), text.size())), n);
}

// Counterpart of decodePayload: a field added or moved in one must be changed in the other, or
// saved widgets will be misread. Block and option counts are taken from the containers themselves,
// so a stored length agrees with the data that follows it.
void encodePayload(ByteWriter& out, uint16_t kind, const WidgetFields& f) {
  switch (kind) {
    case RecordLabel:
    case RecordGroupBox: writeText(out, f.text, kRecordTextSize); break;
    case RecordEditBox:
      out.u8(f.validation);
      out.i32(f.minimum);
      out.i32(f.maximum);
      out.u8(f.valid);
      writeText(out, f.text, kRecordTextSize);
      break;
    case RecordTextArea:
      out.u8(f.flag);
      for (int32_t v : f.values) out.i32(v);
      out.i32(static_cast<int32_t>(f.block.size()));
      out.bytes(f.block.data(), f.block.size());
      break;
    case RecordButton:
      writeText(out, f.command, kRecordCommandSize);
      writeText(out, f.text, kRecordTextSize);
      break;
    case RecordIcon:
      out.i32(f.source);
      out.i32(f.index);
      break;
    case RecordColorPicker:
      out.u8(f.red);
      out.u8(f.green);
      out.u8(f.blue);
      break;
    case RecordOptionList:
      out.i32(static_cast<int32_t>(f.options.size()));
      out.i32(f.selected);
      for (const std::string& option : f.options) writeText(out, option, kRecordOptionSize);
      break;
    case RecordListBox:
      out.i32(f.count);
      out.i32(f.selected);
      out.i32(static_cast<int32_t>(f.block.size()));
      out.bytes(f.block.data(), f.block.size());
      break;
    case RecordCheckBox:
      out.u8(f.flag);
      writeText(out, f.text, kRecordTextSize);
      break;
    default: break;  // texture views store nothing; other kinds cannot be read back
  }
}

}  // namespace

std::string WindowRecord::titleText() const {
  // The bound leaves out the last byte, so a title read from input without any zero still ends
  // within the array.
  return std::string(title.data(), strnlen(title.data(), title.size() - 1));
}

void WindowRecord::setTitle(const std::string& text) {
  // Clearing first removes the rest of a longer earlier title. With at most size - 1 bytes copied
  // afterwards, the last byte stays zero.
  title.fill(0);
  std::memcpy(title.data(), text.data(), std::min(text.size(), title.size() - 1));
}

bool readWindowRecord(ByteReader& in, WindowRecord& window) {
  WindowRecord read;
  int32_t count = 0;
  if (!in.bytes(read.title.data(), read.title.size()) || !in.i32(read.id) || !in.i32(read.left) ||
      !in.i32(read.top) || !in.i32(read.right) || !in.i32(read.bottom) || !in.i32(count))
    return false;
  // Every widget needs at least its header, so a count whose headers alone exceed the remaining
  // input is refused before reserve can ask for that much memory.
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kRecordWidgetHeaderSize)) return false;
  read.widgets.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    WidgetRecord w;
    // The kind has to be read before readPayload, which picks the layout by it. Payloads carry no
    // overall size, so an unknown kind leaves no way to find the next widget and the whole window
    // is rejected.
    if (!in.u16(w.id) || !in.u16(w.kind) || !in.i32(w.left) || !in.i32(w.top) || !in.i32(w.right) ||
        !in.i32(w.bottom) || !readPayload(in, w))
      return false;
    read.widgets.push_back(std::move(w));
  }
  window = std::move(read);
  return true;
}

// Writes fields in the order readWindowRecord expects them. The title goes out as its full array
// and payloads as held, without checking that they match their kind.
void writeWindowRecord(ByteWriter& out, const WindowRecord& window) {
  out.bytes(window.title.data(), window.title.size());
  out.i32(window.id);
  out.i32(window.left);
  out.i32(window.top);
  out.i32(window.right);
  out.i32(window.bottom);
  out.i32(static_cast<int32_t>(window.widgets.size()));
  for (const WidgetRecord& w : window.widgets) {
    out.u16(w.id);
    out.u16(w.kind);
    out.i32(w.left);
    out.i32(w.top);
    out.i32(w.right);
    out.i32(w.bottom);
    out.bytes(w.payload.data(), w.payload.size());
  }
}

bool decodeWidget(const WidgetRecord& widget, WidgetFields& fields) {
  WidgetFields read;
  ByteReader in(widget.payload);
  // Here the payload stands alone, so leftover bytes mean it does not fit its kind and decoding
  // fails. readPayload cannot make this test, as the next widget follows in its stream.
  if (!decodePayload(in, widget.kind, read) || in.remaining() != 0) return false;
  fields = std::move(read);
  return true;
}

// Only the fields that the kind's layout stores reach the payload; others set in fields are
// dropped without notice. Texts too long for their field are shortened here, so decoding the
// widget may return less than was passed in.
WidgetRecord encodeWidget(uint16_t id, uint16_t kind, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const WidgetFields& fields) {
  WidgetRecord w;
  w.id = id;
  w.kind = kind;
  w.left = left;
  w.top = top;
  w.right = right;
  w.bottom = bottom;
  ByteWriter out;
  encodePayload(out, kind, fields);
  w.payload = std::move(out.data());
  return w;
}

void addRecordLabel(WindowRecord& win, uint16_t id, int l, int t, int r, int b, const std::string& text) {
  WidgetFields f;
  f.text = text;
  win.widgets.push_back(encodeWidget(id, RecordLabel, l, t, r, b, f));
}

void addRecordEditBox(WindowRecord& win, uint16_t id, int l, int t, int r, int b, const std::string& text,
                      uint8_t validation, int32_t minimum, int32_t maximum) {
  WidgetFields f;
  f.validation = validation;
  f.minimum = minimum;
  f.maximum = maximum;
  f.valid = 1;  // the program only stores texts it typed itself
  f.text = text;
  win.widgets.push_back(encodeWidget(id, RecordEditBox, l, t, r, b, f));
}

void addRecordButton(WindowRecord& win, uint16_t id, int l, int t, int r, int b, const std::string& command,
                     const std::string& caption) {
  WidgetFields f;
  f.command = command;
  f.text = caption;
  win.widgets.push_back(encodeWidget(id, RecordButton, l, t, r, b, f));
}

// Both outputs are reset first, so nothing from an earlier call survives, and second has content
// only when hasSecond is true. Types 1 and 3 share one layout, type 2 gets two windows, and any
// other value gives a titled window without widgets.
void makeLegacyForms(int meshType, WindowRecord& first, WindowRecord& second, bool& hasSecond) {
  first = WindowRecord();
  second = WindowRecord();
  hasSecond = false;
  first.setTitle("Object Window");
  first.left = 300;
  first.top = 100;
  if (meshType == 1 || meshType == 3) {
    first.right = 700;
    first.bottom = 300;
    addRecordLabel(first, 5, 10, 10, 80, 25, "IPv4:");
    addRecordEditBox(first, 20, 80, 10, 250, 25, "127.0.0.1", 3, 0, 0);
    addRecordLabel(first, 5, 10, 35, 80, 50, "IPv6:");
    addRecordEditBox(first, 21, 80, 35, 390, 50, "::1", 4, 0, 0);
    addRecordLabel(first, 5, 10, 60, 80, 75, "User:");
    addRecordEditBox(first, 22, 80, 60, 250, 75, "admin", 0, 0, 0);
    const bool server = meshType == 3;
    // The numbers in %(20), %(21) and %(22) are the ids of the edit boxes added above, so
    // renumbering a box means changing these commands too.
    const char* v4[4] = {"ssh %(22) %(20)", server ? "mstsc %(22) %(20)" : "telnet %(22) %(20)", "https %(20)",
                         "http %(20)"};
    // The web commands put the IPv6 address in brackets, as URLs require because the address
    // itself contains colons; the other commands take it bare.
    const char* v6[4] = {"ssh %(22) %(21)", server ? "mstsc %(22) %(21)" : "telnet %(22) %(21)", "https [%(21)]",
                         "http [%(21)]"};
    const char* captions[4] = {"SSH", server ? "RDP" : "TELNET", "HTTPS", "HTTP"};
    const int buttons = server ? 2 : 4;  // a server has no web buttons
    for (int i = 0; i < buttons; ++i) {
      // Buttons are 90 wide with a gap of 5: i = 1 spans 105 to 195 and i = 3 spans 295 to 385,
      // inside the 400-wide window. Ids run from 30 in the IPv4 row and from 40 in the IPv6 row,
      // so the rows cannot collide with at most four buttons each.
      addRecordButton(first, static_cast<uint16_t>(30 + i), 10 + 95 * i, 100, 100 + 95 * i, 120, v4[i],
                      std::string(captions[i]) + " IPv4");
      addRecordButton(first, static_cast<uint16_t>(40 + i), 10 + 95 * i, 130, 100 + 95 * i, 150, v6[i],
                      std::string(captions[i]) + " IPv6");
    }
  } else if (meshType == 2) {
    first.right = 700;
    first.bottom = 260;
    addRecordLabel(first, 5, 10, 10, 100, 25, "Vendor:");
    addRecordEditBox(first, 20, 100, 10, 390, 25, "", 0, 0, 0);
    addRecordLabel(first, 5, 10, 35, 100, 50, "Model:");
    addRecordEditBox(first, 21, 100, 35, 390, 50, "", 0, 0, 0);
    addRecordLabel(first, 5, 10, 60, 100, 75, "S/N");
    addRecordEditBox(first, 22, 100, 60, 390, 75, "", 0, 0, 0);
    addRecordLabel(first, 5, 10, 85, 100, 100, "Description");
    addRecordEditBox(first, 23, 100, 85, 390, 100, "", 0, 0, 0);
    hasSecond = true;
    second.setTitle("Connector Window");
    second.left = 300;
    second.top = 100;
    second.right = 700;
    second.bottom = 200;
    // Ids 5, 20 and 21 are used again here; they repeat those of the first window, so an id
    // identifies a widget only together with its window.
    addRecordLabel(second, 5, 10, 10, 100, 25, "IfName:");
    addRecordEditBox(second, 20, 100, 10, 390, 25, "ge-0/0/0", 0, 0, 0);
    addRecordLabel(second, 5, 10, 35, 100, 50, "VLAN list");
    addRecordEditBox(second, 21, 100, 35, 390, 50, "", 0, 0, 0);
  } else {
    first.right = 500;
    first.bottom = 150;
  }
}

}  // namespace topo
