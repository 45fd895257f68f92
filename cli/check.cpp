/*
 * Reads one diagram, XML diagram or mesh group with the program's own loaders and says whether it
 * could be read. The suffix picks the loader, and the engine runs on the NULL driver. Diagrams of
 * both kinds then go through the same invariant check and count, while a mesh group is only
 * loaded. The result is one line, on `out` for a good file and on `err` otherwise, with status 0
 * for a good file, 1 for a bad one and 2 when the installation or the engine fails.
 */
#include "cli/check.h"

#include <irrlicht.h>

#include "files/diagram_file.h"
#include "files/diagram_file_io.h"
#include "files/xml_import.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/graphics_context.h"
#include "model/invariants.h"
#include "platform/paths.h"

namespace topo {

namespace {

// A name equal to the extension also passes here: ".t2d" alone is taken as a diagram.
bool endsWith(const std::string& s, const char* ext) {
  const std::string e(ext);
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Returns the elements and hands back the connectors through the reference. Empty slots are
// skipped, so five slots with two in use count as 2.
int countUsed(const Diagram& d, int& connectors) {
  int elements = 0;
  for (int32_t i = 0; i < d.elementSlotCount(); ++i)
    if (usedElement(d, i)) ++elements;
  connectors = 0;
  for (int32_t i = 0; i < d.connectorSlotCount(); ++i)
    if (liveConnector(d, i)) ++connectors;
  return elements;
}

// A bare file name gives an empty folder, and a file directly under the root gives "/".
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// One line on the diagram's records once read: "ok" with its counts, else what disagrees.
int reportDiagram(const Diagram& d, const std::string& file, FILE* out, FILE* err) {
  // Filled by the invariant check with what disagrees; a file can load without error and still
  // fail here.
  std::string broken;
  if (!checkDiagramInvariants(d, &broken)) {
    std::fprintf(err, "%s: read, but its records disagree: %s\n", file.c_str(), broken.c_str());
    return 1;
  }
  int connectors = 0;
  const int elements = countUsed(d, connectors);
  std::fprintf(out, "%s: ok (%d elements, %d connectors)\n", file.c_str(), elements, connectors);
  return 0;
}

}  // namespace

int runCheck(const std::string& file, const std::string& dataDirOverride, FILE* out, FILE* err) {
  const bool diagram = endsWith(file, ".t2d"), meshGroup = endsWith(file, ".t2m"), xml = endsWith(file, ".xml");
  if (!diagram && !meshGroup && !xml) {
    std::fprintf(err, "%s: not checked: only diagrams (.t2d), XML diagrams (.xml) and mesh groups (.t2m) are read\n",
                 file.c_str());
    return 1;
  }
  // Tested before the engine starts, so a missing file gets its own message instead of a loader's.
  if (!fileExists(file)) {
    std::fprintf(err, "%s: the file does not exist\n", file.c_str());
    return 1;
  }
  std::string installPath;
  if (!platform::readInstallPath(dataDirOverride, installPath)) {
    std::fprintf(err, "topolumina: the installation folder (fonts/, bitmaps/, meshes/) was not found\n");
    return 2;
  }
  irr::SIrrlichtCreationParameters params;
  params.DriverType = irr::video::EDT_NULL;  // no window: the engine only reads meshes and images
  params.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  if (!device) {
    std::fprintf(err, "topolumina: the engine could not be started\n");
    return 2;
  }
  // Starts as failure, so a branch that only prints its message leaves 1. Success sets 0, and a
  // failure to load the installation's mesh groups sets 2.
  int status = 1;
  {
    // The context, the library and the loaded diagram live in this block so that they are
    // destroyed before device->drop().
    GraphicsContext ctx;
    ctx.device = device;
    ctx.driver = device->getVideoDriver();
    ctx.sceneManager = device->getSceneManager();
    MeshGroupLibrary library(&ctx);
    ctx.meshLibrary = &library;
    std::string error;
    // The installation's own mesh groups are loaded first for all three kinds of file, since the
    // loaders below work with this library.
    if (!library.loadGlobalGroups(installPath, error)) {
      std::fprintf(err, "topolumina: %s\n", error.c_str());
      status = 2;
    } else if (meshGroup) {
      // A negative index means the group was not added.
      if (library.addGroupFromFile(file) >= 0) {
        std::fprintf(out, "%s: ok (mesh group)\n", file.c_str());
        status = 0;
      } else {
        std::fprintf(err, "%s: the mesh group could not be read\n", file.c_str());
      }
    } else if (xml) {
      // As "Open XML Diagram..." reads it: mesh groups named by file are looked for beside it.
      ImportedDiagram imported;
      const MeshGroupLoader loader = fileMeshGroupLoader(&ctx, installPath, folderOf(file));
      if (!importXmlDiagram(file, loader, imported, error)) {
        std::fprintf(err, "%s: %s\n", file.c_str(), error.c_str());
      } else {
        // imported.diagram is dereferenced only on this branch, after the import has reported
        // success.
        status = reportDiagram(*imported.diagram, file, out, err);
      }
    } else {
      Diagram d;
      // Only the mesh library is supplied; the other two pointers are null, so the loader has to
      // manage without them.
      const DiagramFileContext context{&library, nullptr, nullptr};
      if (!loadDiagram(d, file, context)) {
        std::fprintf(err, "%s: %s\n", file.c_str(), openFailureReason(d.loadStatus, file).c_str());
      } else {
        status = reportDiagram(d, file, out, err);
      }
    }
  }
  device->drop();
  return status;
}

}  // namespace topo
