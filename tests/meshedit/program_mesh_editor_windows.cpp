// The mesh-group editor's windows in the running program under Xvfb, used as a user uses them:
// a new group named, a texture added and renamed, a mesh of a cube, a cylinder and a cone,
// the cone changed in its form, the mesh sized, two hooks by clicking, one moved in its window,
// the legacy forms looked at, the group saved, and the file opened again in the editor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "../app/program_driver.h"
#include "meshes/mesh_group_document.h"
#include "meshes/mesh_group_library.h"
#include "../meshes/null_engine.h"

namespace topo {
namespace {

namespace fs = std::filesystem;
using drive::clickAt;
using drive::nextFrame;
using drive::pressKey;
using drive::typeText;

constexpr int kEnd = 0x23, kBackspace = 0x08;

struct Folders {
  std::string home = makeTempFolder("meshedit_windows_home");
  std::string pictures = std::string(TOPO_BINARY_DIR) + "/tests/meshedit/pictures";
  Folders() { fs::create_directories(pictures); }
  ~Folders() { fs::remove_all(home); }
};

// Clicks into an edit box, clears it from its end and types the text.
void retype(ProgramDriver& p, int x, int y, int length, const std::string& text) {
  clickAt(p, x, y);
  pressKey(p, kEnd, 0);
  for (int i = 0; i < length; ++i) pressKey(p, kBackspace, 8);
  typeText(p, text);
}

// The value of `key` in an answer of the form "@tag key=value ...".
long field(const std::string& answer, const std::string& key) {
  std::istringstream in(answer);
  std::string word;
  while (in >> word)
    if (word.rfind(key + "=", 0) == 0) return std::stol(word.substr(key.size() + 1));
  return -999;
}

void shoot(ProgramDriver& p, const Folders& f, const std::string& name) {
  nextFrame(p);
  // Windows fade in over 600 ms: the picture waits until they are whole.
  p.ask("echo wait", "@echo wait");
  usleep(700000);
  EXPECT_NE(p.ask("shot " + f.pictures + "/" + name, "@shot").find("@shot ok"), std::string::npos) << name;
}

TEST(MeshEditorWindowsProgram, AGroupBuiltThroughEveryWindowIsSavedAndReadsBackTheSame) {
  Folders f;
  const std::string file = f.home + "/lab.t2m";
  ProgramDriver p(f.home, {});
  ASSERT_TRUE(p.waitState("modal", 4, 20000)) << p.otherOutput();
  clickAt(p, 300, 285);  // "CREATE" under "Network"
  ASSERT_TRUE(p.waitState("modal", 0));
  clickAt(p, 40, 10);    // "File"
  nextFrame(p);
  clickAt(p, 100, 97);   // "New Mesh Group"
  ASSERT_TRUE(p.waitState("mode", 2, 20000));
  nextFrame(p);

  // "Mesh Group Properties": the name, then a texture through the chooser, renamed in its cell.
  retype(p, 300, 88, 0, "Lab Racks");
  clickAt(p, 880, 89);   // "Add Texture"
  ASSERT_TRUE(p.waitState("modal", 1));
  typeText(p, std::string(TOPO_DATA_DIR) + "/bitmaps/meshgroup.png");
  nextFrame(p);
  clickAt(p, 797, 474);  // the chooser's accept button
  ASSERT_TRUE(p.waitState("modal", 0)) << p.ask("chooser", "@chooser");
  retype(p, 100, 199, 7, "atlas");  // "TEXTURE" becomes "atlas"
  const std::string groupWindow = p.ask("meshwindow 103", "@window");
  EXPECT_NE(groupWindow.find("11:edit=\"Lab Racks\""), std::string::npos) << groupWindow;
  EXPECT_NE(groupWindow.find("512:edit=\"atlas\""), std::string::npos) << groupWindow;
  shoot(p, f, "group_properties.png");

  // The "Mesh" page: a new mesh of three pieces with the texture.
  clickAt(p, 41, 33);
  clickAt(p, 214, 139);  // "ADD"
  clickAt(p, 195, 376);  // "+ CUBE"
  clickAt(p, 195, 420);  // "+ CYLINDER"
  clickAt(p, 195, 464);  // "+ CONE"
  clickAt(p, 150, 235);  // "atlas" in "Texture:"
  std::string editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "page"), 51) << editor;
  EXPECT_EQ(field(editor, "pieces"), 3) << editor;

