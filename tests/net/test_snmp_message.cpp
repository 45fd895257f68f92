// The bytes of our requests and the rules by which a reply is taken or refused, checked on the
// encoder and decoder directly with crafted datagrams.
#include <gtest/gtest.h>

#include <string>

#include "net/snmp_message.h"
#include "tests/net/net_test_support.h"

namespace topo {
namespace {

using namespace nettest;

// Runs the SNMPv2c encoder and decoder on byte strings in memory, so no socket or agent takes
// part. The first tests build requests with encode, which returns empty Bytes when
// snmpEncodeRequest reports 0, and compare them with literal bytes or take them apart with
// parseRequest. The later tests build replies with sysNameReply or response, vary or damage them,
// and pass them to decode with a var-bind holding the name asked for. That var-bind is input and
// output: its identifier decides which answer a Get takes, and an accepted reply replaces its
// value and, for GetNext, its identifier.
Bytes encode(SnmpPdu pdu, const std::string& community, uint16_t id, const SnmpVarBind& v) {
  uint8_t out[kSnmpRequestLimit];
  size_t n = snmpEncodeRequest(pdu, community.c_str(), id, v, out);
  return Bytes(out, out + n);
}

// The lengths add up from the inside: the list item is 16 bytes, so the PDU holds 4 + 3 + 3 + 16 =
// 26 (0x1A), and the message holds 3 for the version, 8 for the community and 28 for the PDU,
// which is 39 (0x27).
TEST(SnmpRequest, SysNameGetHasTheExactLayout) {
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  Bytes expected = {0x30, 0x27, 0x02, 0x01, 0x01, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c',
                    0xA0, 0x1A, 0x02, 0x02, 0x12, 0x34, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00,
                    0x30, 0x0E, 0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01,
                    0x05, 0x00, 0x05, 0x00};
  EXPECT_EQ(encode(SnmpPdu::Get, "public", 0x1234, v), expected);
  // Byte 13 is the PDU tag: 2 bytes of outer header, 3 of version and 8 of community come before
  // it. Nothing else differs between the two request kinds.
  expected[13] = 0xA1;
  EXPECT_EQ(encode(SnmpPdu::GetNext, "public", 0x1234, v), expected);
}

TEST(SnmpRequest, RequestIdAlwaysTakesTwoBytes) {
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  // The values sit on both sides of the points where a shortest-form INTEGER would change its
  // size, so 0 must still go out as 00 00 and 0x80 as 00 80.
  const uint16_t ids[] = {0, 1, 0x7F, 0x80, 0xFF, 0x8000, 0xFFFF};
  for (uint16_t id : ids) {
    ParsedRequest r = parseRequest(encode(SnmpPdu::Get, "c", id, v));
    ASSERT_TRUE(r.ok) << id;
    EXPECT_EQ(r.requestIdContent, idBytes(id)) << id;
  }
}

// One octet serves up to 127 and 0x81 up to 254. 255 already takes the 0x82 form although 0x81
// 0xFF could hold it, and 65536 is beyond two length bytes and yields no octets.
TEST(SnmpRequest, LengthOctetsFollowTheThreeForms) {
  struct Case {
    size_t length;
    Bytes octets;
  } cases[] = {{0, {0x00}},           {127, {0x7F}},          {128, {0x81, 0x80}},
               {254, {0x81, 0xFE}},   {255, {0x82, 0x00, 0xFF}}, {256, {0x82, 0x01, 0x00}},
               {1500, {0x82, 0x05, 0xDC}}, {65535, {0x82, 0xFF, 0xFF}}, {65536, {}}};
  for (const auto& c : cases) {
    uint8_t out[3];
    size_t n = snmpLengthOctets(c.length, out);
    EXPECT_EQ(Bytes(out, out + n), c.octets) << c.length;
  }
}

TEST(SnmpRequest, LongCommunitiesShiftTheOuterLengths) {
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  // The community and the outer SEQUENCE change form at different sizes. With 127 characters the
  // community length is still one byte, but the message content is 3 + 2 + 127 + 28 = 160 bytes
  // and needs 0x81.
  for (size_t length : {0u, 1u, 127u, 128u, 130u, 254u, 255u, 1000u}) {
    std::string community(length, 'x');
    Bytes m = encode(SnmpPdu::Get, community, 7, v);
    ASSERT_FALSE(m.empty()) << length;
    ParsedRequest r = parseRequest(m);  // checks every length against the bytes
    ASSERT_TRUE(r.ok) << length;
    EXPECT_EQ(r.community, community);
    // The community item right after the version: 04 L, 04 81 L or 04 82 hi lo.
    size_t at = (m[1] < 0x80) ? 5 : (m[1] == 0x81 ? 6 : 7);
    ASSERT_EQ(m[at], 0x04);
    // The slice holds only the length octets, without the tag: one below 128, two up to 254, three
    // from 255, the same limits as in the table of the previous test.
    Bytes header(m.begin() + at + 1, m.begin() + at + 1 + (length < 128 ? 1 : length < 255 ? 2 : 3));
    uint8_t want[3];
    size_t n = snmpLengthOctets(length, want);
    EXPECT_EQ(header, Bytes(want, want + n)) << length;
  }
  // With 130 characters the content is 3 + 133 + 28 = 164 bytes, so the outer header takes 3 bytes
  // and the community starts at 6. With 255 it is 3 + 259 + 28 = 290, the header takes 4 and the
  // community starts at 7.
  std::string c130(130, 'x'), c255(255, 'x');
  Bytes m130 = encode(SnmpPdu::Get, c130, 0, v), m255 = encode(SnmpPdu::Get, c255, 0, v);
  EXPECT_EQ(Bytes(m130.begin() + 6, m130.begin() + 9), (Bytes{0x04, 0x81, 0x82}));
  EXPECT_EQ(Bytes(m255.begin() + 7, m255.begin() + 11), (Bytes{0x04, 0x82, 0x00, 0xFF}));
}

TEST(SnmpRequest, RequestsThatDoNotFitAreNotBuilt) {
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  uint8_t out[kSnmpRequestLimit];
  // The largest community that still fits, and one byte more.
  size_t fits = 0;
  // The search finds the size that fills the buffer to its last byte, so the test does not repeat
  // the arithmetic. If kSnmpRequestLimit changes so far that this size leaves the range 1400 to
  // 1499, fits stays 0 and the range must be moved.
  for (size_t n = 1400; n < 1500; ++n) {
    std::string c(n, 'c');
    if (snmpEncodeRequest(SnmpPdu::Get, c.c_str(), 0, v, out) == kSnmpRequestLimit) fits = n;
  }
  ASSERT_GT(fits, 0u);
  std::string tooLong(fits + 1, 'c');
  EXPECT_EQ(snmpEncodeRequest(SnmpPdu::Get, tooLong.c_str(), 0, v, out), 0u);

  // Identifiers: 1024 encoded bytes are sent, 1025 are not.
  SnmpVarBind id(".1.3");
  while (id.oidLength < 1024) ASSERT_TRUE(oidAppendArc(id, 5));
  // Arc 5 encodes as one byte, so the loop above stops at exactly 1024 and the next append makes
  // exactly 1025. The result exceeds 1024 because the message wraps the identifier in further
  // items.
  EXPECT_GT(snmpEncodeRequest(SnmpPdu::GetNext, "public", 0, id, out), 1024u);
  ASSERT_TRUE(oidAppendArc(id, 5));
  EXPECT_EQ(snmpEncodeRequest(SnmpPdu::GetNext, "public", 0, id, out), 0u);
  // A null community is reported like a request that does not fit, with 0.
  EXPECT_EQ(snmpEncodeRequest(SnmpPdu::GetNext, nullptr, 0, v, out), 0u);
}

// ---- Decoding ----

const char* kSysName = ".1.3.6.1.2.1.1.5.0";

// Builds the reply most tests start from: error-status 0 and one binding for sysName. With the
// default value its last four bytes are the string length 3 and the characters r, t, 1, which the
// damage tests rely on.
Bytes sysNameReply(uint16_t id, const Bytes& value = {'r', 't', '1'}, uint8_t tag = 0x04) {
  return response(idBytes(id), {0}, varBindItem(oidBytes(kSysName), tag, value));
}

bool decode(const Bytes& d, SnmpPdu pdu, uint16_t id, SnmpVarBind& v) {
  return snmpDecodeReply(d.data(), d.size(), pdu, id, v);
}

TEST(SnmpReply, TakesAWellFormedReply) {
  SnmpVarBind v(kSysName);
  ASSERT_TRUE(decode(sysNameReply(9), SnmpPdu::Get, 9, v));
  char text[32];
  ASSERT_TRUE(varBindString(v, text, sizeof text));
  EXPECT_STREQ(text, "rt1");
}

TEST(SnmpReply, RefusesWhatBreaksTheRules) {
  const uint16_t id = 0x0102;
  Bytes good = sysNameReply(id);
  Bytes longer = good;
  longer.push_back(0);  // one byte more than the outer length says
  Bytes shorter(good.begin(), good.end() - 1);
  Bytes outerPlusOne = good;
  // The reply is short, so byte 1 is the whole outer length in its one-byte form. Changing it
  // alone makes the length disagree with the datagram size while the inner items stay intact.
  outerPlusOne[1]++;
  Bytes outerMinusOne = good;
  outerMinusOne[1]--;
  Bytes notSequence = good;
  notSequence[0] = 0x31;
  Bytes getRequestTag = response(idBytes(id), {0},
                                 varBindItem(oidBytes(kSysName), 0x04, {'x'}), 0xA0);
  Bytes trapTag = response(idBytes(id), {0}, varBindItem(oidBytes(kSysName), 0x04, {'x'}), 0xA7);
  Bytes otherId = sysNameReply(id + 1);
  // The binding is well formed and has the right name, so the nonzero error-status is what the
  // decoder has to refuse.
  Bytes errorStatus2 = response(idBytes(id), {2}, varBindItem(oidBytes(kSysName), 0x04, {'x'}));
  // This is the value 1 spread over three bytes. A decoder that looked at the first byte alone
  // would read 0 and take the reply.
  Bytes errorStatusLong = response(idBytes(id), {0, 0, 1},
                                   varBindItem(oidBytes(kSysName), 0x04, {'x'}));
  Bytes noVarBinds = response(idBytes(id), {0}, {});
  Bytes listNotSequence = good;
  // The variable-bindings SEQUENCE tag sits right after error-index (02 01 00).
  for (size_t i = 0; i + 3 < listNotSequence.size(); ++i)
    if (listNotSequence[i] == 0x02 && listNotSequence[i + 1] == 0x01 &&
        listNotSequence[i + 2] == 0x00 && listNotSequence[i + 3] == 0x30) {
      // Error-status has the same bytes 02 01 00 but is followed by another INTEGER, so asking for
      // 0x30 next finds the place after error-index.
      listNotSequence[i + 3] = 0x31;
      break;
    }
  // 0x80 opens an indefinite length and 00 00 closes it, which is BER but is not accepted here.
  Bytes indefinite = {0x30, 0x80, 0x02, 0x01, 0x01, 0x00, 0x00};
  Bytes valuePastEnd = good;
  // Position size - 4 is the length byte before the three characters, so the string now claims 127
  // bytes where 3 remain.
  valuePastEnd[valuePastEnd.size() - 4] = 0x7F;  // string length runs past its VarBind

  struct Case {
    const char* what;
    Bytes datagram;
  } cases[] = {
      {"one byte more than the outer length", longer},
      {"one byte less than the outer length", shorter},
      {"outer length one too large", outerPlusOne},
      {"outer length one too small", outerMinusOne},
      {"not a SEQUENCE", notSequence},
      {"GetRequest PDU tag", getRequestTag},
      {"trap PDU tag", trapTag},
      {"wrong request-id", otherId},
      {"error-status 2 with a VarBind", errorStatus2},
      {"error-status in three bytes", errorStatusLong},
      {"no VarBind", noVarBinds},
      {"variable-bindings not a SEQUENCE", listNotSequence},
      {"indefinite length", indefinite},
      {"value runs past its VarBind", valuePastEnd},
      {"empty datagram", {}},
      {"a lone tag", {0x30}},
  };
  for (const auto& c : cases) {
    // GetNext accepts a name other than the one asked, so running both kinds shows that these
    // refusals do not depend on the name check.
    for (SnmpPdu pdu : {SnmpPdu::Get, SnmpPdu::GetNext}) {
      SnmpVarBind v(kSysName);
      // The old value is an INTEGER while the valid bindings in these datagrams carry strings, so
      // a string type after the call would reveal that a refused reply was stored.
      ASSERT_TRUE(v.setValue(kSnmpInteger, reinterpret_cast<const uint8_t*>("\1\0\0\0"), 4));
      EXPECT_FALSE(decode(c.datagram, pdu, id, v)) << c.what;
      // The var-bind stays usable: same identifier, its old value or NULL.
      EXPECT_EQ(oidCompare(v, SnmpVarBind(kSysName)), kOidEqual) << c.what;
      EXPECT_TRUE(v.valueType == kSnmpInteger || v.valueType == kSnmpNull) << c.what;
    }
  }
}

TEST(SnmpReply, RequestIdIsCompared16BitsHighByteFirst) {
  SnmpVarBind v(kSysName);
  struct Case {
    Bytes content;
    uint16_t expected;
  } cases[] = {
      {{0x00}, 0x0000},             {{0x05}, 0x0005},
      {{0xFF}, 0x00FF},             // one byte, zero-extended
      {{0x80, 0x00}, 0x8000},       {{0xFF, 0xFF}, 0xFFFF},
      {{0x00, 0xFF, 0xFF}, 0xFFFF}, {{0x01, 0x00, 0x00, 0x07}, 0x0007},  // low 16 bits kept
  };
  for (const auto& c : cases) {
    Bytes d = response(c.content, {0}, varBindItem(oidBytes(kSysName), 0x04, {'a'}));
    EXPECT_TRUE(decode(d, SnmpPdu::Get, c.expected, v)) << c.expected;
    // The neighbouring id must fail for the same datagram, otherwise a decoder that ignores the id
    // would pass. For 0xFFFF the cast wraps the neighbour to 0.
    EXPECT_FALSE(decode(d, SnmpPdu::Get, static_cast<uint16_t>(c.expected + 1), v)) << c.expected;
  }
}

// Numbers of unusual length are accepted and keep their low bits: the five-byte INTEGER 01 80 00
// 00 01 becomes 0x80000001, and the nine-byte Counter64 loses its leading 01 and becomes 0.
// INTEGER is sign-extended, so FF is -1, while Gauge32 FF is 255.
TEST(SnmpReply, DecodesEachValueType) {
  struct Case {
    const char* what;
    uint8_t tag;
    Bytes content;
    // Types without a reader of their own, such as OBJECT IDENTIFIER and Opaque, and the three
    // exception tags are stored as NULL. The reply still counts as decoded.
    uint8_t storedType;
    uint64_t number;  // for the numeric types
  } cases[] = {
      {"INTEGER FF", 0x02, {0xFF}, kSnmpInteger, static_cast<uint32_t>(-1)},
      {"INTEGER 00 80", 0x02, {0x00, 0x80}, kSnmpInteger, 128},
      {"INTEGER 80", 0x02, {0x80}, kSnmpInteger, static_cast<uint32_t>(-128)},
      {"INTEGER FF 7F", 0x02, {0xFF, 0x7F}, kSnmpInteger, static_cast<uint32_t>(-129)},
      {"INTEGER 7F FF FF FF", 0x02, {0x7F, 0xFF, 0xFF, 0xFF}, kSnmpInteger, 0x7FFFFFFF},
      {"INTEGER five bytes", 0x02, {0x01, 0x80, 0, 0, 1}, kSnmpInteger, 0x80000001},
      {"Counter32 00 FF FF FF FF", 0x41, {0x00, 0xFF, 0xFF, 0xFF, 0xFF}, kSnmpCounter32,
       4294967295u},
      {"Gauge32 FF", 0x42, {0xFF}, kSnmpGauge32, 255},
      {"TimeTicks", 0x43, {0x01, 0xE2, 0x40}, kSnmpTimeTicks, 123456},
      {"IpAddress", 0x40, {198, 18, 7, 9}, kSnmpIpAddress, 0xC6120709u},
      {"Counter64 nine bytes", 0x46, {0x01, 0, 0, 0, 0, 0, 0, 0, 0}, kSnmpCounter64, 0},
      {"Counter64 max", 0x46, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       kSnmpCounter64, ~0ull},
      {"Counter64 small", 0x46, {0x05}, kSnmpCounter64, 5},
      {"NULL", 0x05, {}, kSnmpNull, 0},
      {"OBJECT IDENTIFIER", 0x06, {0x2B, 6, 1}, kSnmpNull, 0},
      {"noSuchObject", 0x80, {}, kSnmpNull, 0},
      {"noSuchInstance", 0x81, {}, kSnmpNull, 0},
      {"endOfMibView", 0x82, {}, kSnmpNull, 0},
      {"Opaque", 0x44, {1, 2}, kSnmpNull, 0},
  };
  for (const auto& c : cases) {
    SnmpVarBind v(kSysName);
    // An old string is put in first so that the NULL cases prove the previous value was dropped
    // and not merely left alone.
    ASSERT_TRUE(v.setValue(kSnmpOctetString, reinterpret_cast<const uint8_t*>("old"), 3));
    ASSERT_TRUE(decode(sysNameReply(3, c.content, c.tag), SnmpPdu::Get, 3, v)) << c.what;
    EXPECT_EQ(v.valueType, c.storedType) << c.what;
    int32_t i;
    uint32_t u;
    uint64_t u64;
    uint8_t ip[4];
    switch (c.storedType) {
      case kSnmpInteger:
        ASSERT_TRUE(varBindInteger(v, i)) << c.what;
        // The table holds negative numbers as their 32-bit pattern, so the signed result is
        // compared as unsigned: -129 is 0xFFFFFF7F on both sides.
        EXPECT_EQ(static_cast<uint32_t>(i), c.number) << c.what;
        break;
      case kSnmpCounter32:
        ASSERT_TRUE(varBindCounter32(v, u));
        EXPECT_EQ(u, c.number) << c.what;
        break;
      case kSnmpGauge32:
        ASSERT_TRUE(varBindGauge32(v, u));
        EXPECT_EQ(u, c.number) << c.what;
        break;
      case kSnmpTimeTicks:
        ASSERT_TRUE(varBindTimeTicks(v, u));
        EXPECT_EQ(u, c.number) << c.what;
        break;
      case kSnmpIpAddress:
        ASSERT_TRUE(varBindIpAddress(v, ip));
        EXPECT_EQ(Bytes(ip, ip + 4), c.content) << c.what;
        break;
      case kSnmpCounter64:
        ASSERT_TRUE(varBindCounter64(v, u64));
        EXPECT_EQ(u64, c.number) << c.what;
        break;
      case kSnmpNull:
        EXPECT_EQ(v.valueLength, 0) << c.what;
        EXPECT_EQ(v.valueBytes, nullptr) << c.what;
        break;
    }
  }
}

TEST(SnmpReply, StringsKeepEmbeddedBytesAndGetANul) {
  SnmpVarBind v(kSysName);
  Bytes content(300, 'z');
  content[10] = 0;
  ASSERT_TRUE(decode(sysNameReply(1, content), SnmpPdu::Get, 1, v));
  EXPECT_EQ(v.valueLength, 300);
  // One byte more than the length is allocated for the NUL, which valueLength does not count.
  // Because of the embedded zero at position 10, the text must be measured by valueLength and not
  // by strlen.
  EXPECT_EQ(v.valueCapacity, 301);
  EXPECT_EQ(Bytes(v.valueBytes.get(), v.valueBytes.get() + 300), content);
  EXPECT_EQ(v.valueBytes[300], 0);
  // An empty string stays an OCTET STRING of length 0 and does not turn into NULL, so the type
  // tells the two apart.
  ASSERT_TRUE(decode(sysNameReply(1, {}), SnmpPdu::Get, 1, v));
  EXPECT_EQ(v.valueType, kSnmpOctetString);
  EXPECT_EQ(v.valueLength, 0);
}

TEST(SnmpReply, GetTakesOnlyItsOwnNameGetNextTakesTheFirst) {
  const char* ifName = ".1.3.6.1.2.1.31.1.1.1.1.3";
  Bytes otherName = response(idBytes(4), {0}, varBindItem(oidBytes(ifName), 0x04, {'e'}));
  SnmpVarBind get(kSysName);
  EXPECT_FALSE(decode(otherName, SnmpPdu::Get, 4, get));
  EXPECT_EQ(oidCompare(get, SnmpVarBind(kSysName)), kOidEqual);

  SnmpVarBind next(kSysName);
  ASSERT_TRUE(decode(otherName, SnmpPdu::GetNext, 4, next));
  EXPECT_EQ(oidCompare(next, SnmpVarBind(ifName)), kOidEqual);
  // Arcs count from 0 and the first two share one encoded byte, so arc 11 is the twelfth number of
  // the name, the row index 3.
  EXPECT_EQ(oidArc(next, 11), 3);

  // Several VarBinds: malformed ones and other names are passed over; GetRequest takes the one
  // with its name, GetNextRequest the first well-formed one.
  Bytes badTag = item(0x31, cat({item(0x06, oidBytes(kSysName)), item(0x04, {'b'})}));
  Bytes badName = item(0x30, cat({item(0x04, oidBytes(kSysName)), item(0x04, {'n'})}));
  Bytes noValue = item(0x30, item(0x06, oidBytes(kSysName)));
  // The ifName binding stands before the sysName one on purpose: GetNext must stop at "i", while
  // Get must pass over it and reach "s".
  Bytes list = cat({badTag, badName, noValue, varBindItem(oidBytes(ifName), 0x04, {'i'}),
                    varBindItem(oidBytes(kSysName), 0x04, {'s'})});
  Bytes d = response(idBytes(5), {0}, list);
  char text[8];
  SnmpVarBind a(kSysName);
  ASSERT_TRUE(decode(d, SnmpPdu::Get, 5, a));
  ASSERT_TRUE(varBindString(a, text, sizeof text));
  EXPECT_STREQ(text, "s");
  SnmpVarBind b(kSysName);
  ASSERT_TRUE(decode(d, SnmpPdu::GetNext, 5, b));
  ASSERT_TRUE(varBindString(b, text, sizeof text));
  EXPECT_STREQ(text, "i");
  EXPECT_EQ(oidCompare(b, SnmpVarBind(ifName)), kOidEqual);
}

TEST(SnmpReply, GetNextGrowsTheIdentifierBuffer) {
  SnmpVarBind v(".1.3");
  ASSERT_EQ(v.oidCapacity, 11);
  SnmpVarBind longName(".1.3");
  // Arcs from 1000 to 1099 take two bytes each, so the name grows to 1 + 200 = 201 bytes. It
  // cannot fit the 11 allocated for ".1.3", and the new capacity is 211.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(oidAppendArc(longName, 1000 + i));
  Bytes name(longName.oidBytes.get(), longName.oidBytes.get() + longName.oidLength);
  ASSERT_TRUE(decode(response(idBytes(6), {0}, varBindItem(name, 0x02, {7})), SnmpPdu::GetNext, 6,
                     v));
  EXPECT_EQ(v.oidLength, longName.oidLength);
  EXPECT_EQ(v.oidCapacity, longName.oidLength + 10);
  EXPECT_EQ(oidCompare(v, longName), kOidEqual);
  // A shorter name reuses the buffer.
  ASSERT_TRUE(decode(sysNameReply(7), SnmpPdu::GetNext, 7, v));
  EXPECT_EQ(v.oidCapacity, longName.oidLength + 10);
  EXPECT_EQ(oidCompare(v, SnmpVarBind(kSysName)), kOidEqual);
}

TEST(SnmpReply, AcceptsLongFormLengthsWithinTheDatagram) {
  // A 600-byte string makes every enclosing item use 0x82 lengths; 0x83 with a small value is
  // also valid BER.
  SnmpVarBind v(kSysName);
  Bytes content(600, 'q');
  ASSERT_TRUE(decode(sysNameReply(8, content), SnmpPdu::Get, 8, v));
  EXPECT_EQ(v.valueLength, 600);
  Bytes d = sysNameReply(8, {'a'});
  // Rewrite the outer length as 0x83 00 00 LL.
  Bytes widened = {0x30, 0x83, 0x00, 0x00, d[1]};
  // Copying starts after the old tag and length. The outer length counts content only, so its
  // value stays right although the header has grown.
  widened.insert(widened.end(), d.begin() + 2, d.end());
  EXPECT_TRUE(decode(widened, SnmpPdu::Get, 8, v));
  // A length field of five bytes is refused.
  Bytes tooWide = {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, d[1]};
  // The five length bytes still spell the correct value, so the width of the field is the only
  // reason for the refusal.
  tooWide.insert(tooWide.end(), d.begin() + 2, d.end());
  EXPECT_FALSE(decode(tooWide, SnmpPdu::Get, 8, v));
}

// GetNext is used because it takes any name, which leaves the lengths to catch the cut. A 200-byte
// value needs long-form lengths, so some cuts fall inside a length field.
TEST(SnmpReply, EveryTruncationOfAGoodReplyIsRefused) {
  Bytes good = sysNameReply(11, Bytes(200, 'w'));
  for (size_t n = 0; n < good.size(); ++n) {
    // An exact-size copy: a read past it is caught by the sanitizer build.
    Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
    SnmpVarBind v(kSysName);
    EXPECT_FALSE(snmpDecodeReply(cut.data(), cut.size(), SnmpPdu::GetNext, 11, v)) << n;
  }
}

}  // namespace
}  // namespace topo
