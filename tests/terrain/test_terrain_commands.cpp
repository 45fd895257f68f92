// The floor and elevation commands as the user reaches them: the "Terrain Settings" window, the
// texture files, the five elevation tools, the elevation context menu and its window, each with
// its undo step, on a NULL-driver diagram mode.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdio>
#include <fstream>

#include "editing/commands_edit.h"
#include "editing/context_menus.h"
#include "editing/menus.h"
#include "model/pick.h"
#include "history/change_terrain.h"
#include "scene/terrain.h"
#include "terrain/elevation_ops.h"
#include "terrain/elevation_tools.h"
#include "terrain/elevation_window.h"
#include "terrain/terrain_commands.h"
#include "terrain/terrain_nodes.h"
#include "terrain/terrain_window.h"
#include "tests/editing/test_commands_fixture.h"

using namespace irr;

namespace topo::testing {
namespace {

// Drives the floor and elevation commands through the same entry points as user input, then checks
// the records, the scene nodes and the undo history they leave. clickRow turns a widget and row
// into a screen position and sends the resulting hit to the diagram mode; dragTool arms a tool,
// fixes what the pick returns, and plays press, move and release. Undo and redo are mostly judged
// by comparing the record text from recordsNow before and after. The constructor must give the
// floor its settings and textures first, since the expected list rows and materials follow from
// them. The last test needs no fixture and calls the elevation form functions directly.
class TerrainCommandsTest : public CommandsTest {
 protected:
  TerrainCommandsTest() {
    GraphicsContext& g = *app.graphics;
    // The textures get distinct names and pointers, so a test can tell from a material which floor
    // texture was applied.
    for (int i = 0; i < 4; ++i)
      g.floorTextures[i] = g.driver->addTexture(core::dimension2du(8, 8), ("floor" + std::to_string(i)).c_str());
    g.elevationTexture = g.driver->addTexture(core::dimension2du(8, 8), "elevation");
    // Shape 0, one level, size 25 by 25, 50 by 50 tiles, height 5 and texture 0. The first test's
    // expected list rows depend on these numbers.
    setTerrain(diagram(), &g, 0, 1, TerrainNodeId, 25, 25, 50, 50, 5, 0);
    // The process id keeps test processes that run at the same time out of each other's picture
    // files.
    folder = ::testing::TempDir() + "terrain_commands_" + std::to_string(::getpid());
    mkdir(folder.c_str(), 0700);
  }
  ~TerrainCommandsTest() override {
    // The pick source outlives a single drag, so it is taken out here; otherwise a later test
    // would still pick through the one set by dragTool.
    setPickSource(nullptr);
    // Runs before the base fixture's destructor, so the terrain nodes are released while the
    // graphics context still exists.
    app.terrainNodes.reset();
  }

  // A click on row `row` of an option list (or on any other widget) of a window shown by the
  // manager, handed to the diagram mode as the dispatcher hands it.
  void clickRow(Window& w, uint16_t widgetId, int row) {
    // A closed window is opened first, so a test may click without running the menu command. The
    // ASSERT lines here leave only this helper: the calling test goes on after a failure.
    if (!app.windowManager->isOpen(w)) {
      ASSERT_TRUE(app.windowManager->openWindow(w, host.time));
    }
    const Widget* target = nullptr;
    for (const auto& wd : w.widgets)
      if (wd->id == widgetId) target = wd.get();
    ASSERT_NE(target, nullptr) << "widget " << widgetId;
    const int x = w.left + (target->left + target->right) / 2;
    // Widget positions are relative to the area below the title bar. List rows are 15 pixels high
    // and 7 is about the middle of one, so row 2 is clicked 37 pixels below the top of the list. A
    // negative row means the middle of the widget, as for a button.
    const int y = w.top + kTitleBarHeight + (row < 0 ? (target->top + target->bottom) / 2 : target->top + 15 * row + 7);
    UiHit hit;
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    // Proves that the click landed on the intended widget and not on a neighbour or one lying over
    // it, before the event is passed on.
    ASSERT_EQ(focusedWidgetId(w), widgetId);
    diagramWindowEvent(app, host, hit);
  }
  int32_t selected(const Window& w, uint16_t id) {
    // A missing list gives -99, which matches no row, so the comparison in the test fails instead
    // of a null pointer being read.
    const auto* list = widgetDataAs<OptionListData>(w, id);
    return list ? list->selected : -99;
  }
  scene::ISceneNode* node(int32_t id) { return app.graphics->sceneManager->getSceneNodeFromId(id); }
  std::string recordsNow() { return terrainRecordsText(diagram()); }

