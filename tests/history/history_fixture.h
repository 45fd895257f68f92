#pragma once
// Shared pieces of the change-tracker tests: a small mesh catalog, a diagram with a tracker, and
// the round trip every change must survive: undo gives back the records as they were before the
// change, redo the records as they were after it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "history/change_capture.h"
#include "history/change_payloads.h"
#include "history/change_tracker.h"
#include "model/diagram.h"
#include "model/diagram_scene.h"
#include "model/invariants.h"
#include "model/object_ids.h"
#include "model/mesh_catalog.h"
#include "tests/history/diagram_snapshot.h"

namespace topo::testing {

using V = irr::core::vector3df;

constexpr int32_t kBox = 0;   // box (-1,0,-1)..(1,2,1), default scale 1, four hooks, defaults
constexpr int32_t kTall = 1;  // box (-1,0,-1)..(1,4,1), default scale 2, two hooks

class HistoryCatalog : public MeshCatalog {
 public:
  HistoryCatalog() {
    MeshInfo& box = meshes_[kBox];
    box.boxMin = V(-1, 0, -1);
    box.boxMax = V(1, 2, 1);
    box.hooks = {V(1, 1, 0), V(-1, 1, 0), V(0, 2, 0), V(0, 1, 1)};
    DataDefinition ports;
    ports.kind = DataInteger;
    ports.dataId = 1;
    ports.label = "Ports";
    ports.maxValue = 48;
    ports.intValue = 24;
    defaults_.fields = {ports};
    RemoteAccess ssh;
    ssh.name = "SSH";
    ssh.port = 22;
    remote_.entries = {ssh};
    box.defaultData = &defaults_;
    box.defaultRemoteAccess = &remote_;

    MeshInfo& tall = meshes_[kTall];
    tall.boxMin = V(-1, 0, -1);
    tall.boxMax = V(1, 4, 1);
    tall.globalSize = V(2, 2, 2);
    tall.hooks = {V(1, 2, 0), V(-1, 2, 0)};
  }
  const MeshInfo* findMesh(int32_t meshRef) const override {
    auto it = meshes_.find(meshRef);
    return it == meshes_.end() ? nullptr : &it->second;
  }

 private:
  std::map<int32_t, MeshInfo> meshes_;
  DataDefinitionList defaults_;
  RemoteAccessList remote_;
};

#define EXPECT_SOUND(d)                                              \
  do {                                                               \
    std::string why_;                                                \
    EXPECT_TRUE(::topo::checkDiagramInvariants((d), &why_)) << why_; \
  } while (0)

#define EXPECT_SAME_RECORDS(a, b)                                    \
  do {                                                               \
    const std::string diff_ = ::topo::testing::diffSnapshots((a), (b)); \
    EXPECT_EQ(diff_, "");                                            \
  } while (0)

class HistoryTest : public ::testing::Test {
 protected:
  DiagramSnapshot now() const { return snapshotOf(d); }

  // The last recorded change is undone, redone and undone again, then redone: each step must
  // succeed, keep the records sound and give back the snapshot of its side. Ends after the change.
  void roundTrip(const DiagramSnapshot& before, const DiagramSnapshot& after, int times = 2) {
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(tracker.undo(d, &meshes)) << tracker.message;
      EXPECT_SOUND(d);
      EXPECT_SAME_RECORDS(before, now());
      ASSERT_TRUE(tracker.redo(d, &meshes)) << tracker.message;
      EXPECT_SOUND(d);
      EXPECT_SAME_RECORDS(after, now());
    }
  }

  template <typename T>
  bool record(int32_t kind, std::unique_ptr<T> payload) {
    return tracker.recordChange(kind, std::unique_ptr<ChangePayload>(std::move(payload)));
  }

  HistoryCatalog meshes;
  Diagram d;
  ChangeTracker tracker;
};

}  // namespace topo::testing

namespace topo::testing {

// Counts what the scene was told, by call name.
class CountingScene : public DiagramScene {
 public:
  std::map<std::string, int> calls;
  void elementPlaced(const Diagram&, int32_t) override { ++calls["placed"]; }
  void elementRemoved(const Diagram&, int32_t) override { ++calls["removed"]; }
  void elementMoved(const Diagram&, int32_t) override { ++calls["moved"]; }
  void elementTurned(const Diagram&, int32_t) override { ++calls["turned"]; }
  void elementScaled(const Diagram&, int32_t) override { ++calls["scaled"]; }
  void elementRecoloured(const Diagram&, int32_t) override { ++calls["recoloured"]; }
  void elementLabelChanged(const Diagram&, int32_t) override { ++calls["label"]; }
  void elementTextChanged(const Diagram&, int32_t) override { ++calls["text"]; }
  void elementEditableChanged(const Diagram&, int32_t) override { ++calls["editable"]; }
  void elementHooksShown(const Diagram&, int32_t) override { ++calls["hooks"]; }
  void connectorBuilt(const Diagram&, int32_t) override { ++calls["cbuilt"]; }
  void connectorRebuilt(const Diagram&, int32_t) override { ++calls["crebuilt"]; }
  void connectorPlaced(const Diagram&, int32_t) override { ++calls["cplaced"]; }
  void connectorRemoved(const Diagram&, int32_t) override { ++calls["cremoved"]; }
};

}  // namespace topo::testing
