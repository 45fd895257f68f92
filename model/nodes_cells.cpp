#include "model/nodes_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/nodes_meshes.h"
#include "model/object_ids.h"
#include "platform/ticks.h"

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

NodeCell::NodeCell(ISceneNode* parent, irr::scene::ISceneManager* smgr, const NodeMeshSource* source)
    : ISceneNode(parent, smgr, -1), source_(source) {
  // The cell decides itself what of it is seen.
  setAutomaticCulling(irr::scene::EAC_OFF);
}

NodeCell::~NodeCell() {
  dropMembers();
  // The scene may be gone already: the driver gives back its copies of these when it ends.
  for (irr::scene::SMeshBuffer* b : buffers_) b->drop();
}

void NodeCell::releaseBuffers() {
  irr::video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
  for (irr::scene::SMeshBuffer* b : buffers_) {
    if (driver) driver->removeHardwareBuffer(b);
    b->drop();
  }
  buffers_.clear();
  buffersUsed_ = 0;
  buffersDirty_ = true;
}

void NodeCell::dropMembers() {
  for (Element& e : elements_) {
    for (ISceneNode* n : e.walked) n->drop();
    for (ISceneNode* n : e.shadows) n->drop();
    e.node->drop();
  }
  hasShadows_ = false;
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
      elements_.push_back(Element{child, {}, {}, 0xFFFFFFFFu});
  }
  membersCount_ = Children.size();
  membersDirty_ = false;
  drawDirty_ = true;
  buffersDirty_ = true;
  elementsDirty_ = true;
  elementsViewDirty_ = true;
  belowViewDirty_ = true;
  animate_ = true;
  // Every element's children are looked at now, so the cell knows whether any has a shadow.
  for (Element& e : elements_) walk(e);
}

void NodeCell::addChild(ISceneNode* child) {
  membersDirty_ = true;
  ISceneNode::addChild(child);
}

bool NodeCell::removeChild(ISceneNode* child) {
  membersDirty_ = true;
  return ISceneNode::removeChild(child);
}

void NodeCell::removeAll() {
  membersDirty_ = true;
  ISceneNode::removeAll();
}

void NodeCell::walk(Element& e) {
  for (ISceneNode* n : e.walked) n->drop();
  for (ISceneNode* n : e.shadows) n->drop();
  e.walked.clear();
  e.shadows.clear();
  const uint32_t own = static_cast<uint32_t>(e.node->getID());
  for (ISceneNode* child : e.node->getChildren()) {
    const uint32_t id = static_cast<uint32_t>(child->getID());
    const uint32_t part = elementPart(id);
    const bool handleOrHook = objectType(id) == objectType(own) && objectSlot(id) == objectSlot(own) &&
                              (part == PartScaleHandle || part == PartRotateHandle || part == PartHeightHandle ||
                               part >= PartHookBase);
    if (handleOrHook && !child->isVisible()) continue;
    child->grab();
    if (child->getType() == irr::scene::ESNT_SHADOW_VOLUME) {
      e.shadows.push_back(child);
      hasShadows_ = true;
    } else {
      e.walked.push_back(child);
    }
  }
  e.childCount = e.node->getChildren().size();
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
  for (ISceneNode* child : e.shadows)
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
  if (!e.passesKnown) {
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    e.solid = e.transparent = false;
    for (irr::u32 i = 0; i < n->getMaterialCount() && !(e.solid && e.transparent); ++i) {
      irr::video::IMaterialRenderer* r = driver ? driver->getMaterialRenderer(n->getMaterial(i).MaterialType) : nullptr;
      if (r && r->isTransparent())
        e.transparent = true;
      else
        e.solid = true;
    }
    e.passesKnown = true;
  }
  const bool solid = e.solid, transparent = e.transparent;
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
  buffersDirty_ = true;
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
  for (Element& e : elements_) animateElement(e, timeMs);
  // What hangs below elements (markers, labels) may have moved with them.
  elementsDirty_ = true;
  belowViewDirty_ = true;
}

