#pragma once
// Helpers shared by the network-probe tests: BER building blocks for crafted replies, a fake UDP
// agent on 127.0.0.1, a real snmpd started on a loopback port, and a private network namespace.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/snmp_client.h"
#include "net/snmp_varbind.h"

namespace topo::nettest {

using Bytes = std::vector<uint8_t>;

inline uint32_t ipv4(const char* text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Minimal definite-length BER item, long form when needed.
inline Bytes item(uint8_t tag, const Bytes& content) {
  Bytes out{tag};
  size_t n = content.size();
  if (n < 128) {
    out.push_back(static_cast<uint8_t>(n));
  } else if (n < 256) {
    out.insert(out.end(), {0x81, static_cast<uint8_t>(n)});
  } else {
    out.insert(out.end(), {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

inline Bytes oidBytes(const char* text) {
  SnmpVarBind v(text);
  return Bytes(v.oidBytes.get(), v.oidBytes.get() + v.oidLength);
}

inline Bytes varBindItem(const Bytes& name, uint8_t valueTag, const Bytes& value) {
  return item(0x30, cat({item(0x06, name), item(valueTag, value)}));
}

// A GetResponse with the given request-id content bytes, error-status content and VarBinds.
inline Bytes response(const Bytes& requestId, const Bytes& errorStatus, const Bytes& varBinds,
                      uint8_t pduTag = 0xA2) {
  Bytes pdu = cat({item(0x02, requestId), item(0x02, errorStatus), item(0x02, {0}),
                   item(0x30, varBinds)});
  return item(0x30, cat({item(0x02, {1}), item(0x04, {'p', 'u', 'b'}), item(pduTag, pdu)}));
}

inline Bytes idBytes(uint16_t id) {
  return {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
}

// What a request carried, read by a parser of the tests' own (not the client's encoder).
struct ParsedRequest {
  bool ok = false;
  uint8_t pdu = 0;
  std::string community;
  uint16_t requestId = 0;
  Bytes requestIdContent;
  int maxRepetitions = 0;  // GetBulkRequest only
  Bytes oid;
};

inline bool readTl(const Bytes& b, size_t& pos, uint8_t& tag, size_t& len) {
  if (pos + 2 > b.size()) return false;
  tag = b[pos++];
  uint8_t first = b[pos++];
  if (first < 0x80) {
    len = first;
  } else {
    size_t n = first & 0x7F;
    if (n == 0 || n > 2 || pos + n > b.size()) return false;
    len = 0;
    for (size_t i = 0; i < n; ++i) len = (len << 8) | b[pos++];
  }
  return pos + len <= b.size();
}

inline ParsedRequest parseRequest(const Bytes& b) {
  ParsedRequest r;
  size_t pos = 0, len;
  uint8_t tag;
  if (!readTl(b, pos, tag, len) || tag != 0x30 || pos + len != b.size()) return r;
  if (!readTl(b, pos, tag, len) || tag != 0x02 || len != 1 || b[pos] != 1) return r;
  pos += len;
  if (!readTl(b, pos, tag, len) || tag != 0x04) return r;
  r.community.assign(b.begin() + pos, b.begin() + pos + len);
  pos += len;
  if (!readTl(b, pos, tag, len) || (tag != 0xA0 && tag != 0xA1 && tag != 0xA5) ||
      pos + len != b.size())
    return r;
  r.pdu = tag;
  if (!readTl(b, pos, tag, len) || tag != 0x02) return r;
  r.requestIdContent.assign(b.begin() + pos, b.begin() + pos + len);
  for (size_t i = 0; i < len; ++i) r.requestId = static_cast<uint16_t>((r.requestId << 8) | b[pos + i]);
  pos += len;
  // error-status and error-index are 0; a GetBulkRequest has no non-repeaters and its
  // max-repetitions there.
  if (!readTl(b, pos, tag, len) || tag != 0x02 || len != 1 || b[pos] != 0) return r;
  pos += len;
  if (!readTl(b, pos, tag, len) || tag != 0x02 || len < 1 || len > 2) return r;
  for (size_t i = 0; i < len; ++i) r.maxRepetitions = (r.maxRepetitions << 8) | b[pos + i];
  pos += len;
  if (r.pdu != 0xA5 && r.maxRepetitions != 0) return r;
  if (!readTl(b, pos, tag, len) || tag != 0x30 || pos + len != b.size()) return r;
  if (!readTl(b, pos, tag, len) || tag != 0x30 || pos + len != b.size()) return r;
  if (!readTl(b, pos, tag, len) || tag != 0x06) return r;
  r.oid.assign(b.begin() + pos, b.begin() + pos + len);
  pos += len;
  if (pos + 2 != b.size() || b[pos] != 0x05 || b[pos + 1] != 0x00) return r;
  r.ok = true;
  return r;
}

inline int udpSocket(uint16_t port = 0) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

inline uint16_t boundPort(int s) {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
  return ntohs(a.sin_port);
}

// A UDP agent on 127.0.0.1 that answers each request with whatever `answer` returns. An answer
// may be sent from a second socket (another source port). Requests are kept for inspection.
class FakeAgent {
 public:
  struct Answer {
    Bytes bytes;
    bool fromOtherPort = false;
    bool silent = false;
  };
  using Responder = std::function<Answer(const ParsedRequest&, const Bytes&)>;

  explicit FakeAgent(Responder answer) : answer_(std::move(answer)) {
    socket_ = udpSocket();
    other_ = udpSocket();
    port_ = boundPort(socket_);
    thread_ = std::thread([this] { run(); });
  }
  ~FakeAgent() {
    stop_ = true;
    thread_.join();
    close(socket_);
    close(other_);
  }
  uint16_t port() const { return port_; }
  std::vector<Bytes> requests() {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
  }

 private:
  void run() {
    uint8_t buf[4096];
    while (!stop_) {
      pollfd p{socket_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      sockaddr_in from{};
      socklen_t fl = sizeof from;
      ssize_t n = recvfrom(socket_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
      if (n <= 0) continue;
      Bytes request(buf, buf + n);
      {
        std::lock_guard<std::mutex> g(lock_);
        requests_.push_back(request);
      }
      Answer a = answer_(parseRequest(request), request);
      if (a.silent) continue;
      sendto(a.fromOtherPort ? other_ : socket_, a.bytes.data(), a.bytes.size(), 0,
             reinterpret_cast<sockaddr*>(&from), fl);
    }
  }

  Responder answer_;
  int socket_ = -1, other_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<Bytes> requests_;
  std::thread thread_;
};

// Net-SNMP's snmpd on a free loopback port, with a configuration written here: a read-only
// community, a sysName, and a pass script that serves one value of each type under
// .1.3.6.1.4.1.8072.2.255. The real interface table comes with the agent.
class Snmpd {
 public:
  static constexpr const char* kCommunity = "topotest";
  static constexpr const char* kSysName = "topolumina-agent";
  static constexpr const char* kPassBase = ".1.3.6.1.4.1.8072.2.255";

  // A second community of 255 characters: its item needs the three-byte length form.
  static std::string longCommunity() { return std::string(255, 'L'); }

  // `extraConfig` is appended to the configuration (SNMPv3 users, for example).
  explicit Snmpd(const std::string& extraConfig = std::string()) {
    char dirTemplate[] = "/tmp/topo-snmpd-XXXXXX";
    if (!mkdtemp(dirTemplate)) return;
    dir_ = dirTemplate;
    int probe = udpSocket();
    port_ = boundPort(probe);
    close(probe);
    std::ofstream(dir_ + "/pass.sh")
        << "[ \"$1\" = \"-g\" ] || exit 0\n"
           "b=" << kPassBase << "\n"
           "case \"$2\" in\n"
           "$b.1) printf '%s\\ncounter\\n4000000000\\n' \"$2\";;\n"
           "$b.2) printf '%s\\ncounter64\\n12345678901234567890\\n' \"$2\";;\n"
           "$b.3) printf '%s\\ngauge\\n4294967295\\n' \"$2\";;\n"
           "$b.4) printf '%s\\ntimeticks\\n123456\\n' \"$2\";;\n"
           "$b.5) printf '%s\\nipaddress\\n198.18.7.9\\n' \"$2\";;\n"
           "$b.6) printf '%s\\ninteger\\n-5\\n' \"$2\";;\n"
           "$b.7) printf '%s\\nstring\\nhello world\\n' \"$2\";;\n"
           "esac\n";
    std::ofstream(dir_ + "/agent.conf")
        << "agentaddress udp:127.0.0.1:" << port_ << "\n"
        << "rocommunity " << kCommunity << " 127.0.0.1\n"
        << "rocommunity " << longCommunity() << " 127.0.0.1\n"
        << "sysName " << kSysName << "\n"
        << "pass " << kPassBase << " /bin/sh " << dir_ << "/pass.sh\n"
        << extraConfig;
    start();
  }
  // Starts the agent again after stop(); its persistent folder keeps the engine id and counts
  // one more boot.
  bool start() {
    ready_ = false;
    pid_ = fork();
    if (pid_ == 0) {
      int log = open((dir_ + "/snmpd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      setenv("SNMP_PERSISTENT_DIR", dir_.c_str(), 1);
      setenv("MIBS", "", 1);
      std::string conf = dir_ + "/agent.conf";
      execl("/usr/sbin/snmpd", "snmpd", "-f", "-Lo", "-C", "-c", conf.c_str(), "-M", "/dev/null",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready when it answers sysName; give up after ten seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
      if (snmpGet(kCommunity, address(), port_, v, 100)) {
        ready_ = true;
        break;
      }
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
    }
    return ready_;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    pid_ = -1;
    ready_ = false;
  }
  ~Snmpd() {
    stop();
    if (!dir_.empty()) {
      std::string command = "rm -rf '" + dir_ + "'";
      if (std::system(command.c_str()) != 0) {
      }
    }
  }
  bool ready() const { return ready_; }
  uint16_t port() const { return port_; }
  uint32_t address() const { return ipv4("127.0.0.1"); }
  const std::string& dir() const { return dir_; }

  // Output of one of Net-SNMP's own command-line tools against this agent (numeric OIDs).
  std::string tool(const char* program, const std::string& oid) const {
    std::string command = std::string("MIBS= SNMP_PERSISTENT_DIR='") + dir_ + "' " + program +
                          " -v2c -c " + kCommunity + " -On -M /dev/null 127.0.0.1:" +
                          std::to_string(port_) + " " + oid + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[512];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

 private:
  std::string dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Runs `body` in a child process inside a network namespace of its own: loopback up, the
// benchmarking range 198.18.0.0/15 routed into loopback where nothing answers, and
// net.ipv4.ping_group_range opened to every group. Returns the child's exit status (or -1).
inline int inPrivateNetwork(const std::function<int()>& body, int limitSeconds = 20) {
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(90);
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(s, SIOCGIFFLAGS, &ifr) != 0) _exit(91);
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    if (ioctl(s, SIOCSIFFLAGS, &ifr) != 0) _exit(92);
    rtentry route{};
    auto* dst = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
    dst->sin_family = AF_INET;
    dst->sin_addr.s_addr = ipv4("198.18.0.0");
    auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
    mask->sin_family = AF_INET;
    mask->sin_addr.s_addr = ipv4("255.254.0.0");
    route.rt_flags = RTF_UP;
    char lo[] = "lo";
    route.rt_dev = lo;
    if (ioctl(s, SIOCADDRT, &route) != 0) _exit(93);
    close(s);
    if (FILE* f = fopen("/proc/sys/net/ipv4/ping_group_range", "w")) {
      fputs("0 2147483647", f);
      fclose(f);
    }
    _exit(body());
  }
  if (pid < 0) return -1;
  int status = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(10000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace topo::nettest
