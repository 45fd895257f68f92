#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// A UDP port on a loopback address that takes requests and never answers them: a discovery run
// asking it waits out its time-outs, so the run is still going while a test looks.
class SilentAgent {
 public:
  SilentAgent(uint32_t address, uint16_t port) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~SilentAgent() {
    if (fd_ >= 0) close(fd_);
  }
  SilentAgent(const SilentAgent&) = delete;
  SilentAgent& operator=(const SilentAgent&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
