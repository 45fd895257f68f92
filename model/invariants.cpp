/*
 * Checks a diagram against its structural rules and stops at the first breach, returning false
 * and, if the caller passed a string, a text saying what failed. The slot arrays come first,
 * because later passes dereference their records and look up slots by record address. A pass over
 * the elements then counts where each connector is listed, and the connector pass compares those
 * counts with the connector's ends. Bindings, clipboard, floor settings, elevations and text boxes
 * follow. The diagram is only read.
 */
#include "model/invariants.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "files/diagram_records.h"
#include "model/diagram.h"
#include "model/object_ids.h"

namespace topo {

namespace {

// fail always returns false, so a check can store its text and leave in one statement. A null
// string just drops the text.
class Breach {
 public:
  explicit Breach(std::string* why) : why_(why) {}
  bool fail(const std::string& text) {
    if (why_) *why_ = text;
    return false;
  }

 private:
  std::string* why_;
};

std::string el(int32_t slot) { return "element " + std::to_string(slot); }
std::string co(int32_t slot) { return "connector " + std::to_string(slot); }

// Disjoint sets of element slots, used to find cycles among bindings. A slot that is its own
// parent represents its set.
struct UnionFind {
  std::vector<int32_t> parent;
  explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int32_t find(int32_t x) {
    while (parent[static_cast<size_t>(x)] != x) {
      // Shortens the path while climbing it. With parents 3 to 2 to 1 to 0, find(3) links 3 to 1,
      // steps to 1, and then reaches 0.
      parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
      x = parent[static_cast<size_t>(x)];
    }
    return x;
  }
  // False means that a and b were already connected, so a binding between them would close a
  // cycle.
  bool join(int32_t a, int32_t b) {
    a = find(a);
    b = find(b);
    if (a == b) return false;
    parent[static_cast<size_t>(a)] = b;
    return true;
  }
};

// Infinity would pass the comparison with 0, so it needs the finite test.
bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

bool checkDiagramInvariants(const Diagram& d, std::string* why) {
  Breach breach(why);
  const int32_t ne = d.elementSlotCount();
  const int32_t nc = d.connectorSlotCount();
  // Element::slot() keeps only the low 16 bits of the identifier, so a slot 65536 would read back
  // as 0.
  if (ne > MaxSlots || nc > MaxSlots) return breach.fail("slot array larger than 65536");
  if (d.activeGroup < 0 || d.activeGroup >= GroupCount) return breach.fail("active group out of range");

  std::unordered_map<const Element*, int32_t> elementSlot;
  std::unordered_map<const Connector*, int32_t> connectorSlot;
  for (int32_t s = 0; s < ne; ++s) {
    if (!d.elementSlots[static_cast<size_t>(s)]) return breach.fail(el(s) + " has no record");
    elementSlot.emplace(d.elementSlots[static_cast<size_t>(s)], s);
  }
  for (int32_t s = 0; s < nc; ++s) {
    if (!d.connectorSlots[static_cast<size_t>(s)]) return breach.fail(co(s) + " has no record");
    connectorSlot.emplace(d.connectorSlots[static_cast<size_t>(s)], s);
  }
  // The lookup comes before the read of used, so a pointer that belongs to no slot is not
  // dereferenced. Such a pointer gives -1, as does a free slot.
  auto usedSlotOf = [&](const Element* e) -> int32_t {
    auto it = elementSlot.find(e);
    return it != elementSlot.end() && e->used ? it->second : -1;
  };

  // Slots below the search start must all be taken, or a search from there would miss the lowest
  // free one. The minimum keeps the loop inside the array if the start lies past its end.
  for (int32_t s = 0; s < std::min(d.elementSearchStart, ne); ++s)
    if (!d.elementSlots[static_cast<size_t>(s)]->used)
      return breach.fail(el(s) + " is free but below the free-slot search start");
  for (int32_t s = 0; s < std::min(d.connectorSearchStart, nc); ++s)
    if (!d.connectorSlots[static_cast<size_t>(s)]->live)
      return breach.fail(co(s) + " is free but below the free-slot search start");

  // Connectors: ends, hooks, points; count how often each is listed on elements.
  struct Listing {
    // Elements are visited one after another, so remembering the last slot that listed a connector
    // is enough to notice a repeat within one list.
    int32_t count = 0;
    int32_t lastElement = -1;
  };
  std::unordered_map<const Connector*, Listing> listed;
  for (int32_t s = 0; s < ne; ++s) {
    const Element& e = *d.elementSlots[static_cast<size_t>(s)];
    for (size_t i = 0; i < e.connectors.size(); ++i) {
      const Connector* c = e.connectors[i];
      if (!c) continue;
      if (!e.used) return breach.fail("free " + el(s) + " still lists a connector");
      auto it = connectorSlot.find(c);
      if (it == connectorSlot.end()) return breach.fail(el(s) + " lists a connector of no slot");
      if (!c->live) return breach.fail(el(s) + " lists free " + co(it->second));
      if (c->end1 != &e && c->end2 != &e)
        return breach.fail(el(s) + " lists " + co(it->second) + " which does not end on it");
      Listing& l = listed[c];
      if (l.lastElement == s) return breach.fail(co(it->second) + " is listed more than once on " + el(s));
      l.lastElement = s;
      ++l.count;
    }
  }
  for (int32_t s = 0; s < nc; ++s) {
    const Connector& c = *d.connectorSlots[static_cast<size_t>(s)];
    if (!c.live) {
      if (c.end1 || c.end2) return breach.fail("free " + co(s) + " still names an element");
      continue;
    }
    if (c.sceneId != connectorId(s)) return breach.fail(co(s) + " has identifier of another slot");
    if (c.pointCount < 0 || c.pointCount > MaxPoints) return breach.fail(co(s) + " has a point count out of 0-16");
    if (c.pointCount < c.freeEndCount()) return breach.fail(co(s) + " lacks a point for a free end");
    if (c.group < 0 || c.group >= GroupCount) return breach.fail(co(s) + " has a group out of range");
    if (c.editable != (c.group == d.activeGroup ? 1 : 0))
      return breach.fail(co(s) + " editable flag disagrees with the active group");
    // The null test lets through a connector whose two ends are both free.
    if (c.end1 && c.end1 == c.end2) return breach.fail(co(s) + " ends twice on one element");
    int32_t ends = 0;
    for (int k = 0; k < 2; ++k) {
      const Element* e = k == 0 ? c.end1 : c.end2;
      const int32_t hook = k == 0 ? c.hook1 : c.hook2;
      if (!e) continue;
      ++ends;
      const int32_t es = usedSlotOf(e);
      if (es < 0) return breach.fail(co(s) + " ends on an element that is not used in this diagram");
      // Hook -1, the element's origin, is valid for a connector end, while the binding check
      // further down requires a real hook.
      if (hook < -1 || hook >= e->hookCount) return breach.fail(co(s) + " names a hook out of range on " + el(es));
    }
    auto it = listed.find(&c);
    // Each listing was already found to be on an end element and not repeated there, so equal
    // counts mean that every end element lists the connector once. With two end elements and one
    // listing, 1 differs from 2 and the check fails.
    const int32_t count = it == listed.end() ? 0 : it->second.count;
    if (count != ends) return breach.fail(co(s) + " is not listed exactly once on each of its end elements");
  }

  // Elements and bindings.
  UnionFind forest(static_cast<size_t>(ne));
  for (int32_t s = 0; s < ne; ++s) {
    const Element& e = *d.elementSlots[static_cast<size_t>(s)];
    if (!e.used) {
      for (const Binding& b : e.bindings)
        if (b.element) return breach.fail("free " + el(s) + " still has a binding");
      continue;
    }
    // Scene calls take their slot from this identifier, so a wrong one would make the scene update
    // another element.
    if (e.sceneId != elementId(s)) return breach.fail(el(s) + " has identifier of another slot");
    if (e.hookCount < 0 || e.hookCount > MaxHooks) return breach.fail(el(s) + " has a hook count out of 0-64");
    if (!positive(e.scale.X) || !positive(e.scale.Y) || !positive(e.scale.Z))
      return breach.fail(el(s) + " has a scale not above 0");
    if (e.group < 0 || e.group >= GroupCount) return breach.fail(el(s) + " has a group out of range");
    // The flag must be exactly 1 in the active group and 0 elsewhere, the state setActiveGroup
    // keeps up when it switches groups.
    if (e.editable != (e.group == d.activeGroup ? 1 : 0))
      return breach.fail(el(s) + " editable flag disagrees with the active group");
    std::vector<const Element*> partners;
    for (const Binding& b : e.bindings)
      if (b.element) partners.push_back(b.element);
    // Sorting puts equal partners side by side, the only place adjacent_find looks.
    std::sort(partners.begin(), partners.end());
    if (std::adjacent_find(partners.begin(), partners.end()) != partners.end())
      return breach.fail(el(s) + " is bound twice to one element");
    for (size_t i = 0; i < e.bindings.size(); ++i) {
      const Binding& b = e.bindings[i];
      if (!b.element) continue;
      const int32_t os = usedSlotOf(b.element);
      if (os < 0) return breach.fail(el(s) + " is bound to an element that is not used in this diagram");
      if (os == s) return breach.fail(el(s) + " is bound to itself");
      if (b.ownHook < 0 || b.ownHook >= e.hookCount || b.otherHook < 0 || b.otherHook >= b.element->hookCount)
        return breach.fail("binding " + el(s) + " - " + el(os) + " names a hook out of range");
      // The mirror entry swaps the hooks: if this element holds own hook 2 and other hook 5, the
      // partner must hold 5 and 2, exactly once.
      int32_t mirrors = 0;
      for (const Binding& m : b.element->bindings)
        if (m.element == &e && m.ownHook == b.otherHook && m.otherHook == b.ownHook) ++mirrors;
      if (mirrors != 1) return breach.fail("binding " + el(s) + " - " + el(os) + " is not mirrored");
      // A binding is met from both sides, and joining it again from the higher slot would look
      // like a cycle, so only the lower slot joins. With bindings 0-1, 0-2 and 1-2, the first two
      // join their sets and 1-2 then finds both slots in one set.
      if (s < os && !forest.join(s, os))
        return breach.fail("binding " + el(s) + " - " + el(os) + " closes a cycle");
    }
  }

  // Clipboard: connectors join two clipboard elements.
  std::unordered_map<const Element*, int32_t> clip;
  // Clipboard records are looked up among themselves, not in the slot maps. Only the keys matter;
  // the 0 is a filler.
  for (size_t i = 0; i < d.clipboardElements.size(); ++i) clip.emplace(d.clipboardElements[i].get(), 0);
  for (size_t i = 0; i < d.clipboardConnectors.size(); ++i) {
    const Connector& c = *d.clipboardConnectors[i];
    // Unlike a connector in the diagram, one on the clipboard may not have a free end.
    if (!c.end1 || !c.end2 || !clip.count(c.end1) || !clip.count(c.end2) || c.end1 == c.end2)
      return breach.fail("clipboard connector " + std::to_string(i) + " does not join two clipboard elements");
    if (c.pointCount < 0 || c.pointCount > MaxPoints)
      return breach.fail("clipboard connector " + std::to_string(i) + " has a point count out of 0-16");
  }
  for (const auto& e : d.clipboardElements)
    for (const Binding& b : e->bindings)
      if (b.element && !clip.count(b.element)) return breach.fail("a clipboard binding leaves the clipboard");

  // Floor settings: the lists they pick from; elevations carry their slot's identifier.
  const FloorSettings& f = d.floor;
  if (!std::isfinite(f.sx) || !std::isfinite(f.sy) || !std::isfinite(f.tx) || !std::isfinite(f.ty) ||
      !std::isfinite(f.height))
    return breach.fail("a floor setting is not a number");
  if (f.nlevels < 1 || f.nlevels > 4 || f.shape < 0 || f.shape > 1 || f.texture < 0 || f.texture > 4)
    return breach.fail("floor levels, shape or texture out of range");
  if (d.elevations.size() > static_cast<size_t>(MaxSlots)) return breach.fail("elevation array larger than 65536");
  // Null entries are skipped. The elevation in slot 3 must carry ElevationIdBase + 3.
  for (size_t s = 0; s < d.elevations.size(); ++s)
    if (d.elevations[s] && d.elevations[s]->nodeId != static_cast<int32_t>(ElevationIdBase + s))
      return breach.fail("elevation " + std::to_string(s) + " does not carry its slot's identifier");
  // Text boxes carry their slot's identifier and fit the identifiers' 16 slot bits.
  if (d.textElements.size() > static_cast<size_t>(MaxSlots)) return breach.fail("text array larger than 65536");
  // Text boxes follow the same rule from their own base, so slot 3 must carry TextElementIdBase +
  // 3.
  for (size_t s = 0; s < d.textElements.size(); ++s)
    if (d.textElements[s] && d.textElements[s]->nodeId != static_cast<int32_t>(TextElementIdBase + s))
      return breach.fail("text " + std::to_string(s) + " does not carry its slot's identifier");
  return true;
}

}  // namespace topo
