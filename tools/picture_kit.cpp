/*
 * Turns font glyphs, simple geometry and hashed noise into the building blocks of the pictures.
 * The icon functions fit a glyph to a box and blend its coverage onto the canvas, while the solids
 * fill shapes with flat shades or with a paint that works out a surface normal per point and
 * lights it. Coordinates grow rightwards and downwards, so a negative y in a normal points up.
 * Drawing order matters throughout, as later fills cover earlier ones. A font face keeps its last
 * pixel size, so the text and icon code sets the size before it measures or renders.
 */
#include "tools/picture_kit.h"

#include <algorithm>
#include <cmath>

namespace topo::tools {

// The second argument is a folder, without a trailing slash, from which both lettering faces are
// loaded by file name.
PictureFonts::PictureFonts(const std::string& awesomePath, const std::string& dejavu)
    : awesome(std::make_unique<FontFace>(awesomePath)),
      bold(std::make_unique<FontFace>(dejavu + "/DejaVuSans-Bold.ttf")),
      condensedBold(std::make_unique<FontFace>(dejavu + "/DejaVuSansCondensed-Bold.ttf")) {}

namespace {

// Renders a glyph at the largest size whose ink fits w x h.
Glyph fittedGlyph(FontFace& face, uint32_t codepoint, float w, float h) {
  // The first render at the box height just measures the ink. With a 20 x 20 box and ink of 25 x
  // 16, the scale is min(0.8, 1.25) = 0.8 and the next size tried is 16.
  int size = std::max(4, static_cast<int>(h));
  face.setPixelSize(size);
  Glyph g = face.render(codepoint);
  // A glyph without ink, such as a space, is returned as it is, since scaling by its size would
  // divide by zero.
  if (g.width > 0 && g.height > 0) {
    float scale = std::min(w / g.width, h / g.height);
    int fitted = std::max(4, static_cast<int>(size * scale));
    // Ink does not grow exactly in step with the pixel size, so the size drops by one until the
    // glyph fits. At most four renders are made, and the last is kept whatever its size.
    for (int tries = 0; tries < 4; ++tries) {
      face.setPixelSize(fitted);
      g = face.render(codepoint);
      if (g.width <= std::ceil(w) && g.height <= std::ceil(h)) break;
      --fitted;
    }
  }
  return g;
}

}  // namespace

void drawIcon(Canvas& c, FontFace& face, uint32_t codepoint, float x0, float y0, float x1, float y1,
              const Paint& paint) {
  Glyph g = fittedGlyph(face, codepoint, x1 - x0, y1 - y0);
  // Centres the ink itself, not the glyph's advance: in a box from 1 to 31, ink 24 wide starts at
  // (32 - 24) / 2 = 4.
  int x = static_cast<int>(std::lround((x0 + x1 - g.width) / 2));
  int y = static_cast<int>(std::lround((y0 + y1 - g.height) / 2));
  c.drawCoverage(g.coverage.data(), g.width, g.height, g.width, x, y, paint);
}

void drawIconWithHalo(Canvas& c, FontFace& face, uint32_t codepoint, float x0, float y0, float x1, float y1,
                      const Paint& paint, const Rgba& halo, int haloWidth) {
  Glyph g = fittedGlyph(face, codepoint, x1 - x0, y1 - y0);
  int x = static_cast<int>(std::lround((x0 + x1 - g.width) / 2));
  int y = static_cast<int>(std::lround((y0 + y1 - g.height) / 2));
  int hw = haloWidth;
  int W = g.width + 2 * hw, H = g.height + 2 * hw;
  // The margin of hw on every side keeps the spread below inside the buffer, even for ink on the
  // glyph's border.
  std::vector<uint8_t> grown(static_cast<size_t>(W) * H, 0);
  for (int j = 0; j < g.height; ++j)
    for (int i = 0; i < g.width; ++i) {
      uint8_t v = g.coverage[static_cast<size_t>(j) * g.width + i];
      if (!v) continue;
      // Spreads the pixel over a square of 2 * hw + 1, so 3 x 3 for a width of 1. Keeping the
      // maximum makes the result independent of pixel order and preserves soft edges.
      for (int dy = -hw; dy <= hw; ++dy)
        for (int dx = -hw; dx <= hw; ++dx) {
          uint8_t& o = grown[static_cast<size_t>(j + hw + dy) * W + (i + hw + dx)];
          o = std::max(o, v);
        }
    }
  // The grown mask starts hw further up and left so that it lines up with the glyph, which must be
  // drawn second to stay on top.
  c.drawCoverage(grown.data(), W, H, W, x - hw, y - hw, solid(halo));
  c.drawCoverage(g.coverage.data(), g.width, g.height, g.width, x, y, paint);
}

void drawLabel(Canvas& c, FontFace& face, const std::u32string& text, int pixelSize, float cx, float cy,
               const Paint& paint) {
  face.setPixelSize(pixelSize);
  int width = face.textWidth(text);
  // Centre on the capital height, which is what the eye reads as the line's middle.
  Glyph cap = face.render(U'H');
  // The baseline is the lower edge of a capital: with cy = 20 and a capital 10 high it falls at
  // 25.
  int baseline = static_cast<int>(std::lround(cy + cap.height / 2.0f));
  face.drawText(c, text, static_cast<int>(std::lround(cx - width / 2.0f)), baseline, paint);
}

// The two points must differ, because the direction is divided by their distance.
Shape arrow(float ax, float ay, float bx, float by, float halfWidth, float headLength, float headHalfWidth,
            bool headAtStart, bool headAtEnd) {
  float dx = bx - ax, dy = by - ay;
  float len = std::hypot(dx, dy);
  float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  // The shaft stops at 0.8 of the head length from the tip, so its square end stays under the head
  // without blunting the point. The remaining fifth overlaps the head and leaves no gap.
  float sx = ax + (headAtStart ? ux * headLength * 0.8f : 0), sy = ay + (headAtStart ? uy * headLength * 0.8f : 0);
  float ex = bx - (headAtEnd ? ux * headLength * 0.8f : 0), ey = by - (headAtEnd ? uy * headLength * 0.8f : 0);
  Shape s = polygon({{sx + nx * halfWidth, sy + ny * halfWidth},
                     {ex + nx * halfWidth, ey + ny * halfWidth},
                     {ex - nx * halfWidth, ey - ny * halfWidth},
                     {sx - nx * halfWidth, sy - ny * halfWidth}});
  // The direction points out of the arrow at the tip, which is why the head at the start receives
  // the reversed one.
  auto head = [&](float tx, float ty, float dirx, float diry) {
    float baseX = tx - dirx * headLength, baseY = ty - diry * headLength;
    float px = -diry, py = dirx;
    return polygon({{tx, ty},
                    {baseX + px * headHalfWidth, baseY + py * headHalfWidth},
                    {baseX - px * headHalfWidth, baseY - py * headHalfWidth}});
  };
  if (headAtEnd) s = unite(s, head(bx, by, ux, uy));
  if (headAtStart) s = unite(s, head(ax, ay, -ux, -uy));
  return s;
}

namespace {
// Diffuse light from the upper left front, with a little ambient.
float lighting(float nx, float ny, float nz) {
  // The light vector has a length of about 1, so for unit normals the result runs from 0.35 facing
  // away to about 1.1 facing the light.
  const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
  float d = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  return 0.35f + 0.75f * d;
}
Rgba lit(const Rgba& colour, float nx, float ny, float nz) {
  Rgba c = shade(colour, lighting(nx, ny, nz));
  // A small highlight where the surface faces the light.
  float hx = nx + 0.45f, hy = ny + 0.6f, hz = nz - 0.66f;
  // The highlight vanishes once the normal is 0.625 away from the light direction; squaring it
  // keeps the bright spot small.
  float shine = std::max(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy + hz * hz) * 1.6f);
  return mix(c, rgb(255, 255, 255), shine * shine * 0.8f);
}
}  // namespace

