// The terrain and an elevation in the real program under the test's X server, driven as a user
// would: a "BUILDING" elevation of three floors is drawn with "Create Elevation" and set in its
// window, a device is put on it, the floor becomes a three-level "PIRAMID" with the "SAND"
// texture; undo takes every step back to the empty diagram and redo brings each back, compared
// record by record; saved and opened again, the records are the same. The pictures of each step
// stay in build/tests/terrain/pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/program_driver.h"
#include "tests/app/program_steps.h"
#include "tests/app/session_records.h"

using namespace drive;

namespace {

constexpr int kToolbarY = 33;
int toolbarX(int group) { return 24 * group + 17; }
constexpr int kCreateElevation = 16, kUndo = 9, kRedo = 10;
constexpr uint32_t kElevation0 = 0x06000000u;
// Menus are 90 pixels wide, items 22 pixels high below the 20-pixel bar.
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kOptionsMenuX = 200, kFileMenuX = 40, kMenuBarY = 10;
constexpr int kTerrainItem = 5, kOpenDiagramItem = 1, kSaveAsItem = 6;
// The "Terrain Settings" window's content starts at (180, 135); each list row is 15 pixels.
int terrainRow(int listTop, int row) { return 135 + listTop + 15 * row + 7; }
constexpr int kLevelsX = 180 + 410, kShapeX = 180 + 510, kTextureX = 180 + 615;
// The "Elevation Properties" window's content starts at (300, 135).
constexpr int kElevLeft = 300, kElevTop = 135;
// The file chooser (at 162, 100): its accept button.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;

std::string withoutHistory(const std::string& dump) { return dump.substr(0, dump.rfind(" history=")); }

class TerrainProgram : public ::testing::Test {
 protected:
  TerrainProgram() : home_(makeTempFolder("terrain-home")), p(home_, {}) {
    pictures_ = std::string(TOPO_BINARY_DIR) + "/tests/terrain/pictures";
    mkdir(pictures_.c_str(), 0755);
  }

  void shot(const std::string& name) {
    nextFrame(p);
    const std::string path = pictures_ + "/" + name + ".png";
    const std::string answer = p.ask("shot " + path, "@shot");
    std::printf("picture: %s (%s)\n", path.c_str(), answer.c_str());
  }
  void mouse(const char* what, int x, int y) {
    p.send(std::string("mouse ") + what + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void menu(int menuX, int item) {
    clickAt(p, menuX, kMenuBarY);
    nextFrame(p);
    clickAt(p, menuX + 60, menuItemY(item));
    nextFrame(p);
  }
  session::Records now() { return session::parseRecords(records(p)); }
  // Takes a step and keeps the records it left.
  void keep() { steps_.push_back(records(p)); }

  std::string home_, pictures_;
  ProgramDriver p;
  std::vector<std::string> steps_;
};

TEST_F(TerrainProgram, ABuildingWithADeviceOnAPyramidUndoneRedoneSavedAndOpened) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  // The wheel with nothing selected lifts the camera (0.2 a step), so the building fits the view.
  p.send("wheel 540 300 30");
  nextFrame(p);
  keep();  // the empty diagram

  // "Create Elevation", then a drag on the floor: 30 pixels across make it 5 wide, 30 up 3.2 deep.
  clickAt(p, toolbarX(kCreateElevation), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 23));
  ASSERT_EQ(pickAt(p, 520, 400), 100) << "the floor lies there";
  dragTo(p, 520, 400, 550, 370, 3);
  ASSERT_TRUE(p.waitState("interaction", 0)) << "the move tool is armed again";
  session::Records r = now();
  ASSERT_TRUE(r.has("V0")) << records(p);
  EXPECT_EQ(r.field("V0", "size"), "5.0000,3.2000,1.0000");
  keep();
  shot("1-elevation");

