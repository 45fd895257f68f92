/*
 * Exercises the binary form of a mesh group document by writing, reading back and comparing bytes.
 * The tests mostly start from the sample document, turn it into bytes in memory or in a temporary
 * folder, and read those bytes whole, patched or cut short. A read must either rebuild the
 * document or fail and leave it without meshes and textures. The older 200 layout is written by
 * hand here, so its loading can be compared with the present one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "meshes/mesh_group_document.h"
#include "platform/bytes.h"
#include "sample_documents.h"

using namespace topo;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const MeshGroupDocument& doc) {
  ByteWriter out;
  writeMeshGroupDocument(doc, out);
  return out.data();
}

// A folder of its own for one test: the process id keeps parallel runs apart, the test name the
// tests of one run. It can only be made while a test is running, because current_test_info() is
// null outside one.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("topo_meshes_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run may have left a folder under the same name, and its files would change what a
    // save finds.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Writes one piece the way version 200 stored it: texts, then the extra bytes of its type.
void writePiece200(ByteWriter& out, const Piece& p) {
  out.i32(p.type);
  for (int field : pieceStoredTextFields(p.type)) {
    out.bytes(p.pieceForm.text(field).data(), p.pieceForm.text(field).size());
    out.u8(0);
  }
  // The filler is not zero, so a reader that took it for texts or check boxes would end up with
  // different pieces or fail.
  if (p.type == PIECE_CUBE) out.bytes("EXTRA-BYTES!", 12);
  if (p.type == PIECE_SPHERE || p.type == PIECE_TORUS) out.bytes("xx", 2);
  for (int box : pieceStoredCheckBoxes(p.type)) {
    // The extra byte stands before each box rather than once per piece, so a cylinder with three
    // boxes grows by 3 bytes.
    if (p.type == PIECE_CYLINDER) out.u8(0xEE);
    out.u8(p.pieceForm.checked(box) ? 1 : 0);
  }
}

std::vector<uint8_t> version200Bytes(const MeshGroupDocument& doc) {
  ByteWriter out;
  out.bytes("200", 3);
  out.fixedText(doc.name, 128);
  out.i32(static_cast<int32_t>(doc.meshes.size()));
  out.i32(static_cast<int32_t>(doc.textures.size()));
  for (const DocumentMesh& m : doc.meshes) {
    out.i32(m.number);
    out.i32(m.type);
    out.fixedText(m.name, 128);
    out.i32(m.textureIndex);
    out.f32(m.globalSize.X), out.f32(m.globalSize.Y), out.f32(m.globalSize.Z);
    out.u8(m.lighting);
    out.i32(static_cast<int32_t>(m.pieces.size()));
    out.i32(static_cast<int32_t>(m.hooks.size()));
    for (const Piece& p : m.pieces) writePiece200(out, p);
    for (const auto& h : m.hooks) out.f32(h.X), out.f32(h.Y), out.f32(h.Z);
    writeWindowRecord(out, m.firstForm);
    out.u8(m.hasSecondForm);
    if (m.hasSecondForm) writeWindowRecord(out, m.secondForm);
  }
  for (const DocumentTexture& t : doc.textures) {
    // The size plus one takes in the NUL that ends the name; unlike the group and mesh names, this
    // one has no fixed width.
    out.bytes(t.name.c_str(), t.name.size() + 1);
    writeImageRecord(out, t.image);
  }
  return out.data();
}

}  // namespace

TEST(MeshGroupDocumentFile, SavedAndLoadedAgainIsByteIdentical) {
  TempDir dir;
  MeshGroupDocument doc;
  topo::testing::fillSampleDocument(doc);
  ASSERT_TRUE(saveMeshGroupDocument(doc, dir.file("group")));
  EXPECT_EQ(doc.fileName, dir.file("group.t2m"));
  MeshGroupDocument loaded;
  ASSERT_TRUE(loadMeshGroupDocument(loaded, dir.file("group.t2m")));
  EXPECT_EQ(loaded.fileName, dir.file("group.t2m"));
  // Saving what was loaded puts both directions into one comparison: anything lost or altered on
  // reading shows up as a differing byte.
  ASSERT_TRUE(saveMeshGroupDocument(loaded, dir.file("again.t2m")));
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(readWholeFile(dir.file("group.t2m"), a));
  ASSERT_TRUE(readWholeFile(dir.file("again.t2m"), b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::string(a.begin(), a.begin() + 3), "230");

  ASSERT_EQ(loaded.meshes.size(), doc.meshes.size());
  EXPECT_EQ(loaded.name, "Sample Group");
  for (size_t i = 0; i < doc.meshes.size(); ++i) {
    const DocumentMesh &x = doc.meshes[i], &y = loaded.meshes[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.type, y.type);
    EXPECT_EQ(x.textureIndex, y.textureIndex);
    EXPECT_EQ(x.globalSize, y.globalSize);
    EXPECT_EQ(x.hooks, y.hooks);
    ASSERT_EQ(x.pieces.size(), y.pieces.size());
    for (size_t p = 0; p < x.pieces.size(); ++p) {
      EXPECT_EQ(x.pieces[p].pieceForm.texts, y.pieces[p].pieceForm.texts);
      EXPECT_EQ(x.pieces[p].pieceForm.checks, y.pieces[p].pieceForm.checks);
      EXPECT_TRUE(y.pieces[p].mesh);  // built on load
    }
    EXPECT_EQ(x.hasSecondForm, y.hasSecondForm);
  }
  ASSERT_EQ(loaded.textures.size(), 2u);
  EXPECT_EQ(loaded.textures[1].name, "second texture");
  EXPECT_EQ(loaded.textures[1].image.pixels, doc.textures[1].image.pixels);
}

TEST(MeshGroupDocumentFile, Version200LoadsToTheSamePiecesAndSavesAs230) {
  MeshGroupDocument doc;
  topo::testing::fillSampleDocument(doc);
  auto old = version200Bytes(doc);
  MeshGroupDocument loaded;
  ByteReader in(old);
  ASSERT_TRUE(readMeshGroupDocument(loaded, in));
  // Nothing left over means that the extra bytes were skipped exactly, not merely that the fields
  // came out right.
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(bytesOf(loaded), bytesOf(doc));
  // The difference in size is the extra bytes: 12 for each of the two cubes, 2 for the sphere
  // and the torus, 3 for each of the two cylinders.
  EXPECT_EQ(old.size(), bytesOf(doc).size() + 2 * 12 + 2 + 2 + 2 * 3);
}

TEST(MeshGroupDocumentFile, FileNameRuleAndBackup) {
  struct Case {
    const char* given;
    // The cases fit a dot in fourth place from the end: "a.xyz" has it and stays, while "x.t2" has
    // its dot in third place and gains ".t2m".
    const char* used;
  } cases[] = {{"net", "net.t2m"}, {"a.t2m", "a.t2m"}, {"a.xyz", "a.xyz"}, {"abc", "abc.t2m"},
               {"x.t2", "x.t2.t2m"}, {".t2m", ".t2m"}};
  for (const Case& c : cases) EXPECT_EQ(meshGroupFileName(c.given), c.used) << c.given;

  TempDir dir;
  MeshGroupDocument doc;
  topo::testing::fillSampleDocument(doc);
  const std::string path = dir.file("b.t2m");
  // The backup needs an earlier file at the same path; its three bytes cannot be mistaken for a
  // saved document.
  ASSERT_TRUE(writeWholeFile(path, {'o', 'l', 'd'}));
  ASSERT_TRUE(saveMeshGroupDocument(doc, path));
  std::vector<uint8_t> backup;
  ASSERT_TRUE(readWholeFile(path + ".bck", backup));
  EXPECT_EQ(backup, (std::vector<uint8_t>{'o', 'l', 'd'}));
  // A folder that does not exist makes the save fail and remembers nothing.
  MeshGroupDocument other;
  EXPECT_FALSE(saveMeshGroupDocument(other, dir.file("missing/x.t2m")));
  EXPECT_TRUE(other.fileName.empty());
}

TEST(MeshGroupDocumentFile, RefusesBadVersionsAndDamagedContent) {
  MeshGroupDocument doc;
  topo::testing::fillSampleDocument(doc);
  const auto good = bytesOf(doc);
  // Overwrites bytes in a copy without changing its length, so the offsets below hold for each
  // case and only the patched field is wrong.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    auto b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  // The version takes 3 bytes and the name 128, so the mesh count is at 131 and the texture count
  // at 135.
  const size_t countAt = 3 + 128;
  // The first mesh starts at 139. Its number, type, name, texture index, size and lighting take 4
  // + 4 + 128 + 4 + 12 + 1 = 153 bytes, which puts its piece count at 292, its hook count at 296
  // and the type of its first piece at 300. Numbers are patched low byte first: {1, 1, 0, 0} is
  // 257.
  const size_t firstMesh = countAt + 8;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"version 231", patched(0, {'2', '3', '1'})},
      {"version 100", patched(0, {'1', '0', '0'})},
      {"name without NUL", [&] {
         auto b = good;
         std::fill(b.begin() + 3, b.begin() + 3 + 128, 'n');
         return b;
       }()},
      {"mesh count 2^31 - 1", patched(countAt, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"negative mesh count", patched(countAt, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"257 meshes", patched(countAt, {1, 1, 0, 0})},
      {"texture count 2^31", patched(countAt + 4, {0, 0, 0, 0x80})},
      {"piece count 33", patched(firstMesh + 4 + 4 + 128 + 4 + 12 + 1, {33, 0, 0, 0})},
      {"hook count 65", patched(firstMesh + 4 + 4 + 128 + 4 + 12 + 1 + 4, {65, 0, 0, 0})},
      {"unknown piece type", patched(firstMesh + 4 + 4 + 128 + 4 + 12 + 1 + 8, {7, 0, 0, 0})},
      {"piece text that does not parse", [&] {
         MeshGroupDocument bad;
         topo::testing::fillSampleDocument(bad);
         // Field 20 is parsed when the piece is built, so the comma makes loading fail. A position
         // or rotation field, below 20, would not be parsed at that point.
         bad.meshes[0].pieces[0].pieceForm.texts[20] = "0,5";
         return bytesOf(bad);
       }()},
      {"empty file", {}},
  };
  for (const Case& c : cases) {
    MeshGroupDocument loaded;
    ByteReader in(c.bytes);
    EXPECT_FALSE(readMeshGroupDocument(loaded, in)) << c.what;
    EXPECT_TRUE(loaded.meshes.empty() && loaded.textures.empty() && loaded.name.empty()) << c.what;
  }
  // A piece text without its NUL in 256 bytes.
  MeshGroupDocument longText;
  longText.name = "g";
  DocumentMesh m;
  m.pieces.push_back(topo::testing::makePiece(PIECE_CUBE, 0));
  longText.meshes.push_back(m);
  auto b = bytesOf(longText);
  std::string text(300, '1');
  // Adds up to 304, just past the type of the first piece.
  size_t at = 3 + 128 + 8 + 4 + 4 + 128 + 4 + 12 + 1 + 8 + 4;  // first text of the first piece
  // With the old text's NUL gone too, the 300 digits run into the next text, and the first NUL
  // lies beyond the 256 bytes.
  b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 2);  // "0\0"
  b.insert(b.begin() + static_cast<long>(at), text.begin(), text.end());
  b.push_back(0);
  ByteReader in(b);
  MeshGroupDocument loaded;
  EXPECT_FALSE(readMeshGroupDocument(loaded, in));
}

TEST(MeshGroupDocumentFile, TruncationAnywhereFailsAndLeavesTheDocumentEmpty) {
  MeshGroupDocument doc;
  topo::testing::fillSampleDocument(doc);
  const auto good = bytesOf(doc);
  // One document serves all the cuts, so the full read at the end also shows that failed reads
  // leave it usable.
  MeshGroupDocument loaded;
  // Tries every length within about 600 bytes of either end and every 97th between. As 97 is less
  // than 600, the steps cannot jump over the tail, and the last cut is one byte short of the
  // whole.
  for (size_t cut = 0; cut < good.size(); cut += (cut < 600 || good.size() - cut < 600) ? 1 : 97) {
    ByteReader in(good.data(), cut);
    ASSERT_FALSE(readMeshGroupDocument(loaded, in)) << cut;
    ASSERT_TRUE(loaded.meshes.empty() && loaded.textures.empty()) << cut;
  }
  ByteReader in(good);
  EXPECT_TRUE(readMeshGroupDocument(loaded, in));
}

TEST(MeshGroupDocumentFile, MissingFileFails) {
  MeshGroupDocument doc;
  EXPECT_FALSE(loadMeshGroupDocument(doc, "/nonexistent/folder/x.t2m"));
}
