/*
 * Turns a pick code into the text of the information overlay. The object type held in the code
 * selects the branch: an element is shown as a network, a device or a bare name, a connector by
 * its interface and load, a monitor marker by its state. Each object is looked up again by slot or
 * id, and a failed lookup clears the overlay, so no text stays up for an object that is gone.
 */
#include <cstdio>
#include <cstring>

#include "editing/tools.h"
#include "model/object_ids.h"
#include "monitoring/link_loads.h"
#include "monitoring/monitoring_state.h"

namespace topo {

namespace {

constexpr uint64_t kDescriptionDelayMs = 200;

}  // namespace

void describePick(AppState& app, int64_t code, int x, int y, uint64_t now) {
  ToolState& t = toolStateOf(app);
  // Recorded before the early exits, so the described code is up to date even without a window
  // manager or diagram.
  t.described = code;
  if (!app.windowManager) return;
  WindowManager& wm = *app.windowManager;
  const uint64_t showTime = now + kDescriptionDelayMs;
  if (!app.diagram || code <= 100) {
    wm.clearOverlay();
    return;
  }
  Diagram& d = *app.diagram;
  const uint32_t id = static_cast<uint32_t>(code);
  const uint32_t type = objectType(id);
  if (type == (ElementIdBase >> 24)) {
    const Element* e = usedElement(d, objectSlot(id));
    if (!e) {
      wm.clearOverlay();
    } else if (e->l3Kind == L3KindNetwork && e->l3Network) {
      const bool hasNet = !e->l3Network->ipv4Prefixes.empty();
      // Without a prefix a default value stands in, so the call below still gets a readable
      // address; hasNet tells the two cases apart.
      const NetworkPrefix4 net = hasNet ? e->l3Network->ipv4Prefixes.front() : NetworkPrefix4{};
      wm.setOverlayNetwork(e->name, hasNet, net.address.data(), net.prefix, x, y, showTime);
    } else if (e->l3Kind == L3KindDevice && e->l3Device) {
      wm.setOverlayDevice(e->name, e->l3Device->mgmtIPv4.data(), x, y, showTime);
    } else {
      wm.setOverlayElement(e->name, "", x, y, showTime);
    }
    return;
  }
  if (type == (ConnectorIdBase >> 24)) {
    const Connector* c = liveConnector(d, objectSlot(id));
    if (!c) {
      wm.clearOverlay();
      return;
    }
    if (const L3Interface* iface = c->l3Interface.get()) {
      const bool hasAddress = !iface->ipv4.empty();
      const InterfaceIPv4 address = hasAddress ? iface->ipv4.front() : InterfaceIPv4{};
      // A link coloured by its load says how loaded it is.
      char load[32] = "";
      if (const LinkLoadView* v = app.monitoring ? findLinkLoad(*app.monitoring, c->slot()) : nullptr) {
        // The percentage is rounded to a whole number: 42.6 reads "Load: 43 %".
        if (v->reading.known())
          std::snprintf(load, sizeof load, "Load: %.0f %%", v->reading.percent);
        else
          std::snprintf(load, sizeof load, "Load: unknown");
      }
      wm.setOverlayInterface(iface->name.c_str(), hasAddress, address.address.data(), address.prefix, x, y, showTime,
                             load);
    } else {
      wm.setOverlayConnector(x, y, showTime);
    }
    return;
  }
  // A running monitor's marker: its name, address, state and kind. Graphs and everything else
  // clear the overlay.
  if (isMarkerId(id) && app.monitoring) {
    // A marker id that no longer resolves falls through to the clearing at the end.
    if (const MonitorMarker* m = findMarker(*app.monitoring, id)) {
      uint8_t address[4];
      memcpy(address, &m->address, 4);  // network order: the first byte is the first number
      wm.setOverlayMonitor(m->name.c_str(), m->address != 0, address, m->up,
                           markerHoverLine(*m).c_str(), x, y, showTime);
      return;
    }
  }
  wm.clearOverlay();
}

}  // namespace topo
