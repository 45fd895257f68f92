#pragma once
#include <cstdint>
#include <functional>

#include "model/diagram.h"

// Hook-to-hook bindings. Bindings are stored on both elements and form a forest: a binding that
// would close a cycle is refused, so walking a tree never comes back to where it started.
namespace topo {

class DiagramScene;

// Binds hook hookA of element a to hook hookB of element b and snaps a (with whatever is bound
// to it) onto b. Refused when either element is absent, they are the same, a hook index is out
// of range, or a is already reachable from b.
bool bindElements(Diagram& d, int32_t a, int32_t hookA, int32_t b, int32_t hookB, DiagramScene* scene = nullptr);
// The same checks and mirrored entries without moving anything: for readers that restore stored
// positions (the diagram file).
bool addStoredBinding(Diagram& d, int32_t a, int32_t hookA, int32_t b, int32_t hookB);
// Removes the binding between a and the element in slot bSlot on both sides; false when none.
bool unbindPair(Diagram& d, int32_t a, int32_t bSlot);
// Removes every binding of a on both sides; false when a is absent.
bool unbindAll(Diagram& d, int32_t a);

// True when target is found by a depth-first walk of from's tree (from itself included).
bool isReachable(const Element& from, const Element& target);

// Calls visit for every element of root's tree except root, each after the one it was reached
// from, never crossing to `skip` (may be null). `toParent` is the visited element's entry for the
// binding it was reached through. The walk keeps its own stack: a long chain cannot overflow.
void walkBoundTree(Element& root, const Element* skip,
                   const std::function<void(Element& e, Element& parent, const Binding& toParent)>& visit);

// Moves e so that its hook toParent.ownHook lies on parent's hook toParent.otherHook.
void snapOnto(Element& e, const Element& parent, const Binding& toParent);

// Re-snaps every element of root's tree (not crossing to skip) onto the one it was reached from.
void propagateSnap(Diagram& d, Element& root, const Element* skip, DiagramScene* scene);

}  // namespace topo
