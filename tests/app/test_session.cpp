// The editor's acceptance test: the real program under the test's X server, driven through
// mouse and key events only. A small network is built step by step with the mesh panel, the
// toolbar and the keys; after every step the diagram's records must show exactly what that
// step changes. Then every step is undone back to the empty diagram and redone, each state
// compared with the records as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "program_driver.h"
#include "session_pictures.h"
#include "session_records.h"

using namespace drive;
using session::changes;
using session::describe;
using session::parseRecords;
using session::Records;

namespace {

// Toolbar geometry: group i spans x 24i + 8 to 24i + 26 at y 24 to 42; the options of an
// unrolled group are 19 pixels apart from y 44.
constexpr int kToolbarY = 33;
int toolbarX(int group) { return 24 * group + 17; }
int optionY(int option) { return 44 + 19 * option + 9; }
constexpr int kConnectorGroup = 3, kUndoGroup = 9, kRedoGroup = 10, kLayerGroup = 11, kHooksGroup = 13;
constexpr int kBendOption = 4;
constexpr int kTitleBar = 15;  // a window's title bar; its content starts below

// Engine key codes.
constexpr int kKeyC = 0x43, kKeyV = 0x56, kKeyDelete = 0x2E;

constexpr uint32_t kElement = 0x01000000u;
uint32_t elementCode(int slot, int part = 0) { return kElement | (uint32_t(part) << 16) | uint32_t(slot); }
bool isSegmentOf(long code, int connector) {
  return code >= 0 && (uint32_t(code) >> 24) == 0x02 && !(uint32_t(code) & 0x00800000u) &&
         (uint32_t(code) & 0xFFFFu) == uint32_t(connector);
}

// The records with the selection masked and the history left out: the document itself.
std::string documentOf(const std::string& dump) {
  std::string s = std::regex_replace(dump, std::regex("sel=[01]+"), "sel=*");
  size_t h = s.rfind(" history=");
  return h == std::string::npos ? s : s.substr(0, h);
}

struct Point {
  int x = 0, y = 0;
};

// A screen point near `around` where a click picks `code` (what lies in front of an object
// hides parts of it).
bool aimAt(ProgramDriver& p, ScreenPoint around, uint32_t code, Point& out) {
  ScreenPoint s = aim(p, code, around);
  if (s.found) out = {s.x, s.y};
  return s.found;
}

bool near(ScreenPoint a, Point b, int tolerance) {
  return a.found && std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}
bool near(ScreenPoint a, ScreenPoint b, int tolerance) { return b.found && near(a, Point{b.x, b.y}, tolerance); }

// Polls the records until the undo position is `position`.
Records waitForHistory(ProgramDriver& p, int position, std::string& dump) {
  Records r;
  for (int i = 0; i < 200; ++i) {
    dump = records(p);
    r = parseRecords(dump);
    if (r.historyPosition == position) break;
    nextFrame(p);
  }
  return r;
}

class Session : public ::testing::Test {
 protected:
  Session() : folder_(makeTempFolder("session")), p(makeTempFolder("home"), {}) {}

  // Takes a picture of the next frame: PNG for people, BMP for the checks.
  session::Picture shot(const std::string& name) {
    const std::string base = folder_ + "/" + name;
    std::string answer = p.ask("shot " + base + ".png " + base + ".bmp", "@shot");
    printf("picture: %s.png (%s)\n", base.c_str(), answer.c_str());
    return session::readBmp(base + ".bmp");
  }

  // The records after a step: the undo position must have moved by `added` and exactly the
  // `expected` changes must show (selection aside). Keeps the document at every position.
  Records step(const char* what, int added, const std::set<std::string>& expected) {
    SCOPED_TRACE(what);
    const std::string dump = records(p);
    Records now = parseRecords(dump);
    EXPECT_TRUE(now.valid) << dump;
    EXPECT_EQ(now.historyPosition, last_.historyPosition + added) << dump;
    EXPECT_EQ(now.historyCount, now.historyPosition) << "no redo tail after a new change";
    const std::set<std::string> got = changes(last_, now);
    EXPECT_EQ(got, expected) << "changed: " << describe(got) << "\n" << dump;
    if (added > 0) documents_[now.historyPosition] = documentOf(dump);
    last_ = now;
    return now;
  }

