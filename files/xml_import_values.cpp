// Attribute values and the data-definition and remote-access sets of an XML diagram document.
#include "files/xml_import_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "files/xml.h"
#include "model/address.h"
#include "model/data_definition.h"
#include "model/remote_access.h"

namespace topo::xml_import_detail {

namespace {

// Used as text because the bounds go to addIntegerField in the same form as the `low` and `high`
// attributes. Each bound is defaulted separately, so an entry with only low="0" gets the range 0
// to 1000000.
constexpr const char* kDefaultLow = "-1000000";
constexpr const char* kDefaultHigh = "1000000";
constexpr size_t kOptionTextMax = 32;

// Turns a missing attribute into an empty string, since building a std::string from a null pointer
// is undefined.
const char* orEmpty(const char* text) { return text ? text : ""; }

// One `data` entry appended to the set; false when the document's values are refused.
bool addDataEntry(const XmlNode& data, DataDefinitionList& list) {
  // Both the label and the type are mandatory. intAttribute reports success for an absent
  // attribute, so the extra test of `present` is what refuses an entry without a type.
  const char* label = getAttribute(&data, "label");
  int64_t type = 0;
  bool present = false;
  if (!label || !intAttribute(data, "type", 1, 5, type, present) || !present) return false;
  const std::string value = orEmpty(getAttribute(&data, "value"));
  bool added = false;
  switch (type) {
    case DataInteger: {
      const char* low = getAttribute(&data, "low");
      const char* high = getAttribute(&data, "high");
      added = addIntegerField(list, label, value, low ? low : kDefaultLow, high ? high : kDefaultHigh);
      break;
    }
    case DataText: {
      // The mere presence of a `multiline` child makes the field multi-line, and then `numlines`
      // is mandatory. Without the child the field is single-line with a row count of "1".
      const XmlNode* multiline = findChild(&data, "multiline", 0);
      if (multiline) {
        const char* rows = getAttribute(multiline, "numlines");
        if (!rows) return false;
        added = addTextField(list, label, value, true, rows);
      } else {
        added = addTextField(list, label, value, false, "1");
      }
      break;
    }
    case DataIPv4: added = addIPv4Field(list, label, value); break;
    case DataIPv6: added = addIPv6Field(list, label, value); break;
    case DataOptions: {
      // The choices come from the `option` children in document order, and the `value` attribute
      // plays no part for this kind. One option with no text, or with more than 32 bytes of it,
      // refuses the whole entry; exactly 32 bytes still passes.
      std::vector<std::string> names;
      const int count = countChildren(&data, "option");
      for (int i = 0; i < count; ++i) {
        const XmlNode* option = findChild(&data, "option", i);
        const char* text = option ? getAttribute(option, "text") : nullptr;
        if (!text || std::strlen(text) > kOptionTextMax) return false;
        names.emplace_back(text);
      }
      added = addOptionsField(list, label, names, static_cast<int>(names.size()));
      break;
    }
    default: return false;
  }
  if (!added) return false;
  // The entry keeps the id the list gave it unless the document names one; a named id that
  // another entry of the set already has is refused.
  int64_t id = 0;
  // This has to follow the add, because the id is set on the last entry of the list. `present` is
  // reused here and now speaks of `id`, no longer of `type`. A refusal at this point leaves the
  // entry in the list, which does no harm because buildDataSet then drops its whole local list.
  if (!intAttribute(data, "id", 1, std::numeric_limits<int32_t>::max(), id, present)) return false;
  return !present || setDataId(list, static_cast<int>(list.size()) - 1, static_cast<int32_t>(id));
}

}  // namespace

// Leaves `value` untouched on every failure, so a default stored there beforehand survives.
bool readFloat(const char* text, float& value) {
  if (!text || !*text) return false;
  // strtod accepts forms the document has no use for ("inf", "nan", hexadecimal, leading blanks).
  for (const char* p = text; *p; ++p)
    if (!std::strchr("0123456789+-.eE", *p)) return false;
  // strtod reports a range error only through errno and does not clear it on success, so an old
  // ERANGE would otherwise refuse a good number. The character filter alone is not enough: "1-2"
  // passes it, but strtod stops at the "-" and the end test refuses it.
  errno = 0;
  char* end = nullptr;
  const double d = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(d)) return false;
  // A double reaches much further than a float. "1e39" is a finite double but exceeds the float
  // maximum of about 3.4e38, and converting it would be undefined.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  value = static_cast<float>(d);
  return true;
}

bool readInt(const char* text, int64_t minimum, int64_t maximum, int64_t& value) {
  return text && parseDecimal(text, minimum, maximum, value);
}

// An absent attribute counts as success and leaves `value` as it was, so callers preset the
// default and look at `present` only when the attribute is mandatory. False means the attribute is
// there but unreadable.
bool floatAttribute(const XmlNode& node, const char* name, float& value, bool& present) {
  const char* text = getAttribute(&node, name);
  present = text != nullptr;
  return !present || readFloat(text, value);
}