  // A small picture the driver can read, and a file it cannot.
  std::string writePicture(const char* name) {
    // The 4 by 2 size is what the floor picture test later looks for in the saved image.
    // createImage hands over a reference, which the drop below gives back once the file is
    // written.
    video::IImage* image = app.graphics->driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 2));
    image->fill(video::SColor(255, 200, 100, 50));
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(app.graphics->driver->writeImageToFile(image, path.c_str()));
    image->drop();
    return path;
  }
  std::string writeJunk(const char* name) {
    const std::string path = folder + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is handed to the file chooser. The callers give it a picture extension, so the content
    // and not the name makes the read fail.
    std::ofstream(path) << "this is no picture";
    return path;
  }

  // Presses, drags by (dx, dy) pixels in one move, and releases with the armed tool.
  void dragTool(int32_t command, int64_t pickCode, core::vector3df point, int dx, int dy) {
    runMenuCommand(app, host, command);
    // Captured by value because the source is still installed after this function returns. It
    // ignores the mouse position: the same code and point come back wherever the pointer is, so
    // only dx and dy shape the result.
    setPickSource([pickCode, point](AppState&, int, int) { return ScenePick{pickCode, point}; });
    leftButtonDown(app, host, 400, 300, false);
    mouseMoved(app, host, 400 + dx, 300 + dy);
    leftButtonUp(app, host, 400 + dx, 300 + dy);
  }

  std::string folder;
};

TEST_F(TerrainCommandsTest, TerrainWindowListsShowTheSettingsAndEachChangeIsOneUndoStep) {
  runMenuCommand(app, host, CMD_TERRAIN);
  Window& w = fixed(WIN_TERRAIN);
  ASSERT_TRUE(app.windowManager->isOpen(w));
  EXPECT_STREQ(w.title, "Terrain Settings");
  EXPECT_EQ(selected(w, TERRAIN_WIDTH), 2);    // 25
  EXPECT_EQ(selected(w, TERRAIN_TILES_X), 6);  // 50
  EXPECT_EQ(selected(w, TERRAIN_LEVELS), 0);
  EXPECT_EQ(selected(w, TERRAIN_HEIGHT), 0);
  EXPECT_EQ(selected(w, TERRAIN_TEXTURE), 0);
  const std::string empty = recordsNow();

  // Rows count from 0 while levels count from 1, so row 2 gives three levels. Each of the three
  // clicks must add a step of its own, which is why the history position is 3 below.
  clickRow(w, TERRAIN_LEVELS, 2);
  clickRow(w, TERRAIN_SHAPE, 1);
  clickRow(w, TERRAIN_TEXTURE, 1);
  EXPECT_EQ(diagram().floor.nlevels, 3);
  EXPECT_EQ(diagram().floor.shape, TerrainPiramid);
  EXPECT_EQ(diagram().floor.texture, 1);
  EXPECT_EQ(app.changeTracker->position, 3);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeFloorSettings);
  ASSERT_NE(node(TerrainNodeId), nullptr);
  // The terrain node is itself the lowest level and the other levels are its children: three
  // levels give two children, and one level gives none.
  EXPECT_EQ(node(TerrainNodeId)->getChildren().size(), 2u);
  EXPECT_EQ(static_cast<scene::IMeshSceneNode*>(node(TerrainNodeId))->getMaterial(0).getTexture(0),
            app.graphics->floorTextures[1]);
  // The window was laid out again with the new values and stays open.
  EXPECT_TRUE(app.windowManager->isOpen(w));
  EXPECT_EQ(selected(w, TERRAIN_LEVELS), 2);
  EXPECT_EQ(selected(w, TERRAIN_SHAPE), 1);
  const std::string pyramid = recordsNow();

  // One undo for each click. The text must equal the one taken before the first click, and the
  // scene and the open window must follow the records back.
  for (int i = 0; i < 3; ++i) undoChange(app, host);
  EXPECT_EQ(recordsNow(), empty);
  EXPECT_EQ(node(TerrainNodeId)->getChildren().size(), 0u);
  EXPECT_EQ(selected(w, TERRAIN_LEVELS), 0) << "the open window shows the undone settings";
  EXPECT_EQ(selected(w, TERRAIN_TEXTURE), 0);
  EXPECT_TRUE(app.windowManager->isOpen(w));
  for (int i = 0; i < 3; ++i) redoChange(app, host);
  EXPECT_EQ(recordsNow(), pyramid);
  EXPECT_EQ(node(TerrainNodeId)->getChildren().size(), 2u);
  expectInvariants();
}

