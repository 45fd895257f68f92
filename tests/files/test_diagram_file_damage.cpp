// Damaged and hostile diagram files: each fails with the loadStatus of the stage it broke and
// leaves an empty, usable diagram; cut and corrupted files never crash the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/invariants.h"
#include "tests/files/data/diagram_file_builder.h"

namespace topo {
namespace {

using testing::FileBuilder;
using V = irr::core::vector3df;

// Version, empty mesh section, lights and the default floor of a version-230 file.
void prologue(FileBuilder& f) {
  // With the three version bytes this makes 3 + 4 + 213 + 36 = 256 bytes, so the four counts begin
  // at offset 256.
  f.emptyMeshSection();
  f.lights(96, 1, -1);
  f.floor(25, 1, 0, 0);
}

// Writes the numbers unchecked. The caller must add one record or one zero byte for each slot
// promised, unless the mismatch is the damage under test.
void counts(FileBuilder& f, int32_t elevations, int32_t elements, int32_t connectors, int32_t texts) {
  f.w.i32(elevations);
  f.w.i32(elements);
  f.w.i32(connectors);
  f.w.i32(texts);
}

FileBuilder::Element plain(int32_t slot, int32_t l3Kind = 0) {
  FileBuilder::Element e;
  e.slot = slot;
  e.name = "E" + std::to_string(slot);
  e.l3Kind = l3Kind;
  return e;
}

// Two elements (kinds given) in slots 0 and 1, then one connector written by `connector`.
std::vector<uint8_t> withConnector(int32_t kind0, int32_t kind1,
                                   const std::function<void(FileBuilder&)>& connector) {
  FileBuilder f(230);
  prologue(f);
  counts(f, 0, 2, 1, 0);
  f.element(plain(0, kind0));
  f.element(plain(1, kind1));
  connector(f);
  return f.bytes();
}

// Elements 0 and 1, then element 2 with the bindings given.
std::vector<uint8_t> withBindings(std::vector<FileBuilder::Element::Bind> bindings, int32_t freeSlot = -1) {
  // Element 2 is written last, so its bindings can name the earlier slots 0 and 1. A freeSlot of 0
  // or 1 writes a single zero byte in place of that element.
  FileBuilder f(230);
  prologue(f);
  counts(f, 0, 3, 0, 0);
  for (int32_t s = 0; s < 2; ++s) {
    if (s == freeSlot)
      f.w.u8(0);
    else
      f.element(plain(s));
  }
  FileBuilder::Element e = plain(2);
  e.bindings = std::move(bindings);
  f.element(e);
  return f.bytes();
}

// One element whose record `change` edits before it is written.
std::vector<uint8_t> withElement(const std::function<void(FileBuilder::Element&)>& change,
                                 const std::function<void(FileBuilder&)>& tail = nullptr) {
  FileBuilder f(230);
  prologue(f);
  counts(f, 0, 1, 0, 0);
  FileBuilder::Element e = plain(0);
  change(e);
  f.element(e);
  // The tail runs once the record is complete, so it can append to the buffer or cut it from the
  // end.
  if (tail) tail(f);
  return f.bytes();
}

// Here drop must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

struct Case {
  const char* what;
  // A function rather than the bytes, so each file is built only when its case runs.
  std::function<std::vector<uint8_t>()> file;
  const char* status;
};

void connectorBetween(FileBuilder& f, int32_t end1, int32_t end2, bool iface, int32_t hook1 = 0,
                      std::vector<V> points = {}) {
  // The second hook keeps its default of -1 even when end2 is attached. The undamaged connector
  // case opens with that value, so -1 is a valid hook here, although a binding refuses it.
  FileBuilder::Connector c;
  c.end1 = end1;
  c.hook1 = end1 < 0 ? -1 : hook1;
  c.end2 = end2;
  c.interface = iface;
  c.points = std::move(points);
  f.connector(c);
}

// The expected status follows the stage being read. A wrong header gives the version message, mesh
// groups and floor have their own, and lights, counts and slot records share "FILE CORRUPTED".
std::vector<Case> damagedFiles() {
  const char* corrupted = "FILE CORRUPTED";
  const char* terrain = "TERRAIN DATA CORRUPTED";
  return {
      {"empty file", [] { return std::vector<uint8_t>{}; }, "FILE VERSION MISMATCH"},
      {"version 210", [] { FileBuilder f(210); prologue(f); counts(f, 0, 0, 0, 0); return f.bytes(); },
       "FILE VERSION MISMATCH"},
      {"mesh groups promised but absent", [] { FileBuilder f(230); f.w.i32(5); return f.bytes(); },
       "MESHGROUP LOAD ERROR"},
      {"negative mesh-group count", [] { FileBuilder f(230); f.w.i32(-1); return f.bytes(); },
       "MESHGROUP LOAD ERROR"},
      {"cut inside the lights", [] { FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, 0);
                                      // The last light takes 50 bytes, so dropping 7 ends the file
                                      // inside its colour.
                                      return cut(f.bytes(), 7); }, corrupted},
      {"light of type 7", [] { FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, -1);
                                // The offset skips the version (3), mesh count (4), ambient colour
                                // (12), shadow flag (1) and the first light's used flag (1). Byte
                                // 21 is thus the low byte of that light's type.
                                auto b = f.bytes(); b[3 + 4 + 12 + 1 + 1] = 7; return b; }, corrupted},
      {"cut inside the floor", [] { FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, -1);
                                     // The floor ends with its 4-byte texture number, of which
                                     // only half remains.
                                     f.floor(25, 1, 0, 0); return cut(f.bytes(), 2); }, terrain},
      {"floor texture 9", [] { FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, -1);
                                // The counts follow so that the file goes on past the floor, which
                                // leaves the texture number as the only thing wrong.
                                f.floor(25, 1, 0, 9); counts(f, 0, 0, 0, 0); return f.bytes(); }, terrain},
      {"floor of 0 levels", [] { FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, -1);
                                  // This case and the next stand on both sides of the accepted
                                  // range: 0 and 6 levels are refused, while the undamaged files
                                  // use 1.
                                  f.floor(25, 0, 0, 0); counts(f, 0, 0, 0, 0); return f.bytes(); }, terrain},
      {"floor of 6 levels", [] { FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, -1);
                                  f.floor(25, 6, 0, 0); counts(f, 0, 0, 0, 0); return f.bytes(); }, terrain},
      {"floor image name without its NUL", [] {
         FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, -1); f.floor(25, 1, 0, 4);
         std::string name(300, 'n'); f.w.bytes(name.data(), name.size()); return f.bytes(); }, terrain},
      {"floor image that does not inflate", [] {
         FileBuilder f(230); f.emptyMeshSection(); f.lights(96, 1, -1); f.floor(25, 1, 0, 4);
         // The 10 bytes are the nine characters of the name and the literal's own NUL, so the name
         // is valid and the reader gets as far as the picture data.
         f.w.bytes("floor.png", 10);
         f.w.i32(2); f.w.i32(2); f.w.i32(10); f.w.i32(3); f.w.i32(16); f.w.i32(4); f.w.u32(0xdeadbeef);
         counts(f, 0, 0, 0, 0); return f.bytes(); }, terrain},
      {"element count far beyond the file", [] { FileBuilder f(230); prologue(f);
                                                  counts(f, 0, 0x7fffffff, 0, 0); return f.bytes(); }, corrupted},
      {"negative connector count", [] { FileBuilder f(230); prologue(f);
                                         counts(f, 0, 5, -3, 0); return f.bytes(); }, corrupted},
      {"more slots than identifiers allow", [] { FileBuilder f(230); prologue(f); counts(f, 0, 70000, 0, 0);
                                                  // A zero byte is a complete free slot, so 70000 of
                                                  // them match the count. The file is long enough and
                                                  // only the number of slots is at fault.
                                                  f.w.zeros(70000); return f.bytes(); }, corrupted},
      {"text count beyond the file", [] { FileBuilder f(230); prologue(f); counts(f, 0, 0, 0, 1000);
                                           // Even free slots need a byte each, so ten bytes cannot
                                           // hold 1000 texts.
                                           f.w.zeros(10); return f.bytes(); }, corrupted},
      {"elements cut short", [] { FileBuilder f(230); prologue(f); counts(f, 0, 2, 0, 0);
                                   f.element(plain(0)); return f.bytes(); }, corrupted},
      {"binding to a free slot", [] { return withBindings({{0x01000000u, 0, 0}}, 0); }, corrupted},
      {"binding to a later slot", [] { return withBindings({{0x01000003u, 0, 0}}); }, corrupted},
      {"binding to itself", [] { return withBindings({{0x01000002u, 0, 1}}); }, corrupted},
      {"binding hook out of range", [] { return withBindings({{0x01000000u, 2, 0}}); }, corrupted},
      {"binding to a negative hook", [] { return withBindings({{0x01000000u, 0, -1}}); }, corrupted},
      {"the same pair bound twice", [] { return withBindings({{0x01000000u, 0, 0}, {0x01000000u, 1, 1}}); },
       corrupted},
      {"binding count beyond the file", [] {
         auto b = withBindings({{0x01000000u, 0, 0}});
         // Element 2 ends with its binding count, one binding and three empty lists.
         const size_t at = b.size() - 12 - 12 - 4;
         // Sets the high byte of the binding count, turning 1 into 0x10000001, more than 268
         // million bindings, with data for only one.
         b[at + 3] = 0x10; return b; }, corrupted},
      {"65 hooks", [] { return withElement([](FileBuilder::Element& e) { e.hookCount = 65; }); }, corrupted},
      {"negative hook count", [] { return withElement([](FileBuilder::Element& e) { e.hookCount = -1; }); },
       corrupted},
      {"scale 0", [] { return withElement([](FileBuilder::Element& e) { e.scale.Z = 0; }); }, corrupted},
      {"l3Kind 3", [] { return withElement([](FileBuilder::Element& e) { e.l3Kind = 3; }); }, corrupted},
      {"name position 9", [] { return withElement([](FileBuilder::Element& e) { e.namePosition = 9; }); },
       corrupted},
      {"group 5", [] { return withElement([](FileBuilder::Element& e) { e.group = 5; }); }, corrupted},
      {"identifier of another slot", [] { return withElement([](FileBuilder::Element& e) { e.slot = 4; }); },
       corrupted},
      {"position that is not a number", [] { return withElement([](FileBuilder::Element& e) {
         // NaN makes every ordinary comparison false, so a check written only as "below the
         // minimum or above the maximum" would let it through.
         e.position.Y = std::numeric_limits<float>::quiet_NaN(); }); }, corrupted},
      {"graphs cut short", [] { return withElement([](FileBuilder::Element& e) { e.graphs = 2; },
                                                              [](FileBuilder& f) { f.w.data().resize(f.w.size() - 1400); }); },
       corrupted},
      {"3D text longer than the file", [] {
         auto b = withElement([](FileBuilder::Element& e) { e.text3d = "abc"; });
         // The text length sits before "abc\0" and the six floats.
         const size_t at = b.size() - 24 - 4 - 4;
         // The high byte turns the length 4 into 0x40000004, about a gigabyte, while only 28 bytes
         // follow.
         b[at + 3] = 0x40; return b; }, corrupted},
      {"connector naming a missing element", [] { return withConnector(0, 0, [](FileBuilder& f) {
         connectorBetween(f, 0, 3, false); }); }, corrupted},
      {"connector end -1", [] { return withConnector(0, 0, [](FileBuilder& f) {
         // Written by hand because the builder would turn end -1 into a free end. The first end is
         // flagged as attached but carries identifier -1; the second is free, and the one point it
         // needs is supplied.
         f.w.u8(1); f.w.u32(0x02000000); f.w.i32(0); f.w.i32(0); f.w.u8(1); f.w.i32(-1); f.w.i32(-1);
         f.w.u8(0); f.w.i32(1); f.vec(0, 0, 0); f.rgb(0, 0, 0); f.w.f32(1); f.w.i32(0); f.w.u8(0); }); },
       corrupted},
      {"connector from an element to itself", [] { return withConnector(0, 0, [](FileBuilder& f) {
         connectorBetween(f, 1, 1, false); }); }, corrupted},
      {"connector hook out of range", [] { return withConnector(0, 0, [](FileBuilder& f) {
         // Both elements have two hooks, so 0 and 1 are valid and 2 is the first index out of
         // range.
         connectorBetween(f, 0, 1, false, 2); }); }, corrupted},
      {"17 bend points", [] { return withConnector(0, 0, [](FileBuilder& f) {
         connectorBetween(f, 0, 1, false, 0, std::vector<V>(17)); }); }, corrupted},
      {"free end without a point", [] { return withConnector(0, 0, [](FileBuilder& f) {
         connectorBetween(f, -1, 1, false); }); }, corrupted},
      {"interface between two devices", [] { return withConnector(2, 2, [](FileBuilder& f) {
         // An interface needs one element of kind 2 and one of kind 1. This case and the next two
         // try 2 with 2, 1 with 1, and 2 with 0.
         connectorBetween(f, 0, 1, true); }); }, corrupted},
      {"interface between two networks", [] { return withConnector(1, 1, [](FileBuilder& f) {
         connectorBetween(f, 0, 1, true); }); }, corrupted},
      {"interface between a device and a plain element", [] { return withConnector(2, 0, [](FileBuilder& f) {
         connectorBetween(f, 0, 1, true); }); }, corrupted},
      {"interface with a free end1", [] { return withConnector(2, 1, [](FileBuilder& f) {
         // The bend point meets the rule for free ends, so the missing element at end1 is the only
         // reason to refuse the interface.
         connectorBetween(f, -1, 1, true, 0, {V(1, 0, 1)}); }); }, corrupted},
      {"connector identifier of another slot", [] { return withConnector(0, 0, [](FileBuilder& f) {
         FileBuilder::Connector c; c.slot = 3; c.end1 = 0; c.end2 = 1; f.connector(c); }); }, corrupted},
      {"text box text longer than the file", [] { FileBuilder f(230); prologue(f); counts(f, 0, 0, 0, 1);
                                                   // The stored length is 6 for "hello" and its NUL,
                                                   // but the cut leaves only three of those bytes.
                                                   f.w.u8(1); f.textElement(0, "hello"); return cut(f.bytes(), 3); },
       corrupted},
  };
}

