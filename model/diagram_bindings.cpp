/*
 * Binds elements hook to hook, with a mirrored entry on each side, and moves bound elements so
 * that their hooks meet. New bindings pass the checks in addStoredBinding; bindElements then snaps
 * the first element and re-snaps its tree outward through walkBoundTree. Reachability uses the
 * same walk, and unbinding empties the entries on both sides.
 */
#include "model/diagram_bindings.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "model/diagram_notify.h"

namespace topo {

namespace {

struct WalkStep {
  Element* element;
  Element* parent;
  Binding toParent;
};

// Leaving out `from` keeps the walk from turning back along the binding it came by. Entries with a
// null element are emptied ones.
void pushChildren(std::vector<WalkStep>& stack, Element& parent, const Element* from) {
  for (const Binding& b : parent.bindings) {
    if (!b.element || b.element == from) continue;
    // The child's own view of the binding swaps the hooks.
    stack.push_back(WalkStep{b.element, &parent, Binding{&parent, b.otherHook, b.ownHook}});
  }
}

// Entries are emptied in place, not erased, so the list keeps its length and a loop running over
// it stays valid.
void clearEntriesFor(Element& e, const Element* other) {
  for (Binding& b : e.bindings)
    if (b.element == other) b = Binding{};
}

}  // namespace

void walkBoundTree(Element& root, const Element* skip,
                   const std::function<void(Element& e, Element& parent, const Binding& toParent)>& visit) {
  std::vector<WalkStep> stack;
  // Bindings form a forest, but the walk must end even on records that break that rule (a
  // damaged file), so nothing is visited twice.
  std::unordered_set<const Element*> seen{&root};
  if (skip) seen.insert(skip);
  pushChildren(stack, root, skip);
  while (!stack.empty()) {
    WalkStep step = stack.back();
    stack.pop_back();
    if (!seen.insert(step.element).second) continue;
    // The visit comes before the children are pushed and popped, so in propagateSnap a parent is
    // already in its new place when the elements hanging on it are snapped.
    visit(*step.element, *step.parent, step.toParent);
    pushChildren(stack, *step.element, step.parent);
  }
}

bool isReachable(const Element& from, const Element& target) {
  if (&from == &target) return true;
  bool found = false;
  // The walk only reads the records; the cast lets it share the mutable walker.
  walkBoundTree(const_cast<Element&>(from), nullptr, [&](Element& e, Element&, const Binding&) {
    if (&e == &target) found = true;
  });
  return found;
}

void snapOnto(Element& e, const Element& parent, const Binding& toParent) {
  // Rotation and scale stay as they are. With the parent's hook at X 10 and this element's hook
  // offset 1 along X, the element lands at X 9.
  e.position = hookWorldPosition(parent, toParent.otherHook) - hookOffset(e, toParent.ownHook);
}

void propagateSnap(Diagram& d, Element& root, const Element* skip, DiagramScene* scene) {
  walkBoundTree(root, skip, [&](Element& e, Element& parent, const Binding& toParent) {
    snapOnto(e, parent, toParent);
    notifyElementMoved(d, e, scene);
  });
}

bool addStoredBinding(Diagram& d, int32_t a, int32_t hookA, int32_t b, int32_t hookB) {
  Element* ea = usedElement(d, a);
  Element* eb = usedElement(d, b);
  if (!ea || !eb || ea == eb) return false;
  if (hookA < 0 || hookA >= ea->hookCount || hookB < 0 || hookB >= eb->hookCount) return false;
  // With A-B and B-C stored, binding C to A is refused because C is already reachable from A. The
  // same test refuses a second binding between one pair.
  if (isReachable(*eb, *ea)) return false;
  if (!addBindingEntry(*ea, eb, hookA, hookB)) return false;
  if (!addBindingEntry(*eb, ea, hookB, hookA)) {
    // The pair had no binding before, so this removes just the entry added above and keeps the two
    // sides mirrored.
    clearEntriesFor(*ea, eb);
    return false;
  }
  return true;
}

bool bindElements(Diagram& d, int32_t a, int32_t hookA, int32_t b, int32_t hookB, DiagramScene* scene) {
  if (!addStoredBinding(d, a, hookA, b, hookB)) return false;
  Element* ea = usedElement(d, a);
  Element* eb = usedElement(d, b);
  snapOnto(*ea, *eb, Binding{eb, hookA, hookB});
  notifyElementMoved(d, *ea, scene);
  // Whatever hangs on a comes along, so its own bindings stay closed.
  propagateSnap(d, *ea, eb, scene);
  return true;
}

bool unbindPair(Diagram& d, int32_t a, int32_t bSlot) {
  Element* ea = usedElement(d, a);
  Element* eb = usedElement(d, bSlot);
  if (!ea || !eb || !findBinding(*ea, eb)) return false;
  clearEntriesFor(*ea, eb);
  clearEntriesFor(*eb, ea);
  return true;
}

bool unbindAll(Diagram& d, int32_t a) {
  Element* ea = usedElement(d, a);
  if (!ea) return false;
  for (Binding& b : ea->bindings) {
    // The neighbour's side is cleared first, since resetting b forgets which element it pointed
    // to.
    if (b.element) clearEntriesFor(*b.element, ea);
    b = Binding{};
  }
  return true;
}

}  // namespace topo
