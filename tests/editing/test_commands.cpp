// The menu commands, the file steps by modal state, and the toolbar commands that act at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "editing/commands_edit.h"
#include "editing/commands_files.h"
#include "editing/menus.h"
#include "model/diagram_clipboard.h"
#include "model/diagram_bindings.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"

namespace topo::testing {
namespace {

// Runs menu, toolbar and settings-window commands through runMenuCommand and clickWidget, and
// checks the application state, the diagram and what the test host recorded. File commands work in
// two halves: the command sets a modal state and shows the chooser, and fileChosen or
// fileChoiceCancelled later acts by that state, so many tests set the state by hand and start at
// the second half. Tests of undoable commands take a snapshot first and expect no difference from
// it after the undo. The helpers here give the file tests a folder to write to and a check that a
// file is there.
std::string tempFolder() {
  char pattern[] = "/tmp/topo_commands_XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "/tmp";
}

// Tells only that the path exists; a folder counts too, and the contents are not looked at.
bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// ---- menus that show modal windows or open fixed windows ----

TEST_F(CommandsTest, ModalMenuCommandsShowTheirWindows) {
  const struct {
    int command, window, modal;
  } cases[] = {{101, WIN_NEW_DIAGRAM, MODAL_NEW_DIAGRAM}, {125, WIN_PREFERENCES, MODAL_PREFERENCES},
               {108, WIN_QUIT, MODAL_QUIT}, {117, WIN_ABOUT, MODAL_ABOUT}};
  for (const auto& c : cases) {
    // The case before left its modal window up, so the state is cleared to make the next check
    // depend on this command alone.
    app.modalState = MODAL_NONE;
    runMenuCommand(app, host, c.command);
    EXPECT_EQ(app.modalState, c.modal) << c.command;
    EXPECT_EQ(app.windowManager->modal(), &fixed(c.window)) << c.command;
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(CommandsTest, AboutOkAndCloseBoxEndTheModalState) {
  // The two ways out of the window take different routes here: the OK click is routed by its
  // position, while the close box hit is filled in by hand.
  for (int code : {HIT_WINDOW, HIT_CLOSE_BOX}) {
    runMenuCommand(app, host, 117);
    Window& about = fixed(WIN_ABOUT);
    UiHit hit;
    if (code == HIT_WINDOW) {
      int x = about.left + 200, y = about.top + kTitleBarHeight + 90;  // the OK button
      ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
      ASSERT_EQ(hit.code, HIT_WINDOW);
    } else {
      hit.code = HIT_CLOSE_BOX;
      hit.id = about.id;
      hit.window = &about;
    }
    modalWindowEvent(app, host, hit);
    EXPECT_EQ(app.modalState, MODAL_NONE);
    // Both have to end together: a modal window left behind with MODAL_NONE would still be held by
    // the window manager.
    EXPECT_EQ(app.windowManager->modal(), nullptr);
  }
  // A click on the About window's label is no answer.
  runMenuCommand(app, host, 117);
  UiHit label;
  // The click is still routed to the window, so it is modalWindowEvent that has to tell the label
  // from the OK button.
  ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), fixed(WIN_ABOUT).left + 50,
                                            fixed(WIN_ABOUT).top + kTitleBarHeight + 15, host.time, label));
  modalWindowEvent(app, host, label);
  EXPECT_EQ(app.modalState, MODAL_ABOUT);
}

TEST_F(CommandsTest, WindowMenuCommandsOpenTheirWindows) {
  const struct {
    int command, window;
  } cases[] = {{109, WIN_CAMERA_SETTINGS}, {118, WIN_PREDEFINED_CAMERAS}, {110, WIN_ADD_MESHGROUP},
               {111, WIN_CONNECTOR_SETTINGS}, {112, WIN_ELEMENT_SETTINGS}, {113, WIN_NAME_POSITION},
               {114, WIN_ACTIONS}};
  for (const auto& c : cases) {
    runMenuCommand(app, host, c.command);
    EXPECT_TRUE(app.windowManager->isOpen(fixed(c.window))) << c.command;
    // Slot 0 is the front, so each newly opened window has to push the one before it back.
    EXPECT_EQ(app.windowManager->windowInSlot(0), &fixed(c.window)) << c.command;
    EXPECT_EQ(fixed(c.window).openTime, host.time);
  }
  // Opening an open window again does not bring it forward.
  runMenuCommand(app, host, 109);
  // Command 109 opened its window first in the loop. It is still open, so the last one opened,
  // WIN_ACTIONS, keeps slot 0.
  EXPECT_EQ(app.windowManager->windowInSlot(0), &fixed(WIN_ACTIONS));
  EXPECT_EQ(app.modalState, MODAL_NONE);
}

TEST_F(CommandsTest, LightsOpensTheLightingWindowOfTheDiagram) {
  // Set before the window opens, because the check boxes take their state from the diagram at that
  // moment: lights[1] shows in widget 21.
  diagram().lights[1].enabled = 1;
  runMenuCommand(app, host, 129);
  Window& w = fixed(WIN_LIGHTING);
  EXPECT_TRUE(app.windowManager->isOpen(w));
  auto* light2 = widgetDataAs<CheckBoxData>(w, 21);
  ASSERT_NE(light2, nullptr);
  EXPECT_EQ(light2->state, 1);
  UiHit close;
  close.code = HIT_CLOSE_BOX;
  close.id = w.id;
  close.window = &w;
  // This window is not modal, so its close box goes to diagramWindowEvent and not to
  // modalWindowEvent as for the About window.
  diagramWindowEvent(app, host, close);
  EXPECT_FALSE(app.windowManager->isOpen(w));
}

TEST_F(CommandsTest, SettingsWindowsAreBuiltOnceAndKeepTheirValues) {
  // A separate state, so that building the menus twice does not touch the fixture's own windows.
  AppState fresh;
  fresh.windowManager = std::make_unique<WindowManager>();
  buildDiagramMenus(fresh);
  Window& conn = fresh.fixedWindows[WIN_CONNECTOR_SETTINGS];
  ASSERT_NE(widgetDataAs<ColorPickerData>(conn, CONNECTOR_COLOR), nullptr);
  EXPECT_NE(widgetDataAs<ButtonData>(fresh.fixedWindows[WIN_ABOUT], ABOUT_OK), nullptr);
  // A mark that a rebuilt window would lose.
  widgetDataAs<ColorPickerData>(conn, CONNECTOR_COLOR)->red = 7;
  // The reset empties the manager only. The windows live in fixedWindows of the application state,
  // so the second build finds them there and has to leave their contents alone.
  fresh.windowManager->reset();  // a new diagram
  buildDiagramMenus(fresh);
  EXPECT_EQ(widgetDataAs<ColorPickerData>(conn, CONNECTOR_COLOR)->red, 7);
  // Still five after two builds, so the second set of menus has not been added to the first.
  EXPECT_EQ(fresh.windowManager->menuCount, 5);
}

TEST_F(CommandsTest, AutoViewSavesTheStateAndActivatesItsCamera) {
  app.interactionState = STATE_CONNECTOR_ARMED;
  runMenuCommand(app, host, 119);
  EXPECT_EQ(app.interactionState, kAutoView);
  // The state that was active is put aside before kAutoView replaces it, so the armed connector
  // tool is not forgotten.
  EXPECT_EQ(app.savedInteractionState, STATE_CONNECTOR_ARMED);
  EXPECT_EQ(app.graphics->sceneManager->getActiveCamera(), app.graphics->autoViewCamera);
}

TEST_F(CommandsTest, PrintAndMonitorCommandsGiveTheirMessages) {
  const struct {
    int command;
    const char* text;
  } cases[] = {{107, "This platform does not yet support printing."},
               {126, "No monitors defined or all monitors already running."},
               {127, "No monitors running."}};
  for (const auto& c : cases) {
    // Each message leaves MODAL_MESSAGE behind, which would hide a command that failed to set it.
    app.modalState = MODAL_NONE;
    runMenuCommand(app, host, c.command);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, "Error");
    EXPECT_EQ(lastMessage()->line1, c.text);
    EXPECT_EQ(lastMessage()->button, "OK");
    EXPECT_TRUE(lastMessage()->error);
    EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  }
  // "Start all Monitors" twice without definitions says the same both times.
  runMenuCommand(app, host, 126);
  EXPECT_EQ(lastMessage()->line1, "No monitors defined or all monitors already running.");
}

