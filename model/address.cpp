/*
 * Turns typed address and number texts into bytes or integers and back, clears host bits, and
 * picks the check for an edit box's text. The parsers hand one position through small readers,
 * each taking its part of the text. Results are built in locals and copied out only once the whole
 * text is accepted, so a failed parse leaves the caller's values as they were. No state is kept
 * between calls.
 */
#include "model/address.h"

#include <cstdio>

namespace topo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 1..maxDigits decimal digits at pos; the value must not exceed `limit`.
bool readDecimal(const std::string& s, size_t& pos, int maxDigits, int limit, int& value) {
  // pos moves even when the read fails; value changes only on success. The digit limit also keeps
  // v small: the callers allow 3 digits, so it reaches 999 at most. Leading zeros are accepted, so
  // "010" is ten.
  size_t start = pos;
  int v = 0;
  while (pos < s.size() && isDigit(s[pos]) && static_cast<int>(pos - start) < maxDigits) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos == start) return false;
  if (pos < s.size() && isDigit(s[pos])) return false;  // too many digits
  if (v > limit) return false;
  value = v;
  return true;
}

// An optional "/m" at pos that must end the text.
bool readPrefixTail(const std::string& s, size_t pos, int limit, int absent, int& prefix) {
  // pos may equal the size but must not be past it. `absent` is handed back without a check
  // against limit.
  if (pos == s.size()) {
    prefix = absent;
    return true;
  }
  if (s[pos] != '/') return false;
  ++pos;
  int m = 0;
  if (!readDecimal(s, pos, 3, limit, m)) return false;
  if (pos != s.size()) return false;
  prefix = m;
  return true;
}

bool readIPv4Part(const std::string& s, size_t& pos, IPv4Bytes& address) {
  IPv4Bytes a{};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (pos >= s.size() || s[pos] != '.') return false;
      ++pos;
    }
    int v = 0;
    if (!readDecimal(s, pos, 3, 255, v)) return false;
    a[i] = static_cast<uint8_t>(v);
  }
  address = a;
  return true;
}

// Exactly `digits` hexadecimal digits at pos.
bool readHexDigits(const std::string& s, size_t& pos, int digits, uint32_t& value) {
  // More than 8 digits would push the first ones out of the 32-bit value; the callers ask for 2 or
  // 4.
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    if (pos >= s.size()) return false;
    int h = hexValue(s[pos]);
    if (h < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(h);
    ++pos;
  }
  value = v;
  return true;
}

}  // namespace

bool parseIPv4(const std::string& text, IPv4Bytes& address, int& prefix) {
  size_t pos = 0;
  IPv4Bytes a{};
  int m = 0;
  if (!readIPv4Part(text, pos, a)) return false;
  if (!readPrefixTail(text, pos, 32, 32, m)) return false;
  address = a;
  prefix = m;
  return true;
}

bool parseIPv4Address(const std::string& text, IPv4Bytes& address) {
  size_t pos = 0;
  IPv4Bytes a{};
  if (!readIPv4Part(text, pos, a) || pos != text.size()) return false;
  address = a;
  return true;
}

bool parseIPv6(const std::string& text, IPv6Groups& address, int& prefix) {
  // The prefix is split off and checked first, so the group loop can take the end of body as the
  // end of the address.
  size_t end = text.find('/');
  const std::string body = text.substr(0, end);
  int m = 64;
  if (end != std::string::npos && !readPrefixTail(text, end, 128, 64, m)) return false;

  // Split the body at a single "::" into a head and a tail list of groups.
  IPv6Groups head{}, tail{};
  int headCount = 0, tailCount = 0;
  bool compressed = false;
  size_t pos = 0;
  const size_t n = body.size();
  if (n == 0) return false;
  // A leading "::" is taken here because each pass of the loop must start with a group; a single
  // leading colon fails there for want of digits.
  if (body.compare(0, 2, "::") == 0) {
    compressed = true;
    pos = 2;
  }
  bool expectGroup = !compressed || pos < n;
  while (pos < n) {
    // one group of 1..4 hexadecimal digits
    uint32_t v = 0;
    int digits = 0;
    while (pos < n && hexValue(body[pos]) >= 0) {
      if (++digits > 4) return false;
      v = (v << 4) | static_cast<uint32_t>(hexValue(body[pos]));
      ++pos;
    }
    if (digits == 0) return false;
    // How many groups "::" replaces is known only at the end, so groups before it go to head and
    // groups after it to tail.
    if (compressed) {
      if (tailCount >= 8) return false;
      tail[tailCount++] = static_cast<uint16_t>(v);
    } else {
      if (headCount >= 8) return false;
      head[headCount++] = static_cast<uint16_t>(v);
    }
    expectGroup = false;
    if (pos == n) break;
    if (body[pos] != ':') return false;
    ++pos;
    if (pos < n && body[pos] == ':') {
      if (compressed) return false;  // a second "::"
      compressed = true;
      ++pos;
      continue;  // the text may end right after "::"
    }
    if (pos == n) return false;  // a single trailing colon
    expectGroup = true;
  }
  if (expectGroup) return false;

  IPv6Groups a{};
  if (compressed) {
    if (headCount + tailCount > 7) return false;  // "::" stands for at least one zero group
    for (int i = 0; i < headCount; ++i) a[i] = head[i];
    // The tail is aligned to the end: "1::2:3" puts 1 in a[0], 2 in a[6] and 3 in a[7], with zeros
    // between.
    for (int i = 0; i < tailCount; ++i) a[8 - tailCount + i] = tail[i];
  } else {
    if (headCount != 8) return false;
    a = head;
  }
  address = a;
  prefix = m;
  return true;
}