// Call this once per diagram and last. It adds an element to show that the diagram still works, so
// the diagram is no longer empty afterwards.
void expectEmptyAndUsable(Diagram& d, const MeshGroupLibrary& library, const char* what) {
  EXPECT_EQ(d.elementSlotCount(), 5) << what;
  EXPECT_EQ(d.connectorSlotCount(), 5) << what;
  for (int32_t s = 0; s < 5; ++s) {
    EXPECT_FALSE(usedElement(d, s)) << what;
    EXPECT_FALSE(liveConnector(d, s)) << what;
  }
  EXPECT_TRUE(d.elevations.empty() && d.textElements.empty()) << what;
  EXPECT_TRUE(d.fileName.empty()) << what;
  EXPECT_EQ(library.groupCount(), 0) << what;
  // The new element must get slot 0, which shows that no slot stayed occupied by something read
  // before the failure.
  EXPECT_EQ(addElement(d, V(0, 0, 0), V(0, 0, 0), V(1, 1, 1), Rgb{1, 2, 3}, 0, nullptr), 0) << what;
  std::string why;
  EXPECT_TRUE(checkDiagramInvariants(d, &why)) << what << ": " << why;
}

TEST(DamagedDiagramFile, FailsWithTheStatusOfItsStageAndLeavesAnEmptyDiagram) {
  testing::TempFolder dir;
  for (const Case& c : damagedFiles()) {
    // The same name serves every case, because writeFile truncates what the previous case left
    // there.
    const std::string path = dir.file("damaged.t2d");
    testing::writeFile(path, c.file());
    MeshGroupLibrary library;
    // A group already in the library must be gone after the failed load; with an empty library the
    // later count of 0 would prove little.
    library.appendGroup(std::make_unique<MeshGroup>(nullptr, "before"));
    CustomFloorImage floor;
    DiagramFileContext ctx;
    ctx.meshes = &library;
    ctx.floorImage = &floor;
    Diagram d;
    EXPECT_FALSE(loadDiagram(d, path, ctx)) << c.what;
    EXPECT_EQ(d.loadStatus, c.status) << c.what;
    // The user is told the stage, as it is.
    EXPECT_EQ(openFailureReason(d.loadStatus, path), c.status) << c.what;
    EXPECT_FALSE(floor.present()) << c.what;
    expectEmptyAndUsable(d, library, c.what);
  }
}

