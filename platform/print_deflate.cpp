/*
 * Compresses a buffer to the zlib format in one call and extends a running CRC-32, both through
 * zlib.
 */
#include "platform/print_deflate.h"

#include <zlib.h>

namespace topo::print {

std::vector<uint8_t> zlibCompress(const uint8_t* data, size_t size) {
  uLongf bound = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> out(bound);
  // compress2 takes bound as the capacity and sets it to the length written, hence the resize.
  if (compress2(out.data(), &bound, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(bound);
  return out;
}

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(::crc32(crc, data, static_cast<uInt>(size)));
}

}  // namespace topo::print
