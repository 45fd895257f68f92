// The five shapes of a text box: their buffers' sizes, their outlines, the lift to y = 0, the
// texture window by alignment, and that every face is seen from its own outer side.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <cmath>
#include <string>

#include "texts/text_shapes.h"

namespace topo::testing {
namespace {

using irr::core::vector3df;

struct Built {
  irr::scene::SMeshBuffer face, border;
  irr::core::aabbox3df bounds() {
    face.recalculateBoundingBox();
    border.recalculateBoundingBox();
    irr::core::aabbox3df b = face.getBoundingBox();
    b.addInternalBox(border.getBoundingBox());
    return b;
  }
};

// Wp 256, Hp 64 at font size 2: Bw = 4, Bh = 1; border 0.1.
TextShapeInput input(int shape, int alignment = 0) {
  TextShapeInput in;
  in.shape = shape;
  in.alignment = alignment;
  in.area = PaintedArea{256, 64};
  in.fontSize = 2.0f;
  in.borderWidth = 0.1f;
  in.borderColour = irr::video::SColor(255, 1, 2, 3);
  return in;
}

TEST(TextShapes, BufferSizesAndOutlines) {
  const float b = 0.1f;
  const struct {
    int shape;
    const char* name;
    irr::u32 faceVertices, faceIndices, borderIndices;
    irr::core::aabbox3df bounds;
  } cases[] = {
      {0, "Rectangle", 8, 12, 72, {-2 - b, 0, -0.025f, 2 + b, 1 + 2 * b, 0.025f}},
      {1, "Parallelogram", 20, 24, 72, {-2.5f - 2 * b, 0, -0.025f, 2.5f + 2 * b, 1 + 2 * b, 0.025f}},
      {2, "Rhombus", 32, 36, 72, {-4 - 5 * b, 0, -0.025f, 4 + 5 * b, 2 + 2 * 1.25f * b, 0.025f}},
      {3, "Circle", 80, 180, 576,
       {-2 * 1.4142135f - b, 0, -0.025f, 2 * 1.4142135f + b, 2 * (0.5f * 1.4142135f + b), 0.025f}},
      {4, "Cube", 24, 36, 60, {-2, 0, -2, 2, 1 + 2 * b, 2}},
  };
  for (const auto& c : cases) {
    Built s;
    buildTextShape(input(c.shape), s.face, s.border);
    EXPECT_EQ(s.face.getVertexCount(), c.faceVertices) << c.name;
    EXPECT_EQ(s.face.getIndexCount(), c.faceIndices) << c.name;
    EXPECT_EQ(s.border.getIndexCount(), c.borderIndices) << c.name;
    const irr::core::aabbox3df got = s.bounds();
    EXPECT_NEAR(got.MinEdge.X, c.bounds.MinEdge.X, 1e-4f) << c.name;
    EXPECT_NEAR(got.MaxEdge.X, c.bounds.MaxEdge.X, 1e-4f) << c.name;
    EXPECT_NEAR(got.MinEdge.Y, 0.0f, 1e-5f) << c.name << ": lifted to the floor";
    EXPECT_NEAR(got.MaxEdge.Y, c.bounds.MaxEdge.Y, 1e-4f) << c.name;
    EXPECT_NEAR(got.MinEdge.Z, c.bounds.MinEdge.Z, 1e-5f) << c.name;
    EXPECT_NEAR(got.MaxEdge.Z, c.bounds.MaxEdge.Z, 1e-5f) << c.name;
    for (irr::u32 i = 0; i < s.face.getVertexCount(); ++i)
      EXPECT_EQ(s.face.Vertices[i].Color, irr::video::SColor(255, 255, 255, 255)) << c.name;
    for (irr::u32 i = 0; i < s.border.getVertexCount(); ++i)
      ASSERT_EQ(s.border.Vertices[i].Color, irr::video::SColor(255, 1, 2, 3)) << c.name;
  }
  // Any other shape number is drawn as a "Rectangle".
  Built odd;
  buildTextShape(input(200), odd.face, odd.border);
  EXPECT_EQ(odd.face.getVertexCount(), 8u);
}

// Every triangle runs clockwise when seen from outside: its corners' cross product points away
// from the shape (for the text faces: towards their own side).
TEST(TextShapes, EveryTriangleFacesOutwards) {
  for (int shape = 0; shape < 5; ++shape) {
    Built s;
    buildTextShape(input(shape), s.face, s.border);
    const irr::core::aabbox3df box = s.bounds();
    const vector3df middle = box.getCenter();
    for (irr::scene::SMeshBuffer* buffer : {&s.face, &s.border}) {
      for (irr::u32 i = 0; i + 2 < buffer->getIndexCount(); i += 3) {
        const vector3df a = buffer->Vertices[buffer->Indices[i]].Pos;
        const vector3df b = buffer->Vertices[buffer->Indices[i + 1]].Pos;
        const vector3df c = buffer->Vertices[buffer->Indices[i + 2]].Pos;
        const vector3df n = (b - a).crossProduct(c - a);
        if (n.getLength() < 1e-9f) continue;
        vector3df out = (a + b + c) / 3.0f - middle;
        if (std::fabs(n.Z) > std::fabs(n.X) + std::fabs(n.Y) && shape != 4) out = vector3df(0, 0, a.Z);
        EXPECT_GT(n.dotProduct(out), 0.0f) << "shape " << shape << ", triangle " << i / 3
                                           << (buffer == &s.face ? " of the faces" : " of the border");
        // The stored normal agrees with the winding.
        EXPECT_GT(n.dotProduct(buffer->Vertices[buffer->Indices[i]].Normal), 0.0f) << shape;
      }
    }
  }
}

TEST(TextShapes, TheFacesShowTheUsedWindowOfThePicture) {
  const PaintedArea area{256, 64};
  const struct {
    int alignment;
    float uMin, uMax;
  } cases[] = {{0, 0.0f, 0.5f}, {1, 0.25f, 0.75f}, {2, 0.5f, 1.0f}};
  for (const auto& c : cases) {
    const TextureWindow t = textureWindow(c.alignment, area);
    EXPECT_FLOAT_EQ(t.uMin, c.uMin);
    EXPECT_FLOAT_EQ(t.uMax, c.uMax);
    EXPECT_FLOAT_EQ(t.vMin, 0.0f);
    EXPECT_FLOAT_EQ(t.vMax, 0.125f);
    Built s;
    buildTextShape(input(0, c.alignment), s.face, s.border);
    // The front face (z = -0.025) reads left to right: its left corners take uMin.
    for (irr::u32 i = 0; i < s.face.getVertexCount(); ++i) {
      const irr::video::S3DVertex& v = s.face.Vertices[i];
      if (v.Pos.Z > 0) continue;
      EXPECT_FLOAT_EQ(v.TCoords.X, v.Pos.X < 0 ? c.uMin : c.uMax) << c.alignment;
      EXPECT_FLOAT_EQ(v.TCoords.Y, v.Pos.Y > 0.5f ? 0.0f : 0.125f) << "the top row of the picture is up";
    }
  }
  const irr::core::dimension2df size = textBoxSize(area, 2.0f);
  EXPECT_FLOAT_EQ(size.Width, 4.0f);
  EXPECT_FLOAT_EQ(size.Height, 1.0f);
}

}  // namespace
}  // namespace topo::testing