TEST(DamagedDiagramFile, TheCasesDifferFromAGoodFileOnlyInTheirDamage) {
  // The same builders without the damage give files that open: each case fails for its damage.
  testing::TempFolder dir;
  // The values lie just inside the limits tried above: 64 hooks where 65 fail, and a free end with
  // its one point. The interface joins kinds 1 and 2 with the network at end1, the reverse of the
  // order in the free-end case.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> good = {
      {"binding", withBindings({{0x01000000u, 0, 0}, {0x01000001u, 1, 1}})},
      {"connector", withConnector(0, 0, [](FileBuilder& f) { connectorBetween(f, 0, 1, false); })},
      {"free end", withConnector(0, 0, [](FileBuilder& f) { connectorBetween(f, -1, 1, false, 0, {V(1, 0, 1)}); })},
      {"interface", withConnector(1, 2, [](FileBuilder& f) { connectorBetween(f, 0, 1, true); })},
      {"element", withElement([](FileBuilder::Element& e) { e.hookCount = 64; e.graphs = 2; e.text3d = "x"; })},
  };
  for (const auto& [what, bytes] : good) {
    const std::string path = dir.file("good.t2d");
    testing::writeFile(path, bytes);
    Diagram d;
    EXPECT_TRUE(loadDiagram(d, path, DiagramFileContext{})) << what << ": " << d.loadStatus;
  }
}

