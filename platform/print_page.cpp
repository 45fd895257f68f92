/*
 * Works out the page geometry and moves pixels onto it. turnFrameForPage rotates a frame into a
 * picture, and renderPage stretches a picture into the rectangle from picturePlace. Both resize
 * their output before reading the source pixels, so source and output must be different objects.
 */
#include "platform/print_page.h"

#include <cctype>
#include <fstream>

namespace topo::print {

PageSize a4Page() { return {1240, 1754, kPageDotsPerInch}; }
PageSize letterPage() { return {1275, 1650, kPageDotsPerInch}; }

PageSize defaultPage(const std::string& papersizeFile) {
  std::ifstream in(papersizeFile);
  std::string word;
  // Only the first word counts, in either case; a missing or blank file falls through to A4.
  if (in >> word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "letter") return letterPage();
  }
  return a4Page();
}

PageRect picturePlace(const PageSize& page) {
  PageRect r{kPageMargin, kPageMargin, page.width - 2 * kPageMargin, page.height - 2 * kPageMargin};
  if (r.width <= 0 || r.height <= 0) return {};
  return r;
}

static bool consistent(const RgbPicture& p) {
  return p.width > 0 && p.height > 0 && p.rgb.size() == size_t(p.width) * p.height * 3;
}

bool turnFrameForPage(const RgbPicture& frame, RgbPicture& picture) {
  if (!consistent(frame)) return false;
  picture.width = frame.height;
  picture.height = frame.width;
  picture.rgb.assign(frame.rgb.size(), 0);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* s = frame.pixel(x, y);
      // In a frame 4 wide and 3 high, pixel (0, 0) lands in column 0 of row 3, the bottom row.
      uint8_t* d = picture.rgb.data() + (size_t(frame.width - 1 - x) * picture.width + y) * 3;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return true;
}

bool renderPage(const RgbPicture& picture, const PageSize& page, RgbPicture& out) {
  const PageRect place = picturePlace(page);
  if (place.width <= 0 || !consistent(picture)) return false;
  out.width = page.width;
  out.height = page.height;
  out.rgb.assign(size_t(page.width) * page.height * 3, 0xFF);
  for (int y = 0; y < place.height; ++y) {
    // The division rounds down, so the index stays inside the picture: with 777 source rows on
    // 1554, row 1553 reads row 776.
    const int sy = int(int64_t(y) * picture.height / place.height);
    uint8_t* row = out.rgb.data() + (size_t(place.top + y) * page.width + place.left) * 3;
    for (int x = 0; x < place.width; ++x) {
      const int sx = int(int64_t(x) * picture.width / place.width);
      const uint8_t* s = picture.pixel(sx, sy);
      row[x * 3] = s[0];
      row[x * 3 + 1] = s[1];
      row[x * 3 + 2] = s[2];
    }
  }
  return true;
}

}  // namespace topo::print
