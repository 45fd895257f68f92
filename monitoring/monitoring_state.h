#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitoring/device_poller.h"
#include "monitoring/graph_set.h"
#include "monitoring/link_load_set.h"
#include "monitoring/monitor_markers.h"

// What the application keeps of live monitoring: the pollers (one worker thread per polled
// agent), the markers of the running monitors and the last error text. The pollers are found
// again by address, port and community, and stay in the list for reuse when they fall idle.
namespace topo {

class DiagramNodes;

class MonitoringState {
 public:
  // `nodes` gives the parents of markers (element and anchor nodes); both may be null (no scene:
  // the markers then have no nodes).
  MonitoringState(irr::scene::ISceneManager* sceneManager, DiagramNodes* nodes);
  // Stops every poller at once and waits for their threads, then drops the markers' nodes.
  ~MonitoringState();
  MonitoringState(const MonitoringState&) = delete;
  MonitoringState& operator=(const MonitoringState&) = delete;

  std::string lastError;  // at most 255 characters
  std::vector<std::unique_ptr<DevicePoller>> pollers;
  std::vector<MonitorMarker> markers;
  // The open live graphs (monitoring/graph_set.h); declared after the pollers, so they go first.
  GraphSet graphs;
  // The connectors coloured by their load (monitoring/link_loads.h).
  LinkLoadSet linkLoads;

  // Graph samples reach the graphs through these, both called by updateMonitoringFrame: the first
  // for each sampler with new data while its poller is locked (the flag is already cleared), the
  // second once after all pollers.
  std::function<void(const MetricSampler&)> deliverSample;
  std::function<void()> samplesDelivered;

  irr::scene::ISceneManager* sceneManager() const { return sceneManager_; }
  DiagramNodes* nodes() const { return nodes_; }
  MarkerMeshes& markerMeshes() { return meshes_; }

 private:
  irr::scene::ISceneManager* sceneManager_;
  DiagramNodes* nodes_;
  MarkerMeshes meshes_;
};

// The poller of (address, port, community), made when there is none. Null only when memory runs
// out.
DevicePoller* findOrAddPoller(MonitoringState& state, uint32_t address, uint16_t port,
                              const std::string& community);

// Hands a copy of the monitor (fresh id, lastRunMs now, ifIndex -1, down) to the poller of the
// agent and starts its thread when none runs. Returns the copy's id, or -1 with lastError set
// ("Unable to add device.").
int32_t addMonitorToPoller(MonitoringState& state, const Monitor& monitor, uint32_t address,
                           uint16_t port, const std::string& community);

// Deletes the copies with these ids from every poller. All pollers are asked to end their pass
// first, so the wait is one check in progress, not one per poller.
void removeMonitorsFromPollers(MonitoringState& state, const std::vector<int32_t>& monitorIds);
inline void removeMonitorFromPollers(MonitoringState& state, int32_t monitorId) {
  removeMonitorsFromPollers(state, {monitorId});
}

// Once per frame in the diagram mode: for every poller whose lock is free at once, takes the
// monitors whose status changed and recolours their markers, and hands new graph samples on. A
// busy poller waits for a later frame. Markers whose parent node was made again follow it.
// Returns true when a marker changed colour or a graph received samples (the picture must be
// drawn again).
bool updateMonitoringFrame(MonitoringState& state);

// Everything stops: markers, monitors and samplers go and every thread ends. Used when the
// diagram is closed or replaced; all pollers are stopped together.
void stopAllPolling(MonitoringState& state);

// The marker with that node id, or null.
const MonitorMarker* findMarker(const MonitoringState& state, uint32_t nodeId);

}  // namespace topo
