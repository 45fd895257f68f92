#pragma once
#include <irrlicht.h>

#include "texts/text_painter.h"

// The solid a text box is shown on: buffer 0 carries the painted text on the shape's faces
// (white vertices), buffer 1 is the border in the border colour. Five shapes: "Rectangle",
// "Parallelogram", "Rhombus", "Circle" and "Cube", each as thin slab (or box) whose faces read
// from their own side. The whole mesh is then lifted so its lowest vertex lies at y = 0.
namespace topo {

struct TextShapeInput {
  int shape = 0;        // 0 .. 4; any other number is drawn as a "Rectangle"
  int alignment = 0;    // which part of the picture the faces show
  PaintedArea area;     // the used window of the picture
  float fontSize = 1.0f;
  float borderWidth = 0.025f;
  irr::video::SColor borderColour{255, 0, 0, 0};
};

// The box size: Bw = 4 Wp / 512 * f by Bh = 4 Hp / 512 * f.
irr::core::dimension2df textBoxSize(const PaintedArea& area, float fontSize);
// The texture window the faces show: u from uMin to uMax by alignment, v from 0 to Hp / 512.
struct TextureWindow {
  float uMin, uMax, vMin, vMax;
};
TextureWindow textureWindow(int alignment, const PaintedArea& area);

// Empties both buffers and builds the shape into them.
void buildTextShape(const TextShapeInput& in, irr::scene::SMeshBuffer& face, irr::scene::SMeshBuffer& border);

}  // namespace topo
