#include "net/snmp_request.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "net/snmp_message.h"
#include "net/snmp_profiles.h"
#include "net/snmp_request_id.h"
#include "net/snmp_transport.h"
#include "net/snmp_v3.h"

namespace topo {

namespace {

thread_local std::string tLastProblem;

// Each agent's SNMPv3 problem goes to standard error once, when it changes (pollers ask every
// few seconds); a success clears it. Problem texts never hold a passphrase.
void noteProblem(uint32_t address, uint16_t port, const std::string& problem) {
  static std::mutex lock;
  static std::map<std::pair<uint32_t, uint16_t>, std::string> last;
  std::lock_guard<std::mutex> g(lock);
  std::string& before = last[{address, port}];
  if (before == problem) return;
  before = problem;
  if (problem.empty()) return;
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&address);
  fprintf(stderr, "topolumina: %u.%u.%u.%u:%u: %s\n", a[0], a[1], a[2], a[3], port,
          problem.c_str());
}

}  // namespace

namespace {

// Sends an encoded request PDU through v2c, or SNMPv3 for "@name" communities, and takes the
// Response whose request-id matches.
bool exchangePdu(const char* community, uint32_t address, uint16_t port, const ber::Bytes& pdu,
                 uint16_t requestId, int timeoutMs, SnmpReplyPdu& reply) {
  const std::string profileName = snmpProfileNameOf(community);
  if (community[0] == '@') {
    SnmpProfile profile;
    if (!snmpFindProfile(profileName, profile)) {
      tLastProblem = "SNMPv3 profile \"" + profileName + "\" not found.";
      noteProblem(address, port, tLastProblem);
      return false;
    }
    const bool ok =
        snmpV3Exchange(profile, address, port, pdu, requestId, timeoutMs, reply, tLastProblem);
    noteProblem(address, port, tLastProblem);
    return ok;
  }
  ber::Bytes request;
  if (!snmpEncodeV2cMessage(community, pdu, request)) return false;
  return snmpRoundTrip(request, address, port, timeoutMs, [&](const uint8_t* d, size_t n) {
    SnmpReplyPdu got;
    // Matched on 16 bits: agents answering the v2c Get and GetNext's two-byte request-id from
    // 0x8000 up echo it as a negative number.
    if (!snmpDecodeV2cMessage(d, n, got) || got.tag != kSnmpPduResponse ||
        (got.requestId & 0xFFFF) != requestId)
      return false;
    reply = std::move(got);
    return true;
  });
}

}  // namespace

bool snmpRequest(const char* community, uint32_t address, uint16_t port, uint8_t pduTag,
                 int32_t repetitions, const SnmpVarBind& varBind, int timeoutMs,
                 SnmpReplyPdu& reply) {
  tLastProblem.clear();
  if (!community || varBind.oidLength <= 0 || varBind.oidLength > kSnmpOidLimit ||
      !varBind.oidBytes)
    return false;
  const uint16_t requestId = snmpTakeRequestId();
  const ber::Bytes pdu = snmpEncodePdu(pduTag, requestId, 0,
                                       pduTag == kSnmpPduGetBulk ? repetitions : 0, varBind);
  return exchangePdu(community, address, port, pdu, requestId, timeoutMs, reply);
}

bool snmpGetVariables(const char* community, uint32_t address, uint16_t port,
                      SnmpVarBind* varBinds, size_t count, int timeoutMs, uint8_t* tags,
                      bool* answered) {
  tLastProblem.clear();
  if (answered) *answered = false;
  if (!community || !varBinds || count == 0 || count > kSnmpMostRequestVariables) return false;
  for (size_t i = 0; i < count; ++i)
    if (varBinds[i].oidLength <= 0 || varBinds[i].oidLength > kSnmpOidLimit ||
        !varBinds[i].oidBytes)
      return false;
  const uint16_t requestId = snmpTakeRequestId();
  const ber::Bytes pdu = snmpEncodePduList(kSnmpPduGet, requestId, varBinds, count);
  SnmpReplyPdu reply;
  if (!exchangePdu(community, address, port, pdu, requestId, timeoutMs, reply)) return false;
  if (answered) *answered = true;
  if (reply.errorStatus != 0 || reply.binds.size() != count) return false;
  // A reply whose variables are not the ones asked for, in order, is not this request's answer.
  for (size_t i = 0; i < count; ++i)
    if (oidCompare(varBinds[i], reply.binds[i].varBind) != kOidEqual) return false;
  for (size_t i = 0; i < count; ++i) {
    const SnmpVarBind& got = reply.binds[i].varBind;
    if (!varBinds[i].setValue(got.valueType, got.valueBytes.get(), got.valueLength)) {
      varBinds[i].clearValue();
      if (tags) tags[i] = kSnmpNull;
      continue;
    }
    if (tags) tags[i] = reply.binds[i].tag;
  }
  return true;
}

const char* snmpLastProblem() { return tLastProblem.c_str(); }

}  // namespace topo
