// The shadows of a cell's elements are drawn by the cell in the engine's shadow pass: passed over
// whole when no shadow of the cell could show in the view, otherwise each shadow decides for
// itself, exactly as it does on its own.
#include <gtest/gtest.h>

#include <vector>

#include "meshes/primitive_builders.h"
#include "meshes/shadow_volume.h"
#include "model/nodes_cells.h"
#include "model/nodes_library.h"
#include "model/object_ids.h"
#include "null_engine.h"
#include "platform/ticks.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

struct Caster {
  V position, scale;
  bool built;          // its volume is built in the frame
  bool askedItself;    // the shadow node decided on its own (the cell did not pass over it)
};

struct Case {
  const char* what;
  V light;
  std::vector<Caster> casters;  // all in one cell's square
  bool lightCasts = true;
};

TEST(CellShadows, TheCellPassesOverShadowsThatCannotShowAndLeavesTheRestToThemselves) {
  topo::testing::NullEngine engine;
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  MeshGroupLibrary library;
  MeshLibraryNodeSource source(library);
  topo::testing::handEveryLight(smgr);
  irr::scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, V(0, 60, -120), V(0, 0, 0));
  irr::scene::SMesh* mesh = buildCube(CubeParams{});  // 2 units on each side once scaled by 4
  const Case cases[] = {
      {"in the view", V(-500, 700, -500), {{V(0, 0, 0), V(4, 4, 4), true, true}}},
      {"far beside the view, light above", V(2000, 700, 0), {{V(2000, 0, 0), V(4, 4, 4), false, false}}},
      {"behind the camera", V(0, 700, -400), {{V(0, 0, -400), V(4, 4, 4), false, false}}},
      // A tall element beside the view and a low light: its long shadow crosses the view.
      {"beside the view, shadow across it", V(2000, 200, 0), {{V(300, 0, 0), V(4, 100, 4), true, true}}},
      // A light below the caster's top: the shadow has no end.
      {"light below its top", V(3000, 50, 0), {{V(2000, 0, 0), V(4, 100, 4), true, true}}},
      // No light casts shadows: nothing to build, and nothing to ask.
      {"a light without shadows", V(-500, 700, -500), {{V(0, 0, 0), V(4, 4, 4), false, false}}, false},
      // Small and far in the view: a pixel or so on screen, with a short shadow.
      {"far and tiny in the view", V(0, 2000, 1500), {{V(0, 0, 1500), V(0.4f, 0.4f, 0.4f), false, false}}},
      // Two in one square: the tall one's shadow can reach the view, so each decides for itself
      // and the small one's own test finds that its shadow cannot.
      {"a tall and a small one beside the view",
       V(1000, 200, 0),
       {{V(300, 0, 0), V(4, 100, 4), true, true}, {V(302, 0, 2), V(0.4f, 0.4f, 0.4f), false, true}}},
  };
  for (const Case& c : cases) {
    auto* cell = new NodeCell(smgr->getRootSceneNode(), smgr, &source);
    cell->drop();
    std::vector<ShadowVolumeNode*> shadows;
    int32_t slot = 0;
    for (const Caster& k : c.casters) {
      irr::scene::IMeshSceneNode* node =
          smgr->addMeshSceneNode(mesh, cell, static_cast<irr::s32>(elementId(slot++)), k.position, V(), k.scale);
      node->setAutomaticCulling(irr::scene::EAC_OFF);
      shadows.push_back(addShadowVolume(node, 1000.0f));
      ASSERT_NE(shadows.back(), nullptr);
    }
    irr::scene::ILightSceneNode* light = smgr->addLightSceneNode(nullptr, c.light, {1, 1, 1, 1}, 100000.0f);
    light->enableCastShadow(c.lightCasts);
    smgr->setActiveCamera(camera);
    engine.context.driver->beginScene(true, true, 0);
    smgr->drawAll();
    engine.context.driver->endScene();
    for (size_t i = 0; i < shadows.size(); ++i) {
      const Caster& k = c.casters[i];
      EXPECT_EQ(shadows[i]->rebuilds(), k.built ? 1 : 0) << c.what << " #" << i;
      const int64_t asked = shadows[i]->rebuilds() + shadows[i]->skipped() + shadows[i]->tooSmall();
      EXPECT_EQ(asked > 0, k.askedItself) << c.what << " #" << i;
    }
    // Looking at the first caster from nearby brings its shadow, whatever the cell decided before.
    if (!c.casters[0].built && c.lightCasts) {
      camera->setPosition(c.casters[0].position + V(0, 6, -12));
      camera->setTarget(c.casters[0].position);
      engine.context.driver->beginScene(true, true, 0);
      smgr->drawAll();
      engine.context.driver->endScene();
      EXPECT_EQ(shadows[0]->rebuilds(), 1) << c.what;
      EXPECT_EQ(shadows[0]->volumeCount(), 1u) << c.what;
      camera->setPosition(V(0, 60, -120));
      camera->setTarget(V(0, 0, 0));
    }
    cell->remove();
    light->remove();
  }
  mesh->drop();
}

