#include "net/tcp_check.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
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

  // select() is limited to descriptors below FD_SETSIZE; a busy program may have more open.
  if (s >= FD_SETSIZE) return false;
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::seconds(1);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait{static_cast<time_t>(left.count() / 1000000),
                 static_cast<suseconds_t>(left.count() % 1000000)};
    int ready = select(s + 1, nullptr, &writable, &failed, &wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // Writable also reports a failed attempt on this system: the pending error tells them apart.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    return error == 0 && FD_ISSET(s, &writable);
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
