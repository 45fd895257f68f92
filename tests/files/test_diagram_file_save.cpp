// Saving: the bytes the format tables give, byte-identical save-open-save, the path and floor
// rules, the backup, and safe replacing of the old file when the save cannot finish.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "files/diagram_file.h"
#include "files/diagram_records.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/invariants.h"
#include "model/l3.h"
#include "tests/files/data/diagram_file_builder.h"
#include "tests/meshes/null_engine.h"

namespace topo {
namespace {

using testing::FileBuilder;
using V = irr::core::vector3df;
namespace fs = std::filesystem;

// One mesh: the box (-1,0,-1)..(1,2,1) with hooks at (0,0,0) and (1,0,0).
class OneMesh : public MeshCatalog {
 public:
  OneMesh() {
    info_.boxMin = V(-1, 0, -1);
    info_.boxMax = V(1, 2, 1);
    info_.hooks = {V(0, 0, 0), V(1, 0, 0)};
  }
  // Mesh reference 0 is the one this catalog knows; for others it gives null. The pointer leads to
  // a member, so it holds only as long as the catalog itself.
  const MeshInfo* findMesh(int32_t meshRef) const override { return meshRef == 0 ? &info_ : nullptr; }

 private:
  MeshInfo info_;
};

// Makes a picture of four bytes per pixel whose content depends on the seed, so that pictures
// mixed up with each other would differ. Byte i is seed + 7 * i, cut to eight bits: seed 3 gives
// 3, 10, 17 and so on, reaches 255 at i = 36 and wraps to 6 at i = 37.
ImageData picture(int32_t width, int32_t height, uint8_t seed) {
  ImageData image;
  image.width = width;
  image.height = height;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.resize(static_cast<size_t>(width * height * 4));
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(seed + i * 7);
  return image;
}

// ---- the bytes of the format tables ------------------------------------------------------------

// Three elements (1 bound to 0 and to 2), a connector between 0 and 2, one with a free start,
// an elevation and a text box, each followed by a free slot.
void buildSmallDiagram(Diagram& d) {
  // The catalog lives only as long as this function, and only the addElement calls get it. A
  // failed ASSERT here leaves just this helper, not the test that called it, so a caller would go
  // on with a half-built diagram.
  OneMesh mesh;
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(addElement(d, V(0, 0, 0), V(0, 0, 0), V(1, 1, 1), Rgb{1, 2, 3}, 0, &mesh), s);
    ASSERT_TRUE(setElementName(d, s, ("E" + std::to_string(s)).c_str()));
  }
  // The arguments are a slot and its hook, then the other slot and its hook: slot 1 is tied by its
  // hook 1 to hook 0 of slot 0. The expected binding records below hold the same numbers.
  ASSERT_TRUE(addStoredBinding(d, 1, 1, 0, 0));
  ASSERT_TRUE(addStoredBinding(d, 2, 0, 1, 0));
  // Element and hook come in pairs for each end, and -1 stands for none. The first connector is
  // tied to slot 2 without a hook; the second has no element at its start, so its start is the
  // position V(1, 0, 1).
  ASSERT_EQ(addConnector(d, 0, 0, 2, -1, 0, Rgb{0, 128, 255}, 0.5f, V(), V()), 0);
  ASSERT_EQ(addConnector(d, -1, -1, 1, 1, 2, Rgb{0, 128, 255}, 0.5f, V(1, 0, 1), V()), 1);
  // Goes in at index 1, since the free start already takes index 0 of the stored points.
  ASSERT_GE(insertPoint(d, 1, 1, V(2, 0, 2)), 0);
  // These values, like those of the floor, the elevation and the text box below, have to equal
  // what FileBuilder writes for the same records, because the test compares the whole output byte
  // by byte. Change one side only together with the other.
  for (LightSlot& l : d.lights) {
    l.position = V(1, 7, 2);
    l.rotationX = 60;
    l.rotationY = -10;
    l.radius = 500;
    l.color[0] = 200;
    l.color[1] = 180;
    l.color[2] = 160;
    l.castsShadows = 0;
  }
  d.floor = FloorSettings{25, 30, 40, 45, 6, 100, 1, 0, 0};
  auto e = std::make_shared<Elevation>();
  e->nodeId = 0x06000000;
  e->kind = 1;
  e->shiftX = 0.5f;
  e->shiftZ = 0.25f;
  e->centreX = 3;
  e->centreZ = -4;
  e->width = 2;
  e->depth = 3;
  e->floorHeight = 1.5f;
  e->floors = 3;
  e->colour[0] = 10;
  e->colour[1] = 20;
  e->colour[2] = 30;
  // A null entry is a free slot. It still counts in the number of slots and is written as a single
  // 0 byte.
  d.elevations = {e, nullptr};
  auto t = std::make_shared<TextElement>();
  t->nodeId = 0x10000000;
  t->shape = 2;
  t->alignment = 1;
  t->position = V(5, 1, -5);
  t->rotation = V(0, 90, 0);
  t->background[2] = 0;
  t->textColour[2] = 255;
  t->fontSize = 2;
  t->borderWidth = 0.05f;
  for (int32_t& c : t->borderColour) c = 10;
  t->text = "Hi";
  d.textElements = {t, nullptr};
}

// Builds the expected bytes record by record with FileBuilder, independently of writeDiagram, and
// compares the two streams whole. Nothing goes to disk, and the empty context supplies no mesh
// library, which is why the mesh section is expected to be empty.
TEST(SaveDiagram, WritesTheRecordsOfTheFormatTables) {
  Diagram d;
  buildSmallDiagram(d);
  ByteWriter out;
  ASSERT_TRUE(writeDiagram(out, d, DiagramFileContext{}));

  FileBuilder f(230);
  f.emptyMeshSection();
  f.lights(96, 1, -1);
  f.floor(25, 1, 0, 0);
  // These are numbers of slots, not of items in use: two elevations, five elements, five
  // connectors and two text boxes. With three elements and two connectors present, two and three 0
  // bytes have to follow them, or a reader would lose its place.
  f.w.i32(2);
  f.w.i32(5);
  f.w.i32(5);
  f.w.i32(2);
  f.w.u8(1);
  f.elevation(0);
  f.w.u8(0);
  FileBuilder::Element e0;
  e0.name = "E0";
  f.element(e0);
  FileBuilder::Element e1;
  e1.slot = 1;
  e1.name = "E1";
  e1.bindings = {{0x01000000u, 1, 0}};  // toward the lower slot only
  f.element(e1);
  FileBuilder::Element e2;
  e2.slot = 2;
  e2.name = "E2";
  // The target is 0x01000000 plus the slot of the other element, so 0x01000001 is slot 1. The pair
  // of 1 and 2 is therefore written once, with the higher slot.
  e2.bindings = {{0x01000001u, 0, 0}};
  f.element(e2);
  f.w.u8(0);  // slots 3 and 4 are free: one 0 byte each
  f.w.u8(0);
  FileBuilder::Connector c0;
  c0.end1 = 0;
  c0.hook1 = 0;
  c0.end2 = 2;
  f.connector(c0);
  FileBuilder::Connector c1;
  c1.slot = 1;
  c1.shape = 2;
  c1.end2 = 1;
  c1.hook2 = 1;
  c1.points = {V(1, 0, 1), V(2, 0, 2)};  // the free start is the first point
  f.connector(c1);
  // Connector slots 2 to 4 are free. The 1 after them marks the first text slot as used, and the
  // last 0 is the free text slot.
  f.w.u8(0);
  f.w.u8(0);
  f.w.u8(0);
  f.w.u8(1);
  f.textElement(0, "Hi");
  f.w.u8(0);
  EXPECT_EQ(out.data(), f.bytes());
}

// ---- save, open, save ---------------------------------------------------------------------------

std::unique_ptr<MeshGroup> shapesGroup() {
  // One mesh of a single triangle, with an icon, a texture, three hooks and a data field, so that
  // the mesh section of the file has something of each to carry.
  auto group = std::make_unique<MeshGroup>(nullptr, "Shapes");
  Mesh& m = group->appendMesh();
  m.name = "Box";
  m.mesh = EngineRef<irr::scene::SMesh>(new irr::scene::SMesh());
  auto* buffer = new irr::scene::SMeshBuffer();
  irr::video::S3DVertex v[3] = {{0, 0, 0, 0, 1, 0, irr::video::SColor(255, 1, 2, 3), 0, 0},
                                {1, 0, 0, 0, 1, 0, irr::video::SColor(255, 4, 5, 6), 1, 0},
                                {0, 2, 1, 0, 1, 0, irr::video::SColor(255, 7, 8, 9), 0, 1}};
  irr::u16 idx[3] = {0, 1, 2};
  buffer->append(v, 3, idx, 3);
  m.mesh->addMeshBuffer(buffer);
  // The buffer starts with one reference from new, and addMeshBuffer takes its own. Dropping the
  // first leaves the mesh as the owner; without it the buffer would never be freed.
  buffer->drop();
  // Refers to the group's first texture, which is appended at the end of this function.
  m.textureIndex = 0;
  m.iconImage = picture(8, 8, 3);
  m.boxMin = V(0, 0, 0);
  m.boxMax = V(1, 2, 1);
  // Deliberately unlike the extents of the box, which are 1, 2, 1: an element added with a scale
  // of -1 is later expected to have the scale 2, 2, 2, so the two sources cannot be confused.
  m.globalSize = V(2, 2, 2);
  m.hooks = {V(0, 0, 0), V(1, 0, 0), V(0, 2, 0)};
  addIntegerField(m.dataDefinitions, "Ports", "24", "1", "48");
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function has
  // to return the group.
  EXPECT_TRUE(group->appendTexture(picture(16, 16, 9), "obj"));
  return group;
}

// A diagram that uses every stored part: mesh groups, lights, a custom floor, elevations with
// and without their own picture, devices with monitors and routing, networks, interfaces,
// bindings, graphs, data fields, remote access, 3D texts, groups, free slots and text boxes.
void buildRichDiagram(Diagram& d, MeshGroupLibrary& library, CustomFloorImage& floor) {
  // The group must be in the library before the first element is added, since the elements below
  // look up their mesh there. The library owns the group from here on.
  library.appendGroup(shapesGroup());
  const int32_t box = meshRefOf(0, 0);
  // Position, rotation and colour grow with i so that swapped slots would show: slot 2 lies at x =
  // 6, is turned by 20 and has the colour 2, 4, 6. The scale of -1 on each axis leaves the size to
  // the mesh.
  for (int i = 0; i < 7; ++i)
    ASSERT_EQ(addElement(d, V(float(i) * 3, 0, 1), V(0, float(i) * 10, 0), V(-1, -1, -1), Rgb{i, 2 * i, 3 * i},
                         box, &library),
              i);
  // Seven elements no longer fit the five slots that the small diagram has, and the array grows to
  // 105. The saved file thus carries a long run of free slots.
  ASSERT_EQ(d.elementSlotCount(), 105);
  // Leaves a hole in the middle. The later elements keep their slots, which the round trip checks
  // through the scene id of slot 6.
  ASSERT_TRUE(deleteElement(d, 3));
  ASSERT_TRUE(setElementName(d, 0, "core-router"));
  ASSERT_TRUE(setNamePosition(d, 0, 4));
  // The kinds come before anything that needs them: kind 2 gives slots 0 and 4 a device and kind 1
  // gives slot 1 a network, and the interfaces below join exactly these.
  ASSERT_TRUE(setElementL3Kind(d, 0, 2));
  ASSERT_TRUE(setElementL3Kind(d, 1, 1));
  ASSERT_TRUE(setElementL3Kind(d, 4, 2));
  L3Device* device = elementL3Device(d, 0);
  ASSERT_TRUE(device);
  device->community = "s3cret";
  device->monitors.push_back(makeMonitor());
  Monitor snmp = makeMonitor();
  snmp.kind = MonitorSnmpUInt64;
  snmp.text = ".1.3.6.1.2.1.2.2.1.10.1";
  snmp.low = 5;
  snmp.high = 1 << 30;
  device->monitors.push_back(snmp);
  device->routing.enabled = 1;
  device->routing.ospf.enabled = 1;
  device->routing.bgp.enabled = 1;
  ASSERT_EQ(addBgpPeer(device->routing, true), 0);
  ASSERT_TRUE(bindElements(d, 2, 1, 0, 0));
  ASSERT_TRUE(bindElements(d, 5, 0, 2, 2));
  ASSERT_TRUE(setText3d(d, 5, "Rack A\nRow 2", V(0, 4, 0), V(0, 90, 0)));
  ASSERT_TRUE(setElementGroup(d, 6, 3));
  auto graph = std::make_shared<Graph>();
  graph->name = "Uplink";
  // Only the second metric is changed; the first keeps its defaults, so both a plain and a filled
  // one are stored.
  graph->metrics.resize(2);
  graph->metrics[1].metricType = 2;
  graph->metrics[1].target = "ge-0/0/1";
  usedElement(d, 0)->graphs.push_back(graph);
  RemoteAccess ssh;
  ASSERT_TRUE(makeRemoteAccess(ssh, "Console", RemoteSsh, AddressElementName, -1, "", "", 22, ""));
  ASSERT_TRUE(addRemoteAccess(*elementRemoteAccess(d, 0), ssh));

  const int32_t link = addConnector(d, 0, 1, 1, 2, 1, Rgb{9, 8, 7}, 0.25f, V(), V());
  ASSERT_EQ(link, 0);
  Connector* c = liveConnector(d, link);
  // An interface joins the device at one end of its connector to the network at the other, here
  // slots 0 and 1, so the connector has to exist first.
  L3Interface* iface =
      createConnectorInterface(c->l3Interface, c, elementL3Device(d, 0), elementL3Network(d, 1));
  ASSERT_TRUE(iface);
  ASSERT_TRUE(addIPv4(*iface, IPv4Bytes{10, 0, 0, 1}, 30));
  ASSERT_TRUE(addIPv6(*iface, IPv6Bytes{0xfc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 64));
  iface->ospf.enabled = 1;
  iface->isis.enabled = 1;
  // This connector gets an interface as well and is deleted further down. The invariants check
  // after building then covers a network that has lost one of its two interfaces.
  ASSERT_EQ(addConnector(d, 4, -1, 1, -1, 0, Rgb{1, 1, 1}, 1, V(), V()), 1);
  c = liveConnector(d, 1);
  createConnectorInterface(c->l3Interface, c, elementL3Device(d, 4), elementL3Network(d, 1));
  // Here the second end is free, at V(9, 0, 9); the small diagram covers a free first end.
  ASSERT_EQ(addConnector(d, 6, 0, -1, -1, 3, Rgb{5, 5, 5}, 2, V(), V(9, 0, 9)), 2);
  ASSERT_TRUE(addTextField(liveConnector(d, 2)->dataValues, "Circuit", "CX-1", false, "1"));
  ASSERT_EQ(addConnector(d, 2, 2, 5, 1, 0, Rgb{}, 1, V(), V()), 3);
  ASSERT_TRUE(deleteConnector(d, 1));  // a free slot between live ones

  d.ambientColor[0] = 40;
  d.defaultLightShadows = 0;
  d.lights[1].enabled = 1;
  d.lights[1].type = 1;
  // Texture 4 is the custom floor and needs the image set below. Without one, the save would turn
  // it into texture 0.
  d.floor.texture = 4;
  d.floor.nlevels = 3;
  floor.name = "marble.png";
  floor.image = picture(32, 16, 1);
  // Together the entries cover a free first slot, an elevation with defaults, one with its own
  // picture, and one with another texture type but no picture, which must come back without a
  // custom texture.
  auto plainElevation = std::make_shared<Elevation>();
  plainElevation->nodeId = 0x06000001;
  auto pictured = std::make_shared<Elevation>();
  pictured->nodeId = 0x06000002;
  pictured->textureType = 3;
  pictured->hasCustomTexture = true;
  pictured->customTextureName = "grass.jpg";
  pictured->customImage = picture(4, 4, 77);
  auto unpictured = std::make_shared<Elevation>();
  unpictured->nodeId = 0x06000003;
  unpictured->textureType = 4;
  d.elevations = {nullptr, plainElevation, pictured, unpictured};
  auto text = std::make_shared<TextElement>();
  text->nodeId = 0x10000001;
  auto empty = std::make_shared<TextElement>();
  empty->nodeId = 0x10000002;
  // Having no text at all differs from the default text that the box before it keeps, and the file
  // has to preserve that difference.
  empty->text.reset();
  d.textElements = {nullptr, text, empty};
}

// Equal bytes after a second save show that reading loses nothing that was written. They cannot
// show a field that is never written, as both files would lack it alike, so the checks on single
// values follow. The second library and floor start empty, so what they hold can only come from
// the file.
TEST(SaveDiagram, SavedOpenedAndSavedAgainIsByteIdentical) {
  testing::TempFolder dir;
  Diagram d;
  MeshGroupLibrary library;
  CustomFloorImage floor;
  buildRichDiagram(d, library, floor);
  std::string why;
  ASSERT_TRUE(checkDiagramInvariants(d, &why)) << why;
  const DiagramFileContext ctx{&library, &floor, nullptr};
  const std::string first = dir.file("first.t2d");
  std::string error;
  ASSERT_TRUE(saveDiagram(d, first, ctx, &error)) << error;
  EXPECT_EQ(d.fileName, first);

  Diagram back;
  MeshGroupLibrary library2;
  CustomFloorImage floor2;
  const DiagramFileContext ctx2{&library2, &floor2, nullptr};
  ASSERT_TRUE(loadDiagram(back, first, ctx2)) << back.loadStatus;
  ASSERT_TRUE(checkDiagramInvariants(back, &why)) << why;
  const std::string second = dir.file("second.t2d");
  ASSERT_TRUE(saveDiagram(back, second, ctx2, &error)) << error;
  EXPECT_EQ(testing::fileBytes(second), testing::fileBytes(first));

  // What was read is what was saved.
  EXPECT_EQ(back.elementSlotCount(), 105);
  EXPECT_FALSE(usedElement(back, 3));
  EXPECT_EQ(usedElement(back, 6)->sceneId, 0x01000006u);
  EXPECT_EQ(usedElement(back, 6)->editable, 0);
  EXPECT_EQ(usedElement(back, 2)->position, usedElement(d, 2)->position);
  EXPECT_EQ(usedElement(back, 0)->scale, V(2, 2, 2));
  ASSERT_EQ(library2.groupCount(), 1);
  EXPECT_EQ(library2.group(0)->name, "Shapes");
  EXPECT_EQ(library2.hookCount(0, 0), 3);
  EXPECT_EQ(floor2.name, "marble.png");
  EXPECT_EQ(floor2.image.pixels, floor.image.pixels);
  EXPECT_EQ(back.floor.texture, 4);
  L3Device* device = elementL3Device(back, 0);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->monitors.size(), 2u);
  EXPECT_EQ(device->monitors[1].high, int64_t{1} << 30);
  EXPECT_EQ(device->interfaces.size(), 1u);
  EXPECT_EQ(device->routing.bgp.peers.size(), 1u);
  EXPECT_FALSE(liveConnector(back, 1));
  ASSERT_TRUE(liveConnector(back, 0)->l3Interface);
  EXPECT_EQ(liveConnector(back, 0)->l3Interface->ipv6.size(), 1u);
  EXPECT_EQ(liveConnector(back, 2)->dataValues.fields[0].text, "CX-1");
  // The file stores a pair only with the higher slot, here 5, so the entry of element 2 toward 5
  // has to be rebuilt on loading.
  EXPECT_TRUE(findBinding(*usedElement(back, 5), usedElement(back, 2)));
  EXPECT_TRUE(findBinding(*usedElement(back, 2), usedElement(back, 5)));
  ASSERT_EQ(usedElement(back, 0)->graphs.size(), 1u);
  EXPECT_EQ(usedElement(back, 0)->graphs[0]->metrics[1].target, "ge-0/0/1");
  ASSERT_EQ(back.elevations.size(), 4u);
  EXPECT_FALSE(back.elevations[0]);
  EXPECT_EQ(back.elevations[2]->customImage.pixels, d.elevations[2]->customImage.pixels);
  EXPECT_FALSE(back.elevations[3]->hasCustomTexture);
  ASSERT_EQ(back.textElements.size(), 3u);
  EXPECT_EQ(*back.textElements[1]->text, "Add text here");
  EXPECT_FALSE(back.textElements[2]->text);
  EXPECT_EQ(back.lights[1].type, 1);
  EXPECT_EQ(back.ambientColor[0], 40);
}

// ---- path, backup and floor rules ---------------------------------------------------------------

TEST(SaveDiagram, PathGetsTheExtensionUnlessItsFourthCharacterFromTheEndIsADot) {
  // Only the position of the dot counts, not the letters after it: "plan.abc" has its dot fourth
  // from the end and stays as it is, while "plan.t2" has an "n" there and gets the extension. In
  // ".t2d" the dot is in place, but four characters are too few, so it becomes ".t2d.t2d".
  const std::map<std::string, std::string> cases = {
      {"plan", "plan.t2d"},           {"a", "a.t2d"},
      {"x.t2d", "x.t2d"},             {"plan.abc", "plan.abc"},
      {"plan.t2", "plan.t2.t2d"},     {"a.bc", "a.bc.t2d"},  // shorter than 5 characters
      {".t2d", ".t2d.t2d"},           {"dir.d/plan", "dir.d/plan.t2d"},
      {"plan.T2D", "plan.T2D"},       {"", ".t2d"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(diagramFilePath(given), expected) << given;

  // The same rule has to hold for a real save: the diagram takes the completed path as its name,
  // and no file appears under the path as given.
  testing::TempFolder dir;
  Diagram d;
  ASSERT_TRUE(saveDiagram(d, dir.file("plan"), DiagramFileContext{}));
  EXPECT_EQ(d.fileName, dir.file("plan.t2d"));
  EXPECT_TRUE(fs::exists(dir.file("plan.t2d")));
  EXPECT_FALSE(fs::exists(dir.file("plan")));
}

TEST(SaveDiagram, KeepsThePreviousFileAsItsBackup) {
  testing::TempFolder dir;
  const std::string path = dir.file("plan.t2d");
  Diagram d;
  ASSERT_TRUE(saveDiagram(d, path, DiagramFileContext{}));
  EXPECT_FALSE(fs::exists(path + ".bck"));  // nothing was there to keep
  const auto firstBytes = testing::fileBytes(path);
  // Changes the content between the saves, so that the backup can be told apart from the new file.
  buildSmallDiagram(d);
  ASSERT_TRUE(saveDiagram(d, path, DiagramFileContext{}));
  const auto secondBytes = testing::fileBytes(path);
  EXPECT_NE(secondBytes, firstBytes);
  EXPECT_EQ(testing::fileBytes(path + ".bck"), firstBytes);
  // Saves the same content again. The file stays the same, but the backup moves on from the first
  // version to the second, so only one older version is kept.
  ASSERT_TRUE(saveDiagram(d, path, DiagramFileContext{}));
  EXPECT_EQ(testing::fileBytes(path + ".bck"), secondBytes);  // replaced each time
  // Only the file and its backup are left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);

  // A missing file counts as success and creates nothing. A first save to a new path has nothing
  // to back up and must still go through.
  EXPECT_TRUE(backupFile(dir.file("missing.t2d")));
  EXPECT_FALSE(fs::exists(dir.file("missing.t2d.bck")));
}

TEST(SaveDiagram, CustomFloorTextureWithoutAnImageIsSavedAsTextureZero) {
  testing::TempFolder dir;
  Diagram d;
  d.floor.texture = 4;
  CustomFloorImage none;
  ASSERT_TRUE(saveDiagram(d, dir.file("a.t2d"), DiagramFileContext{nullptr, &none, nullptr}));
  // The save changes the open diagram too, not just the file, which is why the texture is set to 4
  // again below.
  EXPECT_EQ(d.floor.texture, 0);
  Diagram back;
  ASSERT_TRUE(loadDiagram(back, dir.file("a.t2d"), DiagramFileContext{}));
  EXPECT_EQ(back.floor.texture, 0);

  // With an image the texture stays 4 and the image travels with the file.
  d.floor.texture = 4;
  CustomFloorImage floor{"tiles.bmp", picture(4, 2, 5)};
  ASSERT_TRUE(saveDiagram(d, dir.file("b.t2d"), DiagramFileContext{nullptr, &floor, nullptr}));
  CustomFloorImage read;
  Diagram withImage;
  ASSERT_TRUE(loadDiagram(withImage, dir.file("b.t2d"), DiagramFileContext{nullptr, &read, nullptr}));
  EXPECT_EQ(withImage.floor.texture, 4);
  EXPECT_EQ(read.name, "tiles.bmp");
  EXPECT_EQ(read.image.pixels, floor.image.pixels);
  EXPECT_EQ(read.image.width, 4);
}

TEST(SaveDiagram, AFloorImageReadWithADriverBecomesTheCustomFloorTexture) {
  testing::TempFolder dir;
  Diagram d;
  d.floor.texture = 4;
  CustomFloorImage floor{"stone.png", picture(8, 8, 2)};
  ASSERT_TRUE(saveDiagram(d, dir.file("f.t2d"), DiagramFileContext{nullptr, &floor, nullptr}));

  topo::testing::NullEngine engine;
  // The texture's name ends in the serial from before the load, and the load raises the serial by
  // one: starting from 0, the name would end in 0 and the serial would become 1.
  const int serial = engine.context.textureSerial;
  Diagram back;
  // There is no struct for the floor image here, so the engine context is the only place it can
  // go.
  ASSERT_TRUE(loadDiagram(back, dir.file("f.t2d"), DiagramFileContext{nullptr, nullptr, &engine.context}));
  ASSERT_TRUE(engine.context.customFloorTexture);
  EXPECT_EQ(engine.context.customFloorTextureName, "stone.png");
  EXPECT_EQ(engine.context.textureSerial, serial + 1);
  EXPECT_EQ(std::string(engine.context.customFloorTexture->getName().getPath().c_str()),
            "_kjashdajkrr" + std::to_string(serial));

  // A file that fails after its floor image leaves the application's floor as it was.
  auto bytes = testing::fileBytes(dir.file("f.t2d"));
  bytes.resize(bytes.size() - 3);
  testing::writeFile(dir.file("cut.t2d"), bytes);
  irr::video::ITexture* before = engine.context.customFloorTexture;
  // Both places a floor image can go to are offered this time, and neither may change when the
  // load fails. The image must therefore be held back until the rest of the file has been read.
  CustomFloorImage untouched;
  Diagram failed;
  EXPECT_FALSE(loadDiagram(failed, dir.file("cut.t2d"), DiagramFileContext{nullptr, &untouched, &engine.context}));
  EXPECT_EQ(failed.loadStatus, "FILE CORRUPTED");
  EXPECT_EQ(engine.context.customFloorTexture, before);
  EXPECT_FALSE(untouched.present());
}

// ---- saving safely ------------------------------------------------------------------------------

TEST(SaveDiagram, PathsWithOddCharacters) {
  // The names hold spaces, letters beyond ASCII, quotes, a line break, a leading dash and signs
  // that a shell would expand. Each ends in .t2d, so the save leaves the path alone and the loaded
  // file name can be compared with it directly.
  testing::TempFolder dir;
  for (const std::string name : {"plan with spaces.t2d", u8"ünïcødé план.t2d",
                                 "quote'\"double.t2d", "new\nline.t2d", "-dash.t2d", "semi;colon $(x) `y`.t2d",
                                 "  .t2d", "*?[].t2d"}) {
    const std::string path = dir.file(name);
    Diagram d;
    buildSmallDiagram(d);
    std::string error;
    ASSERT_TRUE(saveDiagram(d, path, DiagramFileContext{}, &error)) << name << ": " << error;
    Diagram back;
    ASSERT_TRUE(loadDiagram(back, path, DiagramFileContext{})) << name << ": " << back.loadStatus;
    EXPECT_EQ(back.fileName, path);
    EXPECT_STREQ(usedElement(back, 2)->name, "E2");
  }
}

// Runs `body` in a child process and returns its exit status: for limits and identities that
// must not touch the test process.
template <typename F>
int inChild(F body) {
  // A failed EXPECT in the child does not reach the parent's results, so the body reports through
  // its return value. _exit keeps the child from running the exit handlers and flushing the output
  // buffers it inherited from the test process.
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // 100 means the child did not end by itself, for example because a signal killed it. Bodies
  // should use other values, within 0 to 255, as only the low eight bits of an exit status arrive.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// A folder holding a saved diagram (the old file) that a save must leave alone.
struct OldFile {
  testing::TempFolder dir;
  // Uses dir, so it has to stay declared after it: members are initialised in the order of their
  // declaration.
  std::string path = dir.file("plan.t2d");
  std::vector<uint8_t> bytes;
  OldFile() {
    Diagram d;
    EXPECT_TRUE(saveDiagram(d, path, DiagramFileContext{}));
    bytes = testing::fileBytes(path);
    // Starts every test without a backup. Removing a file that is not there is no error for
    // fs::remove.
    fs::remove(path + ".bck");
  }
  // Besides the bytes of the old file, checks the folder for leftovers such as a half-written new
  // file. A backup is allowed, because a save may get that far before it fails.
  void expectUntouched() {
    EXPECT_EQ(testing::fileBytes(path), bytes);
    for (const auto& entry : fs::directory_iterator(dir.path)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "plan.t2d" || name == "plan.t2d.bck") << "left behind: " << name;
    }
  }
};

TEST(SaveDiagram, FullDiskLeavesTheOldFileWhole) {
  OldFile old;
  // A file-size limit just above the old file lets the backup through and stops the new file
  // part-way, as a full disk would.
  const int status = inChild([&] {
    // By default this signal ends a process that writes past its limit. Ignored, it lets the write
    // fail with an error instead, which is the case the save has to handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{old.bytes.size() + 64, old.bytes.size() + 64};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    Diagram d;
    buildSmallDiagram(d);
    // The extra elements push the new file well past the limit, which leaves only 64 bytes above
    // the size of the old one.
    for (int i = 0; i < 200; ++i) addElement(d, V(), V(), V(1, 1, 1), Rgb{}, 0, nullptr);
    std::string error;
    if (saveDiagram(d, old.path, DiagramFileContext{}, &error)) return 1;
    if (error.find("could not be saved") == std::string::npos || error.find(old.path) == std::string::npos ||
        error.find("unchanged") == std::string::npos)
      return 2;
    // A failed save must not give the diagram a file name. The codes tell the causes apart: 1 the
    // save went through, 2 the message lacks a part, 3 the limit could not be set, 4 the name was
    // set.
    return d.fileName.empty() ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
  old.expectUntouched();
}

TEST(SaveDiagram, ReadOnlyFolderIsRefusedWithAMessage) {
  OldFile old;
  fs::permissions(old.dir.path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The identity is changed only in the child, and the group goes before the user: after setuid
  // the process would no longer have the right to change its group. Code 3 means the change
  // failed, 1 that the save went through, 2 that the message is wrong.
  const int status = inChild([&] {
    // An administrator writes anywhere: take an ordinary identity for the attempt.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
    Diagram d;
    buildSmallDiagram(d);
    std::string error;
    if (saveDiagram(d, old.path, DiagramFileContext{}, &error)) return 1;
    return error.find("could not be saved") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  // Gives the owner write access again, without which the folder's contents could not be removed.
  fs::permissions(old.dir.path, fs::perms::owner_all);
  old.expectUntouched();
}

TEST(SaveDiagram, NoBackupNoSave) {
  OldFile old;
  fs::create_directory(old.path + ".bck");  // the backup's name is taken by a folder
  Diagram d;
  buildSmallDiagram(d);
  // The old file is replaced only once a backup exists; otherwise the previous version would be
  // lost. The message has to mention the backup so that the user knows what stood in the way.
  std::string error;
  EXPECT_FALSE(saveDiagram(d, old.path, DiagramFileContext{}, &error));
  EXPECT_NE(error.find("backup"), std::string::npos) << error;
  EXPECT_EQ(testing::fileBytes(old.path), old.bytes);
}

TEST(SaveDiagram, AFolderOrAMissingFolderIsNoPlaceForADiagram) {
  testing::TempFolder dir;
  fs::create_directory(dir.file("taken.t2d"));
  // One path is taken by a folder, the other lies in folders that do not exist. Both have to fail
  // with the general message and leave the diagram without a file name.
  for (const std::string& path : {dir.file("taken.t2d"), dir.file("no/such/folder/plan.t2d")}) {
    Diagram d;
    std::string error;
    EXPECT_FALSE(saveDiagram(d, path, DiagramFileContext{}, &error)) << path;
    EXPECT_NE(error.find("could not be saved"), std::string::npos) << error;
    EXPECT_TRUE(d.fileName.empty());
  }
  EXPECT_TRUE(fs::is_directory(dir.file("taken.t2d")));
}

TEST(SaveDiagram, KeepsPermissionsAndWritesThroughALink) {
  testing::TempFolder dir;
  const std::string real = dir.file("real.t2d");
  const std::string link = dir.file("link.t2d");
  Diagram d;
  ASSERT_TRUE(saveDiagram(d, real, DiagramFileContext{}));
  // Read and write for the owner and read for the group differ from the usual mode of a new file,
  // which others may read under the common umask of 022, so a replacement with fresh permissions
  // would show.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);
  buildSmallDiagram(d);
  ASSERT_TRUE(saveDiagram(d, link, DiagramFileContext{}));
  // A save that put its new file at the path of the link would turn the link into a plain file and
  // leave the real one old. Hence this check, and the load from the real path below.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Diagram back;
  ASSERT_TRUE(loadDiagram(back, real, DiagramFileContext{}));
  // The first save was of an empty diagram, so finding element 2 shows that the second one reached
  // the real file.
  EXPECT_TRUE(usedElement(back, 2));
}

}  // namespace
}  // namespace topo
