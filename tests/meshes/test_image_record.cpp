/*
 * Writes image records, or assembles them field by field, and checks which ones the reader takes
 * and which it refuses. A compressed record has six 32-bit numbers before its zlib stream, a raw
 * one has four before its pixels. The third number tells them apart: 10 marks a compressed body,
 * while a raw record holds its pixel format there.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "meshes/image_record.h"
#include "platform/bytes.h"
#include "sample_documents.h"

using namespace topo;
using topo::testing::patternImage;

namespace {

std::vector<uint8_t> recordOf(const ImageData& img) {
  ByteWriter w;
  writeImageRecord(w, img);
  return w.data();
}

// A record assembled field by field, for bodies the writer never makes.
std::vector<uint8_t> rawRecord(int32_t w, int32_t h, int32_t format, int32_t size, size_t actualBytes) {
  ByteWriter out;
  out.i32(w);
  out.i32(h);
  out.i32(format);
  out.i32(size);
  out.zeros(actualBytes);
  return out.data();
}

// claimed is the stored pixel size and packedClaim the stored length of the stream; either may
// disagree with the bytes that follow. A negative packedClaim, the default, stores the true
// length.
std::vector<uint8_t> compressedRecord(int32_t w, int32_t h, int32_t format, int32_t claimed,
                                      const std::vector<uint8_t>& pixels, int32_t packedClaim = -1) {
  // compressBound gives the worst-case length; compress then sets len to what it wrote, and the
  // buffer is cut to that.
  uLongf len = compressBound(pixels.size());
  std::vector<uint8_t> packed(len);
  compress(packed.data(), &len, pixels.data(), pixels.size());
  packed.resize(len);
  ByteWriter out;
  out.i32(w);
  out.i32(h);
  out.i32(10);
  out.i32(format);
  out.i32(claimed);
  out.i32(packedClaim < 0 ? static_cast<int32_t>(packed.size()) : packedClaim);
  out.bytes(packed.data(), packed.size());
  return out.data();
}

}  // namespace

TEST(ImageRecord, WritesCompressedBodyAndReadsItBack) {
  ImageData img = patternImage(16, 8);
  auto bytes = recordOf(img);
  ByteReader r(bytes);
  int32_t w = 0, h = 0, marker = 0, format = 0, size = 0, packed = 0;
  r.i32(w), r.i32(h), r.i32(marker), r.i32(format), r.i32(size), r.i32(packed);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(marker, 10);
  EXPECT_EQ(format, 3);
  EXPECT_EQ(size, 16 * 8 * 4);
  // Six numbers of 4 bytes come first, so the stream starts at byte 24 and fills the rest of the
  // record.
  EXPECT_EQ(static_cast<size_t>(packed), bytes.size() - 24);
  // The body is a zlib stream (RFC 1950 header 0x78).
  EXPECT_EQ(bytes[24], 0x78);

  ByteReader in(bytes);
  ImageData back;
  ASSERT_TRUE(readImageRecord(in, back));
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(back.pixels, img.pixels);
  EXPECT_EQ(back.width, 16);
  EXPECT_EQ(back.format, 3);
}

TEST(ImageRecord, ReadsRawBodiesOfEveryFormat) {
  // Bytes per pixel, indexed by format: the six pixels of a 3 x 2 picture take 24 bytes in format
  // 3 and 96 in format 9.
  const uint32_t bpp[10] = {2, 2, 3, 4, 2, 4, 8, 4, 8, 16};
  for (int32_t format = 0; format < 10; ++format) {
    auto bytes = rawRecord(3, 2, format, static_cast<int32_t>(6 * bpp[format]), 6 * bpp[format]);
    ByteReader in(bytes);
    ImageData img;
    EXPECT_TRUE(readImageRecord(in, img)) << format;
    EXPECT_EQ(img.pixels.size(), 6 * bpp[format]);
  }
}

TEST(ImageRecord, RefusesDamagedRecords) {
  // 4 x 4 pixels of 4 bytes make 64, the size that matches the dimensions; the claims of 63 and 65
  // below miss it by one.
  std::vector<uint8_t> pixels(4 * 4 * 4, 0x55);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"raw size not matching the dimensions", rawRecord(4, 4, 3, 60, 60)},
      {"raw body shorter than its size", rawRecord(4, 4, 3, 64, 63)},
      {"raw size of 2^31 - 1", rawRecord(4, 4, 3, 0x7FFFFFFF, 64)},
      {"negative raw size", rawRecord(4, 4, 3, -64, 64)},
      {"unknown pixel format", rawRecord(4, 4, 11, 64, 64)},
      {"negative width", rawRecord(-4, 4, 3, 64, 64)},
      {"zero height", rawRecord(4, 0, 3, 0, 0)},
      {"huge dimensions", rawRecord(0x7FFFFFFF, 0x7FFFFFFF, 3, 64, 64)},
      {"inflates to less than claimed", compressedRecord(4, 4, 3, 65, pixels)},
      {"inflates to more than claimed", compressedRecord(4, 4, 3, 63, pixels)},
      {"claims more than the dimensions", compressedRecord(4, 4, 3, 0x7FFFFFFF, pixels)},
      {"compressed size beyond the data", compressedRecord(4, 4, 3, 64, pixels, 1 << 30)},
      {"compressed size cut short", compressedRecord(4, 4, 3, 64, pixels, 5)},
      {"compressed pixel format 10", compressedRecord(4, 4, 10, 64, pixels)},
  };
  for (const Case& c : cases) {
    ByteReader in(c.bytes);
    ImageData img;
    EXPECT_FALSE(readImageRecord(in, img)) << c.what;
    // A refused record must not leave half-read pixels or dimensions that pass for a picture.
    EXPECT_TRUE(img.empty()) << c.what;
  }
  // A corrupted stream byte.
  auto good = compressedRecord(4, 4, 3, 64, pixels);
  // A zlib stream ends with a four-byte checksum, and the third byte from the end is part of it,
  // so the deflate data itself stays whole.
  good[good.size() - 3] ^= 0xFF;
  ByteReader in(good);
  ImageData img;
  EXPECT_FALSE(readImageRecord(in, img));
}

TEST(ImageRecord, EveryTruncationFails) {
  auto bytes = recordOf(patternImage(8, 8));
  // The loop stops before the full length, so even the longest cut lacks one byte; cuts below 24
  // end inside the leading numbers.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    ByteReader in(bytes.data(), cut);
    ImageData img;
    EXPECT_FALSE(readImageRecord(in, img)) << cut;
  }
}

TEST(ImageRecord, InflateGrowsPastTheFirstBuffer) {
  // 256 x 256 x 4 = 262144 bytes: several 32 000-byte steps.
  ImageData img = patternImage(256, 256, 5);
  auto bytes = recordOf(img);
  ByteReader in(bytes);
  ImageData back;
  ASSERT_TRUE(readImageRecord(in, back));
  EXPECT_EQ(back.pixels, img.pixels);
}

TEST(ImageRecord, UniqueTextureNamesCount) {
  // A name takes the counter's value before it goes up: from 1, two calls use 1 and 2 and leave 3.
  int serial = 1;
  EXPECT_EQ(makeUniqueTextureName(serial), "_kjashdajkrr1");
  EXPECT_EQ(makeUniqueTextureName(serial), "_kjashdajkrr2");
  EXPECT_EQ(serial, 3);
}
