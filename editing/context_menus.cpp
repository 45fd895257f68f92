/*
 * Opens pop-up menus on picked objects and carries out the chosen items. openContextMenu picks a
 * first menu by the object type in the pick code; popupItemChosen reads kind and pick back from
 * the pop-up, closes it, and either runs a command or has openFurtherList open the next level.
 * Between levels the choice lives in the pop-up alone, so the item ids given in the builders must
 * match the switch cases in popupItemChosen. Elements and connectors are looked up again from the
 * pick at the next level, since they may have gone while a menu was open.
 */
#include "editing/context_menus.h"

#include "editing/object_window_events.h"

#include <cstdio>
#include <string>

#include "discovery/discovery_commands.h"
#include "editing/commands.h"
#include "editing/commands_common.h"
#include "editing/commands_files.h"
#include "editing/commands_monitoring.h"
#include "editing/tools.h"
#include "files/import_commands.h"
#include "history/change_capture.h"
#include "history/change_tracker.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/graphics_context.h"
#include "texts/text_windows.h"
#include "model/object_ids.h"
#include "monitoring/graph_commands.h"
#include "terrain/terrain_commands.h"

namespace topo {

namespace {

// The type sits in the top byte of an object id, so the bases are shifted down by 24 bits to
// compare with what objectType returns.
constexpr uint32_t kElementType = ElementIdBase >> 24;
constexpr uint32_t kConnectorType = ConnectorIdBase >> 24;
constexpr uint32_t kElevationType = ElevationIdBase >> 24;
constexpr uint32_t kTextType = TextElementIdBase >> 24;
constexpr uint32_t kConnectorGraphType = 0x07, kElementGraphType = 0x08;

// Builds a text pop-up from its items; the first item opens it.
struct PopupBuilder {
  WindowManager& wm;
  const char* header;
  int x, y;
  int32_t kind;
  uint32_t pick;
  uint64_t now;
  // Stays false when opening fails; the next add then tries to open the pop-up again, with its own
  // item as the first. openFurtherList returns this as its result for text lists.
  bool opened = false;

