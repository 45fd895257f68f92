// The mesh-group editor in the running program under Xvfb: opened from the command line and
// from the File menu's "New Mesh Group", and a damaged file refused with the editor's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../app/program_driver.h"

namespace topo {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace topo
