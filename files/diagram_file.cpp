#include "files/diagram_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "files/diagram_file_io.h"
#include "files/diagram_objects.h"
#include "files/diagram_records.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/graphics_context.h"
#include "model/object_ids.h"
#include "platform/bytes.h"

namespace topo {

const int kDiagramFileVersions[8] = {201, 204, 205, 209, 211, 212, 213, 230};

const char* const kStatusUnableToOpen = "UNABLE TO OPEN FILE";
const char* const kStatusVersionMismatch = "FILE VERSION MISMATCH";
const char* const kStatusMeshGroupError = "MESHGROUP LOAD ERROR";
const char* const kStatusCorrupted = "FILE CORRUPTED";
const char* const kStatusTerrainCorrupted = "TERRAIN DATA CORRUPTED";
const char* const kStatusFinished = "FINISHED";

namespace {

constexpr int32_t kFloorTextureCustom = 4;
constexpr int32_t kFloorTextures = 5;  // "TILES", "SAND", "WORLD", "GRID", "CUSTOM"
constexpr int32_t kFloorShapes = 2;    // "BUILDING", "PIRAMID"
constexpr int32_t kMaxFloorLevels = 4;
constexpr int32_t kLightTypes = 3;     // directional, point, spot
constexpr uint8_t kOldFileShadows = 0;
// Slot records made at a time while reading: about 300 KB of elements, which stays in the cache.
constexpr int32_t kReadBlockSlots = 256;

bool refuse(ByteReader& in) {
  in.fail();
  return false;
}

int parseVersion(const char (&text)[3]) {
  for (int v : kDiagramFileVersions) {
    const char expected[3] = {static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                              static_cast<char>('0' + v % 10)};
    if (std::memcmp(text, expected, 3) == 0) return v;
  }
  return 0;
}

// ---- lights -------------------------------------------------------------------------------------

void writeLight(const LightSlot& l, ByteWriter& out) {
  out.u8(l.enabled);
  out.i32(l.type);
  out.f32(l.position.X);
  out.f32(l.position.Y);
  out.f32(l.position.Z);
  out.i32(l.rotationX);
  out.i32(l.rotationY);
  out.f32(l.radius);
  out.f32(l.innerCone);
  out.f32(l.outerCone);
  for (int32_t c : l.color) out.i32(c);
  out.u8(l.castsShadows);
}

bool readLight(LightSlot& l, ByteReader& in) {
  if (!in.u8(l.enabled) || !in.i32(l.type) || !in.f32(l.position.X) || !in.f32(l.position.Y) ||
      !in.f32(l.position.Z) || !in.i32(l.rotationX) || !in.i32(l.rotationY) || !in.f32(l.radius) ||
      !in.f32(l.innerCone) || !in.f32(l.outerCone) || !in.i32(l.color[0]) || !in.i32(l.color[1]) ||
      !in.i32(l.color[2]) || !in.u8(l.castsShadows))
    return false;
  return (l.type >= 0 && l.type < kLightTypes) || refuse(in);
}

// ---- floor --------------------------------------------------------------------------------------

void writeFloor(const FloorSettings& f, ByteWriter& out) {
  out.f32(f.sx);
  out.f32(f.sy);
  out.f32(f.tx);
  out.f32(f.ty);
  out.f32(f.height);
  out.i32(f.nodeId);
  out.i32(f.nlevels);
  out.i32(f.shape);
  out.i32(f.texture);
}

bool readFloor(FloorSettings& f, ByteReader& in) {
  if (!in.f32(f.sx) || !in.f32(f.sy) || !in.f32(f.tx) || !in.f32(f.ty) || !in.f32(f.height) ||
      !in.i32(f.nodeId) || !in.i32(f.nlevels) || !in.i32(f.shape) || !in.i32(f.texture))
    return false;
  // The terrain is built from these at once: the texture and shape pick from fixed tables and
  // the levels are stacked one node each, so values outside their lists are damage.
  const bool finite = std::isfinite(f.sx) && std::isfinite(f.sy) && std::isfinite(f.tx) &&
                      std::isfinite(f.ty) && std::isfinite(f.height);
  if (!finite || f.texture < 0 || f.texture >= kFloorTextures || f.shape < 0 || f.shape >= kFloorShapes ||
      f.nlevels < 1 || f.nlevels > kMaxFloorLevels)
    return refuse(in);
  return true;
}

// The custom floor image the application holds, as pixels: the holder's copy, else the pixels
// of the driver's custom floor texture.
bool currentFloorImage(const DiagramFileContext& context, CustomFloorImage& image) {
  if (context.floorImage && context.floorImage->present()) {
    image = *context.floorImage;
    return true;
  }
  GraphicsContext* g = context.graphics;
  if (g && g->customFloorTexture && imageFromTexture(g->customFloorTexture, image.image) &&
      image.present()) {
    image.name = g->customFloorTextureName;
    return true;
  }
  return false;
}

// Makes a floor image read from a file the application's custom floor image.
void takeFloorImage(const DiagramFileContext& context, CustomFloorImage& image) {
  GraphicsContext* g = context.graphics;
  if (g && g->driver) {
    if (irr::video::ITexture* t = textureFromImage(g->driver, image.image, makeUniqueTextureName(*g))) {
      g->customFloorTexture = t;
      g->customFloorTextureName = image.name;
    }
  }
  if (context.floorImage) *context.floorImage = std::move(image);
}

// ---- slot arrays --------------------------------------------------------------------------------

bool readElevationSlot(Diagram& d, int32_t slot, ByteReader& in) {
  uint8_t present = 0;
  if (!in.u8(present)) return false;
  if (present == 0) return true;
  if (present != 1) return refuse(in);
  auto e = std::make_shared<Elevation>();
  if (!readElevation(*e, in)) return refuse(in);
  e->nodeId = static_cast<int32_t>(ElevationIdBase + static_cast<uint32_t>(slot));
  d.elevations[static_cast<size_t>(slot)] = std::move(e);
  return true;
}

bool readTextSlot(Diagram& d, int32_t slot, ByteReader& in) {
  uint8_t present = 0;
  if (!in.u8(present)) return false;
  if (present == 0) return true;
  if (present != 1) return refuse(in);
  // A new text element of that slot with the defaults, the stored fields read over it.
  auto t = std::make_shared<TextElement>();
  if (!readTextElement(*t, in)) return refuse(in);
  t->nodeId = static_cast<int32_t>(TextElementIdBase + static_cast<uint32_t>(slot));
  d.textElements[static_cast<size_t>(slot)] = std::move(t);
  return true;
}

int32_t firstFreeElement(const Diagram& d) {
  int32_t i = 0;
  while (i < d.elementSlotCount() && d.elementSlots[static_cast<size_t>(i)]->used) ++i;
  return i;
}

int32_t firstFreeConnector(const Diagram& d) {
  int32_t i = 0;
  while (i < d.connectorSlotCount() && d.connectorSlots[static_cast<size_t>(i)]->live) ++i;
  return i;
}

bool readDiagramBody(ByteReader& in, Diagram& d, const DiagramFileContext& context) {
  // 2. The version.
  d.loadStatus = kStatusVersionMismatch;
  char versionText[3];
  if (!in.bytes(versionText, 3)) return false;
  const int version = parseVersion(versionText);
  if (!version) return refuse(in);

  // 3. The mesh groups.
  d.loadStatus = kStatusMeshGroupError;
  if (context.meshes) {
    if (!readMeshGroupSection(in, *context.meshes, version)) return refuse(in);
  } else {
    MeshGroupLibrary scratch(nullptr);
    if (!readMeshGroupSection(in, scratch, version)) return refuse(in);
  }

  // 4. Ambient colour and lights.
  d.loadStatus = kStatusCorrupted;
  if (version >= kVersionLights) {
    if (!in.i32(d.ambientColor[0]) || !in.i32(d.ambientColor[1]) || !in.i32(d.ambientColor[2]) ||
        !in.u8(d.defaultLightShadows))
      return false;
    for (LightSlot& l : d.lights)
      if (!readLight(l, in)) return false;
  } else {
    d.ambientColor[0] = d.ambientColor[1] = d.ambientColor[2] = 96;
    d.defaultLightShadows = kOldFileShadows;
    for (LightSlot& l : d.lights) l.enabled = 0;
  }

  // 5. Floor settings and the custom floor image.
  CustomFloorImage floorImage;
  bool hasFloorImage = false;
  if (version >= kVersionTerrain) {
    d.loadStatus = kStatusTerrainCorrupted;
    if (!readFloor(d.floor, in)) return false;
    if (d.floor.texture == kFloorTextureCustom) {
      if (!readTerminatedText(in, floorImage.name, kTextureNameBytes)) return false;
      if (!readImageRecord(in, floorImage.image)) return refuse(in);
      hasFloorImage = true;
    }
  }

  // 6. Slot counts.
  d.loadStatus = kStatusCorrupted;
  int32_t elevations = 0, elements = 0, connectors = 0, texts = 0;
  if (version >= kVersionTerrain && !in.i32(elevations)) return false;
  if (!in.i32(elements) || !in.i32(connectors)) return false;
  if (version >= kVersionTexts && !in.i32(texts)) return false;
  for (int32_t n : {elevations, elements, connectors, texts})
    if (n < 0 || n > MaxSlots) return refuse(in);
  // Every slot takes at least its one presence byte.
  const uint64_t slots = static_cast<uint64_t>(elevations) + static_cast<uint64_t>(elements) +
                         static_cast<uint64_t>(connectors) + static_cast<uint64_t>(texts);
  if (!in.canHold(slots, 1)) return refuse(in);
  try {
    d.elementSlots.reserve(static_cast<size_t>(elements));
    d.connectorSlots.reserve(static_cast<size_t>(connectors));
    d.elevations.assign(static_cast<size_t>(elevations), nullptr);
    d.textElements.assign(static_cast<size_t>(texts), nullptr);
  } catch (const std::bad_alloc&) {
    return refuse(in);
  }

  // 7. The slots, in file order.
  for (int32_t s = 0; s < elevations; ++s)
    if (!readElevationSlot(d, s, in)) return false;
  // Records are made a block at a time just before they are read, so that each is filled while
  // it is still in the cache from being made.
  BindingForest forest(std::max(elements, d.elementSlotCount()));
  for (int32_t s = 0; s < elements; ++s) {
    if (s == d.elementSlotCount() && !growElementSlots(d, std::min(elements, s + kReadBlockSlots)))
      return refuse(in);
    if (!readElementSlot(d, s, in, version, forest)) return false;
  }
  for (int32_t s = 0; s < connectors; ++s) {
    if (s == d.connectorSlotCount() && !growConnectorSlots(d, std::min(connectors, s + kReadBlockSlots)))
      return refuse(in);
    if (!readConnectorSlot(d, s, in, version)) return false;
  }
  for (int32_t s = 0; s < texts; ++s)
    if (!readTextSlot(d, s, in)) return false;

  d.elementSearchStart = firstFreeElement(d);
  d.connectorSearchStart = firstFreeConnector(d);
  if (hasFloorImage) takeFloorImage(context, floorImage);
  d.loadStatus = kStatusFinished;
  return true;
}

// Gives the caller back a new, empty diagram after a failed read, keeping the reason.
void emptyDiagram(Diagram& d) {
  std::string status = std::move(d.loadStatus);
  d.~Diagram();
  new (&d) Diagram();
  d.loadStatus = std::move(status);
}

}  // namespace

std::string diagramFilePath(const std::string& path) {
  if (path.size() < 5 || path[path.size() - 4] != '.') return path + kDiagramExtension;
  return path;
}

bool backupFile(const std::string& path, std::string* error) {
  if (!fileExists(path)) return true;
  return copyFileReplacing(path, path + kBackupExtension, error);
}

bool writeDiagram(ByteWriter& out, Diagram& d, const DiagramFileContext& context) {
  // A rough size up front spares the buffer most of its regrowth on large diagrams.
  out.data().reserve(out.size() + (size_t{1} << 20) +
                     size_t{1024} * static_cast<size_t>(d.elementSlotCount() + d.connectorSlotCount()));
  out.bytes("230", 3);
  if (context.meshes) {
    if (!writeMeshGroupSection(out, *context.meshes)) return false;
  } else {
    out.i32(0);
  }
  for (int32_t c : d.ambientColor) out.i32(c);
  out.u8(d.defaultLightShadows);
  for (const LightSlot& l : d.lights) writeLight(l, out);

  CustomFloorImage floorImage;
  if (d.floor.texture == kFloorTextureCustom && !currentFloorImage(context, floorImage))
    d.floor.texture = 0;  // nothing to show as a custom floor
  writeFloor(d.floor, out);
  if (d.floor.texture == kFloorTextureCustom) {
    writeTerminatedText(out, floorImage.name, kTextureNameBytes);
    writeImageRecord(out, floorImage.image);
  }

  out.i32(static_cast<int32_t>(d.elevations.size()));
  out.i32(d.elementSlotCount());
  out.i32(d.connectorSlotCount());
  out.i32(static_cast<int32_t>(d.textElements.size()));
  for (const auto& e : d.elevations) {
    out.u8(e ? 1 : 0);
    if (e) writeElevation(*e, out);
  }
  for (int32_t s = 0; s < d.elementSlotCount(); ++s) writeElementSlot(d, s, out);
  for (int32_t s = 0; s < d.connectorSlotCount(); ++s) writeConnectorSlot(d, s, out);
  for (const auto& t : d.textElements) {
    out.u8(t ? 1 : 0);
    if (t) writeTextElement(*t, out);
  }
  return true;
}

bool readDiagram(ByteReader& in, Diagram& d, const DiagramFileContext& context) {
  // The file's pictures (mesh groups, floor, elevations) share one allowance of decoded bytes.
  PictureAllowance pictures;
  try {
    return readDiagramBody(in, d, context);
  } catch (const std::bad_alloc&) {
    return false;  // loadStatus names the stage that ran out of memory
  }
}

std::string saveFailureMessage(const std::string& path, const std::string& reason) {
  std::string text = "The diagram could not be saved to " + path + ".";
  if (!reason.empty()) text += " " + reason;
  text += " The file that was there before is unchanged.";
  return text;
}

std::string openFailureReason(const std::string& loadStatus, const std::string& path) {
  if (loadStatus.empty()) return kStatusUnableToOpen;
  if (loadStatus != kStatusUnableToOpen) return loadStatus;
  // Look again for the system's reason; a file that can be read by now gives the stage alone.
  std::string why;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) why = std::strerror(errno);
  else if (S_ISDIR(st.st_mode)) why = "it is a folder";
  else if (!S_ISREG(st.st_mode)) why = "it is not a regular file";
  else if (::access(path.c_str(), R_OK) != 0) why = std::strerror(errno);
  return why.empty() ? loadStatus : loadStatus + " (" + why + ")";
}