TEST_F(TerrainCommandsTest, AListChangeKeepsTheSettingsItDoesNotShow) {
  // A width of 30 shows as "25"; choosing another texture must not make it 25.
  ASSERT_TRUE(setTerrain(diagram(), app.graphics.get(), 0, 1, TerrainNodeId, 30, 40, 7, 9, 3, 0));
  runMenuCommand(app, host, CMD_TERRAIN);
  clickRow(fixed(WIN_TERRAIN), TERRAIN_TEXTURE, 3);
  EXPECT_EQ(diagram().floor.texture, 3);
  EXPECT_EQ(diagram().floor.sx, 30.0f);
  EXPECT_EQ(diagram().floor.sy, 40.0f);
  EXPECT_EQ(diagram().floor.tx, 7.0f);
  EXPECT_EQ(diagram().floor.height, 3.0f);
  // Choosing the entry already selected changes nothing and records nothing.
  const int32_t before = app.changeTracker->position;
  // Clicks the selected row again: the position must not move, or undo would have a step with no
  // visible effect.
  clickRow(fixed(WIN_TERRAIN), TERRAIN_TEXTURE, 3);
  EXPECT_EQ(app.changeTracker->position, before);
}

TEST_F(TerrainCommandsTest, CustomFloorWithoutAPictureIsRefusedAndChangesNothing) {
  runMenuCommand(app, host, CMD_TERRAIN);
  clickRow(fixed(WIN_TERRAIN), TERRAIN_TEXTURE, 2);  // WORLD
  const std::string world = recordsNow();
  // Taken after the WORLD choice, which is a step itself, so the comparison below sees just the
  // refused click.
  const int32_t steps = app.changeTracker->position;
  clickRow(fixed(WIN_TERRAIN), TERRAIN_TEXTURE, 4);  // CUSTOM, none loaded
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "Terrain error");
  EXPECT_EQ(lastMessage()->line1, "Custom texture not loaded or invalid parameter.");
  EXPECT_EQ(recordsNow(), world);
  EXPECT_EQ(app.changeTracker->position, steps);
  EXPECT_EQ(selected(fixed(WIN_TERRAIN), TERRAIN_TEXTURE), 2) << "the window shows what is applied";
}

