/*
 * Pins down how address and number texts are parsed, checked and written back: IPv4, IPv6, IS-IS
 * areas and system ids, bounded decimals and edit box input. Most tests loop over a table of texts
 * with the expected verdict and result, and print the text on failure so the bad row can be found.
 * Outputs are often filled with marker values before a call, which shows whether a refused text
 * wrote to them. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "model/address.h"

namespace topo {
namespace {

struct V4Case {
  const char* text;
  bool ok;
  // Compared only when ok is true; refused rows just fill it with {} and the prefix with 0.
  IPv4Bytes address;
  int prefix;
};

TEST(AddressTest, IPv4TextsAcceptedAndRefused) {
  // A text without a slash gets prefix 32, a single host. The refused rows cover wrong part
  // counts, values over 255, stray blanks and signs, and prefixes that are empty, negative, over
  // 32 or padded to four digits.
  const V4Case cases[] = {
      {"10.1.2.3/24", true, {10, 1, 2, 3}, 24},
      {"192.168.1.1", true, {192, 168, 1, 1}, 32},
      {"0.0.0.0/0", true, {0, 0, 0, 0}, 0},
      {"255.255.255.255/32", true, {255, 255, 255, 255}, 32},
      {"010.001.000.9", true, {10, 1, 0, 9}, 32},  // leading zeros are decimal, never octal
      {"256.1.1.1", false, {}, 0},
      {"1.2.3", false, {}, 0},
      {"1.2.3.4.5", false, {}, 0},
      {"1.2.3.4/33", false, {}, 0},
      {"1.2.3.4/", false, {}, 0},
      {"1.2.3.4/-1", false, {}, 0},
      {"1.2.3.4/24x", false, {}, 0},
      {" 1.2.3.4", false, {}, 0},
      {"1.2.3.4 ", false, {}, 0},
      {"1..3.4", false, {}, 0},
      {"1.2.3.1000", false, {}, 0},
      {"0x1.2.3.4", false, {}, 0},
      {"+1.2.3.4", false, {}, 0},
      {"", false, {}, 0},
      {"1.2.3.4/0032", false, {}, 0},
  };
  for (const auto& c : cases) {
    IPv4Bytes a{9, 9, 9, 9};
    int prefix = -7;
    EXPECT_EQ(parseIPv4(c.text, a, prefix), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a, c.address) << c.text;
      EXPECT_EQ(prefix, c.prefix) << c.text;
    } else {
      EXPECT_EQ(a, (IPv4Bytes{9, 9, 9, 9})) << "refused text changed the output: " << c.text;
      EXPECT_EQ(prefix, -7) << c.text;
    }
  }
  // The address-only form takes no prefix, so even a valid /8 makes it refuse.
  IPv4Bytes a{};
  EXPECT_TRUE(parseIPv4Address("127.0.0.1", a));
  EXPECT_FALSE(parseIPv4Address("127.0.0.1/8", a));
}

struct V6Case {
  const char* text;
  bool ok;
  IPv6Groups address;
  int prefix;
};

TEST(AddressTest, IPv6TextsAcceptedAndRefused) {
  // Without a slash the prefix becomes 64, not 128. Digits may be in either case, and "::" may
  // stand at the start, middle or end, but only once.
  const V6Case cases[] = {
      {"FC00:0:0:0:0:0:0:1", true, {0xFC00, 0, 0, 0, 0, 0, 0, 1}, 64},
      {"fc00::1", true, {0xFC00, 0, 0, 0, 0, 0, 0, 1}, 64},
      {"::1", true, {0, 0, 0, 0, 0, 0, 0, 1}, 64},
      {"::", true, {0, 0, 0, 0, 0, 0, 0, 0}, 64},
      {"1::", true, {1, 0, 0, 0, 0, 0, 0, 0}, 64},
      {"2001:db8::/48", true, {0x2001, 0xDB8, 0, 0, 0, 0, 0, 0}, 48},
      {"1:2:3::6:7:8/128", true, {1, 2, 3, 0, 0, 6, 7, 8}, 128},
      {"1:2:3:4:5:6:7::", true, {1, 2, 3, 4, 5, 6, 7, 0}, 64},
      {"::2:3:4:5:6:7:8", true, {0, 2, 3, 4, 5, 6, 7, 8}, 64},
      {"aBcD:0:0:0:0:0:0:FfFf/0", true, {0xABCD, 0, 0, 0, 0, 0, 0, 0xFFFF}, 0},
      {"1:2:3:4:5:6:7", false, {}, 0},
      {"1:2:3:4:5:6:7:8:9", false, {}, 0},
      {"1:2:3:4::5:6:7:8", false, {}, 0},  // "::" must stand for at least one group
      {"1::2::3", false, {}, 0},
      {":1::", false, {}, 0},
      {"1:", false, {}, 0},
      {":::", false, {}, 0},
      {"12345::", false, {}, 0},
      {"g::1", false, {}, 0},
      {"::1/129", false, {}, 0},
      {"::1/", false, {}, 0},
      {"/64", false, {}, 0},
      {"", false, {}, 0},
      {"1.2.3.4", false, {}, 0},
      {"::ffff:1.2.3.4", false, {}, 0},
  };
  for (const auto& c : cases) {
    IPv6Groups g{7, 7, 7, 7, 7, 7, 7, 7};
    // After a refusal only the prefix is compared with its marker; this test promises nothing
    // about the groups.
    int prefix = -7;
    EXPECT_EQ(parseIPv6(c.text, g, prefix), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(g, c.address) << c.text;
      EXPECT_EQ(prefix, c.prefix) << c.text;
    } else {
      EXPECT_EQ(prefix, -7) << c.text;
    }
  }
}

TEST(AddressTest, TextsFormatAndParseBack) {
  EXPECT_EQ(formatIPv4({10, 1, 2, 3}), "10.1.2.3");
  EXPECT_EQ(formatIPv4({10, 1, 2, 3}, 24), "10.1.2.3/24");
  // Output spells out all eight groups in upper case without leading zeros, even where "::" would
  // be shorter, so a parsed text need not come back letter for letter.
  EXPECT_EQ(formatIPv6({0xFC00, 0, 0, 0, 0, 0, 0, 1}), "FC00:0:0:0:0:0:0:1");
  EXPECT_EQ(formatIPv6({0x2001, 0xdb8, 0, 0, 0, 0, 0xabc, 1}, 48), "2001:DB8:0:0:0:0:ABC:1/48");

  // Prefix 112 differs from the default 64, so a suffix lost on the way out or back in would be
  // noticed.
  IPv6Groups g{0x2001, 0xdb8, 0x1, 0xffff, 0, 0x10, 0xabc, 1}, back{};
  int prefix = 0;
  ASSERT_TRUE(parseIPv6(formatIPv6(g, 112), back, prefix));
  EXPECT_EQ(back, g);
  EXPECT_EQ(prefix, 112);
  EXPECT_EQ(ipv6FromBytes(ipv6ToBytes(g)), g);
  // The round trip above would also pass if both directions swapped the bytes. These two lines fix
  // the order: 0x2001 is stored as 0x20, then 0x01.
  EXPECT_EQ(ipv6ToBytes(g)[0], 0x20);
  EXPECT_EQ(ipv6ToBytes(g)[1], 0x01);
}

TEST(AddressTest, NetworkAddressesClearHostBits) {
  EXPECT_EQ(ipv4NetworkOf({10, 1, 2, 3}, 24), (IPv4Bytes{10, 1, 2, 0}));
  EXPECT_EQ(ipv4NetworkOf({10, 1, 2, 3}, 32), (IPv4Bytes{10, 1, 2, 3}));
  // A prefix that ends inside a byte: 20 bits are two whole bytes plus the top four bits of the
  // third, so 255 becomes 240.
  EXPECT_EQ(ipv4NetworkOf({10, 1, 255, 3}, 20), (IPv4Bytes{10, 1, 240, 0}));
  EXPECT_EQ(ipv4NetworkOf({10, 1, 2, 3}, 0), (IPv4Bytes{0, 0, 0, 0}));
  // For /36 the first two groups stay whole and the third keeps its top four bits: 0x1234 becomes
  // 0x1000.
  IPv6Bytes a = ipv6ToBytes({0x2001, 0xdb8, 0x1234, 0x5678, 9, 9, 9, 9});
  EXPECT_EQ(ipv6FromBytes(ipv6NetworkOf(a, 36)),
            (IPv6Groups{0x2001, 0xdb8, 0x1000, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ipv6NetworkOf(a, 128), a);
}

TEST(AddressTest, IsisAreaAndSystemId) {
  struct Case {
    const char* text;
    // Counted in bytes: one for the leading pair of digits plus two per group, so "49.0001" gives
    // 3. One to six groups are accepted, which makes 13 the longest.
    int length;  // 0 refused
  };
  const Case areas[] = {
      {"49.0001", 3},
      {"49.0001.0002.0003.0004.0005.0006", 13},
      {"ab.CDEF", 3},
      {"49", 0},
      {"49.0001.0002.0003.0004.0005.0006.0007", 0},
      {"4.0001", 0},
      {"49.001", 0},
      {"49.00001", 0},
      {"49.0001.", 0},
      {"49-0001", 0},
      {"zz.0001", 0},
      {"", 0},
  };
  for (const auto& c : areas) {
    IsisArea area{};
    int length = -1;
    EXPECT_EQ(parseIsisArea(c.text, area, length), c.length > 0) << c.text;
    if (c.length > 0) {
      EXPECT_EQ(length, c.length) << c.text;
    }
  }
  IsisArea area{};
  int length = 0;
  // The array has a fixed size, so the length must travel with it. Here 1 + 2 + 2 = 5 bytes are
  // used and area[5] is the first unused one.
  ASSERT_TRUE(parseIsisArea("49.0001.abcd", area, length));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(area[0], 0x49);
  EXPECT_EQ(area[3], 0xAB);
  EXPECT_EQ(area[5], 0);  // unused bytes stay zero
  EXPECT_EQ(formatIsisArea(area, length), "49.0001.ABCD");

  // A system id is exactly three dotted groups of four hex digits, packed two digits to a byte
  // into six bytes.
  const std::pair<const char*, bool> ids[] = {
      {"1270.0000.0001", true}, {"abcd.EF01.2345", true}, {"1270.0000.001", false},
      {"1270.0000.00011", false}, {"1270-0000-0001", false}, {"1270.0000.000g", false},
      {"12700000.0001", false},
  };
  for (const auto& c : ids) {
    IsisSystemId id{};
    EXPECT_EQ(parseIsisSystemId(c.first, id), c.second) << c.first;
  }
  IsisSystemId id{};
  ASSERT_TRUE(parseIsisSystemId("1270.0000.0001", id));
  EXPECT_EQ(id, (IsisSystemId{0x12, 0x70, 0, 0, 0, 1}));
  EXPECT_EQ(formatIsisSystemId(id), "1270.0000.0001");
}

TEST(AddressTest, DecimalIntegers) {
  struct Case {
    const char* text;
    // Both limits are inclusive: with -10 to 10, "10" passes and "11" does not.
    int64_t min, max;
    bool ok;
    int64_t value;
  };
  // The last row has twenty digits, more than int64_t can hold, so it must be refused even with
  // the widest limits instead of wrapping round.
  const Case cases[] = {
      {"0", -10, 10, true, 0},     {"-10", -10, 10, true, -10}, {"10", -10, 10, true, 10},
      {"11", -10, 10, false, 0},   {"-11", -10, 10, false, 0},  {"007", 0, 10, true, 7},
      {"", 0, 10, false, 0},       {"-", 0, 10, false, 0},      {"+1", 0, 10, false, 0},
      {"1 ", 0, 10, false, 0},     {"1.5", 0, 10, false, 0},    {"--1", -5, 5, false, 0},
      {"99999999999999999999", INT64_MIN, INT64_MAX, false, 0},
  };
  for (const auto& c : cases) {
    // A refused text must leave this value in place.
    int64_t v = 12345;
    EXPECT_EQ(parseDecimal(c.text, c.min, c.max, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text;
  }
  int32_t v = 0;
  EXPECT_TRUE(parseInt32("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(parseInt32("2147483648", v));
}

TEST(AddressTest, EditBoxValidationTypes) {
  struct Case {
    // Selects the check: 0 takes any text, 1 a whole number, 2 a decimal, 3 IPv4, 4 IPv6, 5 an
    // IS-IS area, 6 a system id. Other values, such as 7 and -1, make even "1" invalid.
    int type;
    const char* text;
    // Limits matter for types 1 and 2; the address rows pass 0 and 0 and are still accepted.
    int min, max;
    bool valid;
  };
  // For type 2, digits after the second decimal still count: "50.001" is over the limit although
  // cutting it to hundredths would give exactly 5000, while "49.999" is within it. A point needs
  // digits on both sides.
  const Case cases[] = {
      {0, "anything at all", 0, 0, true},
      {0, "", 0, 0, true},
      {1, "42", 0, 100, true},
      {1, "-1", 0, 100, false},
      {1, "101", 0, 100, false},
      {1, "4x", 0, 100, false},
      {2, "12.34", -5000, 5000, true},   // limits are hundredths: -50.00 to 50.00
      {2, "50", -5000, 5000, true},
      {2, "50.00", -5000, 5000, true},
      {2, "50.001", -5000, 5000, false},
      {2, "50.01", -5000, 5000, false},
      {2, "-50", -5000, 5000, true},
      {2, "-50.001", -5000, 5000, false},
      {2, "49.999", -5000, 5000, true},
      {2, "1.", -5000, 5000, false},
      {2, ".5", -5000, 5000, false},
      {2, "1.2.3", -5000, 5000, false},
      {3, "10.0.0.1/24", 0, 0, true},
      {3, "10.0.0.1", 0, 0, true},
      {3, "10.0.0", 0, 0, false},
      {4, "FC00::1/64", 0, 0, true},
      {4, "FC00:::1", 0, 0, false},
      {5, "49.0001", 0, 0, true},
      {5, "49", 0, 0, false},
      {6, "1270.0000.0001", 0, 0, true},
      {6, "1270.0000.0001.", 0, 0, false},
      {7, "1", 0, 10, false},
      {-1, "1", 0, 10, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editTextValid(c.type, c.text, c.min, c.max), c.valid)
        << "type " << c.type << " text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace topo
