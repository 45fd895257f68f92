#pragma once
// A diagram mode assembled by hand for the command tests: a NULL-driver engine, the mesh library
// reading the generated data folder, the window manager with the diagram's menus and the
// settings windows, a diagram, the undo history, and an EditorHost that records what the
// commands asked of the application.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/app_state.h"
#include "editing/commands.h"
#include "editing/commands_files.h"
#include "editing/editor_host.h"
#include "editing/selection.h"
#include "editing/settings_windows.h"
#include "editing/tools.h"
#include "history/change_tracker.h"
#include "meshes/mesh_group_library.h"
#include "meshes/predefined_library.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/invariants.h"
#include "model/object_ids.h"
#include "scene/camera.h"
#include "tests/editing/null_engine_app.h"

namespace topo::testing {

struct ShownMessage {
  std::string title, line1, line2, button;
  bool error = false;
};

class RecordingHost : public EditorHost {
 public:
  explicit RecordingHost(AppState& app) : app_(app) {}

  bool createBasicDiagram(int type) override {
    createdTypes.push_back(type);
    if (!createSucceeds) return false;
    app_.diagram = std::make_unique<Diagram>();
    app_.mode = 1;
    app_.modalState = MODAL_NONE;
    return true;
  }
  bool openDiagramFile(const std::string& path) override {
    openedPaths.push_back(path);
    if (!openSucceeds) return false;
    app_.diagram = std::make_unique<Diagram>();
    app_.diagram->fileName = path;
    app_.modalState = MODAL_NONE;
    return true;
  }
  void enterMeshEditor(const std::string& path) override { meshEditorPaths.push_back(path); }
  void showMessageBox(const char* title, const char* text, const char* button, bool error) override {
    messages.push_back({title, text, "", button, error});
  }
  void showMessageBox2(const char* title, const char* line1, const char* line2, bool error) override {
    messages.push_back({title, line1, line2, "OK", error});
  }
  void showModalWindow(int fixedIndex) override {
    shownModal.push_back(fixedIndex);
    app_.windowManager->showModal(&app_.fixedWindows[fixedIndex]);
  }
  void closeModalWindow() override {
    ++modalCloses;
    app_.windowManager->closeModal();
  }
  uint64_t now() const override { return time; }

  bool createSucceeds = true;
  bool openSucceeds = true;
  std::vector<int> createdTypes;
  std::vector<std::string> openedPaths;
  std::vector<std::string> meshEditorPaths;  // enterMeshEditor calls ("" for a new document)
  std::vector<ShownMessage> messages;
  std::vector<int> shownModal;
  int modalCloses = 0;
  uint64_t time = 5000;

 private:
  AppState& app_;
};

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() : host(app) {
    startNullApp(app);
    app.windowManager = std::make_unique<WindowManager>();
    app.diagram = std::make_unique<Diagram>();
    app.changeTracker = std::make_unique<ChangeTracker>();
    app.mode = 1;
    buildSettingsWindows(app);
    buildDiagramMenus(app);
  }
  ~CommandsTest() override {
    forgetFileChooser(app);
    stopNullApp(app);
  }

  Diagram& diagram() { return *app.diagram; }
  Selection& selection() { return selectionOf(app); }
  Window& fixed(int index) { return app.fixedWindows[index]; }

  // Loads predefined library `number` ("L3 Devices" is 2) and returns its index in the list.
  int loadLibrary(int number) {
    EXPECT_TRUE(loadPredefinedMeshGroup(*app.meshLibrary, app.installPath, number));
    return app.meshLibrary->groupCount() - 1;
  }
  int32_t addBox(const irr::core::vector3df& at, int32_t meshRef, Rgb color = Rgb{10, 20, 30}) {
    int32_t slot = addElement(diagram(), at, irr::core::vector3df(), irr::core::vector3df(), color, meshRef,
                              app.meshLibrary.get());
    EXPECT_GE(slot, 0);
    return slot;
  }
  int32_t link(int32_t a, int32_t b, float width = 0.5f) {
    int32_t slot = addConnector(diagram(), a, -1, b, -1, ShapeLine, Rgb{1, 2, 3}, width,
                                irr::core::vector3df(), irr::core::vector3df());
    EXPECT_GE(slot, 0);
    return slot;
  }
  void select(uint32_t code) { ASSERT_TRUE(addToSelection(diagram(), selection(), code, nullptr)); }

  // A click on a widget of a fixed window as the user makes it: the window is opened if needed,
  // the window manager routes the click, and the diagram mode's window handler gets the hit.
  void clickWidget(int fixedIndex, uint16_t widgetId) {
    Window& w = fixed(fixedIndex);
    if (!app.windowManager->isOpen(w)) {
      ASSERT_TRUE(app.windowManager->openWindow(w, host.time));
    }
    const Widget* target = nullptr;
    for (const auto& wd : w.widgets)
      if (wd->id == widgetId) target = wd.get();
    ASSERT_NE(target, nullptr) << "widget " << widgetId;
    int x = w.left + (target->left + target->right) / 2;
    int y = w.top + kTitleBarHeight + (target->top + target->bottom) / 2;
    UiHit hit;
    ASSERT_TRUE(app.windowManager->routeClick(app.graphics.get(), x, y, host.time, hit));
    ASSERT_EQ(hit.code, HIT_WINDOW);
    ASSERT_EQ(focusedWidgetId(w), widgetId);
    diagramWindowEvent(app, host, hit);
  }

  void expectInvariants() {
    std::string why;
    EXPECT_TRUE(checkDiagramInvariants(diagram(), &why)) << why;
  }
  const ShownMessage* lastMessage() const { return host.messages.empty() ? nullptr : &host.messages.back(); }

  AppState app;
  RecordingHost host;
};

}  // namespace topo::testing
