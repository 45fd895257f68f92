// The mesh-group editor in the running program under Xvfb: opened from the command line and
// from the File menu's "New Mesh Group", and a damaged file refused with the editor's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../app/program_driver.h"
#include "../app/program_steps.h"
#include "meshes/mesh_group_document.h"
#include "meshes/mesh_group_library.h"
#include "../meshes/null_engine.h"

namespace topo {
namespace {

namespace fs = std::filesystem;
using drive::clickAt;
using drive::nextFrame;
using drive::startNetworkDiagram;
using drive::typeText;

struct Folders {
  std::string home = makeTempFolder("meshedit_home");
  ~Folders() { fs::remove_all(home); }
};

TEST(MeshEditorProgram, AMeshGroupOnTheCommandLineOpensTheEditor) {
  Folders f;
  const std::string shipped = std::string(TOPO_DATA_DIR) + "/meshes/racks.t2m";
  ProgramDriver p(f.home, {shipped});
  ASSERT_TRUE(p.waitState("mode", 2, 20000)) << p.otherOutput();
  EXPECT_EQ(p.state("modal"), 0);
  EXPECT_EQ(p.state("interaction"), 50);  // the group-properties page
  const std::string shot = f.home + "/editor_open.png";
  EXPECT_NE(p.ask("shot " + shot, "@shot").find("@shot ok"), std::string::npos);
  fs::copy_file(shot, "/tmp/meshedit_editor_open.png", fs::copy_options::overwrite_existing);
}

TEST(MeshEditorProgram, NewMeshGroupFromTheFileMenuLeavesTheDiagram) {
  Folders f;
  ProgramDriver p(f.home, {});
  ASSERT_TRUE(startNetworkDiagram(p, 1024, 700));
  clickAt(p, 40, 10);                 // "File"
  nextFrame(p);
  clickAt(p, 100, 20 + 22 * 3 + 11);  // "New Mesh Group"
  ASSERT_TRUE(p.waitState("mode", 2, 20000)) << p.ask("message", "@message");
  EXPECT_EQ(p.state("modal"), 0);
  EXPECT_EQ(p.state("interaction"), 50);
}

TEST(MeshEditorProgram, ADamagedMeshGroupShowsTheErrorAndTheEditorStartsEmpty) {
  Folders f;
  const std::string damaged = f.home + "/damaged.t2m";
  { std::ofstream(damaged, std::ios::binary) << "230 this is not a mesh group"; }
  ProgramDriver p(f.home, {damaged});
  ASSERT_TRUE(p.waitState("modal", 8, 20000)) << p.otherOutput();
  EXPECT_EQ(p.state("mode"), 2);
  const std::string message = p.ask("message", "@message");
  EXPECT_NE(message.find("shown=1 title=\"Error\""), std::string::npos) << message;
  EXPECT_NE(message.find("Error loading MeshGroup Project."), std::string::npos) << message;
}

// As a user: a mesh of a cube, a cylinder and a cone is added to a copy of a shipped group,
// given two hooks by clicking on it, and saved with "Save"; the file reads back with them and
// the old content is kept as ".bck".
TEST(MeshEditorProgram, AMeshBuiltWithTheWindowsAndHookedByClicksIsSaved) {
  Folders f;
  const std::string file = f.home + "/racks.t2m";
  fs::copy_file(std::string(TOPO_DATA_DIR) + "/meshes/racks.t2m", file);
  MeshGroupDocument original;
  ASSERT_TRUE(loadMeshGroupDocument(original, file));
  ProgramDriver p(f.home, {file});
  ASSERT_TRUE(p.waitState("mode", 2, 20000)) << p.otherOutput();
  // "Add Texture" in "Mesh Group Properties" (the first page), through the file chooser.
  nextFrame(p);
  clickAt(p, 50 + 830, 60 + 15 + 14);
  ASSERT_TRUE(p.waitState("modal", 1)) << "the chooser asks for a texture";
  typeText(p, std::string(TOPO_DATA_DIR) + "/bitmaps/meshgroup.png");
  nextFrame(p);
  clickAt(p, 162 + 635, 100 + 15 + 359);  // the chooser's accept button
  ASSERT_TRUE(p.waitState("modal", 0)) << p.ask("chooser", "@chooser");
  p.ask("shot " + f.home + "/texture.png", "@shot");
  clickAt(p, 41, 33);    // the "Mesh" page
  EXPECT_EQ(p.state("interaction"), 51);
  clickAt(p, 214, 139);  // "ADD"
  clickAt(p, 195, 376);  // "+ CUBE"
  clickAt(p, 195, 420);  // "+ CYLINDER"
  clickAt(p, 195, 464);  // "+ CONE"
  clickAt(p, 150, 249);  // the second texture, the one just added
  p.ask("shot " + f.home + "/pieces.png", "@shot");
  clickAt(p, 89, 33);    // the "Hooks" page
  EXPECT_EQ(p.state("interaction"), 53);
  clickAt(p, 450, 350);  // on the cube's front
  clickAt(p, 580, 400);  // on its side
  clickAt(p, 900, 650);  // beside it: nothing
  p.ask("shot " + f.home + "/hooks.png", "@shot");
  clickAt(p, 45, 9);     // "File"
  clickAt(p, 27, 141);   // "Save"
  EXPECT_EQ(p.state("modal"), 0);
  for (const char* pic : {"texture.png", "pieces.png", "hooks.png"})
    fs::copy_file(f.home + "/" + pic, std::string("/tmp/meshedit_program_") + pic, fs::copy_options::overwrite_existing);

  MeshGroupDocument saved;
  ASSERT_TRUE(loadMeshGroupDocument(saved, file));
  ASSERT_EQ(saved.meshes.size(), original.meshes.size() + 1);
  ASSERT_EQ(saved.textures.size(), original.textures.size() + 1);
  EXPECT_EQ(saved.textures.back().name, "TEXTURE");
  const DocumentMesh& m = saved.meshes.back();
  EXPECT_EQ(m.name, "Name");
  EXPECT_EQ(m.textureIndex, static_cast<int>(saved.textures.size()) - 1);
  ASSERT_EQ(m.pieces.size(), 3u);
  EXPECT_EQ(m.pieces[0].type, PIECE_CUBE);
  EXPECT_EQ(m.pieces[1].type, PIECE_CYLINDER);
  EXPECT_EQ(m.pieces[2].type, PIECE_CONE);
  ASSERT_EQ(m.hooks.size(), 2u);
  EXPECT_NE(m.hooks[0], m.hooks[1]);
  // What "Load MeshGroup" does with it in a diagram: the group compiles with the new mesh.
  testing::NullEngine engine;
  MeshGroupLibrary library(&engine.context);
  const int group = library.addGroupFromFile(file);
  ASSERT_GE(group, 0);
  EXPECT_EQ(library.meshCount(group), static_cast<int>(saved.meshes.size()));
  MeshGroupDocument backup;
  ASSERT_TRUE(loadMeshGroupDocument(backup, file + ".bck"));
  EXPECT_EQ(backup.meshes.size(), original.meshes.size());
}

}  // namespace
}  // namespace topo
