// A text box in the real program under the test's X server, driven as a user would: "Create
// Text" places it, "Edit Text" gives it two lines, "Edit Properties" makes it a centred circle
// in other colours, its turning handle turns it; saved and opened again, the records are the
// same; undo takes every step back to the empty diagram and redo brings each back, compared
// record by record. The pictures of each step stay in build/tests/texts/pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/program_driver.h"
#include "tests/app/program_steps.h"
#include "tests/app/session_pictures.h"
#include "tests/app/session_records.h"

using namespace drive;

namespace {

constexpr int kToolbarY = 33;
int toolbarX(int group) { return 24 * group + 17; }
constexpr int kCreateText = 2, kUndo = 9, kRedo = 10;
constexpr uint32_t kText0 = 0x10000000u, kTurnHandle0 = 0x10020000u;
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kFileMenuX = 40, kMenuBarY = 10;
constexpr int kOpenDiagramItem = 1, kSaveAsItem = 6;
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
// "Edit Text" at (300, 150), "Edit Text Properties" at (300, 100); widgets below a 15-pixel title.
constexpr int kEditLeft = 300, kEditTop = 150 + 15, kPropLeft = 300, kPropTop = 100;
constexpr int kKeyBack = 0x08, kKeyReturn = 0x0D, kKeyEnd = 0x23, kKeyDelete = 0x2E;

// The records without the undo position and with every selection flag as 0: a selection is
// not part of the diagram.
std::string comparable(const std::string& dump) {
  const std::string body = dump.substr(0, dump.rfind(" history="));
  return std::regex_replace(body, std::regex(" sel=[0-9]+"), " sel=0");
}

class TextProgram : public ::testing::Test {
 protected:
  TextProgram() : home_(makeTempFolder("texts-home")), p(home_, {}) {
    pictures_ = std::string(TOPO_BINARY_DIR) + "/tests/texts/pictures";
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
  // The text menu of box 0: item 0 "Edit Text", 1 "Edit Properties".
  void textMenu(int item) {
    const ScreenPoint on = aim(p, kText0, where(p, "text 0"), 30);
    ASSERT_TRUE(on.found) << records(p);
    mouse("move", on.x, on.y);
    mouse("rdown", on.x, on.y);
    mouse("rup", on.x, on.y);
    nextFrame(p);
    clickAt(p, on.x + 40, on.y - 1 + 24 + 16 * item);
    nextFrame(p);
  }
  session::Picture picture(const std::string& name) {
    nextFrame(p);
    const std::string base = pictures_ + "/" + name;
    const std::string answer = p.ask("shot " + base + ".png " + base + ".bmp", "@shot");
    std::printf("picture: %s.png (%s)\n", base.c_str(), answer.c_str());
    return session::readBmp(base + ".bmp");
  }
  session::Records now() { return session::parseRecords(records(p)); }
  void keep() { steps_.push_back(records(p)); }

  std::string home_, pictures_;
  ProgramDriver p;
  std::vector<std::string> steps_;
};

TEST_F(TextProgram, ATextBoxPlacedTypedStyledTurnedSavedAndOpened) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  keep();  // the empty diagram
  shot("0-empty");

  // "Create Text", then a click on the floor: a box with "Add text here", selected.
  clickAt(p, toolbarX(kCreateText), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 56)) << "the tool is armed, no message";
  EXPECT_EQ(p.state("modal"), 0);
  ASSERT_EQ(pickAt(p, 440, 380), 100);
  clickAt(p, 440, 380);
  ASSERT_TRUE(p.waitState("interaction", 0));
  session::Records r = now();
  ASSERT_TRUE(r.has("T0")) << records(p);
  EXPECT_EQ(r.field("T0", "text"), "\"Add text here\"");
  EXPECT_EQ(r.field("T0", "sel"), "1");
  keep();
  shot("1-placed");