bool intAttribute(const XmlNode& node, const char* name, int64_t minimum, int64_t maximum, int64_t& value,
                  bool& present) {
  const char* text = getAttribute(&node, name);
  present = text != nullptr;
  return !present || readInt(text, minimum, maximum, value);
}

bool buildDataSet(const XmlNode* datadefset, int64_t set, DataDefinitionList& out) {
  // `set` counts from 0, so 1 picks the second `datadef`. The upper bound protects the narrowing
  // to int below: 2147483648 would not fit and could select a different set.
  if (!datadefset || set < 0 || set > std::numeric_limits<int>::max()) return false;
  const XmlNode* definition = findChild(datadefset, "datadef", static_cast<int>(set));
  if (!definition) return false;
  // Entries are collected in a local list and moved to `out` only once all of them were accepted,
  // so a refusal or a failed allocation leaves `out` unchanged.
  DataDefinitionList list;
  try {
    const int count = countChildren(definition, "data");
    for (int i = 0; i < count; ++i) {
      const XmlNode* data = findChild(definition, "data", i);
      if (!data || !addDataEntry(*data, list)) return false;
    }
    out = std::move(list);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Works directly on the caller's list: values set before a refused field stay set, so a caller
// that needs all or nothing has to discard the list. `failedField` is overwritten on each pass,
// even for fields that succeed, and means something only after a false return.
bool applyFieldValues(const XmlNode& data, DataDefinitionList& list, int& failedField) {
  const int count = countChildren(&data, "field");
  for (int i = 0; i < count; ++i) {
    failedField = i;
    const XmlNode* field = findChild(&data, "field", i);
    const char* value = field ? getAttribute(field, "value") : nullptr;
    int64_t id = 0;
    bool present = false;
    if (!value || !intAttribute(*field, "id", 1, std::numeric_limits<int32_t>::max(), id, present) || !present)
      return false;
    const int index = findByDataId(list, static_cast<int32_t>(id));
    bool set = false;
    switch (getKind(list, index)) {
      case DataInteger: set = setIntegerValue(list, index, value); break;
      case DataText: set = setTextValue(list, index, value); break;
      case DataIPv4: set = setIPv4Value(list, index, value); break;
      case DataIPv6: set = setIPv6Value(list, index, value); break;
      case DataOptions: {
        int64_t option = 0;
        // For an options field the value is the position of the choice, counted from 0, and not
        // its text. The range check comes first so that the cast to int cannot change the number.
        set = readInt(value, 0, kMaxOptions - 1, option) && setOptionIndex(list, index, static_cast<int>(option));
        break;
      }
      default: return false;  // no field has that dataId
    }
    if (!set) return false;
  }
  return true;
}

bool buildRemoteAccessSet(const XmlNode* radefset, int64_t set, RemoteAccessList& out) {
  if (!radefset || set < 0 || set > std::numeric_limits<int>::max()) return false;
  const XmlNode* definition = findChild(radefset, "radef", static_cast<int>(set));
  if (!definition) return false;
  RemoteAccessList list;
  try {
    const int count = countChildren(definition, "remoteaccess");
    for (int i = 0; i < count; ++i) {
      const XmlNode* entry = findChild(definition, "remoteaccess", i);
      if (!entry) return false;
      const char* label = getAttribute(entry, "label");
      int64_t type = 0, addressType = 0, dataId = 0, port = 0;
      bool hasType = false, hasAddressType = false, present = false;
      if (!label || !intAttribute(*entry, "type", 0, RemoteCustom, type, hasType) || !hasType ||
          !intAttribute(*entry, "addrtype", 0, AddressHostName, addressType, hasAddressType) || !hasAddressType)
        return false;
      // `dataid` is optional, so `present` is not tested; when missing it stays 0, which is below
      // any id a `data` element may name.
      if (!intAttribute(*entry, "dataid", 0, std::numeric_limits<int32_t>::max(), dataId, present)) return false;
      const char* ifname = getAttribute(entry, "ifname");
      const char* custom = getAttribute(entry, "custom");
      const char* text = getAttribute(entry, "text");
      if (type == RemoteCustom && !text) return false;
      if (!intAttribute(*entry, "port", 0, 65535, port, present)) return false;
      // `present` now refers to `port`. Only a missing attribute brings in the default of the
      // type; an explicit port="0" is passed on as 0.
      if (!present) port = defaultRemotePort(static_cast<uint8_t>(type));
      // `text` is the literal address (or the command line of a custom entry), `custom` the path
      // an HTTP or HTTPS entry appends to its address.
      RemoteAccess made;
      // The entry joins the list only if makeRemoteAccess accepted it, because || stops at the
      // first failure.
      if (!makeRemoteAccess(made, label, static_cast<int>(type), static_cast<int>(addressType),
                            static_cast<int32_t>(dataId), ifname ? ifname : "loopback", orEmpty(text),
                            static_cast<int>(port), orEmpty(custom)) ||
          !addRemoteAccess(list, made))
        return false;
    }
    out = std::move(list);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace topo::xml_import_detail
