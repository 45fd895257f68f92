// A mesh group saved by the mesh-group editor, used in a network diagram in the real program
// under the test's X server: "Options" > "Add MeshGroup" > the custom "ADD" ("Load MeshGroup")
// brings it into the mesh panel; two devices placed from it show in the scene with their hook
// markers; a connector drawn from hook to hook binds to both hooks; the diagram saved, the
// ".t2m" file removed, and the diagram opened again: the group came along inside the diagram.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "meshedit/mesh_editor.h"
#include "meshes/mesh_group_document.h"
#include "program_driver.h"
#include "program_steps.h"
#include "session_pictures.h"
#include "session_records.h"

using namespace drive;

namespace {

namespace fs = std::filesystem;

// The "File" menu first on the bar, "Options" third; item j spans y 20 + 22j to 42 + 22j below
// its menu.
constexpr int kFileMenuX = 40, kOptionsMenuX = 200, kMenuBarY = 10;
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kNewDiagramItem = 0, kOpenDiagramItem = 1, kNewMeshGroupItem = 3, kSaveAsItem = 6, kAddMeshGroupItem = 0;
constexpr int kEditorSaveItem = 5;  // the mesh-group editor's "Save"
// "Add MeshGroup" at (300, 140): the custom "ADD" button's centre.
constexpr int kCustomAddX = 300 + 300, kCustomAddY = 140 + 15 + 205;
// The chooser's window sits at (162, 100) with a 15-pixel title bar: its accept button.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
// Toolbar groups: group i spans x 24i + 8 to 24i + 26 at y 24 to 42.
int toolbarX(int group) { return 24 * group + 17; }
constexpr int kToolbarY = 33, kConnectorGroup = 3, kHooksGroup = 13;
// Mesh-panel rows are 15 pixels from y 56; an open group's icons start 25 below its row.
int panelRowY(int group) { return 56 + 15 * group + 7; }
constexpr int kLoadedGroup = 3;  // after the network diagram's "Sites", "L3 Devices", "Office Devices"
constexpr uint32_t kElement = 0x01000000u;

std::string withoutSelection(const std::string& dump) {
  std::string s = std::regex_replace(dump, std::regex("sel=[01]+"), "sel=*");
  return s.substr(0, s.rfind(" history="));
}

std::string chooserName(ProgramDriver& p) {
  std::smatch m;
  const std::string line = p.ask("chooser", "@chooser");
  return std::regex_search(line, m, std::regex(" name=(\"[^\"]*\")")) ? std::string(m[1]) : line;
}

// A group as the editor builds and saves it: two L3 devices of a cube each on an orange
// checked texture, the "Switch" with hooks on its left and right faces, the "Router" with one
// on its top.
std::string saveEditedGroup(const std::string& folder) {
  topo::MeshGroupDocument d;
  topo::setGroupName(d, "Lab Kit");
  topo::ImageData image;
  image.width = image.height = 8;
  image.format = irr::video::ECF_A8R8G8B8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool light = (x / 2 + y / 2) % 2 == 0;
      const uint8_t bgra[4] = {0x10, static_cast<uint8_t>(light ? 0xA0 : 0x60), 0xF0, 0xFF};
      image.pixels.insert(image.pixels.end(), bgra, bgra + 4);
    }
  d.addTexture("orange", image);
  for (const char* name : {"Switch", "Router"}) {
    const int m = topo::addDocumentMesh(d);
    topo::setMeshName(d, m, name);
    topo::setMeshType(d, m, topo::MeshL3Device);
    topo::setMeshTexture(d, m, 0);
    topo::addPiece(d, m, topo::PIECE_CUBE);
    d.meshes[static_cast<size_t>(m)].globalSize = {2, 2, 2};
  }
  topo::addHookAt(d, 0, 0.5f, 0.5f, 0);
  topo::addHookAt(d, 0, -0.5f, 0.5f, 0);
  topo::addHookAt(d, 1, 0, 1.0f, 0);
  const std::string file = folder + "/lab.t2m";
  return topo::saveMeshGroupDocument(d, file) ? file : std::string();
}

class SavedMeshGroupProgram : public ::testing::Test {
 protected:
  SavedMeshGroupProgram() : folder_(makeTempFolder("saved_group")), p(makeTempFolder("home"), {}) {}
  ~SavedMeshGroupProgram() override { fs::remove_all(folder_); }

