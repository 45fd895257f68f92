// Parts of the program's windows (16 x 16, the scroll thumb 16 x 32) and the two message icons
// (32 x 32), on transparent backgrounds.
#include <stdexcept>
#include <string>

#include "tools/picture_catalog.h"

namespace topo::tools {

namespace {

// The check box and radio button take their outline, face and mark from these three colours, and
// the scroll arrows use the outline too, so a change here shows in several pictures at once.
const Rgba kFrame = rgb(110, 120, 135);
const Rgba kFace = rgb(252, 252, 252);
const Rgba kMark = rgb(30, 110, 200);

// The order of painting matters: the ring covers the edge of the disc, and the dot goes on last.
// Its radius of 3.4 against 6.5 leaves a band of the face visible around it.
Canvas radio(bool selected) {
  Canvas c(16, 16);
  c.fill(circle(8, 8, 6.5f), linearGradient(0, 2, rgb(235, 238, 242), 0, 14, kFace));
  c.fill(outline(circle(8, 8, 6.5f), 1.2f), kFrame);
  if (selected) c.fill(circle(8, 8, 3.4f), linearGradient(0, 5, shade(kMark, 1.3f), 0, 11, kMark));
  return c;
}

// The two triangles mirror each other about y = 8: the upward one spans 4.5 to 10.5, the downward
// one 16 - 10.5 = 5.5 to 16 - 4.5 = 11.5. Change both together.
Canvas scrollArrow(bool up) {
  Canvas c(16, 16);
  c.fill(roundedBox(0.5f, 0.5f, 15.5f, 15.5f, 3), linearGradient(0, 0, rgb(245, 247, 250), 0, 16, rgb(205, 212, 222)));
  c.fill(outline(roundedBox(0.5f, 0.5f, 15.5f, 15.5f, 3), 1), kFrame);
  if (up)
    c.fill(polygon({{8, 4.5f}, {12.5f, 10.5f}, {3.5f, 10.5f}}), rgb(50, 60, 75));
  else
    c.fill(polygon({{3.5f, 5.5f}, {12.5f, 5.5f}, {8, 11.5f}}), rgb(50, 60, 75));
  return c;
}

Canvas scrollThumb() {
  Canvas c(16, 32);
  c.fill(roundedBox(1.5f, 0.5f, 14.5f, 31.5f, 4), linearGradient(1, 0, rgb(170, 195, 230), 15, 0, rgb(95, 130, 185)));
  c.fill(outline(roundedBox(1.5f, 0.5f, 14.5f, 31.5f, 4), 1), rgb(70, 95, 140));
  // Three grip lines, 3.5 pixels apart around the middle (y = 16) of the 32 pixel height.
  for (float y : {12.5f, 16.0f, 19.5f}) c.fill(segment(5, y, 11, y, 0.6f), rgb(235, 242, 255));
  return c;
}

Canvas checkBox(bool selected) {
  Canvas c(16, 16);
  c.fill(roundedBox(1.5f, 1.5f, 14.5f, 14.5f, 2), linearGradient(0, 2, rgb(235, 238, 242), 0, 14, kFace));
  c.fill(outline(roundedBox(1.5f, 1.5f, 14.5f, 14.5f, 2), 1.2f), kFrame);
  if (selected) c.fill(polyline({{4, 8.5f}, {7, 11.5f}, {12.5f, 4.5f}}, 1.3f), kMark);
  return c;
}

Canvas errorIcon() {
  Canvas c(32, 32);
  c.fill(circle(16, 16, 15), linearGradient(0, 1, rgb(240, 90, 80), 0, 31, rgb(180, 20, 20)));
  c.fill(outline(circle(16, 16, 14.5f), 1), rgb(130, 10, 10));
  // The diagonals are joined into one shape, so their crossing at (16, 16) is painted once.
  c.fill(unite(segment(10, 10, 22, 22, 2.2f), segment(22, 10, 10, 22, 2.2f)), rgb(255, 255, 255));
  return c;
}

Canvas warningIcon() {
  Canvas c(32, 32);
  Shape triangle = inset(polygon({{16, 2.5f}, {30.5f, 28.5f}, {1.5f, 28.5f}}), -0.5f);
  c.fill(triangle, linearGradient(0, 2, rgb(255, 225, 90), 0, 29, rgb(245, 180, 20)));
  c.fill(outline(polygon({{16, 2.5f}, {30.5f, 28.5f}, {1.5f, 28.5f}}), 1.4f), rgb(120, 85, 0));
  // The exclamation mark: a tapering bar and a dot.
  c.fill(polygon({{14.2f, 10}, {17.8f, 10}, {16.9f, 20}, {15.1f, 20}}), rgb(20, 20, 20));
  c.fill(circle(16, 24, 1.9f), rgb(20, 20, 20));
  return c;
}

}  // namespace

// The fonts go unused because these pictures are built from plain shapes.
Canvas drawWidgetPicture(PictureFonts&, int index) {
  switch (index) {
    case 14: return radio(false);
    case 15: return radio(true);
    case 16: return scrollArrow(true);
    case 17: return scrollArrow(false);
    case 18: return scrollThumb();
    case 19: return checkBox(false);
    case 20: return checkBox(true);
    case 40: return errorIcon();
    case 41: return warningIcon();
  }
  // Reached by an index with no case above, such as 21, so a wrong number raises an error instead
  // of giving an empty picture.
  throw std::invalid_argument("no window picture " + std::to_string(index));
}

}  // namespace topo::tools
