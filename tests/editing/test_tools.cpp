// The diagram mode's tools driven through the dispatcher with synthetic engine events, on an
// application state assembled by hand: a NULL-driver engine, the shipped mesh groups, the window
// manager with the diagram's menus, a diagram and the undo history. Picking is replaced by a
// table of what lies under each screen point, so every tool's effect on the records can be
// checked exactly; after every edit the model's invariants are checked.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/editing/null_engine_app.h"
#include "editing/app_state.h"
#include "editing/commands.h"
#include "editing/diagram_input.h"
#include "editing/editor_host.h"
#include "editing/selection.h"
#include "editing/settings_windows.h"
#include "editing/tools.h"
#include "history/change_payloads.h"
#include "history/change_tracker.h"
#include "history/link_records.h"
#include "meshes/mesh_group_library.h"
#include "meshes/predefined_library.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/invariants.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"
#include "scene/camera.h"
#include "tests/history/diagram_snapshot.h"

using irr::core::vector3df;

namespace topo {
namespace {

// The smallest host the dispatcher can run against. Creating and opening diagrams report failure,
// modal windows do nothing, and message boxes are kept as one string with "|" between the parts,
// so a test can compare title and text at once.
class Host : public EditorHost {
 public:
  bool createBasicDiagram(int) override { return false; }
  bool openDiagramFile(const std::string&) override { return false; }
  void showMessageBox(const char* title, const char* text, const char*, bool) override {
    messages.push_back(std::string(title) + "|" + text);
  }
  void showMessageBox2(const char* title, const char* l1, const char* l2, bool) override {
    messages.push_back(std::string(title) + "|" + l1 + "|" + l2);
  }
  void showModalWindow(int) override {}
  void closeModalWindow() override {}
  // The clock is the plain field below and stands still until a test changes it. Times such as
  // "now plus 200" can therefore be compared exactly.
  uint64_t now() const override { return time; }

  std::vector<std::string> messages;
  uint64_t time = 10000;
};

// Compares component by component, each difference strictly below eps. It is a box test and not a
// distance, so a point off by 0.00009 on all three axes still counts as near.
bool near(const vector3df& a, const vector3df& b, float eps = 1e-4f) {
  return std::fabs(a.X - b.X) < eps && std::fabs(a.Y - b.Y) < eps && std::fabs(a.Z - b.Z) < eps;
}

// Assembles the application state for each test and offers short helpers to send events, fill the
// pick table and read the model. Helpers that add devices write to the model directly, while
// press, move, release, drag and key go through diagramModeEvent like real input.
class ToolsTest : public ::testing::Test {
 protected:
  // The order matters. The camera needs the graphics made by startNullApp, the catalogue filling
  // dereferences the window manager, and both fillMeshPanel and findHookedMesh read the mesh
  // library, so the predefined group must be loaded before them.
  ToolsTest() {
    testing::startNullApp(app);
    GraphicsContext& g = *app.graphics;
    placeCamera(g, vector3df(0, 10, -10), vector3df(0, 0, 0));  // looking along +z: heading 0
    app.windowManager = std::make_unique<WindowManager>();
    app.diagram = std::make_unique<Diagram>();
    app.changeTracker = std::make_unique<ChangeTracker>();
    app.mode = 1;
    // Off by default, so the pointer is not put back after a move and successive event coordinates
    // follow on from one another. The fast mouse test switches it on for itself.
    app.settings.freezeMouseWhileMove = 0;
    buildSettingsWindows(app);
    buildDiagramMenus(app);
    EXPECT_TRUE(loadPredefinedMeshGroup(*app.meshLibrary, app.installPath, 2));  // "L3 Devices"
    fillMeshPanel();
    findHookedMesh();
    // A pick is answered from the table only for the exact pixel. One pixel beside an entry the
    // floor is hit instead, which is why tests must send events at precisely the coordinates they
    // registered.
    setPickSource([this](AppState&, int x, int y) {
      auto it = picks.find({x, y});
      return it != picks.end() ? it->second : floorAt(x, y);
    });
  }
  ~ToolsTest() override {
    // The pick source is a lambda holding this fixture's address and is installed outside the
    // fixture, so it has to be removed before the object goes away.
    setPickSource(nullptr);
    testing::stopNullApp(app);
  }

  // What the window manager shows in the mesh panel, as the application fills it.
  void fillMeshPanel() {
    // The panel keeps its own catalogue beside the mesh library. Only the number of groups and of
    // meshes per group has to agree with the library, so names are dummies and the pictures are
    // null. A test that loads another group must call this again.
    auto& groups = app.windowManager->meshCatalog.groups;
    groups.clear();
    for (int i = 0; i < app.meshLibrary->groupCount(); ++i) {
      CatalogGroup cg;
      cg.name = "group";
      for (int m = 0; m < app.meshLibrary->meshCount(i); ++m) cg.meshes.push_back(CatalogMesh{"mesh", nullptr});
      groups.push_back(cg);
    }
  }

  // Takes the first mesh of group 0 with at least two hooks, because the tests use hook indices 0
  // and 1 on the same device. If there is none, a failure is recorded but the constructor goes on
  // with hookedMesh still 0.
  void findHookedMesh() {
    for (int m = 0; m < app.meshLibrary->meshCount(0); ++m) {
      if (app.meshLibrary->hookCount(0, m) >= 2) {
        hookedMesh = meshRefOf(0, m);
        return;
      }
    }
    ADD_FAILURE() << "no shipped device mesh with two hooks";
  }

  // The floor under every point not in the table: 0.01 units per pixel around (500, 400).
  static ScenePick floorAt(int x, int y) {
    // Screen y grows downwards while z grows away from the viewer, hence the swapped subtraction.
    // Pixel (600, 300) gives (1, 0, 1), and (500, 410) gives (0, 0, -0.1). Code 100 is what the
    // tests use for the floor.
    ScenePick p;
    p.code = 100;
    p.point = vector3df((x - 500) * 0.01f, 0.0f, (400 - y) * 0.01f);
    return p;
  }
  // Replaces an earlier entry at the same pixel. Entries stay for the rest of the test unless
  // overwritten or cleared, and they do not follow an element that moves.
  void put(int x, int y, int64_t code, const vector3df& point) { picks[{x, y}] = ScenePick{code, point}; }

  // The event is zeroed first, so fields not set here have a fixed value. The result is the
  // dispatcher's own return value, which the mouse helpers below drop.
  bool send(irr::EMOUSE_INPUT_EVENT kind, int x, int y, bool control = false, float wheel = 0.0f) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.Wheel = wheel;
    e.MouseInput.Control = control;
    e.MouseInput.Shift = false;
    e.MouseInput.ButtonStates = 0;
    return diagramModeEvent(app, host, e);
  }
  void press(int x, int y, bool control = false) { send(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y, control); }
  void move(int x, int y) { send(irr::EMIE_MOUSE_MOVED, x, y); }
  void release(int x, int y) { send(irr::EMIE_LMOUSE_LEFT_UP, x, y); }
  // One press, a single move straight to the end point, and a release there. Control is held for
  // the press only. With equal start and end points this serves as a plain click.
  void drag(int x0, int y0, int x1, int y1, bool control = false) {
    press(x0, y0, control);
    move(x1, y1);
    release(x1, y1);
  }
  // Sends the key going down and no matching key going up, so the tests rely on the press alone to
  // trigger a command.
  bool key(irr::EKEY_CODE code, bool control = false) {
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = true;
    e.KeyInput.Control = control;
    e.KeyInput.Shift = false;
    e.KeyInput.Char = 0;
    return diagramModeEvent(app, host, e);
  }

