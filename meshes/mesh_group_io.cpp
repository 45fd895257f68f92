// The compiled group in the diagram file: meshes with their vertices, icon, box, hooks and
// defaults, then the group's textures.
#include <cstring>

#include "meshes/mesh_group.h"
#include "meshes/window_record.h"
#include "model/graphics_context.h"
#include "platform/bytes.h"

namespace topo {
namespace {

constexpr int kLegacyFormsUpTo = 204;  // versions that stored legacy forms instead of defaults
constexpr uint32_t kMaxBufferVertices = 65536;
// The fewest bytes one stored mesh can take (name, buffer count, texture index, the smallest
// image record, box and size, lighting, hook count): a stored mesh count is checked against it.
constexpr uint64_t kMinStoredMeshBytes = 128 + 4 + 4 + 16 + 36 + 1 + 4;
constexpr uint64_t kMinImageRecordBytes = 16;

void writeVector(ByteWriter& out, const irr::core::vector3df& v) {
  out.f32(v.X);
  out.f32(v.Y);
  out.f32(v.Z);
}
bool readVector(ByteReader& in, irr::core::vector3df& v) { return in.f32(v.X) && in.f32(v.Y) && in.f32(v.Z); }

bool readBuffer(ByteReader& in, irr::scene::SMesh& mesh) {
  int32_t vertexCount = 0, indexCount = 0;
  if (!in.i32(vertexCount) || !in.i32(indexCount)) return false;
  if (vertexCount < 0 || indexCount < 0 || static_cast<uint32_t>(vertexCount) > kMaxBufferVertices) return false;
  if (!in.canHold(static_cast<uint64_t>(vertexCount), 36)) return false;
  // Read straight into the engine's buffer; it goes into the mesh only when it is whole.
  auto* buffer = new irr::scene::SMeshBuffer();
  auto fail = [&] {
    buffer->drop();
    return false;
  };
  buffer->Vertices.set_used(static_cast<irr::u32>(vertexCount));
  for (irr::u32 k = 0; k < buffer->Vertices.size(); ++k) {
    irr::video::S3DVertex& v = buffer->Vertices[k];
    uint32_t color = 0;
    if (!readVector(in, v.Pos) || !readVector(in, v.Normal) || !in.u32(color) || !in.f32(v.TCoords.X) ||
        !in.f32(v.TCoords.Y))
      return fail();
    v.Color = irr::video::SColor(color);
  }
  if (!in.canHold(static_cast<uint64_t>(indexCount), 2)) return fail();
  buffer->Indices.set_used(static_cast<irr::u32>(indexCount));
  for (irr::u32 k = 0; k < buffer->Indices.size(); ++k) {
    // An index past the vertices would make the engine read outside the buffer when drawing.
    if (!in.u16(buffer->Indices[k]) || buffer->Indices[k] >= buffer->Vertices.size()) return fail();
  }
  buffer->recalculateBoundingBox();
  mesh.addMeshBuffer(buffer);
  buffer->drop();
  mesh.recalculateBoundingBox();
  return true;
}

// Reads one stored window record and throws it away; when it cannot be read the reader stays
// where it was.
bool skipLegacyForm(ByteReader& in) {
  ByteReader probe = in;
  WindowRecord form;
  if (!readWindowRecord(probe, form)) return false;
  return in.skip(probe.position() - in.position());
}

bool readMesh(ByteReader& in, MeshGroup& group, int version, Mesh& mesh) {
  int32_t bufferCount = 0;
  if (!in.fixedText(mesh.name, 128) || !in.i32(bufferCount)) return false;
  if (bufferCount < 0 || !in.canHold(static_cast<uint64_t>(bufferCount), 8)) return false;
  mesh.mesh = EngineRef<irr::scene::SMesh>(new irr::scene::SMesh());
  for (int32_t b = 0; b < bufferCount; ++b)
    if (!readBuffer(in, *mesh.mesh.get())) return false;
  if (!in.i32(mesh.textureIndex)) return false;
  if (!readImageRecord(in, mesh.iconImage)) return false;  // an icon that cannot be read fails
  int32_t hookCount = 0;
  if (!readVector(in, mesh.boxMin) || !readVector(in, mesh.boxMax) || !readVector(in, mesh.globalSize) ||
      !in.u8(mesh.lighting) || !in.i32(hookCount))
    return false;
  if (hookCount < 0 || hookCount > kMaxMeshHooks) return false;
  mesh.hooks.resize(static_cast<size_t>(hookCount));
  for (auto& h : mesh.hooks)
    if (!readVector(in, h)) return false;
  if (version <= kLegacyFormsUpTo) {
    uint8_t present = 0;
    if (!in.u8(present)) return false;
    if (present && !skipLegacyForm(in)) return false;
    if (!in.u8(present)) return false;
    if (present) skipLegacyForm(in);  // a second form that cannot be read is ignored
    mesh.dataDefinitions = DataDefinitionList();
    mesh.remoteAccess = RemoteAccessList();
    return true;
  }
  return readDataDefinitions(mesh.dataDefinitions, in) && readRemoteAccessList(mesh.remoteAccess, in);
}

}  // namespace

bool writeMeshGroup(ByteWriter& out, const MeshGroup& group) {
  out.fixedText(group.name, 128);
  out.i32(static_cast<int32_t>(group.meshes.size()));
  for (const auto& mp : group.meshes) {
    const Mesh& mesh = *mp;
    out.fixedText(mesh.name, 128);
    irr::scene::SMesh* engineMesh = mesh.mesh.get();
    const irr::u32 buffers = engineMesh ? engineMesh->getMeshBufferCount() : 0;
    out.i32(static_cast<int32_t>(buffers));
    for (irr::u32 b = 0; b < buffers; ++b) {
      irr::scene::IMeshBuffer* buffer = engineMesh->getMeshBuffer(b);
      if (buffer->getVertexType() != irr::video::EVT_STANDARD || buffer->getIndexType() != irr::video::EIT_16BIT)
        return false;
      const auto* vertices = static_cast<const irr::video::S3DVertex*>(buffer->getVertices());
      const irr::u16* indices = buffer->getIndices();
      out.i32(static_cast<int32_t>(buffer->getVertexCount()));
      out.i32(static_cast<int32_t>(buffer->getIndexCount()));
      for (irr::u32 v = 0; v < buffer->getVertexCount(); ++v) {
        writeVector(out, vertices[v].Pos);
        writeVector(out, vertices[v].Normal);
        out.u32(vertices[v].Color.color);
        out.f32(vertices[v].TCoords.X);
        out.f32(vertices[v].TCoords.Y);
      }
      for (irr::u32 i = 0; i < buffer->getIndexCount(); ++i) out.u16(indices[i]);
    }
    out.i32(mesh.textureIndex);
    ImageData icon = mesh.iconImage;
    if (icon.empty() && !imageFromTexture(mesh.icon, icon)) return false;
    writeImageRecord(out, icon);
    writeVector(out, mesh.boxMin);
    writeVector(out, mesh.boxMax);
    writeVector(out, mesh.globalSize);
    out.u8(mesh.lighting);
    const size_t hooks = std::min(mesh.hooks.size(), static_cast<size_t>(kMaxMeshHooks));
    out.i32(static_cast<int32_t>(hooks));
    for (size_t h = 0; h < hooks; ++h) writeVector(out, mesh.hooks[h]);
    writeDataDefinitions(mesh.dataDefinitions, out);
    writeRemoteAccessList(mesh.remoteAccess, out);
  }
  out.i32(static_cast<int32_t>(group.textures.size()));
  for (const GroupTexture& t : group.textures) {
    ImageData image = t.image;
    if (image.empty() && !imageFromTexture(t.texture, image)) return false;
    writeImageRecord(out, image);
  }
  return true;
}

bool readMeshGroup(ByteReader& in, MeshGroup& group, int version) {
  group.clear();
  // Icons and textures draw on the diagram's allowance when a diagram is being read.
  PictureAllowance pictures;
  int32_t meshCount = 0;
  if (!in.fixedText(group.name, 128) || !in.i32(meshCount)) return false;
  if (meshCount < 0 || !in.canHold(static_cast<uint64_t>(meshCount), kMinStoredMeshBytes)) return false;
  group.meshes.reserve(static_cast<size_t>(meshCount) + 10);
  for (int32_t m = 0; m < meshCount; ++m) {
    Mesh& mesh = group.appendMesh();
    if (!readMesh(in, group, version, mesh)) {
      // Free what was built for this mesh; the caller discards the group.
      group.meshes.pop_back();
      return false;
    }
  }
  int32_t textureCount = 0;
  if (!in.i32(textureCount)) return false;
  if (textureCount < 0 || !in.canHold(static_cast<uint64_t>(textureCount), kMinImageRecordBytes)) return false;
  std::vector<ImageData> images(static_cast<size_t>(textureCount));
  for (ImageData& image : images)
    if (!readImageRecord(in, image)) return false;
  // The driver gets the pictures only once the whole group has been read: it keeps copies of
  // its own, and a group refused for a picture late in it must not have made them first.
  if (GraphicsContext* ctx = group.context(); ctx && ctx->driver) {
    for (auto& mesh : group.meshes) {
      mesh->icon = textureFromImage(ctx->driver, mesh->iconImage, makeUniqueTextureName(*ctx));
      if (!mesh->icon) return false;
    }
  }
  group.textures.reserve(images.size());
  for (ImageData& image : images) {
    std::string textureName = group.context() ? makeUniqueTextureName(*group.context()) : std::string();
    if (!group.appendTexture(std::move(image), textureName)) return false;
  }
  return true;
}

}  // namespace topo
