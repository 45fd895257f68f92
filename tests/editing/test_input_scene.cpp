// The diagram mode with a real scene: the element and connector nodes, the floor and the engine's
// ray picking (NULL driver, no window). Synthetic events at the screen points where objects are
// drawn place, select, grab, link and bend, and the records and the nodes must follow.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>
#include <string>

#include "tests/editing/null_engine_app.h"
#include "editing/app_state.h"
#include "editing/commands.h"
#include "editing/diagram_input.h"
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
#include "model/mesh_catalog.h"
#include "model/nodes_diagram.h"
#include "model/nodes_library.h"
#include "model/nodes_meshes.h"
#include "model/object_ids.h"
#include "model/pick.h"
#include "scene/camera.h"
#include "scene/terrain.h"
#include "ui/widget.h"
#include "ui/window.h"

using irr::core::vector3df;

namespace topo {
namespace {

class Host : public EditorHost {
 public:
  bool createBasicDiagram(int) override { return false; }
  bool openDiagramFile(const std::string&) override { return false; }
  void showMessageBox(const char*, const char*, const char*, bool) override {}
  void showMessageBox2(const char*, const char*, const char*, bool) override {}
  void showModalWindow(int) override {}
  void closeModalWindow() override {}
  uint64_t now() const override { return time; }
  uint64_t time = 1000;
};

class InputSceneTest : public ::testing::Test {
 protected:
  InputSceneTest() {
    testing::startNullApp(app, irr::core::dimension2du(1024, 700));
    GraphicsContext& g = *app.graphics;
    placeCamera(g, vector3df(0, 8, -12), vector3df(0, 0, 0));
    std::string error;
    EXPECT_TRUE(app.meshLibrary->loadGlobalGroups(app.installPath, error)) << error;
    EXPECT_TRUE(loadPredefinedMeshGroup(*app.meshLibrary, app.installPath, 2));
    source = std::make_unique<MeshLibraryNodeSource>(*app.meshLibrary);
    nodes = std::make_unique<DiagramNodes>(g, *source);
    app.scene = nodes.get();
    app.windowManager = std::make_unique<WindowManager>();
    app.diagram = std::make_unique<Diagram>();
    app.changeTracker = std::make_unique<ChangeTracker>();
    app.mode = 1;
    app.settings.freezeMouseWhileMove = 0;
    buildSettingsWindows(app);
    buildDiagramMenus(app);
    EXPECT_NE(buildTerrain(g, app.diagram->floor), nullptr);
    auto& groups = app.windowManager->meshCatalog.groups;
    CatalogGroup cg;
    for (int m = 0; m < app.meshLibrary->meshCount(0); ++m) cg.meshes.push_back(CatalogMesh{"mesh", nullptr});
    groups.push_back(cg);
    frame();
  }
  ~InputSceneTest() override {
    forgetToolState(app);  // before the nodes its preview may hang in
    app.scene = nullptr;
    nodes.reset();
    testing::stopNullApp(app);
  }

  // One frame of the scene: the camera takes its view for projecting points and casting rays.
  void frame() {
    app.graphics->driver->beginScene(true, true, irr::video::SColor(255, 192, 192, 255));
    app.graphics->sceneManager->drawAll();
    app.graphics->driver->endScene();
  }
  irr::core::position2di screenOf(const vector3df& p) {
    return app.graphics->sceneManager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(
        p, app.graphics->camera);
  }
  void send(irr::EMOUSE_INPUT_EVENT kind, irr::core::position2di at) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = at.X;
    e.MouseInput.Y = at.Y;
    diagramModeEvent(app, host, e);
  }
  void press(irr::core::position2di at) { send(irr::EMIE_LMOUSE_PRESSED_DOWN, at); }
  void move(irr::core::position2di at) { send(irr::EMIE_MOUSE_MOVED, at); }
  void release(irr::core::position2di at) { send(irr::EMIE_LMOUSE_LEFT_UP, at); }
  void key(irr::EKEY_CODE code) {
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = true;
    diagramModeEvent(app, host, e);
  }
  // The middle of an element's box in the world, where a click finds its body.
  vector3df middleOf(int32_t slot) {
    const Element& e = *app.diagram->elementSlots[slot];
    const vector3df mid = (e.boxMin + e.boxMax) * 0.5f;
    return e.position + vector3df(mid.X * e.scale.X, mid.Y * e.scale.Y, mid.Z * e.scale.Z);
  }
  // A device placed the way the user does it: from the mesh panel onto the floor point `at`.
  int32_t placeFromPanel(const vector3df& at) {
    if (app.windowManager->meshPanel.expandedGroup != 0) {
      press({50, 60});
      release({50, 60});
    }
    press({30, 56 + 25 + 10});
    EXPECT_EQ(app.interactionState, STATE_PLACING);
    move(screenOf(at));
    release(screenOf(at));
    int32_t last = -1;
    for (int32_t i = 0; i < app.diagram->elementSlotCount(); ++i)
      if (app.diagram->elementSlots[i]->used) last = i;
    return last;
  }
  void expectInvariants() {
    std::string why;
    EXPECT_TRUE(checkDiagramInvariants(*app.diagram, &why)) << why;
  }

