#include "model/nodes_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/object_ids.h"

namespace topo {

using irr::core::aabbox3df;
using irr::core::line3df;
using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace {

// Adds the world boxes of the nodes of a subtree that have a triangle selector to `box`. Hidden
// nodes count too: a pick may hide a moving object for a moment, and the box must still hold it
// once it is shown again.
void addPickable(ISceneNode* node, aabbox3df& box, bool& any) {
  if (node->getTriangleSelector()) {
    aabbox3df world = node->getBoundingBox();
    node->getAbsoluteTransformation().transformBoxEx(world);
    if (any) {
      box.addInternalBox(world);
    } else {
      box = world;
      any = true;
    }
  }
  for (ISceneNode* child : node->getChildren()) addPickable(child, box, any);
}

// Whether a world box lies wholly outside one plane of the camera's view.
bool outsideView(const irr::scene::SViewFrustum& view, const aabbox3df& box) {
  vector3df corners[8];
  box.getEdges(corners);
  for (int i = 0; i < irr::scene::SViewFrustum::VF_PLANE_COUNT; ++i) {
    bool inside = false;
    for (const vector3df& c : corners)
      if (view.planes[i].classifyPointRelation(c) != irr::core::ISREL3D_FRONT) {
        inside = true;
        break;
      }
    if (!inside) return true;
  }
  return false;
}

// A root for the engine's pick walk that lists nodes of the scene without taking them: they keep
// their parent, and the walk (which only follows the lists of children) sees them in this order.
class PickRoot : public ISceneNode {
 public:
  explicit PickRoot(irr::scene::ISceneManager* smgr) : ISceneNode(nullptr, smgr, -1) {}
  ~PickRoot() override { Children.clear(); }  // not ours to drop
  void list(ISceneNode* node) { Children.push_back(node); }
  void render() override {}
  const aabbox3df& getBoundingBox() const override { return box_; }

 private:
  aabbox3df box_;
};

}  // namespace

NodeCell::NodeCell(ISceneNode* parent, irr::scene::ISceneManager* smgr) : ISceneNode(parent, smgr, -1) {
  // The cell decides itself what of it is seen.
  setAutomaticCulling(irr::scene::EAC_OFF);
}

NodeCell::~NodeCell() { dropMembers(); }

void NodeCell::dropMembers() {
  for (Element& e : elements_) {
    for (ISceneNode* n : e.walked) n->drop();
    e.node->drop();
  }
  for (ISceneNode* n : drawn_) n->drop();
  elements_.clear();
  drawn_.clear();
}

void NodeCell::sortMembers() {
  if (!membersDirty_ && membersCount_ == Children.size()) return;
  dropMembers();
  for (ISceneNode* child : Children) {
    child->grab();
    if (drawnByCell(child))
      drawn_.push_back(static_cast<irr::scene::IMeshSceneNode*>(child));
    else
      elements_.push_back(Element{child, {}, 0xFFFFFFFFu});
  }
  membersCount_ = Children.size();
  membersDirty_ = false;
  drawDirty_ = true;
  elementsDirty_ = true;
  elementsViewDirty_ = true;
  animate_ = true;
}

const std::vector<ISceneNode*>& NodeCell::walked(Element& e) {
  if (e.childCount == e.node->getChildren().size()) return e.walked;
  for (ISceneNode* n : e.walked) n->drop();
  e.walked.clear();
  const uint32_t own = static_cast<uint32_t>(e.node->getID());
  for (ISceneNode* child : e.node->getChildren()) {
    const uint32_t id = static_cast<uint32_t>(child->getID());
    const uint32_t part = elementPart(id);
    const bool handleOrHook = objectType(id) == objectType(own) && objectSlot(id) == objectSlot(own) &&
                              (part == PartScaleHandle || part == PartRotateHandle || part == PartHeightHandle ||
                               part >= PartHookBase);
    if (handleOrHook && !child->isVisible()) continue;
    child->grab();
    e.walked.push_back(child);
  }
  e.childCount = e.node->getChildren().size();
  return e.walked;
}

void NodeCell::animateElement(Element& e, irr::u32 timeMs) {
  ISceneNode* n = e.node;
  if (!n->isVisible()) return;
  if (!n->getAnimators().empty()) {
    n->OnAnimate(timeMs);
    return;
  }
  n->updateAbsolutePosition();
  for (ISceneNode* child : walked(e))
    if (child->getParent() == n) child->OnAnimate(timeMs);
}

void NodeCell::registerElement(Element& e) {
  ISceneNode* n = e.node;
  if (!n->isVisible()) return;
  if (n->getType() != irr::scene::ESNT_MESH) {
    n->OnRegisterSceneNode();
    return;
  }
  // As the engine's mesh node does it: a pass for its solid and one for its see-through
  // materials; then the children that can be seen.
  irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
  bool solid = false, transparent = false;
  for (irr::u32 i = 0; i < n->getMaterialCount() && !(solid && transparent); ++i) {
    irr::video::IMaterialRenderer* r = driver ? driver->getMaterialRenderer(n->getMaterial(i).MaterialType) : nullptr;
    if (r && r->isTransparent())
      transparent = true;
    else
      solid = true;
  }
  if (solid) SceneManager->registerNodeForRendering(n, irr::scene::ESNRP_SOLID);
  if (transparent) SceneManager->registerNodeForRendering(n, irr::scene::ESNRP_TRANSPARENT);
  for (ISceneNode* child : walked(e))
    if (child->getParent() == n) child->OnRegisterSceneNode();
}

bool NodeCell::drawnByCell(const ISceneNode* node) {
  return objectType(static_cast<uint32_t>(node->getID())) == 0x02 &&
         (node->getType() == irr::scene::ESNT_MESH || node->getType() == irr::scene::ESNT_CUBE);
}

void NodeCell::placed(ISceneNode* node) {
  if (node) node->updateAbsolutePosition();
  drawDirty_ = true;
  membersDirty_ = true;
}

void NodeCell::OnAnimate(irr::u32 timeMs) {
  if (!IsVisible) return;
  updateAbsolutePosition();
  sortMembers();
  if (elements_.empty()) return;
  if (elementsViewDirty_) refreshElementsView();
  // The view of the last frame: what comes into view by a turn of the camera was animated when it
  // last changed.
  if (!animate_ && (elementsViewEmpty_ || !inView(elementsView_))) return;
  if (irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera()) {
    const irr::core::vector3df seen[3] = {camera->getAbsolutePosition(), camera->getTarget(), camera->getUpVector()};
    const bool moved = seen[0] != cameraSeen_[0] || seen[1] != cameraSeen_[1] || seen[2] != cameraSeen_[2];
    if (!animate_ && !moved) return;
    for (int i = 0; i < 3; ++i) cameraSeen_[i] = seen[i];
  }
  animate_ = false;
  for (Element& e : elements_)
    if (member(e.node)) animateElement(e, timeMs);
  // What hangs below elements (markers, labels) may have moved with them.
  elementsDirty_ = true;
}

void NodeCell::refreshElementsView() {
  elementsViewDirty_ = false;
  elementsViewEmpty_ = true;
  for (Element& e : elements_) {
    ISceneNode* child = e.node;
    if (!member(child)) continue;
    aabbox3df world = child->getBoundingBox();
    child->getRelativeTransformation().transformBoxEx(world);
    if (elementsViewEmpty_) {
      elementsView_ = world;
      elementsViewEmpty_ = false;
    } else {
      elementsView_.addInternalBox(world);
    }
  }
}

bool NodeCell::inView(const aabbox3df& box) const {
  irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
  return !camera || !outsideView(*camera->getViewFrustum(), box);
}

void NodeCell::refreshDrawBox() {
  sortMembers();
  drawDirty_ = false;
  drawBoxEmpty_ = true;
  bool auxPickable = false;
  for (ISceneNode* child : drawn_) {
    if (!member(child)) continue;
    aabbox3df world = child->getBoundingBox();
    child->getAbsoluteTransformation().transformBoxEx(world);
    if (drawBoxEmpty_) {
      drawBox_ = world;
      drawBoxEmpty_ = false;
    } else {
      drawBox_.addInternalBox(world);
    }
  }
  if (drawBoxEmpty_) drawBox_ = aabbox3df(vector3df());
  auxPickBox_ = aabbox3df(vector3df());
  for (ISceneNode* child : drawn_)
    if (member(child)) addPickable(child, auxPickBox_, auxPickable);
  auxPickEmpty_ = !auxPickable;
}

const aabbox3df& NodeCell::pickBox() {
  // Segments and handles change only through `placed`; what is below elements is looked at again
  // after every frame and every change.
  sortMembers();
  if (drawDirty_) refreshDrawBox();
  if (elementsDirty_) {
    elementsDirty_ = false;
    elementsPickable_ = false;
    elementsBox_ = aabbox3df(vector3df());
    for (Element& e : elements_)
      if (member(e.node)) addPickable(e.node, elementsBox_, elementsPickable_);
  }
  pickable_ = elementsPickable_ || !auxPickEmpty_;
  if (elementsPickable_ && !auxPickEmpty_) {
    pickBox_ = elementsBox_;
    pickBox_.addInternalBox(auxPickBox_);
  } else {
    pickBox_ = elementsPickable_ ? elementsBox_ : auxPickBox_;
  }
  // A margin for rounding, so a ray grazing a face still counts as meeting the box.
  const vector3df margin = (pickBox_.MaxEdge - pickBox_.MinEdge) * 1e-4f + vector3df(1e-4f, 1e-4f, 1e-4f);
  pickBox_.MinEdge -= margin;
  pickBox_.MaxEdge += margin;
  return pickBox_;
}

void NodeCell::OnRegisterSceneNode() {
  if (!IsVisible) return;
  drawing_.clear();
  sortMembers();
  if (drawDirty_) refreshDrawBox();
  if (elementsViewDirty_) refreshElementsView();
  if (!elementsViewEmpty_ && inView(elementsView_)) {
    for (Element& e : elements_)
      if (member(e.node)) registerElement(e);
  } else {
    // No element mesh of the cell can be seen, so none is drawn; what hangs below them decides
    // for itself (a shadow may fall into the view from outside it).
    for (Element& e : elements_)
      if (member(e.node) && e.node->isVisible())
        for (ISceneNode* below : walked(e))
          if (below->getParent() == e.node) below->OnRegisterSceneNode();
  }
  if (drawBoxEmpty_ || !inView(drawBox_)) return;
  irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
  for (irr::scene::IMeshSceneNode* node : drawn_) {
    if (!member(node) || !node->isVisible()) continue;
    // A see-through material needs the engine's ordering of transparent nodes.
    bool solid = true;
    for (irr::u32 i = 0; i < node->getMaterialCount() && solid; ++i) {
      irr::video::IMaterialRenderer* r = driver ? driver->getMaterialRenderer(node->getMaterial(i).MaterialType) : nullptr;
      if (r && r->isTransparent()) solid = false;
    }
    if (solid)
      drawing_.push_back(node);
    else
      node->OnRegisterSceneNode();
  }
  if (!drawing_.empty()) SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_SOLID);
}