TEST(DamagedDiagramFile, NothingToOpen) {
  testing::TempFolder dir;
  struct Missing {
    std::string path;
    const char* reason;  // what the user is told
  };
  // All four share one loadStatus. The text in brackets comes from openFailureReason looking at
  // the path, which tells a missing file, a folder and a device apart.
  for (const Missing& m : {Missing{dir.file("missing.t2d"), "UNABLE TO OPEN FILE (No such file or directory)"},
                           {dir.path.string(), "UNABLE TO OPEN FILE (it is a folder)"},
                           {std::string(), "UNABLE TO OPEN FILE (No such file or directory)"},
                           {"/dev/null", "UNABLE TO OPEN FILE (it is not a regular file)"}}) {
    const std::string& path = m.path;
    MeshGroupLibrary library;
    DiagramFileContext ctx;
    ctx.meshes = &library;
    Diagram d;
    EXPECT_FALSE(loadDiagram(d, path, ctx)) << path;
    EXPECT_EQ(d.loadStatus, "UNABLE TO OPEN FILE") << path;
    EXPECT_EQ(openFailureReason(d.loadStatus, path), m.reason) << path;
    expectEmptyAndUsable(d, library, path.c_str());
  }
}

// One file of each version built from the format tables, one saved by the program that uses
// every stored part (mesh groups, floor image, elevation pictures, layer-3 records), and one of
// every kind of text box and elevation.
const char* const kSeedFiles[] = {"v201", "v204", "v205", "v209", "v211",   "v212",
                                  "v213", "v230", "rich230", "texts_and_elevations"};