  AppState app;
  Host host;
  std::unique_ptr<MeshLibraryNodeSource> source;
  std::unique_ptr<DiagramNodes> nodes;
};

TEST_F(InputSceneTest, APlacedDeviceRestsOnTheFloorWhereThePointerIs) {
  const int32_t a = placeFromPanel(vector3df(2, 0, 1));
  ASSERT_GE(a, 0);
  const Element& e = *app.diagram->elementSlots[a];
  EXPECT_NEAR(e.position.X, 2.0f, 0.05f);
  EXPECT_NEAR(e.position.Z, 1.0f, 0.05f);
  EXPECT_NEAR(e.position.Y + e.boxMin.Y * e.scale.Y, 0.01f, 1e-3f);
  ASSERT_NE(nodes->findNode(elementId(a)), nullptr);
  EXPECT_TRUE(nodes->findNode(elementId(a))->getPosition().equals(e.position));
  // The preview is gone and was never pickable: a click there finds the element itself.
  EXPECT_EQ(toolStateOf(app).placingNode, nullptr);
  const PickHit hit = pickFiltered(*app.graphics, *app.diagram, screenOf(middleOf(a)));
  EXPECT_EQ(objectType(static_cast<uint32_t>(hit.code)), 0x01u);
  EXPECT_EQ(objectSlot(static_cast<uint32_t>(hit.code)), a);
  expectInvariants();
}

TEST_F(InputSceneTest, ClickingSelectsWithTheLookAndHandlesAndTheFloorClearsIt) {
  const int32_t a = placeFromPanel(vector3df(0, 0, 0));
  ASSERT_GE(a, 0);
  press(screenOf(middleOf(a)));
  release(screenOf(middleOf(a)));
  ASSERT_TRUE(isSelected(selectionOf(app), elementId(a)));
  irr::scene::ISceneNode* mesh = nodes->findNode(elementId(a));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getMaterial(0).MaterialType, irr::video::EMT_LIGHTMAP);
  irr::scene::ISceneNode* handle = nodes->findNode(elementPartId(a, PartRotateHandle));
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(handle->isVisible());
  const irr::core::position2di floor = screenOf(vector3df(-4, 0, 3));
  press(floor);
  release(floor);
  EXPECT_TRUE(selectionOf(app).codes.empty());
  EXPECT_EQ(mesh->getMaterial(0).MaterialType, irr::video::EMT_SOLID);
  EXPECT_FALSE(handle->isVisible());
}

TEST_F(InputSceneTest, GrabbedDeviceFollowsTheFloorUnderThePointerNotItself) {
  const int32_t a = placeFromPanel(vector3df(0, 0, 0));
  ASSERT_GE(a, 0);
  const Element& e = *app.diagram->elementSlots[a];
  press(screenOf(middleOf(a)));
  ASSERT_EQ(app.interactionState, STATE_MOVE);
  // Small steps as a real pointer makes, each with the device itself under the pointer: the
  // device lands on the floor beneath, never on its own top.
  for (int i = 1; i <= 30; ++i) {
    move(screenOf(vector3df(i * 0.1f, 0, i * 0.05f)));
    EXPECT_NEAR(e.position.X, i * 0.1f, 0.05f);
    EXPECT_NEAR(e.position.Z, i * 0.05f, 0.05f);
    ASSERT_NEAR(e.position.Y + e.boxMin.Y * e.scale.Y, 0.0f, 1e-3f) << "step " << i;
  }
  release(screenOf(vector3df(3, 0, 1.5f)));
  EXPECT_TRUE(nodes->findNode(elementId(a))->getPosition().equals(e.position));
  ASSERT_TRUE(app.changeTracker->undo(*app.diagram, app.meshLibrary.get(), app.scene));
  EXPECT_NEAR(e.position.X, 0.0f, 0.05f);
  EXPECT_TRUE(nodes->findNode(elementId(a))->getPosition().equals(e.position));
}