  session::Picture shot(const std::string& name) {
    const std::string base = folder_ + "/" + name;
    const std::string answer = p.ask("shot " + base + ".png " + base + ".bmp", "@shot");
    // Kept for people to look at, by test and step.
    const std::string kept = std::string("/tmp/saved_group_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name + ".png";
    fs::copy_file(base + ".png", kept, fs::copy_options::overwrite_existing);
    printf("picture: %s (%s)\n", kept.c_str(), answer.c_str());
    return session::readBmp(base + ".bmp");
  }

  void menu(int x, int item) {
    clickAt(p, x, kMenuBarY);
    nextFrame(p);
    clickAt(p, x == kFileMenuX ? 100 : x, menuItemY(item));
  }

  // Types a path into the open chooser and accepts it.
  void choose(const std::string& path) {
    typeText(p, path);
    nextFrame(p);
    ASSERT_EQ(chooserName(p), "\"" + path + "\"");
    clickAt(p, kChooserAcceptX, kChooserAcceptY);
    ASSERT_TRUE(p.waitState("modal", 0)) << p.ask("chooser", "@chooser") << p.ask("message", "@message");
  }

  void useInADiagram(const std::string& group, int first, int second, size_t reachableOfFirst,
                     size_t reachableOfSecond);

  std::string folder_;
  ProgramDriver p;
};

// The diagram half of the road, from an empty network diagram: the group loaded with "Load
// MeshGroup", `first` and `second` (mesh indices of the group) placed, at least the given
// numbers of their hook markers in reach of a click, linked from the
// rightmost hook of the first to the first hook of the second, the diagram saved, the group's
// file removed, the diagram opened again and one more device placed from the group.
void SavedMeshGroupProgram::useInADiagram(const std::string& group, int first, int second,
                                          size_t reachableOfFirst, size_t reachableOfSecond) {
  nextFrame(p);
  const session::Picture before = shot("before");

  // "Options" > "Add MeshGroup", the custom "ADD": the chooser titled "Load MeshGroup".
  menu(kOptionsMenuX, kAddMeshGroupItem);
  nextFrame(p);
  shot("add_window");
  clickAt(p, kCustomAddX, kCustomAddY);
  ASSERT_TRUE(p.waitState("modal", 10)) << "the chooser asks for the mesh group";
  choose(group);
  if (HasFatalFailure()) return;
  EXPECT_NE(p.ask("message", "@message").find("shown=0"), std::string::npos) << "no error";
  nextFrame(p);
  const session::Picture listed = shot("panel");
  // The panel grew by the new group's row, under the three of the network diagram.
  EXPECT_GT(session::changedShare(before, listed, 100, panelRowY(kLoadedGroup), 80, 5), 0.05)
      << "the group's row is drawn";

  // Its devices from the opened group: icon i sits in column i % 4 of row i / 4.
  clickAt(p, 60, panelRowY(kLoadedGroup));
  nextFrame(p);
  auto iconX = [](int mesh) { return 15 + 47 * (mesh % 4) + 16; };
  auto iconY = [](int mesh) { return 56 + 15 * kLoadedGroup + 25 + 50 * (mesh / 4) + 16; };
  placeFromPanel(p, iconX(first), iconY(first), 420, 380);
  ASSERT_TRUE(p.waitState("elements", 1)) << p.otherOutput();
  placeFromPanel(p, iconX(second), iconY(second), 680, 330);
  ASSERT_TRUE(p.waitState("elements", 2));
  session::Records r = session::parseRecords(records(p));
  EXPECT_EQ(r.field("E0", "mesh"), std::to_string(kLoadedGroup * 65536 + first));
  EXPECT_EQ(r.field("E1", "mesh"), std::to_string(kLoadedGroup * 65536 + second));
  const session::Picture placed = shot("placed");
  for (int slot = 0; slot < 2; ++slot) {
    ScreenPoint body = where(p, "body " + std::to_string(slot));
    ASSERT_TRUE(body.found);
    EXPECT_GT(session::changedShare(before, placed, body.x, body.y, 6, 6), 0.5) << "device " << slot << " is drawn";
  }

  // Hook markers, each a click can reach.
  clickAt(p, toolbarX(kHooksGroup), kToolbarY);
  nextFrame(p);
  const auto hooksA = hooks(p, 0), hooksB = hooks(p, 1);
  const session::Picture marked = shot("hooks");
  // A hook on a face turned away from the camera is hidden behind its device.
  ASSERT_GE(hooksA.size(), reachableOfFirst) << "the first device's hooks show";
  ASSERT_GE(hooksB.size(), reachableOfSecond);
  for (const auto& h : hooksA)
    EXPECT_GT(session::changedShare(placed, marked, h.second.x, h.second.y, 2, 2), 0.3) << "marker " << h.first;

  // A connector from the first device's rightmost hook to the second's first.
  auto from = hooksA[0];
  for (const auto& h : hooksA)
    if (h.second.x > from.second.x) from = h;
  clickAt(p, toolbarX(kConnectorGroup), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 1));
  dragTo(p, from.second.x, from.second.y, hooksB[0].second.x, hooksB[0].second.y);
  ASSERT_TRUE(p.waitState("connectors", 1));
  const std::string linked = records(p);
  r = session::parseRecords(linked);
  EXPECT_EQ(r.field("C0", "ends"), "0:" + std::to_string(from.first) + "-1:" + std::to_string(hooksB[0].first));
  shot("linked");

