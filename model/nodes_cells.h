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
// exactly as before.
namespace topo {

// The engine's type of a cell node.
constexpr irr::scene::ESCENE_NODE_TYPE NodeCellType = static_cast<irr::scene::ESCENE_NODE_TYPE>(
    MAKE_IRR_ID('t', 'c', 'e', 'l'));

class NodeCell : public irr::scene::ISceneNode {
 public:
  NodeCell(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr);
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

  // A segment or handle of this cell was made, moved, shown or hidden: its transformation is
  // brought up to date now and the cell's boxes are worked out again when next needed.
  void placed(irr::scene::ISceneNode* node);
  // Something below an element of this cell changed.
  void changed() {
    elementsDirty_ = true;
    membersDirty_ = true;
    elementsViewDirty_ = true;
    animate_ = true;
  }

  // The world box around every node below the cell that a ray can pick (visible, with all its
  // parents, and with a triangle selector), from their transformations as they are now.
  const irr::core::aabbox3df& pickBox();
  bool hasPickable() { pickBox(); return pickable_; }

  // Segments and handles are the nodes of connectors (identifier type 0x02).
  static bool drawnByCell(const irr::scene::ISceneNode* node);

 private:
  void refreshDrawBox();
  // The children sorted into elements and the nodes the cell draws, kept (each with a reference)
  // until the children change; a node someone else took away is passed over.
  void sortMembers();
  bool member(irr::scene::ISceneNode* node) const { return node->getParent() == this; }
  void dropMembers();

  // An element mesh node and the children a frame visits: all but its own handles and hook
  // markers while they are hidden (those change only through DiagramNodes, which tells the cell).
  struct Element {
    irr::scene::ISceneNode* node = nullptr;
    std::vector<irr::scene::ISceneNode*> walked;
    irr::u32 childCount = 0;
  };
  const std::vector<irr::scene::ISceneNode*>& walked(Element& e);
  void animateElement(Element& e, irr::u32 timeMs);
  void registerElement(Element& e);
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
  std::vector<irr::scene::IMeshSceneNode*> drawing_;  // this frame's segments and handles
};

// The cells of one scene, by floor square.
class NodeCells {
 public:
  explicit NodeCells(float edge = 4.0f) : edge_(edge) {}
  ~NodeCells();
  NodeCells(const NodeCells&) = delete;
  NodeCells& operator=(const NodeCells&) = delete;

  // The cell for a world point, made on first use under the scene's root.
  NodeCell* cellAt(irr::scene::ISceneManager* smgr, const irr::core::vector3df& point);
  // Takes every cell out of the scene (with whatever is still below them).
  void clear();

 private:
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
