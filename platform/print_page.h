#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The printed page: the frame turned by 90 degrees (the screen's width becomes the picture's
// height, its top edge runs up the page's left side), stretched onto the page with a margin of
// 100 device pixels on every side.
namespace topo::print {

// 8-bit red, green, blue pixels, rows from the top.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes
  const uint8_t* pixel(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

// A page in device pixels and the resolution that relates them to paper.
struct PageSize {
  int width = 0;
  int height = 0;
  int dotsPerInch = 0;
};

constexpr int kPageMargin = 100;
constexpr int kPageDotsPerInch = 150;

PageSize a4Page();      // 210 x 297 mm at 150 dots per inch: 1240 x 1754
PageSize letterPage();  // 8.5 x 11 in: 1275 x 1650
// The system's paper (/etc/papersize naming "letter" gives Letter), else A4.
PageSize defaultPage(const std::string& papersizeFile = "/etc/papersize");

struct PageRect {
  int left = 0, top = 0, width = 0, height = 0;
};
// Where the picture goes: (100, 100), (page width - 200) x (page height - 200); empty when the
// page is too small to hold anything inside its margins.
PageRect picturePlace(const PageSize& page);

// The frame turned for the page: frame pixel (x, y) lands in column y and row x counted from
// the bottom (row width - 1 - x from the top). False for an empty or inconsistent frame.
bool turnFrameForPage(const RgbPicture& frame, RgbPicture& picture);

// The whole page: white, with the picture stretched into its place by copying the nearest
// source pixel. False when the page has no room or the picture is empty.
bool renderPage(const RgbPicture& picture, const PageSize& page, RgbPicture& out);

}  // namespace topo::print