  // Flag 1 is given in this code to just those items whose choice opens a further list.
  void add(const char* text, int32_t id, uint8_t flag = 0) {
    if (!opened) {
      opened = wm.openTextPopup(text, id, header, x, y, kind, static_cast<int32_t>(pick), now);
      // openTextPopup takes no flag, so the first item gets its flag here, once it is in the list.
      if (opened && flag) wm.popup.items.back().flag = flag;
      return;
    }
    wm.addPopupItem(text, id, flag);
  }
};

// A pick of another type gives null just as a lost element does, so callers need a single test.
Element* elementOf(AppState& app, uint32_t pick) {
  if (!app.diagram || objectType(pick) != kElementType) return nullptr;
  return usedElement(*app.diagram, objectSlot(pick));
}

Connector* connectorOf(AppState& app, uint32_t pick) {
  if (!app.diagram || objectType(pick) != kConnectorType) return nullptr;
  return liveConnector(*app.diagram, objectSlot(pick));
}

bool monitorsRunning(AppState& app, const Element& e) { return elementMonitorsShown(app, e.slot()); }

std::string hookItemText(const Element* e) {
  // Pop-up items hold 31 characters; a longer name is cut.
  std::string text = std::string("Change Hook of ") + (e->name[0] ? e->name : "<unnamed>");
  // The prefix takes 15 characters, so at most 16 of the name are left.
  if (text.size() > 31) text.resize(31);
  return text;
}

// Callers run this after the model has been changed, so the payload must already hold the earlier
// state. Without a tracker it returns false and the payload is dropped.
bool record(AppState& app, int32_t kind, std::unique_ptr<ChangePayload> payload) {
  return app.changeTracker && app.changeTracker->recordChange(kind, std::move(payload));
}

}  // namespace

void openContextMenu(AppState& app, EditorHost& host, int x, int y, uint32_t pickedId) {
  if (!app.windowManager || !app.diagram || pickedId <= 100) return;
  WindowManager& wm = *app.windowManager;
  int px = x - kMenuOffset, py = y - kMenuOffset;
  uint64_t now = host.now();
  switch (objectType(pickedId)) {
    case kElementType: {
      Element* e = elementOf(app, pickedId);
      // Handles, hooks and labels open nothing.
      if (!e || elementPart(pickedId) != PartMesh) return;
      PopupBuilder b{wm, e->name, px, py, MENU_ELEMENT, pickedId, now};
      // Ids are fixed numbers, not positions: "Replace Mesh" is 6 whether or not the L3 item
      // stands before it.
      b.add("Properties", 0);
      b.add("Data", 1);
      b.add("Remote Access/Commands", 2);
      if (e->l3Kind == L3KindDevice) b.add("L3 Dev. Options", 3, 1);
      b.add("Replace Mesh", 6, 1);
      b.add("Paste Special", 7, 1);
      return;
    }
    case kConnectorType: {
      Connector* c = connectorOf(app, pickedId);
      if (!c) return;
      // The pick is built anew from the slot, so the pop-up keeps the connector's own id rather
      // than the exact id that was hit.
      PopupBuilder b{wm, "Properties", px, py, MENU_CONNECTOR, connectorId(objectSlot(pickedId)), now};
      b.add("Open Properties", 0);
      b.add("Data", 1);
      if (c->l3Interface) b.add("L3 Options", 2, 1);
      b.add("Replace Mesh", 3, 1);
      // An end without an element gets no item, but the ids stay tied to the ends: 4 means end 1
      // and 5 means end 2, even when just one of them is listed.
      if (c->end1) b.add(hookItemText(c->end1).c_str(), 4);
      if (c->end2) b.add(hookItemText(c->end2).c_str(), 5);
      return;
    }
    case kElevationType: {
      int32_t slot = objectSlot(pickedId);
      // The slot is tested against the size before it is used as an index; an empty entry opens
      // nothing.
      if (slot >= static_cast<int32_t>(app.diagram->elevations.size()) || !app.diagram->elevations[slot]) return;
      PopupBuilder b{wm, "Elevation", px, py, MENU_ELEVATION, pickedId, now};
      b.add("Open Properties", 0);
      b.add("Delete", 1);
      return;
    }
    case kConnectorGraphType:
    case kElementGraphType: {
      // Both graph types share this menu, so a slot alone could not tell them apart. The pick is
      // kept whole and goes to runRemoveGraph that way.
      PopupBuilder b{wm, "Graph", px, py, MENU_GRAPH, pickedId, now};
      b.add("Remove", 0);
      return;
    }
    case kTextType: {
      int32_t slot = objectSlot(pickedId);
      if (slot >= static_cast<int32_t>(app.diagram->textElements.size()) || !app.diagram->textElements[slot]) return;
      PopupBuilder b{wm, "Text", px, py, MENU_TEXT, pickedId, now};
      b.add("Edit Text", 0);
      b.add("Edit Properties", 1);
      return;
    }
    default:
      return;
  }
}

// `extra` matters for MENU_MESHES alone, where it is the mesh group; the other kinds ignore it.
bool openFurtherList(AppState& app, EditorHost& host, int32_t kind, uint32_t pick, int32_t extra, int x, int y) {
  if (!app.windowManager || !app.diagram) return false;
  WindowManager& wm = *app.windowManager;
  uint64_t now = host.now();
  // Text lists open at lx and icon grids at gx, both at ly. A pointer at 500, 300 gives lx 431, gx
  // 367 and ly 290.
  int lx = x - kFurtherListLeft, ly = y - kFurtherListUp;
  int gx = x - kIconGridLeft;
  switch (kind) {
    case MENU_L3_OPTIONS: {
      Element* e = elementOf(app, pick);
      // The same conditions are tested again in popupItemChosen, because the element can change
      // while the list is open.
      if (!e || e->l3Kind != L3KindDevice || !e->l3Device) return false;
      PopupBuilder b{wm, "L3 Options", lx, ly, kind, pick, now};
      b.add("MGMT, Loopback & SNMP", 0);
      b.add("L3 Data", 1);
      b.add("Routing Protocols", 2);
      if (!e->graphs.empty()) b.add("Open Graphs", 3, 1);
      b.add("Edit Graphs", 4);
      bool running = monitorsRunning(app, *e);
      // Start needs defined monitors that are not running. Stop depends on running alone, so it is
      // offered even if the list of monitors has become empty. With neither, both items are left
      // out.
      if (!e->l3Device->monitors.empty() && !running) b.add("Start Monitors", 5);
      else if (running) b.add("Stop Monitors", 6);
      b.add("Edit Monitors", 7);
      b.add("SNMP Scan Device", 8);
      b.add("Load IP File", 9);
      return b.opened;
    }
    case MENU_PASTE_SPECIAL: {
      if (!elementOf(app, pick)) return false;
      PopupBuilder b{wm, "Paste Special", lx, ly, kind, pick, now};
      b.add("Paste Data Window", 0);
      b.add("Paste RA Window", 1);
      return b.opened;
    }
    case MENU_MESH_GROUPS: {
      if (!elementOf(app, pick) || !app.meshLibrary) return false;
      // The first group that has meshes opens the grid, and this need not be group 0. With mesh
      // counts 0, 3 and 2, group 1 opens it and group 2 is added. The item id is the group number,
      // so skipped groups do not shift the choice.
      bool opened = false;
      for (int g = 0; g < app.meshLibrary->groupCount(); ++g) {
        if (app.meshLibrary->meshCount(g) < 1) continue;  // a group without meshes has no icon
        // A group is shown by its first mesh.
        int32_t image = meshRefOf(g, 0);
        if (!opened) {
          opened = wm.openIconPopup(4, "MeshGroups", gx, ly, IMAGE_LOADED_MESH, image, g, kind,
                                    static_cast<int32_t>(pick), now);
        } else {
          wm.addPopupIcon(IMAGE_LOADED_MESH, image, g);
        }
      }
      return opened;
    }
    case MENU_MESHES: {
      if (!elementOf(app, pick) || !app.meshLibrary) return false;
      int count = app.meshLibrary->meshCount(extra);
      if (count < 1) return false;
      // Mesh 0 opens the grid and the loop adds the rest from 1, so the item id is the mesh's
      // index within the group.
      if (!wm.openIconPopup(8, "Meshes", gx, ly, IMAGE_LOADED_MESH, meshRefOf(extra, 0), 0, kind,
                            static_cast<int32_t>(pick), now))
        return false;
      for (int m = 1; m < count; ++m) wm.addPopupIcon(IMAGE_LOADED_MESH, meshRefOf(extra, m), m);
      // The item id names just the mesh. The group has to be stored in the pop-up that is now
      // open, or popupItemChosen could not tell which group the mesh belongs to.
      wm.popup.extra1 = extra;
      return true;
    }
    case MENU_CONN_SHAPE: {
      if (!connectorOf(app, pick)) return false;
      // The icons carry ids 1 to 4, one more than the shape value; popupItemChosen takes the 1 off
      // again.
      if (!wm.openIconPopup(4, "Conn Shape", gx, ly, IMAGE_TEXTURE_TABLE, TEXTURE_CONN1, 1, kind,
                            static_cast<int32_t>(pick), now))
        return false;
      wm.addPopupIcon(IMAGE_TEXTURE_TABLE, TEXTURE_CONN2, 2);
      wm.addPopupIcon(IMAGE_TEXTURE_TABLE, TEXTURE_CONN3, 3);
      wm.addPopupIcon(IMAGE_TEXTURE_TABLE, TEXTURE_CONN4, 4);
      return true;
    }
    case MENU_L3_INTERFACE: {
      Connector* c = connectorOf(app, pick);
      if (!c || !c->l3Interface) return false;
      PopupBuilder b{wm, "L3 Interface", lx, ly, kind, pick, now};
      b.add("L3 Data", 0);
      b.add("Predef. Graphs", 1, 1);
      b.add("Predef. Monitors", 2, 1);
      b.add("OSPF Data", 3);
      b.add("OSPF v3 Data", 4);
      b.add("ISIS Data", 5);
      // One id serves both texts, unlike the monitor items with their two ids, so the choice does
      // not say which text was shown.
      b.add(linkLoadShownOn(app, objectSlot(pick)) ? "Stop Link Load" : "Start Link Load", 6);
      return b.opened;
    }
    case MENU_GRAPHS: {
      // One entry per graph definition of the device, by its name.
      Element* e = elementOf(app, pick);
      // If the list has entries but all of them are null, no item is added and the function still
      // returns false through `opened`.
      if (!e || e->graphs.empty()) return false;
      PopupBuilder b{wm, "Graphs", lx, ly, kind, pick, now};
      // The id is the index in `graphs`, so null entries leave gaps instead of shifting it: with
      // entries 0 and 2 present the ids are 0 and 2. Names are cut to the 31 characters an item
      // holds.
      for (size_t i = 0; i < e->graphs.size(); ++i)
        if (e->graphs[i]) b.add(e->graphs[i]->name.substr(0, 31).c_str(), static_cast<int32_t>(i));
      return b.opened;
    }
    case MENU_PREDEF_GRAPHS: {
      if (!connectorOf(app, pick)) return false;
      PopupBuilder b{wm, "Predef. Graphs", lx, ly, kind, pick, now};
      b.add("In/Out bps (32 bit)", 0);
      b.add("In/Out bps (64 bit)", 1);
      return b.opened;
    }
    case MENU_PREDEF_MONITORS: {
      Connector* c = connectorOf(app, pick);
      if (!c) return false;
      PopupBuilder b{wm, "Predef. Monitors", lx, ly, kind, pick, now};
      // While the connector has monitors, stopping them is the one choice; the two ways to start
      // are offered otherwise.
      if (c->hasMonitors) {
        b.add("Stop Monitors", 2);
      } else {
        b.add("Ping Interface", 0);
        b.add("SNMP Get If. Status", 1);
      }
      return b.opened;
    }
    default:
      return false;
  }
}

namespace {

void pasteSpecial(AppState& app, EditorHost& host, int32_t slot, int32_t item) {
  Diagram& d = *app.diagram;
  Element* e = usedElement(d, slot);
  const Element* source = nullptr;
  // Takes the first used element on the clipboard; when several were copied, the others play no
  // part in this paste.
  for (const auto& copied : d.clipboardElements)
    if (copied && copied->used) {
      source = copied.get();
      break;
    }
  // This test comes before the clipboard test, so a target that has gone ends silently, even with
  // nothing copied.
  if (!e) return;
  if (!source) {
    showError(app, host, "Error", "No element has been copied.");
    return;
  }
  if (item == 0) {
    auto payload = std::make_unique<DataValuesPayload>(slot);
    // The old values must be copied before the assignment below overwrites them, since `before` is
    // the record of the earlier state.
    payload->before = e->dataValues;
    payload->after = source->dataValues;
    e->dataValues = source->dataValues;
    record(app, ChangeElementData, std::move(payload));
  } else if (item == 1) {
    auto payload = std::make_unique<RemoteAccessPayload>(slot);
    payload->before = e->remoteAccess;
    payload->after = source->remoteAccess;
    e->remoteAccess = source->remoteAccess;
    record(app, ChangeElementRemoteAccess, std::move(payload));
  }
}

void replaceMesh(AppState& app, int32_t slot, int32_t group, int32_t mesh) {
  Diagram& d = *app.diagram;
  // Group and mesh come from a menu that may be out of date, so the mesh is looked up again before
  // anything is captured.
  if (!usedElement(d, slot) || !app.meshLibrary || !app.meshLibrary->mesh(group, mesh)) return;
  int32_t meshRef = meshRefOf(group, mesh);
  // The payload is begun before the change and completed after it, so that it can hold both
  // states. If the change is refused, the function returns before recording and the payload is
  // freed.
  auto payload = captureElementMesh(d, slot, meshRef);
  if (!payload || !changeElementMesh(d, slot, meshRef, app.meshLibrary.get(), app.scene)) return;
  completeElementMesh(d, *payload);
  record(app, ChangeElementMesh, std::move(payload));
}

void replaceConnectorShape(AppState& app, int32_t slot, int32_t shape) {
  Diagram& d = *app.diagram;
  Connector* c = liveConnector(d, slot);
  // Choosing the present shape ends here, which keeps changes without effect out of the history.
  // The range test also covers item ids that match no shape.
  if (!c || shape < ShapeLine || shape > ShapeDoubleArrow || c->shape == shape) return;
  auto payload = std::make_unique<ConnectorShapePayload>(slot);
  payload->before = c->shape;
  if (!setConnectorShape(d, slot, shape, app.scene)) return;
  payload->after = shape;
  record(app, ChangeConnectorShape, std::move(payload));
}

}  // namespace

void popupItemChosen(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!app.windowManager || !app.diagram || hit.code != HIT_POPUP || hit.id < 0) return;
  WindowManager& wm = *app.windowManager;
  // Everything needed from the pop-up is copied before closePopup, because its contents cannot be
  // relied on afterwards.
  const int32_t kind = wm.popup.context1;
  const uint32_t pick = static_cast<uint32_t>(wm.popup.context2);
  const int32_t extra = wm.popup.extra1;
  const int32_t item = hit.id;
  const int32_t slot = objectSlot(pick);
  // Further lists are placed by the last known pointer position, not by the position of the menu
  // just closed.
  const int x = app.lastMouseX, y = app.lastMouseY;
  // Closed before the item is acted on, because a further list opens in the same pop-up of the
  // window manager; closing later would take the new list away.
  wm.closePopup();

