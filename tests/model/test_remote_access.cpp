/*
 * Exercises remote access entries from creation through list editing to their stored bytes, and
 * then the fields and entries a mesh type starts with. The two helpers feed most of the tests: one
 * builds an entry through the normalising maker, the other serialises a list so that its bytes can
 * be compared or damaged. The stored form is a four-byte count followed by fixed-size records, and
 * the offsets used in the damage cases rely on the layout pinned down by the record test. The
 * default tests tie entries to data fields through data ids, which differ from positions in the
 * field list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/data_definition.h"
#include "model/remote_access.h"
#include "platform/bytes.h"

namespace topo {
namespace {

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function returning void. A refused entry
// is therefore reported, but the half-built or default record still reaches the caller.
RemoteAccess entry(const std::string& name, int protocol, int addressType, int32_t dataField,
                   const std::string& iface, const std::string& address, int port,
                   const std::string& path) {
  RemoteAccess e;
  EXPECT_TRUE(makeRemoteAccess(e, name, protocol, addressType, dataField, iface, address, port,
                               path));
  return e;
}

std::vector<uint8_t> stored(const RemoteAccessList& list) {
  ByteWriter w;
  writeRemoteAccessList(list, w);
  return w.data();
}

// Checks each field at its fixed offset: name at 0, protocol at 256, address type at 257, data
// field at 260, interface at 264, address at 520, port at 776 and path at 778. The path's 258
// bytes end the record at 778 + 258 = 1036.
TEST(RemoteAccessTest, RecordLayoutIs1036Bytes) {
  RemoteAccess e = entry("Web", RemoteHttps, AddressIPv6, 5, "ignored", "FC00:0:0:0:0:0:0:1",
                         8443, "/status");
  EXPECT_EQ(e.dataField, -1);  // only address type 1 names a data field
  ByteWriter w;
  writeRemoteAccess(e, w);
  const auto& b = w.data();
  ASSERT_EQ(b.size(), kRemoteAccessRecordBytes);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[0]), "Web");
  EXPECT_EQ(b[256], RemoteHttps);
  EXPECT_EQ(b[257], AddressIPv6);
  EXPECT_EQ(b[258], 0);
  EXPECT_EQ(b[259], 0);
  // Copied out rather than read through a cast pointer, which avoids alignment and aliasing
  // trouble in the byte buffer.
  int32_t field;
  memcpy(&field, &b[260], 4);
  EXPECT_EQ(field, -1);
  // Unlike the data field, the interface name survives even though the address type is IPv6.
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[264]), "ignored");
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[520]), "FC00:0:0:0:0:0:0:1");
  // The port is stored low byte first: 8443 is 0x20FB, so 0xFB comes at 776 and 0x20 at 777.
  EXPECT_EQ(b[776], 8443 & 0xFF);
  EXPECT_EQ(b[777], 8443 >> 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[778]), "/status");
  EXPECT_EQ(b[1035], 0);
}

TEST(RemoteAccessTest, MakeNormalisesByProtocol) {
  // CUSTOM keeps only the name and the command line.
  RemoteAccess c = entry("Trace", RemoteCustom, AddressDataField, 3, "eth0", "ping -n 3 %d2;", 22,
                         "/x");
  EXPECT_EQ(c.addressType, AddressElementName);
  EXPECT_EQ(c.dataField, -1);
  EXPECT_EQ(c.interfaceName, "");
  EXPECT_EQ(c.port, 0);
  EXPECT_EQ(c.path, "");
  // The command text is kept as typed, with its %d2; placeholder unexpanded.
  EXPECT_EQ(c.address, "ping -n 3 %d2;");
  // PING has no port, only HTTP and HTTPS keep a path, a data field is kept for address type 1.
  RemoteAccess p = entry("Ping", RemotePing, AddressDataField, 2, "", "", 80, "/x");
  EXPECT_EQ(p.port, 0);
  EXPECT_EQ(p.path, "");
  EXPECT_EQ(p.dataField, 2);
  // Texts are cut to 254 characters.
  RemoteAccess l = entry(std::string(300, 'n'), RemoteHttp, AddressHostName, -1, "",
                         std::string(300, 'a'), 80, std::string(300, 'p'));
  EXPECT_EQ(l.name.size(), 254u);
  EXPECT_EQ(l.address.size(), 254u);
  EXPECT_EQ(l.path.size(), 254u);

  // A refusal must not alter the output entry, so a name set beforehand has to survive all three
  // calls. Port 65536 is one more than the record's two port bytes can hold.
  RemoteAccess untouched;
  untouched.name = "keep";
  EXPECT_FALSE(makeRemoteAccess(untouched, "x", 7, 0, -1, "", "", 0, ""));
  EXPECT_FALSE(makeRemoteAccess(untouched, "x", 0, 7, -1, "", "", 0, ""));
  EXPECT_FALSE(makeRemoteAccess(untouched, "x", 0, 0, -1, "", "", 65536, ""));
  EXPECT_EQ(untouched.name, "keep");
}

TEST(RemoteAccessTest, ListOperationsAndRoundTrip) {
  RemoteAccessList list;
  ASSERT_TRUE(addRemoteAccess(list, entry("a", RemoteSsh, AddressIPv4, -1, "", "10.0.0.1", 22, "")));
  ASSERT_TRUE(addRemoteAccess(list, entry("b", RemoteTelnet, AddressDataField, 1, "", "", 23, "")));
  ASSERT_TRUE(addRemoteAccess(list, entry("c", RemoteRdp, AddressInterfaceIPv4, -1, "loopback", "", 3389, "")));
  // The ends refuse to move outwards. The order then goes a b c, to b a c after moving index 0
  // down, to b c a after moving index 2 up, and to c a once index 0 is removed.
  EXPECT_FALSE(moveRemoteAccessUp(list, 0));
  EXPECT_FALSE(moveRemoteAccessDown(list, 2));
  EXPECT_TRUE(moveRemoteAccessDown(list, 0));
  EXPECT_EQ(list.entries[0].name, "b");
  EXPECT_TRUE(moveRemoteAccessUp(list, 2));
  EXPECT_EQ(list.entries[1].name, "c");
  // Index 3 equals the size, so it is the first one out of range.
  EXPECT_FALSE(removeRemoteAccess(list, 3));
  EXPECT_TRUE(removeRemoteAccess(list, 0));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.entries[0].name, "c");

  const auto b = stored(list);
  ASSERT_EQ(b.size(), 4 + 2 * kRemoteAccessRecordBytes);
  RemoteAccessList back;
  ByteReader r(b);
  ASSERT_TRUE(readRemoteAccessList(back, r));
  EXPECT_EQ(r.remaining(), 0u);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.entries[0].interfaceName, "loopback");
  EXPECT_EQ(back.entries[0].port, 3389);
  EXPECT_EQ(back.entries[1].address, "10.0.0.1");
  // Writing the list again and comparing all bytes also covers the fields not checked one by one
  // above.
  EXPECT_EQ(stored(back), b);
}

TEST(RemoteAccessTest, ReadingDamagedListsFailsAndLeavesItEmpty) {
  RemoteAccessList list;
  addRemoteAccess(list, entry("a", RemoteSsh, AddressIPv4, -1, "", "10.0.0.1", 22, ""));
  addRemoteAccess(list, entry("b", RemoteHttp, AddressHostName, -1, "", "host", 80, "/"));
  const auto good = stored(list);

  // Works on a fresh copy of the good bytes, so each case carries a single kind of damage. There
  // is no bounds check: the offset plus the patch length must stay within the buffer.
  auto patch = [&](size_t at, std::vector<uint8_t> bytes) {
    auto b = good;
    memcpy(&b[at], bytes.data(), bytes.size());
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Offsets skip the four count bytes first. The bad address type sits in the second record, at 4
  // + 1036 + 257 = 1297, so that reading fails after a valid record has already been passed.
  const Case cases[] = {
      {"count above the records", patch(0, {3, 0, 0, 0})},
      {"huge count", patch(0, {0xff, 0xff, 0xff, 0x7f})},
      {"negative count", patch(0, {0xff, 0xff, 0xff, 0xff})},
      {"protocol 7", patch(4 + 256, {7})},
      {"address type 9", patch(4 + kRemoteAccessRecordBytes + 257, {9})},
      {"last record cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
  };
  for (const auto& c : cases) {
    // Starts out filled, so an empty result proves that a failed read clears both the old entries
    // and any records read before the error.
    RemoteAccessList target = list;
    ByteReader r(c.bytes);
    EXPECT_FALSE(readRemoteAccessList(target, r)) << c.what;
    EXPECT_TRUE(target.empty()) << c.what;
  }

  // Fields without a NUL inside their bytes keep the first 254 characters.
  auto full = good;
  // Fills exactly the 256 name bytes and stops just before the protocol, which must stay valid for
  // the read to succeed.
  memset(&full[4], 'x', 256);
  memset(&full[4 + 778], 'p', 258);
  RemoteAccessList back;
  ByteReader r(full);
  ASSERT_TRUE(readRemoteAccessList(back, r));
  EXPECT_EQ(back.entries[0].name, std::string(254, 'x'));
  EXPECT_EQ(back.entries[0].path, std::string(254, 'p'));
}

TEST(RemoteAccessTest, MeshTypeDefaults) {
  struct Case {
    int type;
    std::vector<std::string> labels;
    std::vector<std::string> entries;
    // Data ids, not positions: for type 4 the management addresses have ids 3 and 4 but stand at
    // positions 2 and 3. Types without entries use 0, which is never compared.
    int32_t v4Id, v6Id;
  };
  const std::vector<std::string> mgmt = {"MGMT IPv4", "MGMT IPv6", "Serial Number", "Description"};
  const std::vector<std::string> physical = {"Vendor", "Model", "Serial Number", "Description"};
  const Case cases[] = {
      {0, {"Description"}, {}, 0, 0},
      {1, mgmt,
       {"SSH MGMT IPv4", "TELNET MGMT IPv4", "HTTP MGMT IPv4", "HTTPS MGMT IPv4", "SSH MGMT IPv6",
        "TELNET MGMT IPv6", "HTTP MGMT IPv6", "HTTPS MGMT IPv6"},
       1, 2},
      {2, physical, {}, 0, 0},
      {3, mgmt, {"SSH MGMT IPv4", "RDP MGMT IPv4", "SSH MGMT IPv6", "RDP MGMT IPv6"}, 1, 2},
      {4, {"Switch", "VLAN", "MGMT IPv4", "MGMT IPv6", "Description"},
       {"SSH MGMT IPv4", "SSH MGMT IPv6"}, 3, 4},
      {5, mgmt,
       {"SSH MGMT IPv4", "RDP MGMT IPv4", "HTTP MGMT IPv4", "SSH MGMT IPv6", "RDP MGMT IPv6",
        "HTTP MGMT IPv6"},
       1, 2},
      {6, {"Vendor", "Model", "Serial Number", "Number of Blades", "Description"}, {}, 0, 0},
      {7, physical, {}, 0, 0},
      {10, physical, {}, 0, 0},
      {11, {"Vendor", "Serial Number", "Size (GB)", "SPEED (RPM)", "Description"}, {}, 0, 0},
      {12, {"Location", "Description"}, {}, 0, 0},
      {14, {"Description"}, {}, 0, 0},
      {99, {"Description"}, {}, 0, 0},
      {-3, {"Description"}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    DataDefinitionList fields;
    RemoteAccessList entries;
    // The leftover field must vanish, since the label comparison below covers the whole list.
    addTextField(fields, "stale", "", false, "1");
    buildMeshTypeDefaults(c.type, fields, entries);
    std::vector<std::string> labels, names;
    for (const auto& f : fields.fields) labels.push_back(f.label);
    for (const auto& e : entries.entries) names.push_back(e.name);
    EXPECT_EQ(labels, c.labels) << "type " << c.type;
    EXPECT_EQ(names, c.entries) << "type " << c.type;
    for (const auto& e : entries.entries) {
      EXPECT_EQ(e.addressType, AddressDataField);
      const bool v6 = e.name.find("IPv6") != std::string::npos;
      EXPECT_EQ(e.dataField, v6 ? c.v6Id : c.v4Id) << e.name;
      const int at = findByDataId(fields, e.dataField);
      // Must stop the test here, because a negative position would index outside the fields on the
      // next line.
      ASSERT_GE(at, 0) << e.name;
      EXPECT_EQ(fields.fields[at].label, v6 ? "MGMT IPv6" : "MGMT IPv4");
    }
  }
}

TEST(RemoteAccessTest, MeshDefaultValuesAndPorts) {
  DataDefinitionList fields;
  RemoteAccessList entries;
  buildMeshTypeDefaults(5, fields, entries);
  std::string s;
  // These getters take a position, so 0 reaches the IPv4 field whose data id is 1.
  ASSERT_TRUE(getIPv4Text(fields, 0, s));
  EXPECT_EQ(s, "127.0.0.1/32");
  ASSERT_TRUE(getIPv6Text(fields, 1, s));
  EXPECT_EQ(s, "0:0:0:0:0:0:0:1");
  EXPECT_EQ(fields.fields[3].multiline, 1);
  EXPECT_EQ(fields.fields[3].numLines, 4);
  EXPECT_EQ(fields.fields[2].multiline, 0);
  EXPECT_EQ(fields.fields[2].numLines, 1);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries.entries[2].name, "HTTP MGMT IPv4");
  EXPECT_EQ(entries.entries[2].protocol, RemoteHttp);
  EXPECT_EQ(entries.entries[2].port, 80);
  EXPECT_EQ(entries.entries[2].path, "/");
  EXPECT_EQ(entries.entries[4].name, "RDP MGMT IPv6");
  EXPECT_EQ(entries.entries[4].protocol, RemoteRdp);
  EXPECT_EQ(entries.entries[4].port, 3389);
  EXPECT_EQ(entries.entries[4].path, "");

  // Reuses the filled lists: if the new entries were appended, index 3 would still be the SSH IPv6
  // entry of type 5 instead of HTTPS.
  buildMeshTypeDefaults(1, fields, entries);
  EXPECT_EQ(entries.entries[3].protocol, RemoteHttps);
  EXPECT_EQ(entries.entries[3].port, 443);
  EXPECT_EQ(entries.entries[1].port, 23);

  // "Number of Blades" refuses 257.
  buildMeshTypeDefaults(6, fields, entries);
  // Position 3 is the blade count in type 6, and its upper limit of 256 is inclusive.
  EXPECT_FALSE(setIntegerValue(fields, 3, "257"));
  EXPECT_TRUE(setIntegerValue(fields, 3, "256"));
}

}  // namespace
}  // namespace topo