  // Adds the device straight to the model without recording a change. History counts in the tests
  // thus start at 0 after it, and undo never takes these devices away. In a fresh diagram the
  // first call returns slot 0, the next slot 1.
  int32_t addDevice(const vector3df& at) {
    const int32_t slot = addElement(d(), at, vector3df(), vector3df(), Rgb{10, 20, 30}, hookedMesh,
                                    app.meshLibrary.get());
    EXPECT_GE(slot, 0);
    return slot;
  }
  Diagram& d() { return *app.diagram; }
  Selection& sel() { return selectionOf(app); }
  ChangeTracker& history() { return *app.changeTracker; }
  // Looks at the end of the change list and not at the undo position. The empty case is caught
  // first, since back() on an empty vector is undefined; -1 then stands for "nothing recorded".
  int lastKind() { return history().changes.empty() ? -1 : history().changes.back()->kind; }
  void expectInvariants() {
    std::string why;
    EXPECT_TRUE(checkDiagramInvariants(d(), &why)) << why;
  }
  // Slots are not removed when a connector goes, so a slot may hold nothing or a dead record. The
  // vector's size therefore says nothing about how many connectors exist.
  int liveConnectorCount() {
    int n = 0;
    for (const auto& c : d().connectorSlots) n += c && c->live;
    return n;
  }
  // As with connectors, an entry counts only if the pointer is set and the element is in use, so a
  // slot emptied by delete or undo is left out.
  int usedElementCount() {
    int n = 0;
    for (const auto& e : d().elementSlots) n += e && e->used;
    return n;
  }

  AppState app;
  Host host;
  std::map<std::pair<int, int>, ScenePick> picks;
  // A mesh reference, not an index within a group. It is found in the constructor, before any test
  // body calls addDevice.
  int32_t hookedMesh = 0;
};

// ---- placing from the mesh panel ----

TEST_F(ToolsTest, PlacingFromTheMeshPanelCreatesTheElementOnTheSurfaceAndRecordsIt) {
  // The first group's row, then the first icon of its page.
  press(50, 60);
  release(50, 60);
  ASSERT_EQ(app.windowManager->meshPanel.expandedGroup, 0);
  press(30, 56 + 25 + 10);
  EXPECT_EQ(app.interactionState, STATE_PLACING);
  EXPECT_EQ(app.windowManager->cursorIconIndex, meshRefOf(0, 0));  // the icon while over the panel
  // The diagram is still empty, so id 7 names no real element. Placing depends on the hit point
  // alone, here at height 2.5.
  put(600, 300, elementId(7), vector3df(1.0f, 2.5f, 3.0f));        // resting on an object's top
  move(600, 300);
  EXPECT_EQ(app.windowManager->cursorIconIndex, -1);
  EXPECT_TRUE(toolStateOf(app).placingPreviewShown);
  release(600, 300);

  ASSERT_EQ(usedElementCount(), 1);
  const Element& e = *d().elementSlots[0];
  const MeshInfo* info = app.meshLibrary->findMesh(meshRefOf(0, 0));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(near(e.scale, info->globalSize));
  // The bottom of an element is its position plus the scaled lower edge of its box. With a lower
  // edge of -0.5 and a scale of 2, for example, the position would have to be 3.51 to leave the
  // bottom at 2.51. The extra 0.01 keeps the element just clear of the surface it stands on.
  EXPECT_NEAR(e.position.Y + e.boxMin.Y * e.scale.Y, 2.5f + 0.01f, 1e-4f);  // bottom on the hit point
  EXPECT_NEAR(e.position.X, 1.0f, 1e-5f);
  EXPECT_EQ(e.color[0], 254);  // the "Element Settings" colour
  EXPECT_EQ(lastKind(), ChangeElementAdded);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  EXPECT_EQ(app.windowManager->cursorIconIndex, -1);
  expectInvariants();

  // Undo followed by redo must bring the element back into slot 0, because ids are built from
  // slots and later changes refer to them.
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_EQ(usedElementCount(), 0);
  ASSERT_TRUE(history().redo(d(), app.meshLibrary.get()));
  ASSERT_TRUE(d().elementSlots[0]->used);
  EXPECT_TRUE(near(d().elementSlots[0]->position, e.position));
  expectInvariants();
}

// Four ways to end a placing drag without an element. None of them may touch the model or the
// history, and each must still leave the tool idle so that the next drag can start.
TEST_F(ToolsTest, PlacingReleasedOverTheInterfaceOrOutOfRangeCreatesNothing) {
  struct Case {
    const char* what;
    int x, y;
    ScenePick pick;
  };
  // The first case has a valid floor point and fails only because the pointer is over the toolbar.
  // The second hits nothing, shown by code -1. The last two hit something, but at 1001 units up
  // and 1000.5 units sideways, both beyond the accepted range.
  const Case cases[] = {
      {"over the toolbar", 600, 30, ScenePick{100, vector3df(0, 0, 0)}},
      {"over nothing", 600, 300, ScenePick{-1, vector3df()}},
      {"too high", 600, 300, ScenePick{100, vector3df(0, 1001.0f, 0)}},
      {"too far", 600, 300, ScenePick{100, vector3df(1000.5f, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, and three of them use the same pixel, so the table is emptied
    // before each. The diagram is not reset: it has to be empty because the earlier cases created
    // nothing.
    picks.clear();
    press(50, 60);  // expand (or collapse and expand again)
    release(50, 60);
    if (app.windowManager->meshPanel.expandedGroup != 0) {
      press(50, 60);
      release(50, 60);
    }
    press(30, 56 + 25 + 10);
    ASSERT_EQ(app.interactionState, STATE_PLACING);
    put(c.x, c.y, c.pick.code, c.pick.point);
    move(c.x, c.y);
    // The preview must agree with the release: where nothing would be created, nothing is shown
    // during the drag either.
    EXPECT_FALSE(toolStateOf(app).placingPreviewShown);
    release(c.x, c.y);
    EXPECT_EQ(usedElementCount(), 0);
    EXPECT_EQ(history().changeCount(), 0);
    EXPECT_EQ(app.interactionState, STATE_IDLE);
  }
}

// ---- moving ----

TEST_F(ToolsTest, MoveToolWithFastMouseMovesTheSelectionByTheScaledDeltaAndFreezesThePointer) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  press(17, 33);  // the "Move" group: its first option "Move" (150)
  release(17, 33);
  ASSERT_EQ(app.grabMoveDefault, 0);
  // At factor 4 a drag of 10 pixels moves the element 0.4 units, or 0.04 per pixel. With the
  // settings left alone, the Control-click test below gets 0.1 for the same 10 pixels.
  app.settings.mouseSpeedFactor = 4.0f;
  app.settings.freezeMouseWhileMove = 1;
  put(500, 400, elementId(a), vector3df(0, 0.5f, 0));
  press(500, 400);
  ASSERT_EQ(app.interactionState, STATE_MOVE);
  move(510, 400);
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0.4f, 0, 0)));
  EXPECT_EQ(app.lastMouseX, 500);  // the pointer was put back
  // With the pointer's reference back at (500, 400), this event counts as (0, +10) and not (-10,
  // +10). X therefore stays at 0.4 while Z goes from 0 to -0.4.
  move(500, 410);                  // 10 pixels down: towards the viewer
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0.4f, 0, -0.4f)));
  EXPECT_EQ(app.windowManager->overlay.mode, OVERLAY_POSITION);
  release(500, 410);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  ASSERT_EQ(lastKind(), ChangeObjectsMoved);
  expectInvariants();
  // A single undo must lead from (0.4, 0, -0.4) back to the origin, which shows that the two moves
  // of the drag were recorded as one change.
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0, 0, 0)));
}

