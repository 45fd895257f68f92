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
constexpr int kNewDiagramItem = 0, kOpenDiagramItem = 1, kSaveAsItem = 6, kAddMeshGroupItem = 0;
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
    fs::copy_file(base + ".png", "/tmp/saved_group_" + name + ".png", fs::copy_options::overwrite_existing);
    printf("picture: /tmp/saved_group_%s.png (%s)\n", name.c_str(), answer.c_str());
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

  std::string folder_;
  ProgramDriver p;
};

TEST_F(SavedMeshGroupProgram, LoadedIntoADiagramItsDevicesHookUpAndTheGroupIsSavedInside) {
  const std::string group = saveEditedGroup(folder_);
  ASSERT_FALSE(group.empty());
  ASSERT_TRUE(p.waitState("modal", 4)) << p.otherOutput();
  clickAt(p, 300, 285);  // "CREATE" under "Network"
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 880 560"), 0);
  ASSERT_TRUE(p.waitState("width", 880));
  ASSERT_TRUE(p.waitState("height", 560));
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

  // Its two devices from the opened group: icons 0 and 1 of the first row.
  clickAt(p, 60, panelRowY(kLoadedGroup));
  nextFrame(p);
  const int iconY = 56 + 15 * kLoadedGroup + 25 + 16;
  placeFromPanel(p, 30, iconY, 420, 380);
  ASSERT_TRUE(p.waitState("elements", 1)) << p.otherOutput();
  placeFromPanel(p, 78, iconY, 680, 330);
  ASSERT_TRUE(p.waitState("elements", 2));
  session::Records r = session::parseRecords(records(p));
  EXPECT_EQ(r.field("E0", "mesh"), std::to_string(kLoadedGroup * 65536 + 0));
  EXPECT_EQ(r.field("E1", "mesh"), std::to_string(kLoadedGroup * 65536 + 1));
  const session::Picture placed = shot("placed");
  for (int slot = 0; slot < 2; ++slot) {
    ScreenPoint body = where(p, "body " + std::to_string(slot));
    ASSERT_TRUE(body.found);
    EXPECT_GT(session::changedShare(before, placed, body.x, body.y, 6, 6), 0.5) << "device " << slot << " is drawn";
  }

  // Hook markers: the Switch's two and the Router's one, each a click can reach.
  clickAt(p, toolbarX(kHooksGroup), kToolbarY);
  nextFrame(p);
  const auto hooksOfSwitch = hooks(p, 0), hooksOfRouter = hooks(p, 1);
  const session::Picture marked = shot("hooks");
  ASSERT_EQ(hooksOfSwitch.size(), 2u) << "both hooks of the Switch show";
  ASSERT_EQ(hooksOfRouter.size(), 1u);
  for (const auto& h : hooksOfSwitch)
    EXPECT_GT(session::changedShare(placed, marked, h.second.x, h.second.y, 2, 2), 0.3) << "marker " << h.first;

  // A connector from the Switch's right hook to the Router's top hook.
  const auto from = hooksOfSwitch[0].second.x > hooksOfSwitch[1].second.x ? hooksOfSwitch[0] : hooksOfSwitch[1];
  clickAt(p, toolbarX(kConnectorGroup), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 1));
  dragTo(p, from.second.x, from.second.y, hooksOfRouter[0].second.x, hooksOfRouter[0].second.y);
  ASSERT_TRUE(p.waitState("connectors", 1));
  const std::string linked = records(p);
  r = session::parseRecords(linked);
  EXPECT_EQ(r.field("C0", "ends"), "0:" + std::to_string(from.first) + "-1:" + std::to_string(hooksOfRouter[0].first));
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

  // The group is in the reopened diagram's panel: a third device from it.
  clickAt(p, 60, panelRowY(kLoadedGroup));
  nextFrame(p);
  placeFromPanel(p, 78, iconY, 560, 470);
  ASSERT_TRUE(p.waitState("elements", 3));
  EXPECT_EQ(session::parseRecords(records(p)).field("E2", "mesh"), std::to_string(kLoadedGroup * 65536 + 1));
  shot("reopened_placed");
}

}  // namespace