TEST_F(InputSceneTest, ConnectorToTheFloorThenABendOnItsSegment) {
  const int32_t a = placeFromPanel(vector3df(-2, 0, 0));
  ASSERT_GE(a, 0);
  key(irr::KEY_F3);
  press(screenOf(middleOf(a)));
  ASSERT_EQ(app.interactionState, STATE_DRAWING_CONNECTOR);
  const vector3df end(3, 0, 2);
  move(screenOf(end));
  EXPECT_NE(toolStateOf(app).previewNode, nullptr);
  release(screenOf(end));
  EXPECT_EQ(toolStateOf(app).previewNode, nullptr);
  ASSERT_TRUE(app.diagram->connectorSlots[0]->live);
  const Connector& c = *app.diagram->connectorSlots[0];
  EXPECT_EQ(c.end1, app.diagram->elementSlots[a]);
  ASSERT_EQ(c.pointCount, 1);
  EXPECT_NEAR(c.points[0].position.X, 3.0f, 0.05f);
  ASSERT_NE(nodes->findNode(segmentId(0, 0)), nullptr);
  expectInvariants();

  // The middle of the segment, seen from the camera, lies on the connector: F7 bends it there.
  const vector3df start = hookWorldPosition(*c.end1, c.hook1);
  const vector3df middle = start + (c.points[0].position - start) * 0.5f;
  key(irr::KEY_F7);
  press(screenOf(middle));
  ASSERT_EQ(c.pointCount, 2);
  EXPECT_TRUE(c.points[0].position.getDistanceFrom(middle) < 0.3f);
  EXPECT_EQ(app.interactionState, STATE_MOVE);
  // Dragged in small steps along the floor, the point stays 0.02 above it: the pointer never
  // finds the point's own handle or segments.
  vector3df floorPoint(middle.X, 0, middle.Z);
  for (int i = 1; i <= 20; ++i) {
    floorPoint.Z -= 0.05f;
    move(screenOf(floorPoint));
    ASSERT_NEAR(c.points[0].position.Y, 0.02f, 1e-3f) << "step " << i;
  }
  EXPECT_NEAR(c.points[0].position.Z, floorPoint.Z, 0.05f);
  release(screenOf(floorPoint));
  EXPECT_EQ(app.changeTracker->changes.back()->kind, ChangeObjectsMoved);
  ASSERT_NE(nodes->findNode(bendHandleId(0, 0)), nullptr);
  expectInvariants();
}

TEST_F(InputSceneTest, ConnectorPreviewIsTheConnectorTheReleaseMakes) {
  const int32_t a = placeFromPanel(vector3df(-2, 0, 0));
  ASSERT_GE(a, 0);
  // "Connector Settings": a red colour and "x2.00"; the arrow tool.
  Window& settings = app.fixedWindows[WIN_CONNECTOR_SETTINGS];
  auto* picker = widgetDataAs<ColorPickerData>(settings, CONNECTOR_COLOR);
  auto* widths = widgetDataAs<OptionListData>(settings, CONNECTOR_WIDTH);
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(widths, nullptr);
  picker->red = 200, picker->green = 30, picker->blue = 40;
  widths->selected = 3;
  key(irr::KEY_F5);
  press(screenOf(middleOf(a)));
  const vector3df end(3, 0, 2);
  move(screenOf(end));
  auto* preview = static_cast<irr::scene::IMeshSceneNode*>(toolStateOf(app).previewNode);
  ASSERT_NE(preview, nullptr);
  const Mesh* arrow = app.meshLibrary->globalGroup()->meshes[GlobalArrowSegment].get();
  EXPECT_EQ(preview->getMesh(), arrow->mesh.get()) << "the arrow's own shape";
  EXPECT_EQ(preview->getMaterial(0).Lighting, arrow->lighting != 0) << "lit as the shape says";
  EXPECT_EQ(preview->getMaterial(0).DiffuseColor, irr::video::SColor(255, 200, 30, 40));
  EXPECT_FLOAT_EQ(preview->getScale().X, 1.0f) << "x2.00 is a width of 1";
  EXPECT_EQ(preview->getTriangleSelector(), nullptr);
  // Keep what the preview looked like, then let go: the connector's segment is the same.
  const vector3df position = preview->getPosition(), rotation = preview->getRotation(), scale = preview->getScale();
  std::vector<irr::video::SMaterial> materials;
  for (irr::u32 i = 0; i < preview->getMaterialCount(); ++i) materials.push_back(preview->getMaterial(i));
  release(screenOf(end));
  EXPECT_EQ(toolStateOf(app).previewNode, nullptr);
  auto* segment = static_cast<irr::scene::IMeshSceneNode*>(nodes->findNode(segmentId(0, 0)));
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->getMesh(), arrow->mesh.get());
  EXPECT_TRUE(segment->getPosition().equals(position, 1e-3f));
  EXPECT_TRUE(segment->getRotation().equals(rotation, 1e-2f));
  EXPECT_TRUE(segment->getScale().equals(scale, 1e-3f));
  ASSERT_EQ(segment->getMaterialCount(), materials.size());
  for (irr::u32 i = 0; i < segment->getMaterialCount(); ++i)
    EXPECT_TRUE(segment->getMaterial(i) == materials[i]) << "material " << i;
}