// ---- the file steps ----

TEST(FileRequests, CommandsAskForTheirFiles) {
  // fileRequestFor needs nothing but the command number, so this table is checked without an
  // application. The modal state in the last column is what fileChosen later goes by.
  const struct {
    int32_t command;
    bool save;
    const char* type;
    const char* ext;
    const char* title;
    int modal;
  } cases[] = {
      {102, false, "Topolumina Diagram", "t2d", "Load Diagram", MODAL_OPEN_DIAGRAM},
      {120, false, "XML File", "xml", "Load XML Diagram", MODAL_IMPORT_XML},
      {104, false, "Topolumina MeshGroup", "t2m", "Load MeshGroup", MODAL_OPEN_MESHGROUP},
      {106, true, "Topolumina Diagram", "t2d", "Save Diagram", MODAL_SAVE_DIAGRAM_AS},
      {121, true, "WebGL Diagram", "webgl", "Save Diagram", MODAL_WEBGL_EXPORT},
      {124, false, "XML File", "xml", "Load IP Data File", MODAL_IP_DATA},
      {kCustomMeshRequest, false, "Topolumina MeshGroup", "t2m", "Load MeshGroup", MODAL_LOAD_CUSTOM_MESH},
  };
  for (const auto& c : cases) {
    FileRequest r = fileRequestFor(c.command);
    EXPECT_EQ(r.save, c.save) << c.command;
    EXPECT_STREQ(r.typeName, c.type) << c.command;
    EXPECT_STREQ(r.extension, c.ext) << c.command;
    EXPECT_STREQ(r.title, c.title) << c.command;
    EXPECT_EQ(r.modalState, c.modal) << c.command;
  }
  // A command without a file step gives MODAL_NONE, which is how a caller can tell that there is
  // nothing to choose.
  EXPECT_EQ(fileRequestFor(109).modalState, MODAL_NONE);
}

