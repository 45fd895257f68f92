/*
 * Supplies fixed meshes and a log of notifications, so that diagram operations can be tested
 * without a real library or renderer. The catalog fills its meshes once on construction and
 * afterwards only looks them up. The scene turns each notification into a string in call order,
 * which lets a test check what was reported, how often and in which sequence. The soundness macro
 * and the vector comparison report failures without ending the test.
 */
#pragma once
// Shared pieces of the diagram model tests: a small mesh catalog, a scene that records what the
// operations told it, and the invariant check every editing test ends with.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/data_definition.h"
#include "model/diagram.h"
#include "model/diagram_scene.h"
#include "model/invariants.h"
#include "model/mesh_catalog.h"
#include "model/remote_access.h"

namespace topo::testing {

using V = irr::core::vector3df;

// Mesh references of the test catalog.
constexpr int32_t kBox = 0;          // box (-1,0,-1)..(1,2,1), default scale 2, hooks right/left/top/front
constexpr int32_t kCube = 1;         // box (-1,-1,-1)..(1,1,1), default scale 1, hooks right/left, defaults
constexpr int32_t kManyHooks = 2;    // 70 hooks: only 64 are taken
constexpr int32_t kFlat = 3;         // zero-height box
// The catalog has no entry under this reference, so findMesh gives null for it.
constexpr int32_t kMissing = 0x00050009;

// The cube's entry points at the two default lists held by the catalog itself, so those pointers
// are good only as long as this object lives.
class TestCatalog : public MeshCatalog {
 public:
  TestCatalog() {
    // Indexing creates the entry. References into a std::map stay valid while further entries are
    // added, so each mesh can be filled in place.
    MeshInfo& box = meshes_[kBox];
    box.boxMin = V(-1, 0, -1);
    box.boxMax = V(1, 2, 1);
    box.globalSize = V(2, 2, 2);
    box.hooks = {V(1, 0, 0), V(-1, 0, 0), V(0, 2, 0), V(0, 0, 1)};

    MeshInfo& cube = meshes_[kCube];
    cube.boxMin = V(-1, -1, -1);
    cube.boxMax = V(1, 1, 1);
    cube.hooks = {V(1, 0, 0), V(-1, 0, 0)};
    DataDefinition ports;
    ports.kind = DataInteger;
    ports.dataId = 1;
    ports.label = "Ports";
    ports.minValue = 1;
    ports.maxValue = 48;
    ports.intValue = 24;
    DataDefinition location;
    location.kind = DataText;
    // Id 3 at position 1: ids and positions differ on purpose of the data, so code that mixes them
    // up finds the wrong field or none.
    location.dataId = 3;
    location.label = "Location";
    location.text = "rack 4";
    defaults_.fields = {ports, location};
    RemoteAccess ssh;
    ssh.name = "SSH";
    ssh.protocol = RemoteSsh;
    ssh.port = 22;
    remote_.entries = {ssh};
    cube.defaultData = &defaults_;
    cube.defaultRemoteAccess = &remote_;

    MeshInfo& many = meshes_[kManyHooks];
    many.boxMax = V(1, 1, 1);
    // Hook i sits at x = i, so a hook's position tells which of the 70 it was.
    for (int i = 0; i < 70; ++i) many.hooks.push_back(V(static_cast<float>(i), 0, 0));

    MeshInfo& flat = meshes_[kFlat];
    // Bottom and top are both at Y 0, so anything that divides by the height of the box meets a
    // zero here.
    flat.boxMin = V(-1, 0, -1);
    flat.boxMax = V(1, 0, 1);
    flat.hooks = {V(1, 0, 0)};
  }
  // The pointer leads into the map and stays valid for the life of the catalog, since entries are
  // added only in the constructor.
  const MeshInfo* findMesh(int32_t meshRef) const override {
    auto it = meshes_.find(meshRef);
    return it == meshes_.end() ? nullptr : &it->second;
  }

 private:
  std::map<int32_t, MeshInfo> meshes_;
  DataDefinitionList defaults_;
  RemoteAccessList remote_;
};

// Remembers every call as "what:slot", in order.
class RecordingScene : public DiagramScene {
 public:
  std::vector<std::string> calls;
  // Empties the call log only; pointsAtRemoval keeps its entries.
  void clear() { calls.clear(); }
  // Matches the whole string, so "moved:1" does not count "moved:12".
  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }

  void elementPlaced(const Diagram&, int32_t s) override { add("placed", s); }
  void elementRemoved(const Diagram&, int32_t s) override { add("removed", s); }
  void elementMoved(const Diagram&, int32_t s) override { add("moved", s); }
  void elementTurned(const Diagram&, int32_t s) override { add("turned", s); }
  void elementScaled(const Diagram&, int32_t s) override { add("scaled", s); }
  void elementRecoloured(const Diagram&, int32_t s) override { add("recoloured", s); }
  void elementLabelChanged(const Diagram&, int32_t s) override { add("label", s); }
  void elementTextChanged(const Diagram&, int32_t s) override { add("text", s); }
  void elementEditableChanged(const Diagram&, int32_t s) override { add("editable", s); }
  void elementHooksShown(const Diagram&, int32_t s) override { add("hooks", s); }
  void connectorBuilt(const Diagram&, int32_t s) override { add("cbuilt", s); }
  void connectorRebuilt(const Diagram&, int32_t s) override { add("crebuilt", s); }
  void connectorPlaced(const Diagram&, int32_t s) override { add("cplaced", s); }
  void connectorRemoved(const Diagram& d, int32_t s) override {
    // The scene removes nodes by point count, so the points must still be there.
    add("cremoved", s);
    // Read during the notification, so the connector must still be in its slot at that moment;
    // removing it first would leave nothing to read here.
    pointsAtRemoval.push_back(d.connectorSlots[static_cast<size_t>(s)]->pointCount);
  }
  // Gets one entry for each "cremoved" call, in the same order.
  std::vector<int32_t> pointsAtRemoval;

 private:
  // Elements and connectors have separate slot numbers; the leading c keeps "placed:3" and
  // "cplaced:3" apart.
  void add(const char* what, int32_t slot) { calls.push_back(std::string(what) + ":" + std::to_string(slot)); }
};

// The do/while wrapper makes the macro a single statement, so it can stand in an if without
// braces. The leading :: lets it be used from any namespace.
#define EXPECT_DIAGRAM_SOUND(d)                                   \
  do {                                                            \
    std::string why_;                                             \
    EXPECT_TRUE(::topo::checkDiagramInvariants((d), &why_)) << why_; \
  } while (0)

// Compares axis by axis, so a failure shows which coordinate is off; the tolerance applies to each
// one, not to the distance.
inline void expectNear(const V& got, const V& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.X, want.X, tol);
  EXPECT_NEAR(got.Y, want.Y, tol);
  EXPECT_NEAR(got.Z, want.Z, tol);
}

}  // namespace topo::testing
