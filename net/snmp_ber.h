#pragma once
// BER pieces shared by the GETBULK and SNMPv3 messages: items are built from the inside out into
// byte vectors, and read through the one bounded reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"

namespace topo::ber {

using Bytes = std::vector<uint8_t>;

// Tag, definite length (short form below 128, else the shortest long form), content.
void appendItem(Bytes& out, uint8_t tag, const uint8_t* content, size_t length);
inline void appendItem(Bytes& out, uint8_t tag, const Bytes& content) {
  appendItem(out, tag, content.data(), content.size());
}
// An INTEGER in the fewest two's-complement bytes.
void appendInteger(Bytes& out, int64_t value, uint8_t tag = 0x02);

// One item header; the content must lie within what the reader still holds. Indefinite lengths
// and lengths of more than four octets are refused.
bool readHeader(ByteReader& r, uint8_t& tag, size_t& length);
// An item of the expected tag: its content as a reader of its own (the outer reader moves past).
bool readItem(ByteReader& r, uint8_t expectedTag, ByteReader& content);
// An INTEGER that fits in 64 bits (at most 8 content bytes), sign-extended.
bool readInteger(ByteReader& r, int64_t& value, uint8_t expectedTag = 0x02);
// An OCTET STRING of at most `limit` bytes.
bool readOctets(ByteReader& r, Bytes& out, size_t limit);

}  // namespace topo::ber
