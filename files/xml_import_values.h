#pragma once
// What the XML diagram import shares between its source files: reading attribute values and
// building the data-definition and remote-access sets a document names.
#include <cstdint>
#include <string>

namespace topo {

struct DataDefinitionList;
struct RemoteAccessList;
struct XmlNode;

namespace xml_import_detail {

// A decimal number (an optional sign, digits, an optional fraction and exponent) that a float
// holds as a finite value; nothing may follow it.
bool readFloat(const char* text, float& value);
// A decimal integer within [minimum, maximum].
bool readInt(const char* text, int64_t minimum, int64_t maximum, int64_t& value);
// The attribute read as above; `present` tells whether it was there at all.
bool floatAttribute(const XmlNode& node, const char* name, float& value, bool& present);
bool intAttribute(const XmlNode& node, const char* name, int64_t minimum, int64_t maximum, int64_t& value,
                  bool& present);

// Data-definition set `set` of the document's `datadefset`, built fresh: false when the set is
// missing or one of its fields is refused.
bool buildDataSet(const XmlNode* datadefset, int64_t set, DataDefinitionList& out);
// The `field` children of a `data` element set the values of the list's fields by dataId. On
// failure `failedField` is the index of the field that was refused.
bool applyFieldValues(const XmlNode& data, DataDefinitionList& list, int& failedField);
// Remote-access set `set` of the document's `radefset`: false when it is missing or an entry is
// refused.
bool buildRemoteAccessSet(const XmlNode* radefset, int64_t set, RemoteAccessList& out);

}  // namespace xml_import_detail
}  // namespace topo