// The element goes 20 pixels right and the same 20 back, so its net movement is zero. A history
// entry here would give the user an undo step with no visible effect.
TEST_F(ToolsTest, ADragThatEndsWhereItStartedRecordsNothing) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  app.grabMoveDefault = 0;
  put(500, 400, elementId(a), vector3df());
  press(500, 400);
  move(520, 400);
  move(500, 400);
  release(500, 400);
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0, 0, 0)));
  EXPECT_EQ(history().changeCount(), 0);
  // An empty change list is not enough. A change begun during the drag must also be closed, or it
  // would still be pending when the next edit starts.
  EXPECT_EQ(history().pendingKind, NoPendingChange);
}

TEST_F(ToolsTest, ControlClickKeepsTheFirstSelectedAndMovesBoth) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(5, 0, 0));
  app.grabMoveDefault = 0;
  put(500, 400, elementId(a), vector3df());
  put(600, 400, elementId(b), vector3df());
  // A drag of no length, used as a click: it selects the first device and moves nothing, so the
  // 0.1 checked below comes from the second drag alone.
  drag(500, 400, 500, 400);
  // The press with Control adds the second device to the selection, and the same drag then moves
  // both. Ten pixels give 0.1 units, so the devices end at x 0.1 and 5.1.
  drag(600, 400, 610, 400, /*control=*/true);
  EXPECT_TRUE(isSelected(sel(), elementId(a)));
  EXPECT_TRUE(isSelected(sel(), elementId(b)));
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0.1f, 0, 0)));
  EXPECT_TRUE(near(d().elementSlots[b]->position, vector3df(5.1f, 0, 0)));
  // Without Control a press on an unselected element leaves it alone in the selection.
  const int32_t c = addDevice(vector3df(-5, 0, 0));
  put(400, 400, elementId(c), vector3df());
  drag(400, 400, 400, 400);
  EXPECT_EQ(sel().codes, std::vector<uint32_t>{elementId(c)});
  expectInvariants();
}

TEST_F(ToolsTest, GrabMovePutsTheGrabbedElementOnTheHitPointAndKeepsTheOthersAboveTheFloor) {
  const int32_t a = addDevice(vector3df(0, 2, 0));
  const int32_t b = addDevice(vector3df(4, 0.0f, 0));
  // The scaled lower edge is usually below the origin of the element. Placing the position at its
  // negative puts the bottom exactly at height 0: an edge at -0.3 needs a position of 0.3.
  const float bBottom = d().elementSlots[b]->boxMin.Y * d().elementSlots[b]->scale.Y;
  moveElementTo(d(), b, vector3df(4, -bBottom, 0));  // b stands on the floor
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(b), nullptr));
  // The fixture's untouched default is 1, grab and move, while 0 is the plain "Move" tool. The
  // test depends on it and so checks it before the drag.
  ASSERT_EQ(app.grabMoveDefault, 1);
  put(500, 400, elementId(a), vector3df(0, 2, 0));
  // Control keeps the device selected above and adds the pressed one. The pressed device is the
  // grabbed one, which follows the hit point; the other only takes over its offset.
  press(500, 400, /*control=*/true);
  ASSERT_EQ(sel().moveSet.size(), 2u);
  put(550, 420, 100, vector3df(1, 0, -1));  // the floor one unit right and nearer
  move(550, 420);
  const Element& ea = *d().elementSlots[a];
  // The grabbed element's bottom lands on the floor itself. The tolerance of 0.0001 rules out the
  // 0.01 gap used when placing from the mesh panel.
  EXPECT_NEAR(ea.position.Y + ea.boxMin.Y * ea.scale.Y, 0.0f, 1e-4f);  // bottom on the floor point
  EXPECT_NEAR(ea.position.X, 1.0f, 1e-5f);
  EXPECT_NEAR(ea.position.Z, -1.0f, 1e-5f);
  // b moved by the same offset but is held at the floor instead of sinking by 2 units.
  const Element& eb = *d().elementSlots[b];
  // Sideways the second device takes the full offset of (1, -1), from x 4 to 5 and from z 0 to -1.
  // Only its height is limited, separately from the horizontal movement.
  EXPECT_NEAR(eb.position.X, 5.0f, 1e-5f);
  EXPECT_NEAR(eb.position.Z, -1.0f, 1e-5f);
  EXPECT_NEAR(eb.position.Y + eb.boxMin.Y * eb.scale.Y, 0.0f, 1e-4f);
  release(550, 420);
  EXPECT_EQ(lastKind(), ChangeObjectsMoved);
  expectInvariants();
}

TEST_F(ToolsTest, APressOnAnotherGroupsObjectCountsAsEmptySpaceAndPans) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(a), nullptr));
  // Code 0 is neither the floor nor an element of the active group. The table does no filtering
  // itself, so the test enters the result that the filter would give.
  put(500, 400, 0, vector3df(0, 0, 0));  // the filtered pick of an element of group 2
  const vector3df before = app.graphics->camera->getPosition();
  press(500, 400);
  EXPECT_TRUE(sel().codes.empty());
  EXPECT_EQ(app.interactionState, STATE_PAN);
  move(520, 400);
  // The camera moves against the pointer, so the scene appears to be dragged along: 20 pixels
  // right shift it by -1.0, which is 0.05 units per pixel.
  EXPECT_TRUE(near(app.graphics->camera->getPosition(), before + vector3df(-1.0f, 0, 0)));
  release(520, 400);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0, 0, 0)));
}

// ---- connectors ----

TEST_F(ToolsTest, ConnectorDrawnFromAnElementToTheFloorLeavesItsSecondEndFree) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  // The key arms the tool and yet the call returns false, so a false result must not be read as
  // "the key was ignored". The state check that follows is the real proof.
  ASSERT_TRUE(key(irr::KEY_F5) == false);  // arrow
  ASSERT_EQ(app.interactionState, STATE_CONNECTOR_ARMED);
  put(500, 400, elementId(a), vector3df(0, 0.5f, 0));
  press(500, 400);
  ASSERT_EQ(app.interactionState, STATE_DRAWING_CONNECTOR);
  move(600, 300);
  EXPECT_TRUE(toolStateOf(app).previewShown);
  EXPECT_EQ(app.windowManager->overlay.mode, OVERLAY_TWO_POSITIONS);
  release(600, 300);
  ASSERT_EQ(liveConnectorCount(), 1);
  const Connector& c = *d().connectorSlots[0];
  EXPECT_EQ(c.end1, d().elementSlots[a]);
  EXPECT_EQ(c.end2, nullptr);
  EXPECT_EQ(c.shape, ShapeArrow);
  // A free end has no element, and its place is kept as the connector's last point. A straight
  // connector with one free end thus has one point, while one bound at both ends has none.
  ASSERT_EQ(c.pointCount, 1);
  EXPECT_TRUE(near(c.points[0].position, floorAt(600, 300).point));
  EXPECT_FLOAT_EQ(c.width, 0.5f);  // "x1.00" of "Connector Settings"
  EXPECT_EQ(c.color[0], 64);
  ASSERT_EQ(lastKind(), ChangeLink);
  // The cast is valid only for a change of this kind, which is why the kind is asserted first and
  // not merely expected.
  auto* payload = static_cast<LinkPayload*>(history().changes.back()->payload.get());
  EXPECT_EQ(linkCode(payload->result), LinkBodyFree);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  EXPECT_FALSE(toolStateOf(app).previewShown);
  expectInvariants();
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_EQ(liveConnectorCount(), 0);
  expectInvariants();
}

// Code -1 on release means there is no place for the second end. The connector must not be created
// with a made-up end, and the tool goes back to idle without a history entry.
TEST_F(ToolsTest, ConnectorReleasedOverEmptySkyChangesNothing) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  key(irr::KEY_F3);
  put(500, 400, elementId(a), vector3df());
  put(600, 100, -1, vector3df());
  drag(500, 400, 600, 100);
  EXPECT_EQ(liveConnectorCount(), 0);
  EXPECT_EQ(history().changeCount(), 0);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
}