void NodeCell::refreshElementsView() {
  elementsViewDirty_ = false;
  elementsViewEmpty_ = true;
  castersViewEmpty_ = true;
  const auto add = [](aabbox3df& box, bool& empty, const aabbox3df& world) {
    if (empty) {
      box = world;
      empty = false;
    } else {
      box.addInternalBox(world);
    }
  };
  for (Element& e : elements_) {
    ISceneNode* child = e.node;
    aabbox3df world = child->getBoundingBox();
    child->getRelativeTransformation().transformBoxEx(world);
    add(elementsView_, elementsViewEmpty_, world);
    walked(e);
    if (!e.shadows.empty()) add(castersView_, castersViewEmpty_, world);
  }
}

void NodeCell::refreshBelowView() {
  belowViewDirty_ = false;
  belowViewEmpty_ = true;
  for (Element& e : elements_) {
    if (!e.node->isVisible()) continue;
    for (ISceneNode* below : walked(e)) {
      if (below->getParent() != e.node) continue;
      aabbox3df world = below->getBoundingBox();
      below->getAbsoluteTransformation().transformBoxEx(world);
      if (belowViewEmpty_) {
        belowView_ = world;
        belowViewEmpty_ = false;
      } else {
        belowView_.addInternalBox(world);
      }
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
  sortMembers();
  if (drawDirty_) refreshDrawBox();
  if (elementsViewDirty_) refreshElementsView();
  if (!elementsViewEmpty_ && inView(elementsView_)) {
    for (Element& e : elements_) registerElement(e);
  } else if (!elements_.empty()) {
    // No element mesh of the cell can be seen, so none is drawn; what hangs below them is asked
    // when any of it stands in view (a label may, beside or above its element).
    if (belowViewDirty_) refreshBelowView();
    if (!belowViewEmpty_ && inView(belowView_))
      for (Element& e : elements_)
        if (e.node->isVisible())
          for (ISceneNode* below : walked(e))
            if (below->getParent() == e.node) below->OnRegisterSceneNode();
  }
  // Shadows may fall into the view from elements outside it.
  if (hasShadows_) SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_SHADOW);
  if (buffersDirty_) refreshBuffers();
  if (drawBoxEmpty_ || !inView(drawBox_)) return;
  // A see-through material needs the engine's ordering of transparent nodes.
  for (ISceneNode* node : seeThrough_)
    if (member(node)) node->OnRegisterSceneNode();
  // Segments thinner than a pixel are drawn as lines among the see-through nodes, after the
  // solid ones they are blended over.
  linePixels_ = linePixels();
  const bool lines = linePixels_ >= 0.0f;
  if (buffersUsed_ > 0 || (!single_.empty() && !lines))
    SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_SOLID);
  if (lines) SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_TRANSPARENT);
}

bool NodeCell::shadowsMayShow() const {
  return !source_ || castersViewEmpty_ || source_->shadowsMayShow(*SceneManager, castersView_);
}

void NodeCell::renderShadows() {
  if (!shadowsMayShow()) {
    // Passed over whole: the shadows do not count the frames themselves, so the cell gives their
    // volumes back once they went undrawn long enough.
    // The shadows' own clock.
    const uint32_t now = platform::tickCount();
    if (unseenFrames_++ == 0) {
      unseenSince_ = now;
    } else if (!shadowsReleased_ && unseenFrames_ >= kShadowKeepFrames && now - unseenSince_ >= kShadowKeepMs) {
      for (Element& e : elements_)
        for (ISceneNode* shadow : e.shadows)
          if (shadow->getParent() == e.node && source_) source_->releaseShadow(*shadow);
      shadowsReleased_ = true;
    }
    return;
  }
  unseenFrames_ = 0;
  shadowsReleased_ = false;
  for (Element& e : elements_) {
    if (!e.node->isVisible()) continue;
    for (ISceneNode* shadow : e.shadows)
      if (shadow->getParent() == e.node && shadow->isVisible()) shadow->render();
  }
}

