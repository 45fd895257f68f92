#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Remote-access definitions: named ways to reach the device an element stands for. An element
// owns an ordered RemoteAccessList; copies are deep (plain values). The diagram file stores each
// definition as a fixed record of 1036 bytes.
namespace topo {

class ByteReader;
class ByteWriter;
struct DataDefinitionList;

enum RemoteProtocol : uint8_t {
  RemoteSsh = 0,
  RemoteTelnet = 1,
  RemoteHttp = 2,
  RemoteHttps = 3,
  RemotePing = 4,
  RemoteRdp = 5,
  RemoteCustom = 6,
};

enum RemoteAddressType : uint8_t {
  AddressElementName = 0,
  AddressDataField = 1,
  AddressInterfaceIPv4 = 2,
  AddressInterfaceIPv6 = 3,
  AddressIPv4 = 4,
  AddressIPv6 = 5,
  AddressHostName = 6,
};

constexpr size_t kRemoteAccessRecordBytes = 1036;
constexpr size_t kRemoteTextMax = 254;  // every text holds at most 254 characters

// Labels of the "Protocol:" and "Address Type:" lists, in value order.
extern const char* const kRemoteProtocolLabels[7];
extern const char* const kRemoteAddressTypeLabels[7];

struct RemoteAccess {
  std::string name;           // the button caption
  uint8_t protocol = RemoteSsh;
  uint8_t addressType = AddressElementName;
  int32_t dataField = -1;     // dataId used by address type 1, else -1
  std::string interfaceName;  // address types 2 and 3
  std::string address;        // address types 4 to 6; the command line for CUSTOM
  uint16_t port = 0;          // 0 for PING and CUSTOM
  std::string path;           // HTTP and HTTPS
};

struct RemoteAccessList {
  std::vector<RemoteAccess> entries;

  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
};

// The default port of a protocol: 22, 23, 80, 443, 0 (PING), 3389, 0 (CUSTOM).
uint16_t defaultRemotePort(uint8_t protocol);

// Builds a definition with every text cut to 254 characters. A CUSTOM definition keeps only its
// name and command line (address type 0, dataField -1, no interface, port 0, no path).
// Returns false (leaving `out` untouched) for a protocol or address type outside 0..6.
bool makeRemoteAccess(RemoteAccess& out, const std::string& name, int protocol, int addressType,
                      int32_t dataField, const std::string& interfaceName,
                      const std::string& address, int port, const std::string& path);

bool addRemoteAccess(RemoteAccessList& list, const RemoteAccess& entry);
bool removeRemoteAccess(RemoteAccessList& list, int index);
bool moveRemoteAccessUp(RemoteAccessList& list, int index);
bool moveRemoteAccessDown(RemoteAccessList& list, int index);

// One record of exactly 1036 bytes, and the list as int32 count plus records. Reading a list
// replaces it; a count whose records cannot all be read leaves the list empty and fails.
void writeRemoteAccess(const RemoteAccess& entry, ByteWriter& out);
bool readRemoteAccess(RemoteAccess& entry, ByteReader& in);
void writeRemoteAccessList(const RemoteAccessList& list, ByteWriter& out);
bool readRemoteAccessList(RemoteAccessList& list, ByteReader& in);

// Default data fields and remote-access entries of a mesh by its mesh type: empties both lists,
// then appends the fields of the type and, for types 1, 3, 4 and 5, the entries that name the
// "MGMT IPv4" and "MGMT IPv6" fields by their dataIds.
void buildMeshTypeDefaults(int meshType, DataDefinitionList& fields, RemoteAccessList& entries);

}  // namespace topo
