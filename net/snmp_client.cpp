/*
 * Performs a single SNMP Get or GetNext and leaves the answer in the caller's var-bind. A
 * community starting with '@' goes through snmpRequest; any other, null included, goes to the
 * plain exchange, whose encoder refuses null. That exchange opens a socket of its own for each
 * call, sends one datagram, waits for one and decodes it against the same request id.
 */
#include "net/snmp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "net/snmp_message.h"
#include "net/snmp_request.h"
#include "net/snmp_request_id.h"

namespace topo {

namespace {

// Closes the descriptor on every return path of exchange. Copying is disabled because two owners
// would close the same descriptor twice.
class SocketHandle {
 public:
  explicit SocketHandle(int fd) : fd_(fd) {}
  ~SocketHandle() {
    if (fd_ >= 0) close(fd_);
  }
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool exchange(SnmpPdu pdu, const char* community, uint32_t address, uint16_t port,
              SnmpVarBind& varBind, int timeoutMs) {
  // The encoder returns 0 for a message above kSnmpRequestLimit, so a request that gets past the
  // size check fits here.
  uint8_t request[kSnmpRequestLimit];
  uint16_t requestId = snmpTakeRequestId();
  size_t requestSize = snmpEncodeRequest(pdu, community, requestId, varBind, request);
  if (requestSize == 0) return false;

  SocketHandle s(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (s.get() < 0) return false;
  // A zero time-out would make SO_RCVTIMEO wait for ever: the shortest wait we allow is 1 ms.
  if (timeoutMs < 1) timeoutMs = 1;
  // tv_usec has to stay below one million, hence the split: 1500 ms becomes 1 s and 500000
  // microseconds.
  timeval tv{};
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  if (setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return false;

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  if (sendto(s.get(), request, requestSize, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
      static_cast<ssize_t>(requestSize))
    return false;

  uint8_t reply[kSnmpReceiveBuffer];
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  // One datagram is taken; if it fails the sender check or the decoding, the call ends with false.
  ssize_t got = recvfrom(s.get(), reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from),
                         &fromLength);
  if (got <= 0) return false;
  // Only the agent we asked may answer.
  if (fromLength < sizeof from || from.sin_family != AF_INET || from.sin_addr.s_addr != address ||
      from.sin_port != to.sin_port)
    return false;
  return snmpDecodeReply(reply, static_cast<size_t>(got), pdu, requestId, varBind);
}

// The same request for an "@name" community, through SNMPv3 with that profile.
bool exchangeV3(SnmpPdu pdu, const char* community, uint32_t address, uint16_t port,
                SnmpVarBind& varBind, int timeoutMs) {
  SnmpReplyPdu reply;
  const uint8_t tag = pdu == SnmpPdu::Get ? kSnmpPduGet : kSnmpPduGetNext;
  if (!snmpRequest(community, address, port, tag, 0, varBind, timeoutMs, reply) ||
      reply.errorStatus != 0)
    return false;
  for (SnmpReplyBind& b : reply.binds) {
    // A Get accepts only the identifier it asked for, while a GetNext takes the first bind,
    // whatever its name.
    if (pdu == SnmpPdu::Get && oidCompare(varBind, b.varBind) != kOidEqual) continue;
    if (!varBind.setOid(b.varBind.oidBytes.get(), b.varBind.oidLength) ||
        !varBind.setValue(b.varBind.valueType, b.varBind.valueBytes.get(),
                          b.varBind.valueLength)) {
      // setOid may have succeeded before setValue failed, so the old value must not stay beside a
      // new identifier.
      varBind.clearValue();
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace

bool snmpGet(const char* community, uint32_t address, uint16_t port, SnmpVarBind& varBind,
             int timeoutMs) {
  if (community && community[0] == '@')
    return exchangeV3(SnmpPdu::Get, community, address, port, varBind, timeoutMs);
  return exchange(SnmpPdu::Get, community, address, port, varBind, timeoutMs);
}

bool snmpGetNext(const char* community, uint32_t address, uint16_t port, SnmpVarBind& varBind,
                 int timeoutMs) {
  if (community && community[0] == '@')
    return exchangeV3(SnmpPdu::GetNext, community, address, port, varBind, timeoutMs);
  return exchange(SnmpPdu::GetNext, community, address, port, varBind, timeoutMs);
}

}  // namespace topo
