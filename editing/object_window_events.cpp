/*
 * Routes work on the windows of single diagram objects to the module that owns each window type,
 * and keeps those windows in step with the diagram. A window id encodes a type and a slot: ownerOf
 * turns the type into a module, and objectOfWindow tells whether the slot still holds a suitable
 * record. Clicks pass through dispatchObjectWindow first, and just what it leaves for the owner
 * travels on. After an undo or redo, the change is turned back into a window id, the object
 * windows are closed, and that one is rebuilt.
 */
#include "editing/object_window_events.h"

#include <vector>

#include "editing/commands_common.h"
#include "editing/data_windows.h"
#include "editing/device_windows.h"
#include "editing/interface_windows.h"
#include "history/change.h"
#include "model/diagram.h"
#include "texts/text_records.h"
#include "texts/text_windows.h"
#include "monitoring/graph_commands.h"
#include "monitoring/monitor_window.h"
#include "terrain/terrain_commands.h"
#include "history/change_terrain.h"
#include "remote/remote_window.h"
#include "find/find_window.h"

namespace topo {

namespace {

// None stands for a type that no module here handles: opening it fails and its clicks are dropped.
enum class Owner { None, Data, Device, Interface, Monitors, Graphs, Remote, Elevation, Text };

// This one table serves opening, clicks, keys and the reopening after a history step. A new window
// type has to be listed here before any of them can reach its module. The grouping follows the
// module and not the kind of object, so connector data belongs to Data while connector properties
// belong to Interface.
Owner ownerOf(uint8_t type) {
  switch (type) {
    case OBJWIN_ELEMENT_PROPERTIES: case OBJWIN_ELEMENT_DATA: case OBJWIN_CONNECTOR_DATA:
      return Owner::Data;
    case OBJWIN_MGMT_LOOPBACK: case OBJWIN_INTERFACES: case OBJWIN_ROUTING: case OBJWIN_BGP_PEERS:
      return Owner::Device;
    case OBJWIN_CONNECTOR_PROPERTIES: case OBJWIN_INTERFACE_DATA: case OBJWIN_OSPF: case OBJWIN_OSPFV3:
    case OBJWIN_ISIS:
      return Owner::Interface;
    case OBJWIN_MONITORS:
      return Owner::Monitors;
    case OBJWIN_GRAPHS:
      return Owner::Graphs;
    case OBJWIN_REMOTE_ACCESS:
      return Owner::Remote;
    case OBJWIN_EDIT_TEXT: case OBJWIN_TEXT_PROPERTIES:
      return Owner::Text;
    case OBJWIN_ELEVATION:
      return Owner::Elevation;
    default:
      return Owner::None;
  }
}

// What a window of `type` for `slot` shows: not an element or connector window at all, an object
// that is still there, or one that is gone. The interface windows need the connector's
// layer-3 interface as well.
enum class Shown { NotAnObject, Present, Gone };

// Dereferences app.diagram without a test, so a caller has to rule out a null diagram first, as
// both callers below do.
Shown objectOfWindow(const AppState& app, uint8_t type, int32_t slot) {
  const Diagram& d = *app.diagram;
  switch (type) {
    case OBJWIN_CONNECTOR_PROPERTIES: case OBJWIN_CONNECTOR_DATA:
      return liveConnector(d, slot) ? Shown::Present : Shown::Gone;
    case OBJWIN_INTERFACE_DATA: case OBJWIN_OSPF: case OBJWIN_OSPFV3: case OBJWIN_ISIS: {
      const Connector* c = liveConnector(d, slot);
      // Losing the interface alone makes these windows Gone, while the properties and data windows
      // of the same connector stay Present.
      return c && c->l3Interface ? Shown::Present : Shown::Gone;
    }
    case OBJWIN_ELEMENT_PROPERTIES: case OBJWIN_ELEMENT_DATA: case OBJWIN_REMOTE_ACCESS:
      return usedElement(d, slot) ? Shown::Present : Shown::Gone;
    case OBJWIN_MGMT_LOOPBACK: case OBJWIN_INTERFACES: case OBJWIN_GRAPHS: case OBJWIN_MONITORS:
    case OBJWIN_ROUTING: case OBJWIN_BGP_PEERS: {
      const Element* e = usedElement(d, slot);
      // The kind tag and the device record must both be there. An element that is still used but
      // has stopped being a device therefore counts as Gone here, although its own properties
      // window is still Present.
      return e && e->l3Kind == L3KindDevice && e->l3Device ? Shown::Present : Shown::Gone;
    }
    case OBJWIN_ELEVATION:
      return elevationAt(d, slot) ? Shown::Present : Shown::Gone;
    case OBJWIN_EDIT_TEXT: case OBJWIN_TEXT_PROPERTIES:
      return usedText(d, slot) ? Shown::Present : Shown::Gone;
    default:
      // Kept apart from Gone on purpose of the callers: the sweep for missing objects leaves such
      // a window open, while the history step, which asks for Present, does not reopen it.
      return Shown::NotAnObject;  // windows of other objects (elevations, texts)
  }
}

}  // namespace

bool openObjectWindowFor(AppState& app, EditorHost& host, uint8_t type, int32_t slot) {
  switch (ownerOf(type)) {
    case Owner::Data:
      // The properties window has its own opener; the two data windows share one and are told
      // apart by the type passed along.
      return type == OBJWIN_ELEMENT_PROPERTIES ? openElementPropertiesWindow(app, host, slot)
                                               : openDataWindow(app, host, type, slot);
    case Owner::Device: return openDeviceWindow(app, host, type, slot);
    case Owner::Interface: return openInterfaceWindow(app, host, type, slot);
    case Owner::Monitors: return openMonitorsWindow(app, host, slot);
    case Owner::Graphs: return openGraphsWindow(app, host, slot);
    case Owner::Remote: return openRemoteAccessWindow(app, host, slot);
    case Owner::Text:
      return type == OBJWIN_EDIT_TEXT ? openEditTextWindow(app, host, slot) : openTextPropertiesWindow(app, host, slot);
    case Owner::Elevation: return openElevationWindow(app, host, slot);
    case Owner::None: break;
  }
  // Reached for Owner::None, whose case breaks out of the switch.
  return false;
}

void objectWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window) return;
  const ObjectWindowAction action = dispatchObjectWindow(app.extraWindows, hit.code, hit.window->id);
  // Any other kind means the dispatcher left nothing for the owning module to do.
  if (action.kind != ObjectWindowAction::ForOwner) return;
  switch (ownerOf(action.type)) {
    case Owner::Data: dataWindowEvent(app, host, action); return;
    case Owner::Device: deviceWindowEvent(app, host, action); return;
    case Owner::Interface: interfaceWindowEvent(app, host, action); return;
    case Owner::Monitors: monitorsWindowEvent(app, host, action); return;
    case Owner::Graphs: graphsWindowEvent(app, host, action); return;
    case Owner::Remote: remoteAccessWindowEvent(app, host, action); return;
    case Owner::Text: textWindowEvent(app, host, action); return;
    case Owner::Elevation: elevationWindowEvent(app, host, action); return;
    case Owner::None: return;
  }
}

