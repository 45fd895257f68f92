// ICMP echo: loopback answers, a silent address does not, only a reply from the target counts,
// both socket kinds work, and the classification of received packets.
#include <gtest/gtest.h>
#include <netinet/ip.h>

#include <chrono>

#include "net/icmp_echo.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;
using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST(IcmpEcho, RequestCarriesThe32DataBytesAndAValidChecksum) {
  uint8_t packet[64];
  size_t n = icmpBuildEcho(0xBEEF, 0x0102, packet);
  // 8 bytes of ICMP header plus the 32 data bytes.
  ASSERT_EQ(n, 40u);
  EXPECT_EQ(packet[0], 8);
  EXPECT_EQ(packet[1], 0);
  EXPECT_EQ(Bytes(packet + 4, packet + 8), (Bytes{0xBE, 0xEF, 0x01, 0x02}));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(packet[8 + i], i);
  EXPECT_EQ(icmpChecksum(packet, n), 0);  // a correct checksum sums to zero
  packet[20] ^= 1;
  EXPECT_NE(icmpChecksum(packet, n), 0);
  // Known value (RFC 1071 example data).
  const uint8_t rfc[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
  // The 16-bit words add up to 0x2DDF0; folding the carry back in gives 0xDDF2, whose complement
  // is 0x220D. The mask is needed because ~ works on a wider int.
  EXPECT_EQ(icmpChecksum(rfc, sizeof rfc), static_cast<uint16_t>(~0xDDF2 & 0xFFFF));
}

// Builds an IPv4 header + ICMP message as a raw socket would deliver it.
Bytes ipPacket(const char* source, const char* destination, const Bytes& icmp) {
  // 0x45 means version 4 and a header of five 32-bit words, which is these 20 bytes. Total length,
  // TTL and header checksum stay zero; forgeReplies fills in the first two before it sends such a
  // packet.
  Bytes p(20, 0);
  p[0] = 0x45;
  p[9] = IPPROTO_ICMP;
  uint32_t s = ipv4(source), d = ipv4(destination);
  memcpy(&p[12], &s, 4);
  memcpy(&p[16], &d, 4);
  p.insert(p.end(), icmp.begin(), icmp.end());
  return p;
}

Bytes echo(uint8_t type, uint16_t id, uint16_t seq) {
  uint8_t b[64];
  size_t n = icmpBuildEcho(id, seq, b);
  // The type is changed after the checksum was computed, so a type 0 message still carries the sum
  // for type 8. The cases below that expect Answer therefore depend on the classifier not
  // verifying the checksum.
  b[0] = type;
  return Bytes(b, b + n);
}

Bytes errorReport(uint8_t type, const Bytes& original) {
  Bytes r = {type, 1, 0, 0, 0, 0, 0, 0};
  // An error report quotes the start of the packet it is about: 20 bytes of IP header and 8 of
  // ICMP header, enough to hold the destination, identifier and sequence. The minimum keeps the
  // copy inside a shorter original.
  r.insert(r.end(), original.begin(), original.begin() + std::min<size_t>(original.size(), 28));
  return r;
}

TEST(IcmpEcho, ClassifiesReceivedPackets) {
  const char* target = "198.18.0.9";
  const uint16_t id = 0x4242, seq = 1;
  Bytes ourRequest = ipPacket("198.18.0.1", target, echo(8, id, seq));
  // Same identifier and sequence as ourRequest, so only the destination quoted in an error report
  // can tell the two apart.
  Bytes otherRequest = ipPacket("198.18.0.1", "198.18.0.10", echo(8, id, seq));
  struct Case {
    const char* what;
    Bytes packet;
    const char* source;
    bool raw;
    IcmpVerdict expected;
  } cases[] = {
      {"reply from the target", ipPacket(target, "198.18.0.1", echo(0, id, seq)), target, true,
       IcmpVerdict::Answer},
      {"reply from another address", ipPacket("198.18.0.77", "198.18.0.1", echo(0, id, seq)),
       "198.18.0.77", true, IcmpVerdict::Foreign},
      {"reply to another identifier", ipPacket(target, "198.18.0.1", echo(0, id + 1, seq)),
       target, true, IcmpVerdict::Ignore},
      {"reply to another sequence", ipPacket(target, "198.18.0.1", echo(0, id, seq + 1)), target,
       true, IcmpVerdict::Ignore},
      {"our own request seen on loopback", ourRequest, target, true, IcmpVerdict::Ignore},
      {"router: destination unreachable", ipPacket("198.18.0.254", "198.18.0.1",
                                                  errorReport(3, ourRequest)),
       "198.18.0.254", true, IcmpVerdict::Foreign},
      {"router: time exceeded", ipPacket("198.18.0.254", "198.18.0.1", errorReport(11, ourRequest)),
       "198.18.0.254", true, IcmpVerdict::Foreign},
      {"unreachable about someone else's echo",
       ipPacket("198.18.0.254", "198.18.0.1", errorReport(3, otherRequest)), "198.18.0.254", true,
       IcmpVerdict::Ignore},
      {"redirect", ipPacket("198.18.0.254", "198.18.0.1", errorReport(5, ourRequest)),
       "198.18.0.254", true, IcmpVerdict::Ignore},
      {"truncated unreachable", ipPacket("198.18.0.254", "198.18.0.1",
                                         Bytes{3, 1, 0, 0, 0, 0, 0, 0, 0x45, 0, 0}),
       "198.18.0.254", true, IcmpVerdict::Ignore},
      {"not ICMP", [&] {
         Bytes p = ipPacket(target, "198.18.0.1", echo(0, id, seq));
         // Everything else is a valid reply from the target, so the protocol field alone must
         // cause the rejection.
         p[9] = IPPROTO_UDP;
         return p;
       }(), target, true, IcmpVerdict::Ignore},
      {"IP header length past the packet", [&] {
         Bytes p = ipPacket(target, "198.18.0.1", {});
         // Header length 15 words claims 60 bytes, while the packet has only 20.
         p[0] = 0x4F;
         return p;
       }(), target, true, IcmpVerdict::Ignore},
      {"datagram socket: kernel id, right sequence", echo(0, 0x9999, seq), target, false,
       IcmpVerdict::Answer},
      {"datagram socket: reply from elsewhere", echo(0, 0x9999, seq), "127.0.0.1", false,
       IcmpVerdict::Foreign},
      {"datagram socket: 4 bytes", Bytes{0, 0, 0, 0}, target, false, IcmpVerdict::Ignore},
  };
  for (const auto& c : cases) {
    // The raw flag goes in twice. Raw cases start with an IP header and must match our identifier;
    // datagram cases start at the ICMP header and are expected to pass with identifier 0x9999
    // instead of 0x4242.
    EXPECT_EQ(icmpClassify(c.packet.data(), c.packet.size(), c.raw, ipv4(c.source), ipv4(target),
                           id, seq, c.raw),
              c.expected)
        << c.what;
  }
}

TEST(IcmpEcho, LoopbackAnswers) {
  EXPECT_TRUE(pingHost(ipv4("127.0.0.1")));
  EXPECT_TRUE(pingHostWith(ipv4("127.0.0.1"), IcmpSocketKind::Raw, 1000));
}

// In a namespace of our own the datagram socket is allowed, 198.18.0.0/15 is routed into
// loopback where nobody answers, and a forger may inject echo replies.
TEST(IcmpEcho, DatagramSocketAndSilentAddressInPrivateNetwork) {
  // The body runs in a forked child, where a failed EXPECT would not reach this process, so each
  // step reports through its own exit status. Statuses 90 to 93 mean the namespace could not be
  // set up, and -1 that the child did not exit normally or in time.
  int status = inPrivateNetwork([] {
    if (!pingHostWith(ipv4("127.0.0.1"), IcmpSocketKind::Datagram, 1000)) return 1;
    if (!pingHost(ipv4("127.0.0.1"))) return 2;
    for (auto kind : {IcmpSocketKind::Datagram, IcmpSocketKind::Raw}) {
      auto start = Clock::now();
      if (pingHostWith(ipv4("198.18.0.1"), kind, 1000)) return 3;
      long took = msSince(start);
      // The lower bound leaves 50 ms of tolerance under the 1000 ms time-out; without it, a send
      // that fails at once would look like a silent address.
      if (took < 950 || took > 3000) return 4;  // waited the full second, and no longer
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// Answers the first echo request it sees to 198.18.0.1 with an echo reply of the same identifier
// and sequence, sent from `source` (a raw socket that writes its own IP header).
int forgeReplies(const char* source) {
  int listen = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  int send = socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
  if (listen < 0 || send < 0) return -1;
  uint8_t buf[1500];
  // Longer than the ping's 1000 ms time-out, yet bounded, so that joining the thread always ends.
  auto until = Clock::now() + std::chrono::milliseconds(1500);
  while (Clock::now() < until) {
    pollfd p{listen, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = recv(listen, buf, sizeof buf, 0);
    // Skips packets too short to be the echo, which is 60 bytes with a plain IP header, before
    // fixed offsets are read.
    if (n < 48) continue;
    size_t ihl = (buf[0] & 0x0F) * 4u;
    uint32_t dst;
    memcpy(&dst, buf + 16, 4);
    // Only type 8 to the pinged address qualifies; the raw socket also sees other ICMP traffic on
    // loopback.
    if (buf[ihl] != 8 || dst != ipv4("198.18.0.1")) continue;
    Bytes icmp(buf + ihl, buf + n);
    icmp[0] = 0;
    // The checksum covers its own field, so that must be zero while the new sum is computed.
    // Identifier, sequence and data are kept from the request, which leaves the source address as
    // the only thing wrong with a forged reply.
    icmp[2] = icmp[3] = 0;
    uint16_t sum = icmpChecksum(icmp.data(), icmp.size());
    icmp[2] = static_cast<uint8_t>(sum >> 8);
    icmp[3] = static_cast<uint8_t>(sum);
    Bytes packet = ipPacket(source, "127.0.0.1", icmp);
    packet[2] = static_cast<uint8_t>(packet.size() >> 8);
    packet[3] = static_cast<uint8_t>(packet.size());
    packet[8] = 64;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = ipv4("127.0.0.1");
    sendto(send, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    break;
  }
  close(listen);
  close(send);
  return 0;
}

TEST(IcmpEcho, OnlyAReplyFromTheTargetCounts) {
  int status = inPrivateNetwork([] {
    // The echo goes out from 127.0.0.1 to 198.18.0.1, looped back unanswered; the forger replies.
    struct Case {
      const char* replySource;
      IcmpSocketKind kind;
      bool expected;
    } cases[] = {
        {"198.18.0.1", IcmpSocketKind::Raw, true},  // shows the forged reply is received at all
        {"127.0.0.2", IcmpSocketKind::Raw, false},
        {"198.18.0.1", IcmpSocketKind::Datagram, true},
        {"127.0.0.2", IcmpSocketKind::Datagram, false},
    };
    int code = 10;
    for (const auto& c : cases) {
      // The thread holds a reference to the loop's current case, which is valid because it is
      // joined within the same pass. Joining also keeps two forgers from running at once.
      std::thread forger([&] { forgeReplies(c.replySource); });
      // Gives the forger time to open its listening socket; an echo sent earlier would be missed
      // and the cases that expect an answer would fail.
      usleep(50000);
      bool answered = pingHostWith(ipv4("198.18.0.1"), c.kind, 1000);
      forger.join();
      // Codes start at 10, so status 12 stands for index 2, the datagram socket with a reply from
      // the target.
      if (answered != c.expected) return code;
      ++code;
    }
    return 0;
  });
  EXPECT_EQ(status, 0) << "case " << status - 10 << " failed";
}

}  // namespace
}  // namespace topo
