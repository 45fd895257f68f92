#pragma once
// The one table walk: GETBULK requests of kSnmpWalkRepetitions rows each, stopping exactly where
// a GetNext walk stops: at the first row outside the column, at an identifier that does not
// grow, at endOfMibView. An agent that answers GETBULK with an error (tooBig among them) or with
// no rows is walked on with GetNext from the last row taken, so the rows are the same rows in the
// same order as a GetNext walk gives. An unanswered request ends the walk, as in a GetNext walk.
#include <cstdint>
#include <functional>

#include "net/snmp_pdu.h"

namespace topo {

// Rows asked for per GETBULK request: 25 rows of a typical column fit well inside one
// Ethernet frame's worth of reply, and Net-SNMP's own bulk walk is measured with the same.
constexpr int32_t kSnmpWalkRepetitions = 25;

enum class SnmpWalkEnd {
  Finished,  // the column ended (or the row limit was reached)
  Stopped,   // the row function asked to stop
  Failed,    // a request went unanswered
};

struct SnmpWalkResult {
  SnmpWalkEnd end = SnmpWalkEnd::Failed;
  int rows = 0;          // rows given to the row function
  int requests = 0;      // GetNext and GETBULK requests sent
  int bulkRequests = 0;  // of which GETBULK
  bool fellBack = false; // the walk went on with GetNext
};

// How a walk reaches the agent; tests and discovery's in-process networks put their own in.
// `getBulk` may be empty: the walk then uses GetNext only.
struct SnmpWalkVia {
  std::function<bool(const SnmpVarBind& from, SnmpReplyPdu& reply)> getNext;
  std::function<bool(const SnmpVarBind& from, int32_t repetitions, SnmpReplyPdu& reply)> getBulk;
};

// Gives every row of `column` (identifier and value) to `row` in order; `row` returns false to
// stop. At most `maxRows` rows. With `via` null the agent at address:port is asked through
// snmpRequest (v2c, or SNMPv3 for "@name" communities).
SnmpWalkResult snmpWalk(const char* community, uint32_t address, uint16_t port,
                        const SnmpVarBind& column, int timeoutMs, int maxRows,
                        const std::function<bool(const SnmpVarBind&)>& row,
                        const SnmpWalkVia* via = nullptr);

// Process-wide switch, off by default: while on, snmpWalk asks the network with GetNext only
// (walks through a `via` are left as they are). The benchmark uses it to measure a whole
// discovery both ways; the program never turns it on.
void snmpSetWalkGetNextOnly(bool on);
bool snmpWalkGetNextOnly();

// The same walk with GetNext requests only (the benchmark's and the tests' yardstick).
SnmpWalkResult snmpWalkGetNext(const char* community, uint32_t address, uint16_t port,
                               const SnmpVarBind& column, int timeoutMs, int maxRows,
                               const std::function<bool(const SnmpVarBind&)>& row);

}  // namespace topo
