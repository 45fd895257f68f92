// Identifiers of SNMP variables: parsing dotted text, appending row indices, reading arcs,
// subtree tests, and the typed reads of a decoded value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/snmp_varbind.h"

namespace topo {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes oidOf(const SnmpVarBind& v) {
  return v.oidLength ? Bytes(v.oidBytes.get(), v.oidBytes.get() + v.oidLength) : Bytes{};
}

struct TextCase {
  const char* text;
  Bytes encoded;  // empty = must fail
};

TEST(OidFromText, EncodesOrRejectsDottedText) {
  const TextCase cases[] = {
      {".1.3.6.1.2.1.1.5.0", {0x2B, 6, 1, 2, 1, 1, 5, 0}},
      {".1.3", {0x2B}},
      {".0.0", {0x00}},
      {".2.39", {0x77}},
      {".1.3.127.128", {0x2B, 0x7F, 0x81, 0x00}},
      {".1.3.16383.16384", {0x2B, 0xFF, 0x7F, 0x81, 0x80, 0x00}},
      {".1.3.4294967295", {0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
      {".1.3.6.1.2.1.2.2.1.2.007", {0x2B, 6, 1, 2, 1, 2, 2, 1, 2, 7}},  // leading zeros
      // Failures
      {"1.3.6.1.2.1.1.5.0", {}},     // no leading dot (sysName written without it)
      {".1", {}},                    // a single arc
      {".1..3.6", {}},               // two dots in a row
      {".1.3.6.", {}},               // trailing dot
      {".4.1", {}},                  // first arc above 2
      {".3.1", {}},                  // first arc 3 would encode as another identifier
      {".1.40", {}},                 // second arc above 39
      {".1.3.6x", {}},               // letters after an arc
      {".1.3.a", {}},                // letter instead of an arc
      {".1.3.6 ", {}},               // trailing space
      {".1.3.4294967296", {}},       // arc beyond 32 bits
      {".1.3.-1", {}},
      {"", {}},
      {".", {}},
  };
  for (const auto& c : cases) {
    SnmpVarBind v(".1.3.6.1");  // a previous identifier must not survive a failed parse
    bool ok = oidFromText(v, c.text);
    EXPECT_EQ(ok, !c.encoded.empty()) << c.text;
    EXPECT_EQ(oidOf(v), c.encoded) << c.text;
    if (ok) {
      EXPECT_EQ(v.oidCapacity, v.oidLength + 10) << c.text;
    } else {
      EXPECT_EQ(v.oidLength, 0) << c.text;
    }
  }
  SnmpVarBind none(".1.3");
  EXPECT_FALSE(oidFromText(none, nullptr));
  EXPECT_EQ(none.oidLength, 0);
}

TEST(OidFromText, NewVarBindHasNullValue) {
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(v.valueType, kSnmpNull);
  EXPECT_EQ(v.valueLength, 0);
  EXPECT_EQ(v.oidLength, 8);
  SnmpVarBind empty("1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(empty.oidLength, 0);
}

TEST(OidAppendArc, AppendsRowIndexAndGrowsBuffer) {
  SnmpVarBind v(".1.3.6.1.2.1.2.2.1.8");
  ASSERT_EQ(v.oidCapacity, 9 + 10);
  ASSERT_TRUE(oidAppendArc(v, 7));
  EXPECT_EQ(oidOf(v), (Bytes{0x2B, 6, 1, 2, 1, 2, 2, 1, 8, 7}));
  EXPECT_EQ(v.oidCapacity, 19);  // 9 bytes still free: no new buffer
  // Keep appending large arcs: whenever fewer than 5 bytes are free the buffer becomes
  // oidLength + 5 bytes, and the content survives the move.
  Bytes expected = oidOf(v);
  for (int i = 0; i < 6; ++i) {
    int32_t before = v.oidLength;
    int32_t freeBytes = v.oidCapacity - v.oidLength;
    ASSERT_TRUE(oidAppendArc(v, 0xFFFFFFFFu));
    expected.insert(expected.end(), {0x8F, 0xFF, 0xFF, 0xFF, 0x7F});
    if (freeBytes < 5) {
      EXPECT_EQ(v.oidCapacity, before + 5);
    }
    EXPECT_EQ(oidOf(v), expected);
  }
  EXPECT_EQ(oidArc(v, 11), static_cast<int32_t>(0xFFFFFFFFu));  // arcs are read as int32

  SnmpVarBind empty("bad");
  EXPECT_FALSE(oidAppendArc(empty, 1));
  EXPECT_EQ(empty.oidLength, 0);
}

TEST(OidArc, ReadsArcsAndRejectsOutOfRange) {
  SnmpVarBind v(".1.3.6.1.2.1.2.2.1.2.300");
  const int32_t arcs[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 300};
  for (int n = 0; n < 11; ++n) EXPECT_EQ(oidArc(v, n), arcs[n]) << n;
  EXPECT_EQ(oidArc(v, 11), -1);
  EXPECT_EQ(oidArc(v, -1), -1);
  EXPECT_EQ(oidArc(SnmpVarBind(), 0), -1);
  // A sub-identifier whose last byte still has bit 7 set runs past the end.
  SnmpVarBind broken;
  const uint8_t bytes[] = {0x2B, 0x06, 0x81};
  ASSERT_TRUE(broken.setOid(bytes, 3));
  EXPECT_EQ(oidArc(broken, 2), 6);
  EXPECT_EQ(oidArc(broken, 3), -1);
}

TEST(OidCompare, TellsSubtreeEqualityAndPrefix) {
  SnmpVarBind column(".1.3.6.1.2.1.2.2.1.2");
  struct Case {
    const char* other;
    int expected;
  } cases[] = {
      {".1.3.6.1.2.1.2.2.1.2.7", kOidOtherInSubtree},  // row 7 of ifDescr
      {".1.3.6.1.2.1.2.2.1.3.1", kOidUnrelated},       // row 1 of ifType
      {".1.3.6.1.2.1.2.2.1.2", kOidEqual},
      {".1.3.6.1.2.1.2.2.1", kOidOtherIsPrefix},
      {".1.3.6.1.2.1.2.2.1.20", kOidUnrelated},  // same first digit, other column
      {".1.3.6.1.2.1.2.2.1.130", kOidUnrelated},  // 130 starts with byte 0x81
  };
  for (const auto& c : cases) {
    SnmpVarBind other(c.other);
    ASSERT_GT(other.oidLength, 0) << c.other;
    EXPECT_EQ(oidCompare(column, other), c.expected) << c.other;
  }
  SnmpVarBind empty;
  EXPECT_EQ(oidCompare(empty, column), kOidOtherInSubtree);
  EXPECT_EQ(oidCompare(column, empty), kOidOtherIsPrefix);
  EXPECT_EQ(oidCompare(empty, empty), kOidEqual);
}

TEST(VarBindAccessors, EachReadsOnlyItsOwnType) {
  SnmpVarBind v(".1.3.6.1");
  uint32_t u32 = 0;
  int32_t i32 = 0;
  uint64_t u64 = 0;
  uint8_t ip[4] = {};
  char text[16];

  int32_t minus = -42;
  ASSERT_TRUE(v.setValue(kSnmpInteger, reinterpret_cast<uint8_t*>(&minus), 4));
  EXPECT_TRUE(varBindInteger(v, i32));
  EXPECT_EQ(i32, -42);
  EXPECT_FALSE(varBindCounter32(v, u32));
  EXPECT_FALSE(varBindGauge32(v, u32));
  EXPECT_FALSE(varBindString(v, text, sizeof text));

  const uint8_t types[] = {kSnmpCounter32, kSnmpGauge32, kSnmpTimeTicks};
  for (uint8_t t : types) {
    uint32_t n = 4000000000u;
    ASSERT_TRUE(v.setValue(t, reinterpret_cast<uint8_t*>(&n), 4));
    EXPECT_EQ(varBindCounter32(v, u32), t == kSnmpCounter32);
    EXPECT_EQ(varBindGauge32(v, u32), t == kSnmpGauge32);
    EXPECT_EQ(varBindTimeTicks(v, u32), t == kSnmpTimeTicks);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_FALSE(varBindInteger(v, i32));
    EXPECT_FALSE(varBindCounter64(v, u64));
  }

  uint64_t big = 0xFEDCBA9876543210ull;
  ASSERT_TRUE(v.setValue(kSnmpCounter64, reinterpret_cast<uint8_t*>(&big), 8));
  EXPECT_TRUE(varBindCounter64(v, u64));
  EXPECT_EQ(u64, big);
  EXPECT_FALSE(varBindCounter32(v, u32));

  uint32_t address = 0xC6120709u;  // 198.18.7.9 as the number the decoder accumulates
  ASSERT_TRUE(v.setValue(kSnmpIpAddress, reinterpret_cast<uint8_t*>(&address), 4));
  EXPECT_TRUE(varBindIpAddress(v, ip));
  EXPECT_EQ(Bytes(ip, ip + 4), (Bytes{198, 18, 7, 9}));

  const char* s = "eth0";
  ASSERT_TRUE(v.setValue(kSnmpOctetString, reinterpret_cast<const uint8_t*>(s), 4));
  EXPECT_EQ(v.valueCapacity, 5);
  EXPECT_EQ(v.valueBytes[4], 0);
  char five[5], four[4];
  EXPECT_TRUE(varBindString(v, five, sizeof five));
  EXPECT_STREQ(five, "eth0");
  EXPECT_FALSE(varBindString(v, four, sizeof four));  // no room for the NUL
  EXPECT_FALSE(varBindIpAddress(v, ip));

  v.clearValue();
  EXPECT_EQ(v.valueType, kSnmpNull);
  EXPECT_FALSE(varBindInteger(v, i32));
  EXPECT_FALSE(varBindString(v, text, sizeof text));
}

TEST(VarBindCopy, CopiesBothBuffers) {
  SnmpVarBind a(".1.3.6.1.2.1.1.5.0");
  ASSERT_TRUE(a.setValue(kSnmpOctetString, reinterpret_cast<const uint8_t*>("abc"), 3));
  SnmpVarBind b(a);
  ASSERT_TRUE(oidAppendArc(a, 9));
  a.clearValue();
  EXPECT_EQ(b.oidLength, 8);
  char text[8];
  ASSERT_TRUE(varBindString(b, text, sizeof text));
  EXPECT_STREQ(text, "abc");
}

}  // namespace
}  // namespace topo
