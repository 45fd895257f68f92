#include "texts/text_shapes.h"

#include <algorithm>
#include <cmath>

namespace topo {

using irr::core::vector2df;
using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

constexpr float kHalfDepth = 0.025f;  // the slab's faces at z = +-0.025
constexpr float kRoot2 = 1.4142135f;
const SColor kWhite(255, 255, 255, 255);

// Appends quads and triangles so that each is seen from its outer side: the faces' own side
// for the text faces and frame strips, away from the shape's middle for the sides. The engine
// draws a triangle whose corners run clockwise on screen, and culls the others.
class Builder {
 public:
  Builder(irr::scene::SMeshBuffer& b, SColor colour, float middleY) : b_(b), colour_(colour), middleY_(middleY) {}

  void quad(vector3df p0, vector3df p1, vector3df p2, vector3df p3, vector2df t0 = {}, vector2df t1 = {},
            vector2df t2 = {}, vector2df t3 = {}) {
    vector3df n = (p2 - p0).crossProduct(p1 - p0);
    if (n.dotProduct(outward(p0, p1, p2, p3, n)) < 0) {
      std::swap(p1, p3);
      std::swap(t1, t3);
      n = -n;
    }
    n.normalize();
    const irr::u16 first = static_cast<irr::u16>(b_.Vertices.size());
    b_.Vertices.push_back(S3DVertex(p0, n, colour_, t0));
    b_.Vertices.push_back(S3DVertex(p1, n, colour_, t1));
    b_.Vertices.push_back(S3DVertex(p2, n, colour_, t2));
    b_.Vertices.push_back(S3DVertex(p3, n, colour_, t3));
    for (irr::u16 k : {0, 2, 1, 0, 3, 2}) b_.Indices.push_back(static_cast<irr::u16>(first + k));
  }

  // A triangle drawn in vertex order, with texture coordinate (0, 0).
  void triangle(vector3df a, vector3df b, vector3df c) {
    vector3df n = (b - a).crossProduct(c - a);
    if (n.dotProduct(outward(a, b, c, c, n)) < 0) {
      std::swap(b, c);
      n = -n;
    }
    n.normalize();
    const irr::u16 first = static_cast<irr::u16>(b_.Vertices.size());
    b_.Vertices.push_back(S3DVertex(a, n, colour_, vector2df(0, 0)));
    b_.Vertices.push_back(S3DVertex(b, n, colour_, vector2df(0, 0)));
    b_.Vertices.push_back(S3DVertex(c, n, colour_, vector2df(0, 0)));
    for (irr::u16 k = 0; k < 3; ++k) b_.Indices.push_back(static_cast<irr::u16>(first + k));
  }

  // A fan of triangles in a face plane from the first point over the others, each with (0, 0).
  void fan(const std::vector<vector3df>& points) {
    const vector3df n(0, 0, points[0].Z >= 0 ? 1.0f : -1.0f);
    const irr::u16 first = static_cast<irr::u16>(b_.Vertices.size());
    for (const vector3df& p : points) b_.Vertices.push_back(S3DVertex(p, n, colour_, vector2df(0, 0)));
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      const irr::u16 p = static_cast<irr::u16>(first + i), q = static_cast<irr::u16>(first + i + 1);
      const vector3df g = (points[i] - points[0]).crossProduct(points[i + 1] - points[0]);
      const bool forward = g.dotProduct(n) > 0;
      b_.Indices.push_back(first);
      b_.Indices.push_back(forward ? p : q);
      b_.Indices.push_back(forward ? q : p);
    }
  }

 private:
  // The side a polygon is seen from: a flat one lying in a face plane is seen from that face's
  // side; any other from away from the shape's middle line.
  vector3df outward(const vector3df& a, const vector3df& b, const vector3df& c, const vector3df& d,
                    const vector3df& normal) const {
    const vector3df centre = (a + b + c + d) / 4.0f;
    if (std::fabs(normal.Z) > std::fabs(normal.X) + std::fabs(normal.Y)) return vector3df(0, 0, centre.Z >= 0 ? 1.0f : -1.0f);
    return centre - vector3df(0, middleY_, 0);
  }

  irr::scene::SMeshBuffer& b_;
  SColor colour_;
  float middleY_;
};

// The two text faces of a slab: x from -w/2 to w/2, y from y0 to y0 + h. The +z face shows the
// picture mirrored, so each face reads from its own side.
void textFaces(Builder& f, float w, float h, float y0, const TextureWindow& t) {
  const float l = w / 2, z = kHalfDepth;
  const vector2df a(t.uMax, t.vMin), b(t.uMin, t.vMin), c(t.uMin, t.vMax), d(t.uMax, t.vMax);
  f.quad(vector3df(-l, y0 + h, z), vector3df(l, y0 + h, z), vector3df(l, y0, z), vector3df(-l, y0, z), a, b, c, d);
  f.quad(vector3df(l, y0 + h, -z), vector3df(-l, y0 + h, -z), vector3df(-l, y0, -z), vector3df(l, y0, -z), a, b, c, d);
}

