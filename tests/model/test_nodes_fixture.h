/*
 * Gives each test its own engine, diagram and node builder, and takes them down afterwards. SetUp
 * fills the graphics context from a new device, then makes the mesh source and hands it by
 * reference to the node builder, so the source has to outlive the builder. The source answers
 * requests for element nodes and global shapes with cubes that it creates, caches and owns. The
 * helpers read the scene back through node identifiers and absolute transforms.
 */
#pragma once
// A NULL-driver engine with a scene for the diagram node tests, and a shape source made of the
// engine's cubes: every global shape is a unit cube, every element mesh a cube of its box.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>

#include "model/graphics_context.h"
#include "model/nodes_diagram.h"
#include "model/nodes_meshes.h"
#include "tests/model/diagram_fixture.h"

namespace topo::testing {

class CubeNodeSource : public NodeMeshSource {
 public:
  CubeNodeSource(irr::scene::ISceneManager* smgr, const MeshCatalog& catalog) : smgr_(smgr), catalog_(catalog) {
    for (int i = 0; i <= 8; ++i) global_[i] = smgr_->getGeometryCreator()->createCubeMesh(V(1, 1, 1));
  }
  // The create calls gave this object one reference to each cube, released here; scene nodes hold
  // references of their own.
  ~CubeNodeSource() override {
    for (auto& g : global_) g.second->drop();
    for (auto& e : elements_) e.second->drop();
  }

  irr::scene::IMeshSceneNode* makeElementNode(int32_t meshRef, int32_t id, const V& position, const V& rotation,
                                              const V& scale) const override {
    const MeshInfo* info = catalog_.findMesh(meshRef);
    if (!info) return nullptr;
    // The reference points into the cache: a first request finds null there and the cube made
    // below is stored through it, so later nodes of the same meshRef share one mesh.
    irr::scene::IMesh*& mesh = elements_[meshRef];
    if (!mesh) {
      const V size = info->boxMax - info->boxMin;
      // A flat box gets a height of 0.01, so that its cube still has side faces.
      mesh = smgr_->getGeometryCreator()->createCubeMesh(V(size.X, size.Y > 0 ? size.Y : 0.01f, size.Z));
      irr::core::matrix4 shift;
      // The engine's cube is centred on the origin. A box from 0 to 2 in Y gives a cube from -1 to
      // 1, and the shift by 1 puts it back at 0 to 2.
      shift.setTranslation((info->boxMax + info->boxMin) / 2.0f);
      smgr_->getMeshManipulator()->transform(mesh, shift);
    }
    irr::scene::IMeshSceneNode* node = smgr_->addMeshSceneNode(mesh, nullptr, id, position, rotation, scale);
    irr::scene::ITriangleSelector* selector = smgr_->createTriangleSelector(mesh, node);
    node->setTriangleSelector(selector);
    // The node keeps its own reference to the selector, so the one from creation is released.
    selector->drop();
    return node;
  }

  GlobalShape globalShape(int32_t index) const override {
    GlobalShape shape;
    auto it = global_.find(index);
    if (it != global_.end()) shape.mesh = it->second;
    shape.lighting = index != GlobalHookMarker;
    return shape;
  }

 private:
  irr::scene::ISceneManager* smgr_;
  const MeshCatalog& catalog_;
  std::map<int32_t, irr::scene::IMesh*> global_;
  mutable std::map<int32_t, irr::scene::IMesh*> elements_;
};

class NodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size fixes the screen coordinates that picks work in: 0 to 799 by 0 to 599.
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 600));
    ASSERT_NE(device, nullptr);
    context.device = device;
    context.driver = device->getVideoDriver();
    context.sceneManager = device->getSceneManager();
    look = context.driver->addTexture(irr::core::dimension2du(4, 4), "selection look");
    context.textures[TEXTURE_MOUSE] = look;
    source = std::make_unique<CubeNodeSource>(context.sceneManager, meshes);
    nodes = std::make_unique<DiagramNodes>(context, *source);
  }
  // Users go before what they use: the builder refers to the source, and the source to the scene
  // manager, which dies with the device.
  void TearDown() override {
    nodes.reset();
    source.reset();
    if (device) device->drop();
  }

  irr::scene::ISceneNode* byId(uint32_t id) {
    return context.sceneManager->getSceneNodeFromId(static_cast<irr::s32>(id));
  }
  // Every node in the scene (below the root) with a given identifier.
  int countWithId(uint32_t id) { return countBelow(context.sceneManager->getRootSceneNode(), id); }
  int countBelow(irr::scene::ISceneNode* n, uint32_t id) {
    int c = 0;
    for (irr::scene::ISceneNode* child : n->getChildren())
      c += (static_cast<uint32_t>(child->getID()) == id ? 1 : 0) + countBelow(child, id);
    return c;
  }
  V worldScale(irr::scene::ISceneNode* n) {
    for (irr::scene::ISceneNode* p = n; p; p = p->getParent()) p->updateAbsolutePosition();
    // Parents first: walk from the root down.
    std::vector<irr::scene::ISceneNode*> chain;
    // A node's absolute transform is built from its parent's stored one, so a child updated before
    // its parent would keep a stale scale.
    for (irr::scene::ISceneNode* p = n; p; p = p->getParent()) chain.insert(chain.begin(), p);
    for (irr::scene::ISceneNode* p : chain) p->updateAbsolutePosition();
    return n->getAbsoluteTransformation().getScale();
  }

  irr::IrrlichtDevice* device = nullptr;
  GraphicsContext context;
  irr::video::ITexture* look = nullptr;
  TestCatalog meshes;
  Diagram d;
  std::unique_ptr<CubeNodeSource> source;
  std::unique_ptr<DiagramNodes> nodes;
};

}  // namespace topo::testing
