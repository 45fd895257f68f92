#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

#include "meshes/image_record.h"
#include "meshes/piece.h"
#include "meshes/window_record.h"

// The editable form of a mesh group: meshes as lists of primitive pieces with their parameters
// as texts, the group's textures with their names, and the legacy forms. A ".t2m" file stores
// exactly this.
namespace topo {

class ByteReader;
class ByteWriter;
struct GraphicsContext;

constexpr int kMaxDocumentMeshes = 256;
constexpr int kMaxDocumentTextures = 256;
constexpr int kMaxPiecesPerMesh = 32;
constexpr int kMaxHooksPerMesh = 64;
constexpr size_t kNameBytes = 128;          // group and mesh names: char[128]
constexpr size_t kMaxTextureNameLength = 255;

enum MeshType {
  MeshFurniture = 0, MeshL3Device = 1, MeshPhysicalDevice = 2, MeshGenericServer = 3, MeshLan = 4,
  MeshWebServer = 5, MeshBladeCenter = 6, MeshBlade = 7, MeshChassis = 8, MeshChassisPic = 9,
  MeshPowerSupply = 10, MeshHdd = 11, MeshRack = 12, MeshTextV = 13, MeshTextH = 14
};
// The "Mesh Type" list texts, by value.
extern const char* const kMeshTypeNames[15];

struct DocumentMesh {
  int32_t number = 0;   // position when written; numbers the piece forms
  int32_t type = -1;    // MeshType, -1 until chosen
  std::string name;     // at most 127 characters
  int32_t textureIndex = -1;
  irr::core::vector3df globalSize{1.0f, 1.0f, 1.0f};
  uint8_t lighting = 0;
  std::vector<Piece> pieces;                 // at most 32
  std::vector<irr::core::vector3df> hooks;   // at most 64, unscaled mesh coordinates
  WindowRecord firstForm;                    // legacy "Object Window"
  bool hasSecondForm = false;
  WindowRecord secondForm;                   // legacy "Connector Window"
};

struct DocumentTexture {
  std::string name;   // at most 255 characters
  ImageData image;    // the pixels, kept so the file can be written again
  irr::video::ITexture* texture = nullptr;  // driver texture, null without a driver
};

class MeshGroupDocument {
 public:
  // With a context the document's textures are also added to its driver (under unique names)
  // and removed again when the document is emptied or destroyed.
  explicit MeshGroupDocument(GraphicsContext* context = nullptr) : context_(context) {}
  ~MeshGroupDocument();
  MeshGroupDocument(const MeshGroupDocument&) = delete;
  MeshGroupDocument& operator=(const MeshGroupDocument&) = delete;

  std::string name;
  std::vector<DocumentMesh> meshes;
  std::vector<DocumentTexture> textures;
  std::string fileName;

  GraphicsContext* context() const { return context_; }
  // Frees every mesh and texture (textures leave the driver).
  void clear();
  // Appends a texture (name cut to 255 characters); -1 when 256 exist or the image is invalid.
  int addTexture(const std::string& textureName, ImageData image);

 private:
  GraphicsContext* context_;
};

// The ".t2m" bytes: version "230", name, counts, mesh records, textures.
void writeMeshGroupDocument(const MeshGroupDocument& document, ByteWriter& out);
// Reads versions "230" and "200". On failure the document is left empty.
bool readMeshGroupDocument(MeshGroupDocument& document, ByteReader& in);

// The file name rule of saving: ".t2m" is appended unless the fourth character from the end
// is ".".
std::string meshGroupFileName(const std::string& fileName);
// Copies an existing file to the same name with ".bck" appended; true when there was nothing
// to copy or the copy succeeded.
bool backupFile(const std::string& fileName);

bool saveMeshGroupDocument(MeshGroupDocument& document, const std::string& fileName);
bool loadMeshGroupDocument(MeshGroupDocument& document, const std::string& fileName);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes);
bool writeWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes);

}  // namespace topo
