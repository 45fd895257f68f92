#pragma once
#include <cstdint>

// The "AutoDiscovered Data" window (fixed window 22): the devices and networks a finished run
// found, with their interfaces and addresses, a DRAW flag for each, CREATE and CANCEL.
namespace topo {

struct AppState;
class EditorHost;
struct UiHit;

// Lays the window out from app.discovery (all DRAW flags set) and opens it. false when the
// window cannot be built (the caller ends the discovery and says "Error processing discovery
// data").
bool showDiscoveryResults(AppState& app, EditorHost& host);
// A click or key the window took: selections refresh the dependent lists, DRAW toggles the flag
// of the selected device or network, CREATE draws (or merges) and ends the discovery, CANCEL
// drops the results; the close box only closes the window (the results stay, reachable again
// from "SNMP Autodiscovery").
void discoveryResultsEvent(AppState& app, EditorHost& host, const UiHit& hit);
// Ends discovery state 2 or 1: stops a running worker, drops the engine and every record not
// handed to the diagram, closes the discovery windows, discoveryState 0.
void endDiscovery(AppState& app);

}  // namespace topo