  switch (kind) {
    case MENU_ELEMENT:
      if (!elementOf(app, pick)) return;
      switch (item) {
        case 0: openObjectWindowFor(app, host, OBJWIN_ELEMENT_PROPERTIES, slot); return;
        case 1: openObjectWindowFor(app, host, OBJWIN_ELEMENT_DATA, slot); return;
        case 2: openObjectWindowFor(app, host, OBJWIN_REMOTE_ACCESS, slot); return;
        // The result of openFurtherList is ignored: an element that has no L3 device by now simply
        // gets no list.
        case 3: openFurtherList(app, host, MENU_L3_OPTIONS, pick, 0, x, y); return;
        case 6: openFurtherList(app, host, MENU_MESH_GROUPS, pick, 0, x, y); return;
        case 7: openFurtherList(app, host, MENU_PASTE_SPECIAL, pick, 0, x, y); return;
        default: return;
      }
    case MENU_MESH_GROUPS:
      // The chosen item is the mesh group, which becomes `extra` of the next list.
      openFurtherList(app, host, MENU_MESHES, pick, item, x, y);
      return;
    case MENU_MESHES:
      replaceMesh(app, slot, extra, item);
      return;
    case MENU_PASTE_SPECIAL:
      pasteSpecial(app, host, slot, item);
      return;
    case MENU_L3_OPTIONS: {
      Element* e = elementOf(app, pick);
      if (!e) return;
      if (e->l3Kind != L3KindDevice || !e->l3Device) {
        showError(app, host, "Error", "Element not a L3 Device.");
        return;
      }
      switch (item) {
        case 0: openObjectWindowFor(app, host, OBJWIN_MGMT_LOOPBACK, slot); return;
        case 1: openObjectWindowFor(app, host, OBJWIN_INTERFACES, slot); return;
        case 2: openObjectWindowFor(app, host, OBJWIN_ROUTING, slot); return;
        case 3: openFurtherList(app, host, MENU_GRAPHS, pick, 0, x, y); return;
        case 4: openObjectWindowFor(app, host, OBJWIN_GRAPHS, slot); return;
        case 5: runStartElementMonitors(app, host, slot); return;
        case 6: runStopElementMonitors(app, host, slot); return;
        case 7: openObjectWindowFor(app, host, OBJWIN_MONITORS, slot); return;
        case 8: discoverFromDevice(app, host, slot); return;
        case 9:
          // The file request is made without a slot, so the element is remembered first for the
          // file that is chosen later.
          rememberIpDataElement(app, slot);
          requestFile(app, host, fileRequestFor(kDeviceIpFileRequest));
          return;
        default: return;
      }
    }
    case MENU_CONNECTOR:
      if (!connectorOf(app, pick)) return;
      switch (item) {
        case 0: openObjectWindowFor(app, host, OBJWIN_CONNECTOR_PROPERTIES, slot); return;
        case 1: openObjectWindowFor(app, host, OBJWIN_CONNECTOR_DATA, slot); return;
        case 2: openFurtherList(app, host, MENU_L3_INTERFACE, pick, 0, x, y); return;
        case 3: openFurtherList(app, host, MENU_CONN_SHAPE, pick, 0, x, y); return;
        // The last argument is the end of the connector: item 4 changes end 1, item 5 end 2.
        case 4: armHookChange(app, slot, 1); return;
        case 5: armHookChange(app, slot, 2); return;
        default: return;
      }
    case MENU_CONN_SHAPE:
      // Item ids 1 to 4 become shapes 0 to 3.
      replaceConnectorShape(app, slot, item - 1);
      return;
    case MENU_L3_INTERFACE: {
      Connector* c = connectorOf(app, pick);
      if (!c) return;
      // The item that leads here is offered just for connectors with an L3 interface, so this
      // error appears when the interface went away in the meantime.
      if (!c->l3Interface) {
        showError(app, host, "Error", "Error getting 3d data.");
        return;
      }
      switch (item) {
        case 0: openObjectWindowFor(app, host, OBJWIN_INTERFACE_DATA, slot); return;
        case 1: openFurtherList(app, host, MENU_PREDEF_GRAPHS, pick, 0, x, y); return;
        case 2: openFurtherList(app, host, MENU_PREDEF_MONITORS, pick, 0, x, y); return;
        case 3: openObjectWindowFor(app, host, OBJWIN_OSPF, slot); return;
        case 4: openObjectWindowFor(app, host, OBJWIN_OSPFV3, slot); return;
        case 5: openObjectWindowFor(app, host, OBJWIN_ISIS, slot); return;
        case 6: runLinkLoadItem(app, host, slot); return;
        default: return;
      }
    }
    case MENU_PREDEF_GRAPHS: {
      Connector* c = connectorOf(app, pick);
      if (!c) return;
      if (!c->l3Interface) {
        showError(app, host, "Error", "Interface is not a l3 interface.");
        return;
      }
      runPredefinedGraph(app, host, slot, item);
      return;
    }
    case MENU_GRAPHS:
      // The item is the index of the definition in the element's `graphs`, as set in
      // openFurtherList.
      if (elementOf(app, pick)) runOpenElementGraph(app, host, slot, item);
      return;
    case MENU_PREDEF_MONITORS: {
      Connector* c = connectorOf(app, pick);
      if (!c) return;
      if (!c->l3Interface) {
        showError(app, host, "Error", "Error getting 3d data.");
        return;
      }
      runPredefinedMonitorItem(app, host, slot, item);
      return;
    }
    case MENU_ELEVATION:
      elevationMenuCommand(app, host, slot, item);
      return;
    case MENU_GRAPH:
      if (item == 0) runRemoveGraph(app, pick);
      return;
    case MENU_TEXT:
      // Here the item comes before the slot, the reverse of the calls above.
      runTextMenu(app, host, item, slot);
      return;
    default:
      return;
  }
}

}  // namespace topo