namespace {

bool seeThrough(irr::video::IVideoDriver* driver, const irr::video::SMaterial& m) {
  irr::video::IMaterialRenderer* r = driver ? driver->getMaterialRenderer(m.MaterialType) : nullptr;
  return r && r->isTransparent();
}

constexpr irr::u32 kMaxMergedVertices = 65535;  // the buffers' indices are 16 bits wide
// Meshes of at most this many points are merged (a handle's cube has 12); larger ones (a
// segment's has some 150) are drawn node by node from their shared mesh, which the driver keeps
// once: merged copies of them would cost more memory than their draws cost time.
constexpr irr::u32 kMergedMeshPoints = 48;
// Segments thinner than this many pixels on screen all over the cell are drawn as lines of one
// pixel along their middle: from afar a connector keeps its colour and course, and a frame of the
// whole of a large diagram does not pass some 150 points of every segment through the driver.
constexpr float kFarLinePixels = 1.0f;

// Makes room for `used` items, at least doubling the room when it grows (the engine's arrays
// would otherwise grow by exactly what is asked, copying all of it each time).
template <typename T>
void grow(irr::core::array<T>& a, irr::u32 used) {
  if (used > a.allocated_size()) a.reallocate(std::max(used, a.allocated_size() * 2));
  a.set_used(used);
}

}  // namespace

void NodeCell::addFarLine(irr::scene::IMeshSceneNode& node, const irr::video::SMaterial& material) {
  // The line through the middle of the mesh's box along its longest side once scaled; the box's
  // other two sides give the thickness.
  const aabbox3df& box = node.getMesh()->getBoundingBox();
  const irr::core::matrix4& m = node.getAbsoluteTransformation();
  const vector3df extent = box.getExtent();
  const float sides[3] = {m.getScale().X * extent.X, m.getScale().Y * extent.Y, m.getScale().Z * extent.Z};
  int longest = 0;
  for (int k = 1; k < 3; ++k)
    if (sides[k] > sides[longest]) longest = k;
  float thickness = 0.0f;
  for (int k = 0; k < 3; ++k)
    if (k != longest) thickness = std::max(thickness, sides[k]);
  farThickness_ = std::max(farThickness_, thickness);
  vector3df a = box.getCenter(), b = box.getCenter();
  (&a.X)[longest] = (&box.MinEdge.X)[longest];
  (&b.X)[longest] = (&box.MaxEdge.X)[longest];
  m.transformVect(a);
  m.transformVect(b);
  FarLines* target = nullptr;
  for (FarLines& f : farLines_)
    if (f.material == material && f.vertices.size() + 2 <= kMaxMergedVertices) target = &f;
  if (!target) {
    farLines_.emplace_back();
    target = &farLines_.back();
    target->material = material;
  }
  // Lit as the top of the segment would be.
  const irr::video::SColor white(255, 255, 255, 255);
  const vector3df up(0, 1, 0);
  for (const vector3df& p : {a, b}) {
    target->indices.push_back(static_cast<irr::u16>(target->vertices.size()));
    target->vertices.push_back(irr::video::S3DVertex(p, up, white, irr::core::vector2df(0.5f, 0.5f)));
  }
}

float NodeCell::linePixels() const {
  if (farLines_.empty()) return -1.0f;
  irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
  const irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
  if (!driver || !camera) return -1.0f;
  // Pixels of one world unit at the distance of the box's nearest point: from the projection's
  // vertical scale, over the distance for a perspective one.
  const irr::core::matrix4& projection = camera->getProjectionMatrix();
  const float height = static_cast<float>(driver->getViewPort().getHeight());
  float pixelsPerUnit = std::fabs(projection[5]) * height * 0.5f;
  if (projection[11] != 0.0f) {
    const vector3df eye = camera->getAbsolutePosition();
    const vector3df nearest(std::max(drawBox_.MinEdge.X, std::min(eye.X, drawBox_.MaxEdge.X)),
                            std::max(drawBox_.MinEdge.Y, std::min(eye.Y, drawBox_.MaxEdge.Y)),
                            std::max(drawBox_.MinEdge.Z, std::min(eye.Z, drawBox_.MaxEdge.Z)));
    const float distance = static_cast<float>(nearest.getDistanceFrom(eye));
    if (distance <= 0.0f) return -1.0f;
    pixelsPerUnit /= distance;
  }
  const float pixels = farThickness_ * pixelsPerUnit;
  return pixels < kFarLinePixels ? pixels : -1.0f;
}

