#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <unordered_map>

#include "model/diagram.h"
#include "model/diagram_scene.h"
#include "model/nodes_cells.h"
#include "model/nodes_meshes.h"
#include "model/nodes_selector.h"

// The engine side of the diagram: the scene nodes of elements (mesh node, three handles, name
// label, hook markers) and of connectors (segments, bend-point handles, monitor anchor). Every
// node carries its object identifier, so a pick names the object. The records stay the truth:
// any node can be made again from them at any time.
namespace topo {

struct GraphicsContext;

class DiagramNodes : public DiagramScene {
 public:
  // The context gives the scene manager, fonts and the texture table; the source gives shapes.
  // Both must outlive this object.
  DiagramNodes(GraphicsContext& context, const NodeMeshSource& meshes);
  ~DiagramNodes() override;
  DiagramNodes(const DiagramNodes&) = delete;
  DiagramNodes& operator=(const DiagramNodes&) = delete;

  // Elements: build makes the mesh node, colour, name label, the three handles and the hook
  // markers (in that order), shows handles only on a selected element and markers only when
  // hooksShown, and applies the selection look to a selected element. Remove takes the mesh node
  // and its children.
  void buildElementNodes(const Diagram& d, int32_t slot);
  void removeElementNodes(int32_t slot);
  // Connectors: segments from the shape's global mesh, bend-point handles while editable with
  // handles shown, the monitor anchor while monitors run. Place moves the existing nodes only.
  void buildConnectorNodes(const Diagram& d, int32_t slot);
  void removeConnectorNodes(int32_t slot);
  void placeConnectorNodes(const Diagram& d, int32_t slot);

  // A freshly read diagram: elements in slot order, then connectors. removeAllNodes takes every
  // node this object made.
  void buildAllNodes(const Diagram& d);
  void removeAllNodes();

  // A node shaped, dressed and coloured exactly as a segment of a connector of that shape (0-3)
  // and colour, for the preview of a connector being drawn: it stands outside the diagram (no
  // identifier, not in the index) and has no triangle selector, so a pick looks through it.
  // The scene owns it; null without a scene or without the shape's mesh. placeSegmentNode puts it
  // between two points as a segment of that width.
  irr::scene::ISceneNode* makeSegmentPreview(int32_t shape, const int32_t color[3]);

  // Visibility of the three handles of an element.
  void showHandles(int32_t slot, bool visible);
  // The selection look on every material of a node: texture 0 of the program's table as second
  // layer and the lightmap material (on), or no second layer and the solid material (off).
  void setHighlight(uint32_t nodeId, bool on);

  // A look shown on a connector's segments in place of its colour and width: view state (a link
  // coloured by its load), never stored in the records, kept over rebuilds (an undo, a move)
  // until it is taken away (null). Setting it re-dresses the connector's nodes at once.
  struct ConnectorLook {
    int32_t color[3] = {0, 0, 0};
    float widthFactor = 1.0f;
  };
  void setConnectorLook(const Diagram& d, int32_t slot, const ConnectorLook* look);
  const ConnectorLook* connectorLook(int32_t slot) const;
  // Forgets every look without touching nodes (the diagram they were for is gone).
  void clearConnectorLooks() { looks_.clear(); }

  // The node with an identifier, or null (made by this object: element mesh nodes and their
  // parts, segments, bend-point handles, anchors).
  irr::scene::ISceneNode* findNode(uint32_t id);

  // DiagramScene.
  void elementPlaced(const Diagram& d, int32_t slot) override;
  void elementRemoved(const Diagram& d, int32_t slot) override;
  void elementMoved(const Diagram& d, int32_t slot) override;
  void elementTurned(const Diagram& d, int32_t slot) override;
  void elementScaled(const Diagram& d, int32_t slot) override;
  void elementRecoloured(const Diagram& d, int32_t slot) override;
  void elementLabelChanged(const Diagram& d, int32_t slot) override;
  void elementTextChanged(const Diagram& d, int32_t slot) override;
  void elementEditableChanged(const Diagram& d, int32_t slot) override;
  void elementHooksShown(const Diagram& d, int32_t slot) override;
  void connectorBuilt(const Diagram& d, int32_t slot) override;
  void connectorRebuilt(const Diagram& d, int32_t slot) override;
  void connectorPlaced(const Diagram& d, int32_t slot) override;
  void connectorRemoved(const Diagram& d, int32_t slot) override;

