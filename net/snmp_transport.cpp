/*
 * Sends one datagram and waits for an answer that the caller's `accept` recognises. One deadline
 * covers the whole wait, so refused datagrams use up the time instead of restarting it. The socket
 * lives for a single call, and Closer closes it on every return path.
 */
#include "net/snmp_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "net/snmp_pdu.h"

namespace topo {

bool snmpRoundTrip(const ber::Bytes& request, uint32_t address, uint16_t port, int timeoutMs,
                   const std::function<bool(const uint8_t*, size_t)>& accept) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
      static_cast<ssize_t>(request.size()))
    return false;

  // Zero or negative timeouts still get one millisecond.
  if (timeoutMs < 1) timeoutMs = 1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<uint8_t> reply(kSnmpLargestReply);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now())
                    .count();
    // Fractions are cut off, so less than a whole millisecond left counts as expired. This also
    // keeps a negative timeout, which means waiting forever, away from poll().
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t got = recvfrom(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                           &fromLength);
    if (got <= 0) continue;  // an ICMP error for an earlier datagram, or an empty one
    // The socket is not connected, so any host can send to it. Address and port are both compared
    // in network order.
    if (fromLength < sizeof from || from.sin_family != AF_INET ||
        from.sin_addr.s_addr != address || from.sin_port != to.sin_port)
      continue;
    if (accept(reply.data(), static_cast<size_t>(got))) return true;
  }
}

}  // namespace topo
