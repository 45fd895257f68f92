/*
 * Opens, feeds, renumbers and closes live graphs, and keeps the pollers' samplers in step with
 * them. Opening resolves each metric to an address and an OID, probes the agent, finds or adds a
 * sampler on the device's poller and ties it to the graph by the sampler's id. Samples come back
 * through two hooks on the monitoring state: one copies them into the graphs and marks these, the
 * other redraws the marked ones. A sampler may serve several graphs, so closing a graph first
 * takes it out of the set and then releases only the samplers that no remaining graph names.
 * Opening waits for name lookups and SNMP answers on the calling thread.
 */
#include "monitoring/graph_set.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "model/address.h"
#include "model/graphics_context.h"
#include "monitoring/graph_board.h"
#include "monitoring/graph_chart.h"
#include "monitoring/monitoring_state.h"
#include "net/snmp_client.h"
#include "net/snmp_walk.h"

namespace topo {

// Interface table columns without a row; metricOid appends the row's number. The two HC columns
// are the 64-bit counters.
const char* const kIfDescrOid = ".1.3.6.1.2.1.2.2.1.2";
const char* const kIfInOctetsOid = ".1.3.6.1.2.1.2.2.1.10";
const char* const kIfOutOctetsOid = ".1.3.6.1.2.1.2.2.1.16";
const char* const kIfHCInOctetsOid = ".1.3.6.1.2.1.31.1.1.1.6";
const char* const kIfHCOutOctetsOid = ".1.3.6.1.2.1.31.1.1.1.10";

namespace {

constexpr int kIfDescrRowArc = 10;        // .1.3.6.1.2.1.2.2.1.2.<row>: arcs 0..9, then the row
constexpr int kMaxInterfaceRows = 65536;  // a table that never ends is not walked for ever

// The types plotSeries has arithmetic for: INTEGER signed, Counter64 in 64 bits, the others as
// unsigned 32-bit numbers.
bool acceptedType(uint8_t t) {
  return t == kSnmpInteger || t == kSnmpCounter32 || t == kSnmpGauge32 || t == kSnmpTimeTicks ||
         t == kSnmpCounter64;
}

void setError(MonitoringState& state, const std::string& text) { state.lastError = text.substr(0, 255); }

// The chart texture goes with its graph; the driver keeps textures until told.
void dropGraphNodes(GraphSet& set, LiveGraph& g) {
  // The board goes first, so that no node in the scene is left showing a removed texture.
  removeGraphBoard(g);
  if (g.texture && set.drawing.driver) set.drawing.driver->removeTexture(g.texture);
  g.texture = nullptr;
}

// The samplers of `ids` that no open graph uses leave every poller.
void releaseSamplers(MonitoringState& state, const GraphSet& set, std::vector<int32_t> ids) {
  // Call this after the closing graph has left the set; while it is still there, its own metrics
  // keep its samplers in use. Duplicate ids in the list do no harm.
  std::unordered_set<int32_t> unused(ids.begin(), ids.end());
  for (const auto& g : set.graphs)
    for (const LiveGraphMetric& m : g->metrics) unused.erase(m.samplerId);
  if (unused.empty()) return;
  for (auto& p : state.pollers) {
    std::unique_lock<std::mutex> lock = p->lockForChange();
    auto& list = p->samplers();
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const MetricSampler& s) { return unused.count(s.id) != 0; }),
               list.end());
    // A poller left with nothing ends its thread now instead of at its next pass.
    if (list.size() != before) p->startOrWake(lock);
  }
}

// The per-frame delivery reaches this set through the state's hooks.
void attach(MonitoringState& state, GraphSet& set) {
  // Both hooks hold a reference to the set, so it must stay at its address for as long as the
  // state can call them.
  state.deliverSample = [&set](const MetricSampler& s) { deliverSamples(set, s); };
  state.samplesDelivered = [&set] { redrawMarkedGraphs(set); };
}

bool drawChart(GraphSet& set, LiveGraph& g) {
  if (!set.drawing.driver || !set.drawing.textureSerial) return true;  // nothing to draw on
  return drawGraphTexture(g, set.drawing.font, set.drawing.driver, *set.drawing.textureSerial);
}

}  // namespace

// Keeps plain pointers into the graphics context, which must outlive their use here. The font is
// loaded once; while it is still empty, a later call tries again.
void setGraphDrawing(GraphSet& set, GraphicsContext& g, const std::string& installPath) {
  set.drawing.driver = g.driver;
  set.drawing.scene = g.sceneManager;
  set.drawing.textureSerial = &g.textureSerial;
  // A program whose font is missing still draws the lines, without their texts.
  if (set.drawing.font.empty() && g.driver) loadGraphFont(g.driver, installPath, set.drawing.font);
}

