#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

// The generated halves of the WebGL page's scripts: the diagram data in front of the input script
// ("webgl.js") and the mesh data in front of the viewer code ("meshgroups.js"). Every number is
// written with "%f" or "%i" and every text escaped for the place it lands in, so a hostile name
// or data value ends up as text in the page, never as script or markup.
namespace topo {

struct Diagram;
class MeshGroup;
class MeshGroupLibrary;
class Elevation;
class TextElement;

namespace webgl {

// One mesh buffer as the scripts hold it: 8 numbers per vertex (position, normal, texture
// coordinates), the vertex colour left out.
struct ExportBuffer {
  std::vector<irr::video::S3DVertex> vertices;
  std::vector<uint32_t> indices;
};

// Reads any engine mesh buffer (standard, two-coordinate or tangent vertices).
ExportBuffer bufferFrom(const irr::scene::IMeshBuffer& buffer);
// All buffers of a mesh joined into one, their indices moved past the vertices before them.
ExportBuffer mergedBuffers(const irr::scene::IMesh& mesh);

// An elevation or a free text box as exported: its record and the two buffers of its shape.
struct ExportedElevation {
  const Elevation* record = nullptr;
  ExportBuffer buffers[2];
  bool customTexture = false;  // an "et" picture is written for it
};
struct ExportedText {
  const TextElement* record = nullptr;
  ExportBuffer buffers[2];
};

// A name for a JavaScript string between quotes: a backslash before every double quote, single
// quote and backslash, "<" and ">" as blanks, control characters (line breaks, tabs) as blanks
// so that the literal never ends inside the line; cut to 511 characters.
std::string jsName(const std::string& text);
// A data name or value as an HTML string in double quotes: line breaks as "<br />", the
// characters '"', '&', '<', '>' as their entities and the backslash as "&#92;", which keeps it
// from escaping anything in the script literal; other control characters become blanks.
std::string htmlString(const std::string& text);

// "webgl.js" without the input script that follows it: terr, a, b, c and d.
std::string diagramData(const Diagram& diagram, const MeshGroupLibrary* library,
                        const std::vector<ExportedElevation>& elevations,
                        const std::vector<ExportedText>& texts);
// "meshgroups.js" without the viewer code: the global, SNMP and diagram groups and the floor quad.
std::string meshGroupsData(const MeshGroupLibrary* library);
// One group under the names V and I (appended to out).
void appendMeshGroup(std::string& out, const MeshGroup* group, const char* vName, const char* iName);

}  // namespace webgl
}  // namespace topo