TEST_F(TerrainCommandsTest, FloorPictureFromTheFileChooser) {
  runMenuCommand(app, host, CMD_TERRAIN);
  // The load control is a button, not a list, hence row -1 for its middle.
  clickRow(fixed(WIN_TERRAIN), TERRAIN_LOAD_TEXTURE, -1);
  EXPECT_EQ(app.modalState, MODAL_FLOOR_TEXTURE);
  ASSERT_TRUE(app.fileChooser);
  EXPECT_TRUE(app.fileChooser->isPending());

  // A file the driver cannot read: the message, and nothing changes.
  fileChosen(app, host, writeJunk("broken.png"));
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  EXPECT_EQ(lastMessage()->title, "ERROR IN TERRAIN TEXTURE");
  EXPECT_EQ(lastMessage()->line1, "There was an error reading that texture.");
  EXPECT_EQ(app.graphics->customFloorTexture, nullptr);
  EXPECT_FALSE(app.floorImage.present());
  // Stands in for the user closing the message, so that the MODAL_NONE expected after the good
  // file comes from that load and not from a leftover state.
  app.modalState = MODAL_NONE;

  clickRow(fixed(WIN_TERRAIN), TERRAIN_LOAD_TEXTURE, -1);
  fileChosen(app, host, writePicture("stones.png"));
  EXPECT_EQ(app.modalState, MODAL_NONE);
  ASSERT_NE(app.graphics->customFloorTexture, nullptr);
  EXPECT_EQ(app.graphics->customFloorTextureName, "stones.png");
  EXPECT_TRUE(app.floorImage.present()) << "the diagram file saves its pixels";
  EXPECT_EQ(app.floorImage.image.width, 4);
  EXPECT_STREQ(widgetText(fixed(WIN_TERRAIN), TERRAIN_CUSTOM_NAME), "stones.png");
  EXPECT_EQ(app.changeTracker->position, 0) << "loading a floor picture is no undo step";

  // The same row that is refused without a picture is accepted now that one is loaded, and this is
  // the first change to the floor settings in this test.
  clickRow(fixed(WIN_TERRAIN), TERRAIN_TEXTURE, 4);
  EXPECT_EQ(diagram().floor.texture, CustomFloorTexture);
  EXPECT_EQ(static_cast<scene::IMeshSceneNode*>(node(TerrainNodeId))->getMaterial(0).getTexture(0),
            app.graphics->customFloorTexture);
}

TEST_F(TerrainCommandsTest, CreatingAnElevationByDraggingIsOneStep) {
  const std::string empty = recordsNow();
  // Width 2 grows by 0.1 a pixel across, depth 0.2 by 0.1 a pixel upwards.
  dragTool(CMD_CREATE_ELEVATION, PickFloor, {3, 0, -2}, 30, -18);
  ASSERT_EQ(diagram().elevations.size(), 1u);
  const Elevation* e = diagram().elevations[0].get();
  ASSERT_NE(e, nullptr);
  // 30 pixels across give 2 + 3.0 = 5.0 and 18 pixels upwards give 0.2 + 1.8 = 2.0. The tolerance
  // allows for float rounding; the centre is compared exactly because it is the picked point
  // unchanged.
  EXPECT_NEAR(e->width, 5.0f, 1e-4f);
  EXPECT_NEAR(e->depth, 2.0f, 1e-4f);
  EXPECT_EQ(e->centreX, 3.0f);
  EXPECT_EQ(e->centreZ, -2.0f);
  // Node ids start at 0x06000000 and the slot is added, so this is slot 0. The pick code of an
  // elevation is the same number.
  EXPECT_EQ(e->nodeId, 0x06000000);
  // The create tool disarms itself after a drag, unlike the four tools that change an elevation.
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeElevationAdded);
  ASSERT_NE(node(0x06000000), nullptr);
  const std::string made = recordsNow();

  undoChange(app, host);
  EXPECT_EQ(recordsNow(), empty);
  EXPECT_EQ(node(0x06000000), nullptr);
  redoChange(app, host);
  EXPECT_EQ(recordsNow(), made);
  EXPECT_NE(node(0x06000000), nullptr);
  expectInvariants();

  // Not over the floor (nothing, or an object): no elevation.
  dragTool(CMD_CREATE_ELEVATION, -1, {0, 0, 0}, 10, 10);
  // 0x06000000 is the elevation made above: dragging on top of it must not create another, so the
  // count stays at 1.
  dragTool(CMD_CREATE_ELEVATION, 0x06000000, {0, 0, 0}, 10, 10);
  EXPECT_EQ(app.changeTracker->changeCount(), 1);
}

