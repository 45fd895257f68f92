#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>

#include "model/data_definition.h"
#include "model/l3.h"

// The connector record: a polyline between two elements (or free points) in the diagram's
// connector slot array. `live` tells whether the slot holds a connector.
namespace topo {

struct Element;

constexpr int32_t MaxPoints = 16;

enum ConnectorShape : int32_t { ShapeLine = 0, ShapeLightning = 1, ShapeArrow = 2, ShapeDoubleArrow = 3 };

struct ConnectorPoint {
  irr::core::vector3df position;
  uint8_t selected = 0;
};

struct Connector {
  Connector();
  ~Connector();
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;

  uint32_t sceneId = 0;
  int32_t shape = ShapeLine;
  int32_t group = 0;
  Element* end1 = nullptr;  // non-owning; null for a free end
  Element* end2 = nullptr;
  int32_t hook1 = -1;       // -1: the element's origin
  int32_t hook2 = -1;
  int32_t pointCount = 0;
  // Bend points from end1 to end2; a free end1 is point 0, a free end2 the last point.
  ConnectorPoint points[MaxPoints];
  uint8_t live = 0;
  uint8_t selected = 0;
  uint8_t editable = 0;
  uint8_t handlesShown = 0;
  int32_t color[3] = {0, 0, 0};
  float width = 0.0f;
  DataDefinitionList dataValues;
  uint8_t hasMonitors = 0;
  // Only between an L3 device and an L3 network; freeing it takes it out of both.
  L3InterfaceSlot l3Interface;

  int32_t slot() const { return static_cast<int32_t>(sceneId & 0xFFFFu); }
  // Points a connector needs to be drawn: one for each free end.
  int32_t freeEndCount() const { return (end1 ? 0 : 1) + (end2 ? 0 : 1); }
  // The element at the other end from e, or null.
  Element* otherEnd(const Element* e) const { return end1 == e ? end2 : (end2 == e ? end1 : nullptr); }
};

}  // namespace topo
