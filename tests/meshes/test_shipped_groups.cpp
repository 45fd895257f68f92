// The mesh groups the program ships, as generated into the build's data folder.
#include <gtest/gtest.h>

#include "meshes/mesh_group_document.h"
#include "meshes/mesh_group_library.h"
#include "meshes/predefined_library.h"
#include "platform/bytes.h"
#include "null_engine.h"

using namespace topo;

namespace {
// Paths below append "/meshes/..." to this, and the literal is turned into a std::string first so
// that + works with plain char pointers.
const std::string kData = TOPO_DATA_DIR;

// Looks a mesh up by exact name and gives the type of the first one that matches.
int typeOf(const MeshGroupDocument& doc, const std::string& meshName) {
  for (const auto& m : doc.meshes)
    if (m.name == meshName) return m.type;
  // Lies outside the 0 to 14 range that the library test accepts, so a missing name fails the
  // comparison rather than passing for a real type.
  return -100;
}
}  // namespace

TEST(ShippedGroups, GlobalAndSnmpGroupsHoldTheAddressedMeshes) {
  topo::testing::NullEngine engine;
  // The library is given the address of the engine's context, so the engine is declared first and,
  // as locals are destroyed in reverse order, outlives the library.
  MeshGroupLibrary library(&engine.context);
  std::string error;
  ASSERT_TRUE(library.loadGlobalGroups(kData, error)) << error;
  EXPECT_EQ(library.globalGroup()->name, "global");
  // The loops below index meshes 1 to 8 directly, so fewer than nine has to stop the test here; an
  // EXPECT would go on to read past the end.
  ASSERT_GE(library.globalGroup()->meshes.size(), 9u);
  ASSERT_GE(library.globalGroup()->textures.size(), 1u);
  EXPECT_EQ(library.snmpGroup()->name, "SNMP");
  // Meshes 0 and 1 are both addressed below.
  ASSERT_GE(library.meshCount(SnmpGroupIndex), 2);
  // Connector segments run along Y over unit length, centred, so a node scaled by the segment
  // length spans it exactly.
  for (int segment : {4, 5, 7, 8}) {
    const Mesh& m = *library.globalGroup()->meshes[static_cast<size_t>(segment)];
    // With ends at -0.5 and 0.5, a node scaled by 3 along Y reaches from -1.5 to 1.5 around its
    // position. The 0.02 allows for small deviations in the generated vertices.
    EXPECT_NEAR(m.boxMin.Y, -0.5f, 0.02f) << segment;
    EXPECT_NEAR(m.boxMax.Y, 0.5f, 0.02f) << segment;
    EXPECT_LT(m.boxMax.X - m.boxMin.X, 0.5f) << segment;
  }
  // Handles and the hook marker are small.
  for (int handle : {1, 2, 3, 6}) {
    const Mesh& m = *library.globalGroup()->meshes[static_cast<size_t>(handle)];
    // Measures the diagonal of the box, not a side: a cube of side 0.2 has about 0.35 and passes,
    // one of side 0.25 has about 0.43 and fails.
    EXPECT_LT((m.boxMax - m.boxMin).getLength(), 0.4f) << handle;
  }
  // The discovered network carries the LAN fields, the discovered device the management block.
  EXPECT_EQ(library.dataDefinitions(SnmpGroupIndex, 0)->size(), 5u);
  EXPECT_EQ(library.remoteAccess(SnmpGroupIndex, 1)->size(), 8u);
  EXPECT_GT(library.hookCount(SnmpGroupIndex, 0), 0);
  EXPECT_GT(library.hookCount(SnmpGroupIndex, 1), 0);
}

TEST(ShippedGroups, TemplatesOfEveryDiagramTypeLoad) {
  topo::testing::NullEngine engine;
  const std::vector<std::vector<int>> templates = {
      {7, 2, 4},        // network: sites, L3 devices, office devices
      {5, 6, 3, 8},     // datacenter: racks, servers, network, walls
      {8, 1, 0, 4, 3},  // office: walls, floor, furniture, office devices, network
  };
  for (const auto& numbers : templates) {
    // A fresh library for each template, so the count below starts from zero and is not mixed with
    // the groups of the template before.
    MeshGroupLibrary library(&engine.context);
    for (int n : numbers) ASSERT_TRUE(loadPredefinedMeshGroup(library, kData, n)) << n;
    // Catches a load that reports success without adding its group, or that adds more than one.
    EXPECT_EQ(library.groupCount(), static_cast<int>(numbers.size()));
  }
}