TEST_F(ToolsTest, ConnectorToolFollowsTheLinkingTable) {
  // Each case starts from a fresh diagram with two devices A (slot 0), B (slot 1) and a connector
  // from A to a free point, then drags from one pick to another.
  struct Case {
    const char* what;
    int64_t first;   // -2: the connector's free last point
    int64_t second;  // -2: the same; 100: the floor
    int32_t code;
    int connectors;
  };
  // Starting on a connector's free last point extends that connector, so the count stays at 1.
  // Starting on the floor or on a hook makes a second one. The expected code names the kinds of
  // the two ends in drag order.
  const Case cases[] = {
      {"hook to hook", hookMarkerId(0, 0), hookMarkerId(1, 1), LinkHookHook, 2},
      {"floor to a hook", 100, hookMarkerId(1, 0), LinkFreeHook, 2},
      {"free last point to the floor", -2, 100, LinkEndFree, 1},
      {"free last point to B's body", -2, elementId(1), LinkEndBody, 1},
      {"floor to floor", 100, 100, LinkFreeFree, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.diagram = std::make_unique<Diagram>();
    // The recorded changes refer to slots of the diagram just replaced, so the history has to be
    // emptied along with it. Otherwise an undo would be applied to the wrong document.
    history().clearHistory();
    picks.clear();
    addDevice(vector3df(0, 0, 0));
    addDevice(vector3df(6, 0, 0));
    // The connector starts at the body of device 0 and its other end is free at (3, 0, 3). It is
    // added directly to the model, so the link made by the drag is the only history entry.
    const int32_t h = addConnector(d(), 0, -1, -1, -1, ShapeLine, Rgb{1, 1, 1}, 0.5f, vector3df(), vector3df(3, 0, 3));
    ASSERT_EQ(h, 0);
    const uint32_t lastPoint = bendHandleId(h, d().connectorSlots[h]->pointCount - 1);
    // The id of the free end depends on the connector created in this pass, so the table holds -2
    // and it is turned into the real id here.
    auto code = [&](int64_t v) { return v == -2 ? static_cast<int64_t>(lastPoint) : v; };
    put(500, 400, code(c.first), vector3df(1, 0, 1));
    put(600, 300, code(c.second), vector3df(2, 0, 2));
    key(irr::KEY_F3);
    drag(500, 400, 600, 300);
    EXPECT_EQ(liveConnectorCount(), c.connectors);
    ASSERT_EQ(lastKind(), ChangeLink);
    auto* payload = static_cast<LinkPayload*>(history().changes.back()->payload.get());
    EXPECT_EQ(linkCode(payload->result), c.code);
    expectInvariants();
    // Undo must restore the original connector and not just the count. When the drag extended it,
    // its free end and single point have to return; when the drag added another, that one has to
    // go.
    ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
    EXPECT_EQ(liveConnectorCount(), 1);
    EXPECT_EQ(d().connectorSlots[h]->pointCount, 1);
    EXPECT_EQ(d().connectorSlots[h]->end2, nullptr);
    expectInvariants();
  }
}

// ---- hooks, rotation, scale ----

TEST_F(ToolsTest, DraggingAHookOntoAnotherElementsHookBindsThemAndUndoPutsTheFirstBack) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(6, 0, 2));
  put(500, 400, hookMarkerId(a, 0), vector3df());
  put(600, 400, hookMarkerId(b, 1), vector3df(6, 0, 2));
  press(500, 400);
  ASSERT_EQ(app.interactionState, STATE_BINDING);
  move(600, 400);
  // The preview is compared with the hook's position worked out from the model, not with the point
  // given in the pick table, which is the origin of the second device.
  EXPECT_TRUE(near(toolStateOf(app).previewEnd, elementHookWorldPosition(d(), b, 1)));
  release(600, 400);
  // The dragged element is the one that moves; the target stays where it is. The binding is looked
  // up on the dragged element, with the target as its partner.
  EXPECT_TRUE(near(elementHookWorldPosition(d(), a, 0), elementHookWorldPosition(d(), b, 1)));
  EXPECT_NE(findBinding(*d().elementSlots[a], d().elementSlots[b]), nullptr);
  ASSERT_EQ(lastKind(), ChangeHooksBound);
  expectInvariants();

  // Binding back the other way would close a cycle: refused and not recorded.
  put(700, 400, hookMarkerId(b, 0), vector3df());
  put(800, 400, hookMarkerId(a, 1), vector3df());
  drag(700, 400, 800, 400);
  EXPECT_EQ(history().changeCount(), 1);
  expectInvariants();

  // Undo has to reverse two effects together: the movement of the first device and the binding.
  // Both devices are checked, so that no half of the binding stays behind.
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0, 0, 0)));
  EXPECT_EQ(d().elementSlots[a]->bindingCount(), 0);
  EXPECT_EQ(d().elementSlots[b]->bindingCount(), 0);
  expectInvariants();
}

TEST_F(ToolsTest, RotationHandleTurnsByTheDragAndIsRecorded) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  put(500, 400, elementPartId(a, PartRotateHandle), vector3df());
  press(500, 400);
  ASSERT_EQ(app.interactionState, STATE_ROTATE);
  // Ten pixels sideways make 5 degrees, half a degree per pixel, and the sign is negative for a
  // drag to the right. The whole session test below gets -20 from 40 pixels in the same way.
  move(510, 400);  // (5, 0, 0) turned by camera heading 0 minus the element's 0: angle -5
  EXPECT_NEAR(d().elementSlots[a]->rotation.Y, -5.0f, 1e-4f);
  EXPECT_EQ(app.windowManager->overlay.mode, OVERLAY_ANGLE);
  release(510, 400);
  ASSERT_EQ(lastKind(), ChangeElementRotated);
  auto* payload = static_cast<ElementRotatedPayload*>(history().changes.back()->payload.get());
  EXPECT_FLOAT_EQ(payload->before, 0.0f);
  EXPECT_NEAR(payload->after, -5.0f, 1e-4f);
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_NEAR(d().elementSlots[a]->rotation.Y, 0.0f, 1e-4f);
}

TEST_F(ToolsTest, ScaleHandlesChangeWidthAndHeightKeepingTheBottomAndAreRecorded) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  // The starting scale is copied, while the element below is a reference and so shows the values
  // after each drag and undo.
  const vector3df s0 = d().elementSlots[a]->scale;
  const Element& e = *d().elementSlots[a];
  const float bottom0 = e.position.Y + e.boxMin.Y * e.scale.Y;
  put(500, 400, elementPartId(a, PartScaleHandle), vector3df());
  drag(500, 400, 600, 400);
  EXPECT_GT(e.scale.X, s0.X);
  EXPECT_FLOAT_EQ(e.scale.Y, s0.Y);
  ASSERT_EQ(lastKind(), ChangeElementRescaled);
  // This replaces the width handle at the same pixel, so the second drag takes hold of the height
  // handle.
  put(500, 400, elementPartId(a, PartHeightHandle), vector3df());
  drag(500, 400, 500, 300);  // upwards: taller
  EXPECT_GT(e.scale.Y, s0.Y);
  // The element grows upwards, so its position must shift with the scale. With a lower edge at
  // -0.5, going from scale 1 to 2 needs the position raised by 0.5 to leave the bottom where it
  // was.
  EXPECT_NEAR(e.position.Y + e.boxMin.Y * e.scale.Y, bottom0, 1e-4f);
  EXPECT_EQ(history().changeCount(), 2);
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_TRUE(near(e.scale, s0));
  expectInvariants();
}

