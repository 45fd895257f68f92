/*
 * Builds the inputs the mesh tests share: a patterned picture, one piece, and a whole document
 * made from both. A piece is made in a fixed order, form first, then the position texts, then the
 * mesh, so that the mesh is built after the texts are set. The document ends with seven meshes and
 * two textures, and the mesh group tests rely on these counts and on the order of the meshes.
 */
#pragma once
// Small documents and images shared by the mesh tests.
#include "meshes/image_record.h"
#include "meshes/mesh_group_document.h"
#include "meshes/piece.h"

namespace topo::testing {

// A w x h A8R8G8B8 picture with a pattern that compresses but is not trivial.
inline ImageData patternImage(int w = 8, int h = 8, uint8_t seed = 1) {
  ImageData img;
  img.width = w;
  img.height = h;
  img.format = 3;  // ECF_A8R8G8B8
  img.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>((i * seed) ^ (i >> 3));
  return img;
}

inline Piece makePiece(int type, int meshNumber, float x = 0, float y = 0, float z = 0) {
  Piece p;
  p.type = type;
  buildPieceForm(p, meshNumber);
  // Only the first five characters are kept: 0.1 becomes "0.100" and -0.25 stays whole, but -0.125
  // would become "-0.12".
  p.pieceForm.texts[FIELD_POS_X] = std::to_string(x).substr(0, 5);
  p.pieceForm.texts[FIELD_POS_Y] = std::to_string(y).substr(0, 5);
  p.pieceForm.texts[FIELD_POS_Z] = std::to_string(z).substr(0, 5);
  buildPieceMesh(p);
  return p;
}

// One mesh per piece type plus a mesh mixing several, with hooks and legacy forms; two textures.
inline void fillSampleDocument(MeshGroupDocument& doc) {
  doc.name = "Sample Group";
  for (int type = PIECE_CUBE; type <= PIECE_SERVER; ++type) {
    DocumentMesh m;
    m.number = static_cast<int32_t>(doc.meshes.size());
    m.type = type % 15;
    m.name = std::string("Mesh ") + std::to_string(type);
    // Two textures are added below, so 0 and 1 are both valid; mesh 0 holds type 1 and so uses
    // texture 1.
    m.textureIndex = type % 2;
    m.globalSize = {1.0f, 0.5f * type, 2.0f};
    m.lighting = type % 2;
    m.pieces.push_back(makePiece(type, m.number, 0.1f * type, 0.0f, -0.25f));
    m.hooks = {{0.5f, 0.0f, 0.0f}, {-0.5f, 0.25f, 0.125f}};
    bool second = false;
    makeLegacyForms(m.type, m.firstForm, m.secondForm, second);
    m.hasSecondForm = second;
    doc.meshes.push_back(std::move(m));
  }
  DocumentMesh mixed;
  mixed.number = static_cast<int32_t>(doc.meshes.size());
  mixed.type = MeshL3Device;
  mixed.name = "Mixed";
  mixed.textureIndex = 0;
  mixed.pieces.push_back(makePiece(PIECE_CUBE, mixed.number));
  mixed.pieces.push_back(makePiece(PIECE_CYLINDER, mixed.number, 0, 0.5f, 0));
  mixed.pieces.back().pieceForm.texts[FIELD_ROT_X] = "90";
  mixed.pieces.back().pieceForm.checks[29] = false;
  // makePiece already built this mesh, so it is built again after the rotation text and the check
  // have changed.
  buildPieceMesh(mixed.pieces.back());
  makeLegacyForms(mixed.type, mixed.firstForm, mixed.secondForm, mixed.hasSecondForm);
  doc.meshes.push_back(std::move(mixed));
  doc.addTexture("atlas", patternImage(8, 8, 3));
  doc.addTexture("second texture", patternImage(4, 2, 7));
}

}  // namespace topo::testing
