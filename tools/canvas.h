#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// A floating-point RGBA picture that the data generators draw into. Shapes are given as signed
// distance functions (negative inside, in pixels), which gives every edge the same one-pixel
// anti-aliasing whatever the shape; colours come from a paint function so gradients and shading
// are as easy as flat fills.
namespace topo::tools {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) alpha, all 0..1
};

Rgba rgb(int r, int g, int b, int a = 255);
Rgba mix(const Rgba& x, const Rgba& y, float t);
Rgba shade(const Rgba& c, float factor);  // multiplies the colour channels, keeps alpha

using Shape = std::function<float(float x, float y)>;  // signed distance, pixels
using Paint = std::function<Rgba(float x, float y)>;

Paint solid(const Rgba& c);
// Linear gradient from colour a at (x0,y0) to colour b at (x1,y1).
Paint linearGradient(float x0, float y0, const Rgba& a, float x1, float y1, const Rgba& b);

class Canvas {
 public:
  Canvas(int width, int height, const Rgba& fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // Source-over compositing of one pixel with the given coverage (0..1).
  void blend(int x, int y, const Rgba& c, float coverage);
  // Fills a shape with a paint; edges get one pixel of anti-aliasing.
  void fill(const Shape& shape, const Paint& paint);
  void fill(const Shape& shape, const Rgba& colour) { fill(shape, solid(colour)); }
  // Draws an 8-bit coverage bitmap (a rendered glyph) with its top-left corner at (x, y).
  void drawCoverage(const uint8_t* coverage, int w, int h, int pitch, int x, int y, const Paint& paint);
  // Copies another canvas over this one (source-over) at (x, y).
  void draw(const Canvas& other, int x, int y);

  // Packs the picture into 32-bit ARGB words (the engine's A8R8G8B8 order).
  std::vector<uint32_t> toArgb() const;

 private:
  int width_, height_;
  std::vector<Rgba> pixels_;
};

// Shape builders.
Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape roundedBox(float x0, float y0, float x1, float y1, float radius);
Shape segment(float ax, float ay, float bx, float by, float halfWidth);  // a line with round caps
Shape polygon(std::vector<std::pair<float, float>> points);
Shape polyline(std::vector<std::pair<float, float>> points, float halfWidth);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape outline(Shape a, float width);  // a band of the given width centred on the edge
Shape inset(Shape a, float amount);   // grows (negative) or shrinks (positive) the shape

}  // namespace topo::tools
