/*
 * Builds JavaScript source as one growing string of assignments to arrays that the page's scripts
 * read. diagramData writes the floor settings, then elements, connectors, elevations and text
 * boxes; meshGroupsData writes the vertex and index lists of the mesh groups. Both work through
 * append helpers that add to the same string in order, so an array must be created in the output
 * before its entries are. Diagram indices come from running counters rather than slot numbers,
 * which keeps the arrays free of gaps, and each array's count follows as "ne". Free text passes
 * through jsName, htmlString or the escaping in appendText3d.
 */
#include "webgl/webgl_script.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "files/diagram_records.h"
#include "meshes/mesh_group.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "model/nodes_geometry.h"

namespace topo::webgl {

namespace {

using irr::core::vector3df;

// printf-style appending; the formats here are short, so one stack buffer serves every call.
void put(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into the stack buffer first and goes to the heap only when the result does not fit. A
// formatting error appends nothing.
void put(std::string& out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the full length without the terminator, so a result of exactly 512
  // characters has already lost its last one and must take the long path.
  if (static_cast<size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<size_t>(n));
    return;
  }
  // One extra character gives vsnprintf room for its terminator; the resize below drops it again.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  // The first vsnprintf used up the argument list, so it has to be started again before the second
  // pass.
  va_start(args, format);
  std::vsnprintf(&big[0], big.size(), format, args);
  va_end(args);
  big.resize(static_cast<size_t>(n));
  out += big;
}

// Writes all eight groups in upper-case hex without leading zeros and without shortening runs of
// zeros, so the loopback address reads "0:0:0:0:0:0:0:1". The longest result has 39 characters.
std::string ipv6Text(const IPv6Groups& g) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%X:%X:%X:%X:%X:%X:%X:%X", g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
  return buffer;
}

// Joins byte pairs with the high byte first: 0x20 and 0x01 become 0x2001. Interface and network
// addresses are held as bytes and need this step before ipv6Text; a device's own two addresses are
// held as groups already.
IPv6Groups groupsOf(const IPv6Bytes& b) {
  IPv6Groups g{};
  for (int i = 0; i < 8; ++i) g[i] = static_cast<uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
  return g;
}

std::string ipv4Text(const IPv4Bytes& a) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%i.%i.%i.%i", a[0], a[1], a[2], a[3]);
  return buffer;
}

// Maps 0..255 to 0..1, so 51 becomes 0.2. Values outside that range are not clamped.
float unit(int32_t colour) { return static_cast<float>(colour) / 255.0f; }

// Field k of a data list: its name and its value by type ("a" or "b" as `who`).
void appendData(std::string& out, const char* who, int i, const DataDefinitionList& list) {
  // dn (labels) and dv (values) are parallel arrays: every field writes one entry to each under
  // the same k, whatever its kind, so the two stay aligned.
  put(out, "%s[%i].dn = new Array();%s[%i].dv = new Array();", who, i, who, i);
  for (size_t k = 0; k < list.fields.size(); ++k) {
    const DataDefinition& field = list.fields[k];
    const int n = static_cast<int>(k);
    put(out, "%s[%i].dn[%i]=", who, i, n);
    out += htmlString(field.label);
    out += ";";
    switch (field.kind) {
      case DataInteger:
        put(out, "%s[%i].dv[%i]=", who, i, n);
        out += htmlString(std::to_string(field.intValue));
        out += ";";
        break;
      case DataText:
        put(out, "%s[%i].dv[%i] = ", who, i, n);
        out += htmlString(field.text);
        out += ";";
        break;
      // Addresses and option names are written as HTML strings like the other values: bare,
      // "10.0.0.1/24" would not be a value of the script at all and stop the whole page.
      case DataIPv4:
        put(out, "%s[%i].dv[%i]=", who, i, n);
        out += htmlString(formatIPv4(field.ipv4, field.prefix));
        out += ";";
        break;
      case DataIPv6:
        put(out, "%s[%i].dv[%i]=", who, i, n);
        out += htmlString(ipv6Text(field.ipv6));
        out += ";";
        break;
      case DataOptions: {
        put(out, "%s[%i].dv[%i]=", who, i, n);
        // A selection below zero or past the last option is written as an empty string, so the
        // field keeps its place in dv.
        const bool valid = field.selected >= 0 && static_cast<size_t>(field.selected) < field.options.size();
        out += htmlString(valid ? field.options[static_cast<size_t>(field.selected)] : std::string());
        out += ";";
        break;
      }
      default:
        // The line break ends this statement in place of a semicolon; without it the next
        // assignment would run into this one and the script would not parse.
        put(out, "%s[%i].dv[%i]='UNKNOWN'\n", who, i, n);
        break;
    }
  }
}

