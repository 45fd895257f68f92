// Change kinds 0 and 192 to 194: each undone and redone against a snapshot of the floor settings
// and the elevation records, with the nodes rebuilt through the terrain scene on a NULL driver;
// their failure texts; and a group of deletions.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>

#include "history/change_payloads.h"
#include "history/change_terrain.h"
#include "history/change_tracker.h"
#include "model/graphics_context.h"
#include "model/invariants.h"
#include "platform/bytes.h"
#include "scene/terrain.h"
#include "terrain/elevation_ops.h"
#include "terrain/terrain_nodes.h"

using namespace irr;
using namespace topo;

namespace {

// The floor settings and every elevation record as the diagram file writes them.
std::vector<uint8_t> snapshot(const Diagram& d) {
  ByteWriter out;
  const FloorSettings& f = d.floor;
  for (float v : {f.sx, f.sy, f.tx, f.ty, f.height}) out.f32(v);
  for (int32_t v : {f.nodeId, f.nlevels, f.shape, f.texture}) out.i32(v);
  // Used slots by index: like element slots, the array keeps its length when its last
  // elevation goes.
  for (size_t s = 0; s < d.elevations.size(); ++s) {
    if (!d.elevations[s]) continue;
    out.i32(static_cast<int32_t>(s));
    writeElevation(*d.elevations[s], out);
  }
  return out.data();
}

class TerrainHistory : public ::testing::Test {
 protected:
  TerrainHistory() {
    device = createDevice(video::EDT_NULL, core::dimension2du(320, 240));
    g.device = device;
    g.driver = device->getVideoDriver();
    g.sceneManager = device->getSceneManager();
    for (int i = 0; i < 4; ++i) g.floorTextures[i] = g.driver->addTexture(core::dimension2du(4, 4), ("f" + std::to_string(i)).c_str());
    g.elevationTexture = g.driver->addTexture(core::dimension2du(4, 4), "side");
    nodes = std::make_unique<TerrainNodes>(g);
    tracker.terrainScene = nodes.get();
    setTerrain(d, &g, 0, 1, TerrainNodeId, 25, 25, 50, 50, 5, 0);
  }
  ~TerrainHistory() override {
    nodes.reset();
    device->drop();
  }

  scene::ISceneNode* node(int32_t slot) { return g.sceneManager->getSceneNodeFromId(static_cast<s32>(0x06000000 + slot)); }

  // Makes an elevation in `slot` as the create tool does and records it.
  void add(int32_t slot, float x) {
    Elevation e = makeElevation(0x06000000 + slot, 0, 0, x, 1, 2, 3, 1);
    ASSERT_TRUE(putElevation(d, slot, e));
    nodes->elevationChanged(d, slot);
    auto p = std::make_unique<ElevationPayload>(slot);
    p->record = *elevationAt(d, slot);
    ASSERT_TRUE(tracker.recordChange(ChangeElevationAdded, std::move(p)));
  }

  void expectRoundTrip(const std::vector<std::vector<uint8_t>>& states) {
    // states[i] is the diagram after i changes; undo all, then redo all.
    for (int i = static_cast<int>(states.size()) - 1; i > 0; --i) {
      ASSERT_TRUE(tracker.undo(d)) << tracker.message;
      EXPECT_EQ(snapshot(d), states[static_cast<size_t>(i - 1)]) << "after undoing change " << i;
      std::string why;
      EXPECT_TRUE(checkDiagramInvariants(d, &why)) << why;
    }
    for (size_t i = 1; i < states.size(); ++i) {
      ASSERT_TRUE(tracker.redo(d)) << tracker.message;
      EXPECT_EQ(snapshot(d), states[i]) << "after redoing change " << i;
    }
  }

