#pragma once
// Diagram files of a few hundred KB whose pictures of zeros decode to more than one file may
// hold: in the mesh groups, as the floor picture and as an elevation's picture.
#include <initializer_list>
#include <vector>

#include "tests/files/data/diagram_file_builder.h"
#include "tests/meshes/data/zero_pictures.h"

namespace topo::testing {

struct ZeroPictureDiagram {
  std::initializer_list<PictureSize> groupTextures;  // one group of these textures (none: no group)
  const PictureSize* floor = nullptr;                // the custom floor picture
  const PictureSize* elevation = nullptr;            // one elevation of texture type 3
};

inline std::vector<uint8_t> zeroPictureDiagram(const ZeroPictureDiagram& parts) {
  FileBuilder f(230);
  if (parts.groupTextures.size() == 0) {
    f.emptyMeshSection();
  } else {
    f.w.i32(1);
    groupOfPictures(f.w, parts.groupTextures);
  }
  f.lights(96, 1, -1);
  f.floor(25, 1, 0, parts.floor ? 4 : 0);
  if (parts.floor) {
    f.w.bytes("zeros.png", 10);
    zeroPictureRecord(f.w, *parts.floor);
  }
  f.w.i32(parts.elevation ? 1 : 0);  // elevations
  f.w.i32(5);                        // elements
  f.w.i32(5);                        // connectors
  f.w.i32(0);                        // text elements
  if (parts.elevation) {
    f.w.u8(1);
    f.w.i32(0x06000000);
    f.w.i32(1);  // building
    f.w.i32(3);  // custom picture in tiles
    for (float v : {0.f, 0.f, 3.f, -4.f, 2.f, 3.f, 1.5f}) f.w.f32(v);
    f.w.i32(3);
    for (uint8_t c : {10, 20, 30}) f.w.u8(c);
    f.w.i32(1);
    f.w.i32(8);
    f.w.i32(8);
    f.w.f32(0.5f);
    f.w.f32(0.5f);
    f.w.u8(1);
    f.w.bytes("zeros.png", 10);
    zeroPictureRecord(f.w, *parts.elevation);
  }
  for (int slot = 0; slot < 10; ++slot) f.w.u8(0);  // free element and connector slots
  return f.bytes();
}

}  // namespace topo::testing
