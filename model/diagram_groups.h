#pragma once
#include <cstdint>

#include "model/diagram.h"

namespace topo {

class DiagramScene;

// Makes group g (0-4) the one editing acts on: the objects of the old active group become
// non-editable and those of g editable. Nothing changes when g is already active; false for a
// group out of range.
bool setActiveGroup(Diagram& d, int32_t g, DiagramScene* scene = nullptr);

}  // namespace topo