TEST_F(InputSceneTest, BindingPreviewIsALitLineInTheConnectorColour) {
  const int32_t a = placeFromPanel(vector3df(-2, 0, 0));
  const int32_t b = placeFromPanel(vector3df(2, 0, 1));
  ASSERT_GE(b, 0);
  const Element& ea = *app.diagram->elementSlots[a];
  const Element& eb = *app.diagram->elementSlots[b];
  ASSERT_GE(ea.hookCount, 1);
  ASSERT_GE(eb.hookCount, 1);
  key(irr::KEY_F12);  // hooks shown
  frame();
  auto* picker = widgetDataAs<ColorPickerData>(app.fixedWindows[WIN_CONNECTOR_SETTINGS], CONNECTOR_COLOR);
  ASSERT_NE(picker, nullptr);
  picker->red = 10, picker->green = 120, picker->blue = 30;
  // A click must find the hook marker itself, not the body around it.
  const irr::core::position2di from = screenOf(hookWorldPosition(ea, 0));
  ASSERT_EQ(pickFiltered(*app.graphics, *app.diagram, from).code, static_cast<int32_t>(hookMarkerId(a, 0)));
  press(from);
  ASSERT_EQ(app.interactionState, STATE_BINDING);
  move(screenOf(hookWorldPosition(eb, 0)));
  auto* preview = static_cast<irr::scene::IMeshSceneNode*>(toolStateOf(app).previewNode);
  ASSERT_NE(preview, nullptr);
  const Mesh* line = app.meshLibrary->globalGroup()->meshes[GlobalLineSegment].get();
  EXPECT_EQ(preview->getMesh(), line->mesh.get());
  EXPECT_EQ(preview->getMaterial(0).Lighting, line->lighting != 0);
  EXPECT_EQ(preview->getMaterial(0).DiffuseColor, irr::video::SColor(255, 10, 120, 30));
  EXPECT_FLOAT_EQ(preview->getScale().X, 0.5f) << "x1.00";
  release(screenOf(hookWorldPosition(eb, 0)));
  EXPECT_EQ(toolStateOf(app).previewNode, nullptr);
}

TEST_F(InputSceneTest, RubberBandAroundADeviceSelectsIt) {
  const int32_t a = placeFromPanel(vector3df(0, 0, 0));
  const int32_t b = placeFromPanel(vector3df(5, 0, 0));
  ASSERT_GE(b, 0);
  const irr::core::position2di m = screenOf(middleOf(a));
  key(irr::KEY_F2);
  press({m.X - 12, m.Y - 12});
  release({m.X + 12, m.Y + 12});
  EXPECT_EQ(selectionOf(app).codes, std::vector<uint32_t>{elementId(a)});
  EXPECT_TRUE(app.diagram->elementSlots[a]->selected);
  EXPECT_FALSE(app.diagram->elementSlots[b]->selected);
}


