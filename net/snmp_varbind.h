#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace topo {

// BER tags of the values an SNMPv2c reply may carry that the client keeps. Every other tag
// (OBJECT IDENTIFIER values, noSuchObject, noSuchInstance, endOfMibView, ...) is stored as NULL.
enum SnmpValueType : uint8_t {
  kSnmpInteger = 0x02,
  kSnmpOctetString = 0x04,
  kSnmpNull = 0x05,
  kSnmpIpAddress = 0x40,
  kSnmpCounter32 = 0x41,
  kSnmpGauge32 = 0x42,
  kSnmpTimeTicks = 0x43,
  kSnmpCounter64 = 0x46,
};

// One SNMP variable: the BER content bytes of its OBJECT IDENTIFIER and the value last decoded
// for it. The record owns both buffers; the capacities are kept apart from the lengths because
// identifiers grow in place while a table is walked (10 bytes spare on every new buffer).
struct SnmpVarBind {
  int32_t oidLength = 0;    // encoded identifier bytes in use (0 = empty identifier)
  int32_t oidCapacity = 0;  // size of oidBytes
  std::unique_ptr<uint8_t[]> oidBytes;
  uint8_t valueType = kSnmpNull;
  int32_t valueLength = 0;
  int32_t valueCapacity = 0;
  std::unique_ptr<uint8_t[]> valueBytes;

  SnmpVarBind() = default;
  explicit SnmpVarBind(const char* oidText);  // see oidFromText
  SnmpVarBind(const SnmpVarBind& other);
  SnmpVarBind& operator=(const SnmpVarBind& other);
  SnmpVarBind(SnmpVarBind&&) noexcept = default;
  SnmpVarBind& operator=(SnmpVarBind&&) noexcept = default;

  // Drops the value: NULL, no bytes.
  void clearValue();
  // Replaces the identifier with `length` encoded bytes; false when memory runs out (the old
  // identifier is then kept).
  bool setOid(const uint8_t* bytes, int32_t length);
  // Replaces the value; false when memory runs out (the value is then NULL).
  bool setValue(uint8_t type, const uint8_t* bytes, int32_t length);
};

// Builds the identifier from dotted text such as ".1.3.6.1.2.1.1.5.0". Text that does not parse
// leaves an empty identifier. The value is left as it was. Returns whether the text parsed.
bool oidFromText(SnmpVarBind& varBind, const char* text);
// Appends one sub-identifier (a table row index after a column identifier). False on an empty
// identifier or when memory runs out; the identifier is then unchanged.
bool oidAppendArc(SnmpVarBind& varBind, uint32_t arc);
// Arc n of the identifier (0 and 1 come from the first byte); -1 when n is negative, the
// identifier is empty, n is past the last arc or a sub-identifier runs past the end.
int32_t oidArc(const SnmpVarBind& varBind, int n);

enum OidRelation : int {
  kOidUnrelated = 0,
  kOidEqual = 1,
  kOidOtherInSubtree = 2,  // the var-bind's identifier is a proper prefix of the other
  kOidOtherIsPrefix = 3,   // the other identifier is a proper prefix of the var-bind's
};
int oidCompare(const SnmpVarBind& varBind, int32_t length, const uint8_t* bytes);
inline int oidCompare(const SnmpVarBind& a, const SnmpVarBind& b) {
  return oidCompare(a, b.oidLength, b.oidBytes.get());
}

// Typed reads: each succeeds only when valueType is its own tag.
bool varBindInteger(const SnmpVarBind& varBind, int32_t& value);
bool varBindCounter32(const SnmpVarBind& varBind, uint32_t& value);
bool varBindGauge32(const SnmpVarBind& varBind, uint32_t& value);
bool varBindTimeTicks(const SnmpVarBind& varBind, uint32_t& value);
bool varBindCounter64(const SnmpVarBind& varBind, uint64_t& value);
bool varBindIpAddress(const SnmpVarBind& varBind, uint8_t address[4]);  // wire order
// Copies the OCTET STRING and a NUL; fails unless valueLength < size.
bool varBindString(const SnmpVarBind& varBind, char* destination, size_t size);

}  // namespace topo
