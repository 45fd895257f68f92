// Captures replies of a real snmpd as seeds for the reply-decoder fuzz target. Each file is
// the fuzz input layout: flags (bit 0 = GetNext), request-id high and low byte, identifier
// length, identifier bytes, then the reply datagram exactly as received.
//   net_capture_corpus <output folder>
#include <cstdio>
#include <string>

#include "net/snmp_message.h"
#include "net/snmp_request_id.h"
#include "tests/net/net_test_support.h"

using namespace topo;
using namespace topo::nettest;

namespace {

// Sends one request made by the client's own encoder and saves the raw reply behind the values the
// decoder needs to check it. The request-id and encoded identifier must be those actually sent,
// because the fuzz target hands them to snmpDecodeReply together with the datagram. The output
// file is opened only once a reply is in hand, so a time-out leaves no file behind.
bool capture(const Snmpd& agent, SnmpPdu pdu, const char* oid, const std::string& path) {
  SnmpVarBind v(oid);
  uint8_t request[kSnmpRequestLimit];
  uint16_t id = snmpTakeRequestId();
  size_t size = snmpEncodeRequest(pdu, Snmpd::kCommunity, id, v, request);
  if (!size) return false;
  int s = udpSocket();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = agent.address();
  to.sin_port = htons(agent.port());
  sendto(s, request, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  pollfd p{s, POLLIN, 0};
  uint8_t reply[kSnmpReceiveBuffer];
  // A time-out after two seconds, a poll error and a recv error all end as -1, and the check below
  // treats an empty datagram the same way.
  ssize_t got = poll(&p, 1, 2000) > 0 ? recv(s, reply, sizeof reply, 0) : -1;
  close(s);
  if (got <= 0) return false;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  // For a GetNext with request-id 0x1234 the file starts 01 12 34, then the identifier length. Bit
  // 1 of the flags, which makes the fuzz target preload an old value, stays clear in these seeds.
  uint8_t head[4] = {static_cast<uint8_t>(pdu == SnmpPdu::GetNext ? 1 : 0),
                     static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id),
                     static_cast<uint8_t>(v.oidLength)};
  fwrite(head, 1, 4, f);
  fwrite(v.oidBytes.get(), 1, static_cast<size_t>(v.oidLength), f);
  fwrite(reply, 1, static_cast<size_t>(got), f);
  fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // The constructor returns once the agent answers or has failed to, and the destructor stops it,
  // so this object must outlive the capture loop.
  Snmpd agent;
  if (!agent.ready()) {
    fprintf(stderr, "snmpd did not start\n");
    return 1;
  }
  std::string out = argv[1];
  struct Seed {
    SnmpPdu pdu;
    const char* oid;
    const char* name;
  } seeds[] = {
      {SnmpPdu::Get, ".1.3.6.1.2.1.1.5.0", "get-sysname"},
      {SnmpPdu::Get, ".1.3.6.1.2.1.1.3.0", "get-uptime"},
      {SnmpPdu::Get, ".1.3.6.1.2.1.1.2.0", "get-sysobjectid"},
      {SnmpPdu::Get, ".1.3.6.1.4.1.8072.2.255.1", "get-counter32"},
      {SnmpPdu::Get, ".1.3.6.1.4.1.8072.2.255.2", "get-counter64"},
      {SnmpPdu::Get, ".1.3.6.1.4.1.8072.2.255.3", "get-gauge32"},
      {SnmpPdu::Get, ".1.3.6.1.4.1.8072.2.255.5", "get-ipaddress"},
      {SnmpPdu::Get, ".1.3.6.1.4.1.8072.2.255.6", "get-integer"},
      {SnmpPdu::Get, ".1.3.6.1.2.1.1.99.0", "get-nosuchobject"},
      {SnmpPdu::GetNext, ".1.3.6.1.2.1.2.2.1.2", "next-ifdescr"},
      {SnmpPdu::GetNext, ".1.3.6.1.2.1.2.2.1.10", "next-ifinoctets"},
      {SnmpPdu::GetNext, ".1.3.6.1.2.1.31.1.1.1.6", "next-ifhcinoctets"},
      {SnmpPdu::GetNext, ".1.3.6.1.2.1.4.20.1.1", "next-ipaddress"},
      {SnmpPdu::GetNext, ".2.0", "next-endofmibview"},
  };
  int written = 0;
  // A failed capture only goes uncounted; the remaining seeds are still tried.
  for (const auto& s : seeds) written += capture(agent, s.pdu, s.oid, out + "/" + s.name) ? 1 : 0;
  printf("%d of %zu replies captured into %s\n", written, sizeof seeds / sizeof seeds[0],
         out.c_str());
  // A partial corpus stays on disk but gives exit status 1.
  return written == static_cast<int>(sizeof seeds / sizeof seeds[0]) ? 0 : 1;
}