TEST_F(TerrainCommandsTest, TheFourDragToolsChangeAnElevationAndStayArmed) {
  dragTool(CMD_CREATE_ELEVATION, PickFloor, {0, 0, 0}, 0, -8);
  // A copy, not a reference, because the tools below change the record in slot 0.
  const Elevation before = *diagram().elevations[0];
  const struct {
    int32_t command;
    int armed;
  } tools[] = {{CMD_MOVE_ELEVATION, STATE_ELEVATION_MOVE},
               {CMD_RESIZE_ELEVATION, STATE_ELEVATION_RESIZE},
               {CMD_HEIGHT_ELEVATION, STATE_ELEVATION_HEIGHT},
               {CMD_TOP_ELEVATION, STATE_ELEVATION_TOP}};
  // states[0] is the elevation as created and states[i] the records after i tools. The undo and
  // redo loops below rely on this numbering.
  std::vector<std::string> states{recordsNow()};
  for (const auto& t : tools) {
    dragTool(t.command, 0x06000000, {0, 1, 0}, 40, -30);
    EXPECT_EQ(app.interactionState, t.armed);
    states.push_back(recordsNow());
    // Without this check, a tool that did nothing would still pass the round trip, as two equal
    // states compare equal.
    EXPECT_NE(states.back(), states[states.size() - 2]) << "tool " << t.command;
  }
  const Elevation& after = *diagram().elevations[0];
  EXPECT_NE(after.centreX, before.centreX);
  EXPECT_GT(after.width + after.depth, before.width + before.depth);
  // Only the height tool should change this value: 30 pixels upwards raise it by 0.3, or 0.01 a
  // pixel.
  EXPECT_NEAR(after.floorHeight, before.floorHeight + 0.3f, 1e-4f);
  EXPECT_NE(after.shiftX, 0.0f);
  // One step for the creation and one for each of the four tools.
  EXPECT_EQ(app.changeTracker->changeCount(), 5);
  // Stops at 1 so that the creation itself is not undone: the last pass must arrive at states[0],
  // with the elevation still there.
  for (int i = 4; i >= 1; --i) {
    undoChange(app, host);
    EXPECT_EQ(recordsNow(), states[static_cast<size_t>(i - 1)]);
  }
  for (int i = 1; i <= 4; ++i) {
    redoChange(app, host);
    EXPECT_EQ(recordsNow(), states[static_cast<size_t>(i)]);
  }
  // A drag that changed nothing records nothing; a press on something else starts no drag.
  dragTool(CMD_MOVE_ELEVATION, 0x06000000, {0, 1, 0}, 0, 0);
  dragTool(CMD_MOVE_ELEVATION, PickFloor, {0, 0, 0}, 20, 20);
  EXPECT_EQ(app.changeTracker->changeCount(), 5);
  EXPECT_EQ(recordsNow(), states.back());
}

TEST_F(TerrainCommandsTest, ContextMenuDeletesAndOpensTheWindow) {
  dragTool(CMD_CREATE_ELEVATION, PickFloor, {1, 0, 1}, 10, -10);
  dragTool(CMD_CREATE_ELEVATION, PickFloor, {8, 0, 1}, 10, -10);
  const std::string two = recordsNow();
  // The third argument is the elevation's slot and the last one the menu entry: 0 opens the
  // properties window, 1 deletes.
  elevationMenuCommand(app, host, 0, 0);
  const int32_t windowId = 0x09000000;
  ASSERT_NE(app.extraWindows.find(windowId), nullptr);
  EXPECT_STREQ(app.extraWindows.find(windowId)->title, "Elevation Properties");

  elevationMenuCommand(app, host, 0, 1);
  // Deleting empties the slot and does not shift the others, so the second elevation keeps its
  // index and node id.
  EXPECT_EQ(diagram().elevations[0], nullptr);
  EXPECT_EQ(node(0x06000000), nullptr);
  EXPECT_EQ(app.extraWindows.find(windowId), nullptr) << "the window of a deleted elevation goes";
  EXPECT_EQ(app.changeTracker->changes.back()->kind, ChangeElevationDeleted);
  undoChange(app, host);
  EXPECT_EQ(recordsNow(), two);
  EXPECT_NE(node(0x06000000), nullptr);
  redoChange(app, host);
  EXPECT_EQ(diagram().elevations[0], nullptr);
  // A new elevation takes the free slot again.
  dragTool(CMD_CREATE_ELEVATION, PickFloor, {4, 0, 4}, 0, -5);
  // Slot 0 is filled again instead of the array growing. The redo just before left it empty.
  EXPECT_NE(diagram().elevations[0], nullptr);
  expectInvariants();
}

