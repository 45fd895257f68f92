/*
 * Walks one SNMP column and hands each accepted row to a callback. Walk holds the state: run sends
 * the requests and passes the rows of a reply to take, which checks a row, moves the cursor to it
 * and decides whether to go on. The next request starts from that cursor, so the change from bulk
 * to single-row requests neither loses nor repeats a row. snmpWalk and snmpWalkGetNext share all
 * this and differ in how requests are sent.
 */
#include "net/snmp_walk.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "net/snmp_request.h"

namespace topo {

namespace {

std::atomic<bool> gGetNextOnly{false};

// The sub-identifiers after the first byte, for ordering two identifiers; false when the last
// one runs past the end.
bool arcsOf(const SnmpVarBind& v, std::vector<uint32_t>& out) {
  out.clear();
  if (v.oidLength <= 0 || !v.oidBytes) return false;
  out.push_back(v.oidBytes[0]);
  uint32_t value = 0;
  bool open = false;
  for (int32_t i = 1; i < v.oidLength; ++i) {
    const uint8_t b = v.oidBytes[i];
    // Seven bits per byte, high group first, the top bit saying that more follow: 0x82 0x37 gives
    // 2, then 2 * 128 + 55 = 311.
    value = (value << 7) | (b & 0x7Fu);
    open = (b & 0x80) != 0;
    if (!open) {
      out.push_back(value);
      value = 0;
    }
  }
  return !open;
}

class Walk {
 public:
  Walk(const SnmpVarBind& column, int maxRows, const std::function<bool(const SnmpVarBind&)>& row)
      : column_(column), cursor_(column), maxRows_(maxRows), row_(row) {
    arcsOf(column_, previous_);
  }

  // Takes one row of a reply. False when the walk ends here (result_.end says how).
  bool take(const SnmpReplyBind& bind) {
    // arcsOf must come before the comparison, as it fills next_. The comparison is strict: a row
    // equal to the last one also ends the walk, so an agent that repeats itself cannot keep it
    // looping.
    if (bind.tag == kSnmpEndOfMibView ||
        oidCompare(column_, bind.varBind) != kOidOtherInSubtree ||
        !arcsOf(bind.varBind, next_) ||
        !std::lexicographical_compare(previous_.begin(), previous_.end(), next_.begin(),
                                      next_.end())) {
      result_.end = SnmpWalkEnd::Finished;
      return false;
    }
    std::swap(previous_, next_);
    cursor_ = bind.varBind;
    ++result_.rows;
    if (!row_(bind.varBind)) {
      result_.end = SnmpWalkEnd::Stopped;
      return false;
    }
    if (result_.rows >= maxRows_) {
      result_.end = SnmpWalkEnd::Finished;
      return false;
    }
    return true;
  }

  SnmpWalkResult run(const SnmpWalkVia& via) {
    bool bulk = static_cast<bool>(via.getBulk);
    if (maxRows_ <= 0) {
      result_.end = SnmpWalkEnd::Finished;
      return result_;
    }
    for (;;) {
      SnmpReplyPdu reply;
      if (bulk) {
        ++result_.requests;
        ++result_.bulkRequests;
        // Near the limit just the missing rows are asked for: with maxRows_ 30 and 25 rows taken,
        // min(25, max(1, 5)) gives 5.
        const int32_t repetitions =
            std::min<int32_t>(kSnmpWalkRepetitions, std::max(1, maxRows_ - result_.rows));
        if (!via.getBulk(cursor_, repetitions, reply)) {
          // Silence ends the walk as it ends a GetNext walk: asking again one row at a time
          // would only double the wait for an agent that is gone.
          result_.end = SnmpWalkEnd::Failed;
          return result_;
        }
        if (reply.errorStatus == 0 && !reply.binds.empty()) {
          for (const SnmpReplyBind& b : reply.binds)
            if (!take(b)) return result_;
          continue;
        }
        // Refused (tooBig, genErr, ...) or answered with no rows: the rest of the walk asks one
        // row at a time.
        bulk = false;
        // This round goes on to GetNext from the unchanged cursor; the refused request stays
        // counted.
        result_.fellBack = true;
        reply = SnmpReplyPdu();
      }
      ++result_.requests;
      // With no simpler request left to try, an error status or an empty reply ends the walk as
      // Failed, even after rows were given.
      if (!via.getNext(cursor_, reply) || reply.errorStatus != 0 || reply.binds.empty()) {
        result_.end = SnmpWalkEnd::Failed;
        return result_;
      }
      if (!take(reply.binds[0])) return result_;
    }
  }

 private:
  // column_ and row_ refer to the caller's objects, which must outlive the Walk; cursor_ is a copy
  // because it moves.
  const SnmpVarBind& column_;
  SnmpVarBind cursor_;
  int maxRows_;
  const std::function<bool(const SnmpVarBind&)>& row_;
  std::vector<uint32_t> previous_, next_;
  SnmpWalkResult result_;
};

SnmpWalkVia networkVia(const char* community, uint32_t address, uint16_t port, int timeoutMs,
                       bool bulk) {
  SnmpWalkVia via;
  // The lambda copies the pointer, not the text, so community must stay valid while the via is in
  // use.
  via.getNext = [=](const SnmpVarBind& from, SnmpReplyPdu& reply) {
    return snmpRequest(community, address, port, kSnmpPduGetNext, 0, from, timeoutMs, reply);
  };
  if (bulk) {
    via.getBulk = [=](const SnmpVarBind& from, int32_t repetitions, SnmpReplyPdu& reply) {
      return snmpRequest(community, address, port, kSnmpPduGetBulk, repetitions, from, timeoutMs,
                         reply);
    };
  }
  return via;
}

}  // namespace

SnmpWalkResult snmpWalk(const char* community, uint32_t address, uint16_t port,
                        const SnmpVarBind& column, int timeoutMs, int maxRows,
                        const std::function<bool(const SnmpVarBind&)>& row,
                        const SnmpWalkVia* via) {
  Walk walk(column, maxRows, row);
  if (via) return walk.run(*via);
  // The switch is read once per walk, so changing it leaves a running walk as it is.
  return walk.run(networkVia(community, address, port, timeoutMs, !gGetNextOnly.load()));
}

void snmpSetWalkGetNextOnly(bool on) { gGetNextOnly = on; }
bool snmpWalkGetNextOnly() { return gGetNextOnly.load(); }

SnmpWalkResult snmpWalkGetNext(const char* community, uint32_t address, uint16_t port,
                               const SnmpVarBind& column, int timeoutMs, int maxRows,
                               const std::function<bool(const SnmpVarBind&)>& row) {
  Walk walk(column, maxRows, row);
  return walk.run(networkVia(community, address, port, timeoutMs, false));
}

}  // namespace topo
