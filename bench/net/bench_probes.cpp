// Prints how the network probes compare with Net-SNMP's and fping's own tools doing the same work
// in the same run, all on loopback against an snmpd started here:
//   - 2,000 sequential snmpGet calls against snmpget (one process per request, like a script);
//   - the ifDescr walk and a walk of all of mib-2 with snmpGetNext against snmpwalk;
//   - what opening one socket per request costs, against one socket kept for all requests;
//   - a ping sweep of 256 loopback addresses against fping on the same addresses;
//   - a ping sweep of a /24 with 5 hosts and 249 silent addresses (a network namespace of its
//     own): pingSweep's one paced socket against the earlier design, rounds of 32 threads each
//     waiting for its slowest echo, and against fping with one try and a 1 s wait.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "net/icmp_echo.h"
#include "net/ping_sweep.h"
#include "net/snmp_client.h"
#include "net/snmp_message.h"
#include "net/snmp_request_id.h"
#include "tests/net/net_test_support.h"

using namespace topo;
using namespace topo::nettest;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The machine is shared, so every figure is the best of a few runs.
constexpr int kRepeats = 3;
template <typename F>
double bestOf(F run) {
  double best = 1e30;
  for (int i = 0; i < kRepeats; ++i) {
    double t = run();
    if (t < best) best = t;
  }
  return best;
}

// Runs a shell command quietly and returns its wall time in seconds (negative when it failed).
double timeCommand(const std::string& command) {
  auto start = Clock::now();
  int rc = std::system((command + " >/dev/null 2>&1").c_str());
  double t = secondsSince(start);
  return rc == 0 ? t : -t;
}

// The best wall time of fping over `list` with one try and a 1 s wait, at its default pace or at
// its fastest (one request per millisecond). fping exits non-zero when any address did not
// answer, so only the time is kept.
double fpingSeconds(const std::string& list, bool fastest) {
  const std::string command = std::string("fping -q -r 0 -t 1000") + (fastest ? " -i 1" : "") + list;
  return bestOf([&] {
    double c = timeCommand(command);
    return c < 0 ? -c : c;
  });
}

std::string netSnmpTool(const Snmpd& agent, const char* tool) {
  return std::string("MIBS= SNMP_PERSISTENT_DIR='") + agent.dir() + "' " + tool + " -v2c -c " +
         Snmpd::kCommunity + " -On -M /dev/null -r 0 -t 2 127.0.0.1:" +
         std::to_string(agent.port());
}

// One GetRequest over a socket that stays open: the client's own encoder and decoder, so only
// the socket handling differs from snmpGet.
bool getOnSocket(int s, const Snmpd& agent, SnmpVarBind& v) {
  uint8_t request[kSnmpRequestLimit], reply[kSnmpReceiveBuffer];
  uint16_t id = snmpTakeRequestId();
  size_t n = snmpEncodeRequest(SnmpPdu::Get, Snmpd::kCommunity, id, v, request);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = agent.address();
  to.sin_port = htons(agent.port());
  if (sendto(s, request, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) != (ssize_t)n)
    return false;
  ssize_t got = recv(s, reply, sizeof reply, 0);
  return got > 0 && snmpDecodeReply(reply, static_cast<size_t>(got), SnmpPdu::Get, id, v);
}

// Walks a subtree; a value of any type counts as a row. An agent at the end of its MIB answers
// endOfMibView with the name it was asked, so a name that did not advance ends the walk too.
int walk(const Snmpd& agent, const char* column) {
  SnmpVarBind base(column), cursor(column), previous(column);
  int rows = 0;
  while (snmpGetNext(Snmpd::kCommunity, agent.address(), agent.port(), cursor, 2000) &&
         oidCompare(base, cursor) == kOidOtherInSubtree && oidCompare(previous, cursor) != kOidEqual) {
    ++rows;
    previous = cursor;
  }
  return rows;
}

