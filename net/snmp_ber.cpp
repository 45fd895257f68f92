/*
 * Writes and reads BER items, each a tag, a length and content. The writers append to a byte
 * vector, so a nested item is made by finishing its content first and then wrapping it. The
 * readers check a length against the bytes left before handing out content; after a false result
 * the reader may already stand inside the item.
 */
#include "net/snmp_ber.h"

namespace topo::ber {

void appendItem(Bytes& out, uint8_t tag, const uint8_t* content, size_t length) {
  out.push_back(tag);
  if (length < 128) {
    out.push_back(static_cast<uint8_t>(length));
  } else {
    uint8_t octets[sizeof(size_t)];
    int n = 0;
    for (size_t v = length; v != 0; v >>= 8) octets[n++] = static_cast<uint8_t>(v);
    // A length of 300 (0x012C) is collected as 2C 01 with n = 2 and written as 82 01 2C.
    out.push_back(static_cast<uint8_t>(0x80 | n));
    while (n > 0) out.push_back(octets[--n]);
  }
  if (length) out.insert(out.end(), content, content + length);
}

void appendInteger(Bytes& out, int64_t value, uint8_t tag) {
  uint8_t octets[8];
  int n = 0;
  // Drop leading bytes that only repeat the sign of the byte after them.
  for (int i = 7; i >= 0; --i) octets[7 - i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  int first = 0;
  // Stopping at index 7 leaves zero one byte. 128 keeps two, 00 80, since 80 alone would read as
  // -128.
  while (first < 7 && ((octets[first] == 0x00 && !(octets[first + 1] & 0x80)) ||
                       (octets[first] == 0xFF && (octets[first + 1] & 0x80))))
    ++first;
  n = 8 - first;
  appendItem(out, tag, octets + first, static_cast<size_t>(n));
}

bool readHeader(ByteReader& r, uint8_t& tag, size_t& length) {
  uint8_t first;
  if (!r.u8(tag) || !r.u8(first)) return false;
  if (first < 0x80) {
    length = first;
  } else {
    int count = first & 0x7F;
    if (count == 0 || count > 4) return false;
    length = 0;
    for (int i = 0; i < count; ++i) {
      uint8_t b;
      if (!r.u8(b)) return false;
      length = (length << 8) | b;
    }
  }
  return length <= r.remaining();
}

bool readItem(ByteReader& r, uint8_t expectedTag, ByteReader& content) {
  uint8_t tag;
  size_t length;
  if (!readHeader(r, tag, length) || tag != expectedTag) return false;
  content = ByteReader(r.current(), length);
  return r.skip(length);
}

bool readInteger(ByteReader& r, int64_t& value, uint8_t expectedTag) {
  ByteReader c(nullptr, 0);
  if (!readItem(r, expectedTag, c)) return false;
  size_t n = c.size();
  if (n == 0 || n > 8) return false;
  const uint8_t* p = c.current();
  // Filling with the sign first makes short negatives come out right: FF 7F gives -129.
  uint64_t v = (p[0] & 0x80) ? ~uint64_t{0} : 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  value = static_cast<int64_t>(v);
  return true;
}

bool readOctets(ByteReader& r, Bytes& out, size_t limit) {
  ByteReader c(nullptr, 0);
  if (!readItem(r, 0x04, c) || c.size() > limit) return false;
  out.assign(c.current(), c.current() + c.size());
  return true;
}

}  // namespace topo::ber
