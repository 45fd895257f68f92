/*
 * Turns simple shape calls into the pieces of a mesh document. startDocument comes first, since it
 * empties the document and adds the atlas that meshes use as texture 0; constructing a MeshMaker
 * then appends a mesh. A shape call adds a piece with a default form, overwrites the text and
 * check fields it cares about and builds the geometry from that form. Because sizes travel as
 * text, they are rounded to four decimals. The calls return the maker, so they can be chained.
 */
#include "tools/meshes/shape_kit.h"

#include <cmath>
#include <cstdio>

#include "meshes/mesh_group.h"

namespace topo::meshtool {

// Gives 0.15714 as "0.1571". The sign is dropped from a rounded zero, so that tiny negative
// leftovers of a rotation give the same text as a true zero.
std::string decimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  std::string s = buf;
  if (s == "-0.0000") s = "0.0000";
  return s;
}

namespace {

// Rounds to whole degrees and wraps into 0 to 359. The remainder keeps its sign in C++, so -90
// needs the added 360 to become 270, while 360 becomes 0.
std::string whole(float v) {
  int degrees = static_cast<int>(std::lround(v)) % 360;
  if (degrees < 0) degrees += 360;
  return std::to_string(degrees);
}

// Fills four fields in a row, both x values before both y values, so neighbouring rectangles start
// four apart: 41 covers 41 to 44.
void putRect(PieceForm& f, int first, Cell cell) {
  TexRect r = cellRect(cell);
  f.texts[first] = decimal(r.x1);
  f.texts[first + 1] = decimal(r.x2);
  f.texts[first + 2] = decimal(r.y1);
  f.texts[first + 3] = decimal(r.y2);
}

// The piece builders centre vertically; our callers give the base. The centre is the base
// raised by half the height along the piece's own (rotated) Y axis.
V3 centreAbove(V3 base, float h, V3 rotation) {
  // A base of (-1.5, 0.1, 0) with height 3 and 270 about Z is raised by (1.5, 0, 0) to (0, 0.1,
  // 0). The angles are rounded as in whole(), so that the centre agrees with the rotation stored
  // in the form.
  irr::core::vector3df up = rotatePiecePoint({0, h / 2, 0}, static_cast<int>(std::lround(rotation.x)),
                                             static_cast<int>(std::lround(rotation.y)),
                                             static_cast<int>(std::lround(rotation.z)));
  return {base.x + up.X, base.y + up.Y, base.z + up.Z};
}

}  // namespace

void startDocument(MeshGroupDocument& document, const std::string& name) {
  document.clear();
  document.name = name;
  document.addTexture("atlas", paintAtlas());
}

// The index is read before push_back and so names the new mesh. An index outlives a reallocation
// of the mesh list, which a reference would not, but clearing the document invalidates it.
MeshMaker::MeshMaker(MeshGroupDocument& document, const std::string& name, int meshType)
    : document_(document), index_(document.meshes.size()) {
  DocumentMesh m;
  m.number = static_cast<int32_t>(index_);
  m.type = meshType;
  m.name = name;
  m.textureIndex = 0;
  m.lighting = 1;
  makeLegacyForms(meshType, m.firstForm, m.secondForm, m.hasSecondForm);
  document_.meshes.push_back(std::move(m));
}

Piece& MeshMaker::addPiece(int type, V3 position, V3 rotation) {
  Piece piece;
  piece.type = type;
  // This needs the type set above and must precede the writes below, which replace its defaults;
  // fields that no shape writes keep them.
  buildPieceForm(piece, mesh().number);
  PieceForm& f = piece.pieceForm;
  f.texts[FIELD_POS_X] = decimal(position.x);
  f.texts[FIELD_POS_Y] = decimal(position.y);
  f.texts[FIELD_POS_Z] = decimal(position.z);
  f.texts[FIELD_ROT_X] = whole(rotation.x);
  f.texts[FIELD_ROT_Y] = whole(rotation.y);
  f.texts[FIELD_ROT_Z] = whole(rotation.z);
  mesh().pieces.push_back(std::move(piece));
  // The reference holds only until the next piece is added, as the list may then move; each shape
  // finishes with it before returning.
  return mesh().pieces.back();
}

MeshMaker& MeshMaker::box(V3 base, V3 s, Faces faces, V3 rotation, float topScale, V3 shift) {
  Piece& p = addPiece(PIECE_CUBE, centreAbove(base, s.y, rotation), rotation);
  PieceForm& f = p.pieceForm;
  // The form takes height, width, depth, not x, y, z.
  f.texts[20] = decimal(s.y);
  f.texts[21] = decimal(s.x);
  f.texts[22] = decimal(s.z);
  // The top face is scaled on its own: 1 gives upright walls, less a taper. Only x and z of shift
  // are used.
  f.texts[23] = decimal(s.x * topScale);
  f.texts[25] = decimal(s.z * topScale);
  f.texts[26] = decimal(shift.x);
  f.texts[28] = decimal(shift.z);
  putRect(f, 41, faces.top);
  putRect(f, 45, faces.bottom);
  putRect(f, 49, faces.front);
  putRect(f, 53, faces.back);
  putRect(f, 57, faces.side);
  putRect(f, 61, faces.side);
  // Has to come last, because it builds from the fields as they stand; later edits to the form
  // would not reach the mesh.
  buildPieceMesh(p);
  return *this;
}