TEST_F(TerrainCommandsTest, PropertiesWindowAppliesAsOneStep) {
  dragTool(CMD_CREATE_ELEVATION, PickFloor, {1, 0, 1}, 10, -10);
  const std::string made = recordsNow();
  ASSERT_TRUE(openElevationWindow(app, host, 0));
  Window* w = app.extraWindows.find(0x09000000);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(selected(*w, ELEVATION_KIND), 0);
  EXPECT_EQ(selected(*w, ELEVATION_TEXTURE_TYPE), 1) << "type 2 shows as Floor";
  EXPECT_EQ(selected(*w, ELEVATION_TILES_BY), 1) << "by size";
  EXPECT_STREQ(widgetText(*w, ELEVATION_TILES_X), "0.50");

  clickRow(*w, ELEVATION_KIND, 1);         // BUILDING
  clickRow(*w, ELEVATION_TILES_BY, 0);     // number of tiles: the fields swap
  // By size the field showed "0.50", a tile's size; by number it shows the tile count, 8. The same
  // field holds either, so text typed before the switch would have the other meaning.
  EXPECT_STREQ(widgetText(*w, ELEVATION_TILES_X), "8");
  setEditText(*w, ELEVATION_TILES_X, "12");
  setEditText(*w, ELEVATION_FLOORS, "3");
  clickRow(*w, ELEVATION_FLOOR_TEXTURE, 1);  // SAND
  EXPECT_EQ(diagram().elevations[0]->kind, 0) << "nothing changes before APPLY";
  clickRow(*w, ELEVATION_APPLY, -1);
  const Elevation& e = *diagram().elevations[0];
  EXPECT_EQ(e.kind, 1);
  EXPECT_EQ(e.floors, 3);
  // The type joins two choices: Floor by number of tiles is 1, while the Floor by size that the
  // window opened with is 2.
  EXPECT_EQ(e.textureType, 1);
  EXPECT_EQ(e.tilesX, 12);
  // This field was not edited, so it keeps the 8 it had.
  EXPECT_EQ(e.tilesZ, 8);
  EXPECT_EQ(e.floorTexture, 1);
  EXPECT_EQ(app.changeTracker->changes.back()->kind, ChangeElevationChanged);
  auto* n = static_cast<scene::IMeshSceneNode*>(node(0x06000000));
  ASSERT_NE(n, nullptr);
  // The mesh is built floor by floor with 84 vertices each, so three floors give 252. This shows
  // that the node was rebuilt and not just the record changed.
  EXPECT_EQ(n->getMesh()->getMeshBuffer(0)->getVertexCount(), 3u * 84u);
  EXPECT_EQ(n->getMaterial(1).getTexture(0), app.graphics->floorTextures[1]);
  const std::string applied = recordsNow();
  undoChange(app, host);
  EXPECT_EQ(recordsNow(), made);
  redoChange(app, host);
  EXPECT_EQ(recordsNow(), applied);
  // After the step the window of the elevation is shown again, built from the restored record.
  ASSERT_NE(app.extraWindows.find(0x09000000), nullptr);
  EXPECT_EQ(selected(*app.extraWindows.find(0x09000000), ELEVATION_KIND), 1);
}