TEST_F(CommandsTest, OpenCommandsShowTheChooserForTheirOperation) {
  // Two commands that open and one that saves, so both kinds of chooser are seen.
  for (int command : {102, 104, 106}) {
    app.modalState = MODAL_NONE;
    runMenuCommand(app, host, command);
    FileRequest r = fileRequestFor(command);
    EXPECT_EQ(app.modalState, r.modalState) << command;
    EXPECT_EQ(lastFileRequest().modalState, r.modalState) << command;
    FileChooser& chooser = fileChooserOf(app);
    // Pending means that the chooser still waits for an answer; the modal state and the modal
    // window have to agree with it.
    EXPECT_TRUE(chooser.isPending()) << command;
    EXPECT_EQ(app.windowManager->modal(), &chooser.window()) << command;
    EXPECT_STREQ(chooser.window().title, r.title) << command;
    EXPECT_EQ(chooser.kind(), r.save ? FileChooserKind::Save : FileChooserKind::Open) << command;
    // Escape cancels: no modal state, nothing opened, no message.
    EXPECT_TRUE(fileChooserKey(app, host, kKeyEscape, 0, false, false, nullptr)) << command;
    EXPECT_EQ(app.modalState, MODAL_NONE) << command;
    EXPECT_EQ(app.windowManager->modal(), nullptr) << command;
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.openedPaths.empty());
}

TEST_F(CommandsTest, ADiagramChosenInTheChooserIsOpened) {
  std::string folder = tempFolder();
  // The contents do not matter, since the test host only records the path that it is asked to
  // open.
  std::ofstream(folder + "/net.t2d") << "x";
  runMenuCommand(app, host, 102);
  FileChooser& chooser = fileChooserOf(app);
  ASSERT_TRUE(chooser.enterFolder(folder));
  // The name is joined to the folder entered just before, so the folder has to be set first.
  chooser.setName("net.t2d");
  EXPECT_TRUE(fileChooserKey(app, host, KEY_CODE_RETURN, L'\r', false, false, nullptr));
  ASSERT_EQ(host.openedPaths.size(), 1u);
  EXPECT_EQ(host.openedPaths[0], folder + "/net.t2d");
  EXPECT_EQ(app.modalState, MODAL_NONE);
  // Keys after the choice are not the chooser's any more.
  EXPECT_FALSE(fileChooserKey(app, host, KEY_CODE_RETURN, L'\r', false, false, nullptr));
  EXPECT_EQ(host.openedPaths.size(), 1u);
}

TEST_F(CommandsTest, SaveAsThroughTheChooserWritesTheDiagram) {
  std::string folder = tempFolder();
  runMenuCommand(app, host, 106);
  FileChooser& chooser = fileChooserOf(app);
  ASSERT_TRUE(chooser.enterFolder(folder));
  // Given without an extension: "plan" has to come out as plan.t2d.
  chooser.setName("plan");
  EXPECT_TRUE(fileChooserKey(app, host, KEY_CODE_RETURN, L'\r', false, false, nullptr));
  EXPECT_TRUE(fileExists(folder + "/plan.t2d"));
  // The diagram remembers the full path with its extension, which is where a later "Save" writes.
  EXPECT_EQ(diagram().fileName, folder + "/plan.t2d");
  EXPECT_EQ(app.modalState, MODAL_NONE);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(CommandsTest, OpenDiagramChosenOpensIt) {
  // The state alone tells fileChosen what the path is for, so setting it stands in for the menu
  // command and the chooser.
  app.modalState = MODAL_OPEN_DIAGRAM;
  fileChosen(app, host, "/data/net.t2d");
  ASSERT_EQ(host.openedPaths.size(), 1u);
  EXPECT_EQ(host.openedPaths[0], "/data/net.t2d");
  EXPECT_EQ(app.modalState, MODAL_NONE);
  EXPECT_GE(host.modalCloses, 1);
  EXPECT_TRUE(host.messages.empty());
  // A new diagram is made only as a way out of a failed load, so none may be made here.
  EXPECT_TRUE(host.createdTypes.empty());
}

TEST_F(CommandsTest, OpenDiagramFailureLeavesAnEmptyDiagram) {
  // Makes the host refuse the file, so that the way back to an empty diagram is taken.
  host.openSucceeds = false;
  app.modalState = MODAL_OPEN_DIAGRAM;
  fileChosen(app, host, "/data/broken.t2d");
  // Exactly one diagram of type 0 was asked for, so the program is not left without one.
  EXPECT_EQ(host.createdTypes, std::vector<int>{0});
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "ERROR LOADING FILE");
  EXPECT_EQ(lastMessage()->line1, "There was an error reading the selected file.");
  EXPECT_EQ(lastMessage()->button, "OK");
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  EXPECT_EQ(app.mode, 1);
  EXPECT_EQ(app.windowManager->modal(), nullptr) << "the host shows the message; the chooser is gone";

  // When even the empty diagram cannot be made the program can only quit.
  host.createSucceeds = false;
  // openSucceeds is still false, so now the load and the replacement both fail.
  app.modalState = MODAL_OPEN_DIAGRAM;
  fileChosen(app, host, "/data/broken.t2d");
  EXPECT_EQ(lastMessage()->title, "CRITICAL ERROR");
  EXPECT_EQ(lastMessage()->line1, "Fatal error while creating a basic diagram.");
  EXPECT_EQ(lastMessage()->button, "QUIT");
  EXPECT_TRUE(lastMessage()->error);
  // A state of its own and not MODAL_MESSAGE, since there is no diagram to go back to once the
  // message is answered.
  EXPECT_EQ(app.modalState, MODAL_FATAL_MESSAGE);
  EXPECT_EQ(app.mode, 0);
}

