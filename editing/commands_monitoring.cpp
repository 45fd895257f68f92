/*
 * Connects the monitoring commands of the menus to the monitoring functions. Each command checks
 * that its diagram, element or connector exists, gets the shared monitoring state, calls one
 * function and, except for the thickness toggle, passes the returned message to show. The two
 * queries only look at a state that already exists.
 */
#include "editing/commands_monitoring.h"

#include "editing/commands_common.h"
#include "model/nodes_diagram.h"
#include "monitoring/link_loads.h"
#include "monitoring/monitor_commands.h"
#include "monitoring/monitoring_state.h"

namespace topo {

namespace {

// An empty message means there is nothing to tell, so a command can pass on its result unchecked.
// The second line decides between the one-line and two-line window.
void show(AppState& app, EditorHost& host, const MonitorMessage& message) {
  if (message.empty()) return;
  if (message.second.empty()) {
    showError(app, host, "Error", message.text.c_str());
  } else {
    showError2(app, host, "Error", message.text.c_str(), message.second.c_str());
  }
}

}  // namespace

MonitoringState& monitoringOf(AppState& app) {
  if (!app.monitoring) {
    irr::scene::ISceneManager* smgr = app.graphics ? app.graphics->sceneManager : nullptr;
    // The cast gives null when the scene is absent or of another type, and the scene manager may
    // be null too. Both are taken once, at the first call, so a scene set later does not reach an
    // existing state.
    app.monitoring = std::make_unique<MonitoringState>(smgr, dynamic_cast<DiagramNodes*>(app.scene));
  }
  return *app.monitoring;
}

void runStartAllMonitors(AppState& app, EditorHost& host) {
  if (!app.diagram) return;
  show(app, host, startAllMonitors(monitoringOf(app), *app.diagram));
}

void runStopAllMonitors(AppState& app, EditorHost& host) {
  if (!app.diagram) return;
  show(app, host, stopAllMonitors(monitoringOf(app), *app.diagram));
}

void runStartElementMonitors(AppState& app, EditorHost& host, int32_t slot) {
  // The slot may be out of use by the time the command runs; it then ends without a message.
  Element* e = app.diagram ? usedElement(*app.diagram, slot) : nullptr;
  if (!e) return;
  show(app, host, startElementMonitors(monitoringOf(app), *app.diagram, *e));
}

void runStopElementMonitors(AppState& app, EditorHost& host, int32_t slot) {
  Element* e = app.diagram ? usedElement(*app.diagram, slot) : nullptr;
  if (!e) return;
  show(app, host, stopElementMonitors(monitoringOf(app), *e));
}

void runPredefinedMonitorItem(AppState& app, EditorHost& host, int32_t slot, int32_t item) {
  Connector* c = app.diagram ? liveConnector(*app.diagram, slot) : nullptr;
  if (!c) return;
  MonitoringState& state = monitoringOf(app);
  // Item 2 stops the monitors; any other number goes on unchanged as the kind of monitor to start.
  if (item == 2) {
    show(app, host, stopConnectorMonitors(state, *app.diagram, *c));
  } else {
    show(app, host, startInterfaceMonitor(state, *app.diagram, *c, item));
  }
}

void runLinkLoadItem(AppState& app, EditorHost& host, int32_t slot) {
  Connector* c = app.diagram ? liveConnector(*app.diagram, slot) : nullptr;
  if (!c) return;
  MonitoringState& state = monitoringOf(app);
  // One menu item serves both directions, so the current state of this connector decides between
  // stopping and starting.
  if (linkLoadShown(state, slot)) {
    show(app, host, stopLinkLoad(state, *app.diagram, *c));
  } else {
    show(app, host, startLinkLoad(state, *app.diagram, *c));
  }
}

bool linkLoadShownOn(AppState& app, int32_t slot) {
  // Does not go through monitoringOf, so that merely asking never creates the state; without one
  // the answer is false.
  return app.monitoring && linkLoadShown(*app.monitoring, slot);
}

void runStartAllLinkLoads(AppState& app, EditorHost& host) {
  if (!app.diagram) return;
  show(app, host, startAllLinkLoads(monitoringOf(app), *app.diagram));
}

void runStopAllLinkLoads(AppState& app, EditorHost& host) {
  if (!app.diagram) return;
  show(app, host, stopAllLinkLoads(monitoringOf(app), *app.diagram));
}

void runThickenLinkLoads(AppState& app) {
  if (!app.diagram) return;
  // The toggle returns no message, which is why this command needs no host.
  toggleLinkLoadThickness(monitoringOf(app), *app.diagram);
}

bool elementMonitorsShown(AppState& app, int32_t slot) {
  const Element* e = app.diagram ? usedElement(*app.diagram, slot) : nullptr;
  // Needs a used element and an existing state, and like the link load query it creates nothing.
  return e && app.monitoring && elementMonitorsRunning(*app.monitoring, *e);
}

}  // namespace topo
