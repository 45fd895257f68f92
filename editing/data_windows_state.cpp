/*
 * Holds the records of open properties and data windows in a single map and answers whether a
 * window's object is still in its slot. Opening a window resets its record, then rememberObject
 * stores the identity that sameObject compares with the diagram before a later click takes effect.
 */
#include "editing/data_windows_state.h"

#include <cstring>
#include <map>
#include <utility>

#include "model/diagram.h"

namespace topo {

namespace {

using Key = std::pair<const AppState*, int32_t>;

// Used on the user-interface thread only, like the windows themselves.
std::map<Key, DataWindowState>& states() {
  static std::map<Key, DataWindowState> all;
  return all;
}

// Only records of this application are dropped; those of another one stay, as its window list is
// not looked at here.
void dropClosed(const AppState& app) {
  auto& all = states();
  for (auto it = all.begin(); it != all.end();) {
    if (it->first.first == &app && !app.extraWindows.find(it->first.second))
      it = all.erase(it);
    else
      ++it;
  }
}

std::string nameOf(const Element& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }

int32_t endSlot(const Diagram& d, const Element* e) { return e ? slotOf(d, e) : -1; }

}  // namespace

DataWindowState& resetDataWindowState(const AppState& app, int32_t windowId) {
  dropClosed(app);
  // The reference stays valid while other windows are added or dropped, since a std::map does not
  // move its entries; it ends when this record is erased.
  DataWindowState& s = states()[Key(&app, windowId)];
  s = DataWindowState();
  return s;
}

DataWindowState* findDataWindowState(const AppState& app, int32_t windowId) {
  auto& all = states();
  auto it = all.find(Key(&app, windowId));
  return it == all.end() ? nullptr : &it->second;
}

void forgetDataWindowState(const AppState& app, int32_t windowId) {
  states().erase(Key(&app, windowId));
  dropClosed(app);
}

// Needed again after a rename: retitleWindows calls it because sameObject compares the name, and
// the next click would otherwise close the window.
bool rememberObject(const AppState& app, DataWindowState& state) {
  if (!app.diagram) return false;
  const Diagram& d = *app.diagram;
  if (state.type == OBJWIN_CONNECTOR_DATA) {
    const Connector* c = liveConnector(d, state.slot);
    if (!c) return false;
    state.end1 = endSlot(d, c->end1);
    state.end2 = endSlot(d, c->end2);
    return true;
  }
  const Element* e = usedElement(d, state.slot);
  if (!e) return false;
  state.name = nameOf(*e);
  state.meshRef = e->meshRef;
  return true;
}

bool sameObject(const AppState& app, const DataWindowState& state) {
  if (!app.diagram) return false;
  const Diagram& d = *app.diagram;
  if (state.type == OBJWIN_CONNECTOR_DATA) {
    const Connector* c = liveConnector(d, state.slot);
    return c && endSlot(d, c->end1) == state.end1 && endSlot(d, c->end2) == state.end2;
  }
  const Element* e = usedElement(d, state.slot);
  return e && e->meshRef == state.meshRef && nameOf(*e) == state.name;
}

}  // namespace topo
