/*
 * Computes where an element's hooks lie and maintains its connector and binding lists. Removing a
 * connector nulls its entry without shrinking the list, so counting skips null entries, and adding
 * reuses the first one before growing the list by 10.
 */
#include "model/element.h"

#include <cmath>
#include <cstring>
#include <new>

#include "model/connector.h"

namespace topo {

Element::Element() = default;
Element::~Element() = default;

int32_t Element::bindingCount() const {
  int32_t n = 0;
  for (const Binding& b : bindings) n += b.element ? 1 : 0;
  return n;
}

int32_t Element::connectorCount() const {
  int32_t n = 0;
  for (const Connector* c : connectors) n += c ? 1 : 0;
  return n;
}

irr::core::vector3df hookOffset(const Element& e, int32_t hook) {
  // Any hook outside the element's range gives a zero offset, so hookWorldPosition then returns
  // the element's own position.
  if (hook < 0 || hook >= e.hookCount || hook >= MaxHooks) return irr::core::vector3df(0, 0, 0);
  const irr::core::vector3df& h = e.hooks[hook];
  // The angle is negated: at Y = 90 and scale 1, a hook at (1, 0, 0) gets the offset (0, 0, -1),
  // up to rounding. Scaling comes before the turn, so the factors act along the element's own
  // axes.
  const float theta = -e.rotation.Y * 0.017453292f;
  const float hx = h.X * e.scale.X;
  const float hy = h.Y * e.scale.Y;
  const float hz = h.Z * e.scale.Z;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  return irr::core::vector3df(c * hx - s * hz, hy, s * hx + c * hz);
}

irr::core::vector3df hookWorldPosition(const Element& e, int32_t hook) {
  return e.position + hookOffset(e, hook);
}

irr::core::vector3df turnFloorVector(float a, float b, float phiDegrees) {
  const float phi = phiDegrees * 0.017453292f;
  const float c = std::cos(phi);
  const float s = std::sin(phi);
  return irr::core::vector3df(a * c - b * s, 0.0f, a * s + b * c);
}

bool addConnectorRef(Element& e, Connector* c) {
  for (Connector*& entry : e.connectors) {
    if (!entry) {
      entry = c;
      return true;
    }
  }
  // The old size is the index of the first new entry. If memory runs out, the list stays as it
  // was.
  const size_t at = e.connectors.size();
  try {
    e.connectors.resize(at + ElementListStep, nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  e.connectors[at] = c;
  return true;
}

void removeConnectorRef(Element& e, const Connector* c) {
  for (Connector*& entry : e.connectors)
    if (entry == c) entry = nullptr;
}

bool addBindingEntry(Element& e, Element* other, int32_t ownHook, int32_t otherHook) {
  for (Binding& b : e.bindings) {
    if (!b.element) {
      b = Binding{other, ownHook, otherHook};
      return true;
    }
  }
  const size_t at = e.bindings.size();
  try {
    e.bindings.resize(at + ElementListStep);
  } catch (const std::bad_alloc&) {
    return false;
  }
  e.bindings[at] = Binding{other, ownHook, otherHook};
  return true;
}

Binding* findBinding(Element& e, const Element* other) {
  for (Binding& b : e.bindings)
    if (b.element && b.element == other) return &b;
  return nullptr;
}



}  // namespace topo