// Control turns a press on a handle into a selection click. The handle's element joins the
// selected one, no rotation starts, and so the release has nothing to record.
TEST_F(ToolsTest, ControlClickOnAHandleOnlyChangesTheSelection) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(5, 0, 0));
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(b), nullptr));
  put(500, 400, elementPartId(a, PartRotateHandle), vector3df());
  press(500, 400, /*control=*/true);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  EXPECT_EQ(sel().codes.size(), 2u);
  release(500, 400);
  EXPECT_EQ(history().changeCount(), 0);
}

// ---- bend points and hooks of connector ends ----

TEST_F(ToolsTest, BendInsertsAPointOnTheClickedSegmentAndMovesIt) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(6, 0, 0));
  // Both ends are bound to bodies, so the connector starts with no points and has a single
  // segment, number 0. That is the segment clicked below.
  const int32_t c = addConnector(d(), a, -1, b, -1, ShapeLine, Rgb{1, 1, 1}, 0.5f, vector3df(), vector3df());
  key(irr::KEY_F7);
  ASSERT_EQ(app.interactionState, STATE_BEND_ARMED);
  put(500, 400, segmentId(c, 0), vector3df(3, 0.5f, 0));
  press(500, 400);
  ASSERT_EQ(d().connectorSlots[c]->pointCount, 1);
  EXPECT_TRUE(near(d().connectorSlots[c]->points[0].position, vector3df(3, 0.5f, 0)));
  // The insertion is recorded at the press, before the pointer has moved. The drag that follows is
  // a separate change recorded at the release, which makes two entries and needs two undos.
  EXPECT_EQ(lastKind(), ChangePointInserted);
  EXPECT_TRUE(isSelected(sel(), bendHandleId(c, 0)));
  EXPECT_EQ(app.interactionState, STATE_MOVE);
  put(520, 400, 100, vector3df(3, 0, 2));  // grab & move: the point follows the floor, raised 0.02
  move(520, 400);
  EXPECT_TRUE(near(d().connectorSlots[c]->points[0].position, vector3df(3, 0.02f, 2)));
  release(520, 400);
  EXPECT_EQ(lastKind(), ChangeObjectsMoved);
  EXPECT_EQ(history().changeCount(), 2);
  expectInvariants();
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_EQ(d().connectorSlots[c]->pointCount, 0);
  expectInvariants();
}

TEST_F(ToolsTest, ChoosingANewHookForAConnectorEndIsRecordedAndReturnsToTheTool) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(6, 0, 0));
  const int32_t c = addConnector(d(), a, -1, b, 0, ShapeLine, Rgb{1, 1, 1}, 0.5f, vector3df(), vector3df());
  key(irr::KEY_F3);
  // The last argument picks the connector's second end. The line tool was armed before this, so
  // there is a tool to come back to once a hook has been chosen.
  ASSERT_TRUE(armHookChange(app, c, 2));
  EXPECT_EQ(app.interactionState, STATE_HOOK_END2);
  put(400, 400, hookMarkerId(a, 1), vector3df());  // the other end's element: nothing
  // A click on a hook of the wrong element changes nothing and does not end the choice, so the
  // user can simply click again.
  drag(400, 400, 400, 400);
  EXPECT_EQ(d().connectorSlots[c]->hook2, 0);
  EXPECT_EQ(app.interactionState, STATE_HOOK_END2);
  put(500, 400, hookMarkerId(b, 1), vector3df());
  press(500, 400);
  // The new hook takes effect at the press. The state is also back at the connector tool before
  // the release, which must not start anything of its own.
  EXPECT_EQ(d().connectorSlots[c]->hook2, 1);
  EXPECT_EQ(app.interactionState, STATE_CONNECTOR_ARMED);
  release(500, 400);
  ASSERT_EQ(lastKind(), ChangeEndHook);
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_EQ(d().connectorSlots[c]->hook2, 0);
  expectInvariants();
}

// ---- rubber band, wheel, view ----

TEST_F(ToolsTest, RubberBandSelectsElementsAndPointsSampledInTheRectangle) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(6, 0, 0));
  const int32_t c = addConnector(d(), a, -1, -1, -1, ShapeLine, Rgb{1, 1, 1}, 0.5f, vector3df(), vector3df(3, 0, 3));
  // Selected beforehand so that the test also shows the band replacing the old selection: this
  // device is missed by the sampling and must drop out.
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(b), nullptr));
  // Samples are taken every 4 pixels from the corner at (300, 300). Offsets (8, 12), (40, 40) and
  // (20, 20) lie on that grid; an x offset of 42 does not.
  put(308, 312, hookMarkerId(a, 1), vector3df());   // a part of a: the element
  put(340, 340, bendHandleId(c, 0), vector3df());   // the connector's free end
  put(342, 340, elementId(b), vector3df());         // not on the 4-pixel grid: missed
  put(320, 320, segmentId(c, 0), vector3df());      // segments are not taken
  key(irr::KEY_F2);
  ASSERT_EQ(app.interactionState, STATE_SELECT_ARMED);
  press(300, 300);
  EXPECT_EQ(app.interactionState, STATE_RUBBER_BAND);
  EXPECT_TRUE(app.windowManager->rubberBand);
  release(344, 344);
  // The hook marker is turned into the element it belongs to, and the free end is kept as a point.
  // The floor hit by the other samples and the segment at (320, 320) add nothing.
  EXPECT_EQ(sel().codes, (std::vector<uint32_t>{elementId(a), bendHandleId(c, 0)}));
  EXPECT_FALSE(app.windowManager->rubberBand);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
}

TEST_F(ToolsTest, WheelRaisesTheSelectionOrMovesTheCamera) {
  const int32_t a = addDevice(vector3df(0, 1, 0));
  const vector3df camera = app.graphics->camera->getPosition();
  // Nothing is selected yet, so the wheel goes to the camera: a value of 2 raises it by 0.4.
  send(irr::EMIE_MOUSE_WHEEL, 500, 400, false, 2.0f);
  EXPECT_TRUE(near(app.graphics->camera->getPosition(), camera + vector3df(0, 0.4f, 0)));
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(a), nullptr));
  // With a selection the same wheel value raises the elements instead, by 0.2 from height 1 to
  // 1.2, and the camera stays put. The change is recorded at once, as there is no release that
  // could close it.
  send(irr::EMIE_MOUSE_WHEEL, 500, 400, false, 2.0f);
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0, 1.2f, 0)));
  EXPECT_TRUE(near(app.graphics->camera->getPosition(), camera + vector3df(0, 0.4f, 0)));
  ASSERT_EQ(lastKind(), ChangeObjectsMoved);
  // Over the user interface the wheel does nothing.
  send(irr::EMIE_MOUSE_WHEEL, 500, 10, false, 2.0f);
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0, 1.2f, 0)));
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_TRUE(near(d().elementSlots[a]->position, vector3df(0, 1, 0)));
}

TEST_F(ToolsTest, RightDragOnEmptySpaceTurnsTheViewInPlaceAndRestoresTheTool) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(a), nullptr));
  key(irr::KEY_F3);
  const vector3df position = app.graphics->camera->getPosition();
  const vector3df target = app.graphics->camera->getTarget();
  send(irr::EMIE_RMOUSE_PRESSED_DOWN, 500, 400);
  EXPECT_EQ(app.interactionState, STATE_TURN);
  EXPECT_TRUE(sel().codes.empty());
  // Turning keeps the camera where it is and moves only the target, unlike panning, which shifts
  // the camera itself.
  move(520, 400);
  EXPECT_TRUE(near(app.graphics->camera->getPosition(), position));
  EXPECT_FALSE(near(app.graphics->camera->getTarget(), target));
  send(irr::EMIE_RMOUSE_LEFT_UP, 520, 400);
  // The armed connector tool was interrupted, not ended. Releasing the right button must bring it
  // back without another key press.
  EXPECT_EQ(app.interactionState, STATE_CONNECTOR_ARMED);
}