std::vector<uint8_t> seedFile(const std::string& name) {
  // A missing seed gives an empty vector, so both tests first require more than 100 bytes.
  // Otherwise their loops would have nothing to do and would pass.
  return testing::fileBytes(std::string(TOPO_SOURCE_DIR) + "/tests/files/data/t2d_seeds/" + name + ".t2d");
}

// Reads bytes; whatever opens must keep the diagram's rules and save again.
bool readAndCheck(const std::vector<uint8_t>& bytes, std::string& why) {
  MeshGroupLibrary library;
  DiagramFileContext ctx;
  ctx.meshes = &library;
  Diagram d;
  ByteReader in(bytes);
  // A refusal returns false and leaves why as it was. True means only that the bytes opened: a
  // broken rule or a failed save is reported through why, so callers must look at both.
  if (!readDiagram(in, d, ctx)) return false;
  if (!checkDiagramInvariants(d, &why)) return true;
  ByteWriter out;
  if (!writeDiagram(out, d, ctx)) why = "could not be written again";
  return true;
}

class DamagedSeedFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedSeedFile, EveryCutFails) {
  const auto file = seedFile(GetParam());
  ASSERT_GT(file.size(), 100u);
  std::string why;
  // The whole file has to open first, or the failures of its shorter versions would prove nothing.
  ASSERT_TRUE(readAndCheck(file, why));
  EXPECT_TRUE(why.empty()) << why;
  // Tries every length from 0 to one byte short of the file. It can only pass if the reader needs
  // the very last byte, so a seed must not end in bytes that are ignored.
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<long>(n));
    ASSERT_FALSE(readAndCheck(prefix, why)) << "cut at " << n;
  }
}

