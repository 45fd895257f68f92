#pragma once
#include <string>

#include "meshes/mesh_group_document.h"
#include "tools/meshes/atlas.h"

// Building document meshes from primitives: each call adds one piece whose form texts are the
// numbers given, formatted the way the editor would hold them.
namespace topo::meshtool {

struct V3 {
  float x = 0, y = 0, z = 0;
};

// Faces of a box-like piece: front (-Z, towards the viewer), back, sides, top, bottom.
struct Faces {
  Cell front, back, side, top, bottom;
  static Faces all(Cell c) { return {c, c, c, c, c}; }
  static Faces body(Cell front, Cell rest) { return {front, rest, rest, rest, rest}; }
};

class MeshMaker {
 public:
  MeshMaker(MeshGroupDocument& document, const std::string& name, int meshType);

  // A box of size (w, h, d) whose bottom centre is `base`; `top` scales the top face (a frustum)
  // and `shift` displaces it. Rotation in whole degrees.
  MeshMaker& box(V3 base, V3 size, Faces faces, V3 rotation = {}, float topScale = 1.0f, V3 shift = {});
  // A cylinder of height h standing on `base` (before rotation its axis is Y).
  MeshMaker& cylinder(V3 base, float h, float w, float d, Cell side, Cell cap, V3 rotation = {},
                      float topScale = 1.0f, bool openTop = false);
  MeshMaker& tube(V3 base, float h, float w, float d, Cell side, V3 rotation = {});
  MeshMaker& sphere(V3 centre, V3 size, Cell cell, bool top = true, bool bottom = true, V3 rotation = {});
  MeshMaker& torus(V3 centre, float revolutionRadius, float radius, int angle, Cell cell, V3 rotation = {},
                   int rings = 16, int points = 12);
  MeshMaker& cone(V3 base, float h, float w, float d, int points, Cell side, Cell bottom, V3 rotation = {});
  // A rack-mounted server of `units` U, width and depth in centimetres, resting on `base`.
  MeshMaker& server(V3 base, int units, float widthCm, float depthCm, Cell front, Cell top, Cell side);
  MeshMaker& hook(V3 p);
  MeshMaker& size(V3 s);
  MeshMaker& lit(bool on);

  DocumentMesh& mesh() { return document_.meshes[index_]; }

 private:
  Piece& addPiece(int type, V3 position, V3 rotation);
  MeshGroupDocument& document_;
  size_t index_;
};

std::string decimal(float v);

// Adds the shared atlas as texture 0 of a new document.
void startDocument(MeshGroupDocument& document, const std::string& name);

}  // namespace topo::meshtool