TEST_F(ToolsTest, RightClickOnAnElementSelectsItAndOpensItsMenu) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(5, 0, 0));
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(b), nullptr));
  put(500, 400, elementId(a), vector3df());
  send(irr::EMIE_RMOUSE_PRESSED_DOWN, 500, 400);
  // The pressed element replaces the earlier selection, so the commands of the menu act on what
  // was clicked. The state stays idle, since this press is not the start of a turn.
  EXPECT_EQ(sel().codes, std::vector<uint32_t>{elementId(a)});
  EXPECT_TRUE(app.windowManager->popup.open);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
}

// ---- toolbar states and windows ----

TEST_F(ToolsTest, HeldToolbarButtonsReturnToTheArmedTool) {
  key(irr::KEY_F4);  // lightning connector armed
  ASSERT_EQ(app.interactionState, STATE_CONNECTOR_ARMED);
  struct Case {
    const char* what;
    int x;       // the toolbar group's picture
    int held;    // the state while the button is down
  };
  // The x values are spaced 24 pixels per toolbar group with a fixed offset inside the group:
  // "Undo" is at 233 and "Redo" at 257. They have to change if the order of the groups does.
  const Case cases[] = {
      {"Undo", 24 * 9 + 17, STATE_UNDO_HELD},
      {"Redo", 24 * 10 + 17, STATE_REDO_HELD},
      {"Show/Hide Hooks", 24 * 13 + 17, STATE_TOGGLE_HELD},
      {"Copy", 24 * 6 + 17, STATE_COPY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    press(c.x, 33);
    EXPECT_EQ(app.interactionState, c.held);
    release(c.x, 33);
    const WindowManager& wm = *app.windowManager;
    // The active group is used as an index in the next line, so a negative value has to end the
    // test here.
    ASSERT_GE(wm.activeGroup[0], 0);
    const ToolbarGroup& g = wm.toolbar[wm.activeGroup[0]];
    if (c.held == STATE_COPY) {
      // A one-shot tool ends in the move tool.
      EXPECT_EQ(app.interactionState, STATE_IDLE);
      EXPECT_EQ(g.options[g.selected].commandId, CMD_GRAB_MOVE);
    } else {
      // Held buttons act only while they are down. The toolbar must show the lightning connector
      // again, in step with the interaction state, or the picture and the tool would disagree.
      EXPECT_EQ(app.interactionState, STATE_CONNECTOR_ARMED);
      EXPECT_EQ(g.options[g.selected].commandId, CMD_LIGHTNING);
    }
  }
}

TEST_F(ToolsTest, CreateTextArmsItsToolAndAClickMakesASelectedBoxThatFollowsThePointer) {
  press(24 * 2 + 17, 33);  // "Create Text"
  release(24 * 2 + 17, 33);
  EXPECT_TRUE(host.messages.empty()) << "the tool has its feature";
  ASSERT_EQ(app.interactionState, STATE_CREATE_TEXT);
  const int changes = app.changeTracker->changeCount();
  press(400, 400);
  EXPECT_EQ(app.interactionState, STATE_MOVE) << "the new box follows the pointer";
  release(400, 400);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  // One new box leaves ten entries in the vector, so its size is not the number of boxes. Whether
  // an entry is in use is told by its pointer, checked next.
  ASSERT_EQ(app.diagram->textElements.size(), 10u);
  ASSERT_TRUE(app.diagram->textElements[0]);
  EXPECT_EQ(*app.diagram->textElements[0]->text, "Add text here");
  EXPECT_EQ(app.diagram->textElements[0]->selected, 1);
  EXPECT_EQ(app.changeTracker->changeCount(), changes + 1) << "one change: the new box (it did not move)";
  EXPECT_EQ(app.changeTracker->changes.back()->kind, 224);
}

TEST_F(ToolsTest, DraggingAWindowByItsTitleBarMovesItWithThePointer) {
  Window& w = app.fixedWindows[WIN_CONNECTOR_SETTINGS];
  ASSERT_TRUE(app.windowManager->openWindow(w, host.time));
  // Copies taken before the drag, because the window is held by reference and its own values
  // change with it.
  const int left = w.left, top = w.top;
  // The title bar is taken 40 pixels from the left and 5 from the top. Moving to (70, 25) in the
  // same terms is a step of (30, 20), and the window must take exactly that step.
  press(left + 40, top + 5);
  ASSERT_EQ(app.interactionState, STATE_WINDOW_DRAG);
  move(left + 70, top + 25);
  EXPECT_EQ(w.left, left + 30);
  EXPECT_EQ(w.top, top + 20);
  // Upwards past y 46 the window stops and so does the pointer's reference.
  move(left + 70, 0);
  // Following the pointer to y 0 with the grip 5 pixels down would put the top at -5. The limit
  // holds it at 46 or more, clear of the toolbar.
  EXPECT_GT(w.top, 46 - 1);
  release(left + 70, 0);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  EXPECT_EQ(usedElementCount(), 0);
}

TEST_F(ToolsTest, AStateResetMidDragTakesThePreviewsAwayAtTheNextFrame) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  key(irr::KEY_F2);
  press(300, 300);
  ASSERT_TRUE(app.windowManager->rubberBand);
  app.interactionState = STATE_IDLE;  // as a window resize does
  // Changing the state directly skips the tool's own ending, so the rubber band is still shown at
  // this point. The frame step compares the two and removes what no longer belongs to a running
  // drag.
  diagramModeFrame(app, host, host.time);
  EXPECT_FALSE(app.windowManager->rubberBand);
  key(irr::KEY_F3);
  put(500, 400, elementId(a), vector3df());
  press(500, 400);
  move(600, 300);
  ASSERT_TRUE(toolStateOf(app).previewShown);
  app.interactionState = STATE_IDLE;
  diagramModeFrame(app, host, host.time);
  EXPECT_FALSE(toolStateOf(app).previewShown);
  // The button is still down when the state is reset. Its late release must not complete the
  // connector, although the drag started on a valid element.
  release(600, 300);
  EXPECT_EQ(liveConnectorCount(), 0);
}

// ---- keys ----

TEST_F(ToolsTest, FunctionKeysArmTheToolsAndSelectTheirToolbarOption) {
  struct Case {
    irr::EKEY_CODE key;
    int state;
    int32_t command;
  };
  const Case cases[] = {
      {irr::KEY_F3, STATE_CONNECTOR_ARMED, 157}, {irr::KEY_F4, STATE_CONNECTOR_ARMED, 158},
      {irr::KEY_F5, STATE_CONNECTOR_ARMED, 159}, {irr::KEY_F6, STATE_CONNECTOR_ARMED, 160},
      {irr::KEY_F7, STATE_BEND_ARMED, 161},      {irr::KEY_F2, STATE_SELECT_ARMED, 155},
      {irr::KEY_F1, STATE_IDLE, 176},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_FALSE(key(c.key));
    EXPECT_EQ(app.interactionState, c.state);
    const WindowManager& wm = *app.windowManager;
    ASSERT_GE(wm.activeGroup[0], 0);
    const ToolbarGroup& g = wm.toolbar[wm.activeGroup[0]];
    EXPECT_EQ(g.options[g.selected].commandId, c.command);
  }
  // F6 was the last connector key in the table. The bend, select and move keys pressed after it
  // leave the chosen connector type as it was.
  EXPECT_EQ(toolStateOf(app).connectorType, 3);
  // Keys are ignored while a drag is in progress.
  const int32_t a = addDevice(vector3df(0, 0, 0));
  put(500, 400, elementId(a), vector3df());
  // The table ends with F1, which leaves the idle state, so this press starts a move. The key that
  // follows must not replace the tool while the button is down.
  press(500, 400);
  key(irr::KEY_F3);
  EXPECT_EQ(app.interactionState, STATE_MOVE);
  release(500, 400);
}

