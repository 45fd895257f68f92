#pragma once
// Pictures of zeros that decode to far more than they take in a file, and the files that hold
// them: a group, a mesh-group section and a ".t2m" document. Deflate packs zeros about a
// thousand to one, so a picture of 256 MiB takes some 260 KB.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"

namespace topo::testing {

struct PictureSize {
  int32_t width;
  int32_t height;  // A8R8G8B8: width x height x 4 bytes
  uint64_t bytes() const { return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4; }
};

constexpr PictureSize kPicture256MiB{8192, 8192};
constexpr PictureSize kPicture160MiB{8192, 5120};
constexpr PictureSize kPicture1MiB{512, 512};

// The zlib stream of a picture of zeros, deflated a MiB at a time so the pixels are never held
// whole; made once per size.
inline const std::vector<uint8_t>& zeroPixelStream(PictureSize size) {
  static std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> made;
  std::vector<uint8_t>& packed = made[{size.width, size.height}];
  if (!packed.empty()) return packed;
  z_stream z{};
  // Runs of one byte: the run-length strategy packs them as tightly as the best level, faster.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE);
  const std::vector<uint8_t> zeros(1 << 20, 0);
  std::vector<uint8_t> out(1 << 16);
  uint64_t left = size.bytes();
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    const uInt chunk = static_cast<uInt>(std::min<uint64_t>(left, zeros.size()));
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = chunk;
    left -= chunk;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&z, flush);
      packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  }
  deflateEnd(&z);
  return packed;
}

// A compressed image record of a picture of zeros.
inline void zeroPictureRecord(ByteWriter& out, PictureSize size) {
  const std::vector<uint8_t>& packed = zeroPixelStream(size);
  out.i32(size.width);
  out.i32(size.height);
  out.i32(10);  // compressed body
  out.i32(3);   // ECF_A8R8G8B8
  out.i32(static_cast<int32_t>(size.bytes()));
  out.i32(static_cast<int32_t>(packed.size()));
  out.bytes(packed.data(), packed.size());
}

// One compiled group without meshes whose textures are the pictures given.
inline void groupOfPictures(ByteWriter& out, std::initializer_list<PictureSize> pictures) {
  out.fixedText("Zeros", 128);
  out.i32(0);
  out.i32(static_cast<int32_t>(pictures.size()));
  for (PictureSize p : pictures) zeroPictureRecord(out, p);
}

// A diagram file's mesh-group section of that one group.
inline std::vector<uint8_t> sectionOfPictures(std::initializer_list<PictureSize> pictures) {
  ByteWriter out;
  out.i32(1);
  groupOfPictures(out, pictures);
  return out.data();
}

// The offset of the texture count in a ".t2m" file: after the version, the name and the mesh
// count.
constexpr size_t kDocumentTextureCountAt = 3 + 128 + 4;

// A ".t2m" document without meshes whose textures are the pictures given.
inline std::vector<uint8_t> documentOfPictures(std::initializer_list<PictureSize> pictures) {
  ByteWriter out;
  out.bytes("230", 3);
  out.fixedText("Zeros", 128);
  out.i32(0);
  out.i32(static_cast<int32_t>(pictures.size()));
  int n = 0;
  for (PictureSize p : pictures) {
    const std::string name = "zeros" + std::to_string(n++) + ".png";
    out.bytes(name.c_str(), name.size() + 1);
    zeroPictureRecord(out, p);
  }
  return out.data();
}

}  // namespace topo::testing