// The same two ways of sending against an agent of our own that answers at once, which leaves
// only the client's side of the socket handling.
void clientSideSocketCost(int count) {
  FakeAgent fake([](const ParsedRequest& r, const Bytes&) {
    FakeAgent::Answer a;
    a.bytes = response(r.requestIdContent, {0}, varBindItem(r.oid, 0x04, {'n', 'a', 'm', 'e'}));
    return a;
  });
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  int good = 0;
  double perRequest = bestOf([&] {
    good = 0;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i)
      good += snmpGet("public", ipv4("127.0.0.1"), fake.port(), v, 2000) ? 1 : 0;
    return secondsSince(start);
  }) / count;

  int s = udpSocket();
  timeval tv{2, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = ipv4("127.0.0.1");
  to.sin_port = htons(fake.port());
  int kept = 0;
  double perKept = bestOf([&] {
    kept = 0;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      uint8_t request[kSnmpRequestLimit], reply[kSnmpReceiveBuffer];
      uint16_t id = snmpTakeRequestId();
      size_t n = snmpEncodeRequest(SnmpPdu::Get, "public", id, v, request);
      sendto(s, request, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      ssize_t got = recv(s, reply, sizeof reply, 0);
      kept += got > 0 && snmpDecodeReply(reply, static_cast<size_t>(got), SnmpPdu::Get, id, v);
    }
    return secondsSince(start);
  }) / count;
  close(s);
  printf("against an in-process agent: snmpGet %.1f us, one kept socket %.1f us per request "
         "(%d/%d answered)\n\n",
         perRequest * 1e6, perKept * 1e6, good, kept);
}


// A /24 of which 5 hosts answer (addresses of a private network's own) and 249 are silent.
// Prints from a child process in that network; returns false when it could not be made.
bool sweepOfASlash24() {
  int status = inPrivateNetwork(
      [] {
        const int live[] = {1, 2, 77, 200, 254};
        for (int h : live) {
          std::string command = "ip addr add 198.18.5." + std::to_string(h) + "/32 dev lo";
          if (std::system(command.c_str()) != 0) return 1;
        }
        std::vector<PingTarget> targets(254);
        std::string list;
        for (int i = 0; i < 254; ++i) {
          std::string text = "198.18.5." + std::to_string(i + 1);
          targets[i].address = ipv4(text.c_str());
          list += " " + text;
        }
        auto answeredOf = [&targets] {
          int n = 0;
          for (const auto& t : targets) n += t.reply;
          return n;
        };
        uint8_t done = 0;
        double paced = bestOf([&] {
          auto start = Clock::now();
          pingSweep(254, targets.data(), done);
          return secondsSince(start);
        });
        int pacedAnswered = answeredOf();
        // The earlier design: every echo on a thread of its own, 32 at a time, each round
        // waiting for its slowest member.
        PingSweepProbe rounds;
        rounds.address = [&targets](int i) { return targets[i].address; };
        rounds.setReply = [&targets](int i, bool a) { targets[i].reply = a ? 1 : 0; };
        rounds.ping = pingHost;
        uint8_t roundsDone = 0;
        double threaded = bestOf([&] {
          auto start = Clock::now();
          pingSweepWith(254, rounds, roundsDone);
          return secondsSince(start);
        });
        int threadedAnswered = answeredOf();
        double fping = fpingSeconds(list, false);
        double fpingFast = fpingSeconds(list, true);
        printf("ping sweep of a /24, 5 hosts answering and 249 silent (target about 1.5 s):\n");
        printf("  pingSweep, one socket, one echo per %d us: %.3f s (%d answered, done %d)\n",
               kPingSweepGapMicroseconds, paced, pacedAnswered, done);
        printf("  earlier design, rounds of %d threads:     %.3f s (%d answered, done %d)\n",
               kPingSweepParallel, threaded, threadedAnswered, roundsDone);
        printf("  fping -r 0 -t 1000: %.3f s, fping -r 0 -t 1000 -i 1: %.3f s\n", fping, fpingFast);
        printf("  ratio rounds / pingSweep: %.1fx, pingSweep / fping: %.2fx, "
               "pingSweep / fping -i 1: %.2fx\n",
               threaded / paced, paced / fping, paced / fpingFast);
        fflush(stdout);
        return 0;
      },
      180);
  return status == 0;
}

}  // namespace

