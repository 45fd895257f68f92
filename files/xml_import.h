#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Building a diagram from an XML description: the mesh groups to load, data-definition and
// remote-access sets, elements, connectors and hook bindings. The import is built aside, in a
// diagram and a list of mesh groups of its own: nothing of the diagram the user has open is
// touched, and the caller puts the result in its place only when the whole document was read.
namespace topo {

struct Diagram;
struct GraphicsContext;
class MeshGroup;
struct XmlNode;

// Loads one `mg` entry: by file name when `file` is not empty, else predefined library `predef`.
// Null when the group cannot be loaded.
using MeshGroupLoader = std::function<std::unique_ptr<MeshGroup>(const std::string& file, int predef)>;

// The loader of the program: a mesh-group file (a relative name is looked for beside the XML
// document first, then from the working folder), or a predefined library of the installation
// folder. Groups are compiled with the context's driver.
MeshGroupLoader fileMeshGroupLoader(GraphicsContext* context, const std::string& installPath,
                                    const std::string& documentFolder);

struct ImportedDiagram {
  std::unique_ptr<Diagram> diagram;                // records only: no scene node is built
  std::vector<std::unique_ptr<MeshGroup>> groups;  // the diagram's mesh groups, in `mg` order
};

// The stage texts, in the order the import passes them.
extern const char* const kXmlErrorOpening;      // "Error opening file"
extern const char* const kXmlErrorProcessing;   // "Error processing file"
extern const char* const kXmlErrorMeshGroups;   // "Error loading meshgroups"
extern const char* const kXmlErrorElements;     // "Error loading elements"
extern const char* const kXmlErrorConnectors;   // "Error loading connectors"
extern const char* const kXmlErrorBindings;     // "Error loading bindings"

// Reads the document and builds the diagram in `out`. On failure `error` holds the text of the
// stage that failed ("Error processing element 3 datadef", "Error in file. Line: 12") and `out`
// is empty again. On success the floor is the import's (50 x 50 tiles of 100) and `out` holds
// the diagram and its groups.
bool importXmlDiagram(const std::string& path, const MeshGroupLoader& loader, ImportedDiagram& out,
                      std::string& error);
bool importXmlDiagramBytes(const char* data, size_t size, const MeshGroupLoader& loader, ImportedDiagram& out,
                           std::string& error);
// The same from a parsed document (the root whose children are the file's top-level elements).
bool importXmlDocument(const XmlNode& root, const MeshGroupLoader& loader, ImportedDiagram& out,
                       std::string& error);

}  // namespace topo