// The size is the full height from top to bottom corner: 14 gives 7 above and below the centre,
// and about 6.1 to each side.
void drawCube(Canvas& c, float cx, float cy, float s, const Rgba& colour) {
  // Isometric: a hexagon outline split into top, left and right faces.
  float h = s / 2, q = s / 4;
  std::pair<float, float> top = {cx, cy - h}, left = {cx - h * 0.87f * 1.0f, cy - q}, right = {cx + h * 0.87f, cy - q};
  std::pair<float, float> centre = {cx, cy}, bottomLeft = {cx - h * 0.87f, cy + q}, bottomRight = {cx + h * 0.87f, cy + q};
  std::pair<float, float> bottom = {cx, cy + h};
  c.fill(polygon({top, right, centre, left}), shade(colour, 1.15f));
  c.fill(polygon({left, centre, bottom, bottomLeft}), shade(colour, 0.85f));
  c.fill(polygon({centre, right, bottomRight, bottom}), shade(colour, 0.6f));
  Rgba edge = shade(colour, 0.4f);
  c.fill(outline(polygon({top, right, bottomRight, bottom, bottomLeft, left}), 1.0f), edge);
  // The inner edges come after the faces and outline, or the fills would cover them.
  c.fill(polyline({left, centre, right}, 0.4f), shade(colour, 1.3f));
  c.fill(segment(centre.first, centre.second, bottom.first, bottom.second, 0.4f), shade(colour, 0.5f));
}

void drawSphere(Canvas& c, float cx, float cy, float r, const Rgba& colour) {
  c.fill(circle(cx, cy, r), [=](float x, float y) {
    float nx = (x - cx) / r, ny = (y - cy) / r;
    // Completes the unit normal; the clamp keeps the root real for a point just outside the
    // circle.
    float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
    return lit(colour, nx, ny, nz);
  });
}

