#pragma once
// Pictures of the program's frames, read back for checks: the "shot" command writes BMP
// (uncompressed, 24 or 32 bits) beside the PNG that people look at. Header-only.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace session {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom
  bool valid() const { return width > 0 && height > 0; }
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline Picture readBmp(const std::string& path) {
  Picture p;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t o) { return o + 2 <= b.size() ? uint32_t(b[o] | b[o + 1] << 8) : 0u; };
  auto u32 = [&](size_t o) { return o + 4 <= b.size() ? (u16(o) | u16(o + 2) << 16) : 0u; };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const uint32_t offset = u32(10);
  const int32_t width = static_cast<int32_t>(u32(18));
  const int32_t rawHeight = static_cast<int32_t>(u32(22));
  const uint32_t bits = u16(28), compression = u32(30);
  if (width <= 0 || width > 8192 || rawHeight == 0 || std::abs(rawHeight) > 8192) return p;
  if ((bits != 24 && bits != 32) || (compression != 0 && compression != 3)) return p;
  const int height = std::abs(rawHeight);
  const size_t stride = (static_cast<size_t>(width) * (bits / 8) + 3) / 4 * 4;
  if (offset + stride * height > b.size()) return p;
  p.width = width;
  p.height = height;
  p.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const int row = rawHeight > 0 ? height - 1 - y : y;  // positive heights run bottom-up
    const uint8_t* src = &b[offset + stride * row];
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = src + static_cast<size_t>(x) * (bits / 8);  // blue, green, red
      uint8_t* dst = &p.rgb[(static_cast<size_t>(y) * width + x) * 3];
      dst[0] = px[2];
      dst[1] = px[1];
      dst[2] = px[0];
    }
  }
  return p;
}

// The share of pixels in the box around (cx, cy) (half sizes hw, hh) whose colour differs by
// more than `tolerance` in some channel between two pictures of the same size.
inline double changedShare(const Picture& a, const Picture& b, int cx, int cy, int hw, int hh,
                           int tolerance = 24) {
  if (!a.valid() || a.width != b.width || a.height != b.height) return -1;
  int changed = 0, total = 0;
  for (int y = cy - hh; y <= cy + hh; ++y)
    for (int x = cx - hw; x <= cx + hw; ++x) {
      if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
      ++total;
      const uint8_t *p = a.at(x, y), *q = b.at(x, y);
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > tolerance) {
          ++changed;
          break;
        }
    }
  return total ? static_cast<double>(changed) / total : 0;
}

}  // namespace session
