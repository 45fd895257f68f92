#pragma once
#include "platform/fixed_text.h"
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/data_definition.h"
#include "model/l3.h"
#include "model/remote_access.h"

// The element record: one instance of a mesh placed in the diagram. Elements live in the
// diagram's slot array and are reused: `used` tells whether the slot holds an element.
namespace topo {

struct Connector;
struct Element;
class Graph;

constexpr int32_t MaxHooks = 64;
constexpr int32_t ElementNameSize = 128;     // 127 characters and the NUL
constexpr int32_t ElementListStep = 10;      // connectors and bindings arrays grow by 10
constexpr int32_t NamePositionHidden = 6;

// One entry of an element's bindings, seen from its own side: the mirror entry on the other
// element swaps the two hooks. An entry whose `element` is null is free.
struct Binding {
  Element* element = nullptr;
  int32_t ownHook = 0;
  int32_t otherHook = 0;
};

struct Rgb {
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
};

enum L3Kind : int32_t { L3None = 0, L3KindNetwork = 1, L3KindDevice = 2 };

struct Element {
  Element();
  ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  uint8_t used = 0;
  uint8_t selected = 0;
  uint8_t editable = 0;
  int32_t meshRef = 0;
  // Non-owning cross-references; a null entry is free. They sit beside `used` so that linking
  // a connector or a binding to an element touches one cache line of its record, not two.
  std::vector<Connector*> connectors;
  std::vector<Binding> bindings;
  char name[ElementNameSize] = {};
  uint8_t namePosition = 0;
  irr::core::vector3df position;
  irr::core::vector3df rotation;
  irr::core::vector3df scale{1.0f, 1.0f, 1.0f};
  int32_t color[3] = {0, 0, 0};
  uint32_t sceneId = 0;
  int32_t group = 0;
  irr::core::vector3df boxMin;
  irr::core::vector3df boxMax;
  int32_t hookCount = 0;
  irr::core::vector3df hooks[MaxHooks];
  uint8_t hooksShown = 0;
  // Owned payloads. Graphs are held by pointers that keep the deleter of the module that made
  // them, so this header needs no layout of them.
  DataDefinitionList dataValues;
  RemoteAccessList remoteAccess;
  std::optional<std::string> text3d;  // lines separated by LF or CR; none when empty
  irr::core::vector3df text3dPosition;
  irr::core::vector3df text3dRotation;
  int32_t l3Kind = L3None;
  // Present when l3Kind is 1 or 2. Deleting either frees the interfaces linked to it.
  std::unique_ptr<L3Network> l3Network;
  std::unique_ptr<L3Device> l3Device;
  std::vector<std::shared_ptr<Graph>> graphs;

  int32_t slot() const { return static_cast<int32_t>(sceneId & 0xFFFFu); }
  int32_t bindingCount() const;
  int32_t connectorCount() const;
};

// Hook geometry. Only the Y rotation turns hooks; hook -1 stands for the element's origin.
// The offset is the hook's displacement from the element's position.
irr::core::vector3df hookOffset(const Element& e, int32_t hook);
irr::core::vector3df hookWorldPosition(const Element& e, int32_t hook);

// Turns the floor vector (a, 0, b) about the vertical axis by phi degrees:
// (a cos phi - b sin phi, 0, a sin phi + b cos phi).
irr::core::vector3df turnFloorVector(float a, float b, float phiDegrees);

// Cross-reference lists of an element.
bool addConnectorRef(Element& e, Connector* c);     // into the first free entry, growing by 10
void removeConnectorRef(Element& e, const Connector* c);
bool addBindingEntry(Element& e, Element* other, int32_t ownHook, int32_t otherHook);
Binding* findBinding(Element& e, const Element* other);


}  // namespace topo
