#include "discovery/discovery_session.h"

#include "discovery/results_window.h"
#include "editing/app_state.h"

namespace topo {

// Cancels the engine before the session that owns it is destroyed, returns the state to idle, and
// closes the status and results windows if open.
void endDiscovery(AppState& app) {
  if (app.discovery && app.discovery->engine) app.discovery->engine->cancel();
  app.discovery.reset();
  app.discoveryState = 0;
  if (!app.windowManager) return;
  for (int index : {WIN_DISCOVERY_STATUS, WIN_DISCOVERY_RESULTS}) {
    Window& w = app.fixedWindows[index];
    if (app.windowManager->isOpen(w)) app.windowManager->closeWindow(w);
  }
}

}  // namespace topo
