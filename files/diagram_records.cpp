/*
 * Converts elevations, text elements and graph definitions to and from their stored byte layout,
 * field by field through a ByteWriter or ByteReader. A record has no tags or field names, so its
 * writer and reader must list the same fields in the same order and widths; a change to one
 * without the other shifts everything read after it. The three record readers fill a local record
 * and move it into the caller's object as their last step, so a failed read leaves that object
 * untouched. Some fields steer what follows: an elevation's texture type decides whether a picture
 * part exists, and a stored count or length sets how much is read next.
 */
#include "files/diagram_records.h"

#include <cstring>

#include "platform/bytes.h"

namespace topo {

namespace {

void writeVector(ByteWriter& out, const irr::core::vector3df& v) {
  out.f32(v.X);
  out.f32(v.Y);
  out.f32(v.Z);
}

bool readVector(ByteReader& in, irr::core::vector3df& v) { return in.f32(v.X) && in.f32(v.Y) && in.f32(v.Z); }

// Three 32-bit channels take 12 bytes, against 3 in the 8-bit form below, so the two forms cannot
// be swapped within a record.
void writeRgb32(ByteWriter& out, const int32_t (&c)[3]) {
  for (int32_t v : c) out.i32(v);
}

bool readRgb32(ByteReader& in, int32_t (&c)[3]) { return in.i32(c[0]) && in.i32(c[1]) && in.i32(c[2]); }

void writeRgb8(ByteWriter& out, const uint8_t (&c)[3]) { out.bytes(c, 3); }

bool readRgb8(ByteReader& in, uint8_t (&c)[3]) { return in.bytes(c, 3); }

}  // namespace

bool readTerminatedText(ByteReader& in, std::string& out, size_t maxBytes) {
  // The search stops at the limit or at the end of the input, whichever comes first, so a missing
  // NUL cannot lead it past the buffer.
  const size_t window = std::min(maxBytes, in.remaining());
  const uint8_t* start = in.current();
  const void* nul = window ? memchr(start, 0, window) : nullptr;
  if (!nul) {
    in.fail();
    return false;
  }
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
  out.assign(reinterpret_cast<const char*>(start), length);
  // Steps over the NUL too: "ab" gives length 2 and moves the reader 3 bytes.
  return in.skip(length + 1);
}

void writeTerminatedText(ByteWriter& out, const std::string& text, size_t maxBytes) {
  // Cuts at an embedded NUL, where the reader would stop anyway, and keeps one byte for the
  // terminator: with maxBytes 256, a text of 300 characters is stored as 255 and the NUL.
  const size_t length = std::min(strnlen(text.c_str(), text.size()), maxBytes ? maxBytes - 1 : 0);
  out.bytes(text.data(), length);
  out.u8(0);
}

// ---- elevations ---------------------------------------------------------------------------------

void writeElevation(const Elevation& e, ByteWriter& out) {
  out.i32(e.nodeId);
  out.i32(e.kind);
  out.i32(e.textureType);
  out.f32(e.shiftX);
  out.f32(e.shiftZ);
  out.f32(e.centreX);
  out.f32(e.centreZ);
  out.f32(e.width);
  out.f32(e.depth);
  out.f32(e.floorHeight);
  out.i32(e.floors);
  writeRgb8(out, e.colour);
  out.i32(e.floorTexture);
  out.i32(e.tilesX);
  out.i32(e.tilesZ);
  out.f32(e.tileSizeX);
  out.f32(e.tileSizeZ);
  // Other texture types end the record here without a presence byte; the reader makes the same
  // choice from the texture type it has just read.
  if (!e.usesCustomTexture()) return;
  // A picture flagged as present but holding no valid image is stored as absent, so the name and
  // image record are left out together.
  const bool present = e.hasCustomTexture && isValidImage(e.customImage);
  out.u8(present ? 1 : 0);
  if (!present) return;
  writeTerminatedText(out, e.customTextureName, kTextureNameBytes);
  writeImageRecord(out, e.customImage);
}

bool readElevation(Elevation& e, ByteReader& in) {
  Elevation r;
  if (!in.i32(r.nodeId) || !in.i32(r.kind) || !in.i32(r.textureType) || !in.f32(r.shiftX) ||
      !in.f32(r.shiftZ) || !in.f32(r.centreX) || !in.f32(r.centreZ) || !in.f32(r.width) ||
      !in.f32(r.depth) || !in.f32(r.floorHeight) || !in.i32(r.floors) || !readRgb8(in, r.colour) ||
      !in.i32(r.floorTexture) || !in.i32(r.tilesX) || !in.i32(r.tilesZ) || !in.f32(r.tileSizeX) ||
      !in.f32(r.tileSizeZ))
    return false;
  if (r.usesCustomTexture()) {
    uint8_t present = 0;
    if (!in.u8(present)) return false;
    if (present) {
      if (!readTerminatedText(in, r.customTextureName, kTextureNameBytes)) return false;
      if (!readImageRecord(in, r.customImage)) {
        in.fail();
        return false;
      }
      r.hasCustomTexture = true;
    }
  }
  e = std::move(r);
  return true;
}

// ---- text elements ------------------------------------------------------------------------------

void writeTextElement(const TextElement& t, ByteWriter& out) {
  out.i32(t.nodeId);
  out.i32(t.reserved);
  out.u8(t.shape);
  out.u8(t.alignment);
  writeVector(out, t.position);
  writeVector(out, t.rotation);
  writeRgb32(out, t.background);
  writeRgb32(out, t.textColour);
  out.f32(t.fontSize);
  out.f32(t.borderWidth);
  writeRgb32(out, t.borderColour);
  if (!t.text) {
    out.i32(0);
    return;
  }
  const size_t length = strnlen(t.text->c_str(), t.text->size());
  // The stored length counts the NUL, which keeps an empty text (length 1) distinct from no text
  // (length 0).
  out.i32(static_cast<int32_t>(length + 1));
  out.bytes(t.text->data(), length);
  out.u8(0);
}

bool readTextElement(TextElement& t, ByteReader& in) {
  TextElement r;
  int32_t length = 0;
  if (!in.i32(r.nodeId) || !in.i32(r.reserved) || !in.u8(r.shape) || !in.u8(r.alignment) ||
      !readVector(in, r.position) || !readVector(in, r.rotation) || !readRgb32(in, r.background) ||
      !readRgb32(in, r.textColour) || !in.f32(r.fontSize) || !in.f32(r.borderWidth) ||
      !readRgb32(in, r.borderColour) || !in.i32(length))
    return false;
  if (length < 1) {
    r.text.reset();
  } else {
    // The length comes from the file, so it is checked against the bytes left before the text is
    // touched.
    if (!in.canHold(static_cast<uint64_t>(length), 1)) {
      in.fail();
      return false;
    }
    const char* p = reinterpret_cast<const char*>(in.current());
    // The text ends at its first NUL, or after the full length when there is none.
    r.text = std::string(p, strnlen(p, static_cast<size_t>(length)));
    // Skips the whole stored length even when the text ended earlier, so the next record starts at
    // the right byte.
    in.skip(static_cast<size_t>(length));
  }
  t = std::move(r);
  return true;
}

// ---- graph definitions --------------------------------------------------------------------------

void writeGraphDefinition(const GraphDefinition& g, ByteWriter& out) {
  out.fixedText(g.name, kGraphNameBytes);
  out.u8(g.graphType);
  out.u8(g.bytesToBits);
  out.i32(g.pollIntervalMs);
  out.i32(g.points);
  writeRgb8(out, g.background);
  writeRgb8(out, g.textColour);
  out.i32(static_cast<int32_t>(g.metrics.size()));
  for (const MetricDefinition& m : g.metrics) {
    out.u8(m.metricType);
    // Fixed-width texts give every metric the same size, 1 + 256 + 512 + 256 + 256 + 3 = 1284
    // bytes. The reader's count check relies on it, so kMetricRecordBytes must follow any change
    // of width.
    out.fixedText(m.name, 256);
    out.fixedText(m.target, kMetricTargetBytes);
    out.fixedText(m.host, 256);
    out.fixedText(m.community, 256);
    writeRgb8(out, m.colour);
  }
}

bool readGraphDefinition(GraphDefinition& g, ByteReader& in) {
  GraphDefinition r;
  int32_t count = 0;
  if (!in.fixedText(r.name, kGraphNameBytes) || !in.u8(r.graphType) || !in.u8(r.bytesToBits) ||
      !in.i32(r.pollIntervalMs) || !in.i32(r.points) || !readRgb8(in, r.background) ||
      !readRgb8(in, r.textColour) || !in.i32(count))
    return false;
  if (r.graphType > 2) r.graphType = 0;
  // Done before the resize, so a damaged count cannot demand a huge allocation: 3 metrics need
  // 3852 bytes left.
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kMetricRecordBytes)) {
    in.fail();
    return false;
  }
  r.metrics.resize(static_cast<size_t>(count));
  for (MetricDefinition& m : r.metrics) {
    if (!in.u8(m.metricType) || !in.fixedText(m.name, 256) || !in.fixedText(m.target, kMetricTargetBytes) ||
        !in.fixedText(m.host, 256) || !in.fixedText(m.community, 256) || !readRgb8(in, m.colour))
      return false;
  }
  g = std::move(r);
  return true;
}

}  // namespace topo