// Each prefix is followed by a blank, the last one too; an empty list adds nothing and leaves an
// empty string between the caller's quotes.
void appendPrefixes4(std::string& out, const std::vector<InterfaceIPv4>& list) {
  for (const InterfaceIPv4& a : list) out += formatIPv4(a.address, a.prefix) + " ";
}
void appendPrefixes6(std::string& out, const std::vector<InterfaceIPv6>& list) {
  for (const InterfaceIPv6& a : list) out += ipv6Text(groupsOf(a.address)) + "/" + std::to_string(a.prefix) + " ";
}

// Index 0 holds the management addresses and index 1 the loopback addresses, both without prefix
// length. Interfaces follow from index 2, so ifn has no entries at 0 and 1.
void appendDeviceLists(std::string& out, int i, const L3Device& device) {
  put(out, "a[%i].ip4 = new Array();a[%i].ip6 = new Array();a[%i].ifn = new Array();", i, i, i);
  put(out, "a[%i].ip4[0] = '%s';a[%i].ip6[0] = '%s';", i, ipv4Text(device.mgmtIPv4).c_str(), i,
      ipv6Text(device.mgmtIPv6).c_str());
  put(out, "a[%i].ip4[1] = '%s';a[%i].ip6[1] = '%s';", i, ipv4Text(device.loopbackIPv4).c_str(), i,
      ipv6Text(device.loopbackIPv6).c_str());
  int k = 2;
  for (const L3Interface* iface : device.interfaces) {
    // A null interface is skipped before k moves on, so the numbering in the script has no gap.
    if (!iface) continue;
    put(out, "a[%i].ifn[%i] = '", i, k);
    out += jsName(iface->name);
    put(out, "';a[%i].ip4[%i] = '", i, k);
    appendPrefixes4(out, iface->ipv4);
    put(out, "';a[%i].ip6[%i] = '", i, k);
    appendPrefixes6(out, iface->ipv6);
    out += "';";
    ++k;
  }
}

// All prefixes of one family go into a single string at index 0, separated by blanks, unlike a
// device's one entry per interface.
void appendNetworkLists(std::string& out, int i, const L3Network& network) {
  put(out, "a[%i].ip4 = new Array();a[%i].ip6 = new Array();a[%i].ip4[0] = '", i, i, i);
  for (const NetworkPrefix4& p : network.ipv4Prefixes) out += formatIPv4(p.address, p.prefix) + " ";
  put(out, "';a[%i].ip6[0] = '", i);
  for (const NetworkPrefix6& p : network.ipv6Prefixes) out += ipv6Text(groupsOf(p.address)) + "/" + std::to_string(p.prefix) + " ";
  out += "';";
}

// An element's own 3D text, line by line. Backslashes are doubled and other control characters
// become blanks, so that no character of the text can end or bend the script literal.
void appendText3d(std::string& out, int i, const Element& e) {
  // The text's offset is turned with the element about the vertical axis but, unlike the name
  // label's offset, not multiplied by the element's scale.
  const vector3df turned = turnFloorVector(e.text3dPosition.X, e.text3dPosition.Z, -e.rotation.Y);
  const vector3df p(e.position.X + turned.X, e.position.Y + e.text3dPosition.Y - 0.1f, e.position.Z + turned.Z);
  put(out,
      "a[%i].t3d=new Array(); a[%i].t3d.px=%f;a[%i].t3d.py=%f;a[%i].t3d.pz=%f;a[%i].t3d.rx=%f;a[%i].t3d.ry=%f;"
      "a[%i].t3d.text = new Array();\n",
      i, i, p.X, i, p.Y, i, p.Z, i, e.text3dRotation.X, i, e.rotation.Y, i);
  int line = 0;
  put(out, "a[%i].t3d.text.line = new Array(); a[%i].t3d.text.line[%i] = \"", i, i, line);
  for (char ch : *e.text3d) {
    // Compared as unsigned, because with a signed char the bytes from 128 up would be negative and
    // would be blanked as control characters.
    const unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '\t') out += "\\t";
    else if (ch == '\r' || ch == '\n') {
      ++line;
      put(out, "\";a[%i].t3d.text.line[%i] = \"", i, line);
    } else if (ch == '"') out += "\\\"";
    else if (ch == '\'') out += "\\'";
    else if (ch == '\\') out += "\\\\";
    else if (u < 32 || u == 127) out += ' ';
    else out += ch;
  }
  // The count is the last index plus one: "A", a line feed and "B" give line[0], line[1] and
  // nlines = 2. A trailing line feed adds an empty last line.
  put(out, "\";a[%i].t3d.text.nlines = %i;", i, line + 1);
}