// Only the front window is offered the key, and of the owners just Device and Interface take keys.
// False tells the caller that the key is still unused.
bool objectWindowKey(AppState& app, EditorHost& host, int key) {
  if (!app.windowManager) return false;
  const Window* front = app.windowManager->windowInSlot(0);
  // Slot 0 is the front of the window manager. Ids below kFirstObjectWindowId belong to other
  // windows, and an id that extraWindows does not hold has no object window behind it.
  if (!front || front->id < kFirstObjectWindowId || !app.extraWindows.find(front->id)) return false;
  const int32_t id = front->id;
  // The find window is recognised by its whole id, so this test has to come before the id is split
  // into a type.
  if (id == kFindWindowId) return findWindowKey(app, host, key);
  switch (ownerOf(objectWindowType(id))) {
    case Owner::Device: return deviceWindowKey(app, host, id, key);
    case Owner::Interface: return interfaceWindowKey(app, host, id, key);
    default: return false;
  }
}

void closeWindowsOfMissingObjects(AppState& app) {
  if (!app.diagram) return;
  // The ids are collected first and closed afterwards, because closing inside the indexed loop
  // would alter the collection being walked.
  std::vector<int32_t> gone;
  for (int i = 0; i < app.extraWindows.count(); ++i) {
    const int32_t id = app.extraWindows.at(i)->id;
    if (objectOfWindow(app, objectWindowType(id), objectWindowIndex(id)) == Shown::Gone) gone.push_back(id);
  }
  for (int32_t id : gone) app.extraWindows.closeObjectWindow(id);
}

