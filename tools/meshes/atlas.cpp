/*
 * Paints the texture in memory and works out the texture coordinates of its cells. The painter
 * keeps a current cell, and its drawing calls take pixel positions from 0 to 31 within that cell.
 * A cell therefore has to be selected before anything is drawn, and its ground laid before the
 * details, since later calls paint over earlier ones. The irregularities come from a hash of
 * position and seed, so each run gives the same picture. Painting and coordinate lookup use the
 * same row and column arithmetic, which keeps faces on the cells painted for them.
 */
#include "tools/meshes/atlas.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace topo::meshtool {
namespace {

constexpr int kSize = kAtlasCells * kCellPixels;

struct Rgb {
  int r, g, b;
};

// Blends from a at t = 0 to b at t = 1, dropping fractions. Nothing is clamped, so callers keep t
// within 0 to 1.
Rgb mix(Rgb a, Rgb b, float t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}
// The clamp matters because put stores channels as bytes: 235 + 50 would wrap to 29 instead of
// staying at 255.
Rgb shade(Rgb c, int d) {
  return {std::clamp(c.r + d, 0, 255), std::clamp(c.g + d, 0, 255), std::clamp(c.b + d, 0, 255)};
}
// A small deterministic noise so surfaces are not flat.
int noise(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, whereas these products would overflow a signed int.
  // The result is the low byte of the mixed hash, 0 to 255.
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + static_cast<unsigned>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

class Painter {
 public:
  explicit Painter(ImageData& img) : img_(img) {}
  // Cells are numbered row by row: CellFabric is 12, so column 4 and row 1, with its origin at
  // pixel (128, 32).
  void cell(Cell c) {
    ox_ = (c % kAtlasCells) * kCellPixels;
    oy_ = (c / kAtlasCells) * kCellPixels;
  }
  void put(int x, int y, Rgb c) {
    // Clipping to the cell keeps a shape from spilling into its neighbour. The last switch port
    // relies on it, as its rim reaches column 32.
    if (x < 0 || y < 0 || x >= kCellPixels || y >= kCellPixels) return;
    // Four bytes per pixel, stored as blue, green, red, alpha, which is how an A8R8G8B8 word lies
    // in little-endian memory.
    size_t i = (static_cast<size_t>(oy_ + y) * kSize + static_cast<size_t>(ox_ + x)) * 4;
    img_.pixels[i] = static_cast<uint8_t>(c.b);
    img_.pixels[i + 1] = static_cast<uint8_t>(c.g);
    img_.pixels[i + 2] = static_cast<uint8_t>(c.r);
    img_.pixels[i + 3] = 255;
  }
  // The end coordinates are exclusive: (22, 6) to (24, 8) covers two by two pixels.
  void rect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) put(x, y, c);
  }
  void fill(Rgb c, int grain = 0, int seed = 0) {
    // Scales the noise to 0..grain and centres it on the colour, so a grain of 24 shifts channels
    // by -12 to 12. Different seeds give cells different speckles.
    for (int y = 0; y < kCellPixels; ++y)
      for (int x = 0; x < kCellPixels; ++x) put(x, y, grain ? shade(c, (noise(x, y, seed) * grain) / 255 - grain / 2) : c);
  }
  void each(const std::function<Rgb(int, int)>& f) {
    for (int y = 0; y < kCellPixels; ++y)
      for (int x = 0; x < kCellPixels; ++x) put(x, y, f(x, y));
  }
  // A raised frame: light top-left, dark bottom-right.
  void bevel(Rgb c) {
    // Touches only the outermost ring of pixels, so it has to come after fill or each, which would
    // cover it.
    for (int i = 0; i < kCellPixels; ++i) {
      put(i, 0, shade(c, 50));
      put(0, i, shade(c, 40));
      put(i, kCellPixels - 1, shade(c, -50));
      put(kCellPixels - 1, i, shade(c, -40));
    }
  }
  // A network port: dark socket with a lighter rim.
  void port(int x, int y, int w = 3, int h = 3) {
    // The rim is painted as a larger rectangle first and the socket then covers its middle,
    // leaving one pixel of rim around it.
    rect(x - 1, y - 1, x + w + 1, y + h + 1, {150, 150, 150});
    rect(x, y, x + w, y + h, {20, 20, 24});
  }

 private:
  ImageData& img_;
  int ox_ = 0, oy_ = 0;
};

