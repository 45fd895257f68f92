#include "discovery/discovery_commands.h"

#include <cstring>
#include <memory>
#include <new>

#include "discovery/discovery_session.h"
#include "discovery/discovery_windows.h"
#include "discovery/results_window.h"
#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "model/address.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "model/object_ids.h"

namespace topo {

namespace {

constexpr const char* kFormError = "SNMP DISCOVERY FORM ERROR";
constexpr const char* kDiscoveryError = "SNMP DISCOVERY ERROR";
constexpr const char* kAlreadyRunning = "Autodiscovery already running. Please Wait.";

void message(AppState& app, EditorHost& host, const char* title, const char* text, bool error) {
  app.modalState = MODAL_MESSAGE;
  host.showMessageBox(title, text, "CLOSE", error);
}

uint32_t networkOrder(const IPv4Bytes& a) {
  uint32_t v = 0;
  std::memcpy(&v, a.data(), 4);
  return v;
}

Window& fixed(AppState& app, int index) { return app.fixedWindows[index]; }

void open(AppState& app, EditorHost& host, int index) {
  if (app.windowManager) app.windowManager->openWindow(fixed(app, index), host.now());
}

void close(AppState& app, int index) {
  Window& w = fixed(app, index);
  if (app.windowManager && app.windowManager->isOpen(w)) app.windowManager->closeWindow(w);
}

// "Discovery Status" shown with its first status line (built when it never was).
void showStatusWindow(AppState& app, EditorHost& host, const std::string& text) {
  Window& w = fixed(app, WIN_DISCOVERY_STATUS);
  if (!widgetDataAs<LabelData>(w, DISCOVERY_STATUS_TEXT)) buildDiscoveryStatusWindow(w);
  setDiscoveryStatusText(w, text);
  open(app, host, WIN_DISCOVERY_STATUS);
}

// A run becomes the application's: state 1 and the status window.
void adopt(AppState& app, EditorHost& host, std::unique_ptr<DiscoveryEngine> engine, bool fromElement,
           int32_t elementId) {
  app.discovery = std::make_unique<DiscoverySession>();
  app.discovery->engine = std::move(engine);
  app.discovery->fromElement = fromElement;
  app.discovery->elementId = elementId;
  app.discoveryState = 1;
  showStatusWindow(app, host, "Initializing Discovery");
}

// Makes an engine and starts it with `start`. On failure `why` is the engine's own reason ("Internal
// ERROR creating comm struct", "Internal ERROR starting discovery"); memory that runs out before
// the engine exists is the first of them.
template <typename Start>
bool startEngine(const DiscoveryTransport& transport, std::string& why, std::unique_ptr<DiscoveryEngine>& engine,
                 Start start) {
  why = "Internal ERROR starting discovery";
  try {
    engine = std::make_unique<DiscoveryEngine>(transport);
  } catch (const std::bad_alloc&) {
    why = "Internal ERROR creating comm struct";
    return false;
  }
  if (start(*engine)) return true;
  std::string text;
  engine->status(text);
  if (text.rfind("Internal ERROR", 0) == 0) why = text;
  engine.reset();
  return false;
}

// Builds a shown window anew from current values without letting it fade in again.
void rebuildPreferencesWindow(AppState& app) {
  Window& w = fixed(app, WIN_AUTODISCOVERY_PREFERENCES);
  const bool shown = app.windowManager && app.windowManager->isOpen(w);
  const uint64_t openedAt = w.openTime;
  buildDiscoveryPreferencesWindow(w, discoveryPreferences());
  if (shown && app.windowManager->openWindow(w, openedAt)) w.openTime = openedAt;
}

}  // namespace

bool startDiscovery(AppState& app, EditorHost& host, const std::string& seed, const std::string& communities,
                    int mode, const DiscoveryTransport& transport) {
  // Results still shown count as a run: starting another would drop them unseen.
  if (app.discoveryState != 0 || app.discovery) {
    message(app, host, kFormError, kAlreadyRunning, true);
    return false;
  }
  IPv4Bytes address{};
  int prefix = 0;
  if (!parseIPv4(seed, address, prefix)) {
    message(app, host, kFormError, "There is an error in the init device field", true);
    return false;
  }
  std::vector<std::string> list;
  try {
    list = parseCommunities(communities);
  } catch (const std::bad_alloc&) {
    message(app, host, kFormError, "Internal ERROR creating comm struct", true);
    return false;
  }
  if (list.empty()) {
    message(app, host, kFormError, "There is an error in communities field", true);
    return false;
  }
  const DiscoveryMode how = mode == MODE_CHOICE_PING ? DiscoveryMode::PingNetworks : DiscoveryMode::ArpTables;
  std::unique_ptr<DiscoveryEngine> engine;
  std::string why;
  if (!startEngine(transport, why, engine, [&](DiscoveryEngine& e) { return e.start(how, networkOrder(address), list); })) {
    message(app, host, kFormError, why.c_str(), true);
    return false;
  }
  // The form stays open behind the status window (a second START is answered, not ignored).
  adopt(app, host, std::move(engine), false, -1);
  return true;
}

bool discoverFromDevice(AppState& app, EditorHost& host, int32_t slot, const DiscoveryTransport& transport) {
  if (app.discoveryState != 0 || app.discovery) {
    message(app, host, kDiscoveryError, kAlreadyRunning, true);
    return false;
  }
  const Element* e = app.diagram ? usedElement(*app.diagram, slot) : nullptr;
  if (!e || e->l3Kind != L3KindDevice || !e->l3Device) {
    message(app, host, kDiscoveryError, "Object is not an L3 Device.", true);
    return false;
  }
  const L3Device& device = *e->l3Device;
  // The scan speaks SNMP over IPv4 only; a device managed over IPv6 cannot be scanned.
  if (!device.mgmtIsIPv4) {
    message(app, host, kDiscoveryError, "The device has no IPv4 management address.", true);
    return false;
  }
  std::unique_ptr<DiscoveryEngine> engine;
  std::string why;
  if (!startEngine(transport, why, engine, [&](DiscoveryEngine& e) {
        return e.startOneDevice(networkOrder(device.mgmtIPv4), device.community, device.snmpPort);
      })) {
    message(app, host, kDiscoveryError, why.c_str(), true);
    return false;
  }
  adopt(app, host, std::move(engine), true, static_cast<int32_t>(elementId(slot)));
  return true;
}

void pollDiscovery(AppState& app, EditorHost& host) {
  if (app.discoveryState != 1) return;
  app.eventSeen = 1;  // a running discovery keeps the loop awake
  DiscoveryEngine* engine = app.discovery ? app.discovery->engine.get() : nullptr;
  if (!engine) {
    // Nothing left to wait for: the state cannot stay "running".
    endDiscovery(app);
    return;
  }
  std::string text;
  const bool active = engine->status(text);
  setDiscoveryStatusText(fixed(app, WIN_DISCOVERY_STATUS), text);
  if (active) return;
  if (!engine->succeeded()) {
    endDiscovery(app);  // also closes "Discovery Status"
    message(app, host, kDiscoveryError, text.c_str(), false);
    return;
  }
  app.discoveryState = 2;
  close(app, WIN_DISCOVERY_STATUS);
  // The form has done its work; left open it would cover the drawing CREATE makes.
  close(app, WIN_AUTODISCOVERY);
  if (!showDiscoveryResults(app, host)) {
    endDiscovery(app);
    message(app, host, kDiscoveryError, "Error processing discovery data", false);
  }
}

void cancelDiscovery(AppState& app) {
  if (app.discoveryState != 1) return;
  if (app.discovery && app.discovery->engine) app.discovery->engine->cancel();
  app.discovery.reset();
  app.discoveryState = 0;
  setDiscoveryStatusText(fixed(app, WIN_DISCOVERY_STATUS), "AutoDiscovery Cancelled");
}

void runAutodiscoveryCommand(AppState& app, EditorHost& host) {
  switch (app.discoveryState) {
    case 0: {
      Window& w = fixed(app, WIN_AUTODISCOVERY);
      if (!widgetDataAs<ButtonData>(w, AUTODISCOVERY_START)) buildAutoDiscoveryWindow(w);
      open(app, host, WIN_AUTODISCOVERY);
      return;
    }
    case 1:
      open(app, host, WIN_DISCOVERY_STATUS);
      return;
    default:
      open(app, host, WIN_DISCOVERY_RESULTS);
      return;
  }
}

void openDiscoveryPreferences(AppState& app, EditorHost& host) {
  if (!app.windowManager) return;
  Window& w = fixed(app, WIN_AUTODISCOVERY_PREFERENCES);
  if (app.windowManager->isOpen(w)) return;  // an open window already shows the values
  buildDiscoveryPreferencesWindow(w, discoveryPreferences());
  open(app, host, WIN_AUTODISCOVERY_PREFERENCES);
}

void discoveryWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window || hit.code != HIT_WINDOW) return;
  Window& w = *hit.window;
  const uint16_t widget = focusedWidgetId(w);
  if (widgetKind(w, widget) != static_cast<int>(WidgetKind::Button)) return;
  if (w.id == fixedWindowId(WIN_AUTODISCOVERY)) {
    if (widget != AUTODISCOVERY_START) return;
    const DiscoveryForm form = readAutoDiscoveryWindow(w);
    startDiscovery(app, host, form.seed, form.communities, form.mode);
  } else if (w.id == fixedWindowId(WIN_DISCOVERY_STATUS)) {
    if (widget == DISCOVERY_STATUS_CANCEL) cancelDiscovery(app);
  } else if (w.id == fixedWindowId(WIN_AUTODISCOVERY_PREFERENCES)) {
    DiscoveryPreferences p = discoveryPreferences();
    if (!applyDiscoveryPreferencesButton(w, widget, p)) return;
    setDiscoveryPreferences(p);
    rebuildPreferencesWindow(app);
  }
}

}  // namespace topo
