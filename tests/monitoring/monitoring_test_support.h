#pragma once
// Helpers of the monitoring tests on top of the probe tests' fixtures: a TCP listener on
// 127.0.0.1 that counts the connections it is offered, and var-binds with crafted values.
#include <atomic>
#include <thread>

#include "tests/net/net_test_support.h"

namespace topo::montest {

using namespace nettest;

// Accepts and closes every connection on a free loopback port, counting them.
class TcpListener {
 public:
  TcpListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ipv4("127.0.0.1");
    if (bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(socket_, 64) != 0)
      return;
    socklen_t l = sizeof a;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &l);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int c = accept(socket_, nullptr, nullptr);
        if (c >= 0) {
          ++accepted_;
          close(c);
        }
      }
    });
  }
  ~TcpListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(socket_);
  }
  uint16_t port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  int socket_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
inline uint16_t closedTcpPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ipv4("127.0.0.1");
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t l = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
  close(s);
  return ntohs(a.sin_port);
}

// A var-bind holding a decoded value as the client stores it: 32-bit types in 4 native bytes,
// Counter64 in 8, strings as their bytes.
inline SnmpVarBind valueOf(uint8_t type, uint64_t number) {
  SnmpVarBind v(".1.3.6.1.4.1.8072.2.255.1");
  if (type == kSnmpCounter64) {
    v.setValue(type, reinterpret_cast<const uint8_t*>(&number), 8);
  } else if (type == kSnmpOctetString) {
    v.setValue(type, reinterpret_cast<const uint8_t*>("12"), 2);
  } else if (type == kSnmpNull) {
    v.clearValue();
  } else {
    auto n32 = static_cast<uint32_t>(number);
    v.setValue(type, reinterpret_cast<const uint8_t*>(&n32), 4);
  }
  return v;
}

}  // namespace topo::montest