TEST_F(InputSceneTest, RubberBandSelectsWhatAPickAtEveryPointFinds) {
  // Devices in a row, a connector with bend points above the floor between them.
  for (int i = 0; i < 5; ++i) ASSERT_GE(placeFromPanel(vector3df(i * 1.5f - 3, 0, i * 0.7f)), 0);
  const int32_t c = addConnector(*app.diagram, 0, -1, 4, -1, 0, Rgb{}, 0.1f, vector3df(), vector3df(), app.scene);
  ASSERT_GE(c, 0);
  ASSERT_GE(insertPoint(*app.diagram, c, 0, vector3df(-1, 1, 2), app.scene), 0);
  ASSERT_GE(insertPoint(*app.diagram, c, 1, vector3df(1, 1, 2), app.scene), 0);
  // One device selected beforehand: the band clears it (and its handles) before it looks.
  press(screenOf(middleOf(2)));
  release(screenOf(middleOf(2)));
  frame();
  const struct {
    irr::core::position2di from, to;
  } bands[] = {
      {screenOf(vector3df(-2.5f, 0, -1)), screenOf(vector3df(1.5f, 1, 2.5f))},
      {{800, 560}, {250, 200}},  // much of the view, drawn from the lower right
  };
  for (const auto& b : bands) {
    key(irr::KEY_F2);
    press(b.from);
    release(b.to);
    const std::vector<uint32_t> banded = selectionOf(app).codes;
    // The engine's own pick at every fourth point, in rows, as the tests' pick source.
    setPickSource([](AppState& a, int x, int y) {
      const PickHit hit = pickFiltered(*a.graphics, *a.diagram, irr::core::position2di(x, y));
      ScenePick p;
      p.code = hit.code;
      p.point = hit.point;
      return p;
    });
    key(irr::KEY_F2);
    press(b.from);
    release(b.to);
    setPickSource(nullptr);
    EXPECT_EQ(banded, selectionOf(app).codes) << "same objects in the same order";
    EXPECT_GE(banded.size(), 3u);
    EXPECT_NE(std::find(banded.begin(), banded.end(), bendHandleId(c, 0)), banded.end());
  }
}

// A selector that counts how often its triangles are asked for and hands the question on.
class CountingSelector : public irr::scene::ITriangleSelector {
 public:
  explicit CountingSelector(irr::scene::ITriangleSelector* inner) : inner_(inner) { inner_->grab(); }
  ~CountingSelector() override { inner_->drop(); }
  irr::s32 getTriangleCount() const override { return inner_->getTriangleCount(); }
  void getTriangles(irr::core::triangle3df* t, irr::s32 n, irr::s32& out,
                    const irr::core::matrix4* m = 0) const override {
    ++asked;
    inner_->getTriangles(t, n, out, m);
  }
  void getTriangles(irr::core::triangle3df* t, irr::s32 n, irr::s32& out, const irr::core::aabbox3d<irr::f32>& box,
                    const irr::core::matrix4* m = 0) const override {
    ++asked;
    inner_->getTriangles(t, n, out, box, m);
  }
  void getTriangles(irr::core::triangle3df* t, irr::s32 n, irr::s32& out, const irr::core::line3d<irr::f32>& line,
                    const irr::core::matrix4* m = 0) const override {
    ++asked;
    inner_->getTriangles(t, n, out, line, m);
  }
  irr::scene::ISceneNode* getSceneNodeForTriangle(irr::u32 i) const override {
    return inner_->getSceneNodeForTriangle(i);
  }
  irr::u32 getSelectorCount() const override { return 1; }
  irr::scene::ITriangleSelector* getSelector(irr::u32 i) override { return i == 0 ? this : nullptr; }
  const irr::scene::ITriangleSelector* getSelector(irr::u32 i) const override { return i == 0 ? this : nullptr; }
  mutable long asked = 0;

 private:
  irr::scene::ITriangleSelector* inner_;
};

TEST_F(InputSceneTest, RubberBandOverTheWholeViewLeavesTheFloorAlone) {
  // A ray through every fourth point would meet the floor's box and go through its triangles at
  // nearly every one of the band's 44,800 points; only points on an object need a ray at all,
  // and there the object is nearer than the floor.
  for (int i = 0; i < 12; ++i) ASSERT_GE(placeFromPanel(vector3df(i % 4 * 2.0f - 3, 0, i / 4 * 2.0f - 2)), 0);
  irr::scene::ISceneNode* floor = app.graphics->sceneManager->getSceneNodeFromId(app.diagram->floor.nodeId);
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(floor->getTriangleSelector(), nullptr);
  auto* counting = new CountingSelector(floor->getTriangleSelector());
  floor->setTriangleSelector(counting);
  counting->drop();
  frame();
  key(irr::KEY_F2);
  press({1023, 699});  // from the lower right: the menus are at the top left
  release({0, 0});
  EXPECT_EQ(selectionOf(app).codes.size(), 12u);
  EXPECT_LT(counting->asked, 100) << "the floor's triangles were gone through at most points of the band";
}

}  // namespace
}  // namespace topo
