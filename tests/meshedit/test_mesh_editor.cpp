/*
 * Exercises the editing functions that work on a MeshGroupDocument, and the camera and selection
 * state kept around it. The functions take the document with plain indices, and the tests check
 * that a refused call returns -1 or leaves the data alone. Since meshes, pieces, hooks and
 * textures are addressed by position, much of the checking is that numbers, window ids and texture
 * indices follow when something is moved or removed. The texture tests need a NullEngine for its
 * driver and a temporary directory for real picture files, while the others run on the document or
 * the state alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "meshedit/mesh_editor.h"
#include "platform/bytes.h"
#include "../meshes/null_engine.h"

namespace topo {
namespace {

using testing::NullEngine;
namespace fs = std::filesystem;

// Each instance makes its own directory and removes it with everything inside on destruction, so a
// test that stops at a failed ASSERT still cleans up.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/meshedit_test_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
};

// A small picture file written through the engine, as a user's texture would be.
std::string writePicture(NullEngine& e, const fs::path& file, irr::video::SColor colour) {
  irr::video::IImage* image = e.context.driver->createImage(irr::video::ECF_A8R8G8B8, {8, 8});
  image->fill(colour);
  bool ok = e.context.driver->writeImageToFile(image, file.string().c_str());
  // createImage hands its reference to the caller, so the image is dropped here once it is
  // written. The result is checked after that, so a failed write does not leak it.
  image->drop();
  EXPECT_TRUE(ok) << file;
  return file.string();
}

TEST(MeshEditorMeshes, AddGivesTheDefaultsAndStopsAt256) {
  MeshGroupDocument d;
  // The return value is the new mesh's index, and it must equal i at every step for the later
  // lookups by position to hold.
  for (int i = 0; i < kMaxDocumentMeshes; ++i) ASSERT_EQ(addDocumentMesh(d), i);
  EXPECT_EQ(addDocumentMesh(d), -1);
  EXPECT_EQ(d.meshes.size(), 256u);
  const DocumentMesh& m = d.meshes[7];
  EXPECT_EQ(m.number, 7);
  EXPECT_EQ(m.type, MeshFurniture);
  EXPECT_EQ(m.name, "Name");
  EXPECT_EQ(m.textureIndex, -1);
  EXPECT_EQ(m.globalSize, irr::core::vector3df(1, 1, 1));
  EXPECT_EQ(m.lighting, 1);
  EXPECT_TRUE(m.pieces.empty());
  EXPECT_TRUE(m.hooks.empty());
  EXPECT_EQ(m.firstForm.titleText(), "Object Window");
  EXPECT_FALSE(m.hasSecondForm);
  EXPECT_EQ(duplicateDocumentMesh(d, 0), -1);  // no room for a copy either
}

// Positions are the identity of a mesh here. After a delete or a swap the stored number and the
// window id of each piece form have to be brought in line with the new position.
TEST(MeshEditorMeshes, DeleteAndSwapRenumberMeshesAndTheirPieceForms) {
  MeshGroupDocument d;
  for (int i = 0; i < 3; ++i) {
    addDocumentMesh(d);
    setMeshName(d, i, "m" + std::to_string(i));
    addPiece(d, i, PIECE_CUBE);
  }
  deleteDocumentMesh(d, 0);
  ASSERT_EQ(d.meshes.size(), 2u);
  EXPECT_EQ(d.meshes[0].name, "m1");
  EXPECT_EQ(d.meshes[0].number, 0);
  EXPECT_EQ(d.meshes[1].number, 1);
  // The form's id is the mesh number plus 0x4000000. This mesh was made as number 2 and now sits
  // at 1, so its form must have been renumbered too.
  EXPECT_EQ(d.meshes[1].pieces[0].pieceForm.windowId, 1 + 0x4000000);
  swapDocumentMeshes(d, 0, 1);
  EXPECT_EQ(d.meshes[0].name, "m2");
  EXPECT_EQ(d.meshes[0].number, 0);
  EXPECT_EQ(d.meshes[0].pieces[0].pieceForm.windowId, 0x4000000);
  // Out-of-range indices do nothing.
  deleteDocumentMesh(d, 2);
  deleteDocumentMesh(d, -1);
  swapDocumentMeshes(d, 1, 2);
  EXPECT_EQ(d.meshes.size(), 2u);
  EXPECT_EQ(d.meshes[1].name, "m1");
}

TEST(MeshEditorMeshes, NamesAreCutAndTypeRebuildsTheLegacyForms) {
  MeshGroupDocument d;
  addDocumentMesh(d);
  setMeshName(d, 0, std::string(200, 'n'));
  // Mesh and group names both stop at 127 characters, unlike texture names, which keep 255.
  EXPECT_EQ(d.meshes[0].name.size(), 127u);
  setGroupName(d, std::string(300, 'g'));
  EXPECT_EQ(d.name.size(), 127u);
  setMeshType(d, 0, MeshPhysicalDevice);
  EXPECT_EQ(d.meshes[0].type, MeshPhysicalDevice);
  EXPECT_TRUE(d.meshes[0].hasSecondForm);
  EXPECT_EQ(d.meshes[0].secondForm.titleText(), "Connector Window");
  setMeshType(d, 0, MeshL3Device);
  // The second form belongs to the type, so changing to a type without one has to take it away
  // again.
  EXPECT_FALSE(d.meshes[0].hasSecondForm);
  setMeshType(d, 0, 15);  // not a type: nothing changes
  EXPECT_EQ(d.meshes[0].type, MeshL3Device);
}

TEST(MeshEditorPieces, ThirtyThirdPieceIsRefusedAndADuplicateCopiesAllParameters) {
  MeshGroupDocument d;
  addDocumentMesh(d);
  for (int i = 0; i < kMaxPiecesPerMesh; ++i) {
    // Cycles through the types 1 to 6, so the copy below is tested on each kind of piece and not
    // just on cubes.
    int type = 1 + i % 6;
    ASSERT_EQ(addPiece(d, 0, type), i);
    // A different text in each piece, "0.5", "1.5" and so on, makes a copy in the wrong order show
    // up in the comparison.
    d.meshes[0].pieces[i].pieceForm.texts[FIELD_POS_X] = std::to_string(i) + ".5";
    ASSERT_TRUE(buildPieceMesh(d.meshes[0].pieces[i]));
  }
  EXPECT_EQ(addPiece(d, 0, PIECE_CUBE), -1);
  EXPECT_EQ(addPiece(d, 0, 7), -1);
  EXPECT_EQ(addPiece(d, 1, PIECE_CUBE), -1);
  d.meshes[0].hooks.emplace_back(0.1f, 0.2f, 0.3f);
  setMeshType(d, 0, MeshPhysicalDevice);

  ASSERT_EQ(duplicateDocumentMesh(d, 0), 1);
  // These references are taken only after the duplicate was made, because growing the mesh vector
  // may move its elements.
  const DocumentMesh& a = d.meshes[0];
  const DocumentMesh& b = d.meshes[1];
  ASSERT_EQ(b.pieces.size(), 32u);
  EXPECT_EQ(b.number, 1);
  EXPECT_EQ(b.type, a.type);
  EXPECT_EQ(b.hooks, a.hooks);
  EXPECT_TRUE(b.hasSecondForm);
  for (size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(b.pieces[i].type, a.pieces[i].type);
    EXPECT_EQ(b.pieces[i].pieceForm.texts, a.pieces[i].pieceForm.texts);
    EXPECT_EQ(b.pieces[i].pieceForm.checks, a.pieces[i].pieceForm.checks);
    // The one thing that must not be copied as it is: the forms take the new mesh's number, 1, in
    // their ids.
    EXPECT_EQ(b.pieces[i].pieceForm.windowId, 1 + 0x4000000);
    EXPECT_TRUE(b.pieces[i].mesh) << i;
  }
  deletePiece(d, 1, 0);
  EXPECT_EQ(d.meshes[1].pieces.size(), 31u);
  // "1.5" was the text of piece 1, which has moved up into the place of the deleted piece 0.
  EXPECT_EQ(d.meshes[1].pieces[0].pieceForm.text(FIELD_POS_X), "1.5");
}

// A clicked point is divided by the mesh's globalSize before it is stored, so the hook stays at
// the same spot of the mesh when the size changes. setHook takes values that are already in stored
// units and does no division.
TEST(MeshEditorHooks, ClickedPointIsStoredUnscaledAndTheSixtyFifthIsRefused) {
  MeshGroupDocument d;
  addDocumentMesh(d);
  d.meshes[0].globalSize = {2, 2, 2};
  addHookAt(d, 0, 0.5f, 1.0f, 0.5f);
  ASSERT_EQ(d.meshes[0].hooks.size(), 1u);
  EXPECT_EQ(d.meshes[0].hooks[0], irr::core::vector3df(0.25f, 0.5f, 0.25f));
  setHook(d, 0, 0, 3.0f, -4.0f, 5.0f);  // stored as given
  EXPECT_EQ(d.meshes[0].hooks[0], irr::core::vector3df(3, -4, 5));
  // One hook exists already, so the calls with i = 1 to 63 fill slots 1 to 63 and the last six are
  // refused. Slot 63 holds 63 / 2 = 31.5.
  for (int i = 1; i < 70; ++i) addHookAt(d, 0, static_cast<float>(i), 0, 0);
  EXPECT_EQ(d.meshes[0].hooks.size(), 64u);
  EXPECT_FLOAT_EQ(d.meshes[0].hooks[63].X, 31.5f);
  swapHooks(d, 0, 0, 1);
  EXPECT_EQ(d.meshes[0].hooks[1], irr::core::vector3df(3, -4, 5));
  swapHooks(d, 0, 63, 64);  // past the end: nothing
  // Slot 1 holds (3, -4, 5) after the swap. Deleting it moves the hook made with i = 2 there,
  // whose X is 2 / 2 = 1.
  deleteHook(d, 0, 1);
  EXPECT_EQ(d.meshes[0].hooks.size(), 63u);
  EXPECT_FLOAT_EQ(d.meshes[0].hooks[1].X, 1.0f);
}

// Meshes refer to textures by index, so each move or removal has to rewrite those indices. The
// names t0 to t2 tell which picture a mesh really ends up on.
TEST(MeshEditorTextures, MovingAndRemovingKeepMeshesOnTheirPictures) {
  NullEngine e;
  TempDir dir;
  MeshGroupDocument d(&e.context);
  const irr::video::SColor colours[3] = {{255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}};
  for (int i = 0; i < 3; ++i) {
    std::string file = writePicture(e, dir.path / ("t" + std::to_string(i) + ".png"), colours[i]);
    ASSERT_EQ(addTexture(d, e.context.driver, file, "TEXTURE"), i);
    renameTexture(d, i, "t" + std::to_string(i));
    addDocumentMesh(d);
    setMeshTexture(d, i, i);
  }
  EXPECT_EQ(d.meshes[0].textureIndex, 0);

  // The first cannot move left, the last cannot move right.
  swapTextures(d, 0, -1);
  // Index 3 is one past the end. The neighbour's index is passed unchecked, so swapTextures itself
  // has to refuse it.
  swapTextures(d, 2, 3);
  EXPECT_EQ(d.textures[0].name, "t0");
  EXPECT_EQ(d.textures[2].name, "t2");

  swapTextures(d, 0, 1);
  EXPECT_EQ(d.textures[0].name, "t1");
  // Looked up through the mesh's index: mesh 0 now has to point at slot 1, where t0 went.
  EXPECT_EQ(d.textures[d.meshes[0].textureIndex].name, "t0");
  EXPECT_EQ(d.textures[d.meshes[1].textureIndex].name, "t1");
  // Swaps back, so that slot, name and mesh number agree again for the removal below.
  swapTextures(d, 0, 1);

  size_t driverTextures = e.context.driver->getTextureCount();
  removeTexture(d, 1);
  // Removing a texture from the document must also release it in the driver, or pictures would
  // pile up there during an editing session.
  EXPECT_EQ(e.context.driver->getTextureCount(), driverTextures - 1);
  ASSERT_EQ(d.textures.size(), 2u);
  EXPECT_EQ(d.meshes[0].textureIndex, 0);
  // The mesh that used the removed picture is left without a texture, -1. The mesh behind it goes
  // from 2 to 1, and the one before it keeps 0.
  EXPECT_EQ(d.meshes[1].textureIndex, -1);
  EXPECT_EQ(d.meshes[2].textureIndex, 1);
  EXPECT_EQ(d.textures[1].name, "t2");

  renameTexture(d, 0, std::string(300, 'x'));
  EXPECT_EQ(d.textures[0].name, std::string(255, 'x'));
  setMeshTexture(d, 0, 5);  // no such texture
  EXPECT_EQ(d.meshes[0].textureIndex, 0);
}

TEST(MeshEditorTextures, FilesThatAreNoPicturesAndThe257thAreRefused) {
  NullEngine e;
  TempDir dir;
  MeshGroupDocument d(&e.context);
  // The file has a picture's extension but not its contents, so the refusal has to come from the
  // attempt to load it.
  fs::path junk = dir.path / "junk.png";
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);
  EXPECT_EQ(addTexture(d, e.context.driver, junk.string(), "TEXTURE"), -1);
  EXPECT_EQ(addTexture(d, e.context.driver, (dir.path / "missing.png").string(), "TEXTURE"), -1);
  EXPECT_TRUE(d.textures.empty());

  std::string file = writePicture(e, dir.path / "p.bmp", {255, 10, 20, 30});
  // The same file under the same name is taken 256 times, so duplicates are allowed and only the
  // count sets the limit.
  for (int i = 0; i < kMaxDocumentTextures; ++i) ASSERT_EQ(addTexture(d, e.context.driver, file, "T"), i);
  EXPECT_EQ(addTexture(d, e.context.driver, file, "T"), -1);
  EXPECT_EQ(d.textures.size(), 256u);
}

TEST(MeshEditorFields, OnlyWholeNumbersParse) {
  struct Case { const char* text; bool ok; float value; };
  const Case cases[] = {{"1.5", true, 1.5f}, {" 2 ", true, 2.0f}, {"-0.25", true, -0.25f},
                        {"", false, 0}, {"abc", false, 0}, {"1.5x", false, 0}, {"1e999", false, 0},
                        {"nan", false, 0}, {"  ", false, 0}};
  for (const Case& c : cases) {
    // 99 marks the output as untouched: a text that does not parse must leave the caller's value
    // as it was, not set it to 0.
    float v = 99.0f;
    EXPECT_EQ(parseEditorNumber(c.text, v), c.ok) << c.text;
    EXPECT_FLOAT_EQ(v, c.ok ? c.value : 99.0f) << c.text;
  }
}

TEST(MeshEditorCamera, ZoomStopsWithinOneAndAtAHundred) {
  MeshViewCamera c;
  EXPECT_EQ(c.position, irr::core::vector3df(1, 1, -2));
  for (int i = 0; i < 200; ++i) c.wheel(1);
  // The limit is checked loosely because the step that crosses it still counts. The camera may end
  // a little beyond 100, and likewise a little within 1 on the way back.
  float far = c.position.getLength();
  EXPECT_GE(far, 100.0f);
  EXPECT_LT(far, 110.0f);
  for (int i = 0; i < 200; ++i) c.wheel(-1);
  float near = c.position.getLength();
  EXPECT_LE(near, 1.0f);
  EXPECT_GT(near, 0.9f);
  // Direction is kept: still on the line through (1, 1, -2).
  EXPECT_NEAR(c.position.X / c.position.Z, -0.5f, 1e-4);
}

TEST(MeshEditorCamera, DragTurnsAboutTheVerticalAxisAndRaises) {
  MeshViewCamera c;
  c.position = {1, 0, 0};
  // 78 / 50 is 1.56 radians, just short of pi / 2. The start at (1, 0, 0) makes the expected
  // position simply (cos a, 0, sin a).
  c.drag(-78, 0);  // a = 78 / 50, about a quarter turn
  float a = 78.0f / 50.0f;
  EXPECT_NEAR(c.position.X, std::cos(a), 1e-5);
  EXPECT_NEAR(c.position.Z, std::sin(a), 1e-5);
  c.drag(0, 25);
  EXPECT_FLOAT_EQ(c.position.Y, 0.5f);
  // A vertical drag adds 25 / 50 = 0.5 to Y and leaves the distance from the vertical axis at 1.
  EXPECT_NEAR(c.position.X * c.position.X + c.position.Z * c.position.Z, 1.0f, 1e-5);
}

// Every value checked below is first moved away from its default, since otherwise a reset that
// forgot one would pass unnoticed.
TEST(MeshEditorState, ResetStartsEmptyOnTheFirstPage) {
  MeshEditorState s;
  addDocumentMesh(*s.document);
  s.selectedMesh = 0;
  s.selectedHook = 3;
  s.page = PAGE_HOOKS;
  s.camera.position = {5, 5, 5};
  ASSERT_NE(s.mesh(), nullptr);
  s.reset(nullptr);
  EXPECT_TRUE(s.document->meshes.empty());
  EXPECT_EQ(s.mesh(), nullptr);
  EXPECT_EQ(s.selectedHook, -1);
  EXPECT_EQ(s.page, PAGE_GROUP_PROPERTIES);
  EXPECT_EQ(s.camera.position, irr::core::vector3df(1, 1, -2));
}

}  // namespace
}  // namespace topo