// The caller supplies i, the next free index. The entry a[i] is created first, since all later
// statements set properties on it. The caller must pass a different i for each element.
void appendElement(std::string& out, int i, const Element& e) {
  put(out, "a[%i]=new Array();\n", i);
  put(out, "a[%i].px=%f;a[%i].py=%f;a[%i].pz=%f;", i, e.position.X, i, e.position.Y, i, e.position.Z);
  put(out, "a[%i].rx=%f;a[%i].ry=%f;a[%i].rz=%f;", i, e.rotation.X, i, e.rotation.Y, i, e.rotation.Z);
  put(out, "a[%i].sx=%f;a[%i].sy=%f;a[%i].sz=%f;", i, e.scale.X, i, e.scale.Y, i, e.scale.Z);
  put(out, "a[%i].cr=%f;a[%i].cg=%f;a[%i].cb=%f;", i, unit(e.color[0]), i, unit(e.color[1]), i, unit(e.color[2]));
  const int group = meshGroupOf(e.meshRef);
  // The SNMP group is written as -2 instead of its internal number; other groups keep the number
  // that meshGroupOf returns.
  if (group == SnmpGroupIndex) put(out, "a[%i].mg=-2;a[%i].me=%i;", i, i, meshIndexOf(e.meshRef));
  else put(out, "a[%i].mg=%i;a[%i].me=%i;", i, group, i, meshIndexOf(e.meshRef));
  // The name is a fixed-size array that may be filled to its last byte, so strnlen limits the read
  // to its size.
  const std::string name = jsName(std::string(e.name, strnlen(e.name, sizeof e.name)));
  vector3df offset;
  // nameLabelOffset fills offset only as the last test, so the label position is computed just for
  // a name that is shown. With ns=0 the name is still written, but without tpx, tpy and tpz.
  if (!name.empty() && e.namePosition != NamePositionHidden && nameLabelOffset(e, offset)) {
    // The label is a child of the element's node: scaled with it and turned by its Y angle.
    const float theta = -e.rotation.Y * 0.017453292f;
    const float x = offset.X * e.scale.X, y = offset.Y * e.scale.Y, z = offset.Z * e.scale.Z;
    const float c = std::cos(theta), s = std::sin(theta);
    // Scale comes first, then the turn, then the element's position. With rotation.Y = 90 and a
    // scaled offset of (1, y, 0), theta is -90 degrees, c is 0 and s is -1, so the label lands at
    // (0, y, -1) from the element.
    const vector3df p = e.position + vector3df(c * x - s * z, y, s * x + c * z);
    put(out, "a[%i].ns = 1;a[%i].tpx=%f;a[%i].tpy=%f;a[%i].tpz=%f;a[%i].n=\"", i, i, p.X, i, p.Y, i, p.Z, i);
  } else {
    put(out, "a[%i].ns=0;a[%i].n=\"", i, i);
  }
  out += name;
  out += "\";";
  appendData(out, "a", i, e.dataValues);
  // l3t tells the script which lists exist: 2 for a device, 1 for a network, 0 for neither. The
  // kind and its pointer must both be set; a kind without its record is written as 0.
  if (e.l3Kind == L3KindDevice && e.l3Device) {
    put(out, "a[%i].l3t=2;", i);
    appendDeviceLists(out, i, *e.l3Device);
  } else if (e.l3Kind == L3KindNetwork && e.l3Network) {
    put(out, "a[%i].l3t=1;", i);
    appendNetworkLists(out, i, *e.l3Network);
  } else {
    put(out, "a[%i].l3t=0;", i);
  }
  if (e.text3d && !e.text3d->empty()) appendText3d(out, i, e);
}

// Gives the mesh index that each segment of a connector carries as "me"; a shape not named here
// gets 4.
int connectorMesh(int32_t shape) {
  switch (shape) {
    case ShapeLightning: return 5;
    case ShapeArrow: return 7;
    case ShapeDoubleArrow: return 8;
    default: return 4;
  }
}