  // "Edit Text": the old text out, two lines in, "APPLY".
  textMenu(0);
  ASSERT_NE(p.ask("window " + std::to_string(0x11000000), "@window").find("shown=1"), std::string::npos);
  clickAt(p, kEditLeft + 300, kEditTop + 15);
  pressKey(p, kKeyEnd, 0);
  for (int i = 0; i < 13; ++i) pressKey(p, kKeyBack, 8);
  typeText(p, "Core room");
  pressKey(p, kKeyReturn, 13);
  typeText(p, "Row 4");
  shot("2-typing");
  clickAt(p, kEditLeft + 140, kEditTop + 225);  // "APPLY"
  nextFrame(p);
  r = now();
  const std::string typed = r.field("T0", "text");
  EXPECT_TRUE(typed == "\"Core room\\x0DRow 4\"" || typed == "\"Core room\\x0ARow 4\"") << typed;
  keep();
  shot("3-two-lines");

  // "Edit Properties": "Circle", "Center", a red text on a blue-grey background, "APPLY".
  textMenu(1);
  shot("4-properties-window");
  clickAt(p, kPropLeft + 50, kPropTop + 30 + 15 + 15 * 3 + 7);   // "Circle"
  clickAt(p, kPropLeft + 250, kPropTop + 30 + 15 + 15 * 1 + 7);  // "Center"
  clickAt(p, kPropLeft + 10 + 100, kPropTop + 155 + 25);         // text red 200
  clickAt(p, kPropLeft + 200 + 60, kPropTop + 155 + 55);         // background blue 120
  shot("5-properties-set");
  clickAt(p, kPropLeft + 240, kPropTop + 15 + 295);  // "APPLY"
  nextFrame(p);
  r = now();
  EXPECT_EQ(r.field("T0", "shape"), "3") << records(p);
  EXPECT_EQ(r.field("T0", "align"), "1");
  EXPECT_EQ(r.field("T0", "fg"), "200,0,0");
  EXPECT_EQ(r.field("T0", "bg"), "255,255,120");
  keep();
  shot("6-circle");

  // Its turning handle, dragged to the left, turns it about the vertical axis only (by the
  // pointer's movement at the mouse speed of the settings).
  const ScreenPoint handle = aim(p, kTurnHandle0, where(p, "texthandle 0 2"), 30);
  ASSERT_TRUE(handle.found) << "a selected box shows its handles";
  dragTo(p, handle.x, handle.y, handle.x - 40, handle.y, 4);
  ASSERT_TRUE(p.waitState("interaction", 0));
  r = now();
  float rx = 0, ry = 0, rz = 0;
  ASSERT_EQ(std::sscanf(r.field("T0", "rot").c_str(), "%f,%f,%f", &rx, &ry, &rz), 3) << records(p);
  EXPECT_EQ(rx, 0.0f);
  EXPECT_GE(ry, 40.0f) << "the heading grows by at least the 40 pixels moved";
  EXPECT_EQ(rz, 0.0f);
  keep();
  shot("7-turned");

  // Saved and opened again: the same records.
  const std::string saved = comparable(records(p));
  const std::string path = home_ + "/notes.t2d";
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
  EXPECT_EQ(comparable(records(p)), saved);
  EXPECT_EQ(static_cast<uint32_t>(pickAt(p, where(p, "text 0").x, where(p, "text 0").y)), kText0)
      << "the box is drawn where it was";
  shot("8-opened");
}