bool parseIsisArea(const std::string& text, IsisArea& area, int& length) {
  size_t pos = 0;
  IsisArea a{};
  uint32_t v = 0;
  if (!readHexDigits(text, pos, 2, v)) return false;
  a[0] = static_cast<uint8_t>(v);
  int bytes = 1;
  while (pos < text.size()) {
    // Testing for room before writing keeps the array in bounds: one byte and six groups make 13,
    // and a seventh group is refused.
    if (text[pos] != '.' || bytes + 2 > kIsisAreaMaxBytes) return false;
    ++pos;
    if (!readHexDigits(text, pos, 4, v)) return false;
    a[bytes++] = static_cast<uint8_t>(v >> 8);
    a[bytes++] = static_cast<uint8_t>(v & 0xFF);
  }
  if (bytes < 3) return false;
  area = a;
  length = bytes;
  return true;
}

bool parseIsisSystemId(const std::string& text, IsisSystemId& id) {
  // Three groups of four digits and two points make 14 characters. With the size fixed, text[pos]
  // below stays in range and nothing can follow the last group.
  if (text.size() != 14) return false;
  size_t pos = 0;
  IsisSystemId out{};
  for (int g = 0; g < 3; ++g) {
    if (g > 0) {
      if (text[pos] != '.') return false;
      ++pos;
    }
    uint32_t v = 0;
    if (!readHexDigits(text, pos, 4, v)) return false;
    out[2 * g] = static_cast<uint8_t>(v >> 8);
    out[2 * g + 1] = static_cast<uint8_t>(v & 0xFF);
  }
  id = out;
  return true;
}

bool parseDecimal(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  if (pos == text.size()) return false;
  int64_t v = 0;
  for (; pos < text.size(); ++pos) {
    if (!isDigit(text[pos])) return false;
    v = v * 10 + (text[pos] - '0');
    // Testing after every digit stops v long before 64 bits overflow. A magnitude above 2^40
    // therefore fails even if the caller's range would allow it.
    if (v > (int64_t{1} << 40)) return false;  // far beyond any range we use
  }
  if (negative) v = -v;
  if (v < minimum || v > maximum) return false;
  value = v;
  return true;
}

