#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/connector.h"
#include "model/element.h"

// The diagram: the document the user edits. Elements and connectors live in slot arrays whose
// records are allocated once and reused, so a slot index (and the identifier made from it)
// never changes while its object exists.
namespace topo {

class Elevation;
class TextElement;

constexpr int32_t InitialSlots = 5;
constexpr int32_t SlotGrowth = 100;
constexpr int32_t ClipboardGrowth = 100;
constexpr int32_t GroupCount = 5;  // 0 is the background, 1-4 the further layers

struct LightSlot {
  uint8_t enabled = 0;
  int32_t type = 0;  // 0 directional, 1 point, 2 spot
  irr::core::vector3df position{0.0f, 5.0f, 0.0f};
  int32_t rotationX = 45;
  int32_t rotationY = -30;
  float radius = 10000.0f;
  float innerCone = 1.0f;
  float outerCone = 10.0f;
  int32_t color[3] = {255, 255, 255};
  uint8_t castsShadows = 1;
};

// The floor and terrain settings, named as in the WebGL export.
struct FloorSettings {
  float sx = 25.0f;
  float sy = 25.0f;
  float tx = 50.0f;
  float ty = 50.0f;
  float height = 5.0f;
  int32_t nodeId = 100;
  int32_t nlevels = 1;
  int32_t shape = 0;
  int32_t texture = 0;  // 4: the custom floor image
};

struct Diagram {
  Diagram();
  ~Diagram();
  Diagram(const Diagram&) = delete;
  Diagram& operator=(const Diagram&) = delete;

  // Slot records are made in blocks, one allocation for all the records a growth adds, and
  // stay where they are for the diagram's life: a slot's pointer never changes.
  std::vector<Element*> elementSlots;
  std::vector<Connector*> connectorSlots;
  std::vector<std::unique_ptr<Element[]>> elementBlocks;
  std::vector<std::unique_ptr<Connector[]>> connectorBlocks;
  int32_t activeGroup = 0;
  // Copies made by `copy`; their ends and bindings point only at other clipboard records.
  std::vector<std::unique_ptr<Element>> clipboardElements;
  std::vector<std::unique_ptr<Connector>> clipboardConnectors;
  FloorSettings floor;
  std::vector<std::shared_ptr<Elevation>> elevations;      // a slot may be empty
  std::vector<std::shared_ptr<TextElement>> textElements;  // a slot may be empty
  int32_t ambientColor[3] = {96, 96, 96};
  uint8_t defaultLightShadows = 1;
  LightSlot lights[4];
  std::string fileName;
  std::string loadStatus;

  // Every slot below these indices is in use, so the search for the lowest free slot may start
  // there; freeing a slot lowers them again. Records made used directly keep them valid.
  int32_t elementSearchStart = 0;
  int32_t connectorSearchStart = 0;

  int32_t elementSlotCount() const { return static_cast<int32_t>(elementSlots.size()); }
  int32_t connectorSlotCount() const { return static_cast<int32_t>(connectorSlots.size()); }
};

// Slot access: null for an index out of range or a free slot.
Element* usedElement(Diagram& d, int32_t slot);
const Element* usedElement(const Diagram& d, int32_t slot);
Connector* liveConnector(Diagram& d, int32_t slot);
const Connector* liveConnector(const Diagram& d, int32_t slot);
// The slot of an element or connector record of this diagram's arrays, or -1.
int32_t slotOf(const Diagram& d, const Element* e);
int32_t slotOf(const Diagram& d, const Connector* c);

// Growing the arrays: each new slot gets a fresh free record. Refused (false, arrays unchanged)
// past MaxSlots or when memory runs out. The file reader uses these to reach stored counts.
bool growElementSlots(Diagram& d, int32_t count);
bool growConnectorSlots(Diagram& d, int32_t count);
// The lowest free slot, growing by 100 (capped at MaxSlots) when none is free; -1 when full.
int32_t findFreeElementSlot(Diagram& d);
int32_t findFreeConnectorSlot(Diagram& d);

}  // namespace topo