// The height is measured between the centres of the two end ellipses, so the drawing extends a
// further ry above and below.
void drawCylinder(Canvas& c, float cx, float cy, float r, float height, const Rgba& colour) {
  float ry = r * 0.35f;
  float top = cy - height / 2, bottom = cy + height / 2;
  Paint body = [=](float x, float) {
    float nx = std::clamp((x - cx) / r, -1.0f, 1.0f);
    return lit(colour, nx, 0.0f, std::sqrt(1 - nx * nx));
  };
  c.fill(unite(roundedBox(cx - r, top, cx + r, bottom, 0.01f), ellipse(cx, bottom, r, ry)), body);
  c.fill(ellipse(cx, top, r, ry), lit(colour, -0.2f, -0.95f, 0.25f));
  c.fill(outline(ellipse(cx, top, r, ry), 0.8f), shade(colour, 0.5f));
}

void drawTorus(Canvas& c, float cx, float cy, float outer, float tube, const Rgba& colour) {
  const float squash = 0.6f;
  // Radius of the tube's centre line: an outer radius of 10 with a tube of 3 gives 7.
  float R = outer - tube;
  Shape ring = [=](float x, float y) {
    // Undoes the squash so the ring can be measured as a circle; the distance is scaled back
    // afterwards to suit the canvas.
    float dx = x - cx, dy = (y - cy) / squash;
    return (std::fabs(std::hypot(dx, dy) - R) - tube) * squash;
  };
  c.fill(ring, [=](float x, float y) {
    float dx = x - cx, dy = (y - cy) / squash;
    float d = std::hypot(dx, dy);
    // Position across the tube: -1 at the inner rim, 0 on the crest, 1 at the outer rim.
    float t = std::clamp((d - R) / tube, -1.0f, 1.0f);
    float rx = d > 0 ? dx / d : 0, ry = d > 0 ? dy / d : 0;
    float nz = std::sqrt(1 - t * t);
    // Radial part of the normal, tilted by the squash so the near rim is darker.
    return lit(colour, rx * t, ry * t * squash - nz * 0.4f, nz);
  });
}

std::pair<float, float> drawBlock(Canvas& c, float x0, float y0, float w, float h, float d, const Rgba& top,
                                  const Rgba& side) {
  // Depth shifts the back edge right and up by d, so the whole block occupies w + d by h + d from
  // (x0, y0).
  std::pair<float, float> t0 = {x0 + d, y0}, t1 = {x0 + d + w, y0}, t2 = {x0 + w, y0 + d}, t3 = {x0, y0 + d};
  c.fill(polygon({t3, t2, {x0 + w, y0 + d + h}, {x0, y0 + d + h}}), side);
  c.fill(polygon({t2, t1, {x0 + w + d, y0 + h}, {x0 + w, y0 + d + h}}), shade(side, 0.7f));
  c.fill(polygon({t0, t1, t2, t3}), top);
  Rgba edge = shade(side, 0.45f);
  c.fill(outline(polygon({t0, t1, {x0 + w + d, y0 + h}, {x0 + w, y0 + d + h}, {x0, y0 + d + h}, t3}), 1.0f), edge);
  c.fill(polyline({t3, t2, t1}, 0.45f), edge);
  c.fill(segment(t2.first, t2.second, x0 + w, y0 + d + h, 0.45f), edge);
  return {x0 + (w + d) / 2, y0 + d / 2};
}

namespace {
float lattice(int x, int y, int period, unsigned seed) {
  // The second remainder brings negative coordinates into range: with a period of 4, -1 becomes 3.
  // Wrapping before hashing is what makes the noise repeat.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / float(0xFFFFFF);
}
// Its slope is zero at 0 and 1, so neighbouring noise cells join without a visible crease.
float smooth(float t) { return t * t * (3 - 2 * t); }
}  // namespace

float periodicNoise(float x, float y, int period, unsigned seed) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = smooth(x - ix), fy = smooth(y - iy);
  float a = lattice(ix, iy, period, seed), b = lattice(ix + 1, iy, period, seed);
  float c = lattice(ix, iy + 1, period, seed), d = lattice(ix + 1, iy + 1, period, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// The period doubles along with the coordinates, so finer octaves still repeat over the original
// span. Dividing by the summed amplitudes, 0.875 for three octaves, keeps the result in 0..1; at
// least one octave is needed.
float periodicFbm(float x, float y, int period, unsigned seed, int octaves) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * periodicNoise(x, y, period, seed + o * 17);
    total += amplitude;
    amplitude *= 0.5f;
    x *= 2;
    y *= 2;
    period *= 2;
  }
  return sum / total;
}

}  // namespace topo::tools