TEST_F(CommandsTest, SaveAsChosenWritesTheFile) {
  std::string folder = tempFolder();
  addBox({1, 0, 1}, meshRefOf(loadLibrary(2), 0));
  app.modalState = MODAL_SAVE_DIAGRAM_AS;
  // The extension is added to the chosen name, so "first" is written as first.t2d.
  fileChosen(app, host, folder + "/first");
  EXPECT_TRUE(fileExists(folder + "/first.t2d"));
  EXPECT_EQ(diagram().fileName, folder + "/first.t2d");
  EXPECT_EQ(app.modalState, MODAL_NONE);
  EXPECT_TRUE(host.messages.empty());

  // "Save" now writes to the same file again (the earlier one becomes the backup).
  runMenuCommand(app, host, 105);
  // The backup name is the whole file name with .bck after it, and no chooser was needed because
  // the diagram already had a name.
  EXPECT_TRUE(fileExists(folder + "/first.t2d.bck"));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(app.modalState, MODAL_NONE);
}

TEST_F(CommandsTest, SaveWithoutAFileNameAsksForOne) {
  // The test rests on a diagram that was never saved; with a name set, command 105 would write at
  // once.
  ASSERT_TRUE(diagram().fileName.empty());
  runMenuCommand(app, host, 105);
  // "Save" turns into the same request as "Save As", so the answer is handled by the same step in
  // fileChosen.
  EXPECT_EQ(lastFileRequest().modalState, MODAL_SAVE_DIAGRAM_AS);
  EXPECT_STREQ(lastFileRequest().title, "Save Diagram");
  EXPECT_TRUE(lastFileRequest().save);
}

TEST_F(CommandsTest, AFailedSaveIsReported) {
  app.modalState = MODAL_SAVE_DIAGRAM_AS;
  // The folder does not exist, so the file cannot be created.
  fileChosen(app, host, "/nonexistent-folder-for-topo/x.t2d");
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "Error");
  EXPECT_FALSE(lastMessage()->line1.empty());
  // The reason is said once, not wrapped in a second copy of itself.
  const std::string& said = lastMessage()->line1;
  // The first and the last place where the phrase is found are the same when it does not occur
  // twice.
  EXPECT_EQ(said.find("could not be saved"), said.rfind("could not be saved")) << said;
  EXPECT_NE(said.find("/nonexistent-folder-for-topo/x.t2d"), std::string::npos) << said;
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  // A failed save must not leave its path as the diagram's name, or the next "Save" would try it
  // again without asking.
  EXPECT_TRUE(diagram().fileName.empty());
}

TEST_F(CommandsTest, CustomMeshGroupChosenJoinsTheDiagram) {
  app.modalState = MODAL_LOAD_CUSTOM_MESH;
  fileChosen(app, host, std::string(TOPO_DATA_DIR) + "/meshes/racks.t2m");
  EXPECT_EQ(app.meshLibrary->groupCount(), 1);
  // The library holds the meshes and the catalogue feeds the panel; loading has to update both.
  EXPECT_EQ(app.windowManager->meshCatalog.groups.size(), 1u) << "the mesh panel lists it";
  EXPECT_EQ(app.modalState, MODAL_NONE);
  EXPECT_TRUE(host.messages.empty());

  std::string folder = tempFolder();
  // A file that can be read but is not a mesh group, so the loader itself has to refuse it.
  std::ofstream(folder + "/bad.t2m") << "not a mesh group";
  app.modalState = MODAL_LOAD_CUSTOM_MESH;
  fileChosen(app, host, folder + "/bad.t2m");
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "Error");
  EXPECT_EQ(lastMessage()->line1, "Error loading custom mesh.");
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  // The racks loaded before are still the only group: the failed load has added nothing.
  EXPECT_EQ(app.meshLibrary->groupCount(), 1);
}

// A chosen path that cannot be read or written (below a plain file, so no folder can be made
// there even by root) ends each file step with its message and leaves the diagram.
TEST_F(CommandsTest, FileStepsThatFailKeepTheDiagram) {
  addBox({0, 0, 0}, meshRefOf(loadLibrary(2), 0));
  // Kept only to compare addresses: a step that put a new diagram in place of this one would show
  // by a different pointer.
  const Diagram* before = app.diagram.get();
  for (int state : {MODAL_IMPORT_XML, MODAL_WEBGL_EXPORT, MODAL_IP_DATA,
                    MODAL_DISCOVERY_FILE, MODAL_CHOOSE_TEXTURE}) {
    // Cleared so that the message found below belongs to this step and not to the one before.
    host.messages.clear();
    app.modalState = state;
    fileChosen(app, host, "/etc/hostname/whatever.xml");
    EXPECT_EQ(app.modalState, MODAL_MESSAGE) << state;
    ASSERT_NE(lastMessage(), nullptr) << state;
    EXPECT_EQ(app.diagram.get(), before) << state;
    EXPECT_TRUE(host.createdTypes.empty()) << state;
  }
  // The box added at the start is still in its slot, so the contents have survived as well as the
  // object.
  EXPECT_EQ(diagram().elementSlots[0]->used, 1);
}