bool parseInt32(const std::string& text, int32_t& value) {
  int64_t v = 0;
  // The sign is applied in 64 bits, so "-2147483648" is accepted although its magnitude does not
  // fit an int32_t.
  if (!parseDecimal(text, INT32_MIN, INT32_MAX, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

std::string formatIPv4(const IPv4Bytes& a) {
  char buf[32];
  snprintf(buf, sizeof buf, "%i.%i.%i.%i", a[0], a[1], a[2], a[3]);
  return buf;
}

std::string formatIPv4(const IPv4Bytes& a, int prefix) {
  char buf[40];
  snprintf(buf, sizeof buf, "%i.%i.%i.%i/%i", a[0], a[1], a[2], a[3], prefix);
  return buf;
}

std::string formatIPv6(const IPv6Groups& g) {
  char buf[64];
  // Zero groups are written out, never shortened to "::", so the text has at most 39 characters,
  // and parseIPv6 reads it back to the same groups.
  snprintf(buf, sizeof buf, "%X:%X:%X:%X:%X:%X:%X:%X", g[0], g[1], g[2], g[3], g[4], g[5], g[6],
           g[7]);
  return buf;
}

std::string formatIPv6(const IPv6Groups& g, int prefix) {
  char buf[16];
  snprintf(buf, sizeof buf, "/%i", prefix);
  return formatIPv6(g) + buf;
}

std::string formatIsisArea(const IsisArea& area, int length) {
  if (length < 1) return std::string();
  if (length > kIsisAreaMaxBytes) length = kIsisAreaMaxBytes;
  char buf[8];
  snprintf(buf, sizeof buf, "%02X", area[0]);
  std::string out = buf;
  // Byte 0 stands alone and the others pair up from byte 1: length 3 gives "49.0001", while length
  // 4 leaves byte 3 as a group of its own.
  for (int i = 1; i < length; i += 2) {
    if (i + 1 < length) {
      snprintf(buf, sizeof buf, ".%02X%02X", area[i], area[i + 1]);
    } else {
      snprintf(buf, sizeof buf, ".%02X", area[i]);  // an odd length shows its last byte alone
    }
    out += buf;
  }
  return out;
}

std::string formatIsisSystemId(const IsisSystemId& id) {
  char buf[20];
  snprintf(buf, sizeof buf, "%02X%02X.%02X%02X.%02X%02X", id[0], id[1], id[2], id[3], id[4], id[5]);
  return buf;
}

IPv6Bytes ipv6ToBytes(const IPv6Groups& groups) {
  IPv6Bytes b{};
  for (int i = 0; i < 8; ++i) {
    // The high byte goes first: group 0x2001 becomes 0x20, 0x01. ipv6FromBytes undoes exactly
    // this.
    b[2 * i] = static_cast<uint8_t>(groups[i] >> 8);
    b[2 * i + 1] = static_cast<uint8_t>(groups[i] & 0xFF);
  }
  return b;
}

IPv6Groups ipv6FromBytes(const IPv6Bytes& b) {
  IPv6Groups g{};
  for (int i = 0; i < 8; ++i) g[i] = static_cast<uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
  return g;
}

IPv4Bytes ipv4NetworkOf(const IPv4Bytes& address, int prefix) {
  IPv4Bytes out{};
  for (int i = 0; i < 4; ++i) {
    int bits = prefix - 8 * i;
    if (bits >= 8) {
      out[i] = address[i];
    } else if (bits > 0) {
      out[i] = static_cast<uint8_t>(address[i] & (0xFF << (8 - bits)));
    }
  }
  return out;
}

IPv6Bytes ipv6NetworkOf(const IPv6Bytes& address, int prefix) {
  IPv6Bytes out{};
  for (int i = 0; i < 16; ++i) {
    int bits = prefix - 8 * i;
    if (bits >= 8) {
      out[i] = address[i];
    } else if (bits > 0) {
      out[i] = static_cast<uint8_t>(address[i] & (0xFF << (8 - bits)));
    }
  }
  return out;
}

namespace {

// An optional "-", digits, optionally "." and digits; the value in hundredths, rounded toward
// zero past the second decimal, must lie in [minimum, maximum].
bool decimalTextValid(const std::string& text, int minimum, int maximum) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  size_t intStart = pos;
  int64_t whole = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    whole = whole * 10 + (text[pos] - '0');
    if (whole > (int64_t{1} << 40)) return false;
    ++pos;
  }
  // A digit is needed before the point, so ".5" fails.
  if (pos == intStart) return false;
  // The exact comparison value/1 against bound/100 is done on value x 100 with the fraction:
  // scaled = whole*100 + first two fraction digits; any further non-zero digit makes the
  // magnitude larger than `scaled`.
  int64_t scaled = whole * 100;
  bool beyond = false;
  if (pos < text.size()) {
    if (text[pos] != '.') return false;
    ++pos;
    size_t fracStart = pos;
    int fracDigits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
      int d = text[pos] - '0';
      // "1.5" gives 150 and "1.05" gives 105; zeros after the second decimal change nothing.
      if (fracDigits == 0) scaled += d * 10;
      else if (fracDigits == 1) scaled += d;
      else if (d != 0) beyond = true;
      ++fracDigits;
      ++pos;
    }
    if (pos == fracStart || pos != text.size()) return false;
  }
  // The magnitude is scaled exactly, or lies strictly between scaled and scaled + 1 (beyond).
  if (!negative) {
    if (scaled < minimum) return false;
    // With maximum 123, "1.23" passes but "1.239" fails: both have scaled 123, and only the second
    // lies above it.
    if (beyond ? scaled >= maximum : scaled > maximum) return false;
  } else {
    int64_t v = -scaled;
    if (v > maximum) return false;
    // Below zero the extra digits move the value down, so the minimum needs the stricter test:
    // "-1.239" has v = -123 and fails for minimum -123 but passes for -124.
    if (beyond ? v <= minimum : v < minimum) return false;
  }
  return true;
}

}  // namespace

bool editTextValid(int validationType, const std::string& text, int minimum, int maximum) {
  // Only the verdict is returned; parsed values are dropped. The limits matter to types 1 and 2
  // alone, and in different units: maximum 150 allows 150 for type 1 but 1.50 for type 2. An empty
  // text passes only type 0.
  switch (validationType) {
    case 0:
      return true;
    case 1: {
      int64_t v = 0;
      return parseDecimal(text, minimum, maximum, v);
    }
    case 2:
      return decimalTextValid(text, minimum, maximum);
    case 3: {
      IPv4Bytes a;
      int m;
      return parseIPv4(text, a, m);
    }
    case 4: {
      IPv6Groups g;
      int m;
      return parseIPv6(text, g, m);
    }
    case 5: {
      IsisArea area;
      int length;
      return parseIsisArea(text, area, length);
    }
    case 6: {
      IsisSystemId id;
      return parseIsisSystemId(text, id);
    }
    default:
      return false;
  }
}

}  // namespace topo