void NodeCell::refreshBuffers() {
  buffersDirty_ = false;
  farLines_.clear();
  farThickness_ = 0.0f;
  single_.clear();
  seeThrough_.clear();
  counts_ = {};
  irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
  irr::u32 used = 0;
  for (irr::scene::IMeshSceneNode* node : drawn_) {
    if (!member(node) || !node->isVisible()) continue;
    irr::scene::IMesh* mesh = node->getMesh();
    if (!mesh) continue;
    const bool ownMaterials = !node->isReadOnlyMaterials();
    const auto materialOf = [&](irr::u32 i) -> const irr::video::SMaterial& {
      return ownMaterials && i < node->getMaterialCount() ? node->getMaterial(i) : mesh->getMeshBuffer(i)->getMaterial();
    };
    bool solid = true, mergeable = true;
    irr::u32 points = 0;
    for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      irr::scene::IMeshBuffer* b = mesh->getMeshBuffer(i);
      if (!b) continue;
      if (seeThrough(driver, materialOf(i))) solid = false;
      if (b->getVertexType() != irr::video::EVT_STANDARD) mergeable = false;
      points += b->getVertexCount();
    }
    if (!solid) {
      seeThrough_.push_back(node);
      continue;
    }
    if (!mergeable || points > kMergedMeshPoints) {
      for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        if (irr::scene::IMeshBuffer* b = mesh->getMeshBuffer(i))
          single_.push_back(Draw{&node->getAbsoluteTransformation(), b, &materialOf(i)});
      if (mesh->getMeshBufferCount() > 0) addFarLine(*node, materialOf(0));
      ++counts_.single;
      continue;
    }
    // Points go through the node's transformation; normals through its inverse transposed, as
    // the driver's lighting takes them, and are made unit length where the material asks for it.
    const irr::core::matrix4& m = node->getAbsoluteTransformation();
    irr::core::matrix4 normalMatrix;
    if (!m.getInverse(normalMatrix)) normalMatrix = m;
    normalMatrix = normalMatrix.getTransposed();
    for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      irr::scene::IMeshBuffer* b = mesh->getMeshBuffer(i);
      if (!b || b->getVertexCount() == 0 || b->getIndexCount() == 0) continue;
      const irr::video::SMaterial& material = materialOf(i);
      const irr::u32 vertexCount = b->getVertexCount();
      irr::scene::SMeshBuffer* target = nullptr;
      for (irr::u32 k = used; k-- > 0;)
        if (buffers_[k]->Material == material && buffers_[k]->Vertices.size() + vertexCount <= kMaxMergedVertices) {
          target = buffers_[k];
          break;
        }
      if (!target) {
        if (used == buffers_.size()) {
          buffers_.push_back(new irr::scene::SMeshBuffer());
          buffers_.back()->setHardwareMappingHint(irr::scene::EHM_STATIC);
        }
        target = buffers_[used++];
        target->Vertices.set_used(0);
        target->Indices.set_used(0);
        target->Material = material;
      }
      const irr::u32 base = target->Vertices.size();
      const irr::u32 indexCount = b->getIndexCount();
      grow(target->Vertices, base + vertexCount);
      grow(target->Indices, target->Indices.size() + indexCount);
      const auto* vertices = static_cast<const irr::video::S3DVertex*>(b->getVertices());
      irr::video::S3DVertex* out = target->Vertices.pointer() + base;
      for (irr::u32 v = 0; v < vertexCount; ++v, ++out) {
        *out = vertices[v];
        m.transformVect(out->Pos);
        normalMatrix.rotateVect(out->Normal);
        if (material.NormalizeNormals) out->Normal.normalize();
      }
      irr::u16* to = target->Indices.pointer() + (target->Indices.size() - indexCount);
      if (b->getIndexType() == irr::video::EIT_16BIT) {
        const irr::u16* indices = b->getIndices();
        for (irr::u32 k = 0; k < indexCount; ++k) to[k] = static_cast<irr::u16>(base + indices[k]);
      } else {
        const auto* indices = reinterpret_cast<const irr::u32*>(b->getIndices());
        for (irr::u32 k = 0; k < indexCount; ++k) to[k] = static_cast<irr::u16>(base + indices[k]);
      }
    }
    ++counts_.merged;
  }
  for (irr::u32 k = 0; k < used; ++k) {
    buffers_[k]->recalculateBoundingBox();
    buffers_[k]->setDirty();
  }
  for (irr::u32 k = used; k < buffers_.size(); ++k) {
    if (driver) driver->removeHardwareBuffer(buffers_[k]);
    buffers_[k]->drop();
  }
  buffers_.resize(used);
  buffersUsed_ = used;
  counts_.buffers = used;
  counts_.single += static_cast<irr::u32>(seeThrough_.size());
}