TEST_F(CommandsTest, NewAndOpenMeshGroupEnterTheEditor) {
  runMenuCommand(app, host, 103);  // "New Mesh Group"
  app.modalState = MODAL_OPEN_MESHGROUP;
  fileChosen(app, host, "/tmp/chassis.t2m");
  // A new group enters the editor with an empty path and an opened one with the chosen path.
  EXPECT_EQ(host.meshEditorPaths, (std::vector<std::string>{"", "/tmp/chassis.t2m"}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(CommandsTest, CancelledChoicesLeaveNoStateBehind) {
  for (int state : {MODAL_OPEN_DIAGRAM, MODAL_IMPORT_XML, MODAL_OPEN_MESHGROUP, MODAL_SAVE_DIAGRAM_AS,
                    MODAL_LOAD_CUSTOM_MESH, MODAL_WEBGL_EXPORT, MODAL_IP_DATA, MODAL_DISCOVERY_FILE,
                    MODAL_FLOOR_TEXTURE, MODAL_ELEVATION_TEXTURE, MODAL_CHOOSE_TEXTURE, MODAL_SAVE_MESHGROUP_AS}) {
    app.modalState = state;
    fileChoiceCancelled(app, host);
    EXPECT_EQ(app.modalState, MODAL_NONE) << state;
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.openedPaths.empty());
  // Outside a file operation neither step does anything.
  for (int state : {MODAL_NONE, MODAL_MESSAGE, MODAL_QUIT}) {
    app.modalState = state;
    fileChoiceCancelled(app, host);
    fileChosen(app, host, "/tmp/x.t2d");
    // States that belong to something else have to stay. Were MODAL_QUIT cleared here, its window
    // would be up without its state.
    EXPECT_EQ(app.modalState, state);
  }
  EXPECT_TRUE(host.openedPaths.empty());
}

// ---- toolbar commands that act at once ----

TEST_F(CommandsTest, DeleteTakesTheSelectionAwayInOneUndoableStep) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh), c = addBox({6, 0, 0}, mesh);
  int32_t ab = link(a, b), bc = link(b, c);
  (void)bc;
  // Both ends have -1 in place of an element and a hook, so this connector hangs free and does not
  // go when the boxes are deleted.
  int32_t free = addConnector(diagram(), -1, -1, -1, -1, ShapeLine, Rgb{}, 0.5f, {0, 0, 5}, {4, 0, 5});
  ASSERT_GE(free, 0);
  // The two insertions make four points, 0 to 3, of which 1 and 2 are bends.
  ASSERT_GE(insertPoint(diagram(), free, 1, {2, 0, 6}), 0);
  ASSERT_GE(insertPoint(diagram(), free, 2, {3, 0, 6}), 0);
  DiagramSnapshot before = snapshotOf(diagram());

  for (int32_t s : {a, b, c}) select(elementId(s));
  select(connectorId(ab));                 // goes with its elements already
  select(bendHandleId(free, 1));
  select(bendHandleId(free, 2));           // index 1 after the first point is gone
  runMenuCommand(app, host, TOOL_DELETE);
  for (int32_t s : {a, b, c}) EXPECT_EQ(usedElement(diagram(), s), nullptr);
  EXPECT_EQ(liveConnector(diagram(), ab), nullptr);
  ASSERT_NE(liveConnector(diagram(), free), nullptr);
  const Connector* rest = liveConnector(diagram(), free);
  // Four points less the two selected bends. Had the second removal used its old index 2 after the
  // shift, it would have hit the free end.
  ASSERT_EQ(rest->pointCount, 2);
  EXPECT_TRUE(rest->points[0].position.equals({0, 0, 5})) << "the free ends stay";
  EXPECT_TRUE(rest->points[1].position.equals({4, 0, 5})) << "the free ends stay";
  EXPECT_TRUE(selection().codes.empty());
  // Three elements, their connectors and two bends go in a single group, so one undo brings them
  // back together.
  EXPECT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeGroup);
  expectInvariants();

  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_TRUE(host.messages.empty());
  // An empty text means that the two snapshots do not differ.
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
  expectInvariants();
  runMenuCommand(app, host, TOOL_REDO);
  // Redo has to find the same slots again after the undo has filled them.
  for (int32_t s : {a, b, c}) EXPECT_EQ(usedElement(diagram(), s), nullptr);
  expectInvariants();
}

TEST_F(CommandsTest, DeleteWithNothingSelectedRecordsNothing) {
  runMenuCommand(app, host, TOOL_DELETE);
  // An empty step in the history would make the next undo appear to do nothing.
  EXPECT_EQ(app.changeTracker->changeCount(), 0);
}