 private:
  irr::scene::ISceneManager* scene() const;
  // Top-level nodes by identifier. Each holds one reference, so a node that someone else took
  // out of the scene is noticed (no parent) instead of being used after it was freed.
  irr::scene::ISceneNode* indexed(uint32_t id);
  void addToIndex(uint32_t id, irr::scene::ISceneNode* node);
  void removeIndexed(uint32_t id);
  irr::scene::ISceneNode* childWithId(irr::scene::ISceneNode* parent, uint32_t id) const;

  irr::scene::IMeshSceneNode* makeAuxNode(int32_t meshIndex, irr::scene::ISceneNode* parent, uint32_t id,
                                          const irr::core::vector3df& position,
                                          const irr::core::vector3df& rotation,
                                          const irr::core::vector3df& scale, bool pickable = true);
  irr::scene::ISceneNode* makeHandleNode(uint32_t id, float edge, const irr::core::vector3df& position,
                                         irr::scene::ISceneNode* parent);
  // Tells the cell of a node that the node changed (see NodeCell).
  static void touched(irr::scene::ISceneNode* node);
  void makeNameLabel(const Element& e, irr::scene::ISceneNode* meshNode);
  void placeElementChildren(const Element& e, irr::scene::ISceneNode* meshNode);
  // Re-places and re-dresses a connector's nodes when they are the ones a build would make;
  // false when they are not (then it must be rebuilt).
  bool refreshConnectorNodes(const Diagram& d, int32_t slot);
  void setVisibility(const Element& e, irr::scene::ISceneNode* meshNode, bool handles, bool hooks);

  // The colour and width a connector's segments are drawn with: its look's when it has one.
  const int32_t* segmentColor(const Connector& c) const;
  float segmentWidth(const Connector& c) const;

  GraphicsContext& context_;
  const NodeMeshSource& meshes_;
  std::unordered_map<int32_t, ConnectorLook> looks_;
  std::unordered_map<uint32_t, irr::scene::ISceneNode*> index_;
  // Element nodes, segments and bend-point handles stand in cells by floor square.
  NodeCells cells_;
  // One copy of each mesh's triangles for the selectors of all nodes showing it.
  SharedTriangleCache triangles_;
  irr::scene::IMesh* handleMesh_ = nullptr;  // held by triangles_ once a selector was made
  float handleEdge_ = 0.0f;
};

// Places a segment node between two points as a connector segment of that width.
void placeSegmentNode(irr::scene::ISceneNode* node, const irr::core::vector3df& a, const irr::core::vector3df& b,
                      float width);

// Applies an element's or connector's colour to every material of a node: ambient and diffuse
// become the opaque colour and the vertex colours no longer track the material.
void applyNodeColor(irr::scene::ISceneNode* node, const int32_t color[3]);

// Record-and-scene operations of the selection and the editing state.
// setEditable stores `editable`; a selected element's handles and a shown element's hook markers
// follow it. toggleHooks flips hooksShown and the markers' visibility.
bool setEditable(Diagram& d, int32_t slot, bool editable, DiagramNodes* nodes);
bool toggleHooks(Diagram& d, int32_t slot, DiagramNodes* nodes);
// Selecting sets `selected`, the look on the mesh node and the handles; deselecting undoes it.
bool setElementSelected(Diagram& d, int32_t slot, bool selected, DiagramNodes* nodes);
// A selected connector has the look on each segment; a selected point on its handle.
bool setConnectorSelected(Diagram& d, int32_t slot, bool selected, DiagramNodes* nodes);
bool setPointSelected(Diagram& d, int32_t slot, int32_t point, bool selected, DiagramNodes* nodes);

}  // namespace topo
