#pragma once
#include <irrlicht.h>

#include <map>
#include <string>
#include <vector>

#include "meshes/engine_ref.h"

// A piece is one primitive of a mesh: its type and the texts of its parameter form. The form
// stays a plain record here (numbered texts and check boxes); the mesh-group editor shows it as
// a toolkit window built from pieceFormFields().
namespace topo {

enum PieceType { PIECE_CUBE = 1, PIECE_SPHERE = 2, PIECE_CYLINDER = 3, PIECE_TORUS = 4,
                 PIECE_CONE = 5, PIECE_SERVER = 6 };

bool isPieceType(int type);

// Common fields of every form: position and rotation of the piece in its mesh.
enum PieceCommonField { FIELD_POS_X = 10, FIELD_POS_Y = 11, FIELD_POS_Z = 12,
                        FIELD_ROT_X = 13, FIELD_ROT_Y = 14, FIELD_ROT_Z = 15 };

enum class PieceFieldKind { Decimal, Whole, CheckBox };

// One numbered field of a piece form, as the editor lays it out.
struct PieceFieldSpec {
  int id;
  PieceFieldKind kind;
  const char* label;     // field label ("X1", "Height", "Top", ...)
  const char* frame;     // the heading the field sits under ("Texture Top Face", "Size Bottom", ...)
  const char* initial;   // default text; for a check box "1" (on) or "0"
  int minimum;           // the edit box limits the editor gives the field
  int maximum;
};

// Title of the form window and of its per-type frame ("Cube Data", ...).
constexpr const char* kPieceFormTitle = "Element";
const char* pieceFrameTitle(int type);

// Every field of the type's form (common fields first), in layout order.
const std::vector<PieceFieldSpec>& pieceFormFields(int type);
// The field texts a ".t2m" piece record stores, in stored order (common fields first).
const std::vector<int>& pieceStoredTextFields(int type);
// The check boxes a ".t2m" piece record stores after its texts, in stored order.
const std::vector<int>& pieceStoredCheckBoxes(int type);

struct PieceForm {
  int type = 0;
  int windowId = 0;  // mesh number + 0x4000000
  std::map<int, std::string> texts;
  std::map<int, bool> checks;

  const std::string& text(int id) const;
  bool checked(int id) const;
};

struct Piece {
  int type = 0;
  PieceForm pieceForm;
  EngineRef<irr::scene::SMesh> mesh;  // built from the form; empty when the build failed
};

// Discards the old form and builds the form of the piece's type with its default texts.
// `meshNumber` numbers the form's window (mesh number + 0x4000000).
void buildPieceForm(Piece& piece, int meshNumber = 0);
// Drops the old engine mesh, parses the form and builds the type's primitive.
bool buildPieceMesh(Piece& piece);

}  // namespace topo