void NodeCell::render() {
  irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
  if (!driver) return;
  for (irr::scene::IMeshSceneNode* node : drawing_) {
    irr::scene::IMesh* mesh = node->getMesh();
    if (!mesh) continue;
    driver->setTransform(irr::video::ETS_WORLD, node->getAbsoluteTransformation());
    for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
      if (!buffer) continue;
      driver->setMaterial(node->isReadOnlyMaterials() || i >= node->getMaterialCount() ? buffer->getMaterial()
                                                                                      : node->getMaterial(i));
      driver->drawMeshBuffer(buffer);
    }
  }
  drawing_.clear();
}

NodeCells::~NodeCells() {
  for (auto& entry : cells_) entry.second->drop();
}

NodeCell* NodeCells::cellAt(irr::scene::ISceneManager* smgr, const vector3df& point) {
  if (!smgr) return nullptr;
  const auto square = [this](float v) {
    const float s = std::floor(v / edge_);
    return static_cast<int64_t>(std::isfinite(s) ? std::max(-1e6f, std::min(1e6f, s)) : 0.0f);
  };
  // Shifted as unsigned: a cell left of the origin has a negative column, and shifting a
  // negative number is undefined.
  const int64_t key = static_cast<int64_t>((static_cast<uint64_t>(square(point.X)) << 32) ^
                                           (static_cast<uint64_t>(square(point.Z)) & 0xFFFFFFFFu));
  auto it = cells_.find(key);
  if (it != cells_.end()) {
    if (it->second->getParent()) return it->second;
    it->second->drop();  // taken out of the scene by someone else
    cells_.erase(it);
  }
  auto* cell = new NodeCell(smgr->getRootSceneNode(), smgr);
  cells_[key] = cell;  // the scene holds one reference, this table the one `new` gave
  return cell;
}

