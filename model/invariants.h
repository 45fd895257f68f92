#pragma once
#include <string>

// One checker for the rules the diagram's records must keep after every operation; tests of every
// module that edits a diagram end by calling it. On a breach it returns false and, when `why` is
// given, says which rule broke and where.
namespace topo {

struct Diagram;

// - slot records carry their own identifiers; every slot below the free-slot search start is used;
// - every live connector that names an element is listed on that element once and on no other;
//   its ends are used elements of this diagram, different from each other, with hooks in range;
// - pointCount is at most 16 and leaves a point for each free end;
// - bindings are mirrored with swapped hooks, name used elements with hooks in range, join any
//   pair at most once, and form a forest;
// - hookCount is 0 to 64; scales are above 0; groups are 0 to 4 and an object is editable
//   exactly when its group is the active group;
// - free slots hold no cross-references; clipboard connectors join clipboard elements.
// - floor settings are numbers, with levels 1-4, shape 0-1 and texture 0-4; every elevation
//   carries its slot's identifier (0x06000000 + slot).
bool checkDiagramInvariants(const Diagram& d, std::string* why);

}  // namespace topo
