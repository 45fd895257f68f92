#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/address.h"

// Typed user data fields. Elements, connectors and meshes each own a DataDefinitionList; copies
// are deep (the list is a plain value). Other records name a field by its dataId, a positive
// number unique in its list.
namespace topo {

class ByteReader;
class ByteWriter;

enum DataKind : int32_t {
  DataInteger = 1,
  DataText = 2,
  DataIPv4 = 3,
  DataIPv6 = 4,
  DataOptions = 5,
};

constexpr size_t kDataLabelBytes = 256;   // label: char[256], NUL included
constexpr size_t kOptionNameBytes = 32;   // each option name: char[32], NUL included
constexpr int kMaxOptions = 8;
constexpr int kMaxTextLines = 255;        // rows shown for a multi-line text field

struct DataDefinition {
  int32_t kind = DataText;
  int32_t dataId = 0;
  std::string label;  // at most 255 characters

  // kind 1
  int32_t minValue = 0;
  int32_t maxValue = 0;
  int32_t intValue = 0;

  // kind 2; the stored size is text.size() + 1
  std::string text;
  uint8_t multiline = 0;
  int32_t numLines = 1;

  // kind 3 (ipv4) and kind 4 (ipv6); both use prefix
  IPv4Bytes ipv4{};
  IPv6Groups ipv6{};
  uint8_t prefix = 0;

  // kind 5: at most 8 names of at most 31 characters
  std::vector<std::string> options;
  int32_t selected = 0;
};

struct DataDefinitionList {
  std::vector<DataDefinition> fields;

  size_t size() const { return fields.size(); }
  bool empty() const { return fields.empty(); }
};

// The lowest positive dataId not used in the list.
int32_t nextFreeDataId(const DataDefinitionList& list);

// Each parses its texts (decimal integers, address syntax of address.h), appends an entry with a
// new dataId and returns true; a text that does not parse fails without change.
bool addIntegerField(DataDefinitionList& list, const std::string& label, const std::string& value,
                     const std::string& minimum, const std::string& maximum);
bool addTextField(DataDefinitionList& list, const std::string& label, const std::string& text,
                  bool multiline, const std::string& numLines);
bool addIPv4Field(DataDefinitionList& list, const std::string& label, const std::string& text);
// The field gets prefix 64 whatever the text says.
bool addIPv6Field(DataDefinitionList& list, const std::string& label, const std::string& text);
// At most 8 names are kept, each cut to 31 characters; the first one is selected.
bool addOptionsField(DataDefinitionList& list, const std::string& label,
                     const std::vector<std::string>& names, int count);

// Sets the entry's dataId when it is positive and no other entry has it.
bool setDataId(DataDefinitionList& list, int index, int32_t id);
int findByDataId(const DataDefinitionList& list, int32_t id);

// Value setters by index: each fails without change on a wrong index, a kind that differs or a
// refused value.
bool setIntegerValue(DataDefinitionList& list, int index, const std::string& text);
bool setTextValue(DataDefinitionList& list, int index, const std::string& text);
bool setIPv4Value(DataDefinitionList& list, int index, const std::string& text);
bool setIPv6Value(DataDefinitionList& list, int index, const std::string& text);  // prefix 64
bool setOptionIndex(DataDefinitionList& list, int index, int option);

// Value getters by index. getKind returns -1 out of range; the others return false.
int getKind(const DataDefinitionList& list, int index);
bool getLabel(const DataDefinitionList& list, int index, std::string& out);
bool getIntegerText(const DataDefinitionList& list, int index, std::string& out);  // "%i"
bool getText(const DataDefinitionList& list, int index, std::string& out);
bool getTextSize(const DataDefinitionList& list, int index, int32_t& size);
bool getMultiline(const DataDefinitionList& list, int index, bool& multiline);
bool getIPv4Text(const DataDefinitionList& list, int index, std::string& out);  // with "/%i"
bool getIPv6Text(const DataDefinitionList& list, int index, std::string& out);  // no prefix
bool getOptionNames(const DataDefinitionList& list, int index, std::vector<std::string>& out);
bool getSelectedOption(const DataDefinitionList& list, int index, int& selected);

bool removeField(DataDefinitionList& list, int index);
bool moveFieldUp(DataDefinitionList& list, int index);
bool moveFieldDown(DataDefinitionList& list, int index);

// Empties the target and appends a copy of every source entry in order, each keeping the
// source's dataId when it is free in the target; an IPv6 copy gets prefix 64.
bool copyDataDefinitions(const DataDefinitionList& source, DataDefinitionList& target);

// The stored form: int32 count, then per entry int32 kind, int32 dataId, char[256] label and the
// value by kind. Reading first empties the list, never sizes an allocation from an unchecked
// count, and fails on a short read or a value that cannot be added (the list is then empty).
void writeDataDefinitions(const DataDefinitionList& list, ByteWriter& out);
bool readDataDefinitions(DataDefinitionList& list, ByteReader& in);

// Height of the edit window's field area: 25 for an empty list, otherwise 10 plus 45 per field
// ((numLines + 2) x 15 for a multi-line text, (count + 2) x 15 for options) plus 15.
int windowHeight(const DataDefinitionList& list);

}  // namespace topo
