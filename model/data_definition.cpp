/*
 * Builds, edits, copies, stores and loads an ordered list of typed data fields. A field is reached
 * by its index, which changes when fields are moved or removed, or by its dataId, which the
 * functions here keep positive and unique. The adders fill a complete field and pass it to append,
 * which gives it its id; the value setters and getters go through fieldOf, which checks index and
 * kind. writeDataDefinitions and readField must agree on the order and width of each stored value.
 */
#include "model/data_definition.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/bytes.h"

namespace topo {

namespace {

std::string cut(const std::string& text, size_t bytes) {
  // Fixed-size NUL-terminated fields keep at most bytes - 1 characters, and never a NUL.
  std::string s = text.substr(0, text.find('\0'));
  // `bytes` must be at least 1: with 0, bytes - 1 wraps to the largest size_t and nothing is cut.
  if (s.size() > bytes - 1) s.resize(bytes - 1);
  return s;
}

bool validIndex(const DataDefinitionList& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.fields.size();
}

// Null means a bad index or a field of another kind. The pointer leads into the vector, so it must
// not be kept across adding, removing or moving fields.
DataDefinition* fieldOf(DataDefinitionList& list, int index, int32_t kind) {
  if (!validIndex(list, index)) return nullptr;
  DataDefinition& f = list.fields[index];
  return f.kind == kind ? &f : nullptr;
}

const DataDefinition* fieldOf(const DataDefinitionList& list, int index, int32_t kind) {
  if (!validIndex(list, index)) return nullptr;
  const DataDefinition& f = list.fields[index];
  return f.kind == kind ? &f : nullptr;
}

bool append(DataDefinitionList& list, DataDefinition&& field) {
  try {
    // The id is chosen while the field is still outside the list, and replaces whatever id the
    // field had. If memory runs out in this block, the list keeps its old fields.
    field.dataId = nextFreeDataId(list);
    list.fields.push_back(std::move(field));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool parseNumLines(const std::string& text, int32_t& lines) {
  int64_t v = 0;
  // The same range readField demands, so a line count accepted here can also be loaded again.
  if (!parseDecimal(text, 1, kMaxTextLines, v)) return false;
  lines = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int32_t nextFreeDataId(const DataDefinitionList& list) {
  std::vector<int32_t> ids;
  ids.reserve(list.fields.size());
  for (const auto& f : list.fields) ids.push_back(f.dataId);
  std::sort(ids.begin(), ids.end());
  // Walks the sorted ids to the smallest positive one not in use: 1, 2, 4 gives 3, and an empty
  // list gives 1. Duplicates and ids below 1 match neither branch and are passed over. The id of a
  // removed field becomes free and can be given to the next field added.
  int32_t candidate = 1;
  for (int32_t id : ids) {
    if (id == candidate) ++candidate;
    else if (id > candidate) break;
  }
  return candidate;
}

bool addIntegerField(DataDefinitionList& list, const std::string& label, const std::string& value,
                     const std::string& minimum, const std::string& maximum) {
  DataDefinition f;
  f.kind = DataInteger;
  f.label = cut(label, kDataLabelBytes);
  // The limits must be parsed before the value, because they are the range it is checked against.
  if (!parseInt32(minimum, f.minValue) || !parseInt32(maximum, f.maxValue)) return false;
  if (f.minValue > f.maxValue) return false;
  int64_t v = 0;
  if (!parseDecimal(value, f.minValue, f.maxValue, v)) return false;
  f.intValue = static_cast<int32_t>(v);
  return append(list, std::move(f));
}

bool addTextField(DataDefinitionList& list, const std::string& label, const std::string& text,
                  bool multiline, const std::string& numLines) {
  DataDefinition f;
  f.kind = DataText;
  f.label = cut(label, kDataLabelBytes);
  // Unlike the label, the text has no fixed width; it is only ended at its first NUL, since the
  // stored form marks its end with one.
  f.text = text.substr(0, text.find('\0'));
  f.multiline = multiline ? 1 : 0;
  if (!parseNumLines(numLines, f.numLines)) return false;
  return append(list, std::move(f));
}

bool addIPv4Field(DataDefinitionList& list, const std::string& label, const std::string& text) {
  DataDefinition f;
  f.kind = DataIPv4;
  f.label = cut(label, kDataLabelBytes);
  int prefix = 0;
  if (!parseIPv4(text, f.ipv4, prefix)) return false;
  f.prefix = static_cast<uint8_t>(prefix);
  return append(list, std::move(f));
}

bool addIPv6Field(DataDefinitionList& list, const std::string& label, const std::string& text) {
  DataDefinition f;
  f.kind = DataIPv6;
  f.label = cut(label, kDataLabelBytes);
  int prefix = 0;
  if (!parseIPv6(text, f.ipv6, prefix)) return false;
  // The typed prefix must be valid, but the field gets 64 whatever it says: "1::2/48" is kept with
  // 64. setIPv6Value and copyDataDefinitions do the same.
  f.prefix = 64;
  return append(list, std::move(f));
}

bool addOptionsField(DataDefinitionList& list, const std::string& label,
                     const std::vector<std::string>& names, int count) {
  if (count < 0) return false;
  DataDefinition f;
  f.kind = DataOptions;
  f.label = cut(label, kDataLabelBytes);
  // The smallest of the three wins: count 5 with 3 names gives 3 options. A negative count has to
  // be refused before this cast, which would turn it into a huge number.
  size_t n = std::min<size_t>({static_cast<size_t>(count), names.size(),
                               static_cast<size_t>(kMaxOptions)});
  for (size_t i = 0; i < n; ++i) f.options.push_back(cut(names[i], kOptionNameBytes));
  f.selected = 0;
  return append(list, std::move(f));
}

bool setDataId(DataDefinitionList& list, int index, int32_t id) {
  if (!validIndex(list, index) || id < 1) return false;
  for (size_t i = 0; i < list.fields.size(); ++i) {
    // The field itself is left out of the comparison, so setting the id it already has succeeds.
    if (static_cast<int>(i) != index && list.fields[i].dataId == id) return false;
  }
  list.fields[index].dataId = id;
  return true;
}

int findByDataId(const DataDefinitionList& list, int32_t id) {
  for (size_t i = 0; i < list.fields.size(); ++i) {
    if (list.fields[i].dataId == id) return static_cast<int>(i);
  }
  return -1;
}

bool setIntegerValue(DataDefinitionList& list, int index, const std::string& text) {
  DataDefinition* f = fieldOf(list, index, DataInteger);
  int64_t v = 0;
  // The field's own limits apply, and a text outside them leaves the old value in place.
  if (!f || !parseDecimal(text, f->minValue, f->maxValue, v)) return false;
  f->intValue = static_cast<int32_t>(v);
  return true;
}

bool setTextValue(DataDefinitionList& list, int index, const std::string& text) {
  DataDefinition* f = fieldOf(list, index, DataText);
  if (!f) return false;
  try {
    // The new string is complete before it replaces the old one, so running out of memory keeps
    // the old text.
    f->text = text.substr(0, text.find('\0'));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool setIPv4Value(DataDefinitionList& list, int index, const std::string& text) {
  DataDefinition* f = fieldOf(list, index, DataIPv4);
  IPv4Bytes a{};
  int prefix = 0;
  if (!f || !parseIPv4(text, a, prefix)) return false;
  f->ipv4 = a;
  f->prefix = static_cast<uint8_t>(prefix);
  return true;
}

bool setIPv6Value(DataDefinitionList& list, int index, const std::string& text) {
  DataDefinition* f = fieldOf(list, index, DataIPv6);
  IPv6Groups g{};
  int prefix = 0;
  if (!f || !parseIPv6(text, g, prefix)) return false;
  f->ipv6 = g;
  f->prefix = 64;
  return true;
}

bool setOptionIndex(DataDefinitionList& list, int index, int option) {
  DataDefinition* f = fieldOf(list, index, DataOptions);
  // With no options every index fails, and selected stays 0.
  if (!f || option < 0 || static_cast<size_t>(option) >= f->options.size()) return false;
  f->selected = option;
  return true;
}

int getKind(const DataDefinitionList& list, int index) {
  return validIndex(list, index) ? list.fields[index].kind : -1;
}

bool getLabel(const DataDefinitionList& list, int index, std::string& out) {
  if (!validIndex(list, index)) return false;
  out = list.fields[index].label;
  return true;
}

bool getIntegerText(const DataDefinitionList& list, int index, std::string& out) {
  const DataDefinition* f = fieldOf(list, index, DataInteger);
  if (!f) return false;
  char buf[16];
  snprintf(buf, sizeof buf, "%i", f->intValue);
  out = buf;
  return true;
}

bool getText(const DataDefinitionList& list, int index, std::string& out) {
  const DataDefinition* f = fieldOf(list, index, DataText);
  if (!f) return false;
  out = f->text;
  return true;
}

bool getTextSize(const DataDefinitionList& list, int index, int32_t& size) {
  const DataDefinition* f = fieldOf(list, index, DataText);
  if (!f) return false;
  // Counts the closing NUL, so "abc" gives 4, the same size writeDataDefinitions stores.
  size = static_cast<int32_t>(f->text.size() + 1);
  return true;
}

bool getMultiline(const DataDefinitionList& list, int index, bool& multiline) {
  const DataDefinition* f = fieldOf(list, index, DataText);
  if (!f) return false;
  multiline = f->multiline != 0;
  return true;
}

bool getIPv4Text(const DataDefinitionList& list, int index, std::string& out) {
  const DataDefinition* f = fieldOf(list, index, DataIPv4);
  if (!f) return false;
  out = formatIPv4(f->ipv4, f->prefix);
  return true;
}

bool getIPv6Text(const DataDefinitionList& list, int index, std::string& out) {
  const DataDefinition* f = fieldOf(list, index, DataIPv6);
  if (!f) return false;
  // Gives the groups without the prefix, unlike getIPv4Text.
  out = formatIPv6(f->ipv6);
  return true;
}

bool getOptionNames(const DataDefinitionList& list, int index, std::vector<std::string>& out) {
  const DataDefinition* f = fieldOf(list, index, DataOptions);
  if (!f) return false;
  out = f->options;
  return true;
}

bool getSelectedOption(const DataDefinitionList& list, int index, int& selected) {
  const DataDefinition* f = fieldOf(list, index, DataOptions);
  if (!f) return false;
  selected = f->selected;
  return true;
}

bool removeField(DataDefinitionList& list, int index) {
  if (!validIndex(list, index)) return false;
  // Later fields move down by one index but keep their dataIds, so indexes held from before may
  // now mean another field.
  list.fields.erase(list.fields.begin() + index);
  return true;
}

bool moveFieldUp(DataDefinitionList& list, int index) {
  if (!validIndex(list, index) || index == 0) return false;
  // The whole field is swapped, its dataId included, so findByDataId still finds it at its new
  // place.
  std::swap(list.fields[index], list.fields[index - 1]);
  return true;
}

bool moveFieldDown(DataDefinitionList& list, int index) {
  if (!validIndex(list, index) || static_cast<size_t>(index) + 1 >= list.fields.size()) {
    return false;
  }
  std::swap(list.fields[index], list.fields[index + 1]);
  return true;
}

bool copyDataDefinitions(const DataDefinitionList& source, DataDefinitionList& target) {
  if (&source == &target) return true;
  try {
    DataDefinitionList copy;
    copy.fields.reserve(source.fields.size());
    for (const auto& f : source.fields) {
      DataDefinition c = f;
      if (c.kind == DataIPv6) c.prefix = 64;
      // An id is kept if it is positive and not yet in the copy; otherwise the smallest free one
      // is taken. Source ids 3, 3, 0 become 3, 1, 2. A replacement can take an id that a later
      // source field has, and that field is then renumbered too.
      const bool idFree = c.dataId > 0 && findByDataId(copy, c.dataId) < 0;
      if (!idFree) c.dataId = nextFreeDataId(copy);
      copy.fields.push_back(std::move(c));
    }
    // The target is touched only once the copy is complete.
    target.fields.swap(copy.fields);
  } catch (const std::bad_alloc&) {
    // After a failure the target is empty; its former fields are not kept.
    target.fields.clear();
    return false;
  }
  return true;
}

void writeDataDefinitions(const DataDefinitionList& list, ByteWriter& out) {
  out.i32(static_cast<int32_t>(list.fields.size()));
  for (const auto& f : list.fields) {
    out.i32(f.kind);
    out.i32(f.dataId);
    out.fixedText(f.label, kDataLabelBytes);
    switch (f.kind) {
      case DataInteger:
        out.i32(f.minValue);
        out.i32(f.maxValue);
        out.i32(f.intValue);
        break;
      case DataText:
        // The size includes the NUL written after the text: "abc" stores 4, then the flag and the
        // line count, then three bytes and a zero.
        out.i32(static_cast<int32_t>(f.text.size() + 1));
        out.u8(f.multiline);
        out.i32(f.numLines);
        out.bytes(f.text.data(), f.text.size());
        out.u8(0);
        break;
      case DataIPv4:
        out.bytes(f.ipv4.data(), 4);
        out.u8(f.prefix);
        break;
      case DataIPv6:
        for (uint16_t g : f.ipv6) out.u16(g);
        out.u8(f.prefix);
        break;
      case DataOptions:
        out.i32(static_cast<int32_t>(f.options.size()));
        out.i32(f.selected);
        for (const auto& name : f.options) out.fixedText(name, kOptionNameBytes);
        break;
      default:
        break;
    }
  }
}

namespace {

// On failure the field may be partly filled; readDataDefinitions then clears the whole list.
bool readField(DataDefinition& f, ByteReader& in) {
  if (!in.i32(f.kind) || !in.i32(f.dataId) || !in.fixedText(f.label, kDataLabelBytes)) {
    return false;
  }
  switch (f.kind) {
    case DataInteger:
      if (!in.i32(f.minValue) || !in.i32(f.maxValue) || !in.i32(f.intValue)) return false;
      // Also refuses limits in the wrong order, since no value can then lie between them.
      return f.minValue <= f.intValue && f.intValue <= f.maxValue;
    case DataText: {
      int32_t size = 0;
      if (!in.i32(size) || !in.u8(f.multiline) || !in.i32(f.numLines)) return false;
      // At least the closing NUL must be there, and the size is checked before fixedText is asked
      // for that many bytes.
      if (size < 1 || !in.canHold(static_cast<uint64_t>(size), 1)) return false;
      if (f.numLines < 1 || f.numLines > kMaxTextLines) return false;
      f.multiline = f.multiline ? 1 : 0;
      // The text ends at its first NUL; the stored size may hold more bytes after it.
      return in.fixedText(f.text, static_cast<size_t>(size));
    }
    case DataIPv4:
      if (!in.bytes(f.ipv4.data(), 4) || !in.u8(f.prefix)) return false;
      return f.prefix <= 32;
    case DataIPv6:
      for (auto& g : f.ipv6) {
        if (!in.u16(g)) return false;
      }
      if (!in.u8(f.prefix)) return false;
      // Any prefix up to 128 is kept as stored; it becomes 64 only when the field is set or
      // copied.
      return f.prefix <= 128;
    case DataOptions: {
      int32_t count = 0;
      if (!in.i32(count) || !in.i32(f.selected)) return false;
      if (count < 0 || count > kMaxOptions) return false;
      // With options, selected must be one of their indexes; without them it must be 0, which is
      // what addOptionsField stores.
      if (count > 0 ? (f.selected < 0 || f.selected >= count) : f.selected != 0) return false;
      f.options.resize(static_cast<size_t>(count));
      for (auto& name : f.options) {
        if (!in.fixedText(name, kOptionNameBytes)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// Smallest stored entry: kind, dataId, label and the smallest value (IPv4: 5 bytes).
constexpr uint64_t kMinStoredField = 4 + 4 + kDataLabelBytes + 5;

}  // namespace

bool readDataDefinitions(DataDefinitionList& list, ByteReader& in) {
  // The old fields are gone from here on, even if the read then fails.
  list.fields.clear();
  int32_t count = 0;
  if (!in.i32(count)) return false;
  // Bounding the count by the data left comes before reserve, so a damaged count cannot ask for a
  // huge list.
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kMinStoredField)) {
    in.fail();
    return false;
  }
  try {
    // Fields are read in place; a failure leaves the list empty, never half read.
    list.fields.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      DataDefinition& f = list.fields.emplace_back();
      bool ok = readField(f, in) && f.dataId >= 1;
      // dataIds are positive and unique in a list: other records find fields by them.
      for (int32_t j = 0; ok && j < i; ++j) ok = list.fields[static_cast<size_t>(j)].dataId != f.dataId;
      if (!ok) {
        list.fields.clear();
        in.fail();
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    list.fields.clear();
    in.fail();
    return false;
  }
  return true;
}

int windowHeight(const DataDefinitionList& list) {
  if (list.fields.empty()) return 25;
  int height = 10;
  for (const auto& f : list.fields) {
    if (f.kind == DataText && f.multiline) {
      // A field takes its rows plus two, at 15 each, and any other field 45. An integer field and
      // a multiline text of 4 lines give 10 + 45 + 90 + 15 = 160. A text that is not multiline
      // takes 45 whatever its numLines.
      height += (f.numLines + 2) * 15;
    } else if (f.kind == DataOptions) {
      height += (static_cast<int>(f.options.size()) + 2) * 15;
    } else {
      height += 45;
    }
  }
  return height + 15;
}

}  // namespace topo