// A connector becomes one entry per straight piece, b[i][j], while its data, addresses and segment
// count are properties of b[i] itself. All pieces share the connector's width, colour and mesh.
void appendConnector(std::string& out, int i, const Connector& c) {
  put(out, "b[%i] = new Array();\n", i);
  const std::vector<vector3df> chain = connectorChain(c);
  // A chain of four points gives three segments. Fewer than two points give 0; without the test an
  // empty chain would be written as ne=-1.
  const int segments = chain.size() < 2 ? 0 : static_cast<int>(chain.size()) - 1;
  for (int j = 0; j < segments; ++j) {
    const SegmentPlacement s = placeSegment(chain[static_cast<size_t>(j)], chain[static_cast<size_t>(j) + 1], c.width);
    // Only affects the layout of the output: the statements of the last segment stay on one line.
    // Every statement ends in a semicolon, so the script does not depend on these breaks.
    const char* nl = j + 1 < segments ? "\n" : "";
    put(out, "b[%i][%i]=new Array();%s", i, j, nl);
    put(out, "b[%i][%i].px=%f;b[%i][%i].py=%f;b[%i][%i].pz=%f;%s", i, j, s.position.X, i, j, s.position.Y, i, j,
        s.position.Z, nl);
    put(out, "b[%i][%i].rx=%f;b[%i][%i].ry=%f;b[%i][%i].rz=%f;%s", i, j, s.rotation.X, i, j, s.rotation.Y, i, j,
        s.rotation.Z, nl);
    put(out, "b[%i][%i].sx=%f;b[%i][%i].sy=%f;b[%i][%i].sz=%f;%s", i, j, s.scale.X, i, j, s.scale.Y, i, j,
        s.scale.Z, nl);
    put(out, "b[%i][%i].cr=%f;b[%i][%i].cg=%f;b[%i][%i].cb=%f;%s", i, j, unit(c.color[0]), i, j,
        unit(c.color[1]), i, j, unit(c.color[2]), nl);
    put(out, "b[%i][%i].me=%i;%s", i, j, connectorMesh(c.shape), nl);
  }
  appendData(out, "b", i, c.dataValues);
  if (const L3Interface* iface = c.l3Interface.get()) {
    put(out, "b[%i].l3t=1;b[%i].ip4='", i, i);
    appendPrefixes4(out, iface->ipv4);
    put(out, "';b[%i].ip6='", i);
    appendPrefixes6(out, iface->ipv6);
    put(out, "';b[%i].ifn='", i);
    out += jsName(iface->name);
    out += "';";
  } else {
    put(out, "b[%i].l3t=0;", i);
  }
  put(out, "b[%i].ne=%i;\n", i, segments);
}

// Each number is followed by a comma, the last one too. A JavaScript array literal ignores one
// trailing comma, so the array length stays 8 times the vertex count.
void appendVertices(std::string& out, const ExportBuffer& b) {
  for (const irr::video::S3DVertex& v : b.vertices)
    put(out, "%f,%f,%f,%f,%f,%f,%f,%f,", v.Pos.X, v.Pos.Y, v.Pos.Z, v.Normal.X, v.Normal.Y, v.Normal.Z, v.TCoords.X,
        v.TCoords.Y);
}
void appendIndices(std::string& out, const ExportBuffer& b) {
  for (uint32_t index : b.indices) put(out, "%i,", static_cast<int>(index));
}

// The two buffers of an elevation or text box ("c" or "d").
void appendShape(std::string& out, const char* who, int i, const ExportBuffer (&buffers)[2]) {
  // Numbers the buffers from 1 in the script: v1 with i1, then v2 with i2. numIndex is set on the
  // index array itself and is 0 for an empty buffer.
  for (int k = 0; k < 2; ++k) {
    put(out, "%s[%i].v%i = [", who, i, k + 1);
    appendVertices(out, buffers[k]);
    put(out, "];\n%s[%i].i%i = [", who, i, k + 1);
    appendIndices(out, buffers[k]);
    put(out, "];%s[%i].i%i.numIndex = %i;\n", who, i, k + 1, static_cast<int>(buffers[k].indices.size()));
  }
}

}  // namespace