void NodeCell::render() {
  irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
  if (!driver) return;
  const irr::scene::E_SCENE_NODE_RENDER_PASS pass = SceneManager->getSceneNodeRenderPass();
  if (pass == irr::scene::ESNRP_SHADOW) {
    renderShadows();
    return;
  }
  driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
  if (pass == irr::scene::ESNRP_TRANSPARENT) {
    // As much of each line's colour as the segments would cover of its pixels (at least a
    // little, so a connector stays in sight); a selected one in full.
    const irr::u32 alpha = static_cast<irr::u32>(std::max(0.15f, std::min(1.0f, linePixels_)) * 255.0f + 0.5f);
    for (const FarLines& f : farLines_) {
      irr::video::SMaterial m = f.material;
      if (m.MaterialType != irr::video::EMT_LIGHTMAP) {
        m.MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
        m.DiffuseColor.setAlpha(alpha);
        m.AmbientColor.setAlpha(alpha);
      }
      driver->setMaterial(m);
      driver->drawVertexPrimitiveList(f.vertices.data(), static_cast<irr::u32>(f.vertices.size()), f.indices.data(),
                                      static_cast<irr::u32>(f.indices.size() / 2), irr::video::EVT_STANDARD,
                                      irr::scene::EPT_LINES, irr::video::EIT_16BIT);
    }
    return;
  }
  for (irr::u32 k = 0; k < buffersUsed_; ++k) {
    driver->setMaterial(buffers_[k]->Material);
    driver->drawMeshBuffer(buffers_[k]);
  }
  if (linePixels_ >= 0.0f) return;
  // The nodes' own transformations and materials: the cell is told of every change to them
  // before the next frame (`placed`), and holds the nodes.
  for (const Draw& d : single_) {
    driver->setTransform(irr::video::ETS_WORLD, *d.world);
    driver->setMaterial(*d.material);
    driver->drawMeshBuffer(d.buffer);
  }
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
  // Shifted as unsigned: a square left of or behind the origin is negative, and shifting a
  // negative value is undefined (the sanitizer build stops there). Same keys as two's complement.
  const int64_t key = static_cast<int64_t>((static_cast<uint64_t>(square(point.X)) << 32) ^
                                           (static_cast<uint64_t>(square(point.Z)) & 0xFFFFFFFFu));
  auto it = cells_.find(key);
  if (it != cells_.end()) {
    if (it->second->getParent()) return it->second;
    it->second->drop();  // taken out of the scene by someone else
    cells_.erase(it);
  }
  auto* cell = new NodeCell(smgr->getRootSceneNode(), smgr, source_);
  cells_[key] = cell;  // the scene holds one reference, this table the one `new` gave
  return cell;
}

void NodeCells::clear() {
  for (auto& entry : cells_) {
    entry.second->releaseBuffers();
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
