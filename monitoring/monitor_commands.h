#pragma once
#include <cstdint>
#include <string>

#include "model/diagram.h"
#include "monitoring/monitoring_state.h"

// The monitoring commands of the menus: starting and stopping the monitors of an element, of a
// connector (its predefined interface monitors) and of the whole diagram. Each returns the
// message the command shows, empty when it went through.
namespace topo {

struct MonitorMessage {
  std::string text;    // first line; empty: nothing to show
  std::string second;  // second line, or empty
  bool empty() const { return text.empty(); }
};

// The connector submenu "Predef. Monitors".
enum PredefinedMonitorChoice { PredefinedPingInterface = 0, PredefinedInterfaceStatus = 1 };

constexpr uint64_t kPredefinedMonitorPeriodMs = 30000;

// Whether markers with the element (or the connector's anchor) as parent exist.
bool elementMonitorsRunning(const MonitoringState& state, const Element& element);
bool connectorMonitorsRunning(const MonitoringState& state, const Connector& connector);

// "Start Monitors": every monitor of the element's device goes to the poller of its management
// address, SNMP port and community, with a marker on a circle above the element.
MonitorMessage startElementMonitors(MonitoringState& state, Diagram& d, Element& element);
// "Stop Monitors" of an element.
MonitorMessage stopElementMonitors(MonitoringState& state, Element& element);
// "Start all Monitors": every device without running markers, then the predefined monitors of
// the interfaces of those devices whose connectors have none.
MonitorMessage startAllMonitors(MonitoringState& state, Diagram& d);
// "Stop all Monitors": every marker, and every connector's monitor mark.
MonitorMessage stopAllMonitors(MonitoringState& state, Diagram& d);
// "Ping Interface" / "SNMP Get If. Status" of a connector's interface.
MonitorMessage startInterfaceMonitor(MonitoringState& state, Diagram& d, Connector& connector,
                                     int choice);
// "Stop Monitors" of a connector.
MonitorMessage stopConnectorMonitors(MonitoringState& state, Diagram& d, Connector& connector);

// Stops the monitors of elements and connectors that were deleted while they ran (their slot is
// free or holds another record), so that no marker waits to reappear on whatever takes the slot.
// Called by the frame loop before the frame update; true when any stopped.
bool stopMonitorsOfDeletedObjects(MonitoringState& state, const Diagram& d);

}  // namespace topo