  void start() {
    ASSERT_TRUE(p.waitState("modal", 4)) << p.otherOutput();
    clickAt(p, 300, 285);  // "CREATE" under "Network"
    ASSERT_TRUE(p.waitState("modal", 0));
    // A smaller window draws its frames faster under the software renderer; it shows less of
    // the scene at the same scale.
    ASSERT_EQ(system("xdotool search --name '^Topolumina$' windowsize 800 560"), 0);
    ASSERT_TRUE(p.waitState("width", 800));
    ASSERT_TRUE(p.waitState("height", 560));
    const std::string dump = records(p);
    last_ = parseRecords(dump);
    ASSERT_TRUE(last_.valid) << dump;
    ASSERT_EQ(last_.objects.size(), 0u) << dump;
    ASSERT_EQ(last_.historyPosition, 0);
    documents_[0] = documentOf(dump);
  }

  std::string folder_;
  ProgramDriver p;
  Records last_;
  std::map<int, std::string> documents_;  // the document at each undo position
};

TEST_F(Session, ASmallNetworkBuiltWithMouseAndKeysUndoesToEmptyAndRedoesStepByStep) {
  start();
  if (HasFatalFailure()) return;
  clickAt(p, 50, 78);  // the mesh panel's group "L3 Devices"
  nextFrame(p);
  const session::Picture empty = shot("empty");
  ASSERT_TRUE(empty.valid());

  // ---- three devices from the mesh panel: router A, core router B, L3 switch C ----
  const Point dropA{360, 420}, dropB{660, 400}, dropC{370, 190};
  placeFromPanel(p, 30, 115, dropA.x, dropA.y);
  Records r = step("placed A", 1, {"+E0"});
  EXPECT_EQ(r.field("E0", "mesh"), "65536");  // group 1 ("L3 Devices"), mesh 0
  EXPECT_TRUE(near(where(p, "element 0"), dropA, 3)) << "A stands where it was dropped";
  placeFromPanel(p, 78, 115, dropB.x, dropB.y);
  r = step("placed B", 1, {"+E1"});
  EXPECT_EQ(r.field("E1", "mesh"), "65537");
  placeFromPanel(p, 125, 115, dropC.x, dropC.y);
  r = step("placed C", 1, {"+E2"});
  EXPECT_EQ(r.field("E2", "mesh"), "65538");
  for (const char* e : {"E0", "E1", "E2"}) {
    EXPECT_EQ(r.field(e, "rot"), "0.0000,0.0000,0.0000") << e;
    EXPECT_EQ(r.field(e, "scale"), "1.0000,1.0000,1.0000") << e;
    EXPECT_EQ(r.field(e, "group"), "0") << e;
    EXPECT_EQ(session::vec3(r.field(e, "pos"))[1], 0.01f) << e << " rests on the floor, 0.01 above it";
  }

  // The devices are drawn on the floor: their screen areas differ from the empty floor.
  const session::Picture placed = shot("placed");
  for (int slot = 0; slot < 3; ++slot) {
    ScreenPoint body = where(p, "body " + std::to_string(slot));
    ASSERT_TRUE(body.found);
    EXPECT_GT(session::changedShare(empty, placed, body.x, body.y, 12, 12), 0.5) << "element " << slot;
  }
  EXPECT_LT(session::changedShare(empty, placed, 760, 520, 20, 20), 0.02) << "empty floor stays";

  // ---- hooks shown (a view setting, no change of the records) ----
  clickAt(p, toolbarX(kHooksGroup), kToolbarY);
  nextFrame(p);
  step("hooks shown", 0, {});
  const auto hooksA = hooks(p, 0), hooksB = hooks(p, 1), hooksC = hooks(p, 2);
  ASSERT_GE(hooksA.size(), 2u) << "A needs a hook for the connector and one for C";
  ASSERT_GE(hooksB.size(), 1u);
  ASSERT_GE(hooksC.size(), 1u);

  // ---- A linked to B hook to hook with the connector tool ("Line", the group's first) ----
  clickAt(p, toolbarX(kConnectorGroup), kToolbarY);
  ASSERT_TRUE(p.waitState("interaction", 1));
  const int linkA = hooksA[0].first, linkB = hooksB[0].first;
  dragTo(p, hooksA[0].second.x, hooksA[0].second.y, hooksB[0].second.x, hooksB[0].second.y);
  r = step("linked A to B", 1, {"+C0"});
  EXPECT_EQ(r.field("C0", "ends"), "0:" + std::to_string(linkA) + "-1:" + std::to_string(linkB));
  EXPECT_EQ(r.field("C0", "shape"), "0");
  EXPECT_EQ(r.field("C0", "points"), "[]");
  EXPECT_EQ(p.state("interaction"), 0) << "the move tool is chosen again";
  const session::Picture linked = shot("linked");
  ScreenPoint middle = where(p, "segment 0 0");
  ASSERT_TRUE(middle.found);
  EXPECT_TRUE(isSegmentOf(pickAt(p, middle.x, middle.y), 0));
  EXPECT_GT(session::changedShare(placed, linked, middle.x, middle.y, 2, 2), 0.3) << "the line is drawn";

  // ---- the connector bent: "Bend" from the group's option list, then a drag on the line ----
  p.send("mouse move " + std::to_string(toolbarX(kConnectorGroup)) + " " + std::to_string(kToolbarY));
  nextFrame(p);  // hovering unrolls the option list
  clickAt(p, toolbarX(kConnectorGroup), optionY(kBendOption));
  ASSERT_TRUE(p.waitState("interaction", 16));
  const Point bendTo{middle.x + 10, middle.y + 90};
  p.send("mouse move " + std::to_string(middle.x) + " " + std::to_string(middle.y));
  p.send("mouse ldown " + std::to_string(middle.x) + " " + std::to_string(middle.y));
  nextFrame(p);
  r = step("bend point inserted", 1, {"C0.points"});
  EXPECT_EQ(session::pointCount(r.field("C0", "points")), 1);
  for (int i = 1; i <= 2; ++i) {
    p.send("mouse move " + std::to_string(middle.x + (bendTo.x - middle.x) * i / 2) + " " +
           std::to_string(middle.y + (bendTo.y - middle.y) * i / 2));
    nextFrame(p);
  }
  p.send("mouse lup " + std::to_string(bendTo.x) + " " + std::to_string(bendTo.y));
  nextFrame(p);
  r = step("bend point dragged", 1, {"C0.points"});
  EXPECT_EQ(session::pointCount(r.field("C0", "points")), 1);
  EXPECT_TRUE(near(where(p, "point 0 0"), bendTo, 6)) << "the bend point follows the pointer";

  // ---- C bound onto A, hook to hook: C snaps onto A ----
  const int bindC = hooksC[0].first, bindA = hooksA[1].first;
  dragTo(p, hooksC[0].second.x, hooksC[0].second.y, hooksA[1].second.x, hooksA[1].second.y);
  r = step("bound C onto A", 1, {"E0.bind", "E2.bind", "E2.pos"});
  EXPECT_EQ(r.field("E2", "bind"), "[0:" + std::to_string(bindC) + ">" + std::to_string(bindA) + "]");
  EXPECT_EQ(r.field("E0", "bind"), "[2:" + std::to_string(bindA) + ">" + std::to_string(bindC) + "]");
  const std::string hookOfC = "hook 2 " + std::to_string(bindC), hookOfA = "hook 0 " + std::to_string(bindA);
  EXPECT_TRUE(near(where(p, hookOfC), where(p, hookOfA), 1)) << "C's hook sits on A's hook";

  // ---- the root A moved ("Grab & Move"): C follows on its hook ----
  Point grabA;
  ASSERT_TRUE(aimAt(p, where(p, "body 0"), elementCode(0), grabA));
  const Point moveTo{grabA.x + 50, grabA.y + 10};
  dragTo(p, grabA.x, grabA.y, moveTo.x, moveTo.y);
  r = step("moved A", 1, {"E0.pos", "E2.pos"});
  EXPECT_EQ(r.field("E0", "sel"), "1") << "the moved element is selected";
  EXPECT_TRUE(near(where(p, hookOfC), where(p, hookOfA), 1)) << "C stays on A's hook";

  // ---- A rotated with its rotation handle: C turns with it ----
  Point rotateAt;
  ASSERT_TRUE(aimAt(p, where(p, "handle 0 2"), elementCode(0, 2), rotateAt));
  dragTo(p, rotateAt.x, rotateAt.y, rotateAt.x + 40, rotateAt.y);
  r = step("rotated A", 1, {"E0.rot", "E2.rot", "E2.pos"});
  EXPECT_NE(session::vec3(r.field("E0", "rot"))[1], 0.0f);
  EXPECT_EQ(session::vec3(r.field("E0", "rot"))[1], session::vec3(r.field("E2", "rot"))[1]);
  EXPECT_TRUE(near(where(p, hookOfC), where(p, hookOfA), 1)) << "C turned about A's hook";

  // ---- B selected and scaled with its horizontal-scale handle ----
  Point bodyB;
  ASSERT_TRUE(aimAt(p, where(p, "body 1"), elementCode(1), bodyB));
  clickAt(p, bodyB.x, bodyB.y);
  nextFrame(p);
  r = step("selected B", 0, {});
  EXPECT_EQ(r.field("E1", "sel"), "1");
  EXPECT_EQ(r.field("E0", "sel"), "0");
  Point scaleAt;
  ASSERT_TRUE(aimAt(p, where(p, "handle 1 1"), elementCode(1, 1), scaleAt));
  dragTo(p, scaleAt.x, scaleAt.y, scaleAt.x + 50, scaleAt.y);
  r = step("scaled B", 1, {"E1.scale"});
  EXPECT_GT(session::vec3(r.field("E1", "scale"))[0], 1.0f);

  // ---- the selection look: A selected instead of B ----
  const session::Picture bSelected = shot("b-selected");
  ASSERT_TRUE(aimAt(p, where(p, "body 0"), elementCode(0), grabA));
  clickAt(p, grabA.x, grabA.y);
  nextFrame(p);
  r = step("selected A", 0, {});
  EXPECT_EQ(r.field("E0", "sel"), "1");
  EXPECT_EQ(r.field("E1", "sel"), "0");
  const session::Picture aSelected = shot("a-selected");
  ScreenPoint handleA = where(p, "handle 0 2");
  ASSERT_TRUE(handleA.found) << "a selected element shows its handles";
  Point handlePick;
  EXPECT_TRUE(aimAt(p, handleA, elementCode(0, 2), handlePick));
  EXPECT_GT(session::changedShare(bSelected, aSelected, grabA.x, grabA.y, 4, 4), 0.3) << "A's look";
  EXPECT_GT(session::changedShare(bSelected, aSelected, handlePick.x, handlePick.y, 2, 2), 0.3) << "A's handle";
  EXPECT_GT(session::changedShare(bSelected, aSelected, bodyB.x, bodyB.y, 4, 4), 0.3) << "B's look gone";
  EXPECT_LT(session::changedShare(bSelected, aSelected, 760, 520, 20, 20), 0.02) << "the floor stays";

  // ---- A named in its properties window (context menu "Properties"): the label shows ----
  EXPECT_FALSE(where(p, "label 0").found) << "no label without a name";
  p.send("mouse move " + std::to_string(grabA.x) + " " + std::to_string(grabA.y));
  p.send("mouse rdown " + std::to_string(grabA.x) + " " + std::to_string(grabA.y));
  p.send("mouse rup " + std::to_string(grabA.x) + " " + std::to_string(grabA.y));
  nextFrame(p);
  // The menu opens one pixel left of and above the pointer; its first item, "Properties",
  // lies 16 to 31 pixels below its top.
  clickAt(p, grabA.x + 40, grabA.y - 1 + 24);
  nextFrame(p);
  // The window at (300, 100): the name box, then OK.
  clickAt(p, 300 + 250, 100 + kTitleBar + 17);
  typeText(p, "R1");
  clickAt(p, 300 + 65, 100 + kTitleBar + 360);
  nextFrame(p);
  r = step("named A", 1, {"E0.name"});
  EXPECT_EQ(r.field("E0", "name"), "\"R1\"");
  const session::Picture named = shot("named");
  ScreenPoint label = where(p, "label 0");
  ASSERT_TRUE(label.found) << "a named element has a label";
  EXPECT_GT(session::changedShare(aSelected, named, label.x, label.y, 6, 3), 0.1) << "the label is drawn";

  // ---- A copied and pasted (Control+C, Control+V) at the floor under the screen centre ----
  const bool centreOnFloor = pickAt(p, 400, 280) == 100;
  pressKey(p, kKeyC, 'c', true);
  pressKey(p, kKeyV, 'v', true);
  nextFrame(p);
  r = step("pasted a copy of A", 1, {"+E3"});
  for (const char* f : {"mesh", "rot", "scale", "color", "group"})
    EXPECT_EQ(r.field("E3", f), r.field("E0", f)) << f;
  EXPECT_EQ(r.field("E3", "bind"), "[]") << "C was not copied, so neither was the binding";
  if (centreOnFloor) {
    EXPECT_TRUE(near(where(p, "element 3"), Point{400, 280}, 4));
  }

  // ---- B deleted with the Delete key: its connector goes with it ----
  ASSERT_TRUE(aimAt(p, where(p, "body 1"), elementCode(1), bodyB));
  clickAt(p, bodyB.x, bodyB.y);
  nextFrame(p);
  ASSERT_EQ(parseRecords(records(p)).field("E1", "sel"), "1");
  pressKey(p, kKeyDelete, 0);
  nextFrame(p);
  step("deleted B", 1, {"-E1", "-C0"});

  // ---- group 1 chosen from the toolbar: the background's objects can no longer be picked ----
  p.send("mouse move " + std::to_string(toolbarX(kLayerGroup)) + " " + std::to_string(kToolbarY));
  nextFrame(p);
  clickAt(p, toolbarX(kLayerGroup), optionY(1));
  nextFrame(p);
  r = step("group 1 active", 0, {"group"});
  EXPECT_EQ(r.activeGroup, 1);
  for (const auto& o : r.objects) EXPECT_EQ(o.second.at("sel"), "0") << o.first << ": selection cleared";
  EXPECT_EQ(pickAt(p, grabA.x, grabA.y), 0) << "A is in the background";
  clickAt(p, grabA.x, grabA.y);
  nextFrame(p);
  r = step("clicked A in group 1", 0, {});
  EXPECT_EQ(r.field("E0", "sel"), "0");
  p.send("mouse move " + std::to_string(toolbarX(kLayerGroup)) + " " + std::to_string(kToolbarY));
  nextFrame(p);
  clickAt(p, toolbarX(kLayerGroup), optionY(0));
  nextFrame(p);
  r = step("background active", 0, {"group"});
  EXPECT_EQ(r.activeGroup, 0);

  // ---- every change undone from the toolbar back to the empty diagram ----
  const int total = r.historyPosition;
  ASSERT_EQ(total, int(documents_.size()) - 1);
  for (int k = total; k > 0; --k) {
    clickAt(p, toolbarX(kUndoGroup), kToolbarY);
    std::string dump;
    Records now = waitForHistory(p, k - 1, dump);
    ASSERT_EQ(now.historyPosition, k - 1) << dump;
    EXPECT_EQ(now.historyCount, total);
    EXPECT_EQ(documentOf(dump), documents_[k - 1])
        << "undo to " << k - 1 << " differs in "
        << describe(changes(parseRecords(documents_[k - 1] + " history=0/0"), now));
  }
  EXPECT_EQ(parseRecords(records(p)).objects.size(), 0u);

  // ---- and redone ----
  for (int k = 1; k <= total; ++k) {
    clickAt(p, toolbarX(kRedoGroup), kToolbarY);
    std::string dump;
    Records now = waitForHistory(p, k, dump);
    ASSERT_EQ(now.historyPosition, k) << dump;
    EXPECT_EQ(documentOf(dump), documents_[k])
        << "redo to " << k << " differs in "
        << describe(changes(parseRecords(documents_[k] + " history=0/0"), now));
  }
}

}  // namespace
