/*
 * Describes the parameter form of each primitive type and turns a filled form into an engine mesh.
 * Field ids tie the parts together: makeFields lays the form out, makeStoredTexts gives the order
 * of the stored texts, and buildFromForm fetches the same ids for the builders. An id changed in
 * one of them has to change in the others, because an id missing from the form reads as empty
 * text, hence as 0, and not as an error. buildPieceForm has to run before buildPieceMesh, which
 * works from the form's own type and texts.
 */
#include "meshes/piece.h"

#include "meshes/number_text.h"
#include "meshes/primitive_builders.h"

namespace topo {
namespace {

using K = PieceFieldKind;

// Ids 10 to 15 are those of PieceCommonField. buildFromForm does not read them, so position and
// rotation leave the primitive's own geometry unchanged.
void addCommon(std::vector<PieceFieldSpec>& f) {
  f.push_back({10, K::Decimal, "X", "Position:", "0", -100, 100});
  f.push_back({11, K::Decimal, "Y", "Position:", "0", -100, 100});
  f.push_back({12, K::Decimal, "Z", "Position:", "0", -100, 100});
  f.push_back({13, K::Whole, "X", "Rotation:", "0", 0, 360});
  f.push_back({14, K::Whole, "Y", "Rotation:", "0", 0, 360});
  f.push_back({15, K::Whole, "Z", "Rotation:", "0", 0, 360});
}

// Four decimal fields X1, X2, Y1, Y2 of a texture rectangle.
void addRect(std::vector<PieceFieldSpec>& f, int first, const char* frame, const char* x1,
             const char* x2, const char* y1, const char* y2) {
  // The four ids must be consecutive and in the order X1, X2, Y1, Y2, since FormReader::rect is
  // given just the first one. With first = 41 the fields are 41 to 44, and the next rectangle can
  // start at 45.
  f.push_back({first, K::Decimal, "X1", frame, x1, 0, 2000});
  f.push_back({first + 1, K::Decimal, "X2", frame, x2, 0, 2000});
  f.push_back({first + 2, K::Decimal, "Y1", frame, y1, 0, 2000});
  f.push_back({first + 3, K::Decimal, "Y2", frame, y2, 0, 2000});
}

// An unknown type yields an empty list, which pieceFormFields uses as its slot 0. The push order
// is the layout order and need not follow the ids: the torus goes 20, 22, 21.
std::vector<PieceFieldSpec> makeFields(int type) {
  std::vector<PieceFieldSpec> f;
  if (!isPieceType(type)) return f;
  addCommon(f);
  switch (type) {
    case PIECE_CUBE:
      f.push_back({20, K::Decimal, "Height", "", "0.5", 0, 200});
      f.push_back({21, K::Decimal, "Width", "Size Bottom", "0.5", 0, 200});
      f.push_back({22, K::Decimal, "Depth", "Size Bottom", "0.5", 0, 200});
      f.push_back({23, K::Decimal, "Width", "Size Top", "0.5", 0, 200});
      // The cube has no fields 24 and 27, which is why makeStoredTexts adds 25, 26 and 28 one by
      // one instead of as a range.
      f.push_back({25, K::Decimal, "Depth", "Size Top", "0.5", 0, 200});
      f.push_back({26, K::Decimal, "X", "Top Displacement", "0.0", -100, 100});
      f.push_back({28, K::Decimal, "Z", "Top Displacement", "0.0", -100, 100});
      addRect(f, 41, "Texture Top Face", "0.0", "1.0", "0.0", "1.0");
      addRect(f, 45, "Texture Bottom Face", "0.0", "1.0", "0.0", "1.0");
      addRect(f, 49, "Texture Front Face", "0.0", "1.0", "0.0", "1.0");
      addRect(f, 53, "Texture Back Face", "0.0", "1.0", "0.0", "1.0");
      addRect(f, 57, "Texture Left Face", "0.0", "1.0", "0.0", "1.0");
      addRect(f, 61, "Texture Right Face", "0.0", "1.0", "0.0", "1.0");
      break;
    case PIECE_SPHERE:
      f.push_back({20, K::Decimal, "Height", "", "0.5", 1, 200});
      f.push_back({21, K::Decimal, "Width", "", "0.5", 1, 200});
      f.push_back({22, K::Decimal, "Depth", "", "0.5", 1, 200});
      addRect(f, 23, "Texture", "0.0", "1.0", "0.0", "1.0");
      f.push_back({29, K::CheckBox, "Top", "", "1", 0, 1});
      f.push_back({30, K::CheckBox, "Bottom", "", "1", 0, 1});
      break;
    case PIECE_CYLINDER:
      f.push_back({20, K::Decimal, "Height", "", "0.5", 0, 200});
      // Read as height2 of the cylinder: the wall height on the +X side, while field 20 is the
      // height on the -X side. Unequal values slant the top.
      f.push_back({21, K::Decimal, "-", "", "0.5", 0, 200});
      f.push_back({22, K::Decimal, "Width", "Size Bottom", "0.5", 0, 200});
      f.push_back({23, K::Decimal, "Depth", "Size Bottom", "0.5", 0, 200});
      f.push_back({24, K::Decimal, "Width", "Size Top", "0.5", 0, 200});
      f.push_back({25, K::Decimal, "Depth", "Size Top", "0.5", 0, 200});
      f.push_back({26, K::Decimal, "X", "Top Displacement", "0.0", -100, 100});
      f.push_back({27, K::Decimal, "Z", "Top Displacement", "0.0", -100, 100});
      addRect(f, 34, "Texture Top Face", "0.0", "1.0", "0.0", "1.0");
      f.push_back({29, K::CheckBox, "External", "Texture Top Face", "1", 0, 1});
      addRect(f, 38, "Texture Bottom Face", "0.0", "1.0", "0.0", "1.0");
      f.push_back({31, K::CheckBox, "External", "Texture Bottom Face", "1", 0, 1});
      addRect(f, 42, "Texture Side", "0.0", "1.0", "0.0", "1.0");
      f.push_back({33, K::CheckBox, "External", "Texture Side", "1", 0, 1});
      break;
    case PIECE_TORUS:
      f.push_back({20, K::Decimal, "Rev. Radius", "", "0.4", 1, 200});
      f.push_back({22, K::Whole, "Rev. Angle", "", "360", 0, 360});
      f.push_back({21, K::Whole, "Num Points", "", "16", 2, 32});
      f.push_back({23, K::Decimal, "Radius", "", "0.1", 1, 200});
      f.push_back({24, K::Whole, "Circle Points", "", "16", 2, 32});
      addRect(f, 25, "Texture", "0.0", "1.0", "0.0", "1.0");
      break;
    case PIECE_CONE:
      f.push_back({22, K::Decimal, "Height", "", "0.5", 0, 200});
      f.push_back({21, K::Decimal, "Width", "", "0.5", 0, 200});
      f.push_back({23, K::Decimal, "Depth", "", "0.5", 0, 200});
      f.push_back({24, K::Decimal, "X", "Top Displacement", "0.0", -100, 100});
      f.push_back({25, K::Decimal, "Z", "Top Displacement", "0.0", -100, 100});
      f.push_back({20, K::Whole, "Num. Points", "", "4", 3, 32});
      addRect(f, 26, "Texture Bottom Face", "0.0", "0.5", "0.5", "1.0");
      addRect(f, 30, "Texture Front Face", "0.0", "1.0", "0.0", "0.5");
      break;
    case PIECE_SERVER:
      f.push_back({22, K::Whole, "Height (U)", "", "1", 1, 8});
      f.push_back({20, K::Decimal, "Width (cm)", "", "45", 1, 10000});
      f.push_back({21, K::Decimal, "Depth (cm)", "", "30", 1, 10000});
      addRect(f, 23, "Texture Top", "0.0", "0.25", "0.75", "1.0");
      addRect(f, 27, "Texture Bottom", "0.25", "0.5", "0.75", "1.0");
      addRect(f, 31, "Texture Front", "0.0", "1.0", "0.0", "0.25");
      addRect(f, 35, "Texture Rear", "0.0", "1.0", "0.25", "0.5");
      // X1 is greater than X2 on purpose of the mapping: buildServer mirrors the right side but
      // not the left, so with these defaults both sides have u = 1 at their front edge.
      addRect(f, 39, "Texture Left Side", "1.0", "0.0", "0.5", "0.75");
      addRect(f, 43, "Texture Right Side", "0.0", "1.0", "0.5", "0.75");
      addRect(f, 47, "Texture Ears", "0.5", "0.75", "0.75", "1.0");
      break;
  }
  return f;
}

// Both ends are included, so range(v, 20, 23) adds four ids. The vector is taken by value, which
// leaves the caller's list as it was and lets calls be nested.
std::vector<int> range(std::vector<int> v, int from, int to) {
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// The position in the list is the position in the record, so reordering or inserting ids changes
// how stored pieces are read. A cube has 37 texts: 6 common ones, 7 sizes and offsets, and 24 for
// six rectangles.
std::vector<int> makeStoredTexts(int type) {
  std::vector<int> common = {10, 11, 12, 13, 14, 15};
  switch (type) {
    case PIECE_CUBE: {
      std::vector<int> v = range(common, 20, 23);
      v.push_back(25);
      v.push_back(26);
      v.push_back(28);
      return range(v, 41, 64);
    }
    case PIECE_SPHERE: return range(common, 20, 26);
    case PIECE_CYLINDER: return range(range(common, 20, 27), 34, 45);
    case PIECE_TORUS: return range(common, 20, 28);
    case PIECE_CONE: return range(common, 20, 33);
    case PIECE_SERVER: return range(common, 20, 50);
    default: return {};
  }
}

// Decimal and whole-number readers over a form; the first field that does not parse marks the
// whole build as failed.
struct FormReader {
  const PieceForm& form;
  // Once false it stays false, so a single test after the last read covers every field, and
  // reading can go on past a bad one.
  bool ok = true;
  float dec(int id) {
    float v = 0;
    if (!parseStrictDecimal(form.text(id), v)) ok = false;
    return v;
  }
  int whole(int id) {
    int v = 0;
    if (!parseStrictInteger(form.text(id), v)) ok = false;
    return v;
  }
  // Braced initialisers are evaluated from left to right, so the ids are read in ascending order.
  TexRect rect(int first) { return TexRect{dec(first), dec(first + 1), dec(first + 2), dec(first + 3)}; }
};

// Reads all numbers of the type first and calls the builder only if each of them parsed. The field
// limits of PieceFieldSpec are not applied here; the builders refuse the point counts they cannot
// handle. A null result with parsed set to true means that the builder refused. The caller owns
// the returned mesh.
irr::scene::SMesh* buildFromForm(const PieceForm& form, bool& parsed) {
  FormReader r{form};
  irr::scene::SMesh* mesh = nullptr;
  switch (form.type) {
    case PIECE_CUBE: {
      CubeParams p;
      p.height = r.dec(20);
      p.bottomWidth = r.dec(21);
      p.bottomDepth = r.dec(22);
      p.topWidth = r.dec(23);
      p.topDepth = r.dec(25);
      p.dx = r.dec(26);
      p.dz = r.dec(28);
      p.top = r.rect(41);
      p.bottom = r.rect(45);
      p.front = r.rect(49);
      p.back = r.rect(53);
      p.left = r.rect(57);
      p.right = r.rect(61);
      if (r.ok) mesh = buildCube(p);
      break;
    }
    case PIECE_SPHERE: {
      SphereParams p;
      p.height = r.dec(20);
      p.width = r.dec(21);
      p.depth = r.dec(22);
      p.texture = r.rect(23);
      // Check boxes bypass the reader because they have no text to parse; one that is absent from
      // the form counts as off.
      p.top = form.checked(29);
      p.bottom = form.checked(30);
      if (r.ok) mesh = buildSphere(p);
      break;
    }
    case PIECE_CYLINDER: {
      CylinderParams p;
      p.height1 = r.dec(20);
      p.height2 = r.dec(21);
      p.bottomWidth = r.dec(22);
      p.bottomDepth = r.dec(23);
      p.topWidth = r.dec(24);
      p.topDepth = r.dec(25);
      p.dx = r.dec(26);
      p.dz = r.dec(27);
      p.top = r.rect(34);
      p.bottom = r.rect(38);
      p.side = r.rect(42);
      p.topExternal = form.checked(29);
      p.bottomExternal = form.checked(31);
      p.sideExternal = form.checked(33);
      if (r.ok) mesh = buildCylinder(p);
      break;
    }
    case PIECE_TORUS: {
      TorusParams p;
      p.revolutionRadius = r.dec(20);
      p.rings = r.whole(21);
      p.revolutionAngle = r.whole(22);
      p.radius = r.dec(23);
      p.circlePoints = r.whole(24);
      p.texture = r.rect(25);
      if (r.ok) mesh = buildTorus(p);
      break;
    }
    case PIECE_CONE: {
      ConeParams p;
      p.points = r.whole(20);
      p.width = r.dec(21);
      p.height = r.dec(22);
      p.depth = r.dec(23);
      p.dx = r.dec(24);
      p.dz = r.dec(25);
      p.bottom = r.rect(26);
      p.front = r.rect(30);
      if (r.ok) mesh = buildCone(p);
      break;
    }
    case PIECE_SERVER: {
      ServerParams p;
      p.widthCm = r.dec(20);
      p.depthCm = r.dec(21);
      p.heightUnits = r.whole(22);
      p.top = r.rect(23);
      p.bottom = r.rect(27);
      p.front = r.rect(31);
      p.rear = r.rect(35);
      p.leftSide = r.rect(39);
      p.rightSide = r.rect(43);
      p.ears = r.rect(47);
      if (r.ok) mesh = buildServer(p);
      break;
    }
    default:
      // An unknown type counts as a parse failure, so buildPieceMesh reports it like a bad number.
      r.ok = false;
  }
  parsed = r.ok;
  return mesh;
}

}  // namespace

// Relies on the enum values running from 1 to 6 without a gap. A type added at the end needs this
// bound moved and a further slot in both static tables below.
bool isPieceType(int type) { return type >= PIECE_CUBE && type <= PIECE_SERVER; }

const char* pieceFrameTitle(int type) {
  switch (type) {
    case PIECE_CUBE: return "Cube Data";
    case PIECE_SPHERE: return "Sphere Data";
    case PIECE_CYLINDER: return "Cylinder Data";
    case PIECE_TORUS: return "Torus Data";
    case PIECE_CONE: return "Cone Data";
    case PIECE_SERVER: return "Server Data";
    default: return "";
  }
}

// The tables are built once, on the first call, and live until the program ends, so callers may
// keep the reference. The index is the type itself; slot 0 is the empty table that any invalid
// type is sent to, which keeps the access within bounds.
const std::vector<PieceFieldSpec>& pieceFormFields(int type) {
  static const std::vector<PieceFieldSpec> tables[7] = {makeFields(0), makeFields(1), makeFields(2),
                                                        makeFields(3), makeFields(4), makeFields(5),
                                                        makeFields(6)};
  return tables[isPieceType(type) ? type : 0];
}

const std::vector<int>& pieceStoredTextFields(int type) {
  static const std::vector<int> tables[7] = {makeStoredTexts(0), makeStoredTexts(1), makeStoredTexts(2),
                                             makeStoredTexts(3), makeStoredTexts(4), makeStoredTexts(5),
                                             makeStoredTexts(6)};
  return tables[isPieceType(type) ? type : 0];
}

// This order belongs to the stored record just as the text order does; swapping two ids would
// exchange their meaning in stored pieces.
const std::vector<int>& pieceStoredCheckBoxes(int type) {
  static const std::vector<int> none;
  static const std::vector<int> sphere = {30, 29};  // "Bottom" is stored before "Top"
  static const std::vector<int> cylinder = {29, 31, 33};
  if (type == PIECE_SPHERE) return sphere;
  if (type == PIECE_CYLINDER) return cylinder;
  return none;
}

// A missing id gives a shared empty string, so the returned reference is valid either way. For a
// present id it refers into the map and lasts only as long as that entry.
const std::string& PieceForm::text(int id) const {
  static const std::string empty;
  auto it = texts.find(id);
  return it == texts.end() ? empty : it->second;
}

bool PieceForm::checked(int id) const {
  auto it = checks.find(id);
  return it != checks.end() && it->second;
}

// Leaves piece.mesh alone, so an earlier mesh stays until buildPieceMesh runs. An unknown type
// gets a form without fields, which buildPieceMesh then rejects.
void buildPieceForm(Piece& piece, int meshNumber) {
  piece.pieceForm = PieceForm();
  piece.pieceForm.type = piece.type;
  piece.pieceForm.windowId = meshNumber + 0x4000000;
  for (const PieceFieldSpec& f : pieceFormFields(piece.type)) {
    // Each id goes into just one of the two maps, so text() on a check box id returns the empty
    // string.
    if (f.kind == PieceFieldKind::CheckBox)
      piece.pieceForm.checks[f.id] = f.initial[0] == '1';
    else
      piece.pieceForm.texts[f.id] = f.initial;
  }
}

bool buildPieceMesh(Piece& piece) {
  // The old mesh is released before parsing, so after a failure the piece has no mesh instead of
  // one that no longer matches its form.
  piece.mesh.reset();
  bool parsed = false;
  irr::scene::SMesh* mesh = buildFromForm(piece.pieceForm, parsed);
  // Success needs both: the texts may parse and the builder still return null, as for a sphere
  // with neither half switched on.
  if (!parsed || !mesh) {
    if (mesh) mesh->drop();
    return false;
  }
  piece.mesh = EngineRef<irr::scene::SMesh>(mesh);
  return true;
}

}  // namespace topo