// Reads through the engine's per-vertex accessors, which hide the vertex type's memory layout. The
// white colour only fills the constructor's argument, as no script output uses it.
ExportBuffer bufferFrom(const irr::scene::IMeshBuffer& buffer) {
  ExportBuffer out;
  const irr::u32 count = buffer.getVertexCount();
  out.vertices.reserve(count);
  for (irr::u32 v = 0; v < count; ++v) {
    out.vertices.push_back(irr::video::S3DVertex(buffer.getPosition(v), buffer.getNormal(v),
                                                 irr::video::SColor(255, 255, 255, 255), buffer.getTCoords(v)));
  }
  const irr::u32 indexCount = buffer.getIndexCount();
  out.indices.reserve(indexCount);
  // getIndices is declared as returning 16-bit values whatever the real type, so 32-bit indices
  // must be read through a cast; otherwise each would be taken as two separate halves.
  if (buffer.getIndexType() == irr::video::EIT_32BIT) {
    const irr::u32* indices = reinterpret_cast<const irr::u32*>(buffer.getIndices());
    for (irr::u32 k = 0; k < indexCount; ++k) out.indices.push_back(indices[k]);
  } else {
    const irr::u16* indices = buffer.getIndices();
    for (irr::u32 k = 0; k < indexCount; ++k) out.indices.push_back(indices[k]);
  }
  return out;
}

ExportBuffer mergedBuffers(const irr::scene::IMesh& mesh) {
  ExportBuffer out;
  for (irr::u32 b = 0; b < mesh.getMeshBufferCount(); ++b) {
    const irr::scene::IMeshBuffer* buffer = mesh.getMeshBuffer(b);
    if (!buffer) continue;
    ExportBuffer part = bufferFrom(*buffer);
    // Must be taken before the part's vertices are added. If 4 vertices are already there, index 0
    // of this part becomes 4.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (uint32_t index : part.indices) out.indices.push_back(base + index);
  }
  return out;
}

// Adds no quotes of its own; the caller writes them and may use either kind, since both are
// escaped.
std::string jsName(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    std::string piece;
    if (ch == '"' || ch == '\'' || ch == '\\') piece = std::string("\\") + ch;
    else if (ch == '<' || ch == '>' || u < 32 || u == 127) piece = " ";
    else piece = std::string(1, ch);
    // Cut only between whole escapes, so that a cut never leaves a lone backslash at the end.
    if (out.size() + piece.size() > 511) break;
    out += piece;
  }
  return out;
}

// The surrounding quotes are part of the result, so callers must not add any. A"B<C becomes
// "A&quot;B&lt;C", quotes included. A single quote passes unchanged, as it cannot end a
// double-quoted literal. There is no length limit.
std::string htmlString(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\r': case '\n': out += "<br />"; break;
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\\': out += "&#92;"; break;
      default: out += (u < 32 || u == 127) ? ' ' : ch; break;
    }
  }
  out += "\"";
  return out;
}

std::string diagramData(const Diagram& d, const MeshGroupLibrary* library,
                        const std::vector<ExportedElevation>& elevations, const std::vector<ExportedText>& texts) {
  (void)library;
  std::string out;
  // A rough size that saves repeated growth of the string; a larger diagram still fits, as the
  // string grows on demand.
  out.reserve(static_cast<size_t>(d.elementSlotCount()) * 900 + 4096);
  const FloorSettings& f = d.floor;
  put(out, "var terr = new Array(); terr.sx = %f; terr.sy = %f; terr.tx = %f; terr.ty = %f; terr.height = %f; ", f.sx,
      f.sy, f.tx, f.ty, f.height);
  put(out, "terr.nlevels = %i; terr.shape = %i; terr.texture = %i;\n", f.nlevels, f.shape, f.texture);

  out += "var a = new Array();\n";
  // Counts only the elements written: with slots 0 and 2 in use they become a[0] and a[1], and
  // a.ne is 2.
  int count = 0;
  for (int32_t slot = 0; slot < d.elementSlotCount(); ++slot)
    if (const Element* e = usedElement(d, slot)) appendElement(out, count++, *e);
  put(out, "a.ne=%i;\n", count);

  out += "var b = new Array();";
  count = 0;
  for (int32_t slot = 0; slot < d.connectorSlotCount(); ++slot)
    if (const Connector* c = liveConnector(d, slot)) appendConnector(out, count++, *c);
  put(out, "b.ne=%i;\n", count);

  out += "var c = new Array();";
  count = 0;
  for (const ExportedElevation& e : elevations) {
    // Skipped before the counter moves, so c stays without gaps and c.ne counts only the entries
    // written.
    if (!e.record) continue;
    const int i = count++;
    put(out, "c[%i] = new Array();\n", i);
    put(out, "c[%i].cr = %f;c[%i].cg = %f;c[%i].cb = %f;", i, unit(e.record->colour[0]), i, unit(e.record->colour[1]),
        i, unit(e.record->colour[2]));
    put(out, "c[%i].ft = %i;", i, e.record->floorTexture);
    put(out, e.customTexture ? "c[%i].tc = true;" : "c[%i].tc = false;", i);
    // Unlike the text boxes in d, an elevation gets no position or rotation here; the script
    // receives only its vertices.
    appendShape(out, "c", i, e.buffers);
  }
  put(out, "c.ne=%i;\n", count);

  out += "var d = new Array();";
  count = 0;
  for (const ExportedText& t : texts) {
    if (!t.record) continue;
    const int i = count++;
    const TextElement& r = *t.record;
    put(out, "d[%i] = new Array();\n", i);
    put(out, "d[%i].cr = %f;d[%i].cg = %f;d[%i].cb = %f;", i, unit(r.borderColour[0]), i, unit(r.borderColour[1]), i,
        unit(r.borderColour[2]));
    put(out, "d[%i].px = %f;d[%i].py = %f;d[%i].pz = %f;", i, r.position.X, i, r.position.Y, i, r.position.Z);
    put(out, "d[%i].rx = %f;d[%i].ry = %f;d[%i].rz = %f;", i, r.rotation.X, i, r.rotation.Y, i, r.rotation.Z);
    appendShape(out, "d", i, t.buffers);
  }
  put(out, "d.ne=%i;\n", count);
  return out;
}

