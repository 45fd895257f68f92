#include "ui/edit_validation.h"

#include <cctype>
#include <cstring>

#include "ui/widget.h"

namespace topo {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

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

// Decimal number of 1 to `maxDigits` digits not above `limit`; advances s.
bool readBoundedNumber(const char*& s, int maxDigits, int limit) {
  int n = 0, v = 0;
  while (isDigit(*s) && n < maxDigits) {
    v = v * 10 + (*s - '0');
    ++s;
    ++n;
  }
  if (n == 0 || isDigit(*s)) return false;
  return v <= limit;
}

bool optionalPrefix(const char* s, int limit) {
  if (*s == 0) return true;
  if (*s != '/') return false;
  ++s;
  if (!readBoundedNumber(s, 3, limit)) return false;
  return *s == 0;
}

// Four decimal parts of 0 to 255 separated by points, optionally "/" and 0 to 32.
bool validIPv4(const char* s) {
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (*s != '.') return false;
      ++s;
    }
    if (!readBoundedNumber(s, 3, 255)) return false;
  }
  return optionalPrefix(s, 32);
}

// Groups of one to four hexadecimal digits separated by colons, at most one "::" for the
// missing zero groups, eight groups in all; optionally "/" and 0 to 128.
bool validIPv6(const char* s) {
  int groups = 0;
  bool compressed = false;
  if (s[0] == ':' && s[1] == ':') {
    compressed = true;
    s += 2;
  } else if (*s == ':') {
    return false;
  }
  while (*s && *s != '/') {
    int digits = 0;
    while (isHex(*s) && digits < 5) {
      ++s;
      ++digits;
    }
    if (digits == 0 || digits > 4) return false;
    ++groups;
    if (*s == ':') {
      ++s;
      if (*s == ':') {
        if (compressed) return false;
        compressed = true;
        ++s;
      } else if (*s == 0 || *s == '/') {
        return false;  // a trailing single colon
      }
    } else if (*s && *s != '/') {
      return false;
    }
  }
  if (compressed ? groups > 7 : groups != 8) return false;
  return optionalPrefix(s, 128);
}

bool hexRun(const char*& s, int count) {
  for (int i = 0; i < count; ++i, ++s)
    if (!isHex(*s)) return false;
  return true;
}

// Two hexadecimal digits, then one to six groups of "." and four hexadecimal digits.
bool validIsisArea(const char* s) {
  if (!hexRun(s, 2)) return false;
  int groups = 0;
  while (*s == '.') {
    ++s;
    if (!hexRun(s, 4)) return false;
    ++groups;
  }
  return *s == 0 && groups >= 1 && groups <= 6;
}

// Exactly three groups of four hexadecimal digits separated by points.
bool validIsisSystem(const char* s) {
  if (std::strlen(s) != 14) return false;
  for (int g = 0; g < 3; ++g) {
    if (g > 0 && *s++ != '.') return false;
    if (!hexRun(s, 4)) return false;
  }
  return *s == 0;
}

// The address forms of types 3 to 6. The model's address parsers read the same syntax; this is
// the one place to switch to them.
bool validAddressText(uint8_t validation, const char* text) {
  switch (validation) {
    case VALIDATE_IPV4: return validIPv4(text);
    case VALIDATE_IPV6: return validIPv6(text);
    case VALIDATE_ISIS_AREA: return validIsisArea(text);
    case VALIDATE_ISIS_SYSTEM: return validIsisSystem(text);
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