TEST_F(ToolsTest, DigitKeysExpandAnExistingMeshGroup) {
  key(irr::KEY_KEY_1);
  EXPECT_EQ(app.windowManager->meshPanel.expandedGroup, 0);
  // A digit without a group behind it leaves the panel alone: the open group is neither changed
  // nor collapsed.
  key(irr::KEY_KEY_5);  // only one group is loaded
  EXPECT_EQ(app.windowManager->meshPanel.expandedGroup, 0);
}

TEST_F(ToolsTest, DeleteKeyDeletesTheSelectionInOneUndoableStep) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(6, 0, 0));
  addConnector(d(), a, 0, b, 1, ShapeLine, Rgb{1, 1, 1}, 0.5f, vector3df(), vector3df());
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(a), nullptr));
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(b), nullptr));
  // Deleting two devices also takes away the connector between them. All three belong to one
  // change, so the single undo below must return both devices and the connector with valid
  // references.
  key(irr::KEY_DELETE);
  EXPECT_EQ(usedElementCount(), 0);
  EXPECT_EQ(liveConnectorCount(), 0);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  expectInvariants();
  ASSERT_TRUE(history().undo(d(), app.meshLibrary.get()));
  EXPECT_EQ(usedElementCount(), 2);
  EXPECT_EQ(liveConnectorCount(), 1);
  expectInvariants();
}

TEST_F(ToolsTest, ANewDiagramStartsWithAnEmptySelection) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  ASSERT_TRUE(addToSelection(d(), sel(), elementId(a), nullptr));
  app.diagram = std::make_unique<Diagram>();  // another document, with an element in slot 0
  const int32_t b = addDevice(vector3df(0, 0, 0));
  // The new device has the same slot and therefore the same id as the one selected before. Only if
  // the selection is tied to the diagram, and not just to ids, does the delete key leave it alone.
  ASSERT_EQ(b, a);
  EXPECT_TRUE(sel().codes.empty());
  key(irr::KEY_DELETE);
  EXPECT_EQ(usedElementCount(), 1);
}

// ---- descriptions ----

TEST_F(ToolsTest, MouseOverDescriptionsAppear200MsLaterAndFollowTheObject) {
  const int32_t a = addDevice(vector3df(0, 0, 0));
  const int32_t b = addDevice(vector3df(6, 0, 0));
  setElementName(d(), a, "core-1");
  ASSERT_TRUE(setElementL3Kind(d(), b, L3KindDevice));
  // The second device is given a layer 3 record with an address, so the two devices need different
  // kinds of description: a plain name for one, the management address for the other.
  d().elementSlots[b]->l3Device->mgmtIPv4 = {10, 1, 2, 3};
  const int32_t c = addConnector(d(), a, -1, b, -1, ShapeLine, Rgb{1, 1, 1}, 0.5f, vector3df(), vector3df());
  put(500, 400, elementId(a), vector3df());
  put(502, 400, elementId(a), vector3df());
  put(600, 400, elementId(b), vector3df());
  put(700, 400, segmentId(c, 0), vector3df());
  const InfoOverlay& o = app.windowManager->overlay;

  move(500, 400);
  EXPECT_EQ(o.mode, OVERLAY_ELEMENT);
  EXPECT_STREQ(o.name, "core-1");
  // The stored time is when the description is due, not when the pointer arrived: 10000 + 200 =
  // 10200.
  EXPECT_EQ(o.setTime, host.time + 200);
  host.time += 50;
  move(502, 400);  // the same object: the description is not restarted
  // The clock is now at 10050, but the due time must still be 10200. Starting again at each pixel
  // would keep the description from appearing while the pointer moves over one object.
  EXPECT_EQ(o.setTime, host.time - 50 + 200);
  move(600, 400);
  EXPECT_EQ(o.mode, OVERLAY_DEVICE);
  EXPECT_STREQ(o.line2, "Mgmt IP: 10.1.2.3");
  move(700, 400);
  EXPECT_EQ(o.mode, OVERLAY_CONNECTOR);
  move(800, 400);  // the floor
  EXPECT_EQ(o.mode, OVERLAY_NONE);
  app.settings.showDescriptionOnMouseOver = 0;
  move(500, 400);
  // The pointer is over a named element again, so only the setting can be the reason that nothing
  // is shown.
  EXPECT_EQ(o.mode, OVERLAY_NONE);
}

// ---- mesh groups ----

TEST_F(ToolsTest, DeletingAMeshGroupInUseShowsTheMessageAndAFreeOneRenumbersTheOthers) {
  ASSERT_TRUE(loadPredefinedMeshGroup(*app.meshLibrary, app.installPath, 3));
  // The fixture filled the catalogue when only one group was loaded. It is filled again so that
  // the panel knows the second group too.
  fillMeshPanel();
  const int32_t inFirst = addDevice(vector3df(0, 0, 0));
  // Expand group 0 (in use) and press its "DELETE".
  press(50, 60);
  release(50, 60);
  // The press must change nothing in the library while a device uses a mesh of the group. Deleting
  // would leave that device with a reference to a mesh that is gone.
  press(160, 56 + 400 + 5);
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Error|This MeshGroup is being used in the diagram.");
  EXPECT_EQ(app.meshLibrary->groupCount(), 2);

  // An element of the second group, the first group emptied: removing the first keeps the
  // second group's element on its own mesh.
  app.modalState = MODAL_NONE;
  // Uses the first mesh of group 1. Once group 0 is removed, that group becomes number 0 and this
  // reference has to be rewritten to match.
  const int32_t inSecond = addElement(d(), vector3df(3, 0, 0), vector3df(), vector3df(), Rgb{}, meshRefOf(1, 0),
                                      app.meshLibrary.get());
  ASSERT_GE(inSecond, 0);
  ASSERT_TRUE(deleteElement(d(), inFirst));
  press(50, 60);
  release(50, 60);
  ASSERT_EQ(app.windowManager->meshPanel.expandedGroup, 0);
  press(160, 56 + 400 + 5);
  EXPECT_EQ(app.meshLibrary->groupCount(), 1);
  // The element still uses the same mesh, but its reference has changed from group 1 to group 0.
  // An old reference would point past the last group.
  EXPECT_EQ(d().elementSlots[inSecond]->meshRef, meshRefOf(0, 0));
  // The panel's catalogue has to lose its entry as part of the deletion; the test does not refill
  // it here.
  EXPECT_EQ(app.windowManager->meshCatalog.groups.size(), 1u);
  expectInvariants();
}


// ---- a whole session ----

// The selection look is not part of the document: snapshots leave it out.
testing::DiagramSnapshot documentOf(const Diagram& d) {
  // Works on a copy, so the diagram keeps its selection. Undo and redo are not expected to restore
  // what was selected, and without clearing these marks two equal documents would differ. Bend
  // points carry marks of their own.
  testing::DiagramSnapshot s = testing::snapshotOf(d);
  for (auto& e : s.elements) e.second.selected = 0;
  for (auto& c : s.connectors) {
    c.second.selected = 0;
    std::fill(c.second.pointSelected.begin(), c.second.pointSelected.end(), 0);
  }
  return s;
}

