/*
 * Turns two polls of an interface's counters into a load reading, and that into a colour, a width
 * and a text. linkLoadVariables lists what to ask for, readLinkCounters decodes the answers by the
 * same positions, and computeLinkLoad needs two such results, the older first. When the pair can't
 * be compared it returns early without setting a percentage, and the display functions have a
 * fallback for an unknown load.
 */
#include "monitoring/link_load.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace topo {

namespace {

// Entry i - 1 is request variable i, because sysUpTime comes first; readLinkCounters relies on
// this order.
const char* const kRowColumns[kLinkLoadVariables - 1] = {
    ".1.3.6.1.2.1.31.1.1.1.15",  // ifHighSpeed, Gauge32, Mbit/s
    ".1.3.6.1.2.1.2.2.1.5",      // ifSpeed, Gauge32, bit/s
    ".1.3.6.1.2.1.31.1.1.1.6",   // ifHCInOctets, Counter64
    ".1.3.6.1.2.1.31.1.1.1.10",  // ifHCOutOctets, Counter64
    ".1.3.6.1.2.1.2.2.1.10",     // ifInOctets, Counter32
    ".1.3.6.1.2.1.2.2.1.16",     // ifOutOctets, Counter32
};

// Blends blue, green and red separately, with alpha always FF. Halfway from FF00C000 to FFFFD800
// is FF80CC00.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  t = std::max(0.0, std::min(1.0, t));
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

std::string rateText(double bps) {
  char text[32];
  if (bps >= 1e9)
    snprintf(text, sizeof text, "%.3g Gbit/s", bps / 1e9);
  else if (bps >= 1e6)
    snprintf(text, sizeof text, "%.3g Mbit/s", bps / 1e6);
  else if (bps >= 1e3)
    snprintf(text, sizeof text, "%.3g kbit/s", bps / 1e3);
  else
    snprintf(text, sizeof text, "%.0f bit/s", bps);
  return text;
}

}  // namespace

LinkLoadReading computeLinkLoad(const LinkCounters& before, const LinkCounters& after) {
  LinkLoadReading r;
  r.speedBps = after.speedBps;
  if (!before.valid || !after.valid || before.wide != after.wide) return r;
  if (after.tickMs <= before.tickMs) return r;
  // The agent started again in between: its counters did too.
  if (before.hasUpTime && after.hasUpTime && after.upTime < before.upTime) return r;
  uint64_t din = 0, dout = 0;
  if (after.wide) {
    // A 64-bit counter that went down is taken as a restart, not a wrap.
    if (after.in < before.in || after.out < before.out) return r;
    din = after.in - before.in;
    dout = after.out - before.out;
  } else {
    // Modulo 2^32: a counter below its last value wrapped once.
    din = static_cast<uint32_t>(static_cast<uint32_t>(after.in) - static_cast<uint32_t>(before.in));
    // For example, 4294967000 followed by 704 is 1000 octets.
    dout = static_cast<uint32_t>(static_cast<uint32_t>(after.out) - static_cast<uint32_t>(before.out));
  }
  const double seconds = static_cast<double>(after.tickMs - before.tickMs) / 1000.0;
  r.inBps = static_cast<double>(din) * 8.0 / seconds;
  r.outBps = static_cast<double>(dout) * 8.0 / seconds;
  // Without a speed the rates are still returned; only the percentage is left unset.
  if (after.speedBps == 0) return r;
  // The busier direction counts, not the sum: 20 Mbit/s in and 5 out on a 100 Mbit/s link is 20 %.
  const double percent = std::max(r.inBps, r.outBps) * 100.0 / static_cast<double>(after.speedBps);
  // A restarted 32-bit counter can look like a wrap above; a rate beyond the limit is dropped
  // here.
  if (!std::isfinite(percent) || percent > kLinkLoadImplausiblePercent) {
    r.inBps = r.outBps = 0.0;
    return r;
  }
  r.percent = percent;
  return r;
}

uint32_t linkLoadColourForPercent(double percent) {
  // Written as a negation so that NaN also gets the unknown colour.
  if (!(percent >= 0.0)) return kLinkLoadUnknownColour;
  constexpr uint32_t green = 0xFF00C000, yellow = 0xFFFFD800, red = 0xFFE00000;
  if (percent <= 50.0) return mix(green, yellow, percent / 50.0);
  return mix(yellow, red, (percent - 50.0) / 50.0);
}

uint32_t linkLoadColour(const LinkLoadReading& reading) {
  return reading.known() ? linkLoadColourForPercent(reading.percent) : kLinkLoadUnknownColour;
}

float linkLoadWidthFactor(const LinkLoadReading& reading) {
  if (!reading.known()) return 1.0f;
  // Runs from 1 at no load to 3 at 100 % and above; 50 % gives 2.
  return 1.0f + 2.0f * static_cast<float>(std::min(reading.percent, 100.0) / 100.0);
}

std::string linkLoadText(const LinkLoadReading& reading) {
  if (!reading.known()) return "load unknown";
  char text[32];
  snprintf(text, sizeof text, "%.0f %%", reading.percent);
  return std::string(text) + " (in " + rateText(reading.inBps) + ", out " +
         rateText(reading.outBps) + " of " + rateText(static_cast<double>(reading.speedBps)) + ")";
}

bool linkLoadVariables(int32_t ifIndex, SnmpVarBind out[kLinkLoadVariables]) {
  if (ifIndex < 0) return false;
  if (!oidFromText(out[0], ".1.3.6.1.2.1.1.3.0")) return false;  // sysUpTime
  // Each column gets the interface's row: index 3 makes the first one .1.3.6.1.2.1.31.1.1.1.15.3.
  for (int i = 1; i < kLinkLoadVariables; ++i)
    if (!oidFromText(out[i], kRowColumns[i - 1]) ||
        !oidAppendArc(out[i], static_cast<uint32_t>(ifIndex)))
      return false;
  return true;
}

bool readLinkCounters(const SnmpVarBind v[kLinkLoadVariables], uint64_t tickMs,
                      LinkCounters& out) {
  out = LinkCounters();
  out.tickMs = tickMs;
  out.hasUpTime = varBindTimeTicks(v[0], out.upTime);
  uint32_t highSpeed = 0, speed = 0;
  // ifSpeed is 32 bits wide and can't express 10 Gbit/s, while an ifHighSpeed of 10000 can; the
  // cast keeps the product from overflowing 32 bits.
  if (varBindGauge32(v[1], highSpeed) && highSpeed > 0)
    out.speedBps = static_cast<uint64_t>(highSpeed) * 1000000u;
  else if (varBindGauge32(v[2], speed))
    out.speedBps = speed;
  uint64_t in64 = 0, out64 = 0;
  uint32_t in32 = 0, out32 = 0;
  // Both directions must have the same width; one missing 64-bit counter sends both to the 32-bit
  // pair.
  if (varBindCounter64(v[3], in64) && varBindCounter64(v[4], out64)) {
    out.wide = true;
    out.in = in64;
    out.out = out64;
  } else if (varBindCounter32(v[5], in32) && varBindCounter32(v[6], out32)) {
    out.in = in32;
    out.out = out32;
  } else {
    return false;
  }
  out.valid = true;
  return true;
}

}  // namespace topo
