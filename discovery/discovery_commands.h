#pragma once
#include <cstdint>
#include <string>

#include "discovery/discovery_engine.h"

// The commands of autodiscovery: starting a run from the "AutoDiscovery" window or from one
// device element, the frame loop's look at a running run, cancelling it, "SNMP Autodiscovery"
// and "Autodiscovery Preferences" of the "Actions" menu, and the clicks of the discovery
// windows. A run lives in app.discovery; app.discoveryState is 0 idle, 1 running, 2 results shown.
namespace topo {

struct AppState;
class EditorHost;
struct UiHit;

// "START": checks in order that no run exists ("Autodiscovery already running. Please Wait."),
// that the seed is an IPv4 address ("There is an error in the init device field") and that the
// communities hold a non-empty line ("There is an error in communities field"), each failure in
// the box "SNMP DISCOVERY FORM ERROR" with "CLOSE". Then the run starts on its worker thread,
// and "Discovery Status" opens over the form with "Initializing Discovery";
// state 1. `mode` is a DiscoveryModeChoice. An empty transport is the real network.
bool startDiscovery(AppState& app, EditorHost& host, const std::string& seed,
                    const std::string& communities, int mode, const DiscoveryTransport& transport = {});

// "SNMP Scan Device" on element `slot`: one-device run on its management address with its
// community and SNMP port. Errors ("Autodiscovery already running. Please Wait.", "Object is not
// an L3 Device.") in the box "SNMP DISCOVERY ERROR".
bool discoverFromDevice(AppState& app, EditorHost& host, int32_t slot,
                        const DiscoveryTransport& transport = {});

// Called by the frame loop every frame while app.discoveryState is 1: keeps the loop awake,
// copies the status line into "Discovery Status", and when the run has ended shows its error
// (the run is dropped) or its results window (state 2).
void pollDiscovery(AppState& app, EditorHost& host);

// "CANCEL" of "Discovery Status": stops the run (waiting for its worker to finish the current
// device or sweep), drops it, and says "AutoDiscovery Cancelled" in the status line.
void cancelDiscovery(AppState& app);

// "SNMP Autodiscovery" (122): idle opens "AutoDiscovery", running "Discovery Status", results
// present the results window.
void runAutodiscoveryCommand(AppState& app, EditorHost& host);
// "Autodiscovery Preferences" (128): the window built from the current preferences.
void openDiscoveryPreferences(AppState& app, EditorHost& host);

// Clicks in the windows 20, 21 and 25 (close boxes are the caller's).
void discoveryWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);

}  // namespace topo
