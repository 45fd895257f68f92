// Files of every accepted version, built byte by byte from the format tables, open with what
// they hold and with the defaults their version lacks.
#include <gtest/gtest.h>

#include "tests/files/data/diagram_file_builder.h"
#include "files/diagram_file.h"
#include "files/diagram_records.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/invariants.h"
#include "model/remote_access.h"

namespace topo {
namespace {

using testing::FileBuilder;
using V = irr::core::vector3df;

// Builds the list with the production writer instead of spelling out its bytes, so the sample
// follows writeRemoteAccessList. The port 2222 given here is the value the version test reads back
// from R1.
std::vector<uint8_t> remoteAccessList() {
  RemoteAccessList list;
  RemoteAccess ssh;
  makeRemoteAccess(ssh, "SSH", RemoteSsh, AddressIPv4, -1, "", "192.0.2.1", 2222, "");
  list.entries.push_back(ssh);
  ByteWriter w;
  writeRemoteAccessList(list, w);
  return w.data();
}

// One file with a device bound to a network, a connector with an interface between them, a
// connector with a free start, free element and connector slots, an elevation and a text box.
std::vector<uint8_t> sampleFile(int version) {
  // The order of these calls is the order of the bytes in the file. A part that exists only from
  // some version on is therefore skipped at its own place, and moving a call changes the format
  // being tested.
  FileBuilder f(version);
  f.emptyMeshSection();
  if (version >= 230) f.lights(50, 1, 2);
  if (version >= 209) f.floor(60, 2, 1, 2);
  // The slot counts come before the records: two elevations, five elements, five connectors and
  // two text elements. Free slots are counted too, so each count has to equal the used records
  // plus the lone zero bytes written further down.
  if (version >= 209) f.w.i32(2);
  f.w.i32(5);
  f.w.i32(5);
  if (version >= 213) f.w.i32(2);
  if (version >= 209) {
    // A one marks a slot in use and is followed by its record; a zero on its own is a free slot.
    // The two bytes here make up the two elevation slots counted above.
    f.w.u8(1);
    f.elevation(0);
    f.w.u8(0);
  }
  FileBuilder::Element device;
  device.slot = 0;
  device.name = "R1";
  // The layer-3 kind, graphs, data field and remote access are set whatever the version. The test
  // expects files too old for them to open without them.
  device.l3Kind = 2;
  device.graphs = 1;
  device.dataField = true;
  device.remoteAccessBytes = remoteAccessList();
  device.text3d = "Core";
  f.element(device);
  FileBuilder::Element network;
  network.slot = 1;
  network.name = "LAN";
  network.position = V(4, 0, 0);
  network.l3Kind = 1;
  // The binding names its partner by scene id, 0x01000000 for slot 0, then gives this element's
  // own hook 1 and the partner's hook 0. R1 is written earlier and holds no entry for it, so the
  // loader has to supply that side.
  network.bindings = {{0x01000000u, 1, 0}};
  f.element(network);
  f.w.u8(0);  // slot 2 free
  FileBuilder::Element plain;
  plain.slot = 3;
  plain.name = "Desk";
  // Any group other than the active group 0 would do: it makes the element, and the connector in
  // group 1 below, load as not editable.
  plain.group = 2;
  plain.namePosition = 5;
  plain.text3d = "Old text";
  f.element(plain);
  f.w.u8(0);  // slot 4 free

  FileBuilder::Connector link;
  link.slot = 0;
  link.end1 = 0;
  link.hook1 = 0;
  link.end2 = 1;
  link.interface = true;
  link.legacyForm = true;
  f.connector(link);
  f.w.u8(0);
  // end1 is not set, which makes the start free; only the end at slot 3, hook 1, is attached. The
  // two points are there to check that the path is kept along with its count.
  FileBuilder::Connector loose;
  loose.slot = 2;
  loose.shape = 2;
  loose.end2 = 3;
  loose.hook2 = 1;
  loose.group = 1;
  loose.points = {V(1, 0, 1), V(2, 0, 2)};
  f.connector(loose);
  f.w.u8(0);
  f.w.u8(0);
  if (version >= 213) {
    f.w.u8(1);
    f.textElement(0, "Line 1\nLine 2");
    f.w.u8(0);
  }
  return f.bytes();
}

// The parameter is the version number, passed to sampleFile and compared with the version
// thresholds in the expectations.
class EveryVersion : public ::testing::TestWithParam<int> {};

TEST_P(EveryVersion, OpensWithItsContentAndTheDefaultsOfItsVersion) {
  const int version = GetParam();
  testing::TempFolder dir;
  const std::string path = dir.file("v" + std::to_string(version) + ".t2d");
  testing::writeFile(path, sampleFile(version));

  MeshGroupLibrary library;
  Diagram d;
  DiagramFileContext ctx;
  ctx.meshes = &library;
  // Fatal on failure, because everything below looks into the loaded diagram.
  ASSERT_TRUE(loadDiagram(d, path, ctx)) << d.loadStatus;
  EXPECT_EQ(d.loadStatus, "FINISHED");
  EXPECT_EQ(d.fileName, path);
  std::string why;
  EXPECT_TRUE(checkDiagramInvariants(d, &why)) << why;

  // Slots and identities.
  ASSERT_EQ(d.elementSlotCount(), 5);
  ASSERT_EQ(d.connectorSlotCount(), 5);
  Element* e0 = usedElement(d, 0);
  Element* e1 = usedElement(d, 1);
  Element* e3 = usedElement(d, 3);
  ASSERT_TRUE(e0 && e1 && e3);
  EXPECT_FALSE(usedElement(d, 2));
  EXPECT_FALSE(usedElement(d, 4));
  // The scene id is a base for the kind of object plus the slot, here 0x01000000 + 3. The
  // elevation and the text box checked below sit in slot 0, so their ids are the bare bases
  // 0x06000000 and 0x10000000.
  EXPECT_EQ(e3->sceneId, 0x01000003u);
  EXPECT_STREQ(e0->name, "R1");
  EXPECT_EQ(e1->position, V(4, 0, 0));
  EXPECT_EQ(e3->namePosition, 5);
  EXPECT_EQ(e3->group, 2);
  EXPECT_EQ(e0->editable, 1);
  EXPECT_EQ(e3->editable, 0);  // group 0 is active after a load
  EXPECT_EQ(e0->hookCount, 2);
  EXPECT_EQ(e0->hooks[1], V(1, 0, 0));

  // The binding stored once by the later element is mirrored on both.
  ASSERT_EQ(e0->bindingCount(), 1);
  ASSERT_EQ(e1->bindingCount(), 1);
  const Binding* b0 = findBinding(*e0, e1);
  const Binding* b1 = findBinding(*e1, e0);
  ASSERT_TRUE(b0 && b1);
  // The two sides describe the same pair with the hooks swapped: LAN sees 1 as its own and 0 as
  // the other, R1 sees 0 and 1.
  EXPECT_EQ(b1->ownHook, 1);
  EXPECT_EQ(b1->otherHook, 0);
  EXPECT_EQ(b0->ownHook, 0);
  EXPECT_EQ(b0->otherHook, 1);

  // Connectors and their ends.
  Connector* link = liveConnector(d, 0);
  Connector* loose = liveConnector(d, 2);
  ASSERT_TRUE(link && loose);
  EXPECT_EQ(link->end1, e0);
  EXPECT_EQ(link->end2, e1);
  EXPECT_EQ(link->hook1, 0);
  EXPECT_EQ(link->handlesShown, 1);
  EXPECT_EQ(loose->end1, nullptr);
  EXPECT_EQ(loose->end2, e3);
  EXPECT_EQ(loose->shape, 2);
  ASSERT_EQ(loose->pointCount, 2);
  EXPECT_EQ(loose->points[0].position, V(1, 0, 1));
  EXPECT_EQ(loose->editable, 0);
  // Each attached end is registered with its element. R1 counts the link, and Desk counts the
  // loose connector, whose free start is registered nowhere.
  EXPECT_EQ(e0->connectorCount(), 1);
  EXPECT_EQ(e3->connectorCount(), 1);

  // Lights: version 230 stores them; older files get the ambient 96 and everything off.
  if (version >= 230) {
    EXPECT_EQ(d.ambientColor[0], 50);
    EXPECT_EQ(d.defaultLightShadows, 1);
    EXPECT_EQ(d.lights[2].enabled, 1);
    // sampleFile does not pass the 60 and 180 expected here, nor the floor's 45 below. They come
    // from FileBuilder, so a change there has to be matched here.
    EXPECT_EQ(d.lights[2].type, 2);
    EXPECT_EQ(d.lights[2].rotationX, 60);
    EXPECT_EQ(d.lights[2].color[1], 180);
    EXPECT_EQ(d.lights[0].enabled, 0);
  } else {
    for (int c : d.ambientColor) EXPECT_EQ(c, 96);
    EXPECT_EQ(d.defaultLightShadows, 0);
    for (const LightSlot& l : d.lights) EXPECT_EQ(l.enabled, 0);
  }

  // Floor and elevations from 209.
  if (version >= 209) {
    EXPECT_EQ(d.floor.sx, 60.0f);
    EXPECT_EQ(d.floor.ty, 45.0f);
    EXPECT_EQ(d.floor.nlevels, 2);
    EXPECT_EQ(d.floor.shape, 1);
    EXPECT_EQ(d.floor.texture, 2);
    ASSERT_EQ(d.elevations.size(), 2u);
    ASSERT_TRUE(d.elevations[0]);
    // A free slot stays in the list as a null entry, so later slots keep their numbers; the text
    // elements are checked the same way.
    EXPECT_FALSE(d.elevations[1]);
    EXPECT_EQ(d.elevations[0]->nodeId, 0x06000000);
    EXPECT_EQ(d.elevations[0]->kind, 1);
    EXPECT_EQ(d.elevations[0]->floors, 3);
    EXPECT_EQ(d.elevations[0]->colour[2], 30);
    EXPECT_EQ(d.elevations[0]->centreZ, -4.0f);
  } else {
    // Without a floor section the diagram gets a default one-level floor, and the elevation list
    // is empty instead of holding null slots.
    EXPECT_EQ(d.floor.sx, 25.0f);
    EXPECT_EQ(d.floor.tx, 50.0f);
    EXPECT_EQ(d.floor.height, 5.0f);
    EXPECT_EQ(d.floor.nlevels, 1);
    EXPECT_EQ(d.floor.texture, 0);
    EXPECT_TRUE(d.elevations.empty());
  }

  // Layer-3 records, data fields, remote access and 3D text from 205; older files kept the 3D
  // text in the element's old form.
  if (version >= 205) {
    ASSERT_EQ(e0->l3Kind, 2);
    ASSERT_TRUE(e0->l3Device);
    EXPECT_EQ(e0->l3Device->element, e0);
    EXPECT_EQ(e0->l3Device->name, "R1");
    EXPECT_EQ(e0->l3Device->community, "public");
    EXPECT_EQ(e0->l3Device->snmpPort, 1161);
    ASSERT_EQ(e0->l3Device->arpEntries.size(), 1u);
    EXPECT_EQ(e0->l3Device->arpEntries[0].mac[5], 0x55);
    const IPv4Bytes loopback = version >= 212 ? IPv4Bytes{10, 255, 0, 1} : IPv4Bytes{127, 0, 0, 1};
    EXPECT_EQ(e0->l3Device->loopbackIPv4, loopback);
    ASSERT_EQ(e1->l3Kind, 1);
    ASSERT_TRUE(e1->l3Network);
    EXPECT_EQ(e1->l3Network->element, e1);
    ASSERT_TRUE(link->l3Interface);
    EXPECT_EQ(link->l3Interface->name, "ge-0/0/1");
    EXPECT_EQ(link->l3Interface->ifIndex, 7);
    // The interface points at the records owned by the two end elements, not at copies, so the
    // loader must connect them to the very objects the elements hold.
    EXPECT_EQ(link->l3Interface->device, e0->l3Device.get());
    EXPECT_EQ(link->l3Interface->network, e1->l3Network.get());
    EXPECT_EQ(link->l3Interface->connector, link);
    EXPECT_EQ(link->l3Interface->predefinedMonitor, version >= 212 ? 1 : 0);
    ASSERT_EQ(e1->l3Network->ipv4Prefixes.size(), 1u);
    EXPECT_EQ(e1->l3Network->ipv4Prefixes[0].address, (IPv4Bytes{10, 1, 2, 0}));
    ASSERT_EQ(e0->dataValues.size(), 1u);
    EXPECT_EQ(e0->dataValues.fields[0].label, "Ports");
    EXPECT_EQ(e0->dataValues.fields[0].intValue, 24);
    ASSERT_EQ(e0->remoteAccess.size(), 1u);
    EXPECT_EQ(e0->remoteAccess.entries[0].port, 2222);
    ASSERT_TRUE(e0->text3d);
    EXPECT_EQ(*e0->text3d, "Core");
    EXPECT_EQ(e0->text3dPosition, V(0, 3, 0));
    EXPECT_EQ(e0->text3dRotation, V(0, 45, 0));
    ASSERT_TRUE(e3->text3d);
    EXPECT_EQ(*e3->text3d, "Old text");
  } else {
    for (Element* e : {e0, e1, e3}) {
      EXPECT_EQ(e->l3Kind, 0);
      EXPECT_TRUE(e->dataValues.empty());
      EXPECT_TRUE(e->remoteAccess.empty());
    }
    EXPECT_FALSE(link->l3Interface);
    // Desk's text is expected in every version. Here its position and rotation come from the old
    // form, which is why they are checked only in this branch.
    ASSERT_TRUE(e3->text3d);
    EXPECT_EQ(*e3->text3d, "Old text");
    EXPECT_EQ(e3->text3dPosition, V(1, 2, 3));
    EXPECT_EQ(e3->text3dRotation, V(4, 5, 6));
  }

  // Graph definitions from 211.
  if (version >= 211) {
    ASSERT_EQ(e0->graphs.size(), 1u);
    const Graph& g = *e0->graphs[0];
    EXPECT_EQ(g.name, "Traffic");
    EXPECT_EQ(g.graphType, 2);
    EXPECT_EQ(g.pollIntervalMs, 20000);
    ASSERT_EQ(g.metrics.size(), 1u);
    EXPECT_EQ(g.metrics[0].target, "ge-0/0/0");
    EXPECT_EQ(g.metrics[0].colour[2], 0x80);
  } else {
    EXPECT_TRUE(e0->graphs.empty());
  }

  // Text elements from 213.
  if (version >= 213) {
    ASSERT_EQ(d.textElements.size(), 2u);
    ASSERT_TRUE(d.textElements[0]);
    EXPECT_FALSE(d.textElements[1]);
    const TextElement& t = *d.textElements[0];
    EXPECT_EQ(t.nodeId, 0x10000000);
    EXPECT_EQ(t.shape, 2);
    EXPECT_EQ(t.alignment, 1);
    EXPECT_EQ(t.position, V(5, 1, -5));
    EXPECT_EQ(t.fontSize, 2.0f);
    ASSERT_TRUE(t.text);
    EXPECT_EQ(*t.text, "Line 1\nLine 2");
  } else {
    EXPECT_TRUE(d.textElements.empty());
  }
}

// 204 and 205, or 211 and 212, lie on either side of a change in the format, so both the default
// and the stored value are exercised. The instantiation covers every TEST_P of the suite,
// including the one below: eight versions times two tests.
INSTANTIATE_TEST_SUITE_P(DiagramFile, EveryVersion, ::testing::Values(201, 204, 205, 209, 211, 212, 213, 230));

// An old file saved again is a version-230 file that opens to the same records, and saving that
// once more gives the same bytes.
TEST_P(EveryVersion, SavedAgainAsTheCurrentVersionAndStable) {
  testing::TempFolder dir;
  const std::string old = dir.file("old.t2d");
  testing::writeFile(old, sampleFile(GetParam()));
  Diagram d;
  DiagramFileContext ctx;
  // The context has no mesh library here, unlike in the test above; the sample's mesh section is
  // empty.
  ASSERT_TRUE(loadDiagram(d, old, ctx));
  const std::string first = dir.file("first.t2d");
  ASSERT_TRUE(saveDiagram(d, first, ctx));
  const auto firstBytes = testing::fileBytes(first);
  ASSERT_GE(firstBytes.size(), 3u);
  // The header is the version as three ASCII digits, so a file loaded as 201 must now begin with
  // "230".
  EXPECT_EQ(std::string(firstBytes.begin(), firstBytes.begin() + 3), "230");

  Diagram again;
  ASSERT_TRUE(loadDiagram(again, first, ctx)) << again.loadStatus;
  const std::string second = dir.file("second.t2d");
  ASSERT_TRUE(saveDiagram(again, second, ctx));
  // The comparison is between two current files, since the old one has another layout. A field
  // that is written but read back differently, or an unstable order of records, would show up as
  // differing bytes.
  EXPECT_EQ(testing::fileBytes(second), firstBytes);
}

TEST(DiagramFileVersion, AnyOtherHeaderIsAVersionMismatch) {
  for (const char* header : {"210", "200", "231", "23", "abc", "\0\0\0"}) {
    // Everything after the header is a valid version-230 file, so only the three replaced bytes
    // can cause the refusal. The cases include numbers next to accepted ones, and "23", whose
    // third copied byte is the terminating zero.
    std::vector<uint8_t> bytes = sampleFile(230);
    memcpy(bytes.data(), header, 3);
    Diagram d;
    ByteReader in(bytes);
    EXPECT_FALSE(readDiagram(in, d, DiagramFileContext{})) << header;
    EXPECT_EQ(d.loadStatus, "FILE VERSION MISMATCH") << header;
  }
}

}  // namespace
}  // namespace topo