int32_t windowOfChange(int32_t kind, int32_t slot) {
  // The id has room for a 16-bit slot. Without this check the cast at the end would wrap, so that
  // slot 65536 would become 0 and name the window of a different object.
  if (slot < 0 || slot > 0xFFFF) return 0;
  uint8_t type = 0;
  switch (kind) {
    case ChangeElementProperties: type = OBJWIN_ELEMENT_PROPERTIES; break;
    case ChangeElementData: type = OBJWIN_ELEMENT_DATA; break;
    case ChangeElementRemoteAccess: type = OBJWIN_REMOTE_ACCESS; break;
    case ChangeDeviceMonitors: type = OBJWIN_MONITORS; break;
    case ChangeElementGraphs: type = OBJWIN_GRAPHS; break;
    case ChangeConnectorData: type = OBJWIN_CONNECTOR_DATA; break;
    case ChangeInterfaceData: type = OBJWIN_INTERFACE_DATA; break;
    case ChangeInterfaceOspf: type = OBJWIN_OSPF; break;
    case ChangeInterfaceOspfv3: type = OBJWIN_OSPFV3; break;
    case ChangeInterfaceIsis: type = OBJWIN_ISIS; break;
    case ChangeElevationChanged: type = OBJWIN_ELEVATION; break;
    case 226: type = OBJWIN_EDIT_TEXT; break;
    case 227: type = OBJWIN_TEXT_PROPERTIES; break;
    default: return 0;
  }
  return objectWindowId(type, static_cast<uint16_t>(slot));
}

// The order matters: work out the id, note the old position, close everything, check that the
// object is present, then open and move. A null change or payload gives id 0, which still closes
// the object windows but reopens none.
void reopenAfterHistoryStep(AppState& app, EditorHost& host, const Change* change) {
  int32_t id = change && change->payload ? windowOfChange(change->kind, change->payload->slot) : 0;
  // An elevation dragged by the mouse tools has no window to show again.
  if (const auto* e = change ? dynamic_cast<const ElevationChangedPayload*>(change->payload.get()) : nullptr)
    if (!e->madeInWindow) id = 0;
  // Where the user had left that window, if it was open.
  const Window* before = id ? app.extraWindows.find(id) : nullptr;
  // Being held in extraWindows is not enough; the window manager must also have it open, otherwise
  // its position is not worth restoring.
  const bool wasOpen = before && app.windowManager && app.windowManager->isOpen(*before);
  // The coordinates are copied out now because `before` must not be used once the windows are
  // closed below.
  const int32_t left = wasOpen ? before->left : 0, top = wasOpen ? before->top : 0;
  app.extraWindows.closeAllObjectWindows();
  if (!id || !app.diagram) return;
  const uint8_t type = objectWindowType(id);
  const int32_t slot = objectWindowIndex(id);
  // A window of a missing object (a slot out of range is skipped by undo and redo) or of a type
  // this version does not build would only say "error" about a step that went well.
  if (ownerOf(type) == Owner::None || objectOfWindow(app, type, slot) != Shown::Present) return;
  // A window that was not open before stays where its opener put it. Passing this line also proves
  // that app.windowManager is set, since wasOpen depends on it.
  if (!openObjectWindowFor(app, host, type, slot) || !wasOpen) return;
  // dragWindow takes a distance, not a target. A window left at 520 and rebuilt at 500 is moved by
  // 20. The window is looked up again because the earlier pointer belongs to the closed one, and
  // dx and dy are only there to receive output.
  int dx = 0, dy = 0;
  if (const Window* w = app.extraWindows.find(id))
    app.windowManager->dragWindow(id, left - w->left, top - w->top, dx, dy);
}

bool showObjectWindow(AppState& app, EditorHost& host, int32_t id) {
  Window* w = app.extraWindows.find(id);
  if (!w || !app.windowManager) return false;
  // From here on `w` must not be touched if opening fails, since the next step closes the window
  // it points to.
  if (app.windowManager->openWindow(*w, host.now())) return true;
  // Closing it keeps extraWindows from holding a window that the user cannot see.
  app.extraWindows.closeObjectWindow(id);
  showError(app, host, "Error", "Too many windows are open.");
  return false;
}

}  // namespace topo
