/*
 * Builds a whole PNG in memory from a buffer of RGB pixels. The rows are filtered into one raw
 * buffer, compressed in a single call and wrapped in header, data and end chunks. The input is
 * only read, and an empty vector stands for failure.
 */
#include "cli/picture_png.h"

#include <libdeflate.h>

#include <cstring>

#include "platform/print_deflate.h"

namespace topo {

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC also covers the four type letters. An empty IEND
// therefore has length 0 and a CRC over 4 bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  putBigEndian(out, static_cast<uint32_t>(size));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  putBigEndian(out, print::crc32Update(0, out.data() + typeAt, size + 4));
}

constexpr int kLevel = 5;  // about what zlib's default gives in a fraction of its time

}  // namespace

std::vector<uint8_t> encodePicturePng(const uint8_t* rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) return {};
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = raw.data() + static_cast<size_t>(y) * (stride + 1);
    const uint8_t* in = rgb + static_cast<size_t>(y) * stride;
    row[0] = 1;  // Sub: each byte minus the same channel of the pixel to its left
    std::memcpy(row + 1, in, 3);
    // The difference wraps modulo 256: 10 after 250 is stored as 16, and a decoder gets back 250 +
    // 16 = 266, which is 10 again.
    for (size_t i = 3; i < stride; ++i) row[1 + i] = static_cast<uint8_t>(in[i] - in[i - 3]);
  }
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevel);
  if (!compressor) return {};
  std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(compressor, raw.size()));
  // The buffer has the bound's size, so packedSize is usually smaller, and just that many bytes go
  // into IDAT.
  const size_t packedSize = libdeflate_zlib_compress(compressor, raw.data(), raw.size(), packed.data(), packed.size());
  libdeflate_free_compressor(compressor);
  if (packedSize == 0) return {};

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  chunk(out, "IHDR", header.data(), header.size());
  chunk(out, "IDAT", packed.data(), packedSize);
  chunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace topo
