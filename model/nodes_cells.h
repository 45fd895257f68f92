#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

// The diagram's nodes grouped by where they stand. Each NodeCell holds the element mesh nodes,
// connector segments and bend-point handles of one square of the floor. A frame then asks the
// engine about a few hundred cells instead of tens of thousands of nodes: the segments and handles
// of a cell are drawn by the cell itself in one go, and all of them are skipped when the cell's box
// lies outside the view; a pick asks only the cells its ray passes through, nearest first. Every
// node keeps its identifier, materials and triangle selector, so it is found, dressed and picked
// exactly as before. The shown, solid handles of a cell (small meshes) are drawn from buffers of
// their triangles in world coordinates, one per material, and its segments from a list of their
// shared meshes, transformations and materials; both are made again when one of them is placed,
// shown, hidden or dressed (DiagramNodes says so through `placed`).
namespace topo {

// The engine's type of a cell node.
constexpr irr::scene::ESCENE_NODE_TYPE NodeCellType = static_cast<irr::scene::ESCENE_NODE_TYPE>(
    MAKE_IRR_ID('t', 'c', 'e', 'l'));

class NodeMeshSource;

class NodeCell : public irr::scene::ISceneNode {
 public:
  // `source` (may be null) decides whether the cell's shadows can show at all.
  NodeCell(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, const NodeMeshSource* source = nullptr);
  ~NodeCell() override;

  // Segments and handles do not animate: they have no animators and their transformations are
  // brought up to date when they are placed (see `placed`). Elements (and what hangs below them)
  // have no animators either: they animate after a change, and while the cell is in view also
  // whenever the camera moved (name labels turn to face it), so a frame does not recompute
  // thousands of matrices that did not change.
  void OnAnimate(irr::u32 timeMs) override;
  // Elements register themselves (each culled by the engine, with their shadows and labels);
  // segments and handles are drawn by the cell when its box meets the view.
  void OnRegisterSceneNode() override;
  void render() override;
  const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return drawBox_; }
  irr::scene::ESCENE_NODE_TYPE getType() const override { return NodeCellType; }
  // The cell learns of every child that comes or goes.
  void addChild(irr::scene::ISceneNode* child) override;
  bool removeChild(irr::scene::ISceneNode* child) override;
  void removeAll() override;

  // A segment or handle of this cell was made, moved, shown, hidden or dressed: its
  // transformation is brought up to date now, and the cell's boxes and buffers are worked out again
  // when next needed.
  void placed(irr::scene::ISceneNode* node);
  // Gives the driver's copies of the cell's buffers back (while the driver still draws).
  void releaseBuffers();
  // Something below an element of this cell changed.
  void changed() {
    elementsDirty_ = true;
    membersDirty_ = true;
    elementsViewDirty_ = true;
    belowViewDirty_ = true;
    animate_ = true;
  }

  // The world box around every node below the cell that a ray can pick (visible, with all its
  // parents, and with a triangle selector), from their transformations as they are now.
  const irr::core::aabbox3df& pickBox();
  bool hasPickable() { pickBox(); return pickable_; }

  // Segments and handles are the nodes of connectors (identifier type 0x02).
  static bool drawnByCell(const irr::scene::ISceneNode* node);

  // What the last refresh of the buffers found: buffers in use, nodes merged into them, and nodes
  // drawn on their own (larger meshes, see-through materials, meshes of another vertex kind).
  struct BufferCounts {
    irr::u32 buffers = 0, merged = 0, single = 0;
  };
  BufferCounts bufferCounts() const { return counts_; }

 private:
  void refreshDrawBox();
  // The children sorted into elements and the nodes the cell draws, kept (each with a reference)
  // until the children change; a node someone else took away is passed over.
  void sortMembers();
  bool member(irr::scene::ISceneNode* node) const { return node->getParent() == this; }
  void dropMembers();

  // An element mesh node and the children a frame visits: all but its own handles and hook
  // markers while they are hidden (those change only through DiagramNodes, which tells the cell),
  // its shadows apart. Whether its materials need the solid or the see-through pass is kept until
  // the cell is told of a change.
  struct Element {
    irr::scene::ISceneNode* node = nullptr;
    std::vector<irr::scene::ISceneNode*> walked;   // not the shadows
    std::vector<irr::scene::ISceneNode*> shadows;  // drawn in the cell's shadow pass
    irr::u32 childCount = 0;
    bool solid = false, transparent = false, passesKnown = false;
  };
  void walk(Element& e);
  const std::vector<irr::scene::ISceneNode*>& walked(Element& e) {
    if (e.childCount != e.node->getChildren().size()) walk(e);
    return e.walked;
  }
  void animateElement(Element& e, irr::u32 timeMs);
  void registerElement(Element& e);
  // The shadows of the cell's elements are drawn in one go in the engine's shadow pass: passed
  // over whole when the shadow of a caster as large as all of them together, from every light,
  // could not reach the view or would be too small there (then none of theirs could), otherwise
  // each shadow decides for itself.
  void renderShadows();
  bool shadowsMayShow() const;
  const NodeMeshSource* source_;
  bool hasShadows_ = false;
  int unseenFrames_ = 0;         // frames the shadows were passed over in a row
  irr::u32 unseenSince_ = 0;
  bool shadowsReleased_ = false;
  std::vector<Element> elements_;
  std::vector<irr::scene::IMeshSceneNode*> drawn_;
  irr::u32 membersCount_ = 0;
  bool membersDirty_ = true;