// A cell that passes over its shadows gives their volumes back once it has done so for
// kShadowKeepFrames frames and kShadowKeepMs, as a shadow that decides for itself does; looked at
// again, the shadow is built again.
TEST(CellShadows, ShadowsTheCellPassesOverLongEnoughGiveTheirVolumesBack) {
  topo::testing::NullEngine engine;
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  MeshGroupLibrary library;
  MeshLibraryNodeSource source(library);
  topo::testing::handEveryLight(smgr);
  irr::scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, V(0, 60, -120), V(0, 0, 0));
  smgr->addLightSceneNode(nullptr, V(-500, 700, -500), {1, 1, 1, 1}, 100000.0f);
  irr::scene::SMesh* mesh = buildCube(CubeParams{});
  auto* cell = new NodeCell(smgr->getRootSceneNode(), smgr, &source);
  cell->drop();
  irr::scene::IMeshSceneNode* node =
      smgr->addMeshSceneNode(mesh, cell, static_cast<irr::s32>(elementId(0)), V(0, 0, 0), V(), V(4, 4, 4));
  node->setAutomaticCulling(irr::scene::EAC_OFF);
  ShadowVolumeNode* shadow = addShadowVolume(node, 1000.0f);
  ASSERT_NE(shadow, nullptr);
  uint32_t now = 1000;
  platform::setTickSource([&now] { return now; });
  const auto frame = [&](uint32_t stepMs) {
    now += stepMs;
    engine.context.driver->beginScene(true, true, 0);
    smgr->drawAll();
    engine.context.driver->endScene();
  };
  frame(0);
  ASSERT_EQ(shadow->volumeCount(), 1u);
  // Looking far away: the cell passes the shadow over.
  camera->setTarget(V(0, 60, -2000));
  for (int f = 0; f < kShadowKeepFrames + 5; ++f) frame(10);  // many frames, but not for long
  EXPECT_EQ(shadow->releases(), 0);
  EXPECT_EQ(shadow->volumeCount(), 1u);
  frame(kShadowKeepMs);  // and now long enough
  EXPECT_EQ(shadow->releases(), 1);
  EXPECT_EQ(shadow->volumeCount(), 0u);
  EXPECT_TRUE(shadow->volumes().empty());
  for (int f = 0; f < 5; ++f) frame(kShadowKeepMs);  // given back once
  EXPECT_EQ(shadow->releases(), 1);
  camera->setTarget(V(0, 0, 0));
  frame(10);
  EXPECT_EQ(shadow->volumeCount(), 1u);
  EXPECT_EQ(shadow->rebuilds(), 2);
  mesh->drop();
  platform::setTickSource({});
}

}  // namespace
