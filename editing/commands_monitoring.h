#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "editing/editor_host.h"

// The monitoring commands of the menu bar and the context menus, on the application's
// monitoring state: each shows the command's message in the "Error" box when it has one.
namespace topo {

class MonitoringState;

// The application's monitoring state; made here when the program did not make one at start-up
// (the state of a test without the application object).
MonitoringState& monitoringOf(AppState& app);

void runStartAllMonitors(AppState& app, EditorHost& host);
void runStopAllMonitors(AppState& app, EditorHost& host);
// Element "Start Monitors" / "Stop Monitors".
void runStartElementMonitors(AppState& app, EditorHost& host, int32_t slot);
void runStopElementMonitors(AppState& app, EditorHost& host, int32_t slot);
// Connector "Predef. Monitors": 0 "Ping Interface", 1 "SNMP Get If. Status", 2 "Stop Monitors".
void runPredefinedMonitorItem(AppState& app, EditorHost& host, int32_t slot, int32_t item);
// Links coloured by their load: the connector's "Start Link Load" / "Stop Link Load" (whichever
// fits), and the Actions menu's "Start all Link Loads", "Stop all Link Loads" and "Thicken Loaded
// Links".
void runLinkLoadItem(AppState& app, EditorHost& host, int32_t slot);
bool linkLoadShownOn(AppState& app, int32_t slot);
void runStartAllLinkLoads(AppState& app, EditorHost& host);
void runStopAllLinkLoads(AppState& app, EditorHost& host);
void runThickenLinkLoads(AppState& app);
// Whether markers of the element's monitors are in the scene.
bool elementMonitorsShown(AppState& app, int32_t slot);

}  // namespace topo