TEST_F(CommandsTest, UndoAndRedoFailuresAreShown) {
  // Nothing has been changed yet, so there is no step to undo.
  runMenuCommand(app, host, TOOL_UNDO);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "Undo Error");
  // The tracker's own reason is shown word for word.
  EXPECT_EQ(lastMessage()->line1, std::string(app.changeTracker->message));
  EXPECT_FALSE(lastMessage()->line1.empty());
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  app.modalState = MODAL_NONE;
  runMenuCommand(app, host, TOOL_REDO);
  EXPECT_EQ(lastMessage()->title, "Redo Error");
  EXPECT_EQ(lastMessage()->line1, std::string(app.changeTracker->message));
}

TEST_F(CommandsTest, UndoClosesTheObjectWindows) {
  int32_t a = addBox({0, 0, 0}, meshRefOf(loadLibrary(2), 0));
  select(elementId(a));
  runMenuCommand(app, host, TOOL_DELETE);
  // Opened after the delete and before the undo, so it can only be the undo that closes it.
  ASSERT_GE(app.extraWindows.openObjectWindow(objectWindowId(OBJWIN_ELEMENT_DATA, 3), "Data", {0, 50, 100, 150}, 0), 0);
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(app.extraWindows.count(), 0);
  EXPECT_NE(usedElement(diagram(), a), nullptr);
}

TEST_F(CommandsTest, CopyTakesTheLookIntoTheSettingsWindows) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  // Only a is given a colour of its own, which shows below which of the two elements the settings
  // window copied.
  int32_t a = addBox({0, 0, 0}, mesh, Rgb{200, 100, 50}), b = addBox({3, 0, 0}, mesh);
  int32_t wide = link(a, b, 2.0f);
  setConnectorColor(diagram(), wide, 9, 8, 7);

  select(elementId(a));
  select(elementId(b));
  runMenuCommand(app, host, TOOL_COPY);
  auto* ec = widgetDataAs<ColorPickerData>(fixed(WIN_ELEMENT_SETTINGS), ELEMENT_COLOR);
  // The picker can hold one colour, and it takes that of a, which was selected first.
  EXPECT_EQ(ec->red, 200);
  EXPECT_EQ(ec->green, 100);
  EXPECT_EQ(ec->blue, 50);
  EXPECT_EQ(diagram().clipboardElements.size(), 2u);

  clearSelection(diagram(), selection(), nullptr);
  select(connectorId(wide));
  runMenuCommand(app, host, TOOL_COPY);
  auto* cc = widgetDataAs<ColorPickerData>(fixed(WIN_CONNECTOR_SETTINGS), CONNECTOR_COLOR);
  EXPECT_EQ(cc->red, 9);
  EXPECT_EQ(cc->green, 8);
  EXPECT_EQ(cc->blue, 7);
  EXPECT_EQ(widgetDataAs<OptionListData>(fixed(WIN_CONNECTOR_SETTINGS), CONNECTOR_WIDTH)->selected, -1)
      << "a width of 2.0 has no option";
  // The two elements from the earlier copy are gone, so a paste now would not bring them back.
  EXPECT_TRUE(diagram().clipboardElements.empty()) << "a connector alone copies no element";

  setConnectorWidth(diagram(), wide, 0.25f);
  runMenuCommand(app, host, TOOL_COPY);
  // The options are powers of two, with row n standing for 2^(n-3): 0.25 is 2^(1-3), so row 1 is
  // chosen.
  EXPECT_EQ(widgetDataAs<OptionListData>(fixed(WIN_CONNECTOR_SETTINGS), CONNECTOR_WIDTH)->selected, 1);
}

TEST_F(CommandsTest, PasteUnderTheScreenCentreIsOneChange) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  link(a, b);
  select(elementId(a));
  select(elementId(b));
  runMenuCommand(app, host, TOOL_COPY);
  DiagramSnapshot before = snapshotOf(diagram());

  // Over nothing, nothing is pasted; over the floor the copies appear.
  setPickSource([](AppState&, int, int) { return ScenePick{-1, {}}; });
  runMenuCommand(app, host, TOOL_PASTE);
  EXPECT_EQ(app.changeTracker->changeCount(), 0);
  // Now the pick meets something at (10, 0, 10), and the paste has a point to go to.
  setPickSource([](AppState&, int, int) { return ScenePick{100, {10, 0, 10}}; });
  runMenuCommand(app, host, TOOL_PASTE);
  // The pick source is set for the program as a whole, so it is taken off again before other tests
  // can meet it.
  setPickSource(nullptr);
  int used = 0;
  // A slot can be null as well as unused, so both are checked before it counts as one.
  for (const auto& e : diagram().elementSlots) used += e && e->used;
  // The two originals and their two copies.
  EXPECT_EQ(used, 4);
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeGroup);
  expectInvariants();
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
}

