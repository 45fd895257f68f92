/*
 * Starts and stops the colouring of links and carries readings from the poller threads to the
 * picture. Each coloured link has a view in state.linkLoads.links and a sampler in its device's
 * poller, tied together by the sampler's id. Starting goes through prepare, which checks one
 * connector, and commit, which hands over the samplers and lists the views; stopping goes through
 * stopViews. updateLinkLoads copies new readings into the views and redraws the looks that differ.
 * Sampler lists are touched only under their poller's lock, while the views are used without one.
 */
#include "monitoring/link_loads.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "model/l3.h"
#include "model/nodes_diagram.h"
#include "monitoring/monitoring_state.h"

namespace topo {

namespace {

uint32_t networkOrder(const IPv4Bytes& b) {
  uint32_t v = 0;
  auto* p = reinterpret_cast<uint8_t*>(&v);
  for (int i = 0; i < 4; ++i) p[i] = b[i];
  return v;
}

// The alpha byte is dropped: 0xFF909090 becomes 144, 144, 144.
DiagramNodes::ConnectorLook lookOf(const LinkLoadSet& set, const LinkLoadReading& reading) {
  DiagramNodes::ConnectorLook look;
  const uint32_t argb = linkLoadColour(reading);
  look.color[0] = static_cast<int32_t>((argb >> 16) & 0xFF);
  look.color[1] = static_cast<int32_t>((argb >> 8) & 0xFF);
  look.color[2] = static_cast<int32_t>(argb & 0xFF);
  look.widthFactor = set.thicken ? linkLoadWidthFactor(reading) : 1.0f;
  return look;
}

// A null first look means the connector has none yet, which never counts as the same.
bool sameLook(const DiagramNodes::ConnectorLook* a, const DiagramNodes::ConnectorLook& b) {
  return a && a->color[0] == b.color[0] && a->color[1] == b.color[1] && a->color[2] == b.color[2] &&
         a->widthFactor == b.widthFactor;
}

// Dresses the connector with the view's reading; true when its nodes changed.
bool showLook(MonitoringState& state, const Diagram& d, LinkLoadView& view) {
  // Set even when the look turns out unchanged, so updateLinkLoads leaves this view alone until
  // its next reading clears the flag.
  view.lookShown = true;
  DiagramNodes* nodes = state.nodes();
  if (!nodes) return false;
  const DiagramNodes::ConnectorLook look = lookOf(state.linkLoads, view.reading);
  if (sameLook(nodes->connectorLook(view.connectorSlot), look)) return false;
  nodes->setConnectorLook(d, view.connectorSlot, &look);
  return true;
}

DevicePoller* pollerOf(MonitoringState& state, const LinkLoadView& view) {
  for (auto& p : state.pollers)
    if (p->matches(view.address, view.port, view.community)) return p.get();
  return nullptr;
}

// Takes the views' samplers out of their pollers (all pollers are asked to end their pass first,
// so the wait is about one check in all) and their looks off the connectors.
void stopViews(MonitoringState& state, const Diagram& d, std::vector<LinkLoadView>& views) {
  // Callers take these views off the links list first; from here on only their sampler ids and
  // slots matter. The owner and interface pointers are not followed, as their records may be gone.
  if (views.empty()) return;
  std::unordered_set<int32_t> ids;
  for (const LinkLoadView& v : views) ids.insert(v.samplerId);
  for (auto& p : state.pollers) p->holdOff();
  for (auto& p : state.pollers) {
    std::unique_lock<std::mutex> lock = p->lockForChange();
    auto& list = p->linkLoads();
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const LinkLoadSampler& s) { return ids.count(s.id) != 0; }),
               list.end());
    if (list.size() != before) p->startOrWake(lock);  // a poller left with nothing ends now
  }
  // Pairs with the holdOff above, for every poller, whether or not its list changed.
  for (auto& p : state.pollers) p->release();
  if (DiagramNodes* nodes = state.nodes())
    for (const LinkLoadView& v : views) nodes->setConnectorLook(d, v.connectorSlot, nullptr);
}

// startAllLinkLoads skips a link that is NotEligible but gives up on Failed; startLinkLoad reports
// both as an error.
enum class StartResult { Started, NotEligible, Failed };

