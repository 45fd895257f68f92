#include "monitoring/monitoring_state.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "model/nodes_diagram.h"

namespace topo {

namespace {

// Holds every poller off for the lifetime of the object: their workers end their passes
// together, so locking them one after the other waits for about one check in all.
class HoldOffAll {
 public:
  explicit HoldOffAll(MonitoringState& state) : state_(state) {
    for (auto& p : state_.pollers) p->holdOff();
  }
  ~HoldOffAll() {
    for (auto& p : state_.pollers) p->release();
  }

 private:
  MonitoringState& state_;
};

}  // namespace

MonitoringState::MonitoringState(irr::scene::ISceneManager* sceneManager, DiagramNodes* nodes)
    : sceneManager_(sceneManager), nodes_(nodes), meshes_(sceneManager) {}

MonitoringState::~MonitoringState() { stopAllPolling(*this); }

DevicePoller* findOrAddPoller(MonitoringState& state, uint32_t address, uint16_t port,
                              const std::string& community) {
  for (auto& p : state.pollers)
    if (p->matches(address, port, community)) return p.get();
  try {
    state.pollers.push_back(std::make_unique<DevicePoller>(address, port, community));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return state.pollers.back().get();
}

int32_t addMonitorToPoller(MonitoringState& state, const Monitor& monitor, uint32_t address,
                           uint16_t port, const std::string& community) {
  DevicePoller* poller = findOrAddPoller(state, address, port, community);
  if (!poller) {
    state.lastError = "Unable to add device.";
    return -1;
  }
  Monitor copy = copyMonitorForPoller(monitor);
  std::unique_lock<std::mutex> lock = poller->lockForChange();
  try {
    poller->monitors().push_back(copy);
  } catch (const std::bad_alloc&) {
    state.lastError = "Unable to add device.";
    return -1;
  }
  poller->noteSnmpProblemWatcher();  // the new marker learns the agent's problem next frame
  poller->startOrWake(lock);
  return copy.id;
}

void removeMonitorsFromPollers(MonitoringState& state, const std::vector<int32_t>& monitorIds) {
  if (monitorIds.empty()) return;
  const std::unordered_set<int32_t> ids(monitorIds.begin(), monitorIds.end());
  HoldOffAll holdOff(state);
  for (auto& p : state.pollers) {
    std::unique_lock<std::mutex> lock = p->lockForChange();
    auto& list = p->monitors();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Monitor& m) { return ids.count(m.id) != 0; }),
               list.end());
    // A poller left with nothing ends its thread now instead of at its next pass.
    p->startOrWake(lock);
  }
}

bool updateMonitoringFrame(MonitoringState& state) {
  bool recoloured = false;
  for (auto& p : state.pollers) {
    std::unique_lock<std::mutex> lock = p->tryLock();
    if (!lock.owns_lock()) continue;
    if (p->takeSnmpProblemChange()) {
      // The agent's SNMPv3 problem goes to the markers of its SNMP monitors (their hover text).
      for (const Monitor& m : p->monitors()) {
        if (!monitorKindUsesSnmp(m.kind)) continue;
        for (MonitorMarker& marker : state.markers)
          if (marker.monitorId == m.id) marker.problem = p->snmpProblem();
      }
    }
    for (Monitor& m : p->monitors()) {
      if (!m.changed) continue;
      m.changed = false;
      for (MonitorMarker& marker : state.markers) {
        if (marker.monitorId != m.id || marker.up == m.up) continue;
        marker.up = m.up;
        recolourMarker(marker, state.markerMeshes());
        recoloured = true;
      }
    }
    for (MetricSampler& s : p->samplers()) {
      if (!s.newData) continue;
      s.newData = false;
      if (state.deliverSample) {
        state.deliverSample(s);
        recoloured = true;  // a chart is drawn again: so is the frame
      }
    }
  }
  if (state.samplesDelivered) state.samplesDelivered();
  // Elements and connectors that were built again have new nodes: markers follow them.
  if (DiagramNodes* nodes = state.nodes()) {
    for (MonitorMarker& marker : state.markers) reattachMarker(marker, nodes->findNode(marker.parentId));
  }
  return recoloured;
}

void stopAllPolling(MonitoringState& state) {
  // Every worker is told at once; each destructor then waits only for its own check in progress.
  for (auto& p : state.pollers) p->requestStop();
  dropAllGraphs(state.graphs);  // their samplers go with the pollers
  // So do the load samplers; the looks are forgotten with the diagram whose nodes they dressed.
  state.linkLoads.links.clear();
  if (state.nodes()) state.nodes()->clearConnectorLooks();
  state.pollers.clear();
  for (MonitorMarker& marker : state.markers) dropMarkerNode(marker);
  state.markers.clear();
}

const MonitorMarker* findMarker(const MonitoringState& state, uint32_t nodeId) {
  for (const MonitorMarker& m : state.markers)
    if (m.nodeId == nodeId) return &m;
  return nullptr;
}

}  // namespace topo