bool saveDiagram(Diagram& d, const std::string& path, const DiagramFileContext& context, std::string* error) {
  const std::string target = diagramFilePath(path);
  std::string reason;
  ByteWriter out;
  bool ok = false;
  try {
    ok = writeDiagram(out, d, context);
    if (!ok) reason = "Its mesh groups could not be written.";
  } catch (const std::bad_alloc&) {
    reason = "There was not enough memory.";
  }
  // The previous content is kept as the backup before anything replaces it; without a backup
  // the save does not go on.
  if (ok && !backupFile(target, &reason)) {
    ok = false;
    reason = "No backup of the previous file could be made (" + reason + ").";
  }
  if (ok && !replaceFileContents(target, out.data().data(), out.size(), &reason)) ok = false;
  if (!ok) {
    if (error) *error = saveFailureMessage(target, reason);
    return false;
  }
  d.fileName = target;
  return true;
}

bool loadDiagram(Diagram& d, const std::string& path, const DiagramFileContext& context) {
  d.loadStatus = kStatusUnableToOpen;
  std::vector<uint8_t> bytes;
  bool ok = readWholeFile(path, bytes);
  if (ok) {
    ByteReader in(bytes);
    ok = readDiagram(in, d, context);
  }
  if (!ok) {
    emptyDiagram(d);
    if (context.meshes) context.meshes->clearGroups();
    return false;
  }
  d.fileName = path;
  return true;
}

}  // namespace topo
