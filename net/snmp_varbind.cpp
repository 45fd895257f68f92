#include "net/snmp_varbind.h"

#include <cstring>
#include <new>

namespace topo {

namespace {

// Buffers come from nothrow new so that running out of memory is a failed call, not an exception
// escaping a monitor thread.
std::unique_ptr<uint8_t[]> allocate(int32_t size) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
}

constexpr int32_t kOidSpare = 10;

// Writes `arc` in base 128, most significant group first, bit 7 set in all but the last byte.
int encodeArc(uint32_t arc, uint8_t out[5]) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(arc & 0x7F);
    arc >>= 7;
  } while (arc != 0);
  for (int i = 0; i < n; ++i) {
    uint8_t b = groups[n - 1 - i];
    out[i] = (i + 1 < n) ? static_cast<uint8_t>(b | 0x80) : b;
  }
  return n;
}

}  // namespace

SnmpVarBind::SnmpVarBind(const char* oidText) { oidFromText(*this, oidText); }

SnmpVarBind::SnmpVarBind(const SnmpVarBind& other) { *this = other; }

SnmpVarBind& SnmpVarBind::operator=(const SnmpVarBind& other) {
  if (this == &other) return *this;
  if (!setOid(other.oidBytes.get(), other.oidLength)) {
    oidLength = 0;
  }
  if (!setValue(other.valueType, other.valueBytes.get(), other.valueLength)) clearValue();
  return *this;
}

void SnmpVarBind::clearValue() {
  valueType = kSnmpNull;
  valueLength = 0;
  valueCapacity = 0;
  valueBytes.reset();
}

bool SnmpVarBind::setOid(const uint8_t* bytes, int32_t length) {
  if (length < 0) return false;
  if (length > oidCapacity || !oidBytes) {
    auto fresh = allocate(length + kOidSpare);
    if (!fresh) return false;
    oidBytes = std::move(fresh);
    oidCapacity = length + kOidSpare;
  }
  if (length) memmove(oidBytes.get(), bytes, static_cast<size_t>(length));
  oidLength = length;
  return true;
}

bool SnmpVarBind::setValue(uint8_t type, const uint8_t* bytes, int32_t length) {
  clearValue();
  if (type == kSnmpNull || length < 0) return type == kSnmpNull;
  // Strings keep a NUL after their bytes so that they can be read as text.
  int32_t capacity = (type == kSnmpOctetString) ? length + 1 : length;
  auto fresh = allocate(capacity);
  if (!fresh) return false;
  if (length) memcpy(fresh.get(), bytes, static_cast<size_t>(length));
  if (type == kSnmpOctetString) fresh[length] = 0;
  valueBytes = std::move(fresh);
  valueType = type;
  valueLength = length;
  valueCapacity = capacity;
  return true;
}

bool oidFromText(SnmpVarBind& varBind, const char* text) {
  varBind.oidLength = 0;
  if (!text) return false;
  // Each arc takes at least two characters (".1") and at most 5 encoded bytes, so three bytes
  // per character always suffice.
  size_t textLength = strlen(text);
  if (textLength > 0x1000000) return false;
  std::unique_ptr<uint8_t[]> encoded = allocate(static_cast<int32_t>(textLength * 3 + 1));
  if (!encoded) return false;
  uint32_t arcs[2] = {0, 0};
  size_t arcCount = 0;
  int32_t length = 0;

  const char* p = text;
  while (*p) {
    if (*p != '.') return false;
    ++p;
    if (*p < '0' || *p > '9') return false;  // two dots, a trailing dot or no digit
    uint64_t arc = 0;
    while (*p >= '0' && *p <= '9') {
      arc = arc * 10 + static_cast<uint64_t>(*p - '0');
      // An arc above 32 bits would silently name another object: refuse it.
      if (arc > 0xFFFFFFFFull) return false;
      ++p;
    }
    if (arcCount < 2) {
      arcs[arcCount] = static_cast<uint32_t>(arc);
      if (arcCount == 1) {
        // The first two arcs share one byte. Only 0, 1 and 2 exist as first arcs; a first arc of
        // 3 would give a byte from 120 up, which agents read as a different identifier.
        if (arcs[0] > 2 || arcs[1] > 39) return false;
        encoded[length++] = static_cast<uint8_t>(arcs[0] * 40 + arcs[1]);
      }
    } else {
      length += encodeArc(static_cast<uint32_t>(arc), encoded.get() + length);
    }
    ++arcCount;
  }
  if (arcCount < 2) return false;
  // A parsed identifier always gets a buffer of its own with 10 bytes to spare for row indices.
  varBind.oidBytes.reset();
  varBind.oidCapacity = 0;
  return varBind.setOid(encoded.get(), length);
}

