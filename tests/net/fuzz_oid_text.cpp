// Feeds arbitrary text to the identifier parser (monitor and graph windows pass user text to it)
// and checks that what it accepts reads back arc by arc to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/snmp_varbind.h"

using namespace topo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  SnmpVarBind v;
  bool ok = oidFromText(v, text.c_str());
  if (!ok) {
    if (v.oidLength != 0) abort();
    return 0;
  }
  if (v.oidLength <= 0 || v.oidCapacity != v.oidLength + 10) abort();
  // Rebuild the text from the arcs (arc 4294967295 reads as -1, so the end is found by the
  // encoded length, not by -1) and parse it again: the same bytes must come out.
  std::string rebuilt = "." + std::to_string(oidArc(v, 0)) + "." + std::to_string(oidArc(v, 1));
  SnmpVarBind again;
  for (int n = 2;; ++n) {
    if (!oidFromText(again, rebuilt.c_str())) abort();
    if (again.oidLength >= v.oidLength) break;
    rebuilt += "." + std::to_string(static_cast<uint32_t>(oidArc(v, n)));
  }
  if (oidCompare(v, again) != kOidEqual) abort();
  return 0;
}