// Graphs still open here remove their textures through the driver, so the driver must still exist;
// dropAllGraphs can empty the set earlier.
GraphSet::~GraphSet() {
  for (auto& g : graphs) dropGraphNodes(*this, *g);
}

LiveGraph* GraphSet::find(uint32_t nodeId) const {
  for (const auto& g : graphs)
    if (g->nodeId == nodeId) return g.get();
  return nullptr;
}

// Returns null on success, else the message. A dotted IPv4 address needs no lookup, and an IPv6
// literal is refused before one is tried. Of several answers the first is taken, in network byte
// order.
const char* resolveGraphHost(const std::string& host, uint32_t& address) {
  IPv4Bytes bytes{};
  if (parseIPv4Address(host, bytes)) {
    std::memcpy(&address, bytes.data(), 4);
    return nullptr;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return "IPv6 is not yet supported.";
  addrinfo hints{};
  hints.ai_family = AF_INET;  // only an IPv4 answer is taken
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    return "Unable to resolve one hostname";
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return nullptr;
}

// Metric type 0 carries its OID in `target`. The other types name an interface there, whose row is
// searched in the description column: if "eth0" stands at .1.3.6.1.2.1.2.2.1.2.3, type 1 gives
// .1.3.6.1.2.1.2.2.1.10.3. The returned message may point into `errorText`, so that string must
// live until the message has been copied.
const char* metricOid(const MetricDefinition& metric, uint32_t address, uint16_t port, std::string& oid,
                      std::string& errorText) {
  const char* column = nullptr;
  switch (metric.metricType) {
    case 0: oid = metric.target; return nullptr;
    case 1: column = kIfInOctetsOid; break;
    case 2: column = kIfOutOctetsOid; break;
    case 3: column = kIfHCInOctetsOid; break;
    case 4: column = kIfHCOutOctetsOid; break;
    default: return "Unknown metric type.";
  }
  const SnmpVarBind descr(kIfDescrOid);
  const char* community = metric.community.c_str();
  const char* problem = nullptr;
  bool found = false;
  // A later failure, the end of the column or an agent that does not move on: no such name.
  const SnmpWalkResult walked = snmpWalk(
      community, address, port, descr, kGraphSnmpTimeoutMs, kMaxInterfaceRows,
      [&](const SnmpVarBind& row) {
        if (row.valueType != kSnmpOctetString) {
          problem = "Error on interface name.";
          return false;
        }
        // Length and bytes must both agree, so "eth1" does not match "eth10".
        if (static_cast<size_t>(row.valueLength) == metric.target.size() &&
            std::memcmp(row.valueBytes.get(), metric.target.data(), metric.target.size()) == 0) {
          oid = std::string(column) + "." + std::to_string(oidArc(row, kIfDescrRowArc));
          found = true;
          return false;
        }
        return true;
      });
  if (walked.end == SnmpWalkEnd::Failed && walked.rows == 0) return "Can't read interface table.";
  if (problem) return problem;
  if (found) return nullptr;
  errorText = "If " + metric.target + " not found";
  return errorText.c_str();
}

// An id that is already open counts as success and changes nothing. The graph joins the set with
// its first accepted metric; a failure at a later one closes it again, so no half-built graph
// stays.
bool openGraph(MonitoringState& state, GraphSet& set, const GraphDefinition& definition, uint32_t nodeId,
               const irr::core::vector3df& position, uint16_t snmpPort) {
  if (set.find(nodeId)) return true;
  if (definition.metrics.empty() || definition.metrics.size() > kGraphMaxMetrics) {
    setError(state, "Too few or too many metrics");
    return false;
  }
  // A stored definition may hold any count: at least 2 points are kept, and a count no window
  // could have made (the window allows 4 to 100) is refused before anything is allocated.
  GraphDefinition checked = definition;
  checked.points = std::max(definition.points, 2);
  checked.pollIntervalMs = std::max(definition.pollIntervalMs, kMetricMinIntervalMs);
  if (checked.points > kGraphMaxPoints) {
    setError(state, "Can't create metric.");
    return false;
  }
  if (!state.deliverSample) attach(state, set);
  // The set holds its graphs by pointer, so this stays valid when the set's vector grows.
  LiveGraph* graph = nullptr;
  // The text is copied into the state before closeGraph runs, and `graph` is null until the first
  // metric has been accepted.
  auto fail = [&](const std::string& text) {
    setError(state, text);
    if (graph) closeGraph(state, set, nodeId);
    return false;
  };
  for (const MetricDefinition& metric : definition.metrics) {
    uint32_t address = 0;
    if (const char* e = resolveGraphHost(metric.host, address)) return fail(e);
    DevicePoller* poller = findOrAddPoller(state, address, snmpPort, metric.community);
    if (!poller) return fail("Unable to add device.");
    std::string oid, errorText;
    if (const char* e = metricOid(metric, address, snmpPort, oid, errorText)) return fail(e);
    // The probe shows that the agent answers for this OID and gives the value type, which both the
    // sampler and the graph need.
    SnmpVarBind probe;
    if (!oidFromText(probe, oid.c_str()) ||
        !snmpGet(metric.community.c_str(), address, snmpPort, probe, kGraphSnmpTimeoutMs))
      return fail("Can't contact destination.");
    // The first metric sets the graph's type and later ones must match it, because all series
    // share one vertical scale and one arithmetic.
    if (graph && probe.valueType != graph->valueType) return fail("OID types don't match.");
    if (!acceptedType(probe.valueType)) return fail("Unsupported OID type.");

    int32_t samplerId = -1;
    {
      std::unique_lock<std::mutex> lock = poller->lockForChange();
      // A fitting sampler is shared, so a second graph of the same metric adds no further sampler.
      for (const MetricSampler& s : poller->samplers())
        if (samplerMatches(s, probe, checked.pollIntervalMs, checked.points, probe.valueType)) samplerId = s.id;
      if (samplerId < 0) {
        try {
          poller->samplers().push_back(
              makeMetricSampler(probe, checked.pollIntervalMs, checked.points, probe.valueType));
        } catch (const std::bad_alloc&) {
          // fail may close the graph, which locks every poller that could hold its samplers, this
          // one included; a lock still held here would block for ever.
          lock.unlock();
          return fail("Can't create metric.");
        }
        samplerId = poller->samplers().back().id;
        poller->startOrWake(lock);
      }
    }

    if (!graph) {
      try {
        auto g = std::make_unique<LiveGraph>();
        g->nodeId = nodeId;
        g->graphType = definition.graphType;
        g->bytesToBits = definition.bytesToBits;
        g->name = definition.name.substr(0, 255);
        g->points = checked.points;
        g->pollIntervalMs = checked.pollIntervalMs;
        g->valueType = probe.valueType;
        g->position = position;
        g->position.Y = std::max(g->position.Y, 0.0f);
        std::copy(definition.background, definition.background + 3, g->background);
        std::copy(definition.textColour, definition.textColour + 3, g->textColour);
        set.graphs.push_back(std::move(g));
      } catch (const std::bad_alloc&) {
        // No graph names this sampler yet and fail has none to close, so it is released here.
        releaseSamplers(state, set, {samplerId});
        return fail("Can't add graph to set.");
      }
      graph = set.graphs.back().get();
    }
    LiveGraphMetric m;
    m.name = metric.name.substr(0, 255);
    m.samplerId = samplerId;
    std::copy(metric.colour, metric.colour + 3, m.colour);
    try {
      graph->addMetric(m);
    } catch (const std::bad_alloc&) {
      // If the metric did not get into the graph, closeGraph cannot see its sampler, so it is
      // released here. If only the sample arrays failed to grow, the graph still names it and
      // fail's closeGraph releases it.
      releaseSamplers(state, set, {samplerId});
      return fail("Can't create metric.");
    }
  }
  // Without a driver or a scene the graph still opens and collects samples, just without a picture
  // or a board.
  if (!drawChart(set, *graph)) return fail("Can't add graph to set.");
  if (set.drawing.scene && !buildGraphBoard(*graph, set.drawing.scene)) return fail("Can't add graph to set.");
  return true;
}

void closeGraph(MonitoringState& state, GraphSet& set, uint32_t nodeId) {
  auto it = std::find_if(set.graphs.begin(), set.graphs.end(), [&](const auto& g) { return g->nodeId == nodeId; });
  if (it == set.graphs.end()) return;
  std::vector<int32_t> ids;
  // The ids are gathered before the erase destroys the metrics, and released after it, when only
  // the remaining graphs count as users.
  for (const LiveGraphMetric& m : (*it)->metrics) ids.push_back(m.samplerId);
  dropGraphNodes(set, **it);
  set.graphs.erase(it);
  releaseSamplers(state, set, ids);
}

// The samplers are released once for all graphs, after the set is empty, so each poller is locked
// only once.
void closeAllGraphs(MonitoringState& state, GraphSet& set) {
  std::vector<int32_t> ids;
  for (auto& g : set.graphs) {
    for (const LiveGraphMetric& m : g->metrics) ids.push_back(m.samplerId);
    dropGraphNodes(set, *g);
  }
  set.graphs.clear();
  releaseSamplers(state, set, ids);
}

// Takes away only graphs, boards and textures; pollers and samplers stay as they are.
void dropAllGraphs(GraphSet& set) {
  for (auto& g : set.graphs) dropGraphNodes(set, *g);
  set.graphs.clear();
}

namespace {

bool sameMetric(const MetricDefinition& a, const MetricDefinition& b) {
  return a.metricType == b.metricType && a.name == b.name && a.target == b.target && a.host == b.host &&
         a.community == b.community && std::equal(a.colour, a.colour + 3, b.colour);
}

bool sameDefinition(const GraphDefinition& a, const GraphDefinition& b) {
  // std::equal with both end iterators also compares the number of metrics.
  return a.name == b.name && a.graphType == b.graphType && a.bytesToBits == b.bytesToBits &&
         a.pollIntervalMs == b.pollIntervalMs && a.points == b.points &&
         std::equal(a.background, a.background + 3, b.background) &&
         std::equal(a.textColour, a.textColour + 3, b.textColour) &&
         std::equal(a.metrics.begin(), a.metrics.end(), b.metrics.begin(), b.metrics.end(), sameMetric);
}

}  // namespace

// Matches the unchanged run at the start and the one at the end; what lies between counts as
// removed (-1) when the lengths differ. From A, B, C to A, C: head = 1 and tail = 1, so the map is
// 0, -1, 1.
std::vector<int32_t> definitionIndexMap(const std::vector<GraphDefinition>& before,
                                        const std::vector<GraphDefinition>& after) {
  const size_t n = before.size(), m = after.size(), shorter = std::min(n, m);
  size_t head = 0;
  while (head < shorter && sameDefinition(before[head], after[head])) ++head;
  // The limit keeps an entry out of both runs: from A, A to A the head takes the only match, and
  // the second A maps to -1.
  size_t tail = 0;
  while (tail < shorter - head && sameDefinition(before[n - 1 - tail], after[m - 1 - tail])) ++tail;
  std::vector<int32_t> map(n, -1);
  for (size_t i = 0; i < n; ++i) {
    // With equal lengths every index stays, so an edited definition keeps its open graph.
    if (i < head || n == m) map[i] = static_cast<int32_t>(i);
    else if (i >= n - tail) map[i] = static_cast<int32_t>(i + m - n);
  }
  return map;
}

// Reads the old index back out of the id: 0x08030005 is definition 3 of slot 5. An index outside
// the map counts as removed.
void rekeyElementGraphs(MonitoringState& state, GraphSet& set, int32_t elementSlot,
                        const std::vector<int32_t>& newIndex) {
  auto ofElement = [&](const LiveGraph& g) {
    return (g.nodeId >> 24) == kElementGraphType && (g.nodeId & 0xFFFFu) == static_cast<uint32_t>(elementSlot);
  };
  auto target = [&](const LiveGraph& g) {
    const int32_t old = static_cast<int32_t>(g.nodeId >> 16) - 0x800;
    return old >= 0 && old < static_cast<int32_t>(newIndex.size()) ? newIndex[static_cast<size_t>(old)] : -1;
  };
  // The removed ones close first, while every id is still unique.
  std::vector<uint32_t> closing;
  for (const auto& g : set.graphs)
    if (ofElement(*g) && target(*g) < 0) closing.push_back(g->nodeId);
  // closeGraph erases from the vector, so the ids were collected first instead of closing inside
  // that loop.
  for (uint32_t id : closing) closeGraph(state, set, id);
  // Two graphs may share an id for a moment, as when 0 becomes 1 before 1 becomes 2. That does no
  // harm here, since each graph is visited once and its new id comes from its own old one.
  for (auto& g : set.graphs) {
    if (!ofElement(*g)) continue;
    const uint32_t id = elementGraphId(target(*g), elementSlot);
    if (id == g->nodeId) continue;
    g->nodeId = id;
    // A pick on the board names the graph by its node's id.
    if (g->node) g->node->setID(static_cast<irr::s32>(id));
  }
}

// Only marks the graphs, so one fed by several samplers is drawn once per delivery, in
// redrawMarkedGraphs.
void deliverSamples(GraphSet& set, const MetricSampler& sampler) {
  for (auto& g : set.graphs) {
    for (size_t k = 0; k < g->metrics.size(); ++k) {
      if (g->metrics[k].samplerId != sampler.id) continue;
      const size_t points = static_cast<size_t>(g->points);
      const size_t n = std::min({points, sampler.values.size(), sampler.valid.size()});
      // The newest samples at the end of both arrays.
      const size_t base = k * points + (points - n);
      std::copy(sampler.values.end() - static_cast<std::ptrdiff_t>(n), sampler.values.end(), g->values.begin() + base);
      std::copy(sampler.valid.end() - static_cast<std::ptrdiff_t>(n), sampler.valid.end(), g->valid.begin() + base);
      g->redraw = true;
    }
  }
}

void redrawMarkedGraphs(GraphSet& set) {
  for (auto& g : set.graphs) {
    if (!g->redraw) continue;
    // Cleared whether or not the drawing succeeds; a chart that could not be drawn waits for its
    // next sample.
    g->redraw = false;
    drawChart(set, *g);
  }
}

}  // namespace topo
