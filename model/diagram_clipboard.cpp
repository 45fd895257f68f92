/*
 * Copies selected elements, with the bindings and connectors that run between them, into clipboard
 * records and later builds new diagram objects from those. The clipboard records point at each
 * other and not at the originals, so they survive edits to the source. Pasting goes in a fixed
 * order: elements first, then bindings, then connectors, because the later steps look up the new
 * slots by clipboard position. A failed copy leaves the clipboard empty, and a failed element
 * undoes the paste.
 */
#include "model/diagram_clipboard.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/element_payload.h"
#include "model/object_ids.h"

namespace topo {

using irr::core::vector3df;

namespace {

// The index found here also selects the pasted slot, because paste fills its slot list in
// clipboard order. A null pointer gives -1, as the lists hold no null entries.
int32_t indexOf(const std::vector<std::unique_ptr<Element>>& list, const Element* e) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == e) return static_cast<int32_t>(i);
  return -1;
}

// Clipboard lists grow by 100 entries at a time.
template <typename T>
void reserveStep(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(v.capacity() + ClipboardGrowth);
}

// The copy joins the active group, not the source's. Bindings are left to copyInto, since they
// must point at other copies.
std::unique_ptr<Element> copyOfElement(const Diagram& d, const Element& src) {
  auto e = std::make_unique<Element>();
  e->used = 1;
  e->editable = 1;
  e->position = src.position;
  e->rotation = src.rotation;
  e->scale = src.scale;
  std::copy(src.color, src.color + 3, e->color);
  e->meshRef = src.meshRef;
  e->group = d.activeGroup;
  // Keeps the source's identifier: bindings and connectors among copies are matched by it.
  e->sceneId = src.sceneId;
  e->boxMin = src.boxMin;
  e->boxMax = src.boxMax;
  e->hookCount = src.hookCount;
  std::copy(src.hooks, src.hooks + MaxHooks, e->hooks);
  copyElementPayload(src, *e);
  return e;
}

// The caller passes the clipboard copies as ends; taking them from src would tie the clipboard to
// live diagram records.
std::unique_ptr<Connector> copyOfConnector(const Connector& src, Element* end1, Element* end2) {
  auto c = std::make_unique<Connector>();
  c->sceneId = src.sceneId;
  c->live = 1;
  c->editable = 1;
  c->shape = src.shape;
  c->group = src.group;
  c->end1 = end1;
  c->end2 = end2;
  c->hook1 = src.hook1;
  c->hook2 = src.hook2;
  c->pointCount = src.pointCount;
  for (int32_t i = 0; i < src.pointCount; ++i) c->points[i].position = src.points[i].position;
  std::copy(src.color, src.color + 3, c->color);
  c->width = src.width;
  return c;
}

bool copyInto(Diagram& d, const std::vector<uint32_t>& ids) {
  std::unordered_map<uint32_t, Element*> copied;  // source sceneId -> its copy
  for (uint32_t id : ids) {
    if (objectType(id) != 0x01) continue;
    const int32_t slot = objectSlot(id);
    const Element* src = usedElement(d, slot);
    // An absent element fails the whole copy, while ids of another type are skipped above and
    // repeated ids below.
    if (!src) return false;
    if (copied.count(src->sceneId)) continue;
    reserveStep(d.clipboardElements);
    d.clipboardElements.push_back(copyOfElement(d, *src));
    Element* copy = d.clipboardElements.back().get();
    copied.emplace(src->sceneId, copy);

    for (const Binding& b : src->bindings) {
      if (!b.element) continue;
      // The map holds just the elements copied so far, so a binding is made when its second end is
      // reached: with A then B selected, A finds nothing and B adds both mirrored entries.
      // Bindings to unselected elements drop out. Connectors below follow the same rule.
      auto other = copied.find(b.element->sceneId);
      if (other == copied.end() || other->second == copy) continue;
      addBindingEntry(*copy, other->second, b.ownHook, b.otherHook);
      addBindingEntry(*other->second, copy, b.otherHook, b.ownHook);
    }
    for (const Connector* c : src->connectors) {
      if (!c || !c->live) continue;
      const Element* far = c->otherEnd(src);
      if (!far) continue;
      auto other = copied.find(far->sceneId);
      if (other == copied.end() || other->second == copy) continue;
      reserveStep(d.clipboardConnectors);
      // The ends keep their order, because hook1 and hook2 belong to end1 and end2.
      if (c->end1 == src)
        d.clipboardConnectors.push_back(copyOfConnector(*c, copy, other->second));
      else
        d.clipboardConnectors.push_back(copyOfConnector(*c, other->second, copy));
    }
  }
  return true;
}

}  // namespace