MeshMaker& MeshMaker::cylinder(V3 base, float h, float w, float d, Cell side, Cell cap, V3 rotation, float topScale,
                               bool openTop) {
  Piece& p = addPiece(PIECE_CYLINDER, centreAbove(base, h, rotation), rotation);
  PieceForm& f = p.pieceForm;
  // Width and depth are those of the bottom; topScale derives the top ones, so 0.6 at 0.85 gives
  // 0.51.
  f.texts[20] = f.texts[21] = decimal(h);
  f.texts[22] = decimal(w);
  f.texts[23] = decimal(d);
  f.texts[24] = decimal(w * topScale);
  f.texts[25] = decimal(d * topScale);
  putRect(f, 34, cap);
  putRect(f, 38, cap);
  putRect(f, 42, side);
  f.checks[29] = !openTop;
  buildPieceMesh(p);
  return *this;
}

MeshMaker& MeshMaker::tube(V3 base, float h, float w, float d, Cell side, V3 rotation) {
  Piece& p = addPiece(PIECE_CYLINDER, centreAbove(base, h, rotation), rotation);
  PieceForm& f = p.pieceForm;
  f.texts[20] = f.texts[21] = decimal(h);
  // Top and bottom sizes are equal, so a tube cannot taper as cylinder() can.
  f.texts[22] = f.texts[24] = decimal(w);
  f.texts[23] = f.texts[25] = decimal(d);
  putRect(f, 34, side);
  putRect(f, 38, side);
  putRect(f, 42, side);
  f.checks[31] = false;
  buildPieceMesh(p);
  return *this;
}

MeshMaker& MeshMaker::sphere(V3 centre, V3 s, Cell cell, bool top, bool bottom, V3 rotation) {
  // Takes the centre itself, unlike the shapes that stand on a base; s holds full diameters.
  Piece& p = addPiece(PIECE_SPHERE, centre, rotation);
  PieceForm& f = p.pieceForm;
  f.texts[20] = decimal(s.y);
  f.texts[21] = decimal(s.x);
  f.texts[22] = decimal(s.z);
  putRect(f, 23, cell);
  f.checks[29] = top;
  f.checks[30] = bottom;
  buildPieceMesh(p);
  return *this;
}

MeshMaker& MeshMaker::torus(V3 centre, float revolutionRadius, float radius, int angle, Cell cell, V3 rotation,
                            int rings, int points) {
  Piece& p = addPiece(PIECE_TORUS, centre, rotation);
  PieceForm& f = p.pieceForm;
  // The first radius runs to the middle of the tube, so the outer edge is the sum of both. An
  // angle below 360 leaves the ring open.
  f.texts[20] = decimal(revolutionRadius);
  f.texts[21] = std::to_string(rings);
  f.texts[22] = std::to_string(angle);
  f.texts[23] = decimal(radius);
  f.texts[24] = std::to_string(points);
  putRect(f, 25, cell);
  buildPieceMesh(p);
  return *this;
}

MeshMaker& MeshMaker::cone(V3 base, float h, float w, float d, int points, Cell side, Cell bottom, V3 rotation) {
  Piece& p = addPiece(PIECE_CONE, centreAbove(base, h, rotation), rotation);
  PieceForm& f = p.pieceForm;
  // Here the point count comes first and width precedes height, unlike in box().
  f.texts[20] = std::to_string(points);
  f.texts[21] = decimal(w);
  f.texts[22] = decimal(h);
  f.texts[23] = decimal(d);
  putRect(f, 26, bottom);
  putRect(f, 30, side);
  buildPieceMesh(p);
  return *this;
}

MeshMaker& MeshMaker::server(V3 base, int units, float widthCm, float depthCm, Cell front, Cell top, Cell side) {
  // Width and depth stay in centimetres, but the centring needs scene units: 4 U is 0.36 high and
  // is raised by 0.18. Servers cannot be rotated.
  Piece& p = addPiece(PIECE_SERVER, centreAbove(base, units * 0.09f, {}), {});
  PieceForm& f = p.pieceForm;
  f.texts[22] = std::to_string(units);
  f.texts[20] = decimal(widthCm);
  f.texts[21] = decimal(depthCm);
  putRect(f, 23, top);
  putRect(f, 27, side);
  putRect(f, 31, front);
  putRect(f, 35, side);
  putRect(f, 39, side);
  putRect(f, 43, side);
  putRect(f, 47, CellMetal);
  buildPieceMesh(p);
  return *this;
}

MeshMaker& MeshMaker::hook(V3 p) {
  // Hooks beyond the limit are dropped without a message, so the order of the calls decides which
  // ones remain.
  if (mesh().hooks.size() < static_cast<size_t>(kMaxHooksPerMesh)) mesh().hooks.push_back({p.x, p.y, p.z});
  return *this;
}

MeshMaker& MeshMaker::size(V3 s) {
  mesh().globalSize = {s.x, s.y, s.z};
  return *this;
}

MeshMaker& MeshMaker::lit(bool on) {
  // Meshes start out lit, so a call is needed only to turn lighting off.
  mesh().lighting = on ? 1 : 0;
  return *this;
}

}  // namespace topo::meshtool
