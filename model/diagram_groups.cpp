/*
 * Moves editing from one group to another by walking both slot arrays, changing the used objects
 * of the two groups and telling the scene about each one.
 */
#include "model/diagram_groups.h"

#include "model/diagram_scene.h"

namespace topo {

bool setActiveGroup(Diagram& d, int32_t g, DiagramScene* scene) {
  if (g < 0 || g >= GroupCount) return false;
  if (g == d.activeGroup) return true;
  const int32_t old = d.activeGroup;
  for (auto& slot : d.elementSlots) {
    Element& e = *slot;
    // Objects of a third group stay non-editable across the switch, so they are skipped.
    if (!e.used || (e.group != old && e.group != g)) continue;
    e.editable = e.group == g ? 1 : 0;
    if (scene) scene->elementEditableChanged(d, e.slot());
  }
  for (auto& slot : d.connectorSlots) {
    Connector& c = *slot;
    if (!c.live || (c.group != old && c.group != g)) continue;
    c.editable = c.group == g ? 1 : 0;
    if (scene) scene->connectorRebuilt(d, c.slot());  // its bend-point handles go or appear
  }
  d.activeGroup = g;
  return true;
}

}  // namespace topo