TEST_F(TextProgram, UndoTakesEveryStepBackToTheEmptyDiagramAndRedoBringsEachBack) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  keep();
  clickAt(p, toolbarX(kCreateText), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 56));
  clickAt(p, 440, 380);
  ASSERT_TRUE(p.waitState("interaction", 0));
  keep();
  textMenu(0);
  clickAt(p, kEditLeft + 300, kEditTop + 15);
  pressKey(p, kKeyEnd, 0);
  typeText(p, "!");
  pressKey(p, kKeyReturn, 13);
  typeText(p, "second line");
  clickAt(p, kEditLeft + 140, kEditTop + 225);
  nextFrame(p);
  keep();
  textMenu(1);
  clickAt(p, kPropLeft + 50, kPropTop + 30 + 15 + 15 * 4 + 7);  // "Cube"
  clickAt(p, kPropLeft + 240, kPropTop + 15 + 295);
  nextFrame(p);
  ASSERT_EQ(now().field("T0", "shape"), "4") << records(p);
  keep();
  const ScreenPoint handle = aim(p, kTurnHandle0, where(p, "texthandle 0 2"), 30);
  ASSERT_TRUE(handle.found);
  dragTo(p, handle.x, handle.y, handle.x + 30, handle.y, 3);
  ASSERT_TRUE(p.waitState("interaction", 0));
  keep();
  // A second box.
  clickAt(p, toolbarX(kCreateText), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 56));
  clickAt(p, 560, 330);
  ASSERT_TRUE(p.waitState("interaction", 0));
  keep();
  shot("u1-two-boxes");
  // The new box is the selection: Delete takes it away, one step of its own.
  pressKey(p, kKeyDelete, 0);
  nextFrame(p);
  ASSERT_FALSE(now().has("T1")) << records(p);
  ASSERT_TRUE(now().has("T0"));
  keep();

  const int n = static_cast<int>(steps_.size()) - 1;
  ASSERT_EQ(now().historyPosition, n) << records(p);
  for (int i = n - 1; i >= 0; --i) {
    clickAt(p, toolbarX(kUndo), kToolbarY);
    EXPECT_EQ(comparable(records(p)), comparable(steps_[static_cast<size_t>(i)])) << "undo to step " << i;
  }
  shot("u2-undone");
  for (int i = 1; i <= n; ++i) {
    clickAt(p, toolbarX(kRedo), kToolbarY);
    EXPECT_EQ(comparable(records(p)), comparable(steps_[static_cast<size_t>(i)])) << "redo to step " << i;
  }
  shot("u3-redone");
}

TEST_F(TextProgram, AnElementsNameAndItsOwnTextTurnWithIt) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  placeFromPanel(p, 30, 115, 440, 420);  // a router from "L3 Devices"
  ASSERT_TRUE(p.waitState("elements", 1));
  // Its "Properties": a name, and "Show 3D Text" with a text of its own, "APPLY".
  const ScreenPoint body = aim(p, 0x01000000u, where(p, "body 0"), 30);
  ASSERT_TRUE(body.found);
  mouse("move", body.x, body.y);
  mouse("rdown", body.x, body.y);
  mouse("rup", body.x, body.y);
  nextFrame(p);
  clickAt(p, body.x + 40, body.y - 1 + 24);  // "Properties"
  nextFrame(p);
  constexpr int left = 300, top = 100 + 15;
  clickAt(p, left + 250, top + 17);
  pressKey(p, kKeyEnd, 0);
  for (int i = 0; i < 20; ++i) pressKey(p, kKeyBack, 8);
  typeText(p, "core-1");
  clickAt(p, left + 25, top + 197);  // "Show 3D Text"
  clickAt(p, left + 100, top + 230);
  typeText(p, "rack 4");
  clickAt(p, left + 265, top + 277);  // "3D Text Position" Y: 2.5 above the element's origin
  pressKey(p, kKeyEnd, 0);
  for (int i = 0; i < 8; ++i) pressKey(p, kKeyBack, 8);
  typeText(p, "2.5");
  clickAt(p, left + 200, top + 360);  // "APPLY"
  clickAt(p, left + 335, top + 360);  // "CANCEL" closes the window
  nextFrame(p);
  ASSERT_EQ(now().field("E0", "name"), "\"core-1\"") << records(p);
  EXPECT_EQ(p.state("modal"), 0) << "no message: 3D text is available";
  const ScreenPoint label = where(p, "label 0");
  ASSERT_TRUE(label.found);
  const session::Picture before = picture("e1-named");

  // Turned by its rotation handle: the label turns with it (the billboard it replaces would
  // have looked the same from the camera whatever the element's heading).
  clickAt(p, body.x, body.y);
  nextFrame(p);
  const ScreenPoint handle = aim(p, 0x01020000u, where(p, "handle 0 2"), 30);
  ASSERT_TRUE(handle.found);
  dragTo(p, handle.x, handle.y, handle.x + 60, handle.y, 4);
  ASSERT_TRUE(p.waitState("interaction", 0));
  clickAt(p, 700, 500);  // the floor: nothing selected, so the handles hide
  const session::Picture after = picture("e2-turned");
  ASSERT_TRUE(before.valid() && after.valid());
  EXPECT_GT(session::changedShare(before, after, label.x, label.y, 30, 8), 0.1)
      << "the label looks different once turned: compare " << pictures_ << "/e1-named.png and e2-turned.png";
}

}  // namespace
