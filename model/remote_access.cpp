/*
 * Builds, edits and stores the remote-access entries of an element. Entries are checked and
 * normalised in makeRemoteAccess, then appended, removed or swapped by index in a plain vector
 * whose order is the display and file order. The record writer and reader mirror each other field
 * by field, and the list versions put a count in front of them. buildMeshTypeDefaults fills the
 * data fields first, because its entries refer to those fields by dataId. Failures come back as
 * false, and the readers also mark the ByteReader as failed.
 */
#include "model/remote_access.h"

#include <utility>

#include "model/data_definition.h"
#include "platform/bytes.h"

namespace topo {

// Indexed by protocol value. addMgmtEntry also compares entry names with these texts, so a changed
// label must be changed in the protocol lists of buildMeshTypeDefaults too.
const char* const kRemoteProtocolLabels[7] = {"SSH",  "TELNET", "HTTP",  "HTTPS",
                                              "PING", "RDP",    "CUSTOM"};
const char* const kRemoteAddressTypeLabels[7] = {"Element Name", "Data field", "Interface IPv4",
                                                 "Interface IPv6", "IPv4", "IPv6", "Host Name"};

namespace {

// Ends the text at its first NUL, or keeps it whole when find gives npos, then applies the limit.
// With 254 as the limit, a cut text leaves at least two bytes spare in a 256-byte field.
std::string cutText(const std::string& text) {
  std::string s = text.substr(0, text.find('\0'));
  if (s.size() > kRemoteTextMax) s.resize(kRemoteTextMax);
  return s;
}

// The sign is tested before the cast, since -1 as size_t would be a huge number. An empty list has
// no valid index.
bool validIndex(const RemoteAccessList& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.entries.size();
}

// Field sizes of the 1036-byte record.
constexpr size_t kNameBytes = 256;
// The four text fields take 256 + 256 + 256 + 258 = 1026 bytes; protocol, address type, two
// padding bytes, dataField and port add 1 + 1 + 2 + 4 + 2 = 10, which gives 1036.
constexpr size_t kInterfaceBytes = 256;
constexpr size_t kAddressBytes = 256;
constexpr size_t kPathBytes = 258;

}  // namespace

// PING, CUSTOM and values outside the enum all fall to 0.
uint16_t defaultRemotePort(uint8_t protocol) {
  switch (protocol) {
    case RemoteSsh: return 22;
    case RemoteTelnet: return 23;
    case RemoteHttp: return 80;
    case RemoteHttps: return 443;
    case RemoteRdp: return 3389;
    default: return 0;
  }
}

bool makeRemoteAccess(RemoteAccess& out, const std::string& name, int protocol, int addressType,
                      int32_t dataField, const std::string& interfaceName,
                      const std::string& address, int port, const std::string& path) {
  // The ranges are checked before the narrowing casts below, where 256 would become protocol 0.
  // Address type and port must be in range even for CUSTOM, which then drops them.
  if (protocol < 0 || protocol > RemoteCustom || addressType < 0 ||
      addressType > AddressHostName || port < 0 || port > 65535) {
    return false;
  }
  // The entry is built apart and moved out at the end, so the text arguments may even be members
  // of `out`.
  RemoteAccess e;
  e.name = cutText(name);
  e.protocol = static_cast<uint8_t>(protocol);
  e.address = cutText(address);
  if (protocol == RemoteCustom) {
    e.addressType = AddressElementName;
    e.dataField = -1;
    e.port = 0;
  } else {
    e.addressType = static_cast<uint8_t>(addressType);
    // A dataField passed with another address type is dropped, so no unused dataId stays in the
    // entry.
    e.dataField = addressType == AddressDataField ? dataField : -1;
    e.interfaceName = cutText(interfaceName);
    e.port = protocol == RemotePing ? 0 : static_cast<uint16_t>(port);
    if (protocol == RemoteHttp || protocol == RemoteHttps) e.path = cutText(path);
  }
  out = std::move(e);
  return true;
}

// A push_back that runs out of memory leaves the vector as it was, so false means the list is
// unchanged.
bool addRemoteAccess(RemoteAccessList& list, const RemoteAccess& entry) {
  try {
    list.entries.push_back(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool removeRemoteAccess(RemoteAccessList& list, int index) {
  if (!validIndex(list, index)) return false;
  list.entries.erase(list.entries.begin() + index);
  return true;
}

bool moveRemoteAccessUp(RemoteAccessList& list, int index) {
  if (!validIndex(list, index) || index == 0) return false;
  std::swap(list.entries[index], list.entries[index - 1]);
  return true;
}

// The last entry cannot move: with 3 entries, index 2 gives 2 + 1 >= 3 and is refused.
bool moveRemoteAccessDown(RemoteAccessList& list, int index) {
  if (!validIndex(list, index) || static_cast<size_t>(index) + 1 >= list.entries.size()) {
    return false;
  }
  std::swap(list.entries[index], list.entries[index + 1]);
  return true;
}

// The order and widths here are the file format and must match readRemoteAccess. The texts are cut
// again because the struct's fields are public and may have been set without makeRemoteAccess.
void writeRemoteAccess(const RemoteAccess& e, ByteWriter& out) {
  out.fixedText(cutText(e.name), kNameBytes);
  out.u8(e.protocol);
  out.u8(e.addressType);
  out.zeros(2);
  out.i32(e.dataField);
  out.fixedText(cutText(e.interfaceName), kInterfaceBytes);
  out.fixedText(cutText(e.address), kAddressBytes);
  out.u16(e.port);
  out.fixedText(cutText(e.path), kPathBytes);
}

bool readRemoteAccess(RemoteAccess& entry, ByteReader& in) {
  RemoteAccess e;
  // Room for the whole record is checked first, so a short input is refused before any field is
  // read.
  if (!in.canHold(1, kRemoteAccessRecordBytes)) {
    in.fail();
    return false;
  }
  in.fixedText(e.name, kNameBytes);
  in.u8(e.protocol);
  in.u8(e.addressType);
  in.skip(2);
  in.i32(e.dataField);
  in.fixedText(e.interfaceName, kInterfaceBytes);
  in.fixedText(e.address, kAddressBytes);
  in.u16(e.port);
  in.fixedText(e.path, kPathBytes);
  // One check covers all the reads above; `entry` is still untouched if any of them failed.
  if (!in.ok()) return false;
  // Both values are unsigned bytes, so only the upper bound needs a test: 6 passes, 7 fails the
  // read.
  if (e.protocol > RemoteCustom || e.addressType > AddressHostName) {
    in.fail();
    return false;
  }
  // A record without its NUL inside a field keeps the first 254 characters, like any input.
  e.name = cutText(e.name);
  e.interfaceName = cutText(e.interfaceName);
  e.address = cutText(e.address);
  e.path = cutText(e.path);
  entry = std::move(e);
  return true;
}

void writeRemoteAccessList(const RemoteAccessList& list, ByteWriter& out) {
  out.i32(static_cast<int32_t>(list.entries.size()));
  for (const auto& e : list.entries) writeRemoteAccess(e, out);
}

bool readRemoteAccessList(RemoteAccessList& list, ByteReader& in) {
  list.entries.clear();
  int32_t count = 0;
  if (!in.i32(count)) return false;
  // The count is held against the remaining input before the vector is sized, so a damaged count
  // cannot ask for a huge allocation. Negative counts go first, as the cast would turn them into
  // large ones.
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kRemoteAccessRecordBytes)) {
    in.fail();
    return false;
  }
  try {
    // Records are read into a local vector and swapped in only when all succeeded; a bad record
    // midway leaves the list empty, not half filled.
    std::vector<RemoteAccess> entries(static_cast<size_t>(count));
    for (auto& e : entries) {
      if (!readRemoteAccess(e, in)) return false;
    }
    list.entries.swap(entries);
  } catch (const std::bad_alloc&) {
    in.fail();
    return false;
  }
  return true;
}

namespace {

void addDescription(DataDefinitionList& f) { addTextField(f, "Description", "", true, "4"); }
void addLine(DataDefinitionList& f, const char* label) { addTextField(f, label, "", false, "1"); }
void addCount(DataDefinitionList& f, const char* label, const char* maximum) {
  addIntegerField(f, label, "0", "0", maximum);
}
// The IPv6 field must directly follow the IPv4 one: buildMeshTypeDefaults finds it at v4Position +
// 1.
void addMgmtAddresses(DataDefinitionList& f) {
  addIPv4Field(f, "MGMT IPv4", "127.0.0.1");
  addIPv6Field(f, "MGMT IPv6", "::1");
}

// An entry named "<PROTOCOL> MGMT IPv4/6": protocol, port and path come from the first word.
void addMgmtEntry(RemoteAccessList& list, const std::string& name, int32_t dataId) {
  // The whole first word is compared, so "HTTPS MGMT IPv4" matches HTTPS and not HTTP, giving port
  // 443 and path "/". A word matching no label leaves SSH.
  const std::string word = name.substr(0, name.find(' '));
  int protocol = RemoteSsh;
  for (int p = 0; p < 7; ++p) {
    if (word == kRemoteProtocolLabels[p]) protocol = p;
  }
  const char* path = (protocol == RemoteHttp || protocol == RemoteHttps) ? "/" : "";
  RemoteAccess e;
  if (makeRemoteAccess(e, name, protocol, AddressDataField, dataId, "", "",
                       defaultRemotePort(static_cast<uint8_t>(protocol)), path)) {
    addRemoteAccess(list, e);
  }
}

}  // namespace

// Runs in two steps: the first switch appends the fields and notes where the address pair starts,
// the second picks the protocols for the entries. A type given entries must set v4Position in the
// first switch, or the function returns before the second.
void buildMeshTypeDefaults(int meshType, DataDefinitionList& fields, RemoteAccessList& entries) {
  fields.fields.clear();
  entries.entries.clear();
  int v4Position = -1;  // positions of "MGMT IPv4" and "MGMT IPv6" in the list
  switch (meshType) {
    case 1:  // L3 Device
    case 3:  // Generic Server
    case 5:  // Web Server
      addMgmtAddresses(fields);
      addLine(fields, "Serial Number");
      addDescription(fields);
      v4Position = 0;
      break;
    case 2:  // Physical Device
    case 7:  // Blade
    case 8:  // Chassis
    case 9:  // Chassis PIC
    case 10:  // Power Supply
      addLine(fields, "Vendor");
      addLine(fields, "Model");
      addLine(fields, "Serial Number");
      addDescription(fields);
      break;
    case 4:  // LAN
      addLine(fields, "Switch");
      addLine(fields, "VLAN");
      addMgmtAddresses(fields);
      addDescription(fields);
      // "Switch" and "VLAN" take positions 0 and 1, so the addresses are at 2 and 3.
      v4Position = 2;
      break;
    case 6:  // Blade Center
      addLine(fields, "Vendor");
      addLine(fields, "Model");
      addLine(fields, "Serial Number");
      addCount(fields, "Number of Blades", "256");
      addDescription(fields);
      break;
    case 11:  // HDD
      addLine(fields, "Vendor");
      addLine(fields, "Serial Number");
      addCount(fields, "Size (GB)", "100000");
      addCount(fields, "SPEED (RPM)", "100000");
      addDescription(fields);
      break;
    case 12:  // Rack
      addLine(fields, "Location");
      addDescription(fields);
      break;
    default:  // Furniture, Text V, Text H and any other value
      addDescription(fields);
      break;
  }
  // Types without management addresses end here with no entries. The size test keeps both indexes
  // below in range; for a LAN it needs at least 4 fields.
  if (v4Position < 0 || fields.fields.size() < static_cast<size_t>(v4Position) + 2) return;
  const int32_t v4 = fields.fields[v4Position].dataId;
  const int32_t v6 = fields.fields[v4Position + 1].dataId;

  std::vector<const char*> protocols;
  switch (meshType) {
    case 1: protocols = {"SSH", "TELNET", "HTTP", "HTTPS"}; break;
    case 3: protocols = {"SSH", "RDP"}; break;
    case 4: protocols = {"SSH"}; break;
    case 5: protocols = {"SSH", "RDP", "HTTP"}; break;
    default: break;
  }
  // All IPv4 entries come before the IPv6 ones: type 3 gives SSH and RDP over IPv4, then SSH and
  // RDP over IPv6.
  for (const char* p : protocols) addMgmtEntry(entries, std::string(p) + " MGMT IPv4", v4);
  for (const char* p : protocols) addMgmtEntry(entries, std::string(p) + " MGMT IPv6", v6);
}

}  // namespace topo
