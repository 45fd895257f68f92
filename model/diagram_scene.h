#pragma once
#include <cstdint>

// The scene side of the diagram. The model operations change the records and then tell the
// scene what to show again through this interface; every operation takes a DiagramScene that may
// be null, and then changes the records only. Each call comes once the records are complete, so
// an implementation reads everything it needs from the diagram by slot.
namespace topo {

struct Diagram;

class DiagramScene {
 public:
  virtual ~DiagramScene() = default;

  // Elements.
  virtual void elementPlaced(const Diagram& d, int32_t slot) = 0;        // build all its nodes
  virtual void elementRemoved(const Diagram& d, int32_t slot) = 0;       // remove its mesh node and children
  virtual void elementMoved(const Diagram& d, int32_t slot) = 0;         // node position
  virtual void elementTurned(const Diagram& d, int32_t slot) = 0;        // node rotation
  virtual void elementScaled(const Diagram& d, int32_t slot) = 0;        // node scale
  virtual void elementRecoloured(const Diagram& d, int32_t slot) = 0;    // node colour
  virtual void elementLabelChanged(const Diagram& d, int32_t slot) = 0;  // name or name position
  virtual void elementTextChanged(const Diagram& d, int32_t slot) = 0;   // 3D text: rebuild the nodes
  virtual void elementEditableChanged(const Diagram& d, int32_t slot) = 0;
  virtual void elementHooksShown(const Diagram& d, int32_t slot) = 0;    // hook marker visibility

  // Connectors.
  virtual void connectorBuilt(const Diagram& d, int32_t slot) = 0;      // make its nodes
  virtual void connectorRebuilt(const Diagram& d, int32_t slot) = 0;    // remove, then make again
  virtual void connectorPlaced(const Diagram& d, int32_t slot) = 0;     // move the existing nodes
  virtual void connectorRemoved(const Diagram& d, int32_t slot) = 0;    // remove its nodes (points still there)
};

}  // namespace topo
