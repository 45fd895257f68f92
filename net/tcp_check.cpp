#include "net/tcp_check.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace topo {

namespace {

bool connectWithin(int s, uint32_t address, uint16_t port) {
  timeval receive{1, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
  int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return false;

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return true;
  if (errno != EINPROGRESS) return false;

  // Wait up to one second for the connection to be established or to fail. poll() stands in for
  // select(): select() cannot watch descriptors from FD_SETSIZE up, which a busy program reaches.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::seconds(1);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{s, POLLOUT, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // Writable also reports a failed attempt: the pending error tells them apart.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    return error == 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP));
  }
}

}  // namespace

bool tcpServiceCheck(uint32_t address, uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s < 0) return false;
  bool connected = connectWithin(s, address, port);
  close(s);
  return connected;
}

}  // namespace topo
