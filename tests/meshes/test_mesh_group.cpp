/*
 * Follows mesh groups from a saved document through compiling, the binary record and the section
 * of several groups to the library that hands out their meshes. The tests that need files save the
 * sample document in a folder of their own and compile it from there, mostly with a NULL-driver
 * engine to hold textures and nodes. Other inputs are written byte by byte, to reach old versions
 * and damaged counts. Besides the values read, the tests check what a failure leaves behind: a
 * group without meshes, an emptied section list, or a library list that stays as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "meshes/mesh_group.h"
#include "meshes/mesh_group_document.h"
#include "meshes/mesh_group_library.h"
#include "meshes/predefined_library.h"
#include "platform/bytes.h"
#include "null_engine.h"
#include "sample_documents.h"

using namespace topo;
using irr::core::vector3df;
namespace fs = std::filesystem;

namespace {

// A folder for one test, removed with the object. The process id and the test's name keep tests
// that run at the same time out of each other's files.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("topo_meshgroup_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name, since process ids come round
    // again.
    fs::remove_all(path);
    // The start-up groups and the predefined libraries are looked up in this subfolder, and the
    // tests save into it directly.
    fs::create_directories(path / "meshes");
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Saves the sample document, after an optional change, and returns the file name the document
// holds after saving. The change is a plain function pointer, so only lambdas without captures can
// be passed.
std::string saveSample(const TempDir& dir, const std::string& name,
                       void (*change)(MeshGroupDocument&) = nullptr) {
  MeshGroupDocument doc;
  topo::testing::fillSampleDocument(doc);
  if (change) change(doc);
  // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a string;
  // the tests see a failed save here and go on.
  EXPECT_TRUE(saveMeshGroupDocument(doc, dir.file(name)));
  return doc.fileName;
}

std::vector<uint8_t> groupBytes(const MeshGroup& g) {
  ByteWriter out;
  EXPECT_TRUE(writeMeshGroup(out, g));
  return out.data();
}

void expectNear(const vector3df& a, const vector3df& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.X, b.X, eps);
  EXPECT_NEAR(a.Y, b.Y, eps);
  EXPECT_NEAR(a.Z, b.Z, eps);
}

}  // namespace

TEST(PiecePlacement, RotationOrderAndSigns) {
  // Angles are whole degrees, applied about X, then Y, then Z; the two cases with two angles would
  // give other points in another order.
  struct Case {
    vector3df in;
    int rx, ry, rz;
    vector3df out;
  } cases[] = {
      {{0, 1, 0}, 90, 0, 0, {0, 0, 1}},
      {{1, 0, 0}, 0, 90, 0, {0, 0, -1}},  // about Y by minus the angle
      {{1, 0, 0}, 0, 0, 90, {0, 1, 0}},
      {{0, 1, 0}, 90, 90, 0, {1, 0, 0}},  // X first: (0,0,1), then Y by -90: (1,0,0)
      {{0, 0, 1}, 0, 90, 90, {0, 1, 0}},  // Y first: (1,0,0), then Z by 90: (0,1,0)
      {{2, 3, 4}, 0, 0, 0, {2, 3, 4}},
      {{2, 3, 4}, 360, 360, 360, {2, 3, 4}},
  };
  // The tolerance allows for float sines and cosines, which need not give exact zeros at 90
  // degrees.
  for (const Case& c : cases) expectNear(rotatePiecePoint(c.in, c.rx, c.ry, c.rz), c.out, 1e-5f);
}

TEST(CompileMeshGroup, MergesPiecesPlacesThemAndFillsDefaults) {
  TempDir dir;
  // The engine is declared before the group, so the group is destroyed first, while the device
  // behind its context still exists.
  topo::testing::NullEngine engine;
  const std::string file = saveSample(dir, "sample.t2m");
  MeshGroup group(&engine.context);
  ASSERT_TRUE(compileMeshGroup(group, file));
  EXPECT_EQ(group.name, "Sample Group");
  // Six meshes with one piece each, for types 1 to 6, and the mixed one at index 6.
  ASSERT_EQ(group.meshes.size(), 7u);
  ASSERT_EQ(group.textures.size(), 2u);
  // Compiled textures bear this name; those read from a record are named from the context's
  // counter instead.
  EXPECT_STREQ(group.textures[0].texture->getName().getPath().c_str(), "obj");

  // Mesh 0: one default cube moved to (0.1, 0, -0.25).
  const Mesh& cube = *group.meshes[0];
  EXPECT_EQ(cube.name, "Mesh 1");
  ASSERT_EQ(cube.mesh->getMeshBufferCount(), 1u);
  // The default cube reaches 0.25 from its centre: in X from 0.1 - 0.25 = -0.15 to 0.35, in Z from
  // -0.25 - 0.25 = -0.5 to 0.
  expectNear(cube.boxMin, {-0.15f, -0.25f, -0.5f});
  expectNear(cube.boxMax, {0.35f, 0.25f, 0.0f});
  EXPECT_EQ(cube.hooks.size(), 2u);
  // Mesh 0 has type 1, so its Y size is 0.5 * 1 and its lighting 1 % 2 = 1.
  EXPECT_EQ(cube.globalSize, vector3df(1.0f, 0.5f, 2.0f));
  EXPECT_EQ(cube.lighting, 1);
  ASSERT_NE(cube.icon, nullptr);
  EXPECT_EQ(cube.iconImage.width, 64);

  // The mixed mesh: a cube and a cup (cylinder with its top open) turned 90 degrees about X
  // and raised by 0.5; one buffer holding both with shifted indices.
  const Mesh& mixed = *group.meshes[6];
  irr::scene::IMeshBuffer* b = mixed.mesh->getMeshBuffer(0);
  // The cube brings 24 vertices and 36 indices, the cup 231 and 972; merging must neither drop nor
  // share any.
  EXPECT_EQ(b->getVertexCount(), 24u + 231u);
  EXPECT_EQ(b->getIndexCount(), 36u + 972u);
  const irr::u16* idx = b->getIndices();
  irr::u16 lowestOfSecond = 0xFFFF;
  // The cup's indices start after the cube's 36. Its lowest must be 24, the first vertex after the
  // cube's; without the shift it would be 0 and the cup would use the cube's vertices.
  for (irr::u32 i = 36; i < b->getIndexCount(); ++i) lowestOfSecond = std::min(lowestOfSecond, idx[i]);
  EXPECT_EQ(lowestOfSecond, 24);
  // The cup's axis now lies along Z: its depth reaches 0.25 * 1.05 (the lip) in front and behind.
  EXPECT_NEAR(mixed.boxMax.Z, 0.25f * 1.05f, 1e-4f);
  // The cup is raised by 0.5 and reaches 0.25 above its axis, which puts it over the cube's top at
  // 0.25.
  EXPECT_NEAR(mixed.boxMax.Y, 0.75f, 1e-4f);

  // Defaults by type: mesh 4 is of type 4 ("LAN"), mesh 5 of type 5 ("Web Server").
  const Mesh& lan = *group.meshes[3];
  ASSERT_EQ(lan.dataDefinitions.size(), 5u);
  EXPECT_EQ(lan.dataDefinitions.fields[2].label, "MGMT IPv4");
  EXPECT_EQ(lan.dataDefinitions.fields[2].dataId, 3);
  EXPECT_EQ(lan.dataDefinitions.fields[3].dataId, 4);
  ASSERT_EQ(lan.remoteAccess.size(), 2u);
  EXPECT_EQ(lan.remoteAccess.entries[0].name, "SSH MGMT IPv4");
  // An entry names its field by dataId, not by position: 3 is the id of fields[2], "MGMT IPv4",
  // and 4 that of fields[3].
  EXPECT_EQ(lan.remoteAccess.entries[0].dataField, 3);
  EXPECT_EQ(lan.remoteAccess.entries[1].dataField, 4);
  const Mesh& web = *group.meshes[4];
  ASSERT_EQ(web.remoteAccess.size(), 6u);
  EXPECT_EQ(web.remoteAccess.entries[2].name, "HTTP MGMT IPv4");
  EXPECT_EQ(web.remoteAccess.entries[2].port, 80);
  EXPECT_EQ(web.remoteAccess.entries[2].path, "/");
  EXPECT_EQ(web.remoteAccess.entries[4].name, "RDP MGMT IPv6");
  EXPECT_EQ(web.remoteAccess.entries[4].port, 3389);
  EXPECT_EQ(web.dataDefinitions.size(), 4u);
  // Type 1 ("L3 Device"): the management block.
  const DataDefinitionList& device = group.meshes[0]->dataDefinitions;
  ASSERT_EQ(device.size(), 4u);
  EXPECT_EQ(device.fields[0].label, "MGMT IPv4");
  EXPECT_EQ(device.fields[0].dataId, 1);
  EXPECT_EQ(device.fields[2].label, "Serial Number");
  EXPECT_EQ(device.fields[3].label, "Description");
  EXPECT_EQ(group.meshes[0]->remoteAccess.size(), 8u);
}

TEST(CompileMeshGroup, RefusesWhatCannotBeCompiled) {
  TempDir dir;
  // Each change spoils one thing in a document that otherwise compiles, so a refusal can be laid
  // to that change.
  struct Case {
    const char* what;
    void (*change)(MeshGroupDocument&);
  } cases[] = {
      {"no texture", [](MeshGroupDocument& d) { d.textures.clear(); }},
      {"texture index -1", [](MeshGroupDocument& d) { d.meshes[2].textureIndex = -1; }},
      {"texture index past the list", [](MeshGroupDocument& d) { d.meshes[2].textureIndex = 2; }},
      {"rotation with a decimal point",
       [](MeshGroupDocument& d) { d.meshes[1].pieces[0].pieceForm.texts[FIELD_ROT_Y] = "1.5"; }},
      {"position in exponent notation",
       [](MeshGroupDocument& d) { d.meshes[1].pieces[0].pieceForm.texts[FIELD_POS_Z] = "1e2"; }},
      {"more than 65536 merged vertices",
       [](MeshGroupDocument& d) {
         // Indices are 16 bits wide and reach vertex 65535 at most, so a larger merged mesh has to
         // be refused before its shifted indices wrap.
         for (int i = 0; i < 31; ++i) d.meshes[6].pieces.push_back(topo::testing::makePiece(PIECE_TORUS, 6));
         for (auto& p : d.meshes[6].pieces)
           if (p.type == PIECE_TORUS) {
             p.pieceForm.texts[21] = "32", p.pieceForm.texts[24] = "80";
             // The pieces came with meshes built from the default texts; only building them again
             // brings in the larger counts.
             buildPieceMesh(p);
           }
       }},
  };
  for (const Case& c : cases) {
    const std::string file = saveSample(dir, "bad.t2m", c.change);
    // This group has no context, so the refusals are checked without an engine device.
    MeshGroup group;
    EXPECT_FALSE(compileMeshGroup(group, file)) << c.what;
  }
  MeshGroup group;
  EXPECT_FALSE(compileMeshGroup(group, dir.file("missing.t2m")));
}

TEST(MeshGroupRecord, WrittenReadAndWrittenAgainIsIdentical) {
  TempDir dir;
  topo::testing::NullEngine engine;
  MeshGroup group(&engine.context);
  ASSERT_TRUE(compileMeshGroup(group, saveSample(dir, "s.t2m")));
  const auto bytes = groupBytes(group);
  // Taken after compiling, so that only the names given while reading are counted below.
  const int serialBefore = engine.context.textureSerial;
  MeshGroup back(&engine.context);
  ByteReader in(bytes);
  ASSERT_TRUE(readMeshGroup(in, back, 230));
  EXPECT_EQ(in.remaining(), 0u);
  // Comparing the bytes covers the stored fields that are not checked one by one here.
  EXPECT_EQ(groupBytes(back), bytes);
  // Every icon and texture read gets its own name from the counter.
  EXPECT_EQ(engine.context.textureSerial, serialBefore + 7 + 2);
  // Meshes are read before textures, so the icon of mesh 0 takes the first number.
  EXPECT_EQ(std::string(back.meshes[0]->icon->getName().getPath().c_str()),
            "_kjashdajkrr" + std::to_string(serialBefore));
  EXPECT_EQ(back.meshes[3]->remoteAccess.size(), 2u);
  EXPECT_EQ(back.meshes[3]->dataDefinitions.fields[3].label, "MGMT IPv6");
  expectNear(back.meshes[6]->boxMax, group.meshes[6]->boxMax);
  // 24 vertices of the cube and 231 of the cup, still in one buffer.
  EXPECT_EQ(back.meshes[6]->mesh->getMeshBuffer(0)->getVertexCount(), 255u);
  // The engine mesh's box is recalculated from the vertices.
  expectNear(back.meshes[0]->mesh->getBoundingBox().MinEdge, group.meshes[0]->boxMin);
}

TEST(MeshGroupRecord, OldVersionsCarryLegacyFormsInsteadOfDefaults) {
  // One mesh without buffers, written the way version 204 and earlier stored it.
  auto build = [](bool damagedFirstForm) {
    ByteWriter out;
    out.fixedText("old group", 128);
    out.i32(1);
    out.fixedText("old mesh", 128);
    out.i32(0);   // buffers
    out.i32(0);   // texture index
    writeImageRecord(out, topo::testing::patternImage(64, 64));
    for (int i = 0; i < 9; ++i) out.f32(1.0f);
    out.u8(1);
    out.i32(1);   // one hook
    out.f32(0.5f), out.f32(0.0f), out.f32(0.0f);
    WindowRecord first, second;
    bool hasSecond = false;
    makeLegacyForms(2, first, second, hasSecond);
    out.u8(1);
    if (damagedFirstForm) {
      out.fixedText("Object Window", 128);
      out.zeros(20);
      out.i32(1);      // one widget
      out.u16(1), out.u16(99);  // of an unknown kind
      out.zeros(16);
    } else {
      writeWindowRecord(out, first);
    }
    out.u8(1);
    writeWindowRecord(out, second);
    out.i32(1);  // one texture
    writeImageRecord(out, topo::testing::patternImage(4, 4));
    return out.data();
  };
  auto good = build(false);
  MeshGroup group;
  ByteReader in(good);
  ASSERT_TRUE(readMeshGroup(in, group, 204));
  // Nothing may be left over: the two forms must be read to their exact end for the texture count
  // after them to be found.
  EXPECT_EQ(in.remaining(), 0u);
  ASSERT_EQ(group.meshes.size(), 1u);
  // The old forms are not turned into lists, and the defaults by type are not filled in either,
  // since only compiling does that.
  EXPECT_TRUE(group.meshes[0]->dataDefinitions.empty());
  EXPECT_TRUE(group.meshes[0]->remoteAccess.empty());
  EXPECT_EQ(group.textures.size(), 1u);
  // The same bytes are not a version 205 group (the lists are expected there).
  MeshGroup newer;
  ByteReader in205(good);
  EXPECT_FALSE(readMeshGroup(in205, newer, 205));
  auto bad = build(true);
  ByteReader inBad(bad);
  // The group still holds the mesh of the good read above, so this also shows that a failed read
  // clears earlier contents.
  EXPECT_FALSE(readMeshGroup(inBad, group, 204));
  EXPECT_TRUE(group.meshes.empty());
}

TEST(MeshGroupSection, RoundTripAndFailuresEmptyTheList) {
  TempDir dir;
  topo::testing::NullEngine engine;
  MeshGroupLibrary library(&engine.context);
  const std::string file = saveSample(dir, "s.t2m");
  ASSERT_EQ(library.addGroupFromFile(file), 0);
  ASSERT_EQ(library.addGroupFromFile(file), 1);  // the same library twice: two groups
  ByteWriter out;
  ASSERT_TRUE(writeMeshGroupSection(out, library));
  const auto bytes = out.data();

  MeshGroupLibrary other(&engine.context);
  ByteReader in(bytes);
  ASSERT_TRUE(readMeshGroupSection(in, other, 230));
  EXPECT_EQ(other.groupCount(), 2);
  ByteWriter again;
  writeMeshGroupSection(again, other);
  // Equal bytes show that both groups came back whole and in their order.
  EXPECT_EQ(again.data(), bytes);

  // Damaged sections: every group read so far is freed.
  std::vector<std::vector<uint8_t>> damaged;
  // The cuts leave no count, three of its four bytes, part of the first group, about one of the
  // two equal groups, and all but the last byte.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{200}, bytes.size() / 2, bytes.size() - 1})
    damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<long>(cut));
  auto hugeCount = bytes;
  // The count is stored low byte first, so these four bytes read as 0x7FFFFFFF.
  hugeCount[0] = 0xFF, hugeCount[1] = 0xFF, hugeCount[2] = 0xFF, hugeCount[3] = 0x7F;
  damaged.push_back(hugeCount);
  auto negative = bytes;
  // The top bit of the highest byte is the sign, which turns the count of 2 into a negative
  // number.
  negative[3] = 0x80;
  damaged.push_back(negative);
  for (const auto& d : damaged) {
    MeshGroupLibrary target(&engine.context);
    // The target starts with one group; in an empty library the zero count below would prove
    // nothing.
    ASSERT_EQ(target.addGroupFromFile(file), 0);
    ByteReader r(d);
    EXPECT_FALSE(readMeshGroupSection(r, target, 230)) << d.size();
    EXPECT_EQ(target.groupCount(), 0);
  }
}

TEST(MeshGroupRecord, HostileCountsFailWithoutAllocating) {
  topo::testing::NullEngine engine;
  // Starts a group record: a name of 128 bytes, then the mesh count. Returning the writer lets the
  // cases append the part they spoil.
  auto header = [](int32_t meshes) {
    ByteWriter out;
    out.fixedText("g", 128);
    out.i32(meshes);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"mesh count 2^31 - 1", header(0x7FFFFFFF).data()},
      {"negative mesh count", header(-1).data()},
      {"buffer count 2^31", [&] {
         auto w = header(1);
         w.fixedText("m", 128);
         // 2^31 does not fit a signed 32-bit number; its bit pattern is that of INT32_MIN.
         w.i32(INT32_MIN);
         w.zeros(400);
         return w.data();
       }()},
      {"vertex count 2^31 - 1", [&] {
         auto w = header(1);
         w.fixedText("m", 128);
         w.i32(1);
         // At 36 bytes a vertex this count needs far more than 32 bits can hold, so a size worked
         // out in 32 bits would wrap to a small one.
         w.i32(0x7FFFFFFF);
         w.i32(3);
         w.zeros(400);
         return w.data();
       }()},
      {"index past the vertices", [&] {
         auto w = header(1);
         w.fixedText("m", 128);
         w.i32(1);
         w.i32(1);
         w.i32(3);
         w.zeros(36);
         // There is one vertex, so 0 is the only valid index; the third index, 1, is the first one
         // past the end.
         w.u16(0), w.u16(0), w.u16(1);
         w.zeros(400);
         return w.data();
       }()},
      {"65 hooks", [&] {
         auto w = header(1);
         w.fixedText("m", 128);
         w.i32(0);
         w.i32(0);
         writeImageRecord(w, topo::testing::patternImage(4, 4));
         // 37 bytes are the nine floats and the single byte that stand between the icon and the
         // hook count.
         w.zeros(37);
         w.i32(65);
         // A hook is three floats, 12 bytes. All 65 are present, so the reader does not run out of
         // data among them.
         w.zeros(65 * 12 + 100);
         return w.data();
       }()},
  };
  for (const Case& c : cases) {
    MeshGroup group(&engine.context);
    ByteReader in(c.bytes);
    EXPECT_FALSE(readMeshGroup(in, group, 230)) << c.what;
    EXPECT_TRUE(group.meshes.empty()) << c.what;
  }
}

TEST(MeshGroupLibrary, AccessorsAnswerNothingOutOfRangeAndKnowTheSnmpGroup) {
  TempDir dir;
  topo::testing::NullEngine engine;
  // The start-up groups come from the installation folder.
  MeshGroupDocument global;
  topo::testing::fillSampleDocument(global);
  ASSERT_TRUE(saveMeshGroupDocument(global, dir.file("meshes/globalMeshes.t2m")));
  MeshGroupLibrary library(&engine.context);
  std::string error;
  // Only globalMeshes.t2m exists so far, so the call fails on the second file; the same library
  // must still load once that file is there.
  EXPECT_FALSE(library.loadGlobalGroups(dir.path.string(), error));
  EXPECT_EQ(error, "Error loading SNMP Mesh");
  ASSERT_TRUE(saveMeshGroupDocument(global, dir.file("meshes/snmp.t2m")));
  ASSERT_TRUE(library.loadGlobalGroups(dir.path.string(), error));
  ASSERT_NE(library.globalGroup(), nullptr);
  EXPECT_EQ(library.globalGroup()->name, "Sample Group");  // the file's name replaces "global"
  // The start-up groups are kept apart from the list, which counts only groups added later.
  EXPECT_EQ(library.groupCount(), 0);

  EXPECT_EQ(library.meshCount(SnmpGroupIndex), 7);
  EXPECT_EQ(library.meshName(SnmpGroupIndex, 1), "Mesh 2");
  EXPECT_NE(library.findMesh(meshRefOf(SnmpGroupIndex, 3)), nullptr);
  // Mesh 3 has type 4, whose defaults are five data definitions.
  EXPECT_EQ(library.findMesh(meshRefOf(SnmpGroupIndex, 3))->defaultData->size(), 5u);
  EXPECT_EQ(library.findMesh(meshRefOf(SnmpGroupIndex, 3))->hooks.size(), 2u);

  ASSERT_EQ(library.addGroupFromFile(dir.file("meshes/snmp.t2m")), 0);
  struct Ref {
    int group, mesh;
  } outside[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 7}, {32766, 0}, {SnmpGroupIndex, 7}};
  for (const Ref& r : outside) {
    EXPECT_EQ(library.mesh(r.group, r.mesh), nullptr);
    EXPECT_EQ(library.meshName(r.group, r.mesh), "");
    EXPECT_EQ(library.engineMesh(r.group, r.mesh), nullptr);
    EXPECT_EQ(library.meshIcon(r.group, r.mesh), nullptr);
    EXPECT_EQ(library.hookCount(r.group, r.mesh), -1);
    EXPECT_EQ(library.hooks(r.group, r.mesh), nullptr);
    EXPECT_EQ(library.dataDefinitions(r.group, r.mesh), nullptr);
    EXPECT_EQ(library.remoteAccess(r.group, r.mesh), nullptr);
    EXPECT_EQ(library.globalSize(r.group, r.mesh), vector3df(0, 0, 0));
    EXPECT_EQ(library.findMesh(meshRefOf(r.group, r.mesh)), nullptr);
    // Starting from 1 shows that a failed call sets the corners to zero rather than leaving them
    // alone.
    vector3df a(1, 1, 1), b(1, 1, 1);
    EXPECT_FALSE(library.boundingBox(r.group, r.mesh, a, b));
    EXPECT_EQ(a, vector3df(0, 0, 0));
    EXPECT_EQ(library.makeMeshNode(r.group, r.mesh, 0x01000000, {}, {}, {1, 1, 1}), nullptr);
  }
  // -1 means there is no such group, which a count of 0 could not tell from a group without
  // meshes.
  EXPECT_EQ(library.meshCount(1), -1);
  EXPECT_EQ(library.meshCount(0), 7);

  // Removing keeps the order of the others.
  ASSERT_EQ(library.addGroupFromFile(dir.file("meshes/globalMeshes.t2m")), 1);
  // The pointer is kept to show that the same group object moves down to index 0, not a copy of
  // it.
  MeshGroup* second = library.group(1);
  EXPECT_TRUE(library.removeGroup(0));
  EXPECT_EQ(library.group(0), second);
  // One group is left, so index 1 is now past the end.
  EXPECT_FALSE(library.removeGroup(1));
  EXPECT_EQ(library.addGroupFromFile(dir.file("nothing.t2m")), -1);
  EXPECT_EQ(library.groupCount(), 1);
}

TEST(MeshGroupLibrary, MakeMeshNodeDressesTheNode) {
  TempDir dir;
  topo::testing::NullEngine engine;
  MeshGroupLibrary library(&engine.context);
  ASSERT_EQ(library.addGroupFromFile(saveSample(dir, "s.t2m")), 0);
  // Mesh 1 (sphere, lighting 0) and mesh 0 (cube, lighting 1).
  irr::scene::IMeshSceneNode* unlit = library.makeMeshNode(0, 1, 0x01000005, {1, 2, 3}, {0, 45, 0}, {2, 2, 2});
  ASSERT_NE(unlit, nullptr);
  EXPECT_EQ(unlit->getID(), 0x01000005);
  EXPECT_EQ(unlit->getPosition(), vector3df(1, 2, 3));
  EXPECT_EQ(unlit->getScale(), vector3df(2, 2, 2));
  EXPECT_EQ(unlit->getAutomaticCulling(), irr::scene::EAC_OFF);
  EXPECT_NE(unlit->getTriangleSelector(), nullptr);
  const irr::video::SMaterial& m = unlit->getMaterial(0);
  EXPECT_FALSE(m.Lighting);
  // The scale of 2 stretches the normals too, and without normalizing them the light on the node
  // would change with its size.
  EXPECT_TRUE(m.NormalizeNormals);
  EXPECT_TRUE(m.FogEnable);
  EXPECT_FLOAT_EQ(m.Shininess, 32.0f);
  EXPECT_EQ(m.getTexture(0), library.group(0)->textures[0].texture);  // mesh 1 uses texture 0
  EXPECT_EQ(m.TextureLayer[0].AnisotropicFilter, 255);
  EXPECT_TRUE(m.TextureLayer[0].TrilinearFilter);
  irr::scene::IMeshSceneNode* lit = library.makeMeshNode(0, 0, 0x01000006, {}, {}, {1, 1, 1});
  ASSERT_NE(lit, nullptr);
  // Lighting follows the mesh: mesh 0 has it set, mesh 1 above does not.
  EXPECT_TRUE(lit->getMaterial(0).Lighting);
}

TEST(PredefinedLibraries, NumbersFilesAndFailures) {
  TempDir dir;
  topo::testing::NullEngine engine;
  MeshGroupLibrary library(&engine.context);
  EXPECT_EQ(predefinedMeshGroupPath("/opt/t", 5), "/opt/t/meshes/racks.t2m");
  EXPECT_EQ(predefinedMeshGroupPath("/opt/t", 0), "/opt/t/meshes/decoration.t2m");
  EXPECT_EQ(std::string(kPredefinedLibraries[4].shown), "Office Devices");
  EXPECT_FALSE(loadPredefinedMeshGroup(library, dir.path.string(), 9));
  EXPECT_FALSE(loadPredefinedMeshGroup(library, dir.path.string(), -1));
  EXPECT_FALSE(loadPredefinedMeshGroup(library, dir.path.string(), 5));  // no file yet
  EXPECT_EQ(library.groupCount(), 0);
  saveSample(dir, "meshes/racks.t2m");
  EXPECT_TRUE(loadPredefinedMeshGroup(library, dir.path.string(), 5));
  // Loading the same number again adds a second group rather than replacing or reusing the first.
  EXPECT_TRUE(loadPredefinedMeshGroup(library, dir.path.string(), 5));
  EXPECT_EQ(library.groupCount(), 2);
  EXPECT_EQ(library.meshName(0, 2), library.meshName(1, 2));
  // A file that does not compile leaves the list as it was.
  ASSERT_TRUE(writeWholeFile(dir.file("meshes/walls.t2m"), {'2', '3', '0'}));
  // Number 8 stands for walls.t2m, so this call finds the file just written and fails on its
  // contents.
  EXPECT_FALSE(loadPredefinedMeshGroup(library, dir.path.string(), 8));
  EXPECT_EQ(library.groupCount(), 2);
}