  IrrlichtDevice* device = nullptr;
  GraphicsContext g;
  Diagram d;
  ChangeTracker tracker;
  std::unique_ptr<TerrainNodes> nodes;
};

TEST_F(TerrainHistory, EveryKindUndoesAndRedoesWithItsNodes) {
  std::vector<std::vector<uint8_t>> states{snapshot(d)};
  add(0, 0);  // 192
  states.push_back(snapshot(d));
  add(3, 6);  // 192 into a later slot: the slots between stay empty
  states.push_back(snapshot(d));

  auto changed = std::make_unique<ElevationChangedPayload>(3);  // 194: a taller building
  changed->before = *elevationAt(d, 3);
  Elevation& e = *elevationAt(d, 3);
  e.kind = 1;
  setElevationSize(e, 4, 2, 3, 1.5f);
  e.colour[1] = 7;
  changed->after = e;
  nodes->elevationChanged(d, 3);
  ASSERT_TRUE(tracker.recordChange(ChangeElevationChanged, std::move(changed)));
  states.push_back(snapshot(d));

  auto deleted = std::make_unique<ElevationPayload>(0);  // 193
  deleted->record = *elevationAt(d, 0);
  takeElevation(d, 0);
  nodes->elevationChanged(d, 0);
  ASSERT_TRUE(tracker.recordChange(ChangeElevationDeleted, std::move(deleted)));
  states.push_back(snapshot(d));

  auto floor = std::make_unique<FloorSettingsPayload>();  // 0: a pyramid of three levels
  floor->before = d.floor;
  ASSERT_TRUE(setTerrain(d, &g, TerrainPiramid, 3, TerrainNodeId, 25, 25, 50, 50, 5, 1));
  floor->after = d.floor;
  ASSERT_TRUE(tracker.recordChange(ChangeFloorSettings, std::move(floor)));
  states.push_back(snapshot(d));

  expectRoundTrip(states);
  // After the redo the scene shows the last state: elevation 3 of four building floors, no 0.
  EXPECT_EQ(node(0), nullptr);
  auto* building = static_cast<scene::IMeshSceneNode*>(node(3));
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(building->getMesh()->getMeshBuffer(0)->getVertexCount(), 4u * 84u);
  EXPECT_EQ(building->getMaterial(1).DiffuseColor, video::SColor(255, 255, 7, 255));
  EXPECT_EQ(g.sceneManager->getSceneNodeFromId(TerrainNodeId)->getChildren().size(), 2u);

  // Undone to the start, nothing of them is left in the scene.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tracker.undo(d));
  EXPECT_EQ(node(0), nullptr);
  EXPECT_EQ(node(3), nullptr);
  EXPECT_EQ(g.sceneManager->getSceneNodeFromId(TerrainNodeId)->getChildren().size(), 0u);
}

TEST_F(TerrainHistory, RedoIntoATakenSlotAndUndoOfAMissingOneFailWithTheirTexts) {
  add(0, 0);
  ASSERT_TRUE(tracker.undo(d));
  // Something else took the slot meanwhile: the new elevation cannot come back there.
  ASSERT_TRUE(putElevation(d, 0, makeElevation(0x06000000, 0, 0, 9, 9, 1, 1, 1)));
  EXPECT_FALSE(tracker.redo(d));
  EXPECT_STREQ(tracker.message, "New elevation redo error.");
  EXPECT_EQ(tracker.position, 0);
  EXPECT_EQ(elevationAt(d, 0)->centreX, 9.0f) << "the other elevation stays";

  tracker.clearHistory();
  auto deleted = std::make_unique<ElevationPayload>(0);
  deleted->record = *elevationAt(d, 0);
  ASSERT_TRUE(tracker.recordChange(ChangeElevationDeleted, std::move(deleted)));  // still there
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "Delete elevation undo error.");

  tracker.clearHistory();
  auto changed = std::make_unique<ElevationChangedPayload>(5);
  ASSERT_TRUE(tracker.recordChange(ChangeElevationChanged, std::move(changed)));
  EXPECT_FALSE(tracker.undo(d));
  EXPECT_STREQ(tracker.message, "Change properties of elevation undo error.");
  tracker.position = 0;
  EXPECT_FALSE(tracker.redo(d));
  EXPECT_STREQ(tracker.message, "Change properties of elevation redo error.");
  EXPECT_EQ(elevationAt(d, 5), nullptr) << "a failed step makes nothing";
}

TEST_F(TerrainHistory, ADeletionGroupComesBackWholeInOneUndo) {
  add(0, 0);
  add(1, 4);
  add(2, 8);
  const std::vector<uint8_t> three = snapshot(d);
  auto group = std::make_unique<GroupPayload>();
  for (int32_t slot : {0, 2}) {
    auto p = std::make_unique<ElevationPayload>(slot);
    p->record = *elevationAt(d, slot);
    takeElevation(d, slot);
    nodes->elevationChanged(d, slot);
    ASSERT_TRUE(addToGroup(*group, ChangeElevationDeleted, std::move(p)));
  }
  ASSERT_TRUE(tracker.recordChange(ChangeGroup, std::move(group)));
  const std::vector<uint8_t> one = snapshot(d);
  ASSERT_TRUE(tracker.undo(d));
  EXPECT_EQ(snapshot(d), three);
  EXPECT_NE(node(0), nullptr);
  EXPECT_NE(node(2), nullptr);
  ASSERT_TRUE(tracker.redo(d));
  EXPECT_EQ(snapshot(d), one);
  EXPECT_EQ(node(2), nullptr);
}

TEST_F(TerrainHistory, RecordsOnlyWithoutAScene) {
  tracker.terrainScene = nullptr;
  add(0, 0);
  const std::vector<uint8_t> made = snapshot(d);
  ASSERT_TRUE(tracker.undo(d));
  EXPECT_EQ(elevationAt(d, 0), nullptr);
  EXPECT_NE(node(0), nullptr) << "no scene was told: the node built before stays";
  ASSERT_TRUE(tracker.redo(d));
  EXPECT_EQ(snapshot(d), made);
}

}  // namespace
