// The inflate of picture bodies: one buffer of the stored size, and stored sizes that no deflate
// stream of that length could reach refused before anything is allocated.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "meshes/image_record.h"

using namespace topo;

namespace {

std::vector<uint8_t> packed(const std::vector<uint8_t>& pixels, int level) {
  uLongf len = compressBound(pixels.size());
  std::vector<uint8_t> out(len);
  EXPECT_EQ(compress2(out.data(), &len, pixels.data(), pixels.size(), level), Z_OK);
  out.resize(len);
  return out;
}

TEST(ImageInflate, ReadsTheMostCompressedStreamsDeflateMakes) {
  // Long runs of one byte are deflate's best case, close to its largest ratio.
  for (size_t size : {size_t{1}, size_t{1000}, size_t{1} << 20, size_t{4} << 20}) {
    const std::vector<uint8_t> pixels(size, 0x7F);
    for (int level : {1, 9}) {
      const std::vector<uint8_t> stream = packed(pixels, level);
      std::vector<uint8_t> out;
      ASSERT_TRUE(inflatePixels(stream.data(), stream.size(), size, out)) << size << " at level " << level;
      EXPECT_EQ(out, pixels);
    }
  }
}

TEST(ImageInflate, RefusesSizesBeyondWhatTheStreamCouldHold) {
  const std::vector<uint8_t> pixels(64 * 1024, 0);
  const std::vector<uint8_t> stream = packed(pixels, 9);
  struct Case {
    const char* what;
    size_t claimed;
  } cases[] = {
      {"one byte more than the stream gives", pixels.size() + 1},
      {"one byte less", pixels.size() - 1},
      {"past deflate's largest ratio", stream.size() * kDeflateMaxRatio + kDeflateMaxRatio},
      {"the largest picture from a few bytes", static_cast<size_t>(kMaxImageBytes)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(3, 1);
    EXPECT_FALSE(inflatePixels(stream.data(), stream.size(), c.claimed, out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  // Cut streams fail at every length, whatever size they claim.
  for (size_t cut = 0; cut < stream.size(); cut += 7) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(inflatePixels(stream.data(), cut, pixels.size(), out)) << cut;
  }
}

TEST(ImageInflate, RefusesDamagedStreamsAndIgnoresBytesAfterTheStream) {
  std::vector<uint8_t> pixels(20000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  const std::vector<uint8_t> stream = packed(pixels, 6);
  std::vector<uint8_t> out;

  // The checksum at the end of the stream guards the pixels.
  std::vector<uint8_t> badSum = stream;
  badSum.back() ^= 0x01;
  EXPECT_FALSE(inflatePixels(badSum.data(), badSum.size(), pixels.size(), out));
  EXPECT_TRUE(out.empty());

  // A flipped byte in the body: either the stream breaks or the checksum no longer matches.
  for (size_t at = 2; at + 4 < stream.size(); at += 97) {
    std::vector<uint8_t> damaged = stream;
    damaged[at] ^= 0x5A;
    std::vector<uint8_t> got;
    if (inflatePixels(damaged.data(), damaged.size(), pixels.size(), got)) {
      ADD_FAILURE() << "a damaged byte at " << at << " was read as pixels";
    }
  }

  // Bytes stored after the end of the stream are not part of the picture.
  std::vector<uint8_t> padded = stream;
  padded.insert(padded.end(), 16, 0xEE);
  ASSERT_TRUE(inflatePixels(padded.data(), padded.size(), pixels.size(), out));
  EXPECT_EQ(out, pixels);
}

}  // namespace