void clearClipboard(Diagram& d) {
  for (auto& c : d.clipboardConnectors) c->end1 = c->end2 = nullptr;
  for (auto& e : d.clipboardElements) e->bindings.clear();
  d.clipboardConnectors.clear();
  d.clipboardElements.clear();
}

// The previous clipboard is gone even when this fails. An empty id list succeeds and leaves the
// clipboard empty.
bool copy(Diagram& d, const std::vector<uint32_t>& ids) {
  clearClipboard(d);
  bool ok = false;
  try {
    ok = copyInto(d, ids);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) clearClipboard(d);
  return ok;
}

bool paste(Diagram& d, float x, float y, float z, const MeshCatalog* meshes, DiagramScene* scene,
           PasteResult* result) {
  PasteResult local;
  PasteResult& out = result ? *result : local;
  out = PasteResult{};
  const size_t n = d.clipboardElements.size();
  // Besides reporting that there is nothing to paste, this keeps the averages below from dividing
  // by zero.
  if (n == 0) return false;

  // The selection is centred on x and z by the mean of its positions and stands on y with its
  // lowest box bottom. Copies at X 2 and 6 have centre 4, so pasting at x 10 shifts them by 6, to
  // 8 and 12. An element at Y 3 with boxMin.Y -1 and scale 2 has its bottom at 1. Rotation does
  // not enter into the bottom.
  float cx = 0.0f, cz = 0.0f, bottom = 10000.0f;
  for (const auto& e : d.clipboardElements) {
    cx += e->position.X;
    cz += e->position.Z;
    bottom = std::min(bottom, e->position.Y + e->boxMin.Y * e->scale.Y);
  }
  cx /= static_cast<float>(n);
  cz /= static_cast<float>(n);
  const vector3df offset(x - cx, y - bottom, z - cz);

  std::vector<int32_t> slots;
  slots.reserve(n);
  for (const auto& e : d.clipboardElements) {
    const Rgb color{e->color[0], e->color[1], e->color[2]};
    const int32_t slot = addElement(d, e->position + offset, e->rotation, e->scale, color, e->meshRef, meshes, scene);
    if (slot < 0) {
      // All or nothing: take back what this paste placed.
      for (int32_t s : slots) deleteElement(d, s, scene);
      out = PasteResult{};
      return false;
    }
    copyElementPayload(*e, *d.elementSlots[static_cast<size_t>(slot)]);
    slots.push_back(slot);
  }
  out.elements = slots;

  for (size_t i = 0; i < n; ++i) {
    for (const Binding& b : d.clipboardElements[i]->bindings) {
      const int32_t j = b.element ? indexOf(d.clipboardElements, b.element) : -1;
      if (j < 0 || static_cast<size_t>(j) >= i) continue;  // each pair once, from the later copy
      // The position is read before bindElements snaps the element, so the result records where it
      // stood before this binding moved it.
      PastedBinding made{slots[i], b.ownHook, slots[static_cast<size_t>(j)], b.otherHook,
                         d.elementSlots[static_cast<size_t>(slots[i])]->position};
      // A mesh that lost hooks since the copy leaves that binding out.
      if (bindElements(d, made.a, made.hookA, made.b, made.hookB, scene)) out.bindings.push_back(made);
    }
  }

  for (const auto& c : d.clipboardConnectors) {
    const int32_t i1 = indexOf(d.clipboardElements, c->end1);
    const int32_t i2 = indexOf(d.clipboardElements, c->end2);
    if (i1 < 0 || i2 < 0) continue;
    const Rgb color{c->color[0], c->color[1], c->color[2]};
    const int32_t slot = addConnector(d, slots[static_cast<size_t>(i1)], c->hook1, slots[static_cast<size_t>(i2)],
                                      c->hook2, c->shape, color, c->width, vector3df(), vector3df(), scene);
    // Unlike a failed element, a connector that cannot be made is left out and the paste still
    // succeeds.
    if (slot < 0) continue;
    // Points go in at rising indices, which keeps their order, and shift by the same offset as the
    // elements.
    for (int32_t k = 0; k < c->pointCount; ++k) insertPoint(d, slot, k, c->points[k].position + offset, scene);
    out.connectors.push_back(slot);
  }
  return true;
}

}  // namespace topo