// A border around a convex outline given as inner and outer corner rings (same count, in
// order): the frame strips on both faces and the outer sides.
void frame(Builder& b, const std::vector<vector2df>& inner, const std::vector<vector2df>& outer) {
  const float z = kHalfDepth;
  const size_t n = inner.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const vector2df &a = inner[i], &c = inner[j], &A = outer[i], &C = outer[j];
    for (float zz : {z, -z})
      b.quad(vector3df(A.X, A.Y, zz), vector3df(C.X, C.Y, zz), vector3df(c.X, c.Y, zz), vector3df(a.X, a.Y, zz));
    b.quad(vector3df(A.X, A.Y, z), vector3df(C.X, C.Y, z), vector3df(C.X, C.Y, -z), vector3df(A.X, A.Y, -z));
  }
}

void rectangle(Builder& f, Builder& b, float w, float h, float bw, const TextureWindow& t) {
  textFaces(f, w, h, 0, t);
  const float l = w / 2;
  frame(b, {{-l, h}, {l, h}, {l, 0}, {-l, 0}}, {{-l - bw, h + bw}, {l + bw, h + bw}, {l + bw, -bw}, {-l - bw, -bw}});
}

void parallelogram(Builder& f, Builder& b, float w, float h, float bw, const TextureWindow& t) {
  textFaces(f, w, h, 0, t);
  const float l = w / 2, s = h / 2, z = kHalfDepth;
  for (float zz : {z, -z}) {
    f.triangle(vector3df(-l, h, zz), vector3df(-l, 0, zz), vector3df(-l - s, 0, zz));
    f.triangle(vector3df(l, h, zz), vector3df(l + s, h, zz), vector3df(l, 0, zz));
  }
  // The outline (-L - s, 0), (L, 0), (L + s, Bh), (-L, Bh) and its outer corners.
  frame(b, {{-l, h}, {l + s, h}, {l, 0}, {-l - s, 0}},
        {{-l - bw, h + bw}, {l + s + 2 * bw, h + bw}, {l + bw, -bw}, {-l - s - 2 * bw, -bw}});
}

void rhombus(Builder& f, Builder& b, float w, float h, float bw, const TextureWindow& t) {
  textFaces(f, w, h, 0, t);
  const float l = w / 2, z = kHalfDepth;
  const vector2df top(0, 1.5f * h), bottom(0, -h / 2), west(-w, h / 2), east(w, h / 2);
  for (float zz : {z, -z}) {
    auto P = [zz](float x, float y) { return vector3df(x, y, zz); };
    f.triangle(P(-l, h), P(l, h), P(top.X, top.Y));
    f.triangle(P(l, 0), P(-l, 0), P(bottom.X, bottom.Y));
    f.triangle(P(-l, 0), P(-l, h), P(west.X, west.Y));
    f.triangle(P(l, h), P(l, 0), P(east.X, east.Y));
  }
  const float dy = (h / w + 1) * bw, dx = (w / h + 1) * bw;
  frame(b, {top, east, bottom, west},
        {{0, top.Y + dy}, {east.X + dx, east.Y}, {0, bottom.Y - dy}, {west.X - dx, west.Y}});
}

vector3df onEllipse(float a, float b, float degrees, float z) {
  const float r = degrees * irr::core::DEGTORAD;
  return vector3df(a * std::cos(r), b * std::sin(r), z);
}

void circle(Builder& f, Builder& b, float w, float h, float bw, const TextureWindow& t) {
  textFaces(f, w, h, -h / 2, t);
  const float a = w / 2 * kRoot2, e = h / 2 * kRoot2, z = kHalfDepth;
  for (float zz : {z, -z}) {
    for (int segment = 0; segment < 4; ++segment) {
      std::vector<vector3df> points;
      for (int k = 0; k <= 8; ++k) points.push_back(onEllipse(a, e, 45.0f + 90.0f * segment + 11.25f * k, zz));
      f.fan(points);
    }
  }
  for (int k = 0; k < 32; ++k) {
    const float d0 = 11.25f * k, d1 = 11.25f * (k + 1);
    const vector3df i0 = onEllipse(a, e, d0, 0), i1 = onEllipse(a, e, d1, 0);
    const vector3df o0 = onEllipse(a + bw, e + bw, d0, 0), o1 = onEllipse(a + bw, e + bw, d1, 0);
    for (float zz : {z, -z})
      b.quad(vector3df(o0.X, o0.Y, zz), vector3df(o1.X, o1.Y, zz), vector3df(i1.X, i1.Y, zz), vector3df(i0.X, i0.Y, zz));
    b.quad(vector3df(o0.X, o0.Y, z), vector3df(o1.X, o1.Y, z), vector3df(o1.X, o1.Y, -z), vector3df(o0.X, o0.Y, -z));
  }
}

