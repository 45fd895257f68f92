// TCP service check: an open port, a closed one that resets, and a filtered one that stays silent.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

#include "net/tcp_check.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;
using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The zeroed address asks for port 0, so the kernel picks a free port and getsockname() reads it
// back into port. The caller owns the returned descriptor; on failure the result is -1 and port
// keeps its old value.
int tcpListener(uint16_t& port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ipv4("127.0.0.1");
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0) {
    close(s);
    return -1;
  }
  socklen_t l = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
  port = ntohs(a.sin_port);
  return s;
}

TEST(TcpServiceCheck, TellsAnOpenPortFromAClosedOne) {
  uint16_t open = 0;
  int listener = tcpListener(open);
  ASSERT_GE(listener, 0);
  EXPECT_TRUE(tcpServiceCheck(ipv4("127.0.0.1"), open));
  // The check really connected: the connection waits in the listener's queue.
  pollfd p{listener, POLLIN, 0};
  // The wait is bounded because accept() on this blocking socket would hang the test if no
  // connection had arrived.
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  int accepted = accept(listener, nullptr, nullptr);
  EXPECT_GE(accepted, 0);
  if (accepted >= 0) close(accepted);

  uint16_t closedPort = 0;
  // Binding and closing at once yields a port number with no listener behind it, so the connect is
  // refused instead of timing out.
  int gone = tcpListener(closedPort);
  close(gone);
  auto start = Clock::now();
  EXPECT_FALSE(tcpServiceCheck(ipv4("127.0.0.1"), closedPort));
  EXPECT_LT(msSince(start), 900);  // a reset answers at once
  EXPECT_FALSE(tcpServiceCheck(ipv4("127.0.0.1"), 0));

  close(listener);
  EXPECT_FALSE(tcpServiceCheck(ipv4("127.0.0.1"), open));
}

TEST(TcpServiceCheck, ManyChecksLeaveNoSocketsOpen) {
  uint16_t port = 0;
  int listener = tcpListener(port);
  ASSERT_GE(listener, 0);
  auto countFds = [] {
    int n = 0;
    for (int fd = 0; fd < 4096; ++fd)
      if (fcntl(fd, F_GETFD) != -1) ++n;
    return n;
  };
  int before = countFds();
  for (int i = 0; i < 50; ++i) {
    tcpServiceCheck(ipv4("127.0.0.1"), port);
    // Taking each connection keeps the queue of 8 from filling over 50 checks; closing it matters
    // because both ends live in this process and would be counted.
    int c = accept(listener, nullptr, nullptr);
    if (c >= 0) close(c);
  }
  uint16_t closedPort = 0;
  int gone = tcpListener(closedPort);
  close(gone);
  for (int i = 0; i < 50; ++i) tcpServiceCheck(ipv4("127.0.0.1"), closedPort);
  EXPECT_EQ(countFds(), before);
  close(listener);
}

TEST(TcpServiceCheck, WorksWhenManyDescriptorsAreOpen) {
  // A program with many monitors, files and sockets hands out descriptors above 1024, where
  // select() could not watch them.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < 1200) {
    // The soft limit goes no higher than the hard one: a hard limit of 4096 gives 2048, while one
    // of 1024 gives 1024 and the test is skipped.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2048);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur < 1200) GTEST_SKIP() << "cannot open 1200 descriptors here";
  std::vector<int> filler;
  while (filler.empty() || filler.back() < 1100) filler.push_back(dup(0));
  uint16_t port = 0;
  int listener = tcpListener(port);
  // dup() hands out the lowest free number, so the filler has closed the gaps up to 1100 and the
  // listener lands above them.
  ASSERT_GE(listener, 1024);
  EXPECT_TRUE(tcpServiceCheck(ipv4("127.0.0.1"), port));
  close(listener);
  for (int fd : filler) close(fd);
}

TEST(TcpServiceCheck, FilteredPortFailsAfterOneSecond) {
  int status = inPrivateNetwork([] {
    auto start = Clock::now();
    if (tcpServiceCheck(ipv4("198.18.0.1"), 80)) return 1;
    long took = msSince(start);
    // A failure before 950 ms means the connect was rejected, not left to time out. Each failure
    // has its own number, so the status tells which limit broke.
    if (took < 950) return 2;
    if (took > 3000) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace topo
