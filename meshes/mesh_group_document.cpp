/*
 * Converts an editable mesh group to and from its file bytes, and handles the files themselves.
 * Loading reads the whole file into memory, then parses the header, the meshes with their pieces,
 * and finally the textures; saving builds all the bytes before the target is opened. The read and
 * write functions come in pairs that must keep the same field order, as most fields carry no tag.
 * Version 200 differs only by bytes that are skipped, and writing produces version 230. A failure
 * anywhere in parsing empties the document, including textures already given to the driver.
 */
#include "meshes/mesh_group_document.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "model/graphics_context.h"
#include "platform/bytes.h"

namespace topo {

// Indexed by the MeshType value, so the order must follow the enum. The unchosen type -1 has no
// entry here.
const char* const kMeshTypeNames[15] = {"Furniture", "L3 Device", "Physical Device", "Generic Server",
                                        "LAN", "Web Server", "Blade Center", "Blade", "Chassis",
                                        "Chassis PIC", "Power Supply", "HDD", "Rack", "Text V", "Text H"};

namespace {

constexpr size_t kMaxFieldText = 255;  // a form text: at most 255 characters and its NUL

// A NUL-terminated string of at most maxBytes bytes including the NUL.
bool readCString(ByteReader& in, size_t maxBytes, std::string& out) {
  size_t limit = std::min(maxBytes, in.remaining());
  const char* p = reinterpret_cast<const char*>(in.current());
  size_t len = strnlen(p, limit);
  // len equals limit when no NUL was found within the allowed bytes or before the data ends. With
  // maxBytes 256, a text of 255 characters passes and one of 256 fails.
  if (!in.ok() || len == limit) {
    in.fail();
    return false;
  }
  out.assign(p, len);
  return in.skip(len + 1);
}

// Longer texts are cut to maxLength, so readCString accepts the result when given maxLength + 1.
void writeCString(ByteWriter& out, const std::string& s, size_t maxLength) {
  size_t len = std::min(s.size(), maxLength);
  len = strnlen(s.c_str(), len);  // a text never carries a NUL of its own
  out.bytes(s.data(), len);
  out.u8(0);
}

// A fixed name field that must hold its NUL.
bool readName(ByteReader& in, std::string& out) {
  char buf[kNameBytes];
  if (!in.bytes(buf, sizeof buf)) return false;
  size_t len = strnlen(buf, sizeof buf);
  if (len == sizeof buf) return false;
  out.assign(buf, len);
  return true;
}

void writeVector(ByteWriter& out, const irr::core::vector3df& v) {
  out.f32(v.X);
  out.f32(v.Y);
  out.f32(v.Z);
}

bool readVector(ByteReader& in, irr::core::vector3df& v) { return in.f32(v.X) && in.f32(v.Y) && in.f32(v.Z); }

// The type comes first because it decides which texts and check boxes follow. The form is built
// before the texts are stored, so the values from the file are the ones that remain.
bool readPiece(ByteReader& in, bool version200, int meshNumber, Piece& piece) {
  int32_t type = 0;
  if (!in.i32(type) || !isPieceType(type)) return false;
  piece.type = type;
  buildPieceForm(piece, meshNumber);
  for (int field : pieceStoredTextFields(type)) {
    std::string text;
    if (!readCString(in, kMaxFieldText + 1, text)) return false;
    piece.pieceForm.texts[field] = text;
  }
  // Version 200 has extra bytes that are not kept: 12 after a cube's texts, 2 after those of a
  // sphere or torus, and 1 before each check box of a cylinder. Without these skips every later
  // field would be read from the wrong place.
  if (version200 && type == PIECE_CUBE && !in.skip(12)) return false;
  if (version200 && (type == PIECE_SPHERE || type == PIECE_TORUS) && !in.skip(2)) return false;
  for (int box : pieceStoredCheckBoxes(type)) {
    if (version200 && type == PIECE_CYLINDER && !in.skip(1)) return false;
    uint8_t state = 0;
    if (!in.u8(state)) return false;
    piece.pieceForm.checks[box] = state != 0;
  }
  // The file holds parameters and no geometry, so the piece's mesh is built last, from the
  // completed form. A piece that cannot be built makes the whole read fail.
  return buildPieceMesh(piece);
}

// Walks the same field and check box lists as readPiece; changing those lists changes the file
// format.
void writePiece(ByteWriter& out, const Piece& piece) {
  out.i32(piece.type);
  for (int field : pieceStoredTextFields(piece.type)) writeCString(out, piece.pieceForm.text(field), kMaxFieldText);
  for (int box : pieceStoredCheckBoxes(piece.type)) out.u8(piece.pieceForm.checked(box) ? 1 : 0);
}

bool readMesh(ByteReader& in, bool version200, DocumentMesh& mesh) {
  int32_t pieceCount = 0, hookCount = 0;
  if (!in.i32(mesh.number) || !in.i32(mesh.type) || !readName(in, mesh.name) || !in.i32(mesh.textureIndex) ||
      !readVector(in, mesh.globalSize) || !in.u8(mesh.lighting) || !in.i32(pieceCount) || !in.i32(hookCount))
    return false;
  // Counts beyond what a document can hold are never written: such a file is damaged.
  if (pieceCount < 0 || pieceCount > kMaxPiecesPerMesh || hookCount < 0 || hookCount > kMaxHooksPerMesh)
    return false;
  mesh.pieces.resize(static_cast<size_t>(pieceCount));
  for (Piece& piece : mesh.pieces)
    if (!readPiece(in, version200, mesh.number, piece)) return false;
  // A hook is three 4-byte floats, so 64 hooks need 768 bytes; this is tested before the array is
  // sized.
  if (!in.canHold(static_cast<uint64_t>(hookCount), 12)) return false;
  mesh.hooks.resize(static_cast<size_t>(hookCount));
  for (auto& hook : mesh.hooks)
    if (!readVector(in, hook)) return false;
  uint8_t present = 0;
  if (!readWindowRecord(in, mesh.firstForm) || !in.u8(present)) return false;
  // The byte decides whether a second window record follows, so a value other than 0 or 1 is taken
  // as damage.
  if (present > 1) return false;
  mesh.hasSecondForm = present == 1;
  if (mesh.hasSecondForm && !readWindowRecord(in, mesh.secondForm)) return false;
  return true;
}

// Both counts stand before the two lists, because readMesh needs them to know where the pieces end
// and the hooks begin.
void writeMesh(ByteWriter& out, const DocumentMesh& mesh) {
  out.i32(mesh.number);
  out.i32(mesh.type);
  out.fixedText(mesh.name, kNameBytes);
  out.i32(mesh.textureIndex);
  writeVector(out, mesh.globalSize);
  out.u8(mesh.lighting);
  out.i32(static_cast<int32_t>(mesh.pieces.size()));
  out.i32(static_cast<int32_t>(mesh.hooks.size()));
  for (const Piece& piece : mesh.pieces) writePiece(out, piece);
  for (const auto& hook : mesh.hooks) writeVector(out, hook);
  writeWindowRecord(out, mesh.firstForm);
  out.u8(mesh.hasSecondForm ? 1 : 0);
  if (mesh.hasSecondForm) writeWindowRecord(out, mesh.secondForm);
}

}  // namespace

MeshGroupDocument::~MeshGroupDocument() { clear(); }

// fileName is left as it was. The driver textures are removed before the records that point to
// them.
void MeshGroupDocument::clear() {
  for (DocumentTexture& t : textures)
    if (t.texture && context_ && context_->driver) context_->driver->removeTexture(t.texture);
  textures.clear();
  meshes.clear();
  name.clear();
}

// Nothing is appended on failure. The result is the texture's position in the list, the same
// numbering that a mesh's textureIndex uses.
int MeshGroupDocument::addTexture(const std::string& textureName, ImageData image) {
  if (static_cast<int>(textures.size()) >= kMaxDocumentTextures || !isValidImage(image)) return -1;
  DocumentTexture t;
  t.name = textureName.substr(0, kMaxTextureNameLength);
  if (context_ && context_->driver) {
    t.texture = textureFromImage(context_->driver, image, makeUniqueTextureName(*context_));
    if (!t.texture) return -1;
  }
  t.image = std::move(image);
  textures.push_back(std::move(t));
  return static_cast<int>(textures.size()) - 1;
}

void writeMeshGroupDocument(const MeshGroupDocument& document, ByteWriter& out) {
  out.bytes("230", 3);
  out.fixedText(document.name, kNameBytes);
  out.i32(static_cast<int32_t>(document.meshes.size()));
  out.i32(static_cast<int32_t>(document.textures.size()));
  for (const DocumentMesh& mesh : document.meshes) writeMesh(out, mesh);
  for (const DocumentTexture& t : document.textures) {
    writeCString(out, t.name, kMaxTextureNameLength);
    writeImageRecord(out, t.image);
  }
}

bool readMeshGroupDocument(MeshGroupDocument& document, ByteReader& in) {
  document.clear();
  PictureAllowance allowance;  // the textures of one file share one allowance
  char version[3];
  if (!in.bytes(version, 3)) return false;
  bool version200 = std::memcmp(version, "200", 3) == 0;
  if (!version200 && std::memcmp(version, "230", 3) != 0) return false;
  int32_t meshCount = 0, textureCount = 0;
  // Counts are checked before they drive a loop or size an array. Once ok is false, the later
  // steps are passed over and control reaches the one cleanup at the end.
  bool ok = readName(in, document.name) && in.i32(meshCount) && in.i32(textureCount) && meshCount >= 0 &&
            meshCount <= kMaxDocumentMeshes && textureCount >= 0 && textureCount <= kMaxDocumentTextures;
  for (int32_t i = 0; ok && i < meshCount; ++i) {
    document.meshes.emplace_back();
    ok = readMesh(in, version200, document.meshes.back());
  }
  // The driver gets the pictures only once all are read: it keeps copies of its own, and a
  // file refused for a picture late in it must not have made them first.
  std::vector<std::pair<std::string, ImageData>> pictures(ok ? static_cast<size_t>(textureCount) : 0);
  for (size_t i = 0; ok && i < pictures.size(); ++i)
    ok = readCString(in, kMaxTextureNameLength + 1, pictures[i].first) && readImageRecord(in, pictures[i].second);
  for (size_t i = 0; ok && i < pictures.size(); ++i)
    ok = document.addTexture(pictures[i].first, std::move(pictures[i].second)) >= 0;
  if (!ok) {
    document.clear();
    return false;
  }
  return true;
}

// "rack" becomes "rack.t2m" and "rack.txt" stays as it is, but "rack.t2" becomes "rack.t2.t2m"
// because its fourth character from the end is "k".
std::string meshGroupFileName(const std::string& fileName) {
  if (fileName.size() < 4 || fileName[fileName.size() - 4] != '.') return fileName + ".t2m";
  return fileName;
}

bool readWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes) {
  bytes.clear();
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart. After an
  // error, bytes still holds what was read before it.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool writeWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, since buffered data may reach the disk only at this point.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool backupFile(const std::string& fileName) {
  std::vector<uint8_t> old;
  // A file that cannot be opened counts as nothing to copy, whereas a read that fails later makes
  // the backup fail.
  FILE* probe = std::fopen(fileName.c_str(), "rb");
  if (!probe) return true;
  std::fclose(probe);
  if (!readWholeFile(fileName, old)) return false;
  return writeWholeFile(fileName + ".bck", old);
}

bool saveMeshGroupDocument(MeshGroupDocument& document, const std::string& fileName) {
  const std::string path = meshGroupFileName(fileName);
  // Must come before writeWholeFile, which empties the old file as it opens it.
  backupFile(path);  // a failed backup does not stop the save
  ByteWriter out;
  writeMeshGroupDocument(document, out);
  if (!writeWholeFile(path, out.data())) return false;
  document.fileName = path;
  return true;
}

// The document is emptied even when the file cannot be read. fileName changes only after success
// and is taken as given, without the ".t2m" rule used for saving.
bool loadMeshGroupDocument(MeshGroupDocument& document, const std::string& fileName) {
  document.clear();
  std::vector<uint8_t> bytes;
  if (!readWholeFile(fileName, bytes)) return false;
  ByteReader in(bytes);
  if (!readMeshGroupDocument(document, in)) return false;
  document.fileName = fileName;
  return true;
}

}  // namespace topo