TEST_F(CommandsTest, GroupOptionsChooseTheActiveGroupAndClearTheSelection) {
  int32_t a = addBox({0, 0, 0}, meshRefOf(loadLibrary(2), 0));
  select(elementId(a));
  // The group options run on from 163, so command 166 chooses group 166 - 163 = 3.
  runMenuCommand(app, host, 166);
  EXPECT_EQ(diagram().activeGroup, 3);
  EXPECT_TRUE(selection().codes.empty());
  // The box is in group 0. Once another group is active it cannot be edited, which is why the
  // selection must not keep it either.
  EXPECT_EQ(usedElement(diagram(), a)->editable, 0);
  runMenuCommand(app, host, 163);
  EXPECT_EQ(diagram().activeGroup, 0);
  EXPECT_EQ(usedElement(diagram(), a)->editable, 1);
  expectInvariants();
}

TEST_F(CommandsTest, HooksAndMeshPanelToggle) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  runMenuCommand(app, host, TOOL_SHOW_HOOKS);
  // Nothing is selected, so the command works on both elements and not on a selection.
  EXPECT_EQ(usedElement(diagram(), a)->hooksShown, 1);
  EXPECT_EQ(usedElement(diagram(), b)->hooksShown, 1);
  runMenuCommand(app, host, TOOL_SHOW_HOOKS);
  EXPECT_EQ(usedElement(diagram(), a)->hooksShown, 0);
  EXPECT_EQ(usedElement(diagram(), b)->hooksShown, 0);

  // The starting value is read and not assumed; two toggles have to come back to it.
  bool visible = app.windowManager->meshPanel.visible;
  runMenuCommand(app, host, TOOL_SHOW_MESHES);
  EXPECT_EQ(app.windowManager->meshPanel.visible, !visible);
  runMenuCommand(app, host, TOOL_SHOW_MESHES);
  EXPECT_EQ(app.windowManager->meshPanel.visible, visible);
}

TEST_F(CommandsTest, ToolOptionsArmTheirTools) {
  const struct {
    int command, state;
  } cases[] = {{155, STATE_SELECT_ARMED}, {157, STATE_CONNECTOR_ARMED}, {161, STATE_BEND_ARMED}};
  for (const auto& c : cases) {
    // Back to idle each time, so that a command which arms nothing cannot pass on the state left
    // by the one before.
    app.interactionState = STATE_IDLE;
    runMenuCommand(app, host, c.command);
    EXPECT_EQ(app.interactionState, c.state) << c.command;
  }
  // The loop has left the bend tool armed, so this also shows that option 150 disarms a tool.
  runMenuCommand(app, host, 150);
  EXPECT_EQ(app.interactionState, STATE_IDLE);
  EXPECT_EQ(app.grabMoveDefault, 0);
  runMenuCommand(app, host, 176);
  EXPECT_EQ(app.grabMoveDefault, 1);
}

// ---- the settings windows' buttons ----

TEST_F(CommandsTest, ConnectorSettingsApplyToExactlyOneConnector) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh), c = addBox({6, 0, 0}, mesh);
  int32_t ab = link(a, b), bc = link(b, c);
  Window& w = fixed(WIN_CONNECTOR_SETTINGS);
  auto* picker = widgetDataAs<ColorPickerData>(w, CONNECTOR_COLOR);
  // Written straight into the widget data, where Apply reads the colour from, as if the user had
  // set it.
  picker->red = 250;
  picker->green = 0;
  picker->blue = 5;
  widgetDataAs<OptionListData>(w, CONNECTOR_WIDTH)->selected = 0;

  // Two connectors selected: nothing changes.
  select(connectorId(ab));
  select(connectorId(bc));
  DiagramSnapshot before = snapshotOf(diagram());
  clickWidget(WIN_CONNECTOR_SETTINGS, CONNECTOR_APPLY);
  // Apply needs exactly one connector; with two it must neither change a colour nor leave a step
  // to undo.
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
  EXPECT_EQ(app.changeTracker->changeCount(), 0);

  clearSelection(diagram(), selection(), nullptr);
  select(connectorId(ab));
  before = snapshotOf(diagram());
  clickWidget(WIN_CONNECTOR_SETTINGS, CONNECTOR_APPLY);
  const Connector* con = liveConnector(diagram(), ab);
  EXPECT_EQ(con->color[0], 250);
  EXPECT_EQ(con->color[2], 5);
  EXPECT_FLOAT_EQ(con->width, 0.125f) << "x0.25 is 2^(0-3)";
  // Colour and width are applied together and recorded as one change.
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeConnectorLook);
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");

  // An element selected alone is not a connector.
  clearSelection(diagram(), selection(), nullptr);
  select(elementId(a));
  clickWidget(WIN_CONNECTOR_SETTINGS, CONNECTOR_APPLY);
  // The undo above brought the position to 0, and a newly recorded change would move it on to 1.
  EXPECT_EQ(app.changeTracker->position, 0);
}