  // "Cone" in "Elements:" opens its form: raised by 0.5 and given six points.
  clickAt(p, 50, 406);
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "piece"), 2) << editor;
  retype(p, 910, 88, 1, "0.5");  // "Position:" Y
  retype(p, 865, 277, 1, "6");   // "Num. Points"
  clickAt(p, 960, 135);          // "Apply Changes"
  std::string form = p.ask("meshwindow " + std::to_string(0x4000000), "@window");
  EXPECT_NE(form.find("title=\"Element\""), std::string::npos) << form;
  EXPECT_NE(form.find("11:edit=\"0.5\""), std::string::npos) << form;
  EXPECT_NE(form.find("20:edit=\"6\""), std::string::npos) << form;
  EXPECT_NE(form.find("6:group=\"Cone Data\""), std::string::npos) << form;
  // Twice as wide, through "Global Size & Lighting".
  retype(p, 85, 290, 6, "2");
  clickAt(p, 195, 327);  // "Apply"
  const std::string properties = p.ask("meshwindow 105", "@window");
  EXPECT_NE(properties.find("13:edit=\"2.0000\""), std::string::npos) << properties;
  EXPECT_NE(properties.find("11:list=0,\"atlas\""), std::string::npos) << properties;
  shoot(p, f, "mesh_and_piece_form.png");
  // The form's close box lets the piece go.
  clickAt(p, 1012, 66);
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "piece"), -1) << editor;
  EXPECT_NE(p.ask("meshwindow " + std::to_string(0x4000000), "@window").find("@window none"), std::string::npos);
  // A double click on the cube in the view opens the cube's form.
  p.send("mouse move 500 420");
  p.send("mouse ldown 500 420");
  p.send("mouse lup 500 420");
  p.send("mouse ldown 500 420");
  p.send("mouse double 500 420");
  p.send("mouse lup 500 420");
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "piece"), 0) << editor;
  form = p.ask("meshwindow " + std::to_string(0x4000000), "@window");
  EXPECT_NE(form.find("6:group=\"Cube Data\""), std::string::npos) << form;

  // The "Hooks" page: two hooks by clicking on the cube, then the first one's marker.
  clickAt(p, 89, 33);
  nextFrame(p);
  clickAt(p, 470, 400);
  nextFrame(p);
  clickAt(p, 600, 420);
  nextFrame(p);
  clickAt(p, 950, 650);  // beside the mesh: nothing
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "page"), 53) << editor;
  EXPECT_EQ(field(editor, "piece"), -1) << editor;  // the form went with the meshes page
  ASSERT_EQ(field(editor, "hooks"), 2) << editor;
  EXPECT_EQ(field(editor, "hook"), -1) << editor;
  nextFrame(p);
  clickAt(p, 470, 400);  // the first hook's marker sits where the click put it
  editor = p.ask("meshedit", "@meshedit");
  ASSERT_EQ(field(editor, "hook"), 0) << editor;
  std::string hook = p.ask("meshwindow 106", "@window");
  EXPECT_NE(hook.find("shown=1"), std::string::npos) << hook;
  EXPECT_NE(hook.find("title=\"Hook 0\""), std::string::npos) << hook;
  retype(p, 800, 138, 8, "0.3");  // "Position:" Y
  clickAt(p, 770, 325);           // "APPLY"
  clickAt(p, 875, 203);           // ">": it becomes the second hook
  hook = p.ask("meshwindow 106", "@window");
  EXPECT_NE(hook.find("title=\"Hook 1\""), std::string::npos) << hook;
  EXPECT_NE(hook.find("11:edit=\"0.30000\""), std::string::npos) << hook;
  shoot(p, f, "hook_window.png");
  // Its close box lets the hook go; the marker is no longer highlighted.
  clickAt(p, 1016, 66);
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "hook"), -1) << editor;
  EXPECT_NE(p.ask("meshwindow 106", "@window").find("@window none"), std::string::npos);
  // The "Mesh Group" window closed by its box stays closed while the page is used...
  clickAt(p, 41, 33);
  clickAt(p, 247, 66);
  clickAt(p, 195, 486);  // "+ SERVER"
  EXPECT_NE(p.ask("meshwindow 104", "@window").find("@window none"), std::string::npos);
  clickAt(p, 50, 421);   // the server in "Elements:"
  clickAt(p, 74, 528);   // "DELETE"
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "pieces"), 3) << editor;
  EXPECT_EQ(field(editor, "piece"), -1) << editor;
  // ... and comes back with the page.
  clickAt(p, 41, 33);
  EXPECT_NE(p.ask("meshwindow 104", "@window").find("shown=1"), std::string::npos);

  // The "Window" page: the legacy form of a "Physical Device", its connector form above.
  clickAt(p, 41, 33);
  clickAt(p, 60, 601);   // "Physical Device" in "Mesh Type"
  clickAt(p, 65, 33);
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "page"), 52) << editor;
  EXPECT_EQ(field(editor, "hook"), -1) << editor;
  const std::string second = p.ask("meshwindow 108", "@window");
  const std::string first = p.ask("meshwindow 107", "@window");
  EXPECT_NE(second.find("shown=1 modal=0 rect=300,60,"), std::string::npos) << second;
  EXPECT_NE(second.find("20:edit=\"ge-0/0/0\""), std::string::npos) << second;
  EXPECT_NE(first.find("title=\"Object Window\""), std::string::npos) << first;
  shoot(p, f, "legacy_forms.png");

  // Saved: the group has no file yet, so "Save" asks for one.
  const std::string before = p.ask("meshwindow 105", "@window");
  clickAt(p, 45, 9);    // "File"
  nextFrame(p);
  clickAt(p, 27, 141);  // "Save"
  ASSERT_TRUE(p.waitState("modal", 2)) << p.ask("chooser", "@chooser");
  typeText(p, file);
  nextFrame(p);
  clickAt(p, 797, 474);
  ASSERT_TRUE(p.waitState("modal", 0)) << p.ask("chooser", "@chooser");
  ASSERT_TRUE(fs::exists(file));

  MeshGroupDocument saved;
  ASSERT_TRUE(loadMeshGroupDocument(saved, file));
  EXPECT_EQ(saved.name, "Lab Racks");
  ASSERT_EQ(saved.textures.size(), 1u);
  EXPECT_EQ(saved.textures[0].name, "atlas");
  ASSERT_EQ(saved.meshes.size(), 1u);
  const DocumentMesh& m = saved.meshes[0];
  EXPECT_EQ(m.type, MeshPhysicalDevice);
  EXPECT_EQ(m.textureIndex, 0);
  EXPECT_EQ(m.globalSize, irr::core::vector3df(2, 1, 1));
  ASSERT_EQ(m.pieces.size(), 3u);
  EXPECT_EQ(m.pieces[0].type, PIECE_CUBE);
  EXPECT_EQ(m.pieces[1].type, PIECE_CYLINDER);
  EXPECT_EQ(m.pieces[2].type, PIECE_CONE);
  EXPECT_EQ(m.pieces[2].pieceForm.text(FIELD_POS_Y), "0.5");
  EXPECT_EQ(m.pieces[2].pieceForm.text(20), "6");
  ASSERT_EQ(m.hooks.size(), 2u);
  EXPECT_FLOAT_EQ(m.hooks[1].Y, 0.3f);  // moved, and swapped to second place
  EXPECT_NE(m.hooks[0], m.hooks[1]);
  // Hooks are kept unscaled: a click on the mesh twice as wide lands within its unit cell.
  for (const auto& h : m.hooks) EXPECT_LE(std::abs(h.X), 0.5f + 1e-4f);
  EXPECT_TRUE(m.hasSecondForm);
  EXPECT_EQ(m.secondForm.titleText(), "Connector Window");
  // It compiles as "Load MeshGroup" compiles it.
  testing::NullEngine engine;
  MeshGroupLibrary library(&engine.context);
  EXPECT_GE(library.addGroupFromFile(file), 0);

  // Opened again in the editor, the mesh shows the same properties.
  clickAt(p, 45, 9);
  nextFrame(p);
  clickAt(p, 60, 119);  // "Open Mesh Group..."
  ASSERT_TRUE(p.waitState("modal", 3)) << p.ask("chooser", "@chooser");
  typeText(p, file);
  nextFrame(p);
  clickAt(p, 797, 474);
  ASSERT_TRUE(p.waitState("modal", 0)) << p.ask("message", "@message");
  clickAt(p, 41, 33);
  clickAt(p, 60, 100);  // the mesh in "Meshes:"
  const std::string after = p.ask("meshwindow 105", "@window");
  EXPECT_EQ(after.substr(after.find(" rect=")), before.substr(before.find(" rect=")));
  editor = p.ask("meshedit", "@meshedit");
  EXPECT_EQ(field(editor, "hooks"), 2) << editor;
  EXPECT_EQ(field(editor, "textures"), 1) << editor;
}

}  // namespace
}  // namespace topo
