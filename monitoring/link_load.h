#pragma once
#include <cstdint>
#include <string>

#include "net/snmp_varbind.h"

// Load-coloured links: the utilisation of the interface a connector carries, worked out from the
// agent's interface speed and octet counters, which the poller of the device samples. This part
// holds the readings and the arithmetic, kept apart from the network so that every counter case
// (wrap, reset, a missing speed, a hostile value) can be tried on its own.
namespace topo {

constexpr int32_t kLinkLoadIntervalMs = 10000;     // a new link is sampled every 10 s
constexpr int32_t kLinkLoadMinIntervalMs = 5000;   // as graph metrics
constexpr int kLinkLoadTimeoutMs = 2000;
constexpr int kLinkLoadWalkTimeoutMs = 2000;
constexpr int kLinkLoadLinksPerRequest = 4;        // 4 links x 7 variables in one GetRequest
// Above this a reading is no measurement (a counter that started again, an agent that lies about
// its speed by orders of magnitude): it shows as unknown rather than as a wild colour.
constexpr double kLinkLoadImplausiblePercent = 400.0;

// One sample of an interface as the agent reported it.
struct LinkCounters {
  bool valid = false;      // the octet counters were read
  bool wide = false;       // they are the 64-bit ifHC counters
  uint64_t in = 0, out = 0;
  uint64_t speedBps = 0;   // ifHighSpeed x 10^6, else ifSpeed; 0 when neither is known
  bool hasUpTime = false;  // sysUpTime came with them
  uint32_t upTime = 0;     // hundredths of a second
  uint64_t tickMs = 0;     // when the reply came (the program's tick count)
};

// What two samples say; percent is negative when the load is unknown.
struct LinkLoadReading {
  double percent = -1.0;  // the larger direction's share of the speed
  double inBps = 0.0, outBps = 0.0;
  uint64_t speedBps = 0;
  bool known() const { return percent >= 0.0; }
};

// The load between two samples of one interface. Unknown when either sample is missing, when no
// time passed, when the speed is 0 or unknown, when the counters changed width, when the agent
// started again between them (sysUpTime went back, or a 64-bit counter went back), or when the
// result is beyond belief. A 32-bit counter that went back wrapped once.
LinkLoadReading computeLinkLoad(const LinkCounters& before, const LinkCounters& after);

// The scale: grey when unknown, then green at 0 % through yellow at 50 % to red at 100 % and
// above. Returned as 0xAARRGGBB, opaque.
uint32_t linkLoadColour(const LinkLoadReading& reading);
uint32_t linkLoadColourForPercent(double percent);
constexpr uint32_t kLinkLoadUnknownColour = 0xFF909090;
// How much wider a thickened link is drawn: 1 at 0 % (and when unknown) to 3 at 100 % and above.
float linkLoadWidthFactor(const LinkLoadReading& reading);

// "63 % (in 1.2 Mbit/s, out 310 kbit/s of 2 Mbit/s)", or "load unknown".
std::string linkLoadText(const LinkLoadReading& reading);

// The identifiers of one row of the interface tables: sysUpTime.0 and, for the row, ifHighSpeed,
// ifSpeed, ifHCInOctets, ifHCOutOctets, ifInOctets, ifOutOctets, in that order.
constexpr int kLinkLoadVariables = 7;
bool linkLoadVariables(int32_t ifIndex, SnmpVarBind out[kLinkLoadVariables]);
// Reads a reply to those variables; a value of another type than the object's (an exception such
// as noSuchInstance among them) counts as missing. 64-bit counters are taken when both are there,
// else the 32-bit ones; the speed is ifHighSpeed when it is above 0, else ifSpeed. False when the
// row holds no pair of counters (the interface is gone).
bool readLinkCounters(const SnmpVarBind values[kLinkLoadVariables], uint64_t tickMs,
                      LinkCounters& out);

}  // namespace topo
