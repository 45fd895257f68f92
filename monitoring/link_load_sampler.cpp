#include "monitoring/link_load_sampler.h"

#include <algorithm>
#include <cstring>

#include "monitoring/schedule.h"
#include "net/snmp_client.h"
#include "net/snmp_request.h"
#include "net/snmp_walk.h"
#include "platform/ticks.h"

namespace topo {

namespace {

int32_t linkLoadCounter = 0;

constexpr int kMaxInterfaceRows = 65536;  // no real interface table comes near this

// The row whose string value in `columnText` equals the name; -1 none, -2 no answer.
int32_t findRowByName(const char* community, uint32_t address, uint16_t port,
                      const char* columnText, const std::string& name) {
  const SnmpVarBind column(columnText);
  int rowArc = 0;  // the arc after the column's own
  while (oidArc(column, rowArc) >= 0) ++rowArc;
  int32_t found = -1;
  const SnmpWalkResult walk =
      snmpWalk(community, address, port, column, kLinkLoadWalkTimeoutMs, kMaxInterfaceRows,
               [&](const SnmpVarBind& row) {
                 if (row.valueType != kSnmpOctetString) return true;
                 if (static_cast<size_t>(row.valueLength) == name.size() &&
                     (name.empty() || memcmp(row.valueBytes.get(), name.data(), name.size()) == 0)) {
                   found = oidArc(row, rowArc);
                   return false;
                 }
                 return true;
               });
  if (found >= 0) return found;
  return walk.end == SnmpWalkEnd::Failed && walk.rows == 0 ? -2 : -1;
}

// Reads the rows of `count` samplers in one request; false when the agent did not answer.
// `answeredWithError` tells a refusal (tooBig, genErr) from silence.
bool readRows(LinkLoadSampler** batch, int count, uint32_t address, uint16_t port,
              const char* community, bool& answeredWithError) {
  answeredWithError = false;
  SnmpVarBind binds[kLinkLoadLinksPerRequest * kLinkLoadVariables];
  for (int i = 0; i < count; ++i)
    if (!linkLoadVariables(batch[i]->ifIndex, binds + i * kLinkLoadVariables)) return false;
  bool answered = false;
  const bool ok = snmpGetVariables(community, address, port, binds,
                                   static_cast<size_t>(count * kLinkLoadVariables),
                                   kLinkLoadTimeoutMs, nullptr, &answered);
  const uint64_t tick = platform::tickCount();
  if (!ok) {
    answeredWithError = answered;
    return false;
  }
  for (int i = 0; i < count; ++i) {
    LinkLoadSampler& s = *batch[i];
    LinkCounters now;
    if (!readLinkCounters(binds + i * kLinkLoadVariables, tick, now)) {
      // The row is gone (the interface was removed, or renumbered after a restart): look for it
      // again next time.
      s.ifIndex = -1;
      s.last = LinkCounters();
      s.reading = LinkLoadReading();
      continue;
    }
    s.reading = computeLinkLoad(s.last, now);
    s.last = now;
  }
  return true;
}

void markUnknown(LinkLoadSampler& s) {
  s.reading = LinkLoadReading();
  s.last = LinkCounters();
}

}  // namespace

int32_t nextLinkLoadId() { return linkLoadCounter++; }

LinkLoadSampler makeLinkLoadSampler(const std::string& interfaceName, int32_t knownIfIndex,
                                    int32_t intervalMs) {
  LinkLoadSampler s;
  s.id = nextLinkLoadId();
  s.interfaceName = interfaceName;
  s.knownIfIndex = knownIfIndex;
  s.intervalMs = std::max(intervalMs, kLinkLoadMinIntervalMs);
  // Due at once: the first sample only sets the counters' starting point, the second (one
  // interval later) gives the first colour.
  const uint64_t now = platform::tickCount();
  s.lastRunMs = now > static_cast<uint64_t>(s.intervalMs) ? now - static_cast<uint64_t>(s.intervalMs) : 0;
  return s;
}

int32_t findLinkInterfaceRow(const char* community, uint32_t address, uint16_t port,
                             const std::string& name, int32_t knownIfIndex) {
  int32_t row = findRowByName(community, address, port, ".1.3.6.1.2.1.2.2.1.2", name);  // ifDescr
  if (row == -2) return -2;
  if (row < 0) row = findRowByName(community, address, port, ".1.3.6.1.2.1.31.1.1.1.1", name);  // ifName
  if (row >= 0 || row == -2 || knownIfIndex < 0) return row;
  // No name matches: the index the diagram knows, when the agent has a counter in that row.
  SnmpVarBind v(".1.3.6.1.2.1.2.2.1.10");
  if (!oidAppendArc(v, static_cast<uint32_t>(knownIfIndex))) return -1;
  if (!snmpGet(community, address, port, v, kLinkLoadTimeoutMs)) return -2;
  uint32_t octets = 0;
  return varBindCounter32(v, octets) ? knownIfIndex : -1;
}

void sampleLinkLoadsIfDue(std::vector<LinkLoadSampler>& samplers, uint32_t address,
                          uint16_t port, const char* community, uint64_t nowMs,
                          const std::function<bool()>& interrupted) {
  bool silent = false;
  size_t next = 0;
  while (next < samplers.size()) {
    if (interrupted && interrupted()) return;
    // Gathers the next due samplers into one request.
    LinkLoadSampler* batch[kLinkLoadLinksPerRequest];
    int count = 0;
    bool stopAfterBatch = false;
    while (next < samplers.size() && count < kLinkLoadLinksPerRequest) {
      // A change waits for the lock: what is gathered is read, the rest stays due.
      if (interrupted && interrupted()) {
        stopAfterBatch = true;
        break;
      }
      LinkLoadSampler& s = samplers[next++];
      if (!periodDue(s.lastRunMs, static_cast<uint64_t>(std::max(s.intervalMs, 1)), nowMs)) continue;
      s.newData = true;
      ++s.samples;
      if (silent) {
        markUnknown(s);
        continue;
      }
      if (s.ifIndex < 0) {
        s.ifIndex = findLinkInterfaceRow(community, address, port, s.interfaceName, s.knownIfIndex);
        if (s.ifIndex == -2) silent = true;
        if (s.ifIndex < 0) {
          s.ifIndex = -1;
          markUnknown(s);
          continue;
        }
      }
      batch[count++] = &s;
    }
    if (count == 0) {
      if (stopAfterBatch) return;
      continue;
    }
    bool refused = false;
    if (readRows(batch, count, address, port, community, refused)) {
      if (stopAfterBatch) return;
      continue;
    }
    if (!refused) {
      silent = true;
      for (int i = 0; i < count; ++i) markUnknown(*batch[i]);
      if (stopAfterBatch) return;
      continue;
    }
    // The agent refused the whole request (too big for it, or one row it cannot serve): each
    // link is asked on its own.
    for (int i = 0; i < count; ++i) {
      bool alsoRefused = false;
      if (!readRows(batch + i, 1, address, port, community, alsoRefused)) {
        markUnknown(*batch[i]);
        if (!alsoRefused) silent = true;
      }
    }
    if (stopAfterBatch) return;
  }
}

}  // namespace topo
