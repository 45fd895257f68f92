// Redo and undo of the data and layer-3 kinds: element properties, data values, remote-access
// entries, graph definitions, device properties and routing settings, and a connector's interface
// with its data, OSPF, OSPFv3 and IS-IS settings.
#include <new>

#include "history/change_apply.h"
#include "history/change_payloads.h"
#include "model/diagram_elements.h"

namespace topo {

namespace {

// Assigns a stored copy; false when memory runs out.
template <typename T>
bool assign(T& to, const T& from) {
  // The exception stops here, so the handlers can turn a failed copy into the change's own failure
  // text.
  try {
    to = from;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Null covers both a slot without a live connector and a connector that carries no interface;
// callers treat the two alike.
L3Interface* connectorInterface(Diagram& d, int32_t slot) {
  Connector* c = liveConnector(d, slot);
  return c ? c->l3Interface.get() : nullptr;
}

bool elementData(DataValuesPayload& p, ChangeContext& c, bool redo) {
  DataDefinitionList* values = elementDataValues(c.diagram, p.slot);
  if (!values || !assign(*values, redo ? p.after : p.before)) return failWith(p, redo ? "Data redo error" : "Data undo error");
  return true;
}

bool connectorData(DataValuesPayload& p, ChangeContext& c, bool redo) {
  // The payload type is shared with element data, but here its slot counts connectors. The kind
  // number decides which table is meant.
  Connector* k = liveConnector(c.diagram, p.slot);
  if (!k || !assign(k->dataValues, redo ? p.after : p.before)) return failWith(p, redo ? "Data redo error" : "Data undo error");
  return true;
}

bool remoteAccess(RemoteAccessPayload& p, ChangeContext& c, bool redo) {
  RemoteAccessList* entries = elementRemoteAccess(c.diagram, p.slot);
  if (!entries || !assign(*entries, redo ? p.after : p.before)) return failWith(p, redo ? "RA redo error" : "RA undo error");
  return true;
}

// The element's graph list becomes copies of the stored definitions.
bool elementGraphs(ElementGraphsPayload& p, ChangeContext& c, bool redo) {
  Element* e = usedElement(c.diagram, p.slot);
  const char* failure = redo ? "Modify graphs redo error" : "Modify graphs undo error";
  if (!e) return failWith(p, failure);
  try {
    // The new list is built apart and moved in at the end, so running out of memory halfway leaves
    // the element's present graphs untouched.
    std::vector<std::shared_ptr<Graph>> graphs;
    for (const GraphDefinition& g : redo ? p.after : p.before) {
      auto copy = std::make_shared<Graph>();
      // Just the definition part is assigned. Whatever else a Graph holds starts as in a new
      // object, and the element does not share objects with the payload, so later edits leave the
      // stored definitions alone.
      static_cast<GraphDefinition&>(*copy) = g;
      graphs.push_back(std::move(copy));
    }
    e->graphs = std::move(graphs);
  } catch (const std::bad_alloc&) {
    return failWith(p, failure);
  }
  return true;
}

// The device's monitor list becomes copies of the stored definitions. Running copies on the
// pollers are not touched: they go on until the monitors are stopped.
bool deviceMonitors(DeviceMonitorsPayload& p, ChangeContext& c, bool redo) {
  L3Device* device = elementL3Device(c.diagram, p.slot);
  if (!device || !assign(device->monitors, redo ? p.after : p.before))
    return failWith(p, redo ? "Modify monitors redo error" : "Modify monitors undo error");
  return true;
}

bool deviceProperties(DevicePropertiesPayload& p, ChangeContext& c, bool redo) {
  L3Device* device = elementL3Device(c.diagram, p.slot);
  // An element that is no longer a layer-3 device has nowhere to put the properties, so the change
  // fails instead of making a device.
  if (!device)
    return failWith(p, redo ? "Modify L3 properties redo failed." : "Modify L3 properties undo failed.");
  setDeviceProperties(*device, redo ? p.after : p.before);
  return true;
}

bool routingSettings(RoutingSettingsPayload& p, ChangeContext& c, bool redo) {
  L3Device* device = elementL3Device(c.diagram, p.slot);
  if (!device || !assign(device->routing, redo ? p.after : p.before))
    return failWith(p, redo ? "RP redo error" : "RP undo error");
  return true;
}

bool connectorL3(ConnectorL3Payload& p, ChangeContext& c, bool redo) {
  if (!applyConnectorL3Side(p, c, redo))
    return failWith(p, redo ? "Modify Connector Properties redo error." : "Modify Connector Properties undo error.");
  return true;
}

bool interfaceData(InterfaceDataPayload& p, ChangeContext& c, bool redo) {
  L3Interface* iface = connectorInterface(c.diagram, p.slot);
  if (!iface || !applyInterfaceData(*iface, redo ? p.after : p.before))
    return failWith(p, redo ? "Modify L3 Data redo error." : "Modify L3 Data undo error.");
  // The prefix lists belong to the network and not to the interface, so they are written when the
  // payload kept them and the interface is attached to a network now. Otherwise the interface data
  // alone counts as success.
  if (p.keepsNetwork && iface->network) {
    const NetworkPrefixes& side = redo ? p.networkAfter : p.networkBefore;
    try {
      iface->network->ipv4Prefixes = side.ipv4;
      iface->network->ipv6Prefixes = side.ipv6;
    } catch (const std::bad_alloc&) {
      return failWith(p, redo ? "Modify L3 Data redo error." : "Modify L3 Data undo error.");
    }
  }
  return true;
}

bool interfaceOspf(InterfaceOspfPayload& p, ChangeContext& c, bool redo, bool v3) {
  // One handler serves OSPF and OSPFv3, which share a payload type; the flag picks the field to
  // write and the failure text.
  L3Interface* iface = connectorInterface(c.diagram, p.slot);
  if (!iface) {
    if (v3) return failWith(p, redo ? "Modify OSPFv3 redo error." : "Modify OSPFv3 undo error.");
    return failWith(p, redo ? "Modify OSPF redo error." : "Modify OSPF undo error.");
  }
  (v3 ? iface->ospfv3 : iface->ospf) = redo ? p.after : p.before;
  return true;
}

bool interfaceIsis(InterfaceIsisPayload& p, ChangeContext& c, bool redo) {
  L3Interface* iface = connectorInterface(c.diagram, p.slot);
  if (!iface) return failWith(p, redo ? "Modify ISIS redo error." : "Modify ISIS undo error.");
  iface->isis = redo ? p.after : p.before;
  return true;
}

bool elementProperties(ElementPropertiesPayload& p, ChangeContext& c, bool redo) {
  // The last argument asks for the interfaces as well, because here the connectors still exist.
  // Undoing an element deletion passes false, since its connectors come back later.
  if (!applyElementPropertiesSide(p, c, redo, true))
    return failWith(p, redo ? "Modify Element Properties redo error" : "Modify Element Properties undo error");
  return true;
}

// Brings back the device an element had: the routing settings, the properties, the graphs and
// the monitors, in that order, and what else the device kept.
bool restoreDevice(Element& e, const ElementPropertiesPayload& p) {
  // The device must have been created already by setElementL3Kind; this step fills it from the
  // payload.
  L3Device* device = e.l3Device.get();
  if (!device) return false;
  try {
    device->routing = p.device.routing;
    setDeviceProperties(*device, p.device.properties);
    e.graphs = p.graphs;
    device->monitors = p.device.monitors;
    device->arpEntries = p.device.arpEntries;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // These follow the copies that can run out of memory, so they are reached when those have all
  // succeeded.
  device->scanned = p.device.scanned;
  device->depth = p.device.depth;
  return true;
}

bool restoreNetwork(Element& e, const ElementPropertiesPayload& p) {
  // As with the device, the network object must exist before its prefix lists and depth can be put
  // back.
  L3Network* network = e.l3Network.get();
  if (!network) return false;
  try {
    network->ipv4Prefixes = p.network.ipv4Prefixes;
    network->ipv6Prefixes = p.network.ipv6Prefixes;
  } catch (const std::bad_alloc&) {
    return false;
  }
  network->depth = p.network.depth;
  return true;
}

template <typename T, typename F>
bool with(ChangePayload& payload, F handler) {
  T* typed = dynamic_cast<T*>(&payload);
  return typed && handler(*typed);
}

}  // namespace

bool applyConnectorL3Side(const ConnectorL3Payload& p, ChangeContext& c, bool after) {
  Connector* k = liveConnector(c.diagram, p.slot);
  if (!k) return false;
  const InterfaceSnapshot& side = after ? p.after : p.before;
  // A side without an interface means removing the one there now, and having none already is
  // equally fine.
  if (!side.exists) {
    k->l3Interface.reset();
    return true;
  }
  // An interface that is already present is left exactly as it is; its values are neither compared
  // nor overwritten. Changes to the data of an existing interface have their own kinds.
  if (k->l3Interface) return true;
  // The connector must join a layer-3 device and a layer-3 network, in either order.
  L3Device* device = nullptr;
  L3Network* network = nullptr;
  // The ends are tried in order and the first device and first network are taken. With the network
  // at end 1 and the device at end 2 the result is the same pair. A free end is skipped.
  for (Element* end : {k->end1, k->end2}) {
    if (!end) continue;
    if (end->l3Kind == L3KindDevice && !device) device = end->l3Device.get();
    else if (end->l3Kind == L3KindNetwork && !network) network = end->l3Network.get();
  }
  L3Interface* iface = createConnectorInterface(k->l3Interface, k, device, network);
  if (!iface) return false;
  // If the data cannot be copied the new interface is dropped, so that a later attempt does not
  // find a half-filled one and take it for finished.
  if (!applyInterfaceData(*iface, side.data)) {
    k->l3Interface.reset();
    return false;
  }
  // These settings are copied apart from the interface data, which does not include them.
  iface->ifIndex = side.ifIndex;
  iface->ospf = side.ospf;
  iface->ospfv3 = side.ospfv3;
  iface->isis = side.isis;
  return true;
}

bool applyElementPropertiesSide(ElementPropertiesPayload& p, ChangeContext& c, bool after, bool interfaces) {
  Diagram& d = c.diagram;
  Element* e = usedElement(d, p.slot);
  if (!e) return false;
  const ElementPropertiesSide& side = after ? p.after : p.before;
  // Name, name position and 3D text are set in this order and the first failure stops the rest. A
  // missing 3D text is passed as null, which differs from an empty one.
  if (!setElementName(d, p.slot, side.name.c_str(), c.scene) || !setNamePosition(d, p.slot, side.namePosition, c.scene) ||
      !setText3d(d, p.slot, side.text3d ? side.text3d->c_str() : nullptr, side.text3dPosition, side.text3dRotation,
                 c.scene))
    return false;
  // With the kind unchanged, the device or network and its interfaces are still in place, so there
  // is nothing to rebuild.
  if (side.l3Kind == e->l3Kind) return true;
  // A new device is named after the element, which already carries the name of this side.
  if (!setElementL3Kind(d, p.slot, side.l3Kind)) return false;
  // The payload keeps one device and one network, those of the before side. Going forward
  // therefore ends with the newly set kind, and a before side without layer 3 has nothing to
  // restore.
  if (after || side.l3Kind == L3None) return true;
  if (side.l3Kind == L3KindNetwork && !restoreNetwork(*e, p)) return false;
  // The interfaces need the device or network at this end to exist, so they follow
  // setElementL3Kind. Take a device with two connectors that was changed to no layer 3: undo makes
  // a device, brings back the two interfaces, then fills the device from the payload.
  if (interfaces && !applyGroup(p.interfaces, c, false)) return false;
  if (side.l3Kind == L3KindDevice && !restoreDevice(*e, p)) return false;
  return true;
}

bool applyDataKind(int32_t kind, ChangePayload& payload, ChangeContext& c, bool redo, bool& known) {
  // This flag is separate from the result, so a caller can tell a kind that belongs elsewhere from
  // one handled here that failed.
  known = true;
  switch (kind) {
    case ChangeElementProperties:
      return with<ElementPropertiesPayload>(payload, [&](auto& p) { return elementProperties(p, c, redo); });
    case ChangeElementData:
      return with<DataValuesPayload>(payload, [&](auto& p) { return elementData(p, c, redo); });
    case ChangeElementRemoteAccess:
      return with<RemoteAccessPayload>(payload, [&](auto& p) { return remoteAccess(p, c, redo); });
    case ChangeElementGraphs:
      return with<ElementGraphsPayload>(payload, [&](auto& p) { return elementGraphs(p, c, redo); });
    case ChangeDeviceMonitors:
      return with<DeviceMonitorsPayload>(payload, [&](auto& p) { return deviceMonitors(p, c, redo); });
    case ChangeDeviceProperties:
      return with<DevicePropertiesPayload>(payload, [&](auto& p) { return deviceProperties(p, c, redo); });
    case ChangeRoutingSettings:
      return with<RoutingSettingsPayload>(payload, [&](auto& p) { return routingSettings(p, c, redo); });
    case ChangeConnectorL3:
      return with<ConnectorL3Payload>(payload, [&](auto& p) { return connectorL3(p, c, redo); });
    case ChangeConnectorData:
      return with<DataValuesPayload>(payload, [&](auto& p) { return connectorData(p, c, redo); });
    case ChangeInterfaceData:
      return with<InterfaceDataPayload>(payload, [&](auto& p) { return interfaceData(p, c, redo); });
    case ChangeInterfaceOspf:
      return with<InterfaceOspfPayload>(payload, [&](auto& p) { return interfaceOspf(p, c, redo, false); });
    case ChangeInterfaceOspfv3:
      // The payload type is the same as for OSPF, so the kind alone leads to the OSPFv3 settings.
      return with<InterfaceOspfPayload>(payload, [&](auto& p) { return interfaceOspf(p, c, redo, true); });
    case ChangeInterfaceIsis:
      return with<InterfaceIsisPayload>(payload, [&](auto& p) { return interfaceIsis(p, c, redo); });
    default:
      known = false;
      return false;
  }
}

}  // namespace topo