void cube(Builder& f, Builder& b, float w, float h, float bw, const TextureWindow& t) {
  const float e = w / 2;
  const vector2df a(t.uMax, t.vMin), bb(t.uMin, t.vMin), c(t.uMin, t.vMax), d(t.uMax, t.vMax);
  f.quad(vector3df(-e, h, e), vector3df(e, h, e), vector3df(e, 0, e), vector3df(-e, 0, e), a, bb, c, d);
  f.quad(vector3df(e, h, -e), vector3df(-e, h, -e), vector3df(-e, 0, -e), vector3df(e, 0, -e), a, bb, c, d);
  f.quad(vector3df(e, h, e), vector3df(-e, h, e), vector3df(-e, h, -e), vector3df(e, h, -e));
  f.quad(vector3df(-e, 0, e), vector3df(e, 0, e), vector3df(e, 0, -e), vector3df(-e, 0, -e));
  f.quad(vector3df(-e, h, -e), vector3df(-e, h, e), vector3df(-e, 0, e), vector3df(-e, 0, -e), a, bb, c, d);
  f.quad(vector3df(e, h, e), vector3df(e, h, -e), vector3df(e, 0, -e), vector3df(e, 0, e), a, bb, c, d);
  // A band of the border's height under the box and one above it: four sides and a cap each
  // (the caps face away from the box).
  for (const float y0 : {-bw, h}) {
    const float y1 = y0 + bw;
    b.quad(vector3df(-e, y1, e), vector3df(e, y1, e), vector3df(e, y0, e), vector3df(-e, y0, e));
    b.quad(vector3df(e, y1, -e), vector3df(-e, y1, -e), vector3df(-e, y0, -e), vector3df(e, y0, -e));
    const float cap = y0 < 0 ? y0 : y1;
    b.quad(vector3df(-e, cap, e), vector3df(e, cap, e), vector3df(e, cap, -e), vector3df(-e, cap, -e));
    b.quad(vector3df(-e, y1, -e), vector3df(-e, y1, e), vector3df(-e, y0, e), vector3df(-e, y0, -e));
    b.quad(vector3df(e, y1, e), vector3df(e, y1, -e), vector3df(e, y0, -e), vector3df(e, y0, e));
  }
}

void lift(irr::scene::SMeshBuffer& face, irr::scene::SMeshBuffer& border) {
  float lowest = 0;
  bool any = false;
  for (irr::scene::SMeshBuffer* buffer : {&face, &border})
    for (irr::u32 i = 0; i < buffer->Vertices.size(); ++i) {
      lowest = any ? std::min(lowest, buffer->Vertices[i].Pos.Y) : buffer->Vertices[i].Pos.Y;
      any = true;
    }
  for (irr::scene::SMeshBuffer* buffer : {&face, &border}) {
    for (irr::u32 i = 0; i < buffer->Vertices.size(); ++i) buffer->Vertices[i].Pos.Y -= lowest;
    buffer->recalculateBoundingBox();
    buffer->setDirty();
  }
}

}  // namespace

irr::core::dimension2df textBoxSize(const PaintedArea& area, float fontSize) {
  return irr::core::dimension2df(4.0f * static_cast<float>(area.width) / 512.0f * fontSize,
                                 4.0f * static_cast<float>(area.height) / 512.0f * fontSize);
}

TextureWindow textureWindow(int alignment, const PaintedArea& area) {
  const float used = static_cast<float>(area.width) / 512.0f;
  TextureWindow t{0.0f, used, 0.0f, static_cast<float>(area.height) / 512.0f};
  if (alignment == 2) {
    t.uMin = 1.0f - used;
    t.uMax = 1.0f;
  } else if (alignment == 1) {
    t.uMin = 0.5f - used / 2;
    t.uMax = 0.5f + used / 2;
  }
  return t;
}

void buildTextShape(const TextShapeInput& in, irr::scene::SMeshBuffer& face, irr::scene::SMeshBuffer& border) {
  face.Vertices.set_used(0);
  face.Indices.set_used(0);
  border.Vertices.set_used(0);
  border.Indices.set_used(0);
  const irr::core::dimension2df size = textBoxSize(in.area, in.fontSize);
  const float w = size.Width, h = size.Height, bw = in.borderWidth;
  const TextureWindow t = textureWindow(in.alignment, in.area);
  const float middle = in.shape == 3 ? 0.0f : h / 2;
  Builder f(face, kWhite, middle), b(border, in.borderColour, middle);
  switch (in.shape) {
    case 1: parallelogram(f, b, w, h, bw, t); break;
    case 2: rhombus(f, b, w, h, bw, t); break;
    case 3: circle(f, b, w, h, bw, t); break;
    case 4: cube(f, b, w, h, bw, t); break;
    default: rectangle(f, b, w, h, bw, t); break;
  }
  lift(face, border);
}

}  // namespace topo