// Builds a small network with the tools and keeps a snapshot after each step. It then walks the
// history back and forward, comparing each state with its snapshot, so a change that restores too
// little shows up at the step that caused it.
TEST_F(ToolsTest, ASmallNetworkBuiltWithTheToolsUndoesToEmptyAndRedoesStepByStep) {
  std::vector<testing::DiagramSnapshot> after{documentOf(d())};  // after[k]: k changes applied
  auto step = [&](const char* what, int changes) {
    SCOPED_TRACE(what);
    // The last snapshot's index is the position before the step. After placing A there is one
    // snapshot, so the position must be 0 + 1 = 1, and the document is then stored as after[1].
    // Steps must be checked in order and none left out.
    EXPECT_EQ(history().position, static_cast<int32_t>(after.size()) - 1 + changes) << what;
    expectInvariants();
    while (static_cast<int32_t>(after.size()) <= history().position) after.push_back(documentOf(d()));
  };
  // The group is clicked only when it is not open already, since a click on an open group would
  // collapse it and leave no icon to press.
  auto placeAt = [&](int x, int y) {
    if (app.windowManager->meshPanel.expandedGroup != 0) {
      press(50, 60);
      release(50, 60);
    }
    press(30, 56 + 25 + 10);
    move(x, y);
    release(x, y);
  };
  // Three devices from the mesh panel.
  placeAt(500, 400);
  step("placed A", 1);
  placeAt(700, 400);
  step("placed B", 1);
  placeAt(500, 200);
  ASSERT_EQ(usedElementCount(), 3);
  step("placed C", 1);
  const int32_t A = 0, B = 1, C = 2;

  // A connector from A's hook 0 to B's hook 1.
  key(irr::KEY_F3);
  // The hook markers get pixels of their own beside the devices, leaving the pixels where the
  // devices were placed free for later entries.
  put(510, 410, hookMarkerId(A, 0), vector3df());
  put(690, 410, hookMarkerId(B, 1), vector3df());
  drag(510, 410, 690, 410);
  ASSERT_EQ(liveConnectorCount(), 1);
  EXPECT_EQ(d().connectorSlots[0]->hook2, 1);
  step("linked hook to hook", 1);

  // A bend on it, dragged over the floor.
  key(irr::KEY_F7);
  put(600, 405, segmentId(0, 0), vector3df(1, 0.3f, 0));
  press(600, 405);
  // Checked between press and release, because inserting the point and moving it are two separate
  // changes.
  step("bent", 1);
  move(600, 450);
  release(600, 450);
  ASSERT_EQ(d().connectorSlots[0]->pointCount, 1);
  // Pixel (600, 450) is the floor point (1, 0, -0.5). A dragged bend point is raised by 0.02, so
  // that it does not lie in the floor.
  EXPECT_TRUE(near(d().connectorSlots[0]->points[0].position, floorAt(600, 450).point + vector3df(0, 0.02f, 0)));
  step("moved the bend point", 1);

  // C bound onto A by its hook 0 to A's hook 1.
  put(505, 205, hookMarkerId(C, 0), vector3df());
  put(520, 400, hookMarkerId(A, 1), vector3df());
  drag(505, 205, 520, 400);
  EXPECT_TRUE(near(elementHookWorldPosition(d(), C, 0), elementHookWorldPosition(d(), A, 1)));
  step("bound C onto A", 1);

  // The root A moved with "Move" (chosen in the move group's option list): C follows on its hook.
  press(29, 33);
  press(17, 44 + 9);
  release(17, 44 + 9);
  ASSERT_EQ(app.grabMoveDefault, 0);
  put(500, 400, elementId(A), vector3df());
  drag(500, 400, 530, 380);
  // The drag is 30 pixels right and 20 up, which gives 0.3 in x and 0.2 in z. The height is taken
  // from the element itself, so this line checks the horizontal movement only.
  EXPECT_TRUE(near(d().elementSlots[A]->position, floorAt(500, 400).point + vector3df(0.3f, 0, 0.2f) +
                                                      vector3df(0, d().elementSlots[A]->position.Y, 0)));
  // C was not selected for this drag. It has to be carried along through its binding, and that
  // must not add a change of its own.
  EXPECT_TRUE(near(elementHookWorldPosition(d(), C, 0), elementHookWorldPosition(d(), A, 1)));
  step("moved the root", 1);

  // Rotated and scaled.
  put(501, 390, elementPartId(A, PartRotateHandle), vector3df());
  drag(501, 390, 541, 390);
  EXPECT_NEAR(d().elementSlots[A]->rotation.Y, -20.0f, 1e-3f);
  EXPECT_NEAR(d().elementSlots[C]->rotation.Y, -20.0f, 1e-3f);  // bound elements turn along
  EXPECT_TRUE(near(elementHookWorldPosition(d(), C, 0), elementHookWorldPosition(d(), A, 1)));
  step("rotated A", 1);
  // B has not moved since it was placed, and this handle pixel is near its place on the screen.
  // Only the table decides what is hit, so the nearness is for the reader.
  put(701, 390, elementPartId(B, PartScaleHandle), vector3df());
  drag(701, 390, 751, 390);
  step("scaled B", 1);

  // A copied and pasted (at the floor under the screen centre), then B deleted.
  put(500, 400, elementId(A), vector3df());
  // A click to select A, because copy works on the selection. Copying records nothing; the single
  // change counted below is the paste.
  drag(500, 400, 500, 400);
  key(irr::KEY_KEY_C, true);
  key(irr::KEY_KEY_V, true);
  EXPECT_EQ(usedElementCount(), 4);
  step("copied and pasted A", 1);
  put(700, 400, elementId(B), vector3df());
  drag(700, 400, 700, 400);
  key(irr::KEY_DELETE);
  EXPECT_EQ(usedElementCount(), 3);
  EXPECT_EQ(liveConnectorCount(), 0);  // B's connector went with it
  step("deleted B", 1);

  // Group 1 through the toolbar's option list: the drawn objects are no longer editable.
  press(24 * 11 + 29, 33);  // the group's arrow unrolls its options
  // The options are 19 pixels apart, so this is the second one at y 72. The first, pressed further
  // down to return to group 0, is at y 53.
  press(24 * 11 + 17, 44 + 19 + 9);
  EXPECT_EQ(d().activeGroup, 1);
  EXPECT_FALSE(d().elementSlots[A]->editable);
  put(500, 400, 0, vector3df());  // A is filtered out of picks now
  drag(500, 400, 500, 400);
  EXPECT_TRUE(sel().codes.empty());
  press(24 * 11 + 29, 33);
  press(24 * 11 + 17, 44 + 9);
  ASSERT_EQ(d().activeGroup, 0);
  // Switching the active group twice and clicking on nothing must not enter the history. Otherwise
  // the snapshots and positions would no longer match in the loops below.
  EXPECT_EQ(history().position, static_cast<int32_t>(after.size()) - 1);

  // Every step back to the empty diagram, then forward again.
  const int32_t total = history().position;
  for (int32_t k = total; k > 0; --k) {
    ASSERT_TRUE(history().undo(d(), app.meshLibrary.get())) << history().message;
    // Undoing change k must give the document as it was after k - 1 changes. The small tolerance
    // is for positions and angles that are calculated again and may differ in their last digits.
    const std::string diff = testing::diffSnapshots(documentOf(d()), after[k - 1], 1e-4f);
    EXPECT_TRUE(diff.empty()) << "undo to " << k - 1 << ": " << diff;
    expectInvariants();
  }
  EXPECT_EQ(usedElementCount(), 0);
  // Redo number k moves the history from k - 1 to k, so it is compared with after[k]. It starts
  // from the empty diagram that the undo loop left behind.
  for (int32_t k = 1; k <= total; ++k) {
    ASSERT_TRUE(history().redo(d(), app.meshLibrary.get())) << history().message;
    const std::string diff = testing::diffSnapshots(documentOf(d()), after[k], 1e-4f);
    EXPECT_TRUE(diff.empty()) << "redo to " << k << ": " << diff;
    expectInvariants();
  }
}

}  // namespace
}  // namespace topo
