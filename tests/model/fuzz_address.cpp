// Feeds any text to the address parsers. Besides never crashing, an accepted text must come
// back the same after formatting and parsing again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built with an explicit length, so zero bytes inside the input are part of the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace topo;

  IPv4Bytes a{}, a2{};
  int m = 0, m2 = 0;
  if (parseIPv4(text, a, m)) {
    if (m < 0 || m > 32) abort();
    // The second parse writes to separate variables, so a value left over from the first cannot
    // hide a difference.
    if (!parseIPv4(formatIPv4(a, m), a2, m2) || a2 != a || m2 != m) abort();
  }
  IPv6Groups g{}, g2{};
  if (parseIPv6(text, g, m)) {
    if (m < 0 || m > 128) abort();
    if (!parseIPv6(formatIPv6(g, m), g2, m2) || g2 != g || m2 != m) abort();
  }
  IsisArea area{}, area2{};
  int length = 0, length2 = 0;
  if (parseIsisArea(text, area, length)) {
    // An accepted area must have between 3 and kIsisAreaMaxBytes bytes.
    if (length < 3 || length > kIsisAreaMaxBytes) abort();
    if (!parseIsisArea(formatIsisArea(area, length), area2, length2) || area2 != area) abort();
  }
  IsisSystemId id{}, id2{};
  if (parseIsisSystemId(text, id)) {
    if (!parseIsisSystemId(formatIsisSystemId(id), id2) || id2 != id) abort();
  }
  int64_t v = 0;
  // The results here and of editTextValid are not looked at; the calls only have to return for any
  // text.
  parseDecimal(text, -100000, 100000, v);
  for (int type = 0; type <= 6; ++type) editTextValid(type, text, -32000, 32000);
  return 0;
}