void appendMeshGroup(std::string& out, const MeshGroup* group, const char* V, const char* I) {
  const int meshes = group ? static_cast<int>(group->meshes.size()) : 0;
  const int textures = group ? static_cast<int>(group->textures.size()) : 0;
  put(out, "%s = new Array();\n%s = new Array();\n", V, I);
  put(out, "%s.nMeshes = %i;\n%s.nTextures = %i;\n", I, meshes, I, textures);
  for (int m = 0; m < meshes; ++m) {
    const Mesh* mesh = group->meshes[static_cast<size_t>(m)].get();
    ExportBuffer b;
    // A missing mesh keeps its index m with empty lists, so the meshes after it do not move.
    // Joining the buffers leaves one index list and one texture number per mesh.
    if (mesh && mesh->mesh) b = mergedBuffers(*mesh->mesh.get());
    put(out, "%s[%i]=[", V, m);
    for (const irr::video::S3DVertex& v : b.vertices)
      put(out, "\t%f,%f,%f,%f,%f,%f,%f,%f,", v.Pos.X, v.Pos.Y, v.Pos.Z, v.Normal.X, v.Normal.Y, v.Normal.Z,
          v.TCoords.X, v.TCoords.Y);
    out += "];\n";
    put(out, "%s[%i] = [", I, m);
    appendIndices(out, b);
    put(out, "];\n%s[%i].numIndex = %i;\n", I, m, static_cast<int>(b.indices.size()));
    put(out, "%s[%i].imgid = %i;\n", I, m, mesh ? mesh->textureIndex : -1);
  }
}

std::string meshGroupsData(const MeshGroupLibrary* library) {
  std::string out;
  appendMeshGroup(out, library ? library->globalGroup() : nullptr, "meshGlobalV", "meshGlobalI");
  appendMeshGroup(out, library ? library->snmpGroup() : nullptr, "meshSNMPV", "meshSNMPI");
  const int groups = library ? library->groupCount() : 0;
  // The outer arrays have to exist before the loop assigns meshV[0] and meshI[0].
  out += "var meshV = new Array();\nvar meshI = new Array();\n";
  put(out, "meshI.numMeshgroups = %i;\n", groups);
  // A null library gives groups = 0, so the loop body never uses the pointer.
  for (int g = 0; g < groups; ++g) {
    char v[32], i[32];
    std::snprintf(v, sizeof v, "meshV[%i]", g);
    std::snprintf(i, sizeof i, "meshI[%i]", g);
    appendMeshGroup(out, library->group(g), v, i);
  }
  // A square of side 1 around the origin at height 0: four vertices with normals pointing up and
  // texture coordinates from 0 to 1, drawn as triangles 0,1,2 and 0,2,3. The closing semicolon
  // lets other code follow directly.
  out +=
      "meshTerrainV =[\t-0.5,0.0,0.5,0.0,1.0,0.0,0.0,0.0,0.5,0.0,0.5,0.0,1.0,0.0,1.0,0.0,0.5,0.0,-0.5,0.0,1.0,0.0,1.0,"
      "1.0,-0.5,0.0,-0.5,0.0,1.0,0.0,0.0,1.0];meshTerrainI = [0,1,2,0,2,3];";
  return out;
}

}  // namespace topo::webgl
