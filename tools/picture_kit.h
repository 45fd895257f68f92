#pragma once
#include <memory>
#include <string>
#include <utility>

#include "tools/canvas.h"
#include "tools/glyphs.h"

// Drawing helpers shared by the shipped pictures: icon-font glyphs, lettering, arrows, small
// shaded solids and tileable noise.
namespace topo::tools {

// The faces pictures draw from.
struct PictureFonts {
  std::unique_ptr<FontFace> awesome;  // Font Awesome icon font
  std::unique_ptr<FontFace> bold;     // DejaVu Sans Bold
  std::unique_ptr<FontFace> condensedBold;
  PictureFonts(const std::string& awesomePath, const std::string& dejavuFolder);
};

// Palette used across the pictures.
namespace palette {
const Rgba ink = rgb(38, 50, 72);
const Rgba blue = rgb(33, 105, 190);
const Rgba lightBlue = rgb(120, 175, 235);
const Rgba green = rgb(46, 160, 67);
const Rgba red = rgb(210, 40, 40);
const Rgba orange = rgb(235, 140, 30);
const Rgba yellow = rgb(250, 200, 40);
const Rgba white = rgb(255, 255, 255);
const Rgba grey = rgb(128, 134, 145);
const Rgba paper = rgb(250, 250, 245);
}  // namespace palette

// An icon-font glyph fitted into the box (x0,y0)-(x1,y1), centred, keeping its proportions.
void drawIcon(Canvas& c, FontFace& face, uint32_t codepoint, float x0, float y0, float x1, float y1,
              const Paint& paint);
// The same with a halo of the given colour around it, so it reads over other drawings.
void drawIconWithHalo(Canvas& c, FontFace& face, uint32_t codepoint, float x0, float y0, float x1, float y1,
                      const Paint& paint, const Rgba& halo, int haloWidth = 1);
// A text line centred on (cx, cy) at the given pixel size.
void drawLabel(Canvas& c, FontFace& face, const std::u32string& text, int pixelSize, float cx, float cy,
               const Paint& paint);

// A straight arrow from (ax,ay) to (bx,by) with heads at the ends asked for.
Shape arrow(float ax, float ay, float bx, float by, float halfWidth, float headLength, float headHalfWidth,
            bool headAtStart, bool headAtEnd);

// Small solids lit from the upper left.
void drawCube(Canvas& c, float cx, float cy, float size, const Rgba& colour);
void drawSphere(Canvas& c, float cx, float cy, float r, const Rgba& colour);
void drawCylinder(Canvas& c, float cx, float cy, float r, float height, const Rgba& colour);
void drawTorus(Canvas& c, float cx, float cy, float outer, float tube, const Rgba& colour);
// A flat block in oblique view, for the elevation tools; returns the top face's centre.
std::pair<float, float> drawBlock(Canvas& c, float x0, float y0, float w, float h, float depth,
                                  const Rgba& top, const Rgba& side);

// Value noise that repeats every `period` units in x and y, 0..1; fbm sums octaves.
float periodicNoise(float x, float y, int period, unsigned seed);
float periodicFbm(float x, float y, int period, unsigned seed, int octaves);

}  // namespace topo::tools
