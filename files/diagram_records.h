#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meshes/image_record.h"

// The records the diagram file stores for elevations, free text boxes and graph definitions, in
// their stored layout. The scene and monitoring code build their nodes and live charts from
// them; the records themselves carry no engine objects, so they can be read, checked and written
// again without a graphics device.
namespace topo {

class ByteReader;
class ByteWriter;

// ---- elevations ---------------------------------------------------------------------------------

constexpr int32_t kElevationTextureCustomTiles = 3;  // texture types that carry their own picture
constexpr int32_t kElevationTextureCustomSize = 4;
constexpr size_t kTextureNameBytes = 256;            // at most 255 characters and the NUL

class Elevation {
 public:
  int32_t nodeId = 0;       // 0x06000000 + slot
  int32_t kind = 0;         // 0 "COLUMN", 1 "BUILDING", 2 "TERRAIN"
  int32_t textureType = 2;  // 0 mimic terrain .. 4 custom texture by tile size
  float shiftX = 0.0f, shiftZ = 0.0f;
  float centreX = 0.0f, centreZ = 0.0f;
  float width = 1.0f, depth = 1.0f, floorHeight = 1.0f;
  int32_t floors = 1;
  uint8_t colour[3] = {255, 255, 255};
  int32_t floorTexture = 1;
  int32_t tilesX = 8, tilesZ = 8;
  float tileSizeX = 0.5f, tileSizeZ = 0.5f;
  // The custom picture of texture types 3 and 4: its file name (after the last "/") and pixels.
  bool hasCustomTexture = false;
  std::string customTextureName;
  ImageData customImage;

  bool usesCustomTexture() const {
    return textureType == kElevationTextureCustomTiles || textureType == kElevationTextureCustomSize;
  }
};

// The elevation record. The stored node identifier is read but not trusted: the caller gives
// the record its identifier from its slot. Reading fails on a short read, a texture name without
// its NUL within 256 bytes or a damaged image record; `out` is then left as it was.
void writeElevation(const Elevation& e, ByteWriter& out);
bool readElevation(Elevation& e, ByteReader& in);

// ---- text elements ------------------------------------------------------------------------------

class TextElement {
 public:
  int32_t nodeId = 0;    // 0x10000000 + slot
  int32_t reserved = 0;  // given at creation, stored and saved, not used
  uint8_t shape = 0;     // 0 "Rectangle" .. 4 "Cube"
  uint8_t alignment = 0; // 0 "Left", 1 "Center", 2 "Right"
  irr::core::vector3df position;
  irr::core::vector3df rotation;
  int32_t background[3] = {255, 255, 255};
  int32_t textColour[3] = {0, 0, 0};
  float fontSize = 1.0f;
  float borderWidth = 0.025f;
  int32_t borderColour[3] = {0, 0, 0};
  std::optional<std::string> text = std::string("Add text here");
  // Set and cleared by the selection; not stored in the file.
  uint8_t selected = 0;
};

// The text-element record: the text is an int32 length including the NUL (0 for none) and that
// many bytes; a length below 1 read means no text. `out` is left as it was on failure.
void writeTextElement(const TextElement& t, ByteWriter& out);
bool readTextElement(TextElement& t, ByteReader& in);

// ---- graph definitions --------------------------------------------------------------------------

constexpr size_t kGraphNameBytes = 256;
constexpr size_t kMetricTargetBytes = 512;
constexpr size_t kMetricRecordBytes = 1284;  // type, name, target, host, community, colour
constexpr size_t kGraphHeaderBytes = 256 + 1 + 1 + 4 + 4 + 3 + 3 + 4;

struct MetricDefinition {
  uint8_t metricType = 0;  // 0 "OID" .. 4 "If OUT traffic (64bit)"
  std::string name = "New Metric";
  std::string target = ".1.3.6.1.2.1.";
  std::string host;
  std::string community;
  uint8_t colour[3] = {0, 0, 128};
};

struct GraphDefinition {
  std::string name = "New Graph";
  uint8_t graphType = 0;  // 0 "Values", 1 "Difference", 2 "Difference/seconds"
  uint8_t bytesToBits = 0;
  int32_t pollIntervalMs = 10000;
  int32_t points = 10;
  uint8_t background[3] = {255, 255, 255};
  uint8_t textColour[3] = {0, 0, 0};
  std::vector<MetricDefinition> metrics;
};

// What an element's graph list holds: the definitions it saves with it. The live chart opened
// from a definition belongs to the monitoring code.
class Graph : public GraphDefinition {};

// A graph definition and its metrics. A graph type above 2 reads as 0. Reading checks the stored
// metric count against the bytes left before making room for it.
void writeGraphDefinition(const GraphDefinition& g, ByteWriter& out);
bool readGraphDefinition(GraphDefinition& g, ByteReader& in);

// ---- shared pieces ------------------------------------------------------------------------------

// A NUL-terminated text of at most maxBytes bytes including the NUL (no fixed field): fails when
// no NUL comes within maxBytes.
bool readTerminatedText(ByteReader& in, std::string& out, size_t maxBytes);
void writeTerminatedText(ByteWriter& out, const std::string& text, size_t maxBytes);

}  // namespace topo
