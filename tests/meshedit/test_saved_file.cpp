// A group built with the editor's operations is saved, read back to the same document, and its
// bytes are walked here by hand against the ".t2m" layout (header, mesh record, piece texts in
// stored order, hooks), independently of the program's reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "meshedit/mesh_editor.h"

namespace topo {
namespace {

namespace fs = std::filesystem;

struct Cursor {
  const std::vector<uint8_t>& b;
  size_t at = 0;
  bool has(size_t n) const { return at + n <= b.size(); }
  int32_t i32() {
    int32_t v = 0;
    EXPECT_TRUE(has(4));
    if (has(4)) std::memcpy(&v, &b[at], 4);  // little-endian on the machines we build for
    at += 4;
    return v;
  }
  float f32() {
    float v = 0;
    EXPECT_TRUE(has(4));
    if (has(4)) std::memcpy(&v, &b[at], 4);
    at += 4;
    return v;
  }
  uint8_t u8() { return has(1) ? b[at++] : 0; }
  std::string fixed(size_t n) {
    EXPECT_TRUE(has(n));
    if (!has(n)) return "";
    std::string s(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), n));
    at += n;
    return s;
  }
  std::string cstring() {
    std::string s;
    while (has(1) && b[at] != 0) s += static_cast<char>(b[at++]);
    EXPECT_TRUE(has(1)) << "a text without its NUL";
    ++at;
    return s;
  }
};

TEST(MeshEditorSavedFile, ReadsBackEqualAndFollowsTheLayout) {
  const fs::path dir = fs::temp_directory_path() / ("meshedit_saved_" + std::to_string(getpid()));
  fs::create_directories(dir);
  MeshGroupDocument d;
  setGroupName(d, "Chassis kit");
  ImageData image;
  image.width = image.height = 2;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.assign(16, 7);
  ASSERT_EQ(d.addTexture("metal", image), 0);
  addDocumentMesh(d);
  setMeshName(d, 0, "Box");
  setMeshType(d, 0, MeshPhysicalDevice);
  setMeshTexture(d, 0, 0);
  d.meshes[0].globalSize = {2, 3, 4};
  addPiece(d, 0, PIECE_CUBE);
  addPiece(d, 0, PIECE_CONE);
  d.meshes[0].pieces[0].pieceForm.texts[FIELD_POS_Y] = "0.5";
  addHookAt(d, 0, 1, 1.5f, 2);
  addHookAt(d, 0, -2, 0, 4);

  const std::string file = (dir / "kit").string();
  ASSERT_TRUE(saveMeshGroupDocument(d, file));
  const std::string saved = file + ".t2m";  // the name gets its extension
  MeshGroupDocument back;
  ASSERT_TRUE(loadMeshGroupDocument(back, saved));
  EXPECT_EQ(back.name, d.name);
  ASSERT_EQ(back.meshes.size(), 1u);
  const DocumentMesh& m = back.meshes[0];
  EXPECT_EQ(m.name, "Box");
  EXPECT_EQ(m.type, MeshPhysicalDevice);
  EXPECT_EQ(m.textureIndex, 0);
  EXPECT_EQ(m.globalSize, irr::core::vector3df(2, 3, 4));
  EXPECT_EQ(m.lighting, 1);
  EXPECT_EQ(m.hooks, d.meshes[0].hooks);
  ASSERT_EQ(m.pieces.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(m.pieces[i].type, d.meshes[0].pieces[i].type);
    EXPECT_EQ(m.pieces[i].pieceForm.texts, d.meshes[0].pieces[i].pieceForm.texts);
  }
  ASSERT_EQ(back.textures.size(), 1u);
  EXPECT_EQ(back.textures[0].name, "metal");
  EXPECT_EQ(back.textures[0].image.pixels, image.pixels);
  EXPECT_TRUE(m.hasSecondForm);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(readWholeFile(saved, bytes));
  Cursor c{bytes};
  EXPECT_EQ(c.fixed(3), "230");
  EXPECT_EQ(c.fixed(128), "Chassis kit");
  EXPECT_EQ(c.i32(), 1);  // meshes
  EXPECT_EQ(c.i32(), 1);  // textures
  EXPECT_EQ(c.i32(), 0);  // number
  EXPECT_EQ(c.i32(), MeshPhysicalDevice);
  EXPECT_EQ(c.fixed(128), "Box");
  EXPECT_EQ(c.i32(), 0);  // texture index
  EXPECT_EQ(c.f32(), 2.0f);
  EXPECT_EQ(c.f32(), 3.0f);
  EXPECT_EQ(c.f32(), 4.0f);
  EXPECT_EQ(c.u8(), 1);   // lighting
  EXPECT_EQ(c.i32(), 2);  // pieces
  EXPECT_EQ(c.i32(), 2);  // hooks
  // Cube: type, then the texts of 10-15, 20, 21, 22, 23, 25, 26, 28 and 41-64; nothing after.
  EXPECT_EQ(c.i32(), PIECE_CUBE);
  std::vector<int> cubeFields = {10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 25, 26, 28};
  for (int f = 41; f <= 64; ++f) cubeFields.push_back(f);
  const PieceForm& cube = d.meshes[0].pieces[0].pieceForm;
  for (int f : cubeFields) EXPECT_EQ(c.cstring(), cube.text(f)) << "field " << f;
  // Cone: type, then 10-15 and 20-33.
  EXPECT_EQ(c.i32(), PIECE_CONE);
  const PieceForm& cone = d.meshes[0].pieces[1].pieceForm;
  for (int f : {10, 11, 12, 13, 14, 15}) EXPECT_EQ(c.cstring(), cone.text(f)) << "field " << f;
  for (int f = 20; f <= 33; ++f) EXPECT_EQ(c.cstring(), cone.text(f)) << "field " << f;
  // Hooks, unscaled: (1, 1.5, 2) / (2, 3, 4) and (-2, 0, 4) / (2, 3, 4).
  const float hooks[6] = {0.5f, 0.5f, 0.5f, -1.0f, 0.0f, 1.0f};
  for (float h : hooks) EXPECT_FLOAT_EQ(c.f32(), h);
  EXPECT_EQ(cube.text(FIELD_POS_Y), "0.5");

  // Saving again keeps the previous file as ".bck".
  ASSERT_TRUE(saveMeshGroupDocument(d, saved));
  EXPECT_TRUE(fs::exists(saved + ".bck"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace topo