TEST(ShippedGroups, EveryLibraryHoldsSeveralHookedMeshesOfTheRightTypes) {
  // Reads the documents alone, without an engine or a library, so what is checked here is the
  // stored content and not the meshes built from it.
  for (int n = 0; n < kPredefinedCount; ++n) {
    MeshGroupDocument doc;
    const std::string file = predefinedMeshGroupPath(kData, n);
    // The loops below would pass without checking a single mesh if the document stayed empty, so a
    // failed load ends the test.
    ASSERT_TRUE(loadMeshGroupDocument(doc, file)) << file;
    EXPECT_GE(doc.meshes.size(), 5u) << file;
    EXPECT_GE(doc.textures.size(), 1u) << file;
    for (const auto& m : doc.meshes) {
      EXPECT_FALSE(m.hooks.empty()) << file << " / " << m.name;
      EXPECT_GE(m.type, 0) << m.name;
      EXPECT_LE(m.type, 14) << m.name;
      EXPECT_FALSE(m.pieces.empty()) << m.name;
    }
  }
  MeshGroupDocument devices, network, servers, racks;
  // These are opened by file name rather than by predefined number, so the checks hold whatever
  // order the predefined list has.
  ASSERT_TRUE(loadMeshGroupDocument(devices, kData + "/meshes/ldevices.t2m"));
  ASSERT_TRUE(loadMeshGroupDocument(network, kData + "/meshes/network.t2m"));
  ASSERT_TRUE(loadMeshGroupDocument(servers, kData + "/meshes/servers.t2m"));
  ASSERT_TRUE(loadMeshGroupDocument(racks, kData + "/meshes/racks.t2m"));
  EXPECT_EQ(typeOf(devices, "Router"), MeshL3Device);
  EXPECT_EQ(typeOf(devices, "Firewall"), MeshL3Device);
  EXPECT_EQ(typeOf(network, "Cloud"), MeshLan);
  EXPECT_EQ(typeOf(network, "Switch"), MeshLan);
  EXPECT_EQ(typeOf(servers, "Web Server"), MeshWebServer);
  EXPECT_EQ(typeOf(servers, "Blade Center"), MeshBladeCenter);
  EXPECT_EQ(typeOf(servers, "Hard Disk"), MeshHdd);
  EXPECT_EQ(typeOf(racks, "Rack 42U"), MeshRack);
}

TEST(ShippedGroups, DefaultFieldsOfLanAndWebServerMeshes) {
  topo::testing::NullEngine engine;
  MeshGroupLibrary library(&engine.context);
  // Load order decides the group index: network becomes group 0 and servers group 1, as fetched
  // below. Swapping the two loads would make both name searches fail.
  ASSERT_TRUE(loadPredefinedMeshGroup(library, kData, 3));  // network
  ASSERT_TRUE(loadPredefinedMeshGroup(library, kData, 6));  // servers
  const MeshGroup& network = *library.group(0);
  const MeshGroup& servers = *library.group(1);
  const Mesh* cloud = nullptr;
  const Mesh* web = nullptr;
  // The raw pointers borrow from meshes the library owns, so they are valid only while the library
  // lives and its groups stay as they are.
  for (const auto& m : network.meshes)
    if (m->name == "Cloud") cloud = m.get();
  for (const auto& m : servers.meshes)
    if (m->name == "Web Server") web = m.get();
  ASSERT_TRUE(cloud && web);
  const char* lanLabels[] = {"Switch", "VLAN", "MGMT IPv4", "MGMT IPv6", "Description"};
  ASSERT_EQ(cloud->dataDefinitions.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cloud->dataDefinitions.fields[static_cast<size_t>(i)].label, lanLabels[i]);
    // Ids run from 1 while positions run from 0: "MGMT IPv4" at position 2 has id 3. Remote access
    // entries refer to the id, which is why the dataField values 3 and 4 below mean the two
    // management addresses.
    EXPECT_EQ(cloud->dataDefinitions.fields[static_cast<size_t>(i)].dataId, i + 1);
  }
  ASSERT_EQ(cloud->remoteAccess.size(), 2u);
  EXPECT_EQ(cloud->remoteAccess.entries[0].dataField, 3);
  EXPECT_EQ(cloud->remoteAccess.entries[1].dataField, 4);
  EXPECT_EQ(cloud->remoteAccess.entries[1].name, "SSH MGMT IPv6");
  const char* webLabels[] = {"MGMT IPv4", "MGMT IPv6", "Serial Number", "Description"};
  ASSERT_EQ(web->dataDefinitions.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(web->dataDefinitions.fields[static_cast<size_t>(i)].label, webLabels[i]);
  // Grouped by address first and protocol second: entries 0 to 2 use IPv4, entries 3 to 5 use
  // IPv6. The comparison goes by position, so a reordering fails too.
  const char* webEntries[] = {"SSH MGMT IPv4", "RDP MGMT IPv4", "HTTP MGMT IPv4",
                              "SSH MGMT IPv6", "RDP MGMT IPv6", "HTTP MGMT IPv6"};
  ASSERT_EQ(web->remoteAccess.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(web->remoteAccess.entries[static_cast<size_t>(i)].name, webEntries[i]);
}

TEST(ShippedGroups, ShippedFilesSaveBackByteIdentical) {
  for (const char* name : {"globalMeshes", "snmp", "racks", "walls"}) {
    const std::string file = kData + "/meshes/" + name + ".t2m";
    std::vector<uint8_t> original;
    ASSERT_TRUE(readWholeFile(file, original));
    MeshGroupDocument doc;
    ByteReader in(original);
    ASSERT_TRUE(readMeshGroupDocument(doc, in));
    ByteWriter out;
    writeMeshGroupDocument(doc, out);
    // Compares whole vectors, so bytes the reader passed over or left unread at the end of the
    // file show up as a difference in length or content.
    EXPECT_EQ(out.data(), original) << name;
  }
}
