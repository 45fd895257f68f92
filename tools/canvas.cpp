/*
 * Draws by sampling functions: a shape gives the signed distance of a point from its edge and a
 * paint gives its colour. Canvas::fill evaluates both at pixel centres, turns the distance into
 * coverage and hands the pixel to blend, which composites it in straight alpha. Builders and
 * combinators return closures that hold their inputs by value, so a shape stays usable after its
 * arguments are gone. The pixels stay in floating point until toArgb rounds them to bytes.
 */
#include "tools/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace topo::tools {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Rounds to the nearest step, so 0.5 becomes 128 (from 127.5), not 127.
uint32_t channel(float v) { return static_cast<uint32_t>(std::lround(clamp01(v) * 255.0f)); }
}  // namespace

Rgba rgb(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Rgba mix(const Rgba& x, const Rgba& y, float t) {
  // The clamp makes a gradient hold its end colours beyond its two points.
  t = clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba shade(const Rgba& c, float f) { return {clamp01(c.r * f), clamp01(c.g * f), clamp01(c.b * f), c.a}; }

Paint solid(const Rgba& c) {
  return [c](float, float) { return c; };
}

Paint linearGradient(float x0, float y0, const Rgba& a, float x1, float y1, const Rgba& b) {
  float dx = x1 - x0, dy = y1 - y0;
  float len2 = dx * dx + dy * dy;
  // Two equal points give no direction and would divide by zero, so the result is the flat first
  // colour.
  if (len2 <= 0) return solid(a);
  // The point is projected onto the gradient line: from (0,0) to (10,0), x = 2.5 gives 25 / 100, a
  // quarter of the way from a to b.
  return [=](float x, float y) { return mix(a, b, ((x - x0) * dx + (y - y0) * dy) / len2); };
}

Canvas::Canvas(int width, int height, const Rgba& fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::blend(int x, int y, const Rgba& c, float coverage) {
  // Pixels outside the picture are dropped here, so callers may draw partly off the edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float sa = clamp01(c.a * coverage);
  if (sa <= 0) return;
  Rgba& d = at(x, y);
  float da = d.a * (1 - sa);
  float oa = sa + da;
  if (oa <= 0) {
    d = {};
    return;
  }
  // Straight alpha needs the division by the new alpha. White at half coverage over an empty pixel
  // stays white with alpha 0.5; over opaque black it gives 0.5 grey with alpha 1.
  d.r = (c.r * sa + d.r * da) / oa;
  d.g = (c.g * sa + d.g * da) / oa;
  d.b = (c.b * sa + d.b * da) / oa;
  d.a = oa;
}

void Canvas::fill(const Shape& shape, const Paint& paint) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      // An edge through the pixel centre gives coverage 0.5; half a pixel inside gives 1 and half
      // a pixel outside gives 0. This relies on shapes returning distances in pixels.
      float cov = clamp01(0.5f - shape(px, py));
      if (cov > 0) blend(x, y, paint(px, py), cov);
    }
  }
}

void Canvas::drawCoverage(const uint8_t* coverage, int w, int h, int pitch, int x, int y,
                          const Paint& paint) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // The pitch is the step in bytes from one bitmap row to the next and may be larger than w.
      uint8_t c = coverage[static_cast<size_t>(j) * pitch + i];
      if (c) blend(x + i, y + j, paint(x + i + 0.5f, y + j + 0.5f), c / 255.0f);
    }
  }
}

void Canvas::draw(const Canvas& other, int x, int y) {
  for (int j = 0; j < other.height(); ++j)
    for (int i = 0; i < other.width(); ++i) blend(x + i, y + j, other.at(i, j), 1.0f);
}

std::vector<uint32_t> Canvas::toArgb() const {
  std::vector<uint32_t> out(pixels_.size());
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Rgba& p = pixels_[i];
    if (channel(p.a) == 0) {
      out[i] = 0;  // fully transparent pixels carry no colour
      continue;
    }
    out[i] = channel(p.a) << 24 | channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
  }
  return out;
}

Shape circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape ellipse(float cx, float cy, float rx, float ry) {
  // Scaled circle distance, corrected by the local stretch: exact enough for anti-aliasing.
  return [=](float x, float y) {
    float nx = (x - cx) / rx, ny = (y - cy) / ry;
    float k = std::hypot(nx, ny);
    // At the centre the gradient below is zero and the division would fail; the nearest edge lies
    // at the smaller radius.
    if (k == 0) return -std::min(rx, ry);
    float gx = nx / rx, gy = ny / ry;
    // With radii 10 and 5, a point 12 to the right of the centre has k = 1.2 and gx = 0.12, which
    // gives 0.2 * 1.2 / 0.12 = 2 pixels outside.
    return (k - 1) * k / std::hypot(gx, gy);
  };
}

Shape roundedBox(float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  return [=](float x, float y) {
    // Distances are taken from an inner box shrunk by the radius, which is subtracted at the end.
    // For a box 0..10 with radius 2, the point (10,5) has qx = 2 and qy = -3, so the result is 0,
    // on the edge.
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

namespace {
float segmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // Clamping t measures beyond the ends from the end points, which makes the round caps. A segment
  // of no length acts as a point.
  float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - dx * t, py - dy * t);
}
}  // namespace

Shape segment(float ax, float ay, float bx, float by, float halfWidth) {
  return [=](float x, float y) { return segmentDistance(x, y, ax, ay, bx, by) - halfWidth; };
}

Shape polygon(std::vector<std::pair<float, float>> pts) {
  return [pts](float x, float y) {
    float best = std::numeric_limits<float>::max();
    bool inside = false;
    size_t n = pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      best = std::min(best, segmentDistance(x, y, xj, yj, xi, yi));
      // Even-odd rule: each edge crossed to the right of the point flips the state. The first test
      // also skips horizontal edges, so yj - yi is not zero in the division.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -best : best;
  };
}

Shape polyline(std::vector<std::pair<float, float>> pts, float halfWidth) {
  return [pts, halfWidth](float x, float y) {
    // With fewer than two points this huge distance remains, and nothing is drawn.
    float best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < pts.size(); ++i)
      best = std::min(best, segmentDistance(x, y, pts[i - 1].first, pts[i - 1].second, pts[i].first,
                                            pts[i].second));
    return best - halfWidth;
  };
}

Shape unite(Shape a, Shape b) {
  return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Shape subtract(Shape a, Shape b) {
  // Negating b swaps its inside and outside, so the larger value is negative only inside a and
  // outside b.
  return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Shape intersect(Shape a, Shape b) {
  return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Shape outline(Shape a, float width) {
  return [a, width](float x, float y) { return std::fabs(a(x, y)) - width / 2; };
}
Shape inset(Shape a, float amount) {
  // Adding the amount moves the zero line inwards: with 3, the new edge runs where a is -3.
  return [a, amount](float x, float y) { return a(x, y) + amount; };
}

}  // namespace topo::tools