TEST_F(TerrainCommandsTest, CustomTextureOnlyWithAPictureAndAReadablePicture) {
  dragTool(CMD_CREATE_ELEVATION, PickFloor, {1, 0, 1}, 10, -10);
  ASSERT_TRUE(openElevationWindow(app, host, 0));
  Window* w = app.extraWindows.find(0x09000000);
  clickRow(*w, ELEVATION_TEXTURE_TYPE, 2);
  EXPECT_STREQ(widgetText(*w, ELEVATION_TEXTURE_NAME), "No Texture Loaded");
  const int32_t steps = app.changeTracker->changeCount();
  const std::string before = recordsNow();
  clickRow(*w, ELEVATION_APPLY, -1);  // "Custom" and no picture: nothing at all is applied
  EXPECT_EQ(recordsNow(), before);
  EXPECT_EQ(app.changeTracker->changeCount(), steps);

  // Looked up again by id, because a window can be laid out or shown anew by the event just
  // handled; the old pointer is not relied on. The same is done after the picture is loaded.
  w = app.extraWindows.find(0x09000000);
  ASSERT_NE(w, nullptr);
  clickRow(*w, ELEVATION_LOAD_TEXTURE, -1);
  EXPECT_EQ(app.modalState, MODAL_ELEVATION_TEXTURE);
  fileChosen(app, host, writeJunk("junk.jpg"));
  EXPECT_EQ(lastMessage()->title, "ERROR IN ELEVATION TEXTURE");
  EXPECT_EQ(recordsNow(), before);
  app.modalState = MODAL_NONE;

  clickRow(*w, ELEVATION_LOAD_TEXTURE, -1);
  fileChosen(app, host, writePicture("bricks.png"));
  EXPECT_EQ(app.changeTracker->changeCount(), steps + 1) << "loading from the window is one step";
  EXPECT_TRUE(diagram().elevations[0]->hasCustomTexture);
  EXPECT_EQ(diagram().elevations[0]->customTextureName, "bricks.png");
  w = app.extraWindows.find(0x09000000);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(widgetText(*w, ELEVATION_TEXTURE_NAME), "bricks.png");
  EXPECT_EQ(selected(*w, ELEVATION_TEXTURE_TYPE), 2) << "the window keeps the user's choice";
  clickRow(*w, ELEVATION_APPLY, -1);
  // Custom with tiles by size is stored as type 4. The tiles choice was never touched, so it is
  // still by size.
  EXPECT_EQ(diagram().elevations[0]->textureType, 4);
  video::ITexture* custom = app.terrainNodes->customTexture(0);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(static_cast<scene::IMeshSceneNode*>(node(0x06000000))->getMaterial(1).getTexture(0), custom);
  // Two steps lie on top of the state in before: loading the picture and APPLY.
  undoChange(app, host);
  undoChange(app, host);
  EXPECT_EQ(recordsNow(), before);
}

TEST(ElevationForm, FieldsOutOfRangeAreClampedOrKept) {
  Elevation e = makeElevation(0x06000000, 0, 0, 0, 0, 2, 2, 1);
  // Differs from the results of clamping, 1 and 15, so a kept value can be told from a clamped
  // one: "20" becomes 15, "0" and "-3" become 1, and text that is no number leaves 4.
  e.floors = 4;
  const struct {
    const char* floors;
    int32_t want;
  } cases[] = {{"20", 15}, {"0", 1}, {"7", 7}, {"seven", 4}, {"", 4}, {"-3", 1}};
  for (const auto& c : cases) {
    // A new form for each case, so that only the floors field differs from the record.
    ElevationForm form = elevationForm(e);
    form.floors = c.floors;
    Elevation next;
    ASSERT_TRUE(applyElevationForm(form, e, false, next));
    EXPECT_EQ(next.floors, c.want) << c.floors;
  }
  // Tiles outside 1-1000 keep their values; "Floor" with the custom floor texture and none loaded
  // takes texture 1.
  ElevationForm form = elevationForm(e);
  form.bySize = false;
  form.tilesX = "5000";
  form.tilesZ = "3";
  form.floorTexture = 4;
  Elevation next;
  ASSERT_TRUE(applyElevationForm(form, e, false, next));
  EXPECT_EQ(next.textureType, 1);
  // The two counts are taken together: 5000 is out of range, so the 3 typed for the other field is
  // not taken either and both stay at 8.
  EXPECT_EQ(next.tilesX, 8);
  EXPECT_EQ(next.tilesZ, 8);
  EXPECT_EQ(next.floorTexture, 1);
}

}  // namespace
}  // namespace topo::testing
