/*
 * Starts and stops monitors while keeping three records in step: the pollers' monitors, the marker
 * list in MonitoringState and each connector's hasMonitors mark. Every start ends in startMonitor,
 * which registers the monitor with a poller and then lists a marker carrying the id it got.
 * Stopping gathers ids from the markers, has the pollers drop those monitors, then lets the nodes
 * and list entries go. Whether an element is monitored is read from the markers alone. Failures
 * reach the returned message through state.lastError.
 */
#include "monitoring/monitor_commands.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/connector.h"
#include "model/element.h"
#include "model/l3.h"
#include "model/nodes_diagram.h"
#include "model/object_ids.h"

namespace topo {

namespace {

constexpr size_t kMarkerTextChars = 255;
constexpr size_t kPingNameInterfaceChars = 238;  // "PING " and the name stay within 255

uint32_t networkOrder(const IPv4Bytes& bytes) {
  uint32_t address = 0;
  memcpy(&address, bytes.data(), 4);  // most significant byte first is network order
  return address;
}

std::string cut(std::string text, size_t chars) {
  if (text.size() > chars) text.resize(chars);
  return text;
}

irr::scene::ISceneNode* parentNode(MonitoringState& state, uint32_t parentId) {
  return state.nodes() ? state.nodes()->findNode(parentId) : nullptr;
}

// Hands the monitor to its poller and makes its marker. False with lastError set when the
// poller cannot take it; a marker whose node the engine cannot make still runs (no node).
bool startMonitor(MonitoringState& state, const Monitor& monitor, uint32_t address, uint16_t port,
                  const std::string& community, uint32_t markerType, uint32_t parentId,
                  const irr::core::vector3df& position, const void* owner) {
  // Both texts and the list's spare place are allocated before the poller takes the monitor.
  // Running out of memory here leaves nothing to undo, and the push_back below needs no
  // reallocation, which could otherwise fail with a monitor running that no marker can stop.
  MonitorMarker marker;
  try {
    marker.name = cut(monitor.name, kMarkerTextChars);
    marker.description = cut(markerDescription(monitor), kMarkerTextChars);
    state.markers.reserve(state.markers.size() + 1);
  } catch (const std::bad_alloc&) {
    state.lastError = "Unable to add device.";
    return false;
  }
  const int32_t id = addMonitorToPoller(state, monitor, address, port, community);
  if (id < 0) return false;
  // The node id keeps only the low 24 bits: type 0x09 with monitor 5 gives 0x09000005. The full id
  // stays in monitorId, which the stop commands hand to the pollers.
  marker.nodeId = markerNodeId(markerType, id);
  marker.parentId = parentId;
  marker.monitorId = id;
  marker.kind = monitor.kind;
  marker.up = false;
  marker.position = position;
  marker.address = address;
  marker.owner = owner;
  if (state.sceneManager())
    buildMarkerNode(marker, state.markerMeshes(), state.sceneManager(), parentNode(state, parentId));
  state.markers.push_back(std::move(marker));
  return true;
}

// Step 3 of starting an element: every monitor of the device. Returns how many started; stops
// at the first that cannot be added (lastError says why).
int startDeviceMonitors(MonitoringState& state, Element& e, bool& failed) {
  L3Device& device = *e.l3Device;
  const int n = static_cast<int>(device.monitors.size());
  const uint32_t address = networkOrder(device.mgmtIPv4);
  int started = 0;
  for (int j = 0; j < n; ++j) {
    if (!startMonitor(state, device.monitors[j], address, device.snmpPort, device.community,
                      kElementMarkerType, elementId(e.slot()), elementMarkerPosition(e.boxMax, j, n),
                      &e)) {
      // Monitors started before this one keep running and keep their markers; nothing is rolled
      // back.
      failed = true;
      break;
    }
    ++started;
  }
  return started;
}

// Moves the parent's markers to the tail without erasing them: parents A, B, A, C with A taken
// become B, C, A, A and the result points at the third. The list must not change size until
// dropMarkers gets that iterator.
std::vector<MonitorMarker>::iterator takeMarkers(MonitoringState& state, uint32_t parentId,
                                                 std::vector<int32_t>& monitorIds) {
  auto split = std::stable_partition(state.markers.begin(), state.markers.end(),
                                     [&](const MonitorMarker& m) { return m.parentId != parentId; });
  for (auto it = split; it != state.markers.end(); ++it) monitorIds.push_back(it->monitorId);
  return split;
}

// Erasing a marker does not release its node, because the struct holds a plain pointer, so the
// nodes are let go first.
void dropMarkers(MonitoringState& state, std::vector<MonitorMarker>::iterator from) {
  for (auto it = from; it != state.markers.end(); ++it) dropMarkerNode(*it);
  state.markers.erase(from, state.markers.end());
}

void rebuildConnector(MonitoringState& state, Diagram& d, Connector& c) {
  if (state.nodes()) state.nodes()->connectorRebuilt(d, c.slot());
}

// The interface's own device wins; otherwise end1 is tried before end2. Null when neither end is
// an L3 device, which a ping can live with but a status check cannot.
L3Device* statusDevice(Connector& c) {
  if (c.l3Interface && c.l3Interface->device) return c.l3Interface->device;
  for (Element* end : {c.end1, c.end2})
    if (end && end->l3Kind == L3KindDevice && end->l3Device) return end->l3Device.get();
  return nullptr;
}

// Makes the predefined monitor of an interface: a ping of its first IPv4 address or the status of
// its name on `device`. The connector is marked and rebuilt before the marker is made, so the
// marker finds its anchor node.
bool startPredefined(MonitoringState& state, Diagram& d, Connector& c, int choice,
                     L3Device* device) {
  // Needs c.l3Interface set, at least one IPv4 address for a ping and a device for a status check;
  // none of these is tested here.
  const L3Interface& iface = *c.l3Interface.get();
  Monitor m;
  setMonitorFrequency(m, kPredefinedMonitorPeriodMs);
  uint32_t address;
  uint16_t port = kSnmpAgentPort;
  std::string community;
  if (choice == PredefinedPingInterface) {
    m.kind = MonitorPing;
    m.name = "PING " + cut(iface.name, kPingNameInterfaceChars);
    address = networkOrder(iface.ipv4.front().address);
    // A ping sends no SNMP, yet port and community still go to addMonitorToPoller; without a
    // device they stay at the default port and an empty community.
    if (device) {
      port = device->snmpPort;
      community = device->community;
    }
  } else {
    m.kind = MonitorInterfaceStatus;
    m.name = cut("Status of " + iface.name, kMarkerTextChars);
    m.text = cut(iface.name, 254);
    address = networkOrder(device->mgmtIPv4);
    port = device->snmpPort;
    community = device->community;
  }
  // Remembers whether the mark was already there, so a failed start takes back only what this call
  // set.
  const bool hadMonitors = c.hasMonitors;
  c.hasMonitors = 1;
  if (!hadMonitors) rebuildConnector(state, d, c);
  if (!startMonitor(state, m, address, port, community, kConnectorMarkerType,
                    connectorAnchorId(c.slot()), irr::core::vector3df(0, 0, 0), &c)) {
    if (!hadMonitors) {
      c.hasMonitors = 0;
      rebuildConnector(state, d, c);
    }
    return false;
  }
  return true;
}

}  // namespace

bool elementMonitorsRunning(const MonitoringState& state, const Element& e) {
  const uint32_t id = elementId(e.slot());
  for (const MonitorMarker& m : state.markers)
    if (m.parentId == id) return true;
  return false;
}

bool connectorMonitorsRunning(const MonitoringState& state, const Connector& c) {
  const uint32_t id = connectorAnchorId(c.slot());
  for (const MonitorMarker& m : state.markers)
    if (m.parentId == id) return true;
  return false;
}

MonitorMessage startElementMonitors(MonitoringState& state, Diagram& d, Element& e) {
  (void)d;
  if (e.l3Kind != L3KindDevice || !e.l3Device) return {"Element not a L3 Device.", ""};
  if (elementMonitorsRunning(state, e)) return {"Monitors already started.", "Stop them first."};
  bool failed = false;
  startDeviceMonitors(state, e, failed);
  if (failed) return {state.lastError, ""};
  return {};
}

MonitorMessage stopElementMonitors(MonitoringState& state, Element& e) {
  std::vector<int32_t> ids;
  auto from = takeMarkers(state, elementId(e.slot()), ids);
  if (ids.empty()) return {"Monitors not running.", ""};
  removeMonitorsFromPollers(state, ids);
  dropMarkers(state, from);
  return {};
}

MonitorMessage startAllMonitors(MonitoringState& state, Diagram& d) {
  int started = 0;
  bool failed = false;
  // Devices that pass the checks, even with no monitors of their own, so that the second pass
  // still looks at their interfaces. A device with running markers is left out together with its
  // interfaces.
  std::vector<Element*> devices;
  for (Element* e : d.elementSlots) {
    if (!e || !e->used || e->l3Kind != L3KindDevice || !e->l3Device) continue;
    if (elementMonitorsRunning(state, *e)) continue;
    devices.push_back(e);
    started += startDeviceMonitors(state, *e, failed);
    if (failed) break;
  }
  for (size_t i = 0; i < devices.size() && !failed; ++i) {
    L3Device& device = *devices[i]->l3Device;
    for (L3Interface* iface : device.interfaces) {
      if (!iface || !iface->connector || !iface->connector->live) continue;
      Connector& c = *iface->connector;
      // When two interfaces share a connector the first one started wins, because its marker makes
      // this test true for the second.
      if (connectorMonitorsRunning(state, c)) continue;
      // The stored setting is one above PredefinedMonitorChoice: 1 asks for a ping, 2 for the
      // interface status. A ping without an address is passed over without an error.
      if (iface->predefinedMonitor == 1 && !iface->ipv4.empty()) {
        if (!startPredefined(state, d, c, PredefinedPingInterface, &device)) failed = true;
        else ++started;
      } else if (iface->predefinedMonitor == 2) {
        if (!startPredefined(state, d, c, PredefinedInterfaceStatus, &device)) failed = true;
        else ++started;
      }
      if (failed) break;
    }
  }
  if (failed) return {state.lastError, ""};
  if (started == 0) return {"No monitors defined or all monitors already running.", ""};
  return {};
}

MonitorMessage stopAllMonitors(MonitoringState& state, Diagram& d) {
  // A connector's mark alone, with no marker listed, is reason enough to go on and clear it.
  const bool anyConnector = [&] {
    for (const auto& c : d.connectorSlots)
      if (c && c->live && c->hasMonitors) return true;
    return false;
  }();
  if (state.markers.empty() && !anyConnector) return {"No monitors running.", ""};
  std::vector<int32_t> ids;
  for (const MonitorMarker& m : state.markers) ids.push_back(m.monitorId);
  removeMonitorsFromPollers(state, ids);
  dropMarkers(state, state.markers.begin());
  for (const auto& c : d.connectorSlots) {
    if (!c || !c->live || !c->hasMonitors) continue;
    c->hasMonitors = 0;
    rebuildConnector(state, d, *c);
  }
  return {};
}

MonitorMessage startInterfaceMonitor(MonitoringState& state, Diagram& d, Connector& c, int choice) {
  if (!c.l3Interface) return {"Error getting 3d data.", ""};
  if (c.hasMonitors || connectorMonitorsRunning(state, c))
    return {"Monitors already running.", "Please, stop them before relaunching."};
  L3Device* device = statusDevice(c);
  if (choice == PredefinedPingInterface) {
    if (c.l3Interface->ipv4.empty()) return {"Interface has no IP.", ""};
  } else if (!device) {
    return {"No L3 device info.", ""};
  }
  if (!startPredefined(state, d, c, choice, device)) return {state.lastError, ""};
  return {};
}

MonitorMessage stopConnectorMonitors(MonitoringState& state, Diagram& d, Connector& c) {
  std::vector<int32_t> ids;
  auto from = takeMarkers(state, connectorAnchorId(c.slot()), ids);
  if (ids.empty() && !c.hasMonitors) return {"Monitors already stopped.", ""};
  removeMonitorsFromPollers(state, ids);
  dropMarkers(state, from);
  c.hasMonitors = 0;
  rebuildConnector(state, d, c);
  return {};
}

bool stopMonitorsOfDeletedObjects(MonitoringState& state, const Diagram& d) {
  // Looks up whatever holds the slot now and compares its address with owner, which is never
  // dereferenced since the record may be destroyed. A null lookup differs too, because
  // startMonitor is always given a real record.
  auto gone = [&](const MonitorMarker& m) {
    const int32_t slot = objectSlot(m.parentId);
    if ((m.parentId >> 24) == (ConnectorAnchorIdBase >> 24)) {
      const Connector* c = liveConnector(d, slot);
      return c != m.owner;
    }
    return usedElement(d, slot) != m.owner;
  };
  auto from = std::stable_partition(state.markers.begin(), state.markers.end(),
                                    [&](const MonitorMarker& m) { return !gone(m); });
  if (from == state.markers.end()) return false;
  std::vector<int32_t> ids;
  for (auto it = from; it != state.markers.end(); ++it) ids.push_back(it->monitorId);
  // No mark is cleared and no connector rebuilt, unlike in stopConnectorMonitors: the records that
  // carried them are gone.
  removeMonitorsFromPollers(state, ids);
  dropMarkers(state, from);
  return true;
}

}  // namespace topo