// A link about to start: its view and its sampler for the poller of its agent.
struct Pending {
  LinkLoadView view;
  LinkLoadSampler sampler;
  DevicePoller* poller = nullptr;
};

// Fills `out` and leaves the links list alone, so a link that is refused here needs no undoing
// there.
StartResult prepare(MonitoringState& state, Connector& c, Pending& out, std::string& error) {
  L3Interface* iface = c.l3Interface.get();
  if (!iface) {
    error = "Interface is not a l3 interface.";
    return StartResult::NotEligible;
  }
  const L3Device* device = iface->device;
  if (!device) {
    error = "No L3 device info.";
    return StartResult::NotEligible;
  }
  const uint32_t address = networkOrder(device->mgmtIPv4);
  if (address == 0) {
    error = "The device has no management IPv4 address.";
    return StartResult::NotEligible;
  }
  LinkLoadView& view = out.view;
  view.connectorSlot = c.slot();
  // Kept as identities for updateLinkLoads to compare, never to be dereferenced.
  view.owner = &c;
  view.interface = iface;
  view.address = address;
  view.port = device->snmpPort;
  view.community = device->community;
  // Comes after the checks, so an ineligible link does not add a poller.
  out.poller = findOrAddPoller(state, address, view.port, view.community);
  if (!out.poller) {
    error = "Unable to add device.";
    return StartResult::Failed;
  }
  out.sampler = makeLinkLoadSampler(iface->name, iface->ifIndex, state.linkLoads.intervalMs);
  view.samplerId = out.sampler.id;
  return StartResult::Started;
}

// Hands the samplers to their pollers, each poller locked once (all of them asked to end their
// pass first, so starting a thousand links waits for about one check, not one per link), then
// lists the views and shows them grey until two samples came.
bool commit(MonitoringState& state, const Diagram& d, std::vector<Pending>& pending, std::string& error) {
  if (pending.empty()) return true;
  try {
    // Room is made before any sampler is handed over, so the list need not grow when the views are
    // added below.
    state.linkLoads.links.reserve(state.linkLoads.links.size() + pending.size());
    std::vector<DevicePoller*> pollers;
    for (const Pending& p : pending)
      if (std::find(pollers.begin(), pollers.end(), p.poller) == pollers.end()) pollers.push_back(p.poller);
    for (DevicePoller* poller : pollers) poller->holdOff();
    // Releases the pollers however the block is left, also when an allocation throws. Each lock in
    // the loop below ends with its own round, so it is free by then.
    struct Release {
      std::vector<DevicePoller*>& pollers;
      ~Release() {
        for (DevicePoller* poller : pollers) poller->release();
      }
    } release{pollers};
    for (DevicePoller* poller : pollers) {
      std::unique_lock<std::mutex> lock = poller->lockForChange();
      auto& list = poller->linkLoads();
      size_t mine = 0;
      for (const Pending& p : pending) mine += p.poller == poller ? 1 : 0;
      // With the room reserved, the moves below cannot reallocate the list halfway through.
      list.reserve(list.size() + mine);
      for (Pending& p : pending)
        if (p.poller == poller) list.push_back(std::move(p.sampler));
      poller->startOrWake(lock);
    }
  } catch (const std::bad_alloc&) {
    error = "Unable to add device.";
    return false;
  }
  for (Pending& p : pending) {
    // Only the sampler was moved out of the pending entry, so its view is still whole. Its reading
    // is the default one, with a negative percent, hence the grey.
    state.linkLoads.links.push_back(p.view);
    showLook(state, d, state.linkLoads.links.back());
  }
  return true;
}

}  // namespace

// The pointer leads into the links vector and holds only until that list next changes.
const LinkLoadView* findLinkLoad(const MonitoringState& state, int32_t slot) {
  for (const LinkLoadView& v : state.linkLoads.links)
    if (v.connectorSlot == slot) return &v;
  return nullptr;
}

bool linkLoadShown(const MonitoringState& state, int32_t slot) {
  return findLinkLoad(state, slot) != nullptr;
}

MonitorMessage startLinkLoad(MonitoringState& state, const Diagram& d, Connector& c) {
  if (linkLoadShown(state, c.slot())) return {"Link load already shown.", ""};
  std::string error;
  std::vector<Pending> pending(1);
  // commit runs only after prepare succeeded, and whichever fails has filled in the error.
  if (prepare(state, c, pending[0], error) != StartResult::Started || !commit(state, d, pending, error))
    return {error, ""};
  return {};
}

