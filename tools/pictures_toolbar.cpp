// Toolbar and editor pictures, 32 x 32 on a transparent background: they are drawn over the
// toolbar's buttons at 16 to 32 pixels. Picture 0, the selection look's light map, is opaque.
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/picture_catalog.h"

namespace topo::tools {

namespace {

namespace fa {
constexpr uint32_t mousePointer = 0xf245, arrows = 0xf047, copy = 0xf0c5, clipboard = 0xf0ea, trash = 0xf1f8,
                   angleDoubleRight = 0xf101, cubes = 0xf1b3, cube = 0xf1b2, picture = 0xf03e,
                   windowMaximize = 0xf2d0, barChart = 0xf080, rotateRight = 0xf01e, expand = 0xf065,
                   handPaper = 0xf256, undo = 0xf0e2, font = 0xf031, plus = 0xf067, arrowsH = 0xf07e,
                   arrowsV = 0xf07d;
}

constexpr int S = 32;

Canvas icon(PictureFonts& f, uint32_t cp, const Rgba& colour) {
  Canvas c(S, S);
  drawIcon(c, *f.awesome, cp, 2, 2, 30, 30, linearGradient(0, 2, shade(colour, 1.25f), 0, 30, shade(colour, 0.8f)));
  return c;
}

// A small badge in the lower right corner with a symbol or digit on it.
void badge(Canvas& c, PictureFonts& f, const std::u32string& text, const Rgba& colour) {
  c.fill(circle(24, 24, 7.5f), palette::white);
  c.fill(circle(24, 24, 6.5f), colour);
  drawLabel(c, *f.bold, text, 10, 24, 24, solid(palette::white));
}

void hookDots(Canvas& c, const std::vector<std::pair<float, float>>& at, const Rgba& colour) {
  for (auto [x, y] : at) {
    c.fill(circle(x, y, 3.5f), palette::white);
    c.fill(circle(x, y, 2.6f), colour);
  }
}

// An area drawn around devices, with the protocol's name in it.
Canvas routingArea(PictureFonts& f, const std::u32string& top, const std::u32string& bottom, const Rgba& colour) {
  Canvas c(S, S);
  Rgba fillColour = colour;
  fillColour.a = 0.35f;
  c.fill(ellipse(16, 16, 15, 12.5f), fillColour);
  c.fill(outline(ellipse(16, 16, 14.5f, 12), 1.6f), shade(colour, 0.75f));
  Paint ink = solid(shade(colour, 0.45f));
  if (bottom.empty()) {
    drawLabel(c, *f.condensedBold, top, top.size() > 4 ? 9 : 11, 16, 16, ink);
  } else {
    drawLabel(c, *f.condensedBold, top, 10, 16, 12, ink);
    drawLabel(c, *f.condensedBold, bottom, 10, 16, 22, ink);
  }
  return c;
}

Canvas elevationTool(PictureFonts& f, int index) {
  Canvas c(S, S);
  const Rgba top = rgb(170, 200, 235), side = rgb(110, 135, 170);
  switch (index) {
    case 48:  // create: a block and a plus
      drawBlock(c, 2, 12, 18, 10, 7, top, side);
      c.fill(circle(24, 9, 7.5f), palette::white);
      c.fill(unite(roundedBox(19, 7.8f, 29, 10.2f, 0.6f), roundedBox(22.8f, 4, 25.2f, 14, 0.6f)), palette::green);
      break;
    case 49:  // resize across
      drawBlock(c, 5, 10, 18, 10, 6, top, side);
      c.fill(arrow(1, 28, 31, 28, 1.0f, 5, 3.5f, true, true), palette::orange);
      break;
    case 50:  // resize upwards
      drawBlock(c, 2, 12, 16, 12, 6, top, side);
      c.fill(arrow(28, 30, 28, 2, 1.0f, 5, 3.5f, true, true), palette::orange);
      break;
    case 51:  // move the whole block
      drawBlock(c, 1, 14, 17, 9, 6, top, side);
      drawIconWithHalo(c, *f.awesome, fa::arrows, 14, 0, 32, 18, solid(palette::blue), palette::white);
      break;
    case 52: {  // move the top only: the top is raised from its base
      drawBlock(c, 2, 20, 20, 4, 6, top, side);
      drawBlock(c, 6, 8, 20, 3, 6, rgb(250, 215, 120), rgb(200, 150, 60));
      c.fill(arrow(4, 10, 4, 1, 0.9f, 4, 3, false, true), palette::orange);
      c.fill(arrow(28, 18, 31.5f, 18, 0.9f, 3.5f, 3, false, true), palette::orange);
      break;
    }
  }
  return c;
}

Canvas connectorType(int index) {
  Canvas c(S, S);
  const Rgba line = palette::ink;
  const Rgba end = palette::blue;
  switch (index) {
    case 42:  // plain link
      c.fill(segment(5, 27, 27, 5, 1.6f), line);
      hookDots(c, {{5, 27}, {27, 5}}, end);
      break;
    case 43: {  // lightning: a bolt between two ends
      Shape bolt = polygon({{27, 3}, {12, 15}, {17.5f, 17}, {5, 29}, {21, 16.5f}, {15.5f, 14.5f}});
      c.fill(bolt, linearGradient(0, 3, rgb(255, 200, 40), 0, 29, rgb(235, 120, 20)));
      c.fill(outline(bolt, 1), rgb(150, 70, 0));
      hookDots(c, {{5, 29}, {27, 3}}, end);
      break;
    }
    case 44:  // one-way arrow
      c.fill(arrow(5, 27, 28, 4, 1.6f, 9, 5, false, true), line);
      hookDots(c, {{5, 27}}, end);
      break;
    case 45:  // both ways
      c.fill(arrow(4, 28, 28, 4, 1.6f, 9, 5, true, true), line);
      break;
  }
  return c;
}

}  // namespace

Canvas drawToolbarPicture(PictureFonts& f, int index) {
  using namespace palette;
  switch (index) {
    case 0: {
      // The selection look: the light map multiplied over a selected element's own texture
      // (lighting off), so it is opaque and light. An amber wash with soft diagonal bands marks
      // the element without hiding its picture.
      Canvas c(S, S);
      const Rgba light = rgb(255, 246, 214), deep = rgb(255, 212, 140);
      for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
          const float band = 0.5f + 0.5f * std::sin(float(x + y) * 3.14159265f / 8.0f);
          c.at(x, y) = mix(deep, light, band);
        }
      return c;
    }
    case 1: return icon(f, fa::arrows, blue);
    case 2: return icon(f, fa::copy, blue);
    case 3: return icon(f, fa::clipboard, rgb(160, 110, 60));
    case 4: {  // rubber band selection
      Canvas c(S, S);
      Rgba band = lightBlue;
      band.a = 0.3f;
      c.fill(roundedBox(3, 3, 25, 23, 1), band);
      Shape frame = outline(roundedBox(3, 3, 25, 23, 1), 1.6f);
      c.fill(intersect(frame, [](float x, float y) {
        // Dashes of 4 pixels along both axes.
        float t = std::fmod(x + y, 8.0f);
        return t < 4 ? -1.0f : 1.0f;
      }), blue);
      drawIconWithHalo(c, *f.awesome, fa::mousePointer, 17, 14, 30, 31, solid(ink), white, 1);
      return c;
    }
    case 5: return icon(f, fa::trash, red);
    case 6: return icon(f, fa::angleDoubleRight, ink);
    case 7: {  // bend a connector: a line with a corner point
      Canvas c(S, S);
      c.fill(polyline({{4, 28}, {12, 8}, {28, 20}}, 1.6f), ink);
      c.fill(roundedBox(8.5f, 4.5f, 15.5f, 11.5f, 1), orange);
      c.fill(outline(roundedBox(8.5f, 4.5f, 15.5f, 11.5f, 1), 1), shade(orange, 0.6f));
      hookDots(c, {{4, 28}, {28, 20}}, blue);
      return c;
    }
    case 8: {  // show or hide hooks: a device with its hook points
      Canvas c(S, S);
      drawBlock(c, 4, 9, 18, 12, 6, rgb(200, 210, 225), rgb(140, 150, 170));
      hookDots(c, {{7, 15}, {13, 27}, {22, 21}, {20, 7}}, green);
      return c;
    }
    case 9: {  // background group: stacked layers, the lowest highlighted
      Canvas c(S, S);
      auto layer = [&](float y, const Rgba& colour) {
        c.fill(polygon({{2, y}, {16, y - 6}, {30, y}, {16, y + 6}}), colour);
        c.fill(outline(polygon({{2, y}, {16, y - 6}, {30, y}, {16, y + 6}}), 1), shade(colour, 0.55f));
      };
      layer(24, orange);
      layer(16, rgb(190, 200, 215));
      layer(8, rgb(225, 230, 240));
      return c;
    }
    case 10: case 11: case 12: case 13: {
      Canvas c(S, S);
      drawIcon(c, *f.awesome, fa::cubes, 0, 1, 26, 25, solid(rgb(70, 95, 135)));
      badge(c, f, std::u32string(1, static_cast<char32_t>(U'1' + (index - 10))), orange);
      return c;
    }
    case 21: return icon(f, fa::cubes, rgb(70, 95, 135));
    case 22: return icon(f, fa::cube, rgb(70, 95, 135));
    case 23: {  // texture: a checkered swatch
      Canvas c(S, S);
      c.fill(roundedBox(3, 3, 29, 29, 2), [](float x, float y) {
        bool dark = (static_cast<int>((x - 3) / 6.5f) + static_cast<int>((y - 3) / 6.5f)) % 2;
        return dark ? rgb(200, 110, 50) : rgb(245, 215, 150);
      });
      c.fill(outline(roundedBox(3, 3, 29, 29, 2), 1.4f), ink);
      return c;
    }
    case 24: return icon(f, fa::windowMaximize, blue);
    case 25: {  // hooks of a mesh
      Canvas c(S, S);
      drawCube(c, 16, 16, 24, rgb(150, 165, 190));
      hookDots(c, {{16, 4}, {5.6f, 22}, {26.4f, 22}, {16, 16}}, red);
      return c;
    }
    case 31: {  // a mesh of the group
      Canvas c(S, S);
      drawCube(c, 16, 16, 28, rgb(90, 160, 120));
      return c;
    }
    case 32: {
      Canvas c(S, S);
      drawCube(c, 16, 16, 28, rgb(80, 130, 210));
      return c;
    }
    case 33: {
      Canvas c(S, S);
      drawSphere(c, 16, 16, 13, rgb(80, 130, 210));
      return c;
    }
    case 34: {
      Canvas c(S, S);
      drawCylinder(c, 16, 16, 11, 20, rgb(80, 130, 210));
      return c;
    }
    case 35: {
      Canvas c(S, S);
      drawTorus(c, 16, 16, 15, 5, rgb(80, 130, 210));
      return c;
    }
    case 42: case 43: case 44: case 45: return connectorType(index);
    case 48: case 49: case 50: case 51: case 52: return elevationTool(f, index);
    case 54: case 55: {  // graph tools: a chart with a turn or a stretch mark
      Canvas c(S, S);
      drawIcon(c, *f.awesome, fa::barChart, 0, 2, 24, 24, solid(green));
      drawIconWithHalo(c, *f.awesome, index == 54 ? fa::rotateRight : fa::expand, 17, 17, 31, 31, solid(blue),
                       white, 2);
      return c;
    }
    case 56: return icon(f, fa::handPaper, rgb(190, 120, 70));
    case 57: return routingArea(f, U"OSPF", U"", rgb(60, 140, 230));
    case 58: return routingArea(f, U"OSPF", U"v3", rgb(40, 170, 170));
    case 59: return routingArea(f, U"IS-IS", U"", rgb(150, 90, 210));
    case 60: return routingArea(f, U"BGP", U"", rgb(220, 120, 40));
    case 61: return icon(f, fa::undo, ink);
    case 62: return icon(f, fa::rotateRight, ink);
    case 63: return icon(f, fa::font, ink);
  }
  throw std::invalid_argument("no toolbar picture " + std::to_string(index));
}

}  // namespace topo::tools