TEST_F(CommandsTest, ElementSettingsColourEverySelectedElement) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh), c = addBox({6, 0, 0}, mesh);
  auto* picker = widgetDataAs<ColorPickerData>(fixed(WIN_ELEMENT_SETTINGS), ELEMENT_COLOR);
  picker->red = 1;
  picker->green = 2;
  picker->blue = 3;
  select(elementId(a));
  select(elementId(c));
  DiagramSnapshot before = snapshotOf(diagram());
  clickWidget(WIN_ELEMENT_SETTINGS, ELEMENT_APPLY);
  EXPECT_EQ(elementColor(diagram(), a).r, 1);
  EXPECT_EQ(elementColor(diagram(), c).b, 3);
  // b was added without a colour and still has the red of 10 that it started with.
  EXPECT_EQ(elementColor(diagram(), b).r, 10) << "not selected";
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeElementColors);
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
}

TEST_F(CommandsTest, NamePositionAppliesToSelectedElements) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  select(elementId(b));
  // The row number is stored as the position itself, so row 4 gives namePosition 4.
  widgetDataAs<OptionListData>(fixed(WIN_NAME_POSITION), NAME_POSITION_LIST)->selected = 4;
  clickWidget(WIN_NAME_POSITION, NAME_POSITION_APPLY);
  EXPECT_EQ(usedElement(diagram(), b)->namePosition, 4);
  EXPECT_EQ(usedElement(diagram(), a)->namePosition, 0);
}

TEST_F(CommandsTest, ActionsChangeTheLayerAndUnhook) {
  int32_t mesh = meshRefOf(loadLibrary(2), 0);
  // The binding below uses hook 0 of both boxes, so the mesh has to have at least one.
  ASSERT_GE(app.meshLibrary->hookCount(meshGroupOf(mesh), 0), 1);
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  int32_t ab = link(a, b);
  ASSERT_TRUE(bindElements(diagram(), b, 0, a, 0));

  // No row chosen: nothing.
  select(elementId(a));
  select(connectorId(ab));
  clickWidget(WIN_ACTIONS, ACTIONS_CHANGE_LAYER);
  // Without a layer to move to, Apply does nothing even though two things are selected.
  EXPECT_EQ(app.changeTracker->changeCount(), 0);

  DiagramSnapshot before = snapshotOf(diagram());
  widgetDataAs<ListBoxData>(fixed(WIN_ACTIONS), ACTIONS_LAYER_LIST)->selected = 2;
  clickWidget(WIN_ACTIONS, ACTIONS_CHANGE_LAYER);
  EXPECT_EQ(usedElement(diagram(), a)->group, 2);
  EXPECT_EQ(liveConnector(diagram(), ab)->group, 2);
  // b was not selected and stays in group 0, although it is bound to a and joined to it by the
  // connector.
  EXPECT_EQ(usedElement(diagram(), b)->group, 0);
  // The element and the connector move in one recorded change, so a single undo returns both.
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeGroupAssignment);
  expectInvariants();
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");

  clearSelection(diagram(), selection(), nullptr);
  select(elementId(b));
  clickWidget(WIN_ACTIONS, ACTIONS_UNHOOK);
  // Only b is selected, but a binding is held by both elements, so a has to lose its side too.
  EXPECT_EQ(usedElement(diagram(), a)->bindingCount(), 0);
  EXPECT_EQ(usedElement(diagram(), b)->bindingCount(), 0);
  EXPECT_EQ(app.changeTracker->changes.back()->kind, ChangeHooksUnbound);
  expectInvariants();
  runMenuCommand(app, host, TOOL_UNDO);
  // The undo binds the hooks again, and expectInvariants then checks the diagram as a whole.
  EXPECT_EQ(usedElement(diagram(), b)->bindingCount(), 1);
  expectInvariants();
}

TEST_F(CommandsTest, AddMeshGroupLoadsThePredefinedOrAsksForACustomOne) {
  Window& w = fixed(WIN_ADD_MESHGROUP);
  // Without a row the load fails.
  clickWidget(WIN_ADD_MESHGROUP, ADD_MESHGROUP_PREDEFINED);
  // The window closes whether or not the load works, so the message is not shown behind it.
  EXPECT_FALSE(app.windowManager->isOpen(w));
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "Error");
  EXPECT_EQ(lastMessage()->line1, "Error loading predefined mesh.");
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  // A load that fails adds no group.
  EXPECT_EQ(app.meshLibrary->groupCount(), 0);

  app.modalState = MODAL_NONE;
  host.messages.clear();
  widgetDataAs<ListBoxData>(w, ADD_MESHGROUP_LIST)->selected = 5;  // "Racks"
  clickWidget(WIN_ADD_MESHGROUP, ADD_MESHGROUP_PREDEFINED);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(app.meshLibrary->groupCount(), 1);
  EXPECT_EQ(app.windowManager->meshCatalog.groups.size(), 1u);
  EXPECT_FALSE(app.windowManager->isOpen(w));

  clickWidget(WIN_ADD_MESHGROUP, ADD_MESHGROUP_CUSTOM);
  EXPECT_FALSE(app.windowManager->isOpen(w));
  // The custom button ends in the chooser with the same modal state as kCustomMeshRequest, and
  // fileChosen does the loading once a file is picked.
  EXPECT_EQ(lastFileRequest().modalState, MODAL_LOAD_CUSTOM_MESH);
  EXPECT_STREQ(lastFileRequest().title, "Load MeshGroup");
}

}  // namespace
}  // namespace topo::testing