void paintCells(Painter& p) {
  const Rgb black{18, 18, 20}, green{40, 220, 60}, amber{250, 170, 30};

  // The comma operator evaluates from left to right, so the cell is selected before the fill and
  // the bevel comes last.
  p.cell(CellMetal), p.fill({185, 188, 195}, 24, 1), p.bevel({185, 188, 195});
  p.cell(CellDarkMetal), p.fill({70, 72, 78}, 20, 2), p.bevel({70, 72, 78});
  p.cell(CellBlack), p.fill({28, 28, 30}, 12, 3);
  p.cell(CellBlueBody), p.fill({40, 90, 160}, 16, 4), p.bevel({40, 90, 160});
  p.cell(CellWhite), p.fill({235, 235, 232}, 10, 5);

  // Router front: blue panel, a row of ports, status lights and a console port.
  p.cell(CellRouterFront), p.fill({40, 90, 160}, 10, 6), p.bevel({40, 90, 160});
  // The step of 6 is a 4-pixel socket plus its two rim columns, so neighbouring rims touch without
  // overlapping.
  for (int i = 0; i < 4; ++i) p.port(4 + i * 6, 15, 4, 4);
  p.port(4, 6, 3, 3);
  p.rect(22, 6, 24, 8, green), p.rect(26, 6, 28, 8, green), p.rect(18, 6, 20, 8, amber);

  // Switch front: two rows of many ports with link lights above.
  p.cell(CellSwitchFront), p.fill({60, 64, 72}, 8, 7), p.bevel({60, 64, 72});
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 8; ++i) {
      p.port(2 + i * 4 - (i >= 4 ? 0 : 0), 9 + row * 10, 2, 3);
      // Every third light is amber, and adding the row moves the pattern: ports 0, 3 and 6 above,
      // 2 and 5 below.
      p.put(2 + i * 4, 6 + row * 10, (i + row) % 3 ? green : amber);
    }

  // Firewall front: brick pattern over red, a few ports.
  p.cell(CellFirewallFront);
  // Courses are 6 pixels high and bricks 10 wide including the joint. Odd courses move by half a
  // brick, so course 1 has joints at x = 5, 15 and 25.
  p.each([](int x, int y) {
    int row = y / 6;
    bool mortar = y % 6 == 0 || (x + (row % 2) * 5) % 10 == 0;
    return mortar ? Rgb{210, 200, 190} : shade(Rgb{170, 40, 35}, noise(x, y, 8) / 16 - 8);
  });
  p.rect(0, 24, 32, 32, {50, 50, 55});
  for (int i = 0; i < 3; ++i) p.port(4 + i * 8, 26, 4, 3);

  // Server front: black bezel, drive bays with lights.
  p.cell(CellServerFront), p.fill(black, 8, 9);
  for (int i = 0; i < 4; ++i) {
    p.rect(2 + i * 7, 4, 7 + i * 7, 27, {90, 92, 98});
    p.rect(3 + i * 7, 5, 6 + i * 7, 24, {60, 62, 66});
    // Row 25 lies below the recess, which ends at row 23, and so on the bay's lighter frame.
    p.put(4 + i * 7, 25, i % 2 ? green : Rgb{60, 140, 255});
  }
  p.rect(29, 4, 31, 6, green);

  // Rack door: perforated black mesh with a handle.
  p.cell(CellRackDoor);
  p.each([](int x, int y) { return (x % 3 == 1 && y % 3 == 1) ? Rgb{70, 70, 74} : Rgb{22, 22, 24}; });
  p.rect(27, 10, 29, 22, {170, 170, 175});
  p.bevel({40, 40, 44});

  p.cell(CellRackSide), p.fill({45, 46, 50}, 10, 10);
  for (int y = 4; y < 32; y += 8) p.rect(3, y, 29, y + 1, {30, 30, 32});

  // Blade chassis front: vertical blades with lights.
  p.cell(CellBladeFront), p.fill({50, 52, 58}, 8, 11);
  for (int i = 0; i < 8; ++i) {
    // Blades are 3 pixels wide at a step of 4, which leaves one column of the ground as a gap.
    p.rect(1 + i * 4, 2, 4 + i * 4, 30, {110, 112, 120});
    p.put(2 + i * 4, 4, green);
    p.put(2 + i * 4, 6, i % 3 ? green : amber);
  }
  p.cell(CellBladeSide), p.fill({110, 112, 120}, 12, 12), p.bevel({110, 112, 120});

  p.cell(CellWood);
  p.each([](int x, int y) {
    // The inner sine bends the grain sideways by up to 3 pixels as y changes. Halving and adding
    // 0.5 brings the outer sine into the 0 to 1 that mix needs.
    float grain = std::sin((x + std::sin(y * 0.3f) * 3) * 0.9f) * 0.5f + 0.5f;
    return shade(mix({150, 100, 55}, {120, 78, 40}, grain), noise(x, y, 13) / 32 - 4);
  });
  p.cell(CellFabric);
  p.each([](int x, int y) { return shade(Rgb{40, 60, 120}, ((x + y) % 2) * 10 + noise(x, y, 14) / 32); });

  // Screen: dark glass with a lit window.
  p.cell(CellScreen), p.fill({20, 24, 40});
  p.rect(2, 2, 30, 24, {30, 80, 160});
  p.rect(4, 4, 20, 16, {210, 225, 245});
  p.rect(4, 4, 20, 6, {60, 110, 200});
  p.rect(22, 4, 28, 22, {90, 150, 220});
  p.rect(2, 26, 30, 28, {50, 50, 55});

  p.cell(CellKeyboard), p.fill({60, 60, 64});
  for (int y = 3; y < 30; y += 6)
    for (int x = 2; x < 30; x += 4) p.rect(x, y, x + 3, y + 4, {200, 200, 205});

  p.cell(CellBrick);
  p.each([](int x, int y) {
    // Both 8 and 16 divide the 32-pixel cell and it holds an even number of courses, so the joints
    // line up when the cell is repeated.
    int row = y / 8;
    bool mortar = y % 8 == 0 || (x + (row % 2) * 8) % 16 == 0;
    return mortar ? Rgb{200, 195, 185} : shade(Rgb{160, 70, 50}, noise(x, y, 15) / 12 - 10);
  });
  p.cell(CellPlaster), p.fill({225, 215, 195}, 16, 16);
  p.cell(CellConcrete), p.fill({150, 150, 145}, 30, 41);

  p.cell(CellFloorTile);
  p.each([](int x, int y) {
    bool joint = x % 16 == 0 || y % 16 == 0;
    bool dark = ((x / 16) + (y / 16)) % 2 == 1;
    return joint ? Rgb{120, 120, 120} : shade(dark ? Rgb{190, 190, 185} : Rgb{225, 225, 220}, noise(x, y, 17) / 40);
  });
  p.cell(CellRaisedFloor);
  p.each([](int x, int y) {
    bool joint = x % 16 == 0 || y % 16 == 0;
    // Only tiles whose column and row add up to an even number are perforated, with four by four
    // holes each.
    bool hole = (x % 4 == 2) && (y % 4 == 2) && (x / 16 + y / 16) % 2 == 0;
    return joint ? Rgb{60, 60, 60} : hole ? Rgb{90, 90, 95} : Rgb{200, 202, 206};
  });
  p.cell(CellCarpet), p.fill({80, 90, 110}, 40, 18);
  p.cell(CellPlanks);
  p.each([](int x, int y) {
    // Each board's end joint moves by 11 pixels, to x = 0, 21, 10 and 31 from the top down, so
    // neighbouring boards do not end together.
    bool joint = y % 8 == 0 || (x + (y / 8) * 11) % 32 == 0;
    // Dividing x by 3 gives three pixels in a row the same noise, which draws it out along the
    // board.
    return joint ? Rgb{90, 60, 30} : shade(Rgb{185, 140, 90}, noise(x / 3, y, 19) / 16 - 8);
  });

  // Building facade: rows of glass windows between concrete bands.
  p.cell(CellFacade), p.fill({170, 170, 168}, 12, 20);
  // The remainder is taken before the division, so panes get one of five tints from 0 to 0.8: x =
  // 2, y = 2 gives 4 / 5.
  for (int y = 2; y < 32; y += 8)
    for (int x = 2; x < 32; x += 6) p.rect(x, y, x + 4, y + 5, mix({60, 110, 170}, {150, 200, 240}, (x + y) % 5 / 5.0f));
  p.cell(CellRoof), p.fill({75, 70, 70}, 20, 21);
  for (int y = 0; y < 32; y += 4) p.rect(0, y, 32, y + 1, {55, 50, 50});
  p.cell(CellGrass), p.fill({70, 140, 50}, 50, 22);
  p.cell(CellAsphalt), p.fill({60, 60, 62}, 30, 23);
  p.cell(CellCloud);
  p.each([](int x, int y) { return mix({250, 252, 255}, {170, 200, 240}, y / 31.0f); });
  p.cell(CellGlass);
  p.each([](int x, int y) { return mix({170, 210, 240}, {110, 160, 210}, (x + y) / 62.0f); });
  p.bevel({140, 140, 145});
  p.cell(CellDoor), p.fill({120, 75, 40}, 16, 24);
  p.rect(4, 4, 28, 14, {105, 65, 35}), p.rect(4, 17, 28, 29, {105, 65, 35}), p.rect(24, 15, 27, 17, {220, 200, 80});

  // Printer: light body, paper slot and a small panel.
  p.cell(CellPrinter), p.fill({215, 215, 210}, 8, 25);
  p.rect(4, 18, 28, 21, {40, 40, 40});
  p.rect(20, 4, 29, 10, {60, 90, 120});
  p.rect(5, 5, 8, 8, green);
  p.cell(CellPhone), p.fill({40, 40, 44}, 8, 26);
  for (int y = 12; y < 30; y += 5)
    for (int x = 6; x < 26; x += 7) p.rect(x, y, x + 5, y + 3, {170, 170, 175});
  p.rect(6, 3, 26, 9, {120, 160, 130});

  p.cell(CellLeaves);
  // Halved coordinates make clumps of two by two pixels, lightened or darkened by about 25.
  p.each([](int x, int y) { return shade(Rgb{50, 130, 50}, noise(x / 2, y / 2, 27) / 5 - 25); });
  p.cell(CellPot), p.fill({180, 90, 50}, 20, 28);
  p.cell(CellYellow), p.fill({250, 210, 40}), p.bevel({250, 210, 40});
  p.cell(CellRed), p.fill({220, 40, 40}), p.bevel({220, 40, 40});
  p.cell(CellGreen), p.fill({40, 180, 70}), p.bevel({40, 180, 70});
  p.cell(CellCyan), p.fill({40, 190, 220}), p.bevel({40, 190, 220});
  p.cell(CellOrange), p.fill({250, 140, 30}), p.bevel({250, 140, 30});
  p.cell(CellLightning);
  p.each([](int x, int y) { return mix({255, 240, 80}, {255, 160, 20}, y / 31.0f); });

  p.cell(CellPatchPanel), p.fill({35, 35, 38});
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 7; ++i) p.port(2 + i * 4, 8 + row * 10, 2, 3);
  p.rect(0, 0, 32, 3, {150, 150, 155});
  p.cell(CellUpsFront), p.fill({50, 50, 54}, 8, 29);
  p.rect(6, 6, 22, 14, {90, 160, 200}), p.rect(8, 8, 20, 12, {150, 210, 240});
  p.rect(25, 8, 28, 11, green), p.rect(6, 20, 26, 22, {90, 90, 95});
  p.cell(CellDiskTop), p.fill({200, 202, 208}, 16, 30);
  p.rect(4, 4, 20, 16, {245, 245, 245}), p.rect(5, 6, 19, 7, {40, 60, 150});
  p.cell(CellServerTop), p.fill({150, 152, 158}, 16, 31);
  for (int x = 4; x < 32; x += 6) p.rect(x, 2, x + 1, 30, {120, 122, 128});
  p.cell(CellWhiteboard), p.fill({248, 248, 250});
  p.rect(4, 6, 20, 7, {40, 80, 200}), p.rect(6, 12, 26, 13, {200, 40, 40}), p.rect(4, 18, 16, 19, {40, 140, 60});
  p.bevel({170, 170, 175});
  p.cell(CellBooks);
  p.each([](int x, int y) {
    // Two rows of shelf board top each 16-pixel shelf. Spines are 3 pixels wide, the first column
    // darkened to part them, and the lower shelf starts one colour further on.
    if (y % 16 < 2) return Rgb{120, 78, 40};
    static const Rgb spines[5] = {{160, 40, 40}, {40, 80, 150}, {60, 130, 60}, {200, 170, 60}, {90, 50, 120}};
    return shade(spines[(x / 3 + y / 16) % 5], (x % 3 == 0) ? -30 : 0);
  });
  p.cell(CellTowerFront), p.fill({30, 30, 34}, 8, 32);
  p.rect(6, 3, 26, 6, {80, 80, 86}), p.rect(6, 8, 26, 11, {80, 80, 86});
  p.rect(14, 24, 18, 28, {180, 180, 185}), p.put(16, 22, {60, 140, 255});
}

}  // namespace

TexRect cellRect(Cell cell) {
  // Half a pixel is 0.5 / 256, so the coordinates run between the centres of the cell's outer
  // pixels. Cell 0 spans about 0.002 to 0.123 rather than 0 to 0.125.
  const float step = 1.0f / kAtlasCells, inset = 0.5f / kSize;
  float x = static_cast<float>(cell % kAtlasCells) * step, y = static_cast<float>(cell / kAtlasCells) * step;
  return TexRect{x + inset, x + step - inset, y + inset, y + step - inset};
}

ImageData paintAtlas() {
  ImageData img;
  img.width = kSize;
  img.height = kSize;
  img.format = 3;  // A8R8G8B8
  // The enum names 48 of the 64 cells, so the two bottom rows keep this opaque white.
  img.pixels.assign(static_cast<size_t>(kSize) * kSize * 4, 255);
  Painter p(img);
  paintCells(p);
  return img;
}

}  // namespace topo::meshtool