  // The element mesh nodes' own boxes in the world, from their relative transformations (the
  // cell stands at the origin), for the view test.
  void refreshElementsView();
  bool inView(const irr::core::aabbox3df& box) const;

  irr::core::aabbox3df elementsView_;
  bool elementsViewEmpty_ = true;
  bool elementsViewDirty_ = true;
  irr::core::aabbox3df castersView_;  // the element mesh nodes that have shadows
  bool castersViewEmpty_ = true;
  // What hangs below the elements (labels, markers; not shadows) in the world as last placed, for
  // the cells whose elements are out of view: a label may stand in view all the same.
  void refreshBelowView();
  irr::core::aabbox3df belowView_;
  bool belowViewEmpty_ = true;
  bool belowViewDirty_ = true;
  bool animate_ = true;
  irr::core::vector3df cameraSeen_[3];  // position, target and up at the last animation
  irr::core::aabbox3df drawBox_;  // segments and handles that are shown
  bool drawBoxEmpty_ = true;
  bool drawDirty_ = true;
  irr::core::aabbox3df auxPickBox_;  // segments and handles a ray can pick
  bool auxPickEmpty_ = true;
  irr::core::aabbox3df elementsBox_;  // the pickable nodes of the elements and what hangs below them
  bool elementsPickable_ = false;
  bool elementsDirty_ = true;
  irr::core::aabbox3df pickBox_;
  bool pickable_ = false;

  // The merged buffers (the first `buffersUsed_` are in use; the rest wait to be filled again, so
  // the driver's copies are replaced in place), and the nodes drawn by themselves.
  void refreshBuffers();
  std::vector<irr::scene::SMeshBuffer*> buffers_;
  irr::u32 buffersUsed_ = 0;
  // Solid buffers of larger meshes, drawn by the cell node by node.
  struct Draw {
    const irr::core::matrix4* world;
    irr::scene::IMeshBuffer* buffer;
    const irr::video::SMaterial* material;
  };
  std::vector<Draw> single_;
  // The same segments as lines along their middles, by material, for when they are all thinner
  // than a pixel on screen.
  struct FarLines {
    irr::video::SMaterial material;
    std::vector<irr::video::S3DVertex> vertices;
    std::vector<irr::u16> indices;
  };
  void addFarLine(irr::scene::IMeshSceneNode& node, const irr::video::SMaterial& material);
  // The thickest segment's pixels on screen at the cell's nearest point when under a pixel (the
  // cell draws lines), else -1; worked out as the frame's nodes register.
  float linePixels() const;
  float linePixels_ = -1.0f;
  std::vector<FarLines> farLines_;
  float farThickness_ = 0.0f;
  std::vector<irr::scene::ISceneNode*> seeThrough_;    // registered for the engine's ordering
  bool buffersDirty_ = true;
  bool drawThisFrame_ = false;
  BufferCounts counts_;
};

// The cells of one scene, by floor square.
class NodeCells {
 public:
  explicit NodeCells(const NodeMeshSource* source = nullptr, float edge = 4.0f) : source_(source), edge_(edge) {}
  ~NodeCells();
  NodeCells(const NodeCells&) = delete;
  NodeCells& operator=(const NodeCells&) = delete;

  // The cell for a world point, made on first use under the scene's root.
  NodeCell* cellAt(irr::scene::ISceneManager* smgr, const irr::core::vector3df& point);
  // Takes every cell out of the scene (with whatever is still below them).
  void clear();

 private:
  const NodeMeshSource* source_;
  float edge_;
  std::unordered_map<int64_t, NodeCell*> cells_;  // each holds a reference
};

// The cell a node stands in, or null.
NodeCell* cellOf(irr::scene::ISceneNode* node);

// The engine's ray pick over the whole scene, walking into a cell only when the ray passes through
// the cell's box: the same node and point as the engine's own walk over every node (the nearest
// hit; of equally near hits the first in the scene's order).
irr::scene::ISceneNode* pickSceneNode(irr::scene::ISceneManager* smgr, const irr::core::line3df& ray,
                                      irr::core::vector3df& point, irr::core::triangle3df& triangle);

}  // namespace topo