  // Saved, the ".t2m" taken away, a new diagram, and the saved one opened again.
  const std::string diagram = folder_ + "/lab.t2d";
  menu(kFileMenuX, kSaveAsItem);
  ASSERT_TRUE(p.waitState("modal", 7));
  choose(diagram);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fs::exists(diagram));
  fs::remove(group);
  menu(kFileMenuX, kNewDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_TRUE(p.waitState("elements", 0));
  menu(kFileMenuX, kOpenDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 5));
  choose(diagram);
  if (HasFatalFailure()) return;
  EXPECT_EQ(withoutSelection(records(p)), withoutSelection(linked)) << "the diagram opens as it was saved";
  nextFrame(p);
  shot("reopened");

  // The group is in the reopened diagram's panel: one more device from it.
  clickAt(p, 60, panelRowY(kLoadedGroup));
  nextFrame(p);
  placeFromPanel(p, iconX(second), iconY(second), 560, 470);
  ASSERT_TRUE(p.waitState("elements", 3));
  EXPECT_EQ(session::parseRecords(records(p)).field("E2", "mesh"), std::to_string(kLoadedGroup * 65536 + second));
  shot("reopened_placed");
}

TEST_F(SavedMeshGroupProgram, LoadedIntoADiagramItsDevicesHookUpAndTheGroupIsSavedInside) {
  const std::string group = saveEditedGroup(folder_);
  ASSERT_FALSE(group.empty());
  ASSERT_TRUE(p.waitState("modal", 4)) << p.otherOutput();
  clickAt(p, 300, 285);  // "CREATE" under "Network"
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 880 560"), 0);
  ASSERT_TRUE(p.waitState("width", 880));
  ASSERT_TRUE(p.waitState("height", 560));
  useInADiagram(group, 0, 1, 2, 1);
}

// The whole road in one run of the program: "New Mesh Group", a named group with a texture and
// a cube mesh of type "L3 Device" given two hooks by clicking on it, saved through "Save
// MeshGroup"; then "New Diagram..." and the group used there.
TEST_F(SavedMeshGroupProgram, AGroupBuiltInTheRunningEditorIsUsedInANewDiagram) {
  ASSERT_TRUE(p.waitState("modal", 4)) << p.otherOutput();
  clickAt(p, 300, 285);  // "CREATE" under "Network"
  ASSERT_TRUE(p.waitState("modal", 0));
  menu(kFileMenuX, kNewMeshGroupItem);
  ASSERT_TRUE(p.waitState("mode", 2)) << p.ask("message", "@message");
  nextFrame(p);
  clickAt(p, 50 + 300, 60 + 15 + 13);  // "Mesh Group Name"
  typeText(p, "BenchKit");
  clickAt(p, 50 + 830, 60 + 15 + 14);  // "Add Texture"
  ASSERT_TRUE(p.waitState("modal", 1)) << "the chooser asks for a texture";
  choose(std::string(TOPO_DATA_DIR) + "/bitmaps/meshgroup.png");
  if (HasFatalFailure()) return;
  clickAt(p, 41, 33);    // the "Mesh" page
  ASSERT_TRUE(p.waitState("interaction", 51));
  clickAt(p, 214, 139);  // "ADD"
  clickAt(p, 195, 376);  // "+ CUBE"
  clickAt(p, 150, 234);  // the texture, the list's first row
  clickAt(p, 100, 586);  // "Mesh Type": "L3 Device", the second row
  nextFrame(p);
  shot("editor_mesh");
  clickAt(p, 89, 33);    // the "Hooks" page
  ASSERT_TRUE(p.waitState("interaction", 53));
  clickAt(p, 450, 350);  // on the cube's front
  clickAt(p, 580, 400);  // on its side
  nextFrame(p);
  shot("editor_hooks");
  const std::string group = folder_ + "/bench.t2m";
  menu(kFileMenuX, kEditorSaveItem);  // no file name yet: "Save MeshGroup" asks for one
  ASSERT_TRUE(p.waitState("modal", 2)) << "the chooser asks where to save";
  choose(group);
  if (HasFatalFailure()) return;
  topo::MeshGroupDocument saved;
  ASSERT_TRUE(topo::loadMeshGroupDocument(saved, group));
  EXPECT_EQ(saved.name, "BenchKit");
  ASSERT_EQ(saved.meshes.size(), 1u);
  EXPECT_EQ(saved.meshes[0].type, topo::MeshL3Device);
  EXPECT_EQ(saved.meshes[0].textureIndex, 0);
  ASSERT_EQ(saved.meshes[0].hooks.size(), 2u);

  menu(kFileMenuX, kNewDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);  // "CREATE" under "Network"
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_TRUE(p.waitState("mode", 1));
  useInADiagram(group, 0, 0, 1, 1);  // the hook on the side faces away on one of them
}

}  // namespace