void NodeCells::clear() {
  for (auto& entry : cells_) {
    entry.second->remove();
    entry.second->drop();
  }
  cells_.clear();
}

NodeCell* cellOf(ISceneNode* node) {
  if (!node) return nullptr;
  ISceneNode* parent = node->getParent();
  return parent && parent->getType() == NodeCellType ? static_cast<NodeCell*>(parent) : nullptr;
}

ISceneNode* pickSceneNode(irr::scene::ISceneManager* smgr, const line3df& ray, vector3df& point,
                          irr::core::triangle3df& triangle) {
  if (!smgr) return nullptr;
  irr::scene::ISceneCollisionManager* collisions = smgr->getSceneCollisionManager();
  ISceneNode* root = smgr->getRootSceneNode();
  if (!collisions || !root || !root->isVisible()) return nullptr;
  // The engine's own walk, below a stand-in root that lists the root's children in their order
  // but leaves out the cells whose box the ray misses: nothing there can be hit, and nodes that
  // are not hit do not change what the walk finds.
  PickRoot walk(smgr);
  for (ISceneNode* child : root->getChildren()) {
    if (child->getType() == NodeCellType) {
      auto* cell = static_cast<NodeCell*>(child);
      if (!cell->hasPickable() || !cell->pickBox().intersectsWithLine(ray)) continue;
    }
    walk.list(child);
  }
  return collisions->getSceneNodeAndCollisionPointFromRay(ray, point, triangle, 0, &walk);
}

}  // namespace topo