bool oidAppendArc(SnmpVarBind& varBind, uint32_t arc) {
  if (varBind.oidLength <= 0 || !varBind.oidBytes) return false;
  if (varBind.oidCapacity - varBind.oidLength < 5) {
    int32_t capacity = varBind.oidLength + 5;
    auto fresh = allocate(capacity);
    if (!fresh) return false;
    memcpy(fresh.get(), varBind.oidBytes.get(), static_cast<size_t>(varBind.oidLength));
    varBind.oidBytes = std::move(fresh);
    varBind.oidCapacity = capacity;
  }
  varBind.oidLength += encodeArc(arc, varBind.oidBytes.get() + varBind.oidLength);
  return true;
}

int32_t oidArc(const SnmpVarBind& varBind, int n) {
  if (n < 0 || varBind.oidLength <= 0 || !varBind.oidBytes) return -1;
  const uint8_t* b = varBind.oidBytes.get();
  if (n == 0) return b[0] / 40;
  if (n == 1) return b[0] % 40;
  int32_t pos = 1;
  for (int index = 2;; ++index) {
    if (pos >= varBind.oidLength) return -1;
    uint32_t arc = 0;
    for (;;) {
      if (pos >= varBind.oidLength) return -1;  // last byte still had bit 7 set
      uint8_t byte = b[pos++];
      arc = (arc << 7) | (byte & 0x7Fu);
      if (!(byte & 0x80)) break;
    }
    if (index == n) return static_cast<int32_t>(arc);
  }
}

int oidCompare(const SnmpVarBind& varBind, int32_t length, const uint8_t* bytes) {
  int32_t own = varBind.oidLength;
  if (length < 0) length = 0;
  int32_t common = own < length ? own : length;
  if (common > 0 && memcmp(varBind.oidBytes.get(), bytes, static_cast<size_t>(common)) != 0)
    return kOidUnrelated;
  if (own == length) return kOidEqual;
  return own < length ? kOidOtherInSubtree : kOidOtherIsPrefix;
}

namespace {
template <typename T>
bool readNumber(const SnmpVarBind& varBind, uint8_t type, T& value) {
  if (varBind.valueType != type || varBind.valueLength != static_cast<int32_t>(sizeof(T)) ||
      !varBind.valueBytes)
    return false;
  memcpy(&value, varBind.valueBytes.get(), sizeof(T));
  return true;
}
}  // namespace

bool varBindInteger(const SnmpVarBind& v, int32_t& value) {
  return readNumber(v, kSnmpInteger, value);
}
bool varBindCounter32(const SnmpVarBind& v, uint32_t& value) {
  return readNumber(v, kSnmpCounter32, value);
}
bool varBindGauge32(const SnmpVarBind& v, uint32_t& value) {
  return readNumber(v, kSnmpGauge32, value);
}
bool varBindTimeTicks(const SnmpVarBind& v, uint32_t& value) {
  return readNumber(v, kSnmpTimeTicks, value);
}
bool varBindCounter64(const SnmpVarBind& v, uint64_t& value) {
  return readNumber(v, kSnmpCounter64, value);
}
bool varBindIpAddress(const SnmpVarBind& v, uint8_t address[4]) {
  uint32_t number;
  if (!readNumber(v, kSnmpIpAddress, number)) return false;
  address[0] = static_cast<uint8_t>(number >> 24);
  address[1] = static_cast<uint8_t>(number >> 16);
  address[2] = static_cast<uint8_t>(number >> 8);
  address[3] = static_cast<uint8_t>(number);
  return true;
}

bool varBindString(const SnmpVarBind& v, char* destination, size_t size) {
  if (v.valueType != kSnmpOctetString || !destination || v.valueLength < 0 ||
      static_cast<size_t>(v.valueLength) >= size)
    return false;
  if (v.valueLength) memcpy(destination, v.valueBytes.get(), static_cast<size_t>(v.valueLength));
  destination[v.valueLength] = 0;
  return true;
}

}  // namespace topo