int main() {
  Snmpd agent;
  if (!agent.ready()) {
    fprintf(stderr, "snmpd did not start\n");
    return 1;
  }
  printf("Network probes on loopback (snmpd port %u), best of %d runs each\n\n", agent.port(),
         kRepeats);

  // --- 2,000 sequential GetRequests ---
  const int kGets = 2000;
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  int good = 0;
  double ours = bestOf([&] {
    good = 0;
    auto start = Clock::now();
    for (int i = 0; i < kGets; ++i)
      good += snmpGet(Snmpd::kCommunity, agent.address(), agent.port(), v, 2000) ? 1 : 0;
    return secondsSince(start);
  });

  const int kProcesses = 100;  // snmpget starts a process per request; 2,000 would take minutes
  std::string get = netSnmpTool(agent, "snmpget") + " .1.3.6.1.2.1.1.5.0";
  double theirs = 0;
  int theirsGood = 0;
  for (int i = 0; i < kProcesses; ++i) {
    double t = timeCommand(get);
    theirs += t < 0 ? -t : t;
    theirsGood += t > 0 ? 1 : 0;
  }
  double perOurs = ours / kGets, perTheirs = theirs / kProcesses;
  printf("snmpGet x %d: %.3f s, %.1f us per request (%d answered)\n", kGets, ours, perOurs * 1e6,
         good);
  printf("snmpget x %d processes: %.3f s, %.1f us per request (%d answered); %d would take %.1f s\n",
         kProcesses, theirs, perTheirs * 1e6, theirsGood, kGets, perTheirs * kGets);
  printf("  ratio snmpget / snmpGet per request: %.1fx\n\n", perTheirs / perOurs);

  // --- One socket per request: the cost ---
  int s = udpSocket();
  timeval tv{2, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  int kept = 0;
  double oneSocket = bestOf([&] {
    kept = 0;
    auto start = Clock::now();
    for (int i = 0; i < kGets; ++i) kept += getOnSocket(s, agent, v) ? 1 : 0;
    return secondsSince(start);
  });
  close(s);
  double openClose = bestOf([&] {
    auto start = Clock::now();
    for (int i = 0; i < kGets; ++i) {
      int t = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
      setsockopt(t, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      close(t);
    }
    return secondsSince(start);
  });
  printf("one socket kept for %d requests: %.3f s, %.1f us per request (%d answered)\n", kGets,
         oneSocket, oneSocket / kGets * 1e6, kept);
  printf("  a socket per request costs %.1f us more per request (%.0f%%); socket+setsockopt+close "
         "alone: %.1f us\n\n",
         (ours - oneSocket) / kGets * 1e6, (ours - oneSocket) / oneSocket * 100,
         openClose / kGets * 1e6);
  clientSideSocketCost(kGets);

  // --- Walks ---
  struct Walk {
    const char* name;
    const char* column;
  } walks[] = {{"ifDescr column", ".1.3.6.1.2.1.2.2.1.2"}, {"all of mib-2", ".1.3.6.1.2.1"}};
  for (const auto& w : walks) {
    int rows = 0;
    double t = bestOf([&] {
      auto start = Clock::now();
      rows = walk(agent, w.column);
      return secondsSince(start);
    });
    double tw = bestOf([&] {
      double c = timeCommand(netSnmpTool(agent, "snmpwalk") + " " + w.column);
      return c < 0 ? -c : c;
    });
    printf("walk of %s: snmpGetNext %d rows in %.3f s (%.1f us per row); snmpwalk %.3f s\n",
           w.name, rows, t, rows ? t / rows * 1e6 : 0.0, tw);
    printf("  ratio snmpwalk / ours: %.1fx\n", tw / t);
  }
  double startup = timeCommand(std::string("MIBS= snmpget -V"));
  if (startup < 0) startup = -startup;
  printf("  (starting a Net-SNMP tool alone takes %.3f s here)\n\n", startup);

  // --- Ping sweep of 256 loopback addresses ---
  std::vector<PingTarget> targets(256);
  std::string list;
  for (int i = 0; i < 256; ++i) {
    char text[32];
    snprintf(text, sizeof text, "127.0.1.%d", i);
    targets[i].address = ipv4(text);
    list += std::string(" ") + text;
  }
  uint8_t done = 0;
  double sweep = bestOf([&] {
    auto start = Clock::now();
    pingSweep(256, targets.data(), done);
    return secondsSince(start);
  });
  int answered = 0;
  for (const auto& t : targets) answered += t.reply;
  // fping's default spacing of 10 ms between requests dominates; -i 1 is its fastest pace.
  double fping = fpingSeconds(list, false);
  double fpingFast = fpingSeconds(list, true);
  printf("ping sweep of 256 loopback addresses: pingSweep %.3f s (%d answered, done %d); "
         "fping %.3f s, fping -i 1 %.3f s\n",
         sweep, answered, done, fping, fpingFast);
  printf("  ratio pingSweep / fping: %.2fx, pingSweep / fping -i 1: %.2fx\n\n", sweep / fping,
         sweep / fpingFast);
  fflush(stdout);
  if (!sweepOfASlash24()) printf("ping sweep of a /24: no private network namespace here\n");
  return 0;
}