MonitorMessage stopLinkLoad(MonitoringState& state, const Diagram& d, Connector& c) {
  auto& links = state.linkLoads.links;
  auto it = std::find_if(links.begin(), links.end(),
                         [&](const LinkLoadView& v) { return v.connectorSlot == c.slot(); });
  if (it == links.end()) return {"Link load not shown.", ""};
  // Copied before the erase, which would destroy the id and slot that stopViews needs.
  std::vector<LinkLoadView> gone{*it};
  links.erase(it);
  stopViews(state, d, gone);
  return {};
}

MonitorMessage startAllLinkLoads(MonitoringState& state, const Diagram& d) {
  // A set of the coloured slots saves a search through all views for every connector.
  std::unordered_set<int32_t> shown;
  for (const LinkLoadView& v : state.linkLoads.links) shown.insert(v.connectorSlot);
  std::vector<Pending> pending;
  std::string error;
  for (int32_t slot = 0; slot < d.connectorSlotCount(); ++slot) {
    Connector* c = liveConnector(const_cast<Diagram&>(d), slot);
    if (!c || shown.count(slot) || !c->l3Interface.get()) continue;
    Pending p;
    const StartResult r = prepare(state, *c, p, error);
    // Nothing has been committed yet, so no link of this call starts.
    if (r == StartResult::Failed) return {error, ""};
    if (r == StartResult::Started) pending.push_back(std::move(p));
  }
  if (pending.empty()) return {"No L3 interfaces to colour or all already coloured.", ""};
  if (!commit(state, d, pending, error)) return {error, ""};
  return {};
}

MonitorMessage stopAllLinkLoads(MonitoringState& state, const Diagram& d) {
  if (state.linkLoads.links.empty()) return {"No link loads shown.", ""};
  std::vector<LinkLoadView> gone;
  gone.swap(state.linkLoads.links);
  stopViews(state, d, gone);
  return {};
}

void toggleLinkLoadThickness(MonitoringState& state, const Diagram& d) {
  // Switched before the loop, because lookOf reads it. A link at 100 % goes from factor 1 to 3, or
  // back.
  state.linkLoads.thicken = !state.linkLoads.thicken;
  for (LinkLoadView& v : state.linkLoads.links) showLook(state, d, v);
}

bool updateLinkLoads(MonitoringState& state, const Diagram& d) {
  auto& links = state.linkLoads.links;
  if (links.empty()) return false;
  bool changed = false;
  // Connectors deleted, or whose interface went or was replaced, stop being coloured.
  auto from = std::stable_partition(links.begin(), links.end(), [&](const LinkLoadView& v) {
    const Connector* c = liveConnector(d, v.connectorSlot);
    // Comparing the record as well as the slot catches a slot that now holds another connector.
    return c == v.owner && c && c->l3Interface.get() == v.interface;
  });
  if (from != links.end()) {
    std::vector<LinkLoadView> gone(std::make_move_iterator(from), std::make_move_iterator(links.end()));
    links.erase(from, links.end());
    stopViews(state, d, gone);
    changed = true;
  }
  std::unordered_map<int32_t, size_t> byId;
  for (auto& p : state.pollers) {
    if (links.empty()) break;
    std::unique_lock<std::mutex> lock = p->tryLock();
    // A poller busy with its pass is skipped so the frame does not wait. Its samplers keep newData
    // set, and a later frame picks them up.
    if (!lock.owns_lock()) continue;
    for (LinkLoadSampler& s : p->linkLoads()) {
      if (!s.newData) continue;
      s.newData = false;
      // Built at the first new reading, so a frame without any pays nothing. The indices stay
      // right because links is not changed again in this call.
      if (byId.empty())
        for (size_t i = 0; i < links.size(); ++i) byId[links[i].samplerId] = i;
      auto it = byId.find(s.id);
      // A sampler without a view has nothing to colour.
      if (it == byId.end()) continue;
      LinkLoadView& v = links[it->second];
      v.reading = s.reading;
      v.samples = s.samples;
      v.lookShown = false;
    }
  }
  for (LinkLoadView& v : links)
    if (!v.lookShown && showLook(state, d, v)) changed = true;
  return changed;
}

}  // namespace topo