  // Its context menu's "Open Properties": "BUILDING", three floors, "APPLY".
  ScreenPoint top = where(p, "elevation 0");
  ASSERT_TRUE(top.found);
  ScreenPoint on = aim(p, kElevation0, top, 30);
  ASSERT_TRUE(on.found);
  mouse("move", on.x, on.y);
  mouse("rdown", on.x, on.y);
  mouse("rup", on.x, on.y);
  nextFrame(p);
  clickAt(p, on.x + 40, on.y - 1 + 24);
  nextFrame(p);
  shot("2-window");
  clickAt(p, kElevLeft + 60, kElevTop + 20 + 15 + 7);  // "BUILDING"
  clickAt(p, kElevLeft + 230, kElevTop + 97);          // "Number of Floors"
  pressKey(p, 0x23, 0);                                 // End
  pressKey(p, 0x08, 8);                                 // Backspace
  typeText(p, "3");
  nextFrame(p);
  shot("3-window-filled");
  clickAt(p, kElevLeft + 115, kElevTop + 335);  // "APPLY"
  nextFrame(p);
  r = now();
  ASSERT_EQ(r.field("V0", "kind"), "1") << records(p);
  ASSERT_EQ(r.field("V0", "floors"), "3");
  keep();
  shot("4-building");

  // A router from the mesh panel put on the building: it stands on the third floor's top (y 3).
  top = where(p, "elevation 0");
  ASSERT_TRUE(top.found);
  ASSERT_EQ(static_cast<uint32_t>(pickAt(p, top.x, top.y)), kElevation0);
  placeFromPanel(p, 30, 115, top.x, top.y);
  ASSERT_TRUE(p.waitState("elements", 1));
  r = now();
  float x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(r.field("E0", "pos").c_str(), "%f,%f,%f", &x, &y, &z), 3);
  EXPECT_GT(y, 2.99f) << "the device stands on the top floor: " << records(p);
  keep();
  shot("5-device");

  // "Terrain/Floor": three levels, "PIRAMID", "SAND"; each list applies at once.
  menu(kOptionsMenuX, kTerrainItem);
  shot("6-terrain-window");
  clickAt(p, kLevelsX, terrainRow(20, 2));
  keep();
  clickAt(p, kShapeX, terrainRow(20, 1));
  keep();
  clickAt(p, kTextureX, terrainRow(20, 1));
  keep();
  r = now();
  const std::string floor = records(p);
  EXPECT_NE(floor.find(" floor=25.0000,25.0000,50.0000,50.0000,5.0000,100,3,1,1"), std::string::npos) << floor;
  shot("7-pyramid");
  clickAt(p, 180 + 660, 120 + 7);  // the close box
  nextFrame(p);
  shot("8-pyramid-closed");

  // Undo every step back to the empty diagram, then redo each, record by record.
  const int n = static_cast<int>(steps_.size()) - 1;
  ASSERT_EQ(now().historyPosition, n);
  for (int i = n - 1; i >= 0; --i) {
    clickAt(p, toolbarX(kUndo), kToolbarY);
    EXPECT_EQ(withoutHistory(records(p)), withoutHistory(steps_[static_cast<size_t>(i)])) << "undo to step " << i;
  }
  shot("9-undone");
  for (int i = 1; i <= n; ++i) {
    clickAt(p, toolbarX(kRedo), kToolbarY);
    EXPECT_EQ(withoutHistory(records(p)), withoutHistory(steps_[static_cast<size_t>(i)])) << "redo to step " << i;
  }
  shot("10-redone");

  // Saved and opened again: the same records.
  const std::string saved = withoutHistory(records(p));
  const std::string path = home_ + "/site.t2d";
  menu(kFileMenuX, kSaveAsItem);
  ASSERT_TRUE(p.waitState("modal", 7));
  typeText(p, path);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0));
  menu(kFileMenuX, kOpenDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 5));
  typeText(p, path);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_EQ(withoutHistory(records(p)), saved);
  // The opened diagram has the nodes again: the device, the building under the pyramid's first
  // level (a pick there meets the level), and the levels.
  p.send("wheel 540 300 30");
  nextFrame(p);
  EXPECT_TRUE(where(p, "body 0").found);
  EXPECT_NE(static_cast<uint32_t>(pickAt(p, top.x, top.y)), kElevation0) << "the first level covers the building";
  shot("11-opened");
  // From high above: the three levels of the pyramid.
  p.send("wheel 540 300 120");
  shot("12-pyramid-from-above");
  // The levels hidden by the first: lower the camera back under it, the building is there.
  p.send("wheel 540 300 -120");
  nextFrame(p);
  const ScreenPoint again = where(p, "elevation 0");
  ASSERT_TRUE(again.found);
}

}  // namespace
