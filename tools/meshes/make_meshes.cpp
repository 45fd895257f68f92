// Writes the shipped mesh groups (the global and SNMP groups and the nine predefined libraries)
// as ".t2m" documents into the given folder, and checks that every one of them compiles.
#include <cstdio>
#include <string>

#include "meshes/mesh_group.h"
#include "meshes/mesh_group_document.h"
#include "tools/meshes/libraries.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <meshes folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int failures = 0;
  for (const auto& shipped : topo::meshtool::kShippedGroups) {
    topo::MeshGroupDocument doc;
    shipped.build(doc);
    const std::string path = folder + "/" + shipped.file;
    bool piecesBuilt = true;
    for (const auto& mesh : doc.meshes)
      for (const auto& piece : mesh.pieces)
        if (!piece.mesh) {
          std::fprintf(stderr, "%s: a piece of \"%s\" does not build\n", shipped.file, mesh.name.c_str());
          piecesBuilt = false;
        }
    std::remove((path + ".bck").c_str());
    if (!piecesBuilt || !topo::saveMeshGroupDocument(doc, path)) {
      std::fprintf(stderr, "%s: could not be written\n", path.c_str());
      ++failures;
      continue;
    }
    std::remove((path + ".bck").c_str());  // a rebuild replaces the file; no backup is shipped
    topo::MeshGroup group;
    if (!topo::compileMeshGroup(group, path)) {
      std::fprintf(stderr, "%s: does not compile\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
