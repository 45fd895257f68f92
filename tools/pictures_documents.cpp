// File-kind icons for the file chooser (32 x 32) and the four pictures of the "New Diagram"
// window (64 x 64), on transparent backgrounds.
#include <stdexcept>
#include <string>

#include "tools/picture_catalog.h"

namespace topo::tools {

namespace {

namespace fa {
// These code points lie in Unicode's private use area, so they mean these icons only in the
// awesome face.
constexpr uint32_t folder = 0xf07b, fileImage = 0xf1c5, sitemap = 0xf0e8, server = 0xf233, building = 0xf1ad,
                   desktop = 0xf108, cloud = 0xf0c2, user = 0xf007;
}

// A sheet of paper with a folded corner.
void page(Canvas& c) {
  Shape sheet = polygon({{6, 2}, {20, 2}, {27, 9}, {27, 30}, {6, 30}});
  c.fill(sheet, linearGradient(0, 2, rgb(255, 255, 255), 0, 30, rgb(228, 232, 238)));
  c.fill(outline(sheet, 1.2f), rgb(100, 110, 125));
  // The flap lies just inside the cut corner and is painted after the sheet, so it reads as folded
  // over.
  c.fill(polygon({{20, 2}, {20, 9}, {27, 9}}), rgb(200, 206, 215));
  c.fill(outline(polygon({{20, 2}, {20, 9}, {27, 9}}), 1), rgb(100, 110, 125));
}

// The folder and image icons are complete pictures and return early; the other kinds share the
// page and add a mark below its fold. An unknown index would give a blank page, but the caller
// passes just 26 to 30.
Canvas filePicture(PictureFonts& f, int index) {
  Canvas c(32, 32);
  if (index == 26) {
    drawIcon(c, *f.awesome, fa::folder, 1, 3, 31, 29, linearGradient(0, 4, rgb(255, 215, 100), 0, 28, rgb(225, 160, 30)));
    return c;
  }
  if (index == 28) {
    drawIcon(c, *f.awesome, fa::fileImage, 3, 1, 29, 31, solid(rgb(60, 130, 80)));
    return c;
  }
  page(c);
  if (index == 27) {
    for (float y : {14.0f, 18.0f, 22.0f, 26.0f}) c.fill(segment(10, y, 23, y, 0.6f), rgb(150, 160, 175));
  } else if (index == 29) {
    // 16.5 is the middle of the sheet, which spans 6 to 27, and the cube reaches from 13 to 27 in
    // height, clear of the fold.
    drawCube(c, 16.5f, 20, 14, rgb(80, 130, 210));
  } else if (index == 30) {
    drawIcon(c, *f.awesome, fa::sitemap, 8, 12, 25, 27, solid(rgb(33, 105, 190)));
  }
  return c;
}

void link(Canvas& c, float ax, float ay, float bx, float by) { c.fill(segment(ax, ay, bx, by, 1.1f), rgb(60, 70, 90)); }

Canvas networkPicture(PictureFonts& f) {
  Canvas c(64, 64);
  // A cloud up top, a router under it, three computers on the floor.
  link(c, 32, 18, 32, 30);
  // The links are drawn first and run into the router and the computers' boxes, so the later
  // drawings hide their ends.
  for (float x : {10.0f, 32.0f, 54.0f}) link(c, 32, 34, x, 48);
  drawIcon(c, *f.awesome, fa::cloud, 16, 1, 48, 22, linearGradient(0, 2, rgb(160, 200, 245), 0, 22, rgb(90, 145, 215)));
  c.fill(ellipse(32, 33, 9, 5), linearGradient(0, 28, rgb(90, 150, 230), 0, 38, rgb(30, 80, 160)));
  c.fill(outline(ellipse(32, 33, 9, 5), 1), rgb(20, 50, 110));
  // Uniting the arrow and the bar paints the cross in one fill, so soft edges are not blended
  // twice where they meet.
  c.fill(unite(arrow(25, 33, 39, 33, 0.7f, 3, 2, true, true), segment(32, 30.5f, 32, 35.5f, 0.7f)), rgb(255, 255, 255));
  for (float x : {10.0f, 32.0f, 54.0f}) drawIcon(c, *f.awesome, fa::desktop, x - 9, 45, x + 9, 62, solid(rgb(45, 55, 75)));
  return c;
}

Canvas datacenterPicture(PictureFonts&) {
  Canvas c(64, 64);
  // Three racks in a row, each with its servers and their lights.
  for (int r = 0; r < 3; ++r) {
    // Racks 18 wide at a pitch of 20 start at 3, 23 and 43, and the last ends at 61, leaving equal
    // margins of 3.
    float x0 = 3 + r * 20.0f, x1 = x0 + 18;
    c.fill(roundedBox(x0, 4, x1, 60, 1.5f), linearGradient(x0, 0, rgb(70, 78, 92), x1, 0, rgb(40, 45, 55)));
    c.fill(outline(roundedBox(x0, 4, x1, 60, 1.5f), 1), rgb(20, 22, 28));
    for (int s = 0; s < 7; ++s) {
      // The seventh server starts at 51.2 and ends at 56.7, still inside the rack's lower edge at
      // 60.
      float y = 8 + s * 7.2f;
      c.fill(roundedBox(x0 + 2, y, x1 - 2, y + 5.5f, 0.8f), linearGradient(0, y, rgb(150, 160, 175), 0, y + 5.5f, rgb(105, 115, 130)));
      // Adding the rack number shifts the orange lights between racks: servers 0, 3 and 6 in the
      // first, 2 and 5 in the second, 1 and 4 in the third.
      c.fill(circle(x1 - 5, y + 2.75f, 1.1f), (s + r) % 3 == 0 ? rgb(255, 170, 30) : rgb(60, 230, 90));
      c.fill(segment(x0 + 4, y + 2.75f, x0 + 9, y + 2.75f, 0.5f), rgb(60, 65, 75));
    }
  }
  return c;
}

Canvas officePicture(PictureFonts& f) {
  Canvas c(64, 64);
  // The building, and in front of it a desk with a computer and a person.
  drawIcon(c, *f.awesome, fa::building, 2, 2, 40, 50, linearGradient(0, 2, rgb(150, 165, 190), 0, 50, rgb(95, 110, 140)));
  c.fill(roundedBox(24, 52, 62, 56, 1), rgb(160, 110, 60));
  // The legs start one pixel above the desk top's lower edge, so no gap shows between them.
  c.fill(unite(roundedBox(27, 55, 30, 63, 0.5f), roundedBox(56, 55, 59, 63, 0.5f)), rgb(120, 80, 40));
  // The white halo separates the dark icon from the building behind it, so both icons must follow
  // the building.
  drawIconWithHalo(c, *f.awesome, fa::desktop, 26, 36, 44, 52, solid(rgb(45, 55, 75)), rgb(255, 255, 255), 1);
  drawIconWithHalo(c, *f.awesome, fa::user, 46, 30, 62, 52, solid(rgb(33, 105, 190)), rgb(255, 255, 255), 1);
  return c;
}

Canvas flowPicture(PictureFonts&) {
  Canvas c(64, 64);
  const Rgba line = rgb(60, 70, 90);
  // Start, a decision, and two outcomes, joined by arrows.
  c.fill(roundedBox(18, 2, 46, 12, 5), rgb(120, 200, 130));
  c.fill(outline(roundedBox(18, 2, 46, 12, 5), 1), rgb(40, 110, 50));
  c.fill(arrow(32, 12, 32, 21, 0.8f, 4, 3, false, true), line);
  Shape diamond = polygon({{32, 21}, {44, 31}, {32, 41}, {20, 31}});
  c.fill(diamond, rgb(250, 210, 90));
  c.fill(outline(diamond, 1), rgb(150, 110, 0));
  // An arrow is always straight, so the bend is a polyline and a short arrow finishes it. The
  // arrow starts at 44, one pixel before the line ends, to hide the joint.
  c.fill(polyline({{20, 31}, {10, 31}, {10, 45}}, 0.8f), line);
  c.fill(arrow(10, 44, 10, 50, 0.8f, 4, 3, false, true), line);
  c.fill(polyline({{44, 31}, {54, 31}, {54, 45}}, 0.8f), line);
  c.fill(arrow(54, 44, 54, 50, 0.8f, 4, 3, false, true), line);
  // The boxes span 1 to 19 and 45 to 63, and their tops at 50 meet the arrow tips.
  for (float x : {10.0f, 54.0f}) {
    c.fill(roundedBox(x - 9, 50, x + 9, 61, 1.5f), rgb(150, 190, 240));
    c.fill(outline(roundedBox(x - 9, 50, x + 9, 61, 1.5f), 1), rgb(40, 90, 160));
  }
  return c;
}

}  // namespace

// The cases must cover the indices that the picture table marks as Document; for another index the
// switch falls through to the throw.
Canvas drawDocumentPicture(PictureFonts& f, int index) {
  switch (index) {
    case 26: case 27: case 28: case 29: case 30: return filePicture(f, index);
    case 36: return networkPicture(f);
    case 37: return datacenterPicture(f);
    case 38: return officePicture(f);
    case 39: return flowPicture(f);
  }
  throw std::invalid_argument("no document picture " + std::to_string(index));
}

}  // namespace topo::tools
