// Draws the program's icon for the desktop's icon theme, at every size the theme asks for:
//   topo_make_icons <icon folder> <size> [<size>..]
// writes <icon folder>/<size>x<size>/apps/topolumina.png for each size. Each size is drawn
// afresh rather than scaled down from a large picture, so the small ones stay sharp: they keep
// the floor, the devices and their links, and leave out the grid and the monitor lamp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/canvas.h"
#include "tools/image_file.h"
#include "tools/picture_kit.h"

namespace {

using namespace topo::tools;

// The picture is laid out on a 256-unit square and scaled to the size asked for.
Canvas drawIcon(int size) {
  const float k = static_cast<float>(size) / 256.0f;
  auto px = [k](float units) { return units * k; };
  // Lines keep at least the width of a pixel, or they vanish at 16 pixels.
  auto lineHalf = [k](float units) { return std::max(units * k, 0.55f); };
  Canvas c(size, size);

  // The floor: a tilted square seen from above, in the light blue-violet of the program's
  // background, darker towards the front.
  const float fx = px(128), fy = px(170), hw = px(122), hh = px(66);
  const Shape floor = polygon({{fx, fy - hh}, {fx + hw, fy}, {fx, fy + hh}, {fx - hw, fy}});
  c.fill(floor, linearGradient(0, fy - hh, rgb(214, 214, 255), 0, fy + hh, rgb(132, 132, 222)));
  if (size >= 48) {
    // A grid of four by four tiles on the floor.
    for (int i = 1; i < 4; ++i) {
      const float t = i / 4.0f;
      c.fill(segment(fx - hw + hw * t, fy - hh * t, fx + hw * t, fy + hh - hh * t, lineHalf(1.2f)),
             rgb(255, 255, 255, 150));
      c.fill(segment(fx - hw + hw * t, fy + hh * t, fx + hw * t, fy - hh + hh * t, lineHalf(1.2f)),
             rgb(255, 255, 255, 150));
    }
  }
  c.fill(outline(floor, std::max(px(5), 1.0f)), palette::ink);

  // Four devices on the floor and the links between them.
  struct Spot {
    float x, y;
  };
  const Spot devices[4] = {{px(62), px(170)}, {px(128), px(134)}, {px(194), px(170)}, {px(128), px(206)}};
  const int links[4][2] = {{0, 1}, {1, 2}, {0, 3}, {3, 2}};
  for (const auto& l : links) {
    const Spot& a = devices[l[0]];
    const Spot& b = devices[l[1]];
    c.fill(segment(a.x, a.y, b.x, b.y, lineHalf(9)), palette::ink);
    c.fill(segment(a.x, a.y, b.x, b.y, lineHalf(5)), palette::yellow);
  }
  // Drawn back to front; each sits with its base on its spot.
  const Rgba colours[4] = {palette::blue, palette::green, palette::blue, palette::orange};
  const int order[4] = {1, 0, 2, 3};
  const float cube = px(size < 32 ? 76 : 62);
  for (int i : order) drawCube(c, devices[i].x, devices[i].y - cube * 0.3f, cube, colours[i]);

  if (size >= 32) {
    // The monitor lamp that lights up over a watched device.
    const Spot& watched = devices[1];
    drawSphere(c, watched.x, watched.y - cube * 0.8f - px(34), px(20), palette::green);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <icon folder> <size> [<size>..]\n", argv[0]);
    return 2;
  }
  try {
    ImageWriter writer;
    for (int i = 2; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      if (size < 16 || size > 1024) throw std::runtime_error(std::string("not an icon size: ") + argv[i]);
      const std::string folder = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
      std::filesystem::create_directories(folder);
      const std::string path = folder + "/topolumina.png";
      if (!writer.write(path, drawIcon(size))) throw std::runtime_error("cannot write " + path);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "topo_make_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
