#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/diagram_records.h"
#include "monitoring/graph_font.h"
#include "monitoring/graph_record.h"
#include "monitoring/metric_sampler.h"

// The open, live graphs: opening one from a definition (its samplers go to the pollers of its
// agents), closing it (samplers no other graph uses leave their pollers), and the per-frame
// delivery of new samples, after which each graph that received some is drawn again.
namespace topo {

class MonitoringState;
struct GraphicsContext;

// OIDs of the interface table that metrics of types 1 to 4 read.
extern const char* const kIfDescrOid;       // ".1.3.6.1.2.1.2.2.1.2"
extern const char* const kIfInOctetsOid;    // ".1.3.6.1.2.1.2.2.1.10"
extern const char* const kIfOutOctetsOid;   // ".1.3.6.1.2.1.2.2.1.16"
extern const char* const kIfHCInOctetsOid;  // ".1.3.6.1.2.1.31.1.1.1.6"
extern const char* const kIfHCOutOctetsOid; // ".1.3.6.1.2.1.31.1.1.1.10"
constexpr int kGraphSnmpTimeoutMs = 2000;
constexpr int32_t kGraphMaxPoints = 10000;  // more points than this are refused on opening

// What drawing the charts needs from the engine; a set without a driver keeps its graphs and
// samples but draws nothing (tests of the sampling alone).
struct GraphDrawing {
  irr::video::IVideoDriver* driver = nullptr;
  irr::scene::ISceneManager* scene = nullptr;
  int* textureSerial = nullptr;  // the program's texture counter
  GraphFont font;
};

class GraphSet {
 public:
  GraphSet() = default;
  // Removes the boards and textures of the graphs still open.
  ~GraphSet();
  GraphSet(const GraphSet&) = delete;
  GraphSet& operator=(const GraphSet&) = delete;

  GraphDrawing drawing;
  std::vector<std::unique_ptr<LiveGraph>> graphs;

  LiveGraph* find(uint32_t nodeId) const;
};

// Ties the set to the program's engine (its driver, scene and texture counter) and loads the
// graph font from the installation folder the first time.
void setGraphDrawing(GraphSet& set, GraphicsContext& g, const std::string& installPath);

// Opens a live graph from `definition` with `nodeId`, its board at `position`. Every metric's
// agent is polled at `snmpPort`. Already open: nothing happens, true. On failure the reason is in
// state.lastError and nothing of the graph remains. The set is tied to the state's per-frame
// delivery the first time.
bool openGraph(MonitoringState& state, GraphSet& set, const GraphDefinition& definition, uint32_t nodeId,
               const irr::core::vector3df& position, uint16_t snmpPort);

// Removes the graph and its board. Each of its sampler ids that no other open graph uses is
// deleted from every poller, under that poller's lock.
void closeGraph(MonitoringState& state, GraphSet& set, uint32_t nodeId);
// Closes every graph (a diagram closed or replaced).
void closeAllGraphs(MonitoringState& state, GraphSet& set);
// Removes every graph and its board without touching the pollers (they are being stopped).
void dropAllGraphs(GraphSet& set);

// Where each definition of an element's list went when the list changed from `before` to
// `after`: the new index of each old one, -1 for one that was removed. The entries both lists
// begin and end with keep their places; with the lengths equal the ones between them were
// edited in place and keep theirs too; otherwise those are the ones removed.
std::vector<int32_t> definitionIndexMap(const std::vector<GraphDefinition>& before,
                                        const std::vector<GraphDefinition>& after);
// The open graphs of the element in `elementSlot` follow its definitions: the graph of old
// index i takes id elementGraphId(newIndex[i], elementSlot) (its board too) or, at -1 or past the
// map's end, is closed.
void rekeyElementGraphs(MonitoringState& state, GraphSet& set, int32_t elementSlot,
                        const std::vector<int32_t>& newIndex);

// The per-frame delivery, while the sampler's poller is locked: its values and valid flags go to
// the metric slot of every open graph that has its id, and those graphs are marked for redraw.
void deliverSamples(GraphSet& set, const MetricSampler& sampler);
// After all pollers: each marked graph's chart is drawn again (once per frame at most).
void redrawMarkedGraphs(GraphSet& set);

// Host text to an IPv4 address (network order): dotted text directly, IPv6 text refused
// ("IPv6 is not yet supported."), anything else through the resolver, IPv4 answers only
// ("Unable to resolve one hostname"). Null on success, else the error text.
const char* resolveGraphHost(const std::string& host, uint32_t& address);

// The OID a metric samples: its target (type 0), or the column of its type (1 ifInOctets, 2
// ifOutOctets, 3 ifHCInOctets, 4 ifHCOutOctets) at the row of the ifDescr entry whose text is
// the target, walked with GetNext. Null on success, else the error text ("Can't read interface
// table.", "Error on interface name.", "If %s not found" with the name, "Unknown metric type.").
const char* metricOid(const MetricDefinition& metric, uint32_t address, uint16_t port, std::string& oid,
                      std::string& errorText);

}  // namespace topo
