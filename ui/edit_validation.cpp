#include "ui/edit_validation.h"

#include <cstring>
#include <string>

#include "model/address.h"
#include "ui/widget.h"

namespace topo {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of decimal digits as a magnitude; more than 15 significant digits counts as "huge"
// (far beyond any 32-bit limit), so no overflow can happen.
struct Magnitude {
  long long value = 0;
  bool huge = false;
};
void appendDigit(Magnitude& m, char c) {
  if (m.huge) return;
  m.value = m.value * 10 + (c - '0');
  if (m.value > 999999999999999LL) m.huge = true;
}

// Type 1: optional "-", one or more digits, minimum <= value <= maximum.
bool validInteger(const char* s, int32_t minimum, int32_t maximum) {
  bool negative = *s == '-';
  if (negative) ++s;
  if (!isDigit(*s)) return false;
  Magnitude m;
  for (; isDigit(*s); ++s) appendDigit(m, *s);
  if (*s) return false;
  if (m.huge) return false;
  long long v = negative ? -m.value : m.value;
  return v >= minimum && v <= maximum;
}

// Type 2: optional "-", digits, optionally "." and digits; minimum/100 <= value <= maximum/100.
// Compared exactly in hundredths: value × 100 = whole + rest, rest being the digits beyond the
// second decimal (only whether they are zero matters, as the limits are whole hundredths).
bool validDecimal(const char* s, int32_t minimum, int32_t maximum) {
  bool negative = *s == '-';
  if (negative) ++s;
  if (!isDigit(*s)) return false;
  Magnitude whole;
  for (; isDigit(*s); ++s) appendDigit(whole, *s);
  int decimals = 0;
  bool restNonZero = false;
  if (*s == '.') {
    ++s;
    if (!isDigit(*s)) return false;
    for (; isDigit(*s); ++s) {
      if (decimals < 2) {
        appendDigit(whole, *s);
        ++decimals;
      } else if (*s != '0') {
        restNonZero = true;
      }
    }
  }
  if (*s) return false;
  for (; decimals < 2; ++decimals) appendDigit(whole, '0');
  if (whole.huge) return false;
  long long w = whole.value;  // |value| × 100 = w + (restNonZero ? a fraction : 0)
  if (!negative) {
    bool aboveMin = w >= minimum;
    bool belowMax = w < maximum || (w == maximum && !restNonZero);
    return aboveMin && belowMax;
  }
  // value = -(w + e), e >= 0
  bool aboveMin = w < -static_cast<long long>(minimum) ||
                  (w == -static_cast<long long>(minimum) && !restNonZero);
  bool belowMax = w >= -static_cast<long long>(maximum);
  return aboveMin && belowMax;
}

// The address forms of types 3 to 6 are read by the model's parsers, so a box accepts exactly
// what the layer-3 records can hold.
bool validAddressText(uint8_t validation, const char* text) {
  const std::string s(text);
  switch (validation) {
    case VALIDATE_IPV4: {
      IPv4Bytes address;
      int prefix = 0;
      return parseIPv4(s, address, prefix);
    }
    case VALIDATE_IPV6: {
      IPv6Groups address;
      int prefix = 0;
      return parseIPv6(s, address, prefix);
    }
    case VALIDATE_ISIS_AREA: {
      IsisArea area;
      int length = 0;
      return parseIsisArea(s, area, length);
    }
    case VALIDATE_ISIS_SYSTEM: {
      IsisSystemId id;
      return parseIsisSystemId(s, id);
    }
    default: return true;
  }
}

}  // namespace

bool isEditTextValid(uint8_t validation, int32_t minimum, int32_t maximum, const char* text) {
  if (!text) return false;
  switch (validation) {
    case VALIDATE_INTEGER: return validInteger(text, minimum, maximum);
    case VALIDATE_DECIMAL: return validDecimal(text, minimum, maximum);
    case VALIDATE_IPV4:
    case VALIDATE_IPV6:
    case VALIDATE_ISIS_AREA:
    case VALIDATE_ISIS_SYSTEM: return validAddressText(validation, text);
    default: return true;
  }
}

}  // namespace topo