TEST_P(DamagedSeedFile, EveryCorruptedByteIsReadSafely) {
  const auto file = seedFile(GetParam());
  ASSERT_GT(file.size(), 100u);
  // Each byte in turn becomes 0x00, 0x7f or 0xff (zero counts and flags, large positive and
  // negative values). The large file saved by the program is sampled at every 7th byte to keep
  // the run short.
  const uint8_t values[3] = {0x00, 0x7f, 0xff};
  const size_t step = std::string(GetParam()) == "rich230" ? 7 : 1;
  for (size_t at = 0; at < file.size(); at += step) {
    std::vector<uint8_t> bad = file;
    // The three values take turns by step. If the byte already holds the chosen value the next one
    // is used, so the byte always changes: a 0x00 at position 3 of a file read at step 1 becomes
    // 0x7f.
    bad[at] = values[(at / step) % 3] == file[at] ? values[(at / step + 1) % 3] : values[(at / step) % 3];
    std::string why;
    // The result is ignored on purpose, since a changed byte may still make a valid file. The test
    // fails only if a file that opens breaks a rule or cannot be saved.
    readAndCheck(bad, why);
    ASSERT_TRUE(why.empty()) << "byte " << at << " = " << int(bad[at]) << ": " << why;
  }
}

// Runs both tests for each of the ten seeds, 20 in all; a new seed only needs its name in
// kSeedFiles and its file in the seed folder.
INSTANTIATE_TEST_SUITE_P(DiagramFile, DamagedSeedFile, ::testing::ValuesIn(kSeedFiles));

}  // namespace
}  // namespace topo
